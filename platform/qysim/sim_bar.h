// The simulated card on the PCI road: a fake sysfs tree for its PCI function
// (vendor, device, resource and a sparse resource0 that stands for BAR 0) and
// the card's side of the BAR message channel, which works through its own
// mapping of resource0 with 32-bit accesses and the valid-bit handshake.
//
// The card acts while the toolkit sleeps (the simulated platform's sleep
// hook), so under the virtual clock what it does and when is the same on
// every run. Requests are served by the firmware table of sim_card.h, the
// same one the driver road uses, and recorded in its journal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One PCI function directory under <root>/sys/bus/pci/devices/<bdf>/.
struct sim_pci_function {
    std::string bdf = "0000:81:00.0";
    uint16_t vendor;                  // defaults: the card's ids from the settings
    uint16_t device;
    bool vendor_newline = true;       // sysfs ends the number with a newline
    uint64_t bar_phys = 0xe0000000ull;
    uint64_t bar_len = 16ull << 20;   // BAR 0 length as the resource file tells it
    uint64_t res_flags = 0x40200;     // flags of BAR 0's resource line
    std::vector<std::string> extra_resource_lines;   // lines after BAR 0's
    uint64_t resource0_size = 0;      // 0: bar_len
    sim_pci_function();
};

// Files of the fake trees: a file written whole (links not followed), and a
// directory path with its parents.
bool sim_file_write(const std::string &path, const std::string &text);
bool sim_dirs_make(const std::string &path);

// Creates the function's directory and files; 0 or -1.
int sim_pci_function_create(const std::string &root, const sim_pci_function &fn);

// A message the card sends to the host on its own.
struct sim_bar_push {
    uint8_t flags = 0;                // besides valid: bit 1 answer into the other
                                      // sub-channel, bit 5 no answer wanted
    uint16_t event_id = 39;
    std::vector<uint8_t> payload;
    uint32_t after_requests = 0;      // sent once the card has answered this many
    uint64_t delay_us = 0;            // and this much later
};

// What the host left for the card after handling one of its messages.
struct sim_bar_host_answer {
    uint8_t flags;
    uint16_t event_id;
    uint16_t len;
    uint16_t msg_id;
    uint32_t subchan_offset;          // 0 or 2048 in the window
    std::vector<uint8_t> payload;
};

struct sim_bar_card_script {
    sim_pci_function fn;
    uint8_t chip_byte = 7;            // byte at BAR 0 + 0x1001; 0, 1, 7 put the window at 0xF0F000
    uint64_t answer_delay_us = 0;     // the card answers a request this much after seeing it
    bool never_answer = false;
    bool wrong_msg_id = false;        // answers carry the request's message id + 1
    int32_t reply_len = -1;           // length the reply header claims (-1: the reply's own)
    std::vector<sim_bar_push> pushes;
};

// Creates the function under the simulated platform's root, maps its BAR and
// starts the card (through the sleep hook); 0 or -1.
int sim_bar_card_create(const sim_bar_card_script &script);
// One pass of the card: serve a request, send or complete a pushed message.
void sim_bar_card_poll(void);
// Queues a message to the host.
void sim_bar_card_push(const sim_bar_push &msg);
std::vector<sim_bar_host_answer> sim_bar_host_answers(void);
uint32_t sim_bar_requests_served(void);
// The card's own view of BAR 0 (null before creation).
uint8_t *sim_bar_card_bar(void);

// Whether a card was created on this road (firmware handlers send their
// events through the channel then, not as netlink events).
bool sim_bar_card_active(void);
// Queues a card message from inside a firmware handler, where the card is
// busy with the request: it goes out once that request was answered.
void sim_bar_card_send_later(const sim_bar_push &msg);
