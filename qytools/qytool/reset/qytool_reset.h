// The card reset: remove the card's functions from the host, take the root
// port's link down while the card resets, bring it up and rescan.
#pragma once

#include "qytool.h"

#include <cstdint>
#include <cstdio>

struct pci_bdf {
    uint32_t domain;
    uint32_t bus;
    uint32_t device;
    uint32_t function;
};

// Written by the host driver in answer to operation 2.
struct reset_dev_info {
    uint32_t behind_switch;
    pci_bdf pf;
    pci_bdf rp;
    pci_bdf swusp;
};
static_assert(sizeof(reset_dev_info) == 52, "device information layout");

#define QYTOOL_RESET_RP_BUS_MAX 64
#define QYTOOL_RESET_LINK_WAIT_S 120
#define QYTOOL_RESET_RESCAN_WAIT_S 30
#define QYTOOL_RESET_DOWN_TIME_S 80
// Between two reads of a register or two rescans: each read starts setpci.
#define QYTOOL_RESET_POLL_US 10000

extern FILE *qytool_reset_fp;

int qytool_device_info_get(qytool_cmd_ctx *ctx, reset_dev_info *info);
int qyvara_reset_msg_sendto_riscv(qytool_cmd_ctx *ctx);
int rp_pcibus_get(const pci_bdf *rp, uint16_t *count);
// 0, or 1 on failure; *removed counts the functions that were removed.
int dev_all_remove(const pci_bdf *pf, int *removed);
void pf_echo_vf_process(const char *name);
int swusp_remove(const pci_bdf *swusp);
int rp_link_set_and_status_query(const pci_bdf *rp, int mode);
int pci_register_read(const pci_bdf *fn, const char *reg, const char *width, uint16_t *value);
int pci_rescan(const pci_bdf *pf, const char *dev);
int isDeviceExists(const char *dir);
// A sysfs device name "dddd:bb:dd.f" (domain of 4 or more hex digits) as numbers; false when it is none.
bool qytool_pci_name_parse(const char *name, pci_bdf *out);
// One hexadecimal 16-bit value as setpci prints it; false for anything else.
bool qytool_reset_hex16_parse(const char *text, uint16_t *value);
