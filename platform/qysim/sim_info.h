// The simulated card's answers to the card-information, query, identity and
// log requests, and the host programs the log collection runs. Every value
// is scriptable per run; the defaults describe a healthy card.
#pragma once

#include "sim_card.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One file the card streams for a log request, as log-data events.
struct sim_log_file {
    std::string name;                 // name in the events (up to 63 characters)
    std::vector<uint8_t> data;
    uint32_t chunk = 11920;           // data bytes per event
    int64_t total = -1;               // total length the events claim (-1: data.size())
};

// The card's handling of one log request.
struct sim_log_item {
    uint8_t status = 0;               // answer byte (non-zero: refused)
    bool silent = false;              // accepted, but no event follows
    bool finish = true;               // send the finished event after the files
    uint8_t finish_flag = 1;
    std::vector<sim_log_file> files;  // empty: one default file
    std::vector<std::vector<uint8_t>> raw_events;   // sent before the files, as given
    uint64_t gap_us = 1000;           // between events
};

// One M7 black-box region of the card's flash area.
struct sim_m7_region {
    uint32_t count = 0xFFFFFFFFu;     // 0xFFFFFFFF: empty region
    uint32_t reset_cause = 0, reset_type = 0, ras_reset_type = 0;
    char magic[4] = {'o', 'm', 'u', 'r'};
    uint32_t read = 0, write = 0;
    uint8_t wrap = 0;
    std::vector<uint8_t> ring;        // up to 32768 bytes of ring data
};
// The flash area as the card returns it: region i at i * 0xC000; bytes
// outside the regions are 0xFF.
std::vector<uint8_t> sim_m7_image(const std::vector<sim_m7_region> &regions, size_t size);

struct sim_info_script {
    // Send result by payload type (0: the exchange succeeds).
    std::map<uint32_t, int32_t> codes;

    uint32_t einj_status = 0;                                   // type 11
    uint32_t mac_status = 0;                                    // type 9
    std::vector<std::vector<uint8_t>> macs = {{0x40, 0x30, 0xbb, 0xcc, 0xdd, 0xf0},
                                              {0x40, 0x30, 0xbb, 0xcc, 0xdd, 0xf1}};
    int32_t mac_count = -1;                                     // -1: macs.size()
    uint16_t board_status = 0;                                  // type 12
    std::string board_type = "QYV2200";                         // up to 32 bytes, sent as is
    // Type 13: the answer's bytes 0..4, texts, lane settings and EEPROM area.
    uint8_t link_status = 0, plugged = 1, rx_los = 0, tx_fault = 0, link_up = 1;
    std::string speed = "100G", width = "4X";                   // 8 bytes each, sent as is
    uint32_t lanes[4] = {0x10203040u, 0x11213141u, 0x12223242u, 0x13233343u};
    uint8_t eeprom_valid = 1;
    int32_t eeprom_count = -1;                                  // -1: the length asked
    int8_t sn_status = 0;                                       // type 15
    std::string sn = "QY0123456789";
    // Type 18: one answer per request; the last repeats.
    std::vector<std::pair<int8_t, int32_t>> temps = {{0, 45}};
    int8_t rdmacfg_status = 0;                                  // types 19 and 20
    std::string rdmacfg_value = "dcqcn";
    int8_t pn_status = 0;                                       // type 21
    std::string pn = "QYPN0001 QYV2200";
    uint8_t eeupdate_status = 0;                                // type 6
    int32_t bar_sum_delta = 0;                                  // module 5: added to the byte sum
    std::map<std::string, sim_log_item> log_items;              // type 1, by name or path
    uint64_t log_first_delay_us = 1000;
};

sim_info_script &sim_info();
void sim_info_reset();

// Handlers of the firmware table.
void sim_fw_log_get(const sim_request &req, sim_fw_answer &ans);
void sim_fw_sn_mac_set(const sim_request &req, sim_fw_answer &ans);
void sim_fw_mac_list(const sim_request &req, sim_fw_answer &ans);
void sim_fw_ras_einj(const sim_request &req, sim_fw_answer &ans);
void sim_fw_board_type(const sim_request &req, sim_fw_answer &ans);
void sim_fw_link_info(const sim_request &req, sim_fw_answer &ans);
void sim_fw_sn_get(const sim_request &req, sim_fw_answer &ans);
void sim_fw_temp_get(const sim_request &req, sim_fw_answer &ans);
void sim_fw_rdmacfg(const sim_request &req, sim_fw_answer &ans);
void sim_fw_pn_get(const sim_request &req, sim_fw_answer &ans);
// Module 5 (the channel exercise): answers the 32-bit byte sum of the payload.
void sim_fw_byte_sum(const sim_request &req, sim_fw_answer &ans);

// A log-data event {op 1, name[64], total, index, data length, data}.
std::vector<uint8_t> sim_log_data_event(const std::string &name, uint32_t total, uint32_t index,
                                        const std::vector<uint8_t> &data);
// A finished event {op 11, result, flag}, 60 bytes.
std::vector<uint8_t> sim_log_finished_event(uint16_t result, uint8_t flag);

// Lets the simulated toolkit start the system's cp, tar and rm (the log
// collection's copies and archive); other programs still need a test's fake.
void sim_host_programs_real();
// Runs the system's program of that name (for sim_program_set).
int sim_program_real(const std::vector<std::string> &argv, std::string *out);
