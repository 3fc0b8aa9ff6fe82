// Records the eRAM row writes np_mcode hands to the search-engine diagnostics.
#ifndef TESTS_DPP_DIAG_MCODE_SE_DOUBLE_H
#define TESTS_DPP_DIAG_MCODE_SE_DOUBLE_H

#include <vector>

#include "npsdk_types.h"

namespace mcode_se_double {
inline std::vector<std::vector<u32>> &writes() {
  static std::vector<std::vector<u32>> w;
  return w;
}
inline void reset() { writes().clear(); }
}  // namespace mcode_se_double

extern "C" u32 diag_dpp_se_smmu0_wr128(u32 dev_id, u32 base_addr, u32 index, u32 d0, u32 d1, u32 d2, u32 d3) {
  mcode_se_double::writes().push_back({dev_id, base_addr, index, d0, d1, d2, d3});
  return 0;
}

#endif
