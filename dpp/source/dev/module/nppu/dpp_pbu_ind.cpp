// PBU indirect windows: the configuration RAM, the statistics memories (the
// capture memory is memory 4) and the IDMA statistics memories.
#include "dpp_nppu_internal.h"
#include "dpp_pbu.h"

#define DPP_MODULE_PATH DPP_PBU_PATH

namespace {

// The eight configuration data registers 462..469 match the write limit kCfgWrtMax.
constexpr u32 kCfgStatus = 460, kCfgCmd = 461, kCfgFirst = 462, kCfgLast = 469;
// Register 482 is an array in which row k holds data word k.
constexpr u32 kStatData = 482, kStatStatus = 483, kStatCmd = 484;
// The IDMA window has a single data register.
constexpr u32 kIdmaStatus = 457, kIdmaCmd = 458, kIdmaData = 459;
constexpr u32 kCfgMaxTable = 1;
constexpr u32 kCfgWrtMax = 8;
constexpr u32 kCfgRdMax = 48;
// Memory 4 is the capture memory used by dpp_pbu_capture.cpp.
constexpr u32 kStatMinMem = 1, kStatMaxMem = 5;
constexpr u32 kStatMaxCount = 128;
constexpr u32 kIdmaMaxMem = 1;

// All three status checks come here and differ only in the function name used for reports.
u32 wait(const char *func, u32 dev_id, u32 reg, u32 count) {
  return nppu::wait_ready(DPP_PBU_PATH, func, dev_id, reg, count, true);
}

// The table or memory id must be in [tmin, tmax] and rd_wr 0 or 1. index is passed to write_cmd
// unchecked.
u32 cmd_set(const char *func, u32 dev_id, u32 reg, u32 index, u32 table, u32 tmin, u32 tmax, u32 rd_wr) {
  if (u32 rc = dpp_comm::check_dev_index(DPP_PBU_PATH, __LINE__, func, dev_id, table, tmin, tmax)) return rc;
  if (u32 rc = dpp_comm::check_dev_index(DPP_PBU_PATH, __LINE__, func, dev_id, rd_wr, 0, 1)) return rc;
  return nppu::write_cmd(DPP_PBU_PATH, func, dev_id, reg, index, table, rd_wr);
}


}  // namespace

extern "C" u32 dpp_pbu_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count) {
  return wait(__func__, dev_id, reg, count);
}
extern "C" u32 dpp_pbu_stat_reg_mode_status_check(u32 dev_id, u32 reg, u32 count) {
  return wait(__func__, dev_id, reg, count);
}
extern "C" u32 dpp_idma_stat_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count) {
  return wait(__func__, dev_id, reg, count);
}

extern "C" u32 dpp_pbu_ind_cmd_reg_set(u32 dev_id, u32 index, u32 table, u32 rd_wr) {
  return cmd_set(__func__, dev_id, kCfgCmd, index, table, 0, kCfgMaxTable, rd_wr);
}
extern "C" u32 dpp_pbu_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr) {
  return cmd_set(__func__, dev_id, kStatCmd, index, mem_id, kStatMinMem, kStatMaxMem, rd_wr);
}
extern "C" u32 dpp_idma_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr) {
  return cmd_set(__func__, dev_id, kIdmaCmd, index, mem_id, 0, kIdmaMaxMem, rd_wr);
}

// Caller word k travels in register first + count - 1 - k.
extern "C" u32 dpp_pbu_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data, u32 first_reg) {
  DPP_CHK_NULL(dev_id, data);
  // Both ends must lie in 462..469. With first_reg 462 and count 0, the end is 461, so the call is
  // rejected.
  DPP_CHK_RANGE(dev_id, first_reg, kCfgFirst, kCfgLast);
  DPP_CHK_RANGE(dev_id, first_reg + count - 1, kCfgFirst, kCfgLast);
  // Example: first_reg 462, count 3 writes data[0] to 464, data[1] to 463 and data[2] to 462.
  for (u32 k = 0; k < count; ++k) DPP_REG_WR(dev_id, first_reg + count - 1 - k, 0, &data[k]);
  return 0;
}

extern "C" u32 dpp_pbu_ind_data_reg_get(u32 dev_id, u32 count, u32 *data, u32 first_reg) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, first_reg, kCfgFirst, kCfgLast);
  DPP_CHK_RANGE(dev_id, first_reg + count - 1, kCfgFirst, kCfgLast);
  // Reverses the mapping of the set, so a word written as data[k] reads back as data[k].
  for (u32 i = 0; i < count; ++i) DPP_REG_RD(dev_id, first_reg + i, 0, &data[count - 1 - i]);
  return 0;
}

extern "C" u32 dpp_pbu_stat_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  // Rows are written from count - 1 down to 0; count 0 writes nothing.
  for (u32 k = count; k-- > 0;) DPP_REG_WR(dev_id, kStatData, k, &data[k]);
  return 0;
}

extern "C" u32 dpp_pbu_stat_ind_data_reg_get(u32 dev_id, u32 count, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  for (u32 k = 0; k < count; ++k) DPP_REG_RD(dev_id, kStatData, k, &data[k]);
  return 0;
}

extern "C" u32 dpp_idma_stat_ind_data_reg_set(u32 dev_id, const u32 *word) {
  DPP_CHK_NULL(dev_id, word);
  DPP_REG_WR(dev_id, kIdmaData, 0, word);
  return 0;
}

extern "C" u32 dpp_idma_stat_ind_data_reg_get(u32 dev_id, u32 *word) {
  DPP_CHK_NULL(dev_id, word);
  DPP_REG_RD(dev_id, kIdmaData, 0, word);
  return 0;
}

namespace {

// The configuration transfers always start at register 462, so count words fill 462..462 + count -
// 1.
u32 cfg_set(u32 dev_id, u32 count, const u32 *data) { return dpp_pbu_ind_data_reg_set(dev_id, count, data, kCfgFirst); }
u32 cfg_get(u32 dev_id, u32 count, u32 *data) { return dpp_pbu_ind_data_reg_get(dev_id, count, data, kCfgFirst); }
// The IDMA adapters ignore the count and move one word.
u32 idma_set(u32 dev_id, u32, const u32 *data) { return dpp_idma_stat_ind_data_reg_set(dev_id, data); }
u32 idma_get(u32 dev_id, u32, u32 *data) { return dpp_idma_stat_ind_data_reg_get(dev_id, data); }

// Each window pairs its status register with the check, command, data-set and data-get functions,
// each next to its name string.
const nppu::Window kCfgWindow{DPP_PBU_PATH,          kCfgStatus,
                              "dpp_pbu_ind_reg_mode_status_check", dpp_pbu_ind_reg_mode_status_check,
                              "dpp_pbu_ind_cmd_reg_set",           dpp_pbu_ind_cmd_reg_set,
                              "dpp_pbu_ind_data_reg_set",          cfg_set,
                              "dpp_pbu_ind_data_reg_get",          cfg_get};
const nppu::Window kStatWindow{DPP_PBU_PATH,           kStatStatus,
                               "dpp_pbu_stat_reg_mode_status_check", dpp_pbu_stat_reg_mode_status_check,
                               "dpp_pbu_stat_ind_cmd_reg_set",       dpp_pbu_stat_ind_cmd_reg_set,
                               "dpp_pbu_stat_ind_data_reg_set",      dpp_pbu_stat_ind_data_reg_set,
                               "dpp_pbu_stat_ind_data_reg_get",      dpp_pbu_stat_ind_data_reg_get};
const nppu::Window kIdmaWindow{DPP_PBU_PATH,           kIdmaStatus,
                               "dpp_idma_stat_ind_reg_mode_status_check", dpp_idma_stat_ind_reg_mode_status_check,
                               "dpp_idma_stat_ind_cmd_reg_set",           dpp_idma_stat_ind_cmd_reg_set,
                               "dpp_idma_stat_ind_data_reg_set",          idma_set,
                               "dpp_idma_stat_ind_data_reg_get",          idma_get};

}  // namespace

// index goes to the command register unchecked.
extern "C" u32 dpp_pbu_cfg_ind_wrt(u32 dev_id, u32 index, u32 table, u32 count, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, table, 0, kCfgMaxTable);
  DPP_CHK_RANGE(dev_id, count, 0, kCfgWrtMax);
  return nppu::window_write(kCfgWindow, __func__, dev_id, index, table, count, data);
}

extern "C" u32 dpp_pbu_cfg_ind_rd(u32 dev_id, u32 index, u32 table, u32 count, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, table, 0, kCfgMaxTable);
  DPP_CHK_RANGE(dev_id, count, 0, kCfgRdMax);
  return nppu::window_read(kCfgWindow, __func__, dev_id, index, table, count, data);
}

namespace {

// The statistics memory accesses, under the type-10 mutex or inside a
// sequence that already holds it.
u32 stat_wrt(const char *fn, bool held, u32 dev_id, u32 index, u32 mem_id, u32 count, const u32 *data) {
  DPP_CHK_NULL_F(fn, dev_id, data);
  DPP_CHK_RANGE_F(fn, dev_id, mem_id, kStatMinMem, kStatMaxMem);
  DPP_CHK_RANGE_F(fn, dev_id, count, 0, kStatMaxCount);
  // held picks the variant for callers already inside the type-10 mutex; otherwise the window call
  // takes it itself.
  return held ? nppu::window_write_held(kStatWindow, fn, dev_id, index, mem_id, count, data)
              : nppu::window_write(kStatWindow, fn, dev_id, index, mem_id, count, data);
}

u32 stat_rd(const char *fn, bool held, u32 dev_id, u32 index, u32 mem_id, u32 count, u32 *data) {
  DPP_CHK_NULL_F(fn, dev_id, data);
  DPP_CHK_RANGE_F(fn, dev_id, mem_id, kStatMinMem, kStatMaxMem);
  DPP_CHK_RANGE_F(fn, dev_id, count, 0, kStatMaxCount);
  return held ? nppu::window_read_held(kStatWindow, fn, dev_id, index, mem_id, count, data)
              : nppu::window_read(kStatWindow, fn, dev_id, index, mem_id, count, data);
}

// This must match kCaptureMem in dpp_pbu_capture.cpp.
constexpr u32 kCaptureMem = 4;

}  // namespace

// The write count is bounded like the read: array 482 has 128 elements.
extern "C" u32 dpp_pbu_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, u32 count, const u32 *data) {
  return stat_wrt(__func__, false, dev_id, index, mem_id, count, data);
}

extern "C" u32 dpp_pbu_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 count, u32 *data) {
  return stat_rd(__func__, false, dev_id, index, mem_id, count, data);
}

// The held capture accessors fix memory 4 and one word, and report under the public function
// names.
u32 nppu::pbu_capture_rd_held(u32 dev_id, u32 index, u32 *word) {
  return stat_rd("dpp_pbu_stat_ind_rd", true, dev_id, index, kCaptureMem, 1, word);
}

u32 nppu::pbu_capture_wr_held(u32 dev_id, u32 index, u32 word) {
  return stat_wrt("dpp_pbu_stat_ind_wrt", true, dev_id, index, kCaptureMem, 1, &word);
}

extern "C" u32 dpp_idma_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, mem_id, 0, kIdmaMaxMem);
  // The IDMA window transfers exactly one word, so there is no count to check.
  return nppu::window_write(kIdmaWindow, __func__, dev_id, index, mem_id, 1, data);
}

extern "C" u32 dpp_idma_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, mem_id, 0, kIdmaMaxMem);
  return nppu::window_read(kIdmaWindow, __func__, dev_id, index, mem_id, 1, data);
}

