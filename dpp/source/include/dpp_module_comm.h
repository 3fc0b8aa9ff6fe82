// Shapes shared by the NP modules: the range, null-pointer and call-failure
// traces, and one operation-mutex transaction.
#ifndef DPP_MODULE_COMM_H
#define DPP_MODULE_COMM_H

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "npsdk_core.h"
#include "npsdk_settings.h"

namespace dpp_comm {

// Checks one argument; on failure traces the range message and returns the code.
inline u32 check_dev_index(const char *path, int line, const char *func, u32 dev_id, u32 value, u32 min,
                           u32 max) {
  const u32 rc = plix_comm_dev_index_check(dev_id, value, min, max);
  if (rc != 0) PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_RANGE_FMT, path, line, value, min, max, func);
  return rc;
}

inline u32 null_point(const char *path, int line, const char *func, u32 dev_id) {
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_NULL_FMT, path, line, func);
  return PLIX_PAR_CHK_POINT_NULL;
}

// Traces the call-failure banner and hands the callee's code back unchanged.
inline u32 call_fail(const char *path, int line, const char *func, const char *callee, u32 dev_id, u32 rc) {
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_CALL_FAIL_FMT, path, line, rc, func, callee);
  return rc;
}
// The same banner for the commands that trace without a device.
inline u32 call_fail_nodev(const char *path, int line, const char *func, const char *callee, u32 rc) {
  PLIX_COMM_TRACE_ERROR(PLIX_COMM_CALL_FAIL_FMT, path, line, rc, func, callee);
  return rc;
}

// Runs body (returning a status) with the device's operation mutex of a type
// held, and always releases it. The body's failure wins over a failing unlock.
template <typename Body>
u32 with_opr_mutex(const char *path, int line, const char *func, u32 dev_id, u32 type, Body &&body) {
  PLIX_COMM_MUTEX_T *mutex = nullptr;
  u32 rc = dpp_dev_opr_mutex_get(dev_id, type, &mutex);
  if (rc != 0) return call_fail(path, line, func, "dpp_dev_opr_mutex_get", dev_id, rc);
  rc = plix_comm_mutex_lock(mutex);
  if (rc != 0) return call_fail(path, line, func, "plix_comm_mutex_lock", dev_id, rc);
  rc = body();
  const u32 unlock_rc = plix_comm_mutex_unlock(mutex);
  if (rc != 0) {
    if (unlock_rc != 0) PLIX_COMM_TRACE_ERROR(PLIX_COMM_UNLOCK_FAIL_FMT, path, func, static_cast<unsigned>(line));
    return rc;
  }
  if (unlock_rc != 0) return call_fail(path, line, func, "plix_comm_mutex_unlock", dev_id, unlock_rc);
  return 0;
}

// Register access helpers that trace the banner naming the register call.
inline u32 reg_rd(const char *path, int line, const char *func, u32 dev_id, u32 reg, u32 row, u32 *fields) {
  const u32 rc = dpp_reg_read(dev_id, reg, 0, row, fields);
  return rc != 0 ? call_fail(path, line, func, "dpp_reg_read", dev_id, rc) : 0;
}
inline u32 reg_wr(const char *path, int line, const char *func, u32 dev_id, u32 reg, u32 row, const u32 *fields) {
  const u32 rc = dpp_reg_write(dev_id, reg, 0, row, fields);
  return rc != 0 ? call_fail(path, line, func, "dpp_reg_write", dev_id, rc) : 0;
}

// One register row read whole into a buffer as wide as the widest row, then
// its first N fields handed out: the register layer writes a word for every
// field of the row, however few the caller looks at. Nothing is stored on a
// failure, whose code is returned untraced.
template <size_t N>
u32 read_row(u32 dev_id, u32 reg, u32 m, u32 n, u32 (&fields)[N]) {
  static_assert(N <= NPSDK_REG_FIELDS_MAX, "more fields than any register row has");
  u32 whole[NPSDK_REG_FIELDS_MAX] = {};
  const u32 rc = dpp_reg_read(dev_id, reg, m, n, whole);
  if (rc == 0) std::copy_n(whole, N, fields);
  return rc;
}
// The same with the banner naming the register read.
template <size_t N>
u32 reg_rd_row(const char *path, int line, const char *func, u32 dev_id, u32 reg, u32 row, u32 (&fields)[N]) {
  const u32 rc = read_row(dev_id, reg, 0, row, fields);
  return rc != 0 ? call_fail(path, line, func, "dpp_reg_read", dev_id, rc) : 0;
}

// The statement macros' read: a buffer of the caller's own (an array) takes its
// fields from a whole-row read; a pointer is the caller's promise of one word
// per field of the register.
template <typename F>
u32 reg_rd_fields(const char *path, int line, const char *func, u32 dev_id, u32 reg, u32 row, F &&fields) {
  if constexpr (std::is_array_v<std::remove_reference_t<F>>)
    return reg_rd_row(path, line, func, dev_id, reg, row, fields);
  else
    return reg_rd(path, line, func, dev_id, reg, row, fields);
}

// Adds a module's bit to the device's init-flag word, keeping the other bits.
inline u32 init_flag_add(const char *path, int line, const char *func, u32 dev_id, u32 bit) {
  u32 flags = 0;
  if (u32 rc = dpp_dev_init_flag_get(dev_id, 0, &flags)) return call_fail(path, line, func, "dpp_dev_init_flag_get", dev_id, rc);
  if (u32 rc = dpp_dev_init_flag_set(dev_id, 0, flags | bit))
    return call_fail(path, line, func, "dpp_dev_init_flag_set", dev_id, rc);
  return 0;
}

}  // namespace dpp_comm

// Statement shapes used inside a module function; each module defines its
// DPP_MODULE_PATH before using them. The _F forms name the function explicitly
// (inside a lambda __func__ would name the lambda).
#define DPP_CHK_RANGE_F(fn, dev, v, lo, hi) \
  if (u32 rc_ = dpp_comm::check_dev_index(DPP_MODULE_PATH, __LINE__, (fn), (dev), (v), (lo), (hi))) return rc_
#define DPP_CHK_NULL_F(fn, dev, p) \
  if ((p) == nullptr) return dpp_comm::null_point(DPP_MODULE_PATH, __LINE__, (fn), (dev))
// Runs a call; a non-zero status is traced with the banner naming callee and returned.
#define DPP_CALL_F(fn, dev, callee, expr) \
  if (u32 rc_ = (expr)) return dpp_comm::call_fail(DPP_MODULE_PATH, __LINE__, (fn), (callee), (dev), rc_)
#define DPP_REG_RD_F(fn, dev, reg, row, fields) \
  if (u32 rc_ = dpp_comm::reg_rd_fields(DPP_MODULE_PATH, __LINE__, (fn), (dev), (reg), (row), fields)) return rc_
#define DPP_REG_WR_F(fn, dev, reg, row, fields) \
  if (u32 rc_ = dpp_comm::reg_wr(DPP_MODULE_PATH, __LINE__, (fn), (dev), (reg), (row), (fields))) return rc_
#define DPP_CHK_RANGE(dev, v, lo, hi) DPP_CHK_RANGE_F(__func__, dev, v, lo, hi)
#define DPP_CHK_NULL(dev, p) DPP_CHK_NULL_F(__func__, dev, p)
#define DPP_CALL(dev, callee, expr) DPP_CALL_F(__func__, dev, callee, expr)
#define DPP_REG_RD(dev, reg, row, fields) DPP_REG_RD_F(__func__, dev, reg, row, fields)
#define DPP_REG_WR(dev, reg, row, fields) DPP_REG_WR_F(__func__, dev, reg, row, fields)

#endif
