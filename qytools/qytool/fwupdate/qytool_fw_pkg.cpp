/*
 * Helpers for the firmware package: reading little-endian words, reading a slice of a file into a
 * caller's buffer, classifying a package by size and OS, parsing the package header into entries,
 * naming firmware types and checking a FIP head. fw_fip_chk joins the pieces: it picks a rule row
 * by file name, decodes the head with fip_head_read and applies each check the row enables,
 * stopping at the first that fails. qy_extract_bin_file copies the first text file out of a folder
 * and then empties the folder, running find, cp and rm through qyp_run_program with argument
 * lists.
 */
#include "qytool_fw_pkg.h"

#include "qy_platform.h"
#include "qytool_fw_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Bytes 78 56 34 12 give 0x12345678 on any host byte order.
uint32_t qytool_convertToLittleEndian(const uint8_t *b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int qytool_fread(fw_file_info *info)
{
    if (!info || !info->name || !info->buf) {
        FW_LOG_ERR("invaild file info\n");
        return -1;
    }
    FILE *fp = fopen(info->name, "rb");
    if (!fp) {
        FW_LOG_ERR("fopen err! try to open %s err ! please check the md5sum of update file!\n ", info->name);
        return -4;
    }
    int ret = 0;
    if (fseeko(fp, off_t(info->fseek_offset), SEEK_SET) != 0) {
        FW_LOG_ERR("feek failed\n");
        ret = -7;
    } else if (fstat(fileno(fp), &info->st) != 0) {
        FW_LOG_ERR("fstat %s failed", info->name);
        ret = -5;
    } else {
        // A 1000-byte file asked for 4096 bytes sets r_size to 1000.
        if (info->st.st_size < int64_t(info->r_size))
            info->r_size = uint32_t(info->st.st_size);
        memset(info->buf, 0, info->r_size);
        if (fread(info->buf, 1, info->r_size, fp) != info->r_size) {
            FW_LOG_ERR("fread failed\n");
            ret = -6;
        }
    }
    if (ret != 0)
        FW_LOG_DBG("err_handle\n");
    else
        FW_LOG_INFO("File size: %ld bytes fseek_offset= 0x%x\n", long(info->st.st_size), info->fseek_offset);
    if (fclose(fp) != 0 && ret == 0) {
        FW_LOG_ERR("Error in closing the file.\n");
        ret = -1;
    }
    return ret;
}

uint8_t qytool_fw_bin_type(int64_t size, uint16_t os_type)
{
    // Only OS types 0 and 1 are known. A size equal to a whole image wins first; otherwise OS 0
    // takes version packages in (0x28BFFFF, 0x7FFFFFF] and OS 1 in (0x13C00FF, 0x28BFFFF], so OS 1
    // with 0x2000000 bytes is a version package.
    if (os_type != 0 && os_type != 1)
        return QY_BIN_INVALID;
    if (size == QY_IMG_SIZE)
        return QY_BIN_IMAGE;
    if (os_type == 0)
        return size > 0x28BFFFF && size <= 0x7FFFFFF ? QY_BIN_VERPKG : QY_BIN_INVALID;
    return size > 0x13C00FF && size <= 0x28BFFFF ? QY_BIN_VERPKG : QY_BIN_INVALID;
}

int qy_pkg_info_parse(const uint8_t *hdr, size_t len, qy_pkg_info *out)
{
    // Reads the checksum word at 0, the version text, the entry count and then fixed-size entries:
    // offset word, size word and the type from the low byte of a third word. Returns -1 for null
    // or short input, 254 for a count outside 1..QY_PKG_FW_CNT_MAX (count kept, list empty), 255
    // when the first entry is SCP at an offset up to 0xFFFF, else 0.
    if (!hdr || !out || len < QY_PKG_ENTRY_OFFSET)
        return -1;
    out->checksum = qytool_convertToLittleEndian(hdr);
    memcpy(out->version, hdr + QY_PKG_VER_TEXT_OFFSET, QY_PKG_VER_TEXT_LEN);
    out->version[QY_PKG_VER_TEXT_LEN] = '\0';
    out->fw_cnt = qytool_convertToLittleEndian(hdr + QY_PKG_FW_CNT_OFFSET);
    out->entries.clear();
    if (out->fw_cnt < 1 || out->fw_cnt > QY_PKG_FW_CNT_MAX)
        return 254;
    // size_t keeps count × entry length from wrapping.
    if (len < QY_PKG_ENTRY_OFFSET + size_t(out->fw_cnt) * QY_PKG_ENTRY_LEN)
        return -1;
    for (uint32_t i = 0; i < out->fw_cnt; ++i) {
        const uint8_t *e = hdr + QY_PKG_ENTRY_OFFSET + i * QY_PKG_ENTRY_LEN;
        out->entries.push_back({qytool_convertToLittleEndian(e), qytool_convertToLittleEndian(e + 4),
                                uint8_t(qytool_convertToLittleEndian(e + 8))});
    }
    const fw_info &first = out->entries[0];
    return first.type == QY_FW_TYPE_SCP && first.offset <= 0xFFFF ? 255 : 0;
}

// Rows of type and name, ended by a row with an empty name; the display name is the text from its
// sixth character.
const fw_type_cfg fw_type_cfg_tbl[FW_TYPE_CFG_ROWS] = {
    {0, "type_bl1"},       {1, "type_scp"},         {2, "type_rumo"},      {3, "type_opensbi"},
    {4, "type_uboot"},     {5, "type_pcie_serdes"}, {6, "type_boot_flag"}, {7, "type_def_para"},
    {8, "type_board_def"}, {9, "type_ras_cfg"},     {10, "type_ddr_cfg"},  {11, "type_resv_cfg"},
    {12, "type_oprom"},    {13, "type_rumo_fs"},    {14, "mac_addr_cfg"},  {15, "type_vpd"},
    {16, "board_user_cfg"}, {17, "type_riscv_fs"},  {18, "type_m7_log"},   {19, "type_pcie_log"},
    {20, "type_talnlog"},  {21, "type_bbox"},       {22, "type_zlog"},     {30, "type_firmfix"},
    {31, "type_stdbysw"},  {32, "type_resv"},       {0, ""},
};

const char *fw_type_display_name(uint8_t type)
{
    // The empty-name end row is skipped, so type 0 finds only "type_bl1" and gives "bl1"; type 4
    // gives "uboot".
    for (const auto &row : fw_type_cfg_tbl)
        if (row.name[0] && row.type == type)
            return row.name + 5;
    return nullptr;
}

bool fip_head_read(const uint8_t *b, size_t len, fip_head *out)
{
    // Head layout: name word at 0, serial word at 4, 16-byte UUID at 16, 64-bit offset at 32 and
    // size at 40, sum word at 56.
    if (!b || !out || len < FIP_HEAD_LEN)
        return false;
    // Low word first: words 0x1 then 0x2 make 0x200000001.
    auto u64 = [](const uint8_t *p) {
        return uint64_t(qytool_convertToLittleEndian(p)) | uint64_t(qytool_convertToLittleEndian(p + 4)) << 32;
    };
    out->name = qytool_convertToLittleEndian(b);
    out->serial = qytool_convertToLittleEndian(b + 4);
    memcpy(out->uuid, b + 16, 16);
    out->offset = u64(b + 32);
    out->size = u64(b + 40);
    out->sum = qytool_convertToLittleEndian(b + 56);
    return true;
}

// The published UUID of the trusted boot firmware BL2 image, in stored order.
static const uint8_t BL1_UUID[16] = {0x5f, 0xf9, 0xec, 0x0b, 0x4d, 0x22, 0x3e, 0x4d,
                                     0xa5, 0x44, 0xc3, 0x9d, 0x81, 0xc7, 0x3f, 0x0a};

const fw_check_cfg_row fw_check_cfg[2] = {
    {"bl1", 1, FIP_TOC_NAME, 1, 0x10000, 0, 0, 1, 0, 0, BL1_UUID},
    {"", 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

// A row matches when its name equals the argument or occurs in it, rows tried in order: "flh0/bl1"
// meets the "bl1" row by the substring test.
const fw_check_cfg_row *fw_get_check_cfg_by_name(const char *name)
{
    if (!name) {
        FW_LOG_INFO("null string name\n");
        return nullptr;
    }
    for (const auto &row : fw_check_cfg)
        if (strncmp(row.name, name, sizeof row.name) == 0 || strstr(name, row.name))
            return &row;
    FW_LOG_ERR("try %d time to found%s\n", 2, name);
    return nullptr;
}

uint32_t fw_add_checksum(const uint8_t *bytes, uint32_t len)
{
    // Byte sum modulo 2^32; null or empty input gives 0.
    if (!bytes || len == 0) {
        FW_LOG_ERR("invalid para: null pointer or empty lenth");
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t i = 0; i < len; ++i)
        sum += bytes[i];
    return sum;
}

int fw_fip_chk(const fw_file_info *info)
{
    // Checks run in a fixed order (magic, size, sum, version print, UUID) and the first failure
    // returns: -1 for a missing row, short head, wrong magic or UUID, -3 for a size of 0 or above
    // the row's limit, -4 for a sum mismatch.
    const fw_check_cfg_row *row = info ? fw_get_check_cfg_by_name(info->name) : nullptr;
    if (!row || !info->buf) {
        printf("invalid pointer: ptr\n");
        return -1;
    }
    fip_head h{};
    bool have = fip_head_read(info->buf, info->r_size, &h);
    // A head too short to hold its own fields is no FIP for a row that checks one.
    if (!have && (row->magic_chk || row->size_chk || row->sum_chk || row->ver_show || row->uuid_chk)) {
        FW_LOG_ERR("it is not a FIP file %x\n", row->magic);
        printf("it's not a FIP file. %x Service refused. Please update to the latest BL1 and try again later!\n",
               row->magic);
        return -1;
    }
    if (row->magic_chk == 1 && h.name != row->magic) {
        FW_LOG_ERR("it is not a FIP file %x\n", row->magic);
        printf("it's not a FIP file. %x Service refused. Please update to the latest BL1 and try again later!\n",
               row->magic);
        return -1;
    }
    if (row->size_chk == 1 && (h.size == 0 || h.size > row->size_limit)) {
        FW_LOG_ERR("INVALID FIP file size %ld. Service refused. Please update to the latest BL1 and try again later!\n",
                   long(h.size));
        printf("INVALID FIP file size %ld. Service refused. Please update to the latest BL1 and try again later!\n",
               long(h.size));
        return -3;
    }
    if (row->sum_chk == 1) {
        uint32_t sum = 0;
        // The sum stops at the head's size or the end of the bytes read, whichever comes first, so
        // a head claiming more than arrived sums only what arrived.
        for (uint64_t i = 0; i < h.size && FIP_PAYLOAD_OFFSET + i < info->r_size; ++i)
            sum += info->buf[FIP_PAYLOAD_OFFSET + i];
        if (sum != h.sum) {
            printf("The checksum %x of BL1 is invalid. Service refused. Please update to the latest BL1 and try again later!\n",
                   sum);
            FW_LOG_ERR("The checksum %x of BL1 is invalid. Service refused. Please update to the latest BL1 and try again later!\n",
                       sum);
            return -4;
        }
    }
    if (row->ver_show == 1) {
        printf("==================================\n");
        // Serial 0x00120301 prints as " 1. 3.  12": low byte, next byte, then the top 16 bits.
        printf("BL1 version : %2x.%2x.%4x\n", h.serial & 0xff, (h.serial >> 8) & 0xff, h.serial >> 16);
        printf("==================================\n");
        FW_LOG_INFO("BL1 version : %2x.%2x.%4x\n", h.serial & 0xff, (h.serial >> 8) & 0xff, h.serial >> 16);
    }
    if (row->uuid_chk == 1 && row->uuid && memcmp(h.uuid, row->uuid, 16) != 0) {
        printf("The UUID of BL1 is invalid. Service refused. Please update to the latest BL1 and try again later!\n");
        FW_LOG_ERR("The UUID of BL1 is invalid. Service refused. Please update to the latest BL1 and try again later!\n");
        return -1;
    }
    return 0;
}

void remove_newline(char *text)
{
    // Compacts in place: "a\nb\n" becomes "ab".
    if (!text)
        return;
    char *w = text;
    for (char *r = text; *r; ++r)
        if (*r != '\n')
            *w++ = *r;
    *w = '\0';
}

int isRootDirectory(void)
{
    // 1 when the working directory is "/", 0 otherwise, -1 when getcwd fails, which includes paths
    // longer than 511 characters.
    char cwd[512];
    if (!getcwd(cwd, sizeof cwd)) {
        printf("failed to get current path: %s\n", strerror(errno));
        return -1;
    }
    return strcmp(cwd, "/") == 0 ? 1 : 0;
}

int qy_extract_bin_file(const char *folder, const char *target)
{
    // Finds the first .txt file under folder, copies it to target, then removes every visible
    // entry of folder. A failed copy or removal is only logged; a working directory of "/", or one
    // that can't be read, stops before removal with -1.
    if (!folder || !target)
        return -1;
    std::string out;
    const char *find_argv[] = {"find", folder, "-type", "f", "-name", "*.txt", nullptr};
    int rc = qyp_run_program(find_argv, &out);
    if (rc < 0) {
        FW_LOG_ERR("Error executing find command");
        return -1;
    }
    if (rc != 0)
        FW_LOG_ERR("pclose failed\n");
    // Everything before the first newline; with none, the whole output.
    std::string path = out.substr(0, out.find('\n'));
    if (out.empty()) {
        FW_LOG_ERR("fgets failed file_path %s\n", path.c_str());
        return -1;
    }
    if (path.empty()) {
        FW_LOG_ERR("No .txt file found in the specified folder\n");
        return -1;
    }
    const char *cp_argv[] = {"cp", "--", path.c_str(), target, nullptr};
    if (qyp_run_program(cp_argv, nullptr) != 0)
        FW_LOG_ERR("Failed to copy file\n");
    if (isRootDirectory() != 0) {
        FW_LOG_ERR("err : root path cannot do rm -rf\n");
        return -1;
    }
    // Every visible entry of the folder, as a shell's "*" would name them.
    std::vector<std::string> names;
    // The budget counts "rm -rf " plus each path and a space; 1024 or more refuses the removal.
    size_t line_len = strlen("rm -rf ");
    if (DIR *d = opendir(folder)) {
        while (dirent *e = readdir(d)) {
            // Names starting with a dot, "." and ".." among them, are skipped.
            if (e->d_name[0] == '.')
                continue;
            names.push_back(std::string(folder) + "/" + e->d_name);
            line_len += names.back().size() + 1;
        }
        closedir(d);
    }
    if (line_len >= 1024) {
        FW_LOG_ERR("snprintf error, create command'%s' failed!\n", "rm -rf");
        return -1;
    }
    if (names.empty())
        return 0;
    // "--" makes any path starting with "-" a name, not an option.
    std::vector<const char *> rm_argv = {"rm", "-rf", "--"};
    for (const auto &n : names)
        rm_argv.push_back(n.c_str());
    rm_argv.push_back(nullptr);
    if (qyp_run_program(rm_argv.data(), nullptr) != 0)
        FW_LOG_ERR("Failed to del temp folder\n");
    return 0;
}
