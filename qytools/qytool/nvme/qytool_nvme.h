// nvme: maintenance of the card's NVMe accelerator. Registers of its window
// are read and written one register message each (module 9); larger ranges
// come back as a register dump; JSON tables describe the maintenance
// registers, counter sheets and health rules.
#pragma once

#include "qytool.h"

#include <cstdint>

#define QYNVME_MOD_ID 9
#define QYNVME_WIN_START 0x6215000000ull
#define QYNVME_WIN_END 0x6217800000ull
#define QYNVME_BAD_VALUE 0x1FFFFFFFu
// Handler result that leaves the process waiting for register dump events.
#define QYNVME_WAIT_DUMP 2

typedef int (*qynvme_handler)(qytool_cmd_ctx *ctx);
struct qynvme_cmd_row {
    const char *name;
    qynvme_handler handler;
};
#define QYNVME_CMD_ROWS 7
extern const qynvme_cmd_row nvme_cmd[QYNVME_CMD_ROWS];

int qynvme_process_cmd(qytool_cmd_ctx *ctx);
int qynvme_process_help(qytool_cmd_ctx *ctx);
int qynvme_process_reg(qytool_cmd_ctx *ctx);
int qynvme_process_mod(qytool_cmd_ctx *ctx);
int qynvme_process_cnt(qytool_cmd_ctx *ctx);
int qynvme_process_health(qytool_cmd_ctx *ctx);
int qynvme_process_rtt(qytool_cmd_ctx *ctx);
int qynvme_process_datacap(qytool_cmd_ctx *ctx);

uint32_t qynvme_read_reg(uint64_t addr, uint32_t high_bit, uint32_t low_bit);
int qynvme_write_reg(uint64_t addr, uint32_t value);
int qynvme_reg_dump_all(qytool_cmd_ctx *ctx);
int qynvme_reg_dump_range(qytool_cmd_ctx *ctx, uint64_t addr, uint32_t len);
int qynvme_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int qynvme_hexdump_print(uint64_t start, const uint8_t *words, uint32_t count);
void qynvme_resg_dump_silence_proc(uint64_t arg);

// Column printers of the JSON tables.
void fmt_print_string(const char *text, int width);
void fmt_print_value(uint32_t value, int width);
void fmt_print_sheet(const char *title, int n);
// A hexadecimal number, 0x allowed, the whole word; false otherwise.
bool qynvme_parse_hex(const char *word, uint64_t *out);
int judge_TC_health_logic(void);

// The table printers over a parsed file; false when the table is missing or
// one of its objects is malformed (the table stops there).
struct cJSON;
bool parse_mod_json(const cJSON *root, const char *key, int mode);
bool parse_nvme_json(const cJSON *root, const char *key);
bool parse_nvme_json_all(const cJSON *root, const char *key, const char *line_name);
bool parse_health_json(const cJSON *root, const char *key);
// The tables' keys in their order (mod, cnt, health).
const char *const *qynvme_table_keys(int which, size_t *n);
