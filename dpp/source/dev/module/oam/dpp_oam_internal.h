// Shared by the OAM module's source files.
#ifndef DPP_OAM_INTERNAL_H
#define DPP_OAM_INTERNAL_H

#include "dpp_module_comm.h"
#include "dpp_oam.h"

// The module's name in traces.
#define DPP_OAM_PATH "dpp/source/dev/module/oam/dpp_oam"
#define DPP_MODULE_PATH DPP_OAM_PATH

// Global session ids and the entries they index run 0..4095.
constexpr u32 kOamMaxId = 4095;

#include <atomic>

// Session bases per device slot (dev_id & 0xF): check and tx bases by packet
// type, MA check bases by OAM type. They are what a backup image holds.
constexpr u32 kOamDevSlots = 16;
constexpr u32 kOamPktTypes = 16;
constexpr u32 kOamMaTypes = 2;
extern std::atomic<u32> g_oam_chk_haddr[kOamDevSlots][kOamPktTypes];
extern std::atomic<u32> g_oam_tx_haddr[kOamDevSlots][kOamPktTypes];
extern std::atomic<u32> g_oam_ma_chk_haddr[kOamDevSlots][kOamMaTypes];

// The global id of a session of a table (tx, check or MA), checked 0..4095.
enum class OamTable { Tx, Chk, Ma };
// One indirect-table entry; a failure is traced naming the transaction.
inline u32 oam_entry_write(const char *func, u32 dev_id, u32 index, u32 tbl, const u32 *words) {
  const u32 rc = dpp_oam_write(dev_id, index, 0, tbl, words);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_write", dev_id, rc) : 0;
}
inline u32 oam_entry_read(const char *func, u32 dev_id, u32 index, u32 tbl, u32 *words) {
  const u32 rc = dpp_oam_read(dev_id, index, 0, tbl, words);
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_read", dev_id, rc) : 0;
}

u32 oam_gsession_id(const char *func, u32 dev_id, OamTable table, u32 type, u32 session_id, u32 *id);

#endif
