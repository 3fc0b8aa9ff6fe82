// prt_rv_bb and show_os_status: the card's own memory read through a
// read-only mapping of BAR 0 (log rings, traces, black-box records, the NP's
// box, the SCP ring), usable when the card's management cores have crashed.
// Every read is checked against the mapped length: card content is never
// trusted to stay inside the BAR.
#pragma once

#include "qytool.h"

#include <cstddef>
#include <cstdint>

enum bb_card_kind {
    BB_KIND_TALN = 1,
    BB_KIND_RUMO = 2,
    BB_KIND_EP4 = 3,
    BB_KIND_UNKNOWN = 4,
};

#define BB_OS_MAGIC_OFF 0x100000u
#define BB_TALN_MAGIC 0x43474244u   // "DBGC"
#define BB_RUMO_MAGIC 0x72756d6fu   // the bytes "omur"

// The mapped BAR 0 of the function being read.
struct bb_view {
    const uint8_t *base;
    uint64_t len;
};
extern bb_view g_bb;

// Copies n bytes at BAR offset off; false (nothing copied) outside the mapping.
bool bb_copy(uint64_t off, void *dst, size_t n);
// The same at a card address: through the EP4 window on kind 3, else as an offset.
bool bb_copy_card(int kind, uint64_t addr, void *dst, size_t n);
uint64_t bb_ep4_offset(uint64_t card_addr);
uint64_t bb_ep4_card_addr(uint64_t bar_off);
int check_is_qy_ep4_pf(uint16_t device_id);
int check_network_card_device_type(void);

int qytool_print_riscv_bb(qytool_cmd_ctx *ctx);
int qytool_show_os_status(qytool_cmd_ctx *ctx);

// Black-box records and the status summary.
int print_rumo_riscv_bbox_data(int argc, char **argv);
int print_taln_riscv_bbox_data(int argc, char **argv);
void print_rumo_bbox_data(const uint8_t *rec, size_t len);
void print_taln_bbox_data(const uint8_t *rec, size_t len);
void print_taln_status_info(const uint8_t *rec, size_t len);
void show_taln_status(void);
void show_rumo_status(void);

#define BB_RUMO_REC_OFF 0x110000u
#define BB_RUMO_REC_LEN 26500u
#define BB_TALN_REC_OFF 0x200000u
#define BB_TALN_REC_LEN 67148u
