// The card reset as the simulated platform sees it: the host driver's answer
// to the device-information operation (where the card sits in the PCI
// hierarchy), the firmware's answer to the reset notice, a fake sysfs PCI
// tree (root port, switch port, functions, VFs) and a fake `setpci` that
// models the root port's Link Control and Link Status registers.
//
// The kernel's side of a removal is played by the link model: when the link
// goes down, every device whose `remove` file holds "1" leaves the tree; when
// it comes up again they come back (unless the script says the card stays
// away), so the toolkit's rescan finds the function again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sim_pci_bdf {
    uint32_t domain, bus, device, function;
};

struct sim_reset_script {
    // Driver operation 2: the 52-byte record {behind_switch; pf; rp; swusp}.
    uint32_t behind_switch = 0;
    sim_pci_bdf pf{0, 0x81, 0, 0};
    sim_pci_bdf rp{0, 0x80, 1, 0};
    sim_pci_bdf swusp{0, 0x7f, 0, 0};
    bool dev_info_done = true;
    // Reset notice (payload type 8): {status; delay in ms}.
    uint32_t notice_status = 0;
    uint32_t notice_delay_ms = 20000;
    // Root-port registers.
    uint16_t link_ctrl = 0x0040;
    uint16_t link_status = 0x2011;   // data link layer active
    bool link_stuck = false;         // Link Status never follows Link Control
    bool setpci_write_fails = false;
    bool setpci_read_garbage = false;
    bool card_returns = true;        // removed devices come back when the link is up
    // Virtual functions {VF, its PF}: as the kernel does, a VF's directory
    // leaves the tree once 0 is written into its PF's sriov_numvfs.
    std::vector<std::pair<std::string, std::string>> vf_of;
    // Every setpci start and every device the link model removed or brought
    // back, one line each, with the virtual time in seconds.
    std::string trace_path;
};

sim_reset_script &sim_reset_card();

// The device-information record as the driver writes it (52 bytes).
std::vector<uint8_t> sim_reset_dev_info(void);

// One PCI device directory under <root>/sys/bus/pci/devices/<name>, with a
// `remove` file, when vfs >= 0 an `sriov_numvfs` file holding vfs, and when
// child_bus is given a bridge's pci_bus/<child_bus> entry. The bus's
// `rescan` file is made with the first device.
int sim_pci_device_create(const std::string &root, const std::string &name, int vfs = -1,
                          const std::string &child_bus = "");
// "%04x:%02x:%02x.%x" of a function.
std::string sim_pci_bdf_text(const sim_pci_bdf &b);

// Applies the kernel's answer to sysfs writes made so far (VFs of a PF whose
// sriov_numvfs now reads 0 are gone); the simulated platform calls it before
// every system path it resolves.
void sim_reset_kernel_settle(void);

// The fake `setpci` (install with sim_program_set("setpci", sim_reset_setpci)).
int sim_reset_setpci(const std::vector<std::string> &argv, std::string *out);

struct sim_request;
struct sim_fw_answer;
// The firmware's handler of the reset notice (payload type 8).
void sim_fw_reset_notice(const sim_request &req, sim_fw_answer &ans);
