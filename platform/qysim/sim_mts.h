// The simulated card's diag, stat and register dump service (payload types
// 2, 3 and 4): a short synchronous answer, then the results as card events
// of op 2, 3 or 4, one per engine module, each an event head and the body.
#pragma once

#include "sim_card.h"

#include <cstdint>
#include <vector>

void sim_mts_reset();
// Replaces the events the card sends after a request of this type for this
// module (whole events: head and body). An empty list: no events.
void sim_mts_set_events(uint32_t type, uint32_t module, std::vector<std::vector<uint8_t>> events);
// The u32 at 12 of the synchronous answer for requests of this type; a
// non-zero value is a refusal and no events follow.
void sim_mts_set_reply_status(uint32_t type, uint32_t status);
// An event {op, module, 0, body length} followed by the body.
std::vector<uint8_t> sim_mts_event(uint32_t op, uint32_t module, const std::vector<uint8_t> &body);

// The firmware handler of payload types 2 (diag), 3 (stat) and 4 (register dump).
void sim_fw_mts(const sim_request &req, sim_fw_answer &ans);
// The firmware handler of the NVMe capture configuration (type 16).
void sim_fw_datacap(const sim_request &req, sim_fw_answer &ans);
