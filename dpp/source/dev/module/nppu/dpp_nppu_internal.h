// Shared by the PBU and ODMA modules: the accessor pattern, the window waits
// and the type-10 transaction.
#ifndef DPP_NPPU_INTERNAL_H
#define DPP_NPPU_INTERNAL_H

#include <utility>

#include "dpp_module_comm.h"

#define DPP_PBU_PATH "dpp/source/dev/module/nppu/dpp_pbu"
#define DPP_ODMA_PATH "dpp/source/dev/module/nppu/dpp_odma"

namespace nppu {

// The PBU and ODMA indirect windows share the device's operation mutex of type 10.
constexpr u32 kOprMutexNppu = 10;
constexpr u32 kOpWrite = 0;
constexpr u32 kOpRead = 1;
constexpr u32 kTxnWait = 5;

// How a setter treats its value: range-checked or not, masked, and whether a
// failed write is traced (a "bare" setter returns it untraced).
struct SetRule {
  bool ranged = false;
  u32 min = 0;
  u32 max = 0;
  u32 mask = 0xFFFFFFFFu;
  bool traced = true;
};

inline u32 set_reg(const char *path, const char *func, u32 dev_id, u32 reg, u32 row, u32 value, const SetRule &r) {
  if (r.ranged) {
    if (u32 rc = dpp_comm::check_dev_index(path, __LINE__, func, dev_id, value, r.min, r.max)) return rc;
  }
  const u32 field = value & r.mask;
  const u32 rc = dpp_reg_write(dev_id, reg, 0, row, &field);
  if (rc != 0 && r.traced) return dpp_comm::call_fail(path, __LINE__, func, "dpp_reg_write", dev_id, rc);
  return rc;
}

// A quiet getter stores the (zeroed) word even when the read fails and
// returns the read's code untraced.
inline u32 get_reg(const char *path, const char *func, u32 dev_id, u32 reg, u32 row, u32 *out, bool quiet = false) {
  if (out == nullptr) return dpp_comm::null_point(path, __LINE__, func, dev_id);
  u32 field = 0;
  const u32 rc = dpp_reg_read(dev_id, reg, 0, row, &field);
  if (quiet) {
    *out = field;
    return rc;
  }
  if (rc != 0) return dpp_comm::call_fail(path, __LINE__, func, "dpp_reg_read", dev_id, rc);
  *out = field;
  return 0;
}

// Window wait: one read of the status register, then up to count more, ending
// at the first non-zero word. 1 when every read found the window busy (a
// count of 0 asks for one look and, with zero_count_ready, no waiting at all).
inline u32 wait_ready(const char *path, const char *func, u32 dev_id, u32 reg, u32 count, bool zero_count_ready) {
  for (u32 reads = 0;; ++reads) {
    u32 word = 0;
    const u32 rc = dpp_reg_read(dev_id, reg, 0, 0, &word);
    if (rc != 0) {
      PLIX_COMM_TRACE_ERROR(PLIX_COMM_CALL_FAIL_FMT, path, __LINE__, rc, func, "dpp_reg_read");
      return rc;
    }
    if (word != 0 || (count == 0 && zero_count_ready)) return 0;
    if (reads >= count) return 1;
  }
}

// Writes the three-field command {rd_wr, table or memory, index}.
inline u32 write_cmd(const char *path, const char *func, u32 dev_id, u32 reg, u32 index, u32 table, u32 rd_wr) {
  const u32 cmd[3] = {rd_wr, table, index};
  return dpp_comm::reg_wr(path, __LINE__, func, dev_id, reg, 0, cmd);
}

template <typename Body>
u32 locked(const char *path, const char *func, u32 dev_id, Body &&body) {
  return dpp_comm::with_opr_mutex(path, __LINE__, func, dev_id, kOprMutexNppu, std::forward<Body>(body));
}

// One indirect window: its wait, command and data steps. A write waits, sends
// the command, then the data; a read sends the command, waits, then reads the
// data. Each runs whole under the type-10 mutex; a failing step is traced
// naming it and ends the transaction.
struct Window {
  const char *path;
  u32 status_reg;
  const char *wait_name;
  u32 (*wait)(u32 dev_id, u32 reg, u32 count);
  const char *cmd_name;
  u32 (*cmd)(u32 dev_id, u32 index, u32 table, u32 rd_wr);
  const char *set_name;
  u32 (*set)(u32 dev_id, u32 count, const u32 *data);
  const char *get_name;
  u32 (*get)(u32 dev_id, u32 count, u32 *data);
};

inline u32 step(const Window &w, const char *func, const char *name, u32 dev_id, u32 rc) {
  return rc != 0 ? dpp_comm::call_fail(w.path, __LINE__, func, name, dev_id, rc) : 0;
}

// The transactions' steps for a caller that already holds the type-10 mutex.
inline u32 window_write_held(const Window &w, const char *func, u32 dev_id, u32 index, u32 table, u32 count,
                             const u32 *data) {
  if (u32 rc = step(w, func, w.wait_name, dev_id, w.wait(dev_id, w.status_reg, kTxnWait))) return rc;
  if (u32 rc = step(w, func, w.cmd_name, dev_id, w.cmd(dev_id, index, table, kOpWrite))) return rc;
  return step(w, func, w.set_name, dev_id, w.set(dev_id, count, data));
}

inline u32 window_read_held(const Window &w, const char *func, u32 dev_id, u32 index, u32 table, u32 count,
                            u32 *data) {
  if (u32 rc = step(w, func, w.cmd_name, dev_id, w.cmd(dev_id, index, table, kOpRead))) return rc;
  if (u32 rc = step(w, func, w.wait_name, dev_id, w.wait(dev_id, w.status_reg, kTxnWait))) return rc;
  return step(w, func, w.get_name, dev_id, w.get(dev_id, count, data));
}

inline u32 window_write(const Window &w, const char *func, u32 dev_id, u32 index, u32 table, u32 count,
                        const u32 *data) {
  return locked(w.path, func, dev_id, [&] { return window_write_held(w, func, dev_id, index, table, count, data); });
}

inline u32 window_read(const Window &w, const char *func, u32 dev_id, u32 index, u32 table, u32 count, u32 *data) {
  return locked(w.path, func, dev_id, [&] { return window_read_held(w, func, dev_id, index, table, count, data); });
}

// One word of a capture memory for a caller holding the type-10 mutex (a
// capture slice word's address and data exchange), checked and traced as the
// block's indirect read and write.
u32 pbu_capture_rd_held(u32 dev_id, u32 index, u32 *word);
u32 pbu_capture_wr_held(u32 dev_id, u32 index, u32 word);
u32 odma_capture_rd_held(u32 dev_id, u32 index, u32 *word);
u32 odma_capture_wr_held(u32 dev_id, u32 index, u32 word);

}  // namespace nppu

// Blocks without software state answer the backup hooks with zeros (a null
// output is skipped rather than written through).
#define DPP_NPPU_NO_BACKUP(blk)                                          \
  extern "C" u32 dpp_##blk##_glb_mgr_get(u32, u32 *a, u32 *b) {          \
    if (a != nullptr) *a = 0;                                            \
    if (b != nullptr) *b = 0;                                            \
    return 0;                                                            \
  }                                                                      \
  extern "C" u32 dpp_##blk##_glb_mgr_set(u32, u32, const u8 *) { return 0; } \
  extern "C" u32 dpp_##blk##_glb_size_get(u32, u32 *size) {              \
    if (size != nullptr) *size = 0;                                      \
    return 0;                                                            \
  }

#endif
