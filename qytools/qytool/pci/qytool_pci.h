// PCI device access through sysfs and BAR 0 mapping through resource0.
//
// Three users find a card function this way, each with its own record and
// message prefix: the BAR message channel ("[chan] "), the black-box reader
// ("[riscv_bb] ") and the bootrom repair ("[firmware_repair] "). They share
// one implementation of the parsing and mapping steps below.
#pragma once

#include <cstdint>

#define QYTOOL_PCI_PATH_LEN 300
#define QYTOOL_PCI_ADDR_LEN 64
#define QYTOOL_BB_ADDR_LEN 16
#define QYTOOL_REPAIR_PATH_LEN 512
#define QYTOOL_REPAIR_FILE_LEN 1024
#define QYTOOL_REPAIR_DEV_MAX 8
#define QYTOOL_REPAIR_BARS 4
#define QYTOOL_SYSFS_PCI_DEVICES "/sys/bus/pci/devices"

// The channel family's device record.
struct DpuPciDev {
    uint16_t vendor_id;
    uint16_t device_id;
    uint16_t domain;
    uint8_t bus;
    uint8_t dev;
    uint8_t func;
    char sysfs_path[QYTOOL_PCI_PATH_LEN];
    char pci_addr[QYTOOL_PCI_ADDR_LEN];
    uint64_t BarVirtAddr;    // where resource0 is mapped, 0 while unmapped
    uint64_t bar_phys_addr;
    uint64_t bar_len;
};

// The black-box reader's record: as DpuPciDev with a 16-byte address field.
struct RiscvBbPciDev {
    uint16_t vendor_id;
    uint16_t device_id;
    uint16_t domain;
    uint8_t bus;
    uint8_t dev;
    uint8_t func;
    char sysfs_path[QYTOOL_PCI_PATH_LEN];
    char pci_addr[QYTOOL_BB_ADDR_LEN];
    uint64_t BarVirtAddr;
    uint64_t bar_phys_addr;
    uint64_t bar_len;
};

// The repair's record: per BAR index 0-3 a mapping, an address and a length.
struct DpuFwPciDev {
    uint16_t vendor_id;
    uint16_t device_id;
    uint16_t domain;
    uint8_t bus;
    uint8_t dev;
    uint8_t func;
    char sysfs_path[QYTOOL_REPAIR_PATH_LEN];
    char second_path[QYTOOL_REPAIR_PATH_LEN];
    char name[16];
    uint64_t BarVirtAddr[QYTOOL_REPAIR_BARS];
    uint64_t bar_phys_addr[QYTOOL_REPAIR_BARS];
    uint64_t bar_len[QYTOOL_REPAIR_BARS];
};

struct pci_id_range {
    uint16_t vendor_id;
    uint16_t device_low;
    uint16_t device_high;
};
struct pci_id_pair {
    uint16_t vendor_id;
    uint16_t device_id;
};

extern const pci_id_range fwdpuPciId[];
extern const uint8_t fwdpuPciIdNum;
extern const pci_id_range bar_resource_device_ids;   // vendor unused
extern const uint16_t bar_scan_map_device_id;
extern const pci_id_pair dpuFwPciId[];
extern const uint8_t dpuFwPciIdNum;

// The one device of the PCI road, filled by qytool_bc_init.
extern DpuPciDev pDpuPciDev;
// The channel's own list (bus scan) and the repair's list.
extern DpuPciDev dpuPciDevList[1];
extern uint8_t g_fwdpuNum;
extern DpuFwPciDev dpuFwPciDevList[QYTOOL_REPAIR_DEV_MAX];
extern uint8_t g_dpuFwNum;

// Channel family.
int qytool_fw_pci_scan(const char *bdf, DpuPciDev *out);
int bar_pci_scan(void);
void bar_pci_dev_munmap(void);
void bar_pci_dev_memunmap(DpuPciDev *dev);
int bar_pci_dev_mmap(const char *res_path, DpuPciDev *dev, uint8_t bar);
int get_bar_addr_mmap(DpuPciDev *dev, uint8_t bar);
int bar_rw_pci_config(DpuPciDev *dev, uint8_t write, uint32_t offset, uint32_t len, void *buf);
int bar_cfg_space_read(DpuPciDev *dev, uint8_t bar, void *buf);
int bar_cfg_space_write(DpuPciDev *dev, uint8_t bar, void *buf);
int bar_pci_mse_en(DpuPciDev *dev);
int bar_devfs_parse(const char *path, uint64_t *value);
int bar_resfs_parse(const char *path, DpuPciDev *dev);
int bar_pci_addr_parse(const char *text, uint32_t max_len, DpuPciDev *dev);
int bar_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim);

// Black-box family (read-only mapping, no id check).
int riscv_black_box_pci_scan(const char *bdf, RiscvBbPciDev *out);
int riscv_black_box_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim);
int riscv_black_box_devfs_parse(const char *path, uint64_t *value);
int riscv_black_box_pci_addr_parse(const char *text, uint32_t max_len, RiscvBbPciDev *dev);
int riscv_black_box_resfs_parse(const char *path, RiscvBbPciDev *dev);
int riscv_black_box_pci_dev_mmap(const char *res_path, RiscvBbPciDev *dev, uint8_t bar);

// Repair family (bus scan for the bootrom's ids).
int fw_repair_pci_scan(void);
int firmware_repair_str_split(char *text, int max_len, char **pieces, int max_pieces, char delim);
int firmware_repair_devfs_parse(const char *path, uint64_t *value);
int firmware_repair_pci_addr_parse(const char *text, uint32_t max_len, DpuFwPciDev *dev);
int firmware_repair_resfs_parse(const char *path, DpuFwPciDev *dev);
int firmware_repair_pci_dev_mmap(const char *res_path, DpuFwPciDev *dev, uint8_t bar);
void firmware_repair_pci_dev_munmap(void);
