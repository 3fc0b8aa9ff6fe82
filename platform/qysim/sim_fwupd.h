// The simulated card firmware's side of the firmware update (module 27) and
// of the BL1 update (BAR event 10): authorisation, package information,
// erase, data, read-back sums and the end on the flash model; the version,
// boot-control, counters, OS-type and BL1-head answers; the card's event 7
// and its BL1 messages 17, 19 and 20. Scriptable per run through sim_fwupd().
#pragma once

#include "sim_card.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sim_fwupd_script {
    // Result code by module-27 sub-command byte (non-zero: the exchange fails).
    std::map<uint8_t, int32_t> codes;
    uint8_t permission = 1;               // authorisation answer byte 1 (0: refused)
    std::string version = "JVQY-FW-QYV2200-1.2.3";
    uint32_t cur_partition = 1;           // authorisation answer: the part the card runs from
    uint32_t active_part = 1, boot_type = 2, bootnum = 7;   // boot control
    uint32_t counters[11] = {1, 2, 3, 4, 5, 6, 0, 8, 9, 10, 11};
    // Version records {major, minor, patch, type}; the rest of the 26 are zero.
    struct ver_record {
        uint8_t major, minor;
        uint16_t patch;
        uint32_t type;
    };
    std::vector<ver_record> records = {{1, 2, 0x34, 4}, {2, 0, 0x10, 17}};
    int32_t ver_len = -1;                 // length of the version answer (-1: 916)
    bool events = true;                   // false: requests are accepted, no event follows
    uint32_t fail_chunk = 0;              // the N-th data chunk (from 1) fails its exchange
    uint32_t wrong_crc = 0;               // so many read-backs report a different sum
    uint32_t erase_fail = 0;              // so many erase-failed reports before the erase is done
    bool umount_fail = false;             // the end request is answered with status 12
    uint64_t event_delay_us = 1000;       // between a request and its event
    int32_t bl1_head_len = -1;            // data length the BL1-head answer claims (-1: 2000)
    // The user presses Ctrl-C (SIGINT to the process) once the card has
    // taken each of these data chunks (counted from 1).
    std::vector<uint32_t> sigint_at_chunks;

    // BL1 update (event 10).
    uint32_t bl1_verdict = 0;             // second word of the handshake answer (2: refused)
    uint32_t bl1_ocm_mismatch = 0;        // so many OCM reports with a different sum
    uint32_t bl1_write_status = 0;        // write status of the flash report
    int32_t bl1_chunk_len_delta = 0;      // added to the length the read-back chunks claim
    bool bl1_silent = false;              // BL1 requests get no answer at all
    bool bl1_no_copy = false;             // the read-back is accepted, its copy never sent
    uint64_t bl1_copy_gap_us = 1000;      // before each read-back chunk (a slow flash)
};

sim_fwupd_script &sim_fwupd();
void sim_fwupd_reset();

// Where the card keeps BL1: flash partition 0 at 0x10000, 64 KiB.
#define SIM_BL1_MTD 0
#define SIM_BL1_OFFSET 0x10000u
#define SIM_BL1_SIZE 0x10000u

// Module-27 requests (both roads) and BAR event-10 requests.
void sim_fw_fwupd(const sim_request &req, sim_fw_answer &ans);
void sim_fw_bl1(const sim_request &req, sim_fw_answer &ans);
// Data chunks the firmware update wrote, and the BL1 chunks the card took.
uint32_t sim_fwupd_chunks(void);
uint32_t sim_bl1_chunks(void);

// A valid BL1 image (FIP head, entry 0 of payload_size bytes at offset 96,
// its byte sum at 56) with the given serial number as its version.
std::vector<uint8_t> sim_bl1_image(uint32_t payload_size, uint32_t serial);
// Puts that image where the card keeps BL1 (flash, and the log item "bl1"
// that the driver road fetches).
void sim_fwupd_install_bl1(const std::vector<uint8_t> &image);
