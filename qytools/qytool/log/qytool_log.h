// Log collection: card files, card flash ranges and host files gathered into
// a dated folder and packed into one gzip-compressed tar archive; and the M7
// black-box extraction that post-processes the card's M7 flash area.
#pragma once

#include "qytool.h"

#include <cstdint>
#include <cstdio>

enum log_where : uint32_t {
    LOG_WHERE_CARD_FILE = 0,
    LOG_WHERE_CARD_FLASH = 1,
    LOG_WHERE_HOST = 2,
    LOG_WHERE_ALL = 10,
};

typedef int (*log_post_process_fn)(const char *path);

struct log_location {
    char name[64];
    uint32_t where;
    uint32_t kind;
    char path[128];           // where 0 and 2
    uint32_t mtd;             // where 1
    uint32_t offset;
    uint32_t length;
    log_post_process_fn post_process;
};

#define TALN_LOG_ROWS 18
#define RUMO_LOG_ROWS 16
extern const log_location taln_log_location_cfg[TALN_LOG_ROWS];
extern const log_location rumo_log_location_cfg[RUMO_LOG_ROWS];

#define LOG_REQ_LEN 136
#define LOG_RECV_HEAD_LEN 80
#define LOG_RECV_DATA_MAX 11920
#define LOG_FINISHED_LEN 60
#define LOG_DEFAULT_SAVE_PATH "jvqy_log"

int qytool_log_get(qytool_cmd_ctx *ctx);
int qytool_log_get_bl1(qytool_cmd_ctx *ctx);
// The dated folder of the last collection ("<save path>/<folder>/").
const char *qytool_log_base_path(void);
int qytool_log_async_recv_process(const uint8_t *data, uint16_t len);
int qytool_log_get_finish_process(const uint8_t *data, uint16_t len);
void log_get_silence_proc(uint64_t arg);
int qytool_compressFile(const char *save_path, const char *folder);
int qytool_create_folder_name_with_date(const char *prefix, char *buf, size_t size);
// The debug file of the collection, or null when it is not open.
FILE *log_get_debug_file(void);

// M7 black boxes: cuts the fetched flash area into one text file per used
// region next to it. 0 or -1.
int m7_black_box_get(const char *path);
