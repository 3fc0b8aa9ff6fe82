// The register dump command: one request, then the dump arrives as op-4 card
// events printed by each module's printer to the terminal or a text file.
#pragma once

#include "qytool.h"
#include "qytool_msg.h"

#include <cstdint>

#define REGSDUMP_REQ_TYPE 4
#define REGSDUMP_BODY_LEN 208
#define REGSDUMP_TEXT_MAX 199
#define REGSDUMP_REPLY_LEN 16

enum regsdump_mode : uint32_t {
    REGSDUMP_MODE_ALL = 0,
    REGSDUMP_MODE_RANGE = 1,
    REGSDUMP_MODE_INDIRECT = 2,
};

struct regsdump_info {
    mts_msg_head head;
    uint8_t body[REGSDUMP_BODY_LEN];
};
static_assert(sizeof(regsdump_info) == 220, "register dump request layout");

extern const char *store_file_path;

int qytool_do_gregs(qytool_cmd_ctx *ctx);
void check_store_file_path(qytool_cmd_ctx *ctx, const char **path);
int is_valid_file_path(const char *path);
void do_gregs_args_parse(qytool_cmd_ctx *ctx, regsdump_info *req, uint8_t *body);
int qytool_regsdump_msg_send(qytool_cmd_ctx *ctx, regsdump_info *req);
int hexdump_print_type_uint8(uint32_t mod_id, const uint8_t *data, uint32_t len, uint64_t base);
void resg_dump_silence_proc(uint64_t arg);
// Whether the dump request failed or the card refused it (the dump then holds nothing).
bool qytool_regsdump_request_failed(void);
