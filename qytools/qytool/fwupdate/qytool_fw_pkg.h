// Firmware packages and FIP heads: the update file's size classes, the
// 2000-byte package-information header and its entries, the image type table,
// the FIP head checks, the file reader and the extraction of a fetched card
// file. Shared by the firmware update, the file and flash put and the BL1
// update; nothing here touches the update's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

#define QY_PKG_INFO_LEN 2000u
#define QY_PKG_FW_CNT_MAX 33u
#define QY_PKG_VER_TEXT_OFFSET 4u
#define QY_PKG_VER_TEXT_LEN 64u
#define QY_PKG_FW_CNT_OFFSET 68u
#define QY_PKG_ENTRY_OFFSET 72u
#define QY_PKG_ENTRY_LEN 12u
#define QY_PKG_SKIP_OFFSET 0xFFFFFFFFu

// Where the headers lie in the update file.
#define QY_PKG_VERPKG_HDR 256u          // version package: header, entry data base
#define QY_IMG_PART1_HDR 0x40000u       // whole-flash image, first half
#define QY_IMG_PART2_HDR 0x3300000u     // whole-flash image, second half
#define QY_IMG_SIZE 0x8000000ll         // a whole-flash image is exactly this long

enum qy_bin_type : uint8_t {
    QY_BIN_INVALID = 0,
    QY_BIN_VERPKG = 1,
    QY_BIN_IMAGE = 2,
};

// Image types the placement rules name.
enum qy_fw_type : uint8_t {
    QY_FW_TYPE_BL1 = 0,
    QY_FW_TYPE_SCP = 1,
    QY_FW_TYPE_RIVSC_FS = 17,
    QY_FW_TYPE_TALNLOG = 20,
};

struct fw_info {
    uint32_t offset;
    uint32_t size;
    uint8_t type;
};

// A parsed package-information header.
struct qy_pkg_info {
    uint32_t checksum;
    char version[QY_PKG_VER_TEXT_LEN + 1];   // terminated copy of the 64-byte text
    uint32_t fw_cnt;
    std::vector<fw_info> entries;
};

// A read request for qytool_fread.
struct fw_file_info {
    uint32_t fseek_offset;
    uint32_t r_size;      // bytes wanted; lowered to the file size
    struct stat st;       // filled by the read
    const char *name;
    uint8_t *buf;         // at least r_size bytes
};

uint32_t qytool_convertToLittleEndian(const uint8_t *bytes);
// 0, -1 no request, -4 cannot open, -5 no status, -6 short read, -7 seek failed.
int qytool_fread(fw_file_info *info);

// The size class of an update file for a card OS type.
uint8_t qytool_fw_bin_type(int64_t size, uint16_t os_type);

// Parses a header of len bytes: 0; -1 when len is short of the header or of
// its entries; 254 when fw_cnt lies outside 1 to 33; 255 when the first
// entry is an scp image at an offset of at most 0xFFFF (a v0 scp).
int qy_pkg_info_parse(const uint8_t *hdr, size_t len, qy_pkg_info *out);

struct fw_type_cfg {
    uint8_t type;
    char name[64];
};
#define FW_TYPE_CFG_ROWS 27
extern const fw_type_cfg fw_type_cfg_tbl[FW_TYPE_CFG_ROWS];
// Display name of an image type (the row's name past its first five
// characters), or null when no row has the type.
const char *fw_type_display_name(uint8_t type);

// The FIP head as the checks read it.
#define FIP_TOC_NAME 0xAA640001u
#define FIP_HEAD_LEN 60u                  // ToC header, entry 0 and the sum word
#define FIP_PAYLOAD_OFFSET 96u
struct fip_head {
    uint32_t name;
    uint32_t serial;      // version: byte 0, byte 1, upper 16 bits
    uint8_t uuid[16];
    uint64_t offset;      // entry 0
    uint64_t size;
    uint32_t sum;         // byte sum of entry 0's data (the word at 56)
};
// Reads the head from len bytes; false when fewer than FIP_HEAD_LEN.
bool fip_head_read(const uint8_t *bytes, size_t len, fip_head *out);

struct fw_check_cfg_row {
    char name[64];
    uint8_t magic_chk;
    uint32_t magic;
    uint8_t size_chk;
    uint32_t size_limit;
    uint8_t sum_chk;
    uint32_t sum_value;
    uint8_t ver_show;
    uint32_t ver_value;
    uint8_t uuid_chk;
    const uint8_t *uuid;
};
extern const fw_check_cfg_row fw_check_cfg[2];
const fw_check_cfg_row *fw_get_check_cfg_by_name(const char *name);
// Checks the FIP head in info->buf (info->r_size bytes) by the row that
// info->name selects: 0, -1 not a FIP (or no row), -3 bad size, -4 bad sum.
int fw_fip_chk(const fw_file_info *info);
uint32_t fw_add_checksum(const uint8_t *bytes, uint32_t len);

// Finds the first "*.txt" file under folder (find), copies it to target (cp)
// and empties the folder (rm); 0 or -1.
int qy_extract_bin_file(const char *folder, const char *target);
void remove_newline(char *text);
int isRootDirectory(void);
