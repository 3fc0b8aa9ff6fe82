// The simulated card: the host driver's side of the private ioctl and the
// generic-netlink family, the card firmware's table of request handlers, and
// the card events it sends back. Written from what the toolkit expects of the
// real driver and firmware; every byte is read and written at its wire offset
// so a test of a command checks the bytes the toolkit really sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One request the firmware received, in arrival order.
struct sim_request {
    uint32_t module;              // card module id of the request
    std::vector<uint8_t> payload; // the payload as sent
};

// What the firmware answers to one request.
struct sim_fw_answer {
    int32_t code = 0;             // result code reported with the answer
    std::vector<uint8_t> reply;   // reply bytes
    bool no_answer = false;       // on the PCI road the card leaves the request unanswered
};

// One row of the firmware's handler table, by payload type (the first u32).
typedef void (*sim_fw_handler)(const sim_request &req, sim_fw_answer &ans);
struct sim_fw_handler_row {
    uint32_t type;
    sim_fw_handler handler;
};

enum class sim_family_mode {
    normal,   // the controller answers with the family id
    silent,   // the controller never answers
    no_id,    // the answer lacks the family-id attribute
    error,    // the controller answers with a netlink error
};

// A netlink message the card or another process sends once the tool has
// resolved the tools family (so its receive thread is up).
struct sim_scripted_msg {
    std::vector<uint8_t> bytes;   // an event's data, or a whole netlink message when raw
    bool raw = false;
    uint32_t sender = 0;          // netlink port of the sender (0: the kernel)
    uint64_t delay_us = 0;
};

// Per-test script of the simulated card. Reset with sim_card_reset().
struct sim_card_script {
    std::vector<std::string> ifaces{"eth0"};  // interfaces of the simulated driver
    uint32_t pcie_id = 0x0100;                 // function's PCIe id answered at registration
    bool other_tool_registered = false;        // the driver refuses a second tool
    bool fail_inet_socket = false;
    bool fail_genl_socket = false;

    // Driver relay of op 1
    bool ioctl_fails = false;                  // the ioctl itself fails
    bool relay_not_done = false;               // done flag left 0
    bool channel_code_set = false;             // answer with this code, firmware not reached
    int32_t channel_code = 0;
    // By payload type (first u32) of module-39 requests: the driver answers
    // at most this many bytes of the firmware's answer.
    std::map<uint32_t, uint16_t> reply_cut;

    // Driver operations 3 (virtual-function state) and 4 (phy port number)
    bool vf_status_done = true;                // done flag of a valid op 3
    uint8_t phy_port = 0;                      // answered to op 4
    bool phy_port_done = true;                 // done flag of op 4

    // Generic netlink
    sim_family_mode family_mode = sim_family_mode::normal;
    uint16_t family_id = 0x1e;
    // The controller answers after this much virtual time, as a real kernel
    // takes some: the tool's ready wait then always sleeps its first second.
    uint64_t controller_delay_us = 1000;
    std::vector<sim_scripted_msg> after_ready;  // delivered after the family lookup

    // OS-type query (payload type 0)
    uint16_t os_status = 0;
    uint16_t os_type = 1;                      // Rumo
    bool os_echo_wrong = false;                // echo a PCIe id other than the one asked
    bool os_silent = false;                    // driver reports the channel time-out 6

    // Directory under which /sys, /dev and /proc paths resolve, and the log directory.
    std::string sys_root;
    std::string log_dir;

    // Every relayed request is also appended as one hex line to this file
    // (for tests that run the toolkit in a child process). Empty: off.
    std::string journal_path;
};

sim_card_script &sim_script();
void sim_card_reset();

// Installs the simulated platform (sockets, ioctl, netlink, clock, threads,
// paths) in place of the system's and registers the calling thread with the
// virtual clock.
void sim_platform_install();

// Driver operations other than 1 appear in the journal with this module id
// (op 3 with its payload, op 4 with none).
#define SIM_DRIVER_OP_MODULE(op) (0x10000u + (op))

// Requests the firmware received so far.
std::vector<sim_request> sim_journal();
// Records a request that reached the firmware by another road (the PCI road's card).
void sim_journal_record(const sim_request &req);

// Called at the start of every simulated sleep: simulated hardware that the
// toolkit polls through memory acts there. One hook; null removes it.
typedef void (*sim_sleep_hook_fn)(void);
void sim_sleep_hook_set(sim_sleep_hook_fn fn);

// Card events: queued to the registered tool after delay_us of virtual time.
void sim_push_event(const void *data, size_t len, uint64_t delay_us = 0);
// A raw netlink message from the given sender port, for malformed and foreign input.
void sim_push_netlink(const void *msg, size_t len, uint32_t sender_port, uint64_t delay_us = 0);

// The firmware's handler table (shared by the driver road and the PCI road).
const sim_fw_handler_row *sim_fw_table(size_t *rows);
// Runs one request through the firmware table; unknown types answer code -1.
void sim_fw_dispatch(const sim_request &req, sim_fw_answer &ans);
// Replaces (or adds) the handler of one payload type for the current test.
void sim_fw_override(uint32_t type, sim_fw_handler handler);

// Whether the driver has a tool registered, and its pid.
bool sim_driver_registered(uint32_t *pid);

// Little-endian helpers for handlers.
uint32_t sim_get_u32(const std::vector<uint8_t> &b, size_t off);
uint16_t sim_get_u16(const std::vector<uint8_t> &b, size_t off);
void sim_put_u32(std::vector<uint8_t> &b, size_t off, uint32_t v);
void sim_put_u16(std::vector<uint8_t> &b, size_t off, uint16_t v);

// Outside programs: every start is recorded; a test provides the programs
// that should exist (name as started, e.g. "setpci"). Others fail to start.
typedef int (*sim_program_fn)(const std::vector<std::string> &argv, std::string *out);
void sim_program_set(const std::string &name, sim_program_fn fn);
std::vector<std::vector<std::string>> sim_programs_run();
