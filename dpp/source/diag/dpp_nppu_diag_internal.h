// Shared by the NPPU diagnostics' source files: the trace shapes and the
// labelled-print helpers.
#ifndef DPP_NPPU_DIAG_INTERNAL_H
#define DPP_NPPU_DIAG_INTERNAL_H

#include <cstddef>
#include <initializer_list>

#include "dpp_module_comm.h"
#include "dpp_nppu_diag.h"
#include "npsdk_core.h"

namespace nppu_diag {

// One PLIX_COMM_DBGCNT32_PRINT line per word.
inline void cnt_lines(const char *const *labels, const u32 *words, size_t n) {
  for (size_t i = 0; i < n; ++i) PLIX_COMM_DBGCNT32_PRINT(labels[i], words[i]);
}

template <size_t N>
void cnt_lines(const char *const (&labels)[N], const u32 *words) {
  cnt_lines(labels, words, N);
}

// A record seen as its u32 words, in field order.
template <typename T>
u32 *words_of(T &rec) {
  static_assert(sizeof(T) % sizeof(u32) == 0);
  return reinterpret_cast<u32 *>(&rec);
}

// One getter (dev_id, u32 *) and its labelled line; a failing read is traced
// naming the command fn and the getter.
inline u32 one_value(const char *path, const char *fn, u32 dev_id, const char *call, u32 (*get)(u32, u32 *),
                     const char *label) {
  u32 v = 0;
  if (u32 rc = get(dev_id, &v)) return dpp_comm::call_fail(path, __LINE__, fn, call, dev_id, rc);
  PLIX_COMM_DBGCNT32_PRINT(label, v);
  return 0;
}

// One getter (dev_id, u32 *) filling an N-word record, printed with its N
// labels; a failing read is traced naming the command fn and the getter.
template <size_t N>
u32 record_prt(const char *path, const char *fn, u32 dev_id, const char *call, u32 (*get)(u32, u32 *),
               const char *const (&labels)[N]) {
  u32 rec[N] = {};
  if (u32 rc = get(dev_id, rec)) return dpp_comm::call_fail(path, __LINE__, fn, call, dev_id, rc);
  cnt_lines(labels, rec);
  return 0;
}

// Plain lines, each printed as it is.
template <size_t N>
void text_lines(const char *const (&lines)[N]) {
  for (const char *l : lines) PLIX_COMM_PRINT("%s", l);
}

// Label tables several commands print with.
extern const char *const kPfcRdyLabels[7];       // PKTRX PFC ready words
extern const char *const kPktrxFcCntLabels[8];   // PKTRX flow-control counters
extern const char *const kIsuDbgCntLabels[20];   // ISU debug counters

}  // namespace nppu_diag

#endif
