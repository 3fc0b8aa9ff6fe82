// The one register table of the project and the blocks' indirect windows. Each
// block keeps its rows and windows in its own file under regs/; add the file to
// both lists below.
#include <algorithm>
#include <vector>

#include "core_state.h"

namespace {

// Each .inc file is included twice: here DPP_REG_ROW becomes a table row and DPP_IND_WINDOW
// vanishes, and in builtin_windows the roles swap, so one file feeds both lists.
constexpr DPP_REG_INFO_T kRegRows[] = {
#define DPP_REG_ROW(id, name, fields, m_rows, n_rows) {id, name, fields, m_rows, n_rows},
#define DPP_IND_WINDOW(...)
#include "../regs/oam.inc"
#include "../regs/pbu.inc"
#include "../regs/odma.inc"
#include "../regs/ppu.inc"
#include "../regs/isu.inc"
#include "../regs/pktrx.inc"
#include "../regs/trpg.inc"
#include "../regs/tm.inc"
#include "../regs/se.inc"
#undef DPP_IND_WINDOW
#undef DPP_REG_ROW
};

const std::vector<const DPP_REG_INFO_T *> &sorted_rows() {
  // Built once on first use; the stable sort keeps include order among rows sharing an id, so
  // lower_bound finds the earliest included one.
  static const std::vector<const DPP_REG_INFO_T *> rows = [] {
    std::vector<const DPP_REG_INFO_T *> v;
    for (const auto &r : kRegRows) v.push_back(&r);
    std::stable_sort(v.begin(), v.end(),
                     [](const DPP_REG_INFO_T *a, const DPP_REG_INFO_T *b) { return a->reg_id < b->reg_id; });
    return v;
  }();
  return rows;
}

}  // namespace

extern "C" const DPP_REG_INFO_T *dpp_reg_info_get(u32 reg_id) {
  const auto &rows = sorted_rows();
  auto it = std::lower_bound(rows.begin(), rows.end(), reg_id,
                             [](const DPP_REG_INFO_T *r, u32 id) { return r->reg_id < id; });
  // Unknown ids give nullptr, which check_row reports as an invalid register.
  return (it != rows.end() && (*it)->reg_id == reg_id) ? *it : nullptr;
}

const std::vector<npsdk::IndWindow> &npsdk::detail::builtin_windows() {
  using npsdk::IndOrder;
  // Each window's arguments become the brace initializer of one IndWindow, in include order.
  static const std::vector<npsdk::IndWindow> windows = {
#define DPP_REG_ROW(id, name, fields, m_rows, n_rows)
#define DPP_IND_WINDOW(...) npsdk::IndWindow __VA_ARGS__,
#include "../regs/oam.inc"
#include "../regs/pbu.inc"
#include "../regs/odma.inc"
#include "../regs/ppu.inc"
#include "../regs/isu.inc"
#include "../regs/pktrx.inc"
#include "../regs/trpg.inc"
#include "../regs/tm.inc"
#include "../regs/se.inc"
#undef DPP_IND_WINDOW
#undef DPP_REG_ROW
  };
  return windows;
}

std::vector<DPP_REG_INFO_T> npsdk::reg_table() {
  // Rows come back in include order, not sorted by id.
  return std::vector<DPP_REG_INFO_T>(std::begin(kRegRows), std::end(kRegRows));
}
