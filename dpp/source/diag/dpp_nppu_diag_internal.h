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

// Plain lines, each printed as it is.
template <size_t N>
void text_lines(const char *const (&lines)[N]) {
  for (const char *l : lines) PLIX_COMM_PRINT("%s", l);
}

// Label tables several commands print with.
extern const char *const kPfcRdyLabels[7];       // PKTRX PFC ready words
extern const char *const kPktrxFcCntLabels[8];   // PKTRX flow-control counters
extern const char *const kIsuDbgCntLabels[20];   // ISU debug counters
extern const char *const kOdmaOtherFcLabels[16];  // ODMA other flow-control counters

}  // namespace nppu_diag

#endif
