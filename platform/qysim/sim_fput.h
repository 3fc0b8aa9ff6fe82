// The simulated firmware's side of the file put and the raw flash command:
// payload type 10 (flash mode: setup with erase, data chunks, check with the
// card's read-back sum; raw read and write) on the shared flash model, and
// type 17 (the card's file system: handshake, chunks, end with the sum). The
// card's progress goes back as card events 10, 14 and 17.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sim_fput_script {
    uint8_t setup_status = 1;       // event 10 answer to the setup: 1 ready, 2 or 4 failure
    bool corrupt_readback = false;  // the card's read-back sum differs from the flash
    bool silent = false;            // the card sends no event at all
    uint32_t fs_auth = 1;           // accept word of the handshake answer
    uint16_t fs_answer_len = 276;   // length of the handshake answer
    uint8_t fs_write_status = 5;    // event 17 status once every chunk arrived
    // The digest the card computes of what it received (32 hex digits); when
    // set, a handshake digest that differs ends the transfer with a failure.
    std::string fs_card_md5;
    uint32_t write_status = 3;      // event 14 status of a raw write
    uint16_t read_claim_extra = 0;  // a raw read's event claims this many bytes more than it carries
};

sim_fput_script &sim_fput(void);
void sim_fput_reset(void);
// What the card's file system holds at a path (empty when nothing).
std::vector<uint8_t> sim_fput_fs_file(const std::string &path);

struct sim_request;
struct sim_fw_answer;
void sim_fw_fput_flash(const sim_request &req, sim_fw_answer &ans);
void sim_fw_fput_fs(const sim_request &req, sim_fw_answer &ans);
