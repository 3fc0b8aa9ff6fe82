// Shapes every SE diagnostic command shares: the device and argument checks,
// the sum check, the call-failure banner, row prints and the staging areas.
#ifndef DPP_SE_DIAG_INTERNAL_H
#define DPP_SE_DIAG_INTERNAL_H

#include <array>
#include <mutex>

#include "dpp_module_comm.h"
#include "dpp_se_diag.h"
#include "dpp_se_drv.h"
#include "npsdk_core.h"

#define DPP_MODULE_PATH "dpp/source/diag/dpp_se_diag"

namespace se_diag {

inline u32 dev_check(int line, const char *func, u32 dev_id) {
  const u32 slot = dev_id & 0xFu;
  const u32 rc = plix_comm_index_check(slot, 0, 15);
  if (rc != 0) PLIX_COMM_TRACE_ERROR(PLIX_COMM_RANGE_FMT, DPP_MODULE_PATH, line, slot, 0u, 15u, func);
  return rc;
}

// a + b must not pass 0xFFFFFFFF.
inline u32 sum_check(int line, const char *func, u32 dev_id, u32 a, u32 b) {
  if (a <= 0xFFFFFFFFu - b) return 0;
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, DPP_MODULE_PATH, line, a, b, func);
  return PLIX_PAR_CHK_INVALID_INDEX_LOW;
}

inline u32 call_fail(int line, const char *func, const char *callee, u32 dev_id, u32 rc) {
  return dpp_comm::call_fail(DPP_MODULE_PATH, line, func, callee, dev_id, rc);
}

// The "OBQ" banners of the ETCAM fills and hash searches.
inline u32 obq_fail(int line, const char *func, const char *callee, u32 dev_id, u32 rc) {
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n OBQ  %s:%d [ErrorCode:0x%x] !-- %s Call %s Fail!\n", DPP_MODULE_PATH, line,
                            rc, func, callee);
  return rc;
}

inline u32 null_point(int line, const char *func, u32 dev_id) {
  return dpp_comm::null_point(DPP_MODULE_PATH, line, func, dev_id);
}

// A getter of one value and its line: fmt takes the value (after the index
// for indexed getters). check_dev 0 leaves the device check out.
inline u32 value_prt(const char *func, u32 dev_id, const char *callee, u32 (*get)(u32, u32 *), const char *fmt,
                     bool check_dev = true) {
  if (check_dev)
    if (u32 rc = dev_check(__LINE__, func, dev_id)) return rc;
  u32 v = 0;
  if (u32 rc = get(dev_id, &v)) return call_fail(__LINE__, func, callee, dev_id, rc);
  PLIX_COMM_PRINT(fmt, v);
  return 0;
}

inline u32 indexed_prt(const char *func, u32 dev_id, u32 idx, u32 max, const char *callee,
                       u32 (*get)(u32, u32, u32 *), const char *fmt) {
  if (u32 rc = dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, idx, 0, max);
  u32 v = 0;
  if (u32 rc = get(dev_id, idx, &v)) return call_fail(__LINE__, func, callee, dev_id, rc);
  PLIX_COMM_PRINT(fmt, idx, v);
  return 0;
}

// Four lines of four words each.
inline void print_row16(const u32 *w) {
  for (u32 i = 0; i < 16; i += 4) PLIX_COMM_PRINT("0x%08x 0x%08x 0x%08x 0x%08x \n", w[i], w[i + 1], w[i + 2], w[i + 3]);
}

// ALG addresses: zcell rows, and the four zregs of a zblock.
constexpr u32 kZcellBase = 0x1E0000, kZregBase = 0x1F0000;
inline u32 zreg_addr(u32 zblock, u32 r) { return kZregBase | (zblock & 0x1F) << 11 | (13 + r); }

// Big-endian byte string of words.
inline void words_to_be(const u32 *w, u32 n, u8 *bytes) {
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<u8>(w[i] >> (24 - 8 * b));
}

// ---- staging areas (shared by the shell's commands; the lock keeps a
// staging and a consuming command of two shells from tearing a row) ----
std::mutex &stage_mu();

struct EtcamStage {
  u32 mode;
  u8 *data;
  u8 *mask;
};

}  // namespace se_diag

extern u32 g_diag_dpp_se_eram_dir_data[4];
extern u32 g_diag_dpp_se_eram_dir_mask[4];
extern u32 g_diag_dpp_se_smmu1_dat[16];
extern u32 g_diag_hash_key_value[6];
extern u32 g_diag_dpp_se_hash_item[12];
extern u32 g_diag_se_hash_value[16][16];
extern u32 g_dpp_hash_sdt[16][DPP_SDT_REC_WORDS];
extern se_diag::EtcamStage g_diag_se_etcam_entry[16];
extern u32 g_diag_dpp_se_zblk_dat[16];
extern DPP_TLB_ENTRY_T g_dpp_tlb_entry;

// Statement shapes inside a command (dev_id in scope).
#define SE_DEV_CHK()                                                              \
  do {                                                                            \
    if (u32 rc_ = se_diag::dev_check(__LINE__, __func__, dev_id)) return rc_;     \
  } while (0)
#define SE_CHK(v, lo, hi) DPP_CHK_RANGE_F(__func__, dev_id, (v), (lo), (hi))
#define SE_SUM_CHK(a, b)                                                                \
  do {                                                                                  \
    if (u32 rc_ = se_diag::sum_check(__LINE__, __func__, dev_id, (a), (b))) return rc_; \
  } while (0)
#define SE_CALL(callee, expr)                                                                   \
  do {                                                                                          \
    if (u32 rc_ = (expr)) return se_diag::call_fail(__LINE__, __func__, (callee), dev_id, rc_); \
  } while (0)
#define SE_NULL_CHK(p)                                                              \
  do {                                                                              \
    if ((p) == nullptr) return se_diag::null_point(__LINE__, __func__, dev_id);     \
  } while (0)

#endif
