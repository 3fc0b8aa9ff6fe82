// hwread: a batch of card registers described by a JSON file, each read with
// one register message and printed with its bit fields decoded.
#pragma once

#include "qytool.h"

#include <cstdint>

#define HWREAD_MAX_FIELDS 32

struct regs_bit_field {
    char name[50];
    int32_t start;
    int32_t end;
    char desc[500];
};

struct regs_desc_info {
    char module[16];
    char reg[50];
    uint64_t addr;
    int32_t field_num;
    regs_bit_field fields[HWREAD_MAX_FIELDS];
};

struct cJSON;
int qytool_do_hwread(qytool_cmd_ctx *ctx);
int get_regsDesc_info(const cJSON *item, regs_desc_info *info);
void show_msg_head(void);
void show_regsDesc_info(regs_desc_info *info, uint32_t value);
void extract_and_print_bits(uint32_t value, int32_t start_bit, int32_t end_bit);
void print_bit_field_desc(char *desc);
