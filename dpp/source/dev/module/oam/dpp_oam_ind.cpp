// OAM indirect tables: one entry at a time through the command register, the
// status register and a window of sixteen data registers, under the device's
// OAM operation mutex.
#include <array>

#include "dpp_oam_internal.h"

namespace {

using dpp_comm::call_fail;

// Identifies the OAM mutex that with_opr_mutex holds around each whole table access.
constexpr u32 kOprMutexOam = 1;
constexpr u32 kStatusReg = 1842;
constexpr u32 kCommandReg = 1843;
// Upper bound on status reads per operation, the first read included.
constexpr u32 kPollReads = 100;
constexpr u32 kOpWrite = 0;
constexpr u32 kOpRead = 1;

// Window position 0 to 15.
constexpr std::array<u32, 16> kWindow = {1844, 1845, 1846, 1847, 1934, 1935, 1936, 1937,
                                         1938, 1939, 1940, 1941, 1942, 1943, 1944, 1945};

// Words of one entry, by table type.
constexpr std::array<u32, 12> kEntryWords = {1, 2, 4, 1, 2, 2, 5, 16, 16, 2, 16, 2};

// Word i of an n-word entry travels through window position n - 1 - i.
constexpr u32 window_reg(u32 n, u32 i) { return kWindow[n - 1 - i]; }

// The four command fields are written as one register row in the order op, mask, table type,
// index.
u32 send_command(const char *func, u32 dev_id, u32 op, u32 index, u32 mask, u32 tbl_type) {
  const u32 cmd[4] = {op, mask, tbl_type, index};
  const u32 rc = dpp_reg_write(dev_id, kCommandReg, 0, 0, cmd);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_write", dev_id, rc);
  return 0;
}

u32 wait_done(const char *func, u32 dev_id) {
  const u32 rc = dpp_oam_ind_reg_status_check(dev_id, kPollReads);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_oam_ind_reg_status_check", dev_id, rc);
  return 0;
}

}  // namespace

// An unknown table type gives 0 words, so read and write then move no data words.
extern "C" u32 dpp_oam_ind_tbl_words(u32 tbl_type) {
  return tbl_type < kEntryWords.size() ? kEntryWords[tbl_type] : 0;
}

// Reads the status register up to count times, the first before count is checked; any nonzero
// value ends the wait with 0, and count reads of zero return 1. With count 100 that is 100 reads;
// count 0 gives an error after one read.
extern "C" u32 dpp_oam_ind_reg_status_check(u32 dev_id, u32 count) {
  u32 status = 0;
  u32 rc = dpp_reg_read(dev_id, kStatusReg, 0, 0, &status);
  if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, __func__, "dpp_reg_read", dev_id, rc);
  if (count == 0) {
    PLIX_COMM_TRACE_ERROR(PLIX_COMM_VAL2_FMT, DPP_OAM_PATH, __LINE__, 0u, 1u, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  for (u32 reads = 1;; ++reads) {
    if (status != 0) return 0;
    if (reads >= count) return 1;
    rc = dpp_reg_read(dev_id, kStatusReg, 0, 0, &status);
    if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, __func__, "dpp_reg_read", dev_id, rc);
  }
}

extern "C" u32 dpp_oam_read(u32 dev_id, u32 index, u32 mask, u32 tbl_type, u32 *data) {
  const char *const func = __func__;
  if (data == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  return dpp_comm::with_opr_mutex(DPP_OAM_PATH, __LINE__, func, dev_id, kOprMutexOam, [&]() -> u32 {
    // A read issues the command and waits before collecting the window, since status must turn
    // nonzero first.
    if (u32 rc = send_command(func, dev_id, kOpRead, index, mask, tbl_type)) return rc;
    if (u32 rc = wait_done(func, dev_id)) return rc;
    const u32 n = dpp_oam_ind_tbl_words(tbl_type);
    // The caller's buffer is filled only once the whole entry has been read.
    std::array<u32, kWindow.size()> entry{};
    for (u32 i = 0; i < n; ++i) {
      // Words go through window_reg: for a 5-word entry word 0 comes from kWindow[4] (1934) and
      // word 4 from kWindow[0] (1844).
      const u32 rc = dpp_reg_read(dev_id, window_reg(n, i), 0, 0, &entry[i]);
      if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_read", dev_id, rc);
    }
    for (u32 i = 0; i < n; ++i) data[i] = entry[i];
    return 0;
  });
}

extern "C" u32 dpp_oam_write(u32 dev_id, u32 index, u32 mask, u32 tbl_type, const u32 *data) {
  const char *const func = __func__;
  if (data == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  return dpp_comm::with_opr_mutex(DPP_OAM_PATH, __LINE__, func, dev_id, kOprMutexOam, [&]() -> u32 {
    // A write issues the command first, fills the window in the same reversed order as a read, and
    // only then waits for status.
    if (u32 rc = send_command(func, dev_id, kOpWrite, index, mask, tbl_type)) return rc;
    const u32 n = dpp_oam_ind_tbl_words(tbl_type);
    for (u32 i = 0; i < n; ++i) {
      const u32 rc = dpp_reg_write(dev_id, window_reg(n, i), 0, 0, &data[i]);
      if (rc != 0) return call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_reg_write", dev_id, rc);
    }
    // A status timeout, returned as 1, is passed on through call_fail as the write's result.
    return wait_done(func, dev_id);
  });
}
