// File and flash put, and the raw flash command that shares its request
// sender and state: a local file into a flash partition (request type 10) or
// into the card's file system (type 17); a few raw flash bytes read or
// written (type 10, sub-commands 5 and 6). The card's progress comes back as
// card events 10, 17 and 14, whose handlers continue the exchange.
#pragma once

#include "qytool.h"

#include <atomic>
#include <cstdint>
#include <vector>

#define FPUT_NAME_LEN 768           // file field: at most 767 characters and a terminator
#define FPUT_CHUNK_MAX 2000u
#define FPUT_REQ_TYPE_FLASH 10u
#define FPUT_REQ_TYPE_FS 17u
#define FPUT_FS_PATH_LEN 512
#define FPUT_FS_PATH_MAX 256        // longest card path the data step takes
#define FPUT_MD5_LEN 36
#define FPUT_ANSWER_LEN 140
#define FPUT_FS_SHAKE_ANSWER_LEN 276
#define FLH_WRITE_MAX 1980u
#define FLH_ADDR_LIMIT 0x8000000u
#define FLH_LEN_LIMIT 0x40000u

enum flash_subcmd : uint32_t {
    FLASH_SUB_SETUP = 1,
    FLASH_SUB_DATA = 2,
    FLASH_SUB_CHECK = 3,
    FLASH_SUB_READ = 5,
    FLASH_SUB_WRITE = 6,
    FS_SUB_SHAKE = 7,
    FS_SUB_DATA = 8,
    FS_SUB_END = 9,
};

// The state of the one transfer of the process. The command thread fills it
// before the first request; the receive thread continues from it.
struct fput_info_rec {
    uint32_t cmd;
    char file[FPUT_NAME_LEN];
    qytool_cmd_ctx *ctx;
    uint32_t mtd;
    uint32_t addr;
    uint32_t size;
    std::atomic<uint32_t> crc;
    uint32_t auth;
    std::atomic<uint32_t> fs_size;
};
extern fput_info_rec fput_info;

struct fput_part_cfg {
    const char *name;
    uint32_t mtd;
    uint32_t addr;
    uint32_t erase_len;
};
#define FPUT_TALN_ROWS 32
#define FPUT_RUMO_ROWS 27
extern const fput_part_cfg fput_info_taln[FPUT_TALN_ROWS];
extern const fput_part_cfg fput_info_rumo[FPUT_RUMO_ROWS];

#pragma pack(push, 1)
struct flash_req_head {
    uint32_t subcmd;
    uint32_t mtd;
    uint32_t addr;
    uint32_t size;
    uint16_t seq;
    uint16_t len;
};
struct xfer_chunk_head {
    uint32_t subcmd;
    uint8_t flag;
    uint8_t rsv[3];
    uint16_t seq;
    uint16_t len;
};
struct fs_handshake {
    uint32_t subcmd;
    uint32_t size;
    char md5[FPUT_MD5_LEN];
    char path[FPUT_FS_PATH_LEN];
};
#pragma pack(pop)
static_assert(sizeof(flash_req_head) == 20, "flash request head layout");
static_assert(sizeof(xfer_chunk_head) == 12, "chunk head layout");
static_assert(sizeof(fs_handshake) == 556, "handshake layout");

// The partition row of a name for the card's OS type, or null.
const fput_part_cfg *mts_fput_part_find(const char *name, uint16_t os_type);
int mts_is_filename(const char *word);
int mts_fput_ioctl_send(uint32_t type, const void *body, uint16_t body_len, void *answer, uint16_t *answer_size);
int mts_fput_ioctl_send_async(uint32_t type, const void *body, uint16_t body_len);
int mts_read_file_size(const char *path, uint32_t *size);
int mts_file_read(const char *path, std::vector<uint8_t> *out);
const char *mts_split_filename(const char *path);
int mts_compute_md5(const char *file, char *text, size_t text_len);
void qy_fput_crc_chk(const uint8_t *bytes, uint32_t len, uint32_t *sum);
void printProgressBar(uint32_t left, uint32_t total, uint64_t start_ns);
// The flag of chunk `index` whose sending leaves `remaining` bytes before it.
uint8_t fput_chunk_flag(uint32_t index, uint32_t remaining);
// Process-wide data-chunk counter of flash mode.
uint16_t fput_next_seq(void);
// Ends the command: a transfer in progress keeps the process until the card
// has been silent this long.
void fput_watch_silence(void);
// The Taln raw-address table.
struct mtd_range_cfg {
    uint32_t mtd;
    uint32_t start;
    uint32_t end;
    uint32_t max_len;
};
extern const mtd_range_cfg taln_mtd_cfg_tbl[8];
// Maps a Taln raw range; 0 with mtd and offset, -1 when no row takes it.
int fput_taln_map(uint32_t a, uint32_t n, uint32_t *mtd, uint32_t *offset);
// Splits a card event into its head and a body whose length lies within what arrived.
bool fput_event_split(const uint8_t *event, uint16_t len, uint32_t *module_id, const uint8_t **body,
                      uint16_t *body_len, const char *fn);
// Ends the process with the status (after the hook, when one is set: the
// fuzz harness throws from it to stay in the process).
[[noreturn]] void fput_exit(int status);
extern void (*fput_exit_hook)(int status);
// Prints a usage text to standard error and ends the process with status 1.
[[noreturn]] void fput_usage_exit(const char *usage);
int mts_do_fput(qytool_cmd_ctx *ctx);
int mts_fput_flh_arg_parse(qytool_cmd_ctx *ctx);
int mts_flh_dump(qytool_cmd_ctx *ctx);
int mts_flh_write(qytool_cmd_ctx *ctx);
