// The BL1 update ("bl1 <bdf> <file|version>"): replaces the card's first-stage
// boot loader (a FIP image in flash at 0x10000) over the BAR channel's event
// 10, after reading the flash copy back and comparing it with the new image.
#pragma once

#include "qytool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum bl1_state : uint32_t {
    BL1_SHAKE_HANDS = 16,
    BL1_READ_FLH = 17,
    BL1_SEND_BIN = 18,
    BL1_ARG_PARSE = 21,
    BL1_FINI_OK = 22,
    BL1_WAIT = 23,
    BL1_FINI_FAIL = 24,
    BL1_VER_REQ = 25,
    BL1_FINI_VER = 26,
};

#define BL1_EVENT_ID 10
#define BL1_WINDOW_OFFSET 0xFF000u
#define BL1_FLASH_ADDR 0x10000u
#define BL1_MAX_SIZE 0x10000u
#define BL1_CHUNK_MAX 2000u
#define BL1_XFER_HEAD 12u
#define BL1_REQ_LEN 20u

int qyts_do_bl1(qytool_cmd_ctx *ctx);
int bl1_main(qytool_cmd_ctx *ctx);
int bl1_init(qytool_cmd_ctx *ctx);
void bl1_exit(void);
int bl1_bc_send_sync(const void *payload, uint16_t len, void *answer, uint16_t *answer_size);
int bl1_recv_cb(const void *payload, uint16_t len, void *answer, uint16_t *answer_len);
void bl1_fsm_set(uint32_t state);
uint32_t bl1_fsm_get(void);
void bl1_crc_chk(const uint8_t *bytes, uint32_t len, uint32_t *sum);
// Checks a FIP image of len bytes; 0 or -1, with the byte sum of its FIP
// region added to *sum and the region's bytes left in *region.
int bl1_fip_chk(const uint8_t *image, size_t len, uint32_t *sum, std::vector<uint8_t> *region);
int bl1_bin_check(const char *path, uint32_t *sum, std::vector<uint8_t> *region);
// The chunk flag: 1 first, 4 when at most 1999 bytes remain before it, else 2.
uint8_t bl1_chunk_flag(uint32_t index, uint32_t left);
