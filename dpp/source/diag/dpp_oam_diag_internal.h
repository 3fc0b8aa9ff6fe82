// Shapes shared by the OAM diagnostic sources: the failure banner under this
// object's path, the range message of the "multi" commands and their loop.
#ifndef DPP_OAM_DIAG_INTERNAL_H
#define DPP_OAM_DIAG_INTERNAL_H

#include <cstddef>

#include "dpp_module_comm.h"
#include "npsdk_core.h"

namespace dpp_oam_diag {

inline constexpr const char *kPath = "dpp/source/diag/dpp_oam_diag";

inline u32 fail(int line, const char *func, const char *callee, u32 dev_id, u32 rc) {
  return dpp_comm::call_fail(kPath, line, func, callee, dev_id, rc);
}

// The same banner for the commands that trace without a device.
inline u32 fail_nodev(int line, const char *func, const char *callee, u32 rc) {
  return dpp_comm::call_fail_nodev(kPath, line, func, callee, rc);
}

inline void range_msg(u64 start, u64 end) {
  PLIX_COMM_TRACE_ERROR("\n (start_index:%02llx) > (end_index:%02llx)\n", static_cast<unsigned long long>(start),
                        static_cast<unsigned long long>(end));
}

// One label and its value; a print command reads everything first, then walks its rows.
struct Row {
  const char *fmt;
  u32 value;
};
template <size_t N>
void print_rows(const Row (&rows)[N]) {
  for (const Row &r : rows) PLIX_COMM_PRINT(r.fmt, r.value);
}

// Runs body for each index of start..end in order; an empty range is reported
// and succeeds; the first failure stops the walk (traced under callee when
// given, else the body traced it).
template <typename Body>
u32 for_range(const char *func, u32 dev_id, u64 start, u64 end, const char *callee, Body body) {
  if (start > end) {
    range_msg(start, end);
    return 0;
  }
  for (u64 i = start; i <= end; ++i) {
    if (u32 rc = body(i)) return callee != nullptr ? fail(__LINE__, func, callee, dev_id, rc) : rc;
  }
  return 0;
}

}  // namespace dpp_oam_diag

// The common statement shapes, bound to dev_id in scope.
#define DPP_MODULE_PATH ::dpp_oam_diag::kPath
// Run a step, trace and return its failure.
#define DIAG_CALL_F(func, callee, expr) DPP_CALL_F(func, dev_id, callee, expr)
#define DIAG_CALL(callee, expr) DIAG_CALL_F(__func__, callee, expr)
// A value outside lo..hi: the range message and the check's status.
#define DIAG_RANGE(v, lo, hi) DPP_CHK_RANGE(dev_id, v, lo, hi)

#endif
