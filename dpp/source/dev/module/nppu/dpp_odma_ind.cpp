// ODMA configuration tables (TDM maps, SAFH, the capture memory) and the
// statistics memory, each reached through its register window.
#include "dpp_nppu_internal.h"
#include "dpp_odma.h"

#define DPP_MODULE_PATH DPP_ODMA_PATH

namespace {

// Configuration window: 496 is the status register, 497 takes commands, and data starts at 498,
// with a second data register at 499.
constexpr u32 kCfgStatus = 496, kCfgCmd = 497, kCfgData0 = 498;
constexpr u32 kCfgMaxTable = 4;
// In bytes: eight bytes make the two words that the window's data registers can hold.
constexpr u32 kCfgMaxLen = 8;
// Extra status reads allowed before a configuration write command; reads wait afterwards with
// nppu::kTxnWait instead.
constexpr u32 kCmdWait = 50;
// Table numbers passed to the command register: 0 TDM port map, 1 SAID map, 2 SAFH; the capture
// memory is table 4.
constexpr u32 kTblPortMap = 0, kTblSaidMap = 1, kTblSafh = 2;
// Statistics window: 512 status, 513 command, 514 the one data register.
constexpr u32 kStatStatus = 512, kStatCmd = 513, kStatData = 514;
constexpr u32 kStatMem = 1;
// One data register: 515 is another register.
constexpr u32 kStatMaxCount = 1;

// Caller word k of a words-long transfer travels in register 497 + words - k.
u32 cfg_data_reg(u32 words, u32 k) { return kCfgCmd + words - k; }
// Same reversed order for statistics: with count 1, word 0 is in 513 + 1 - 0 = 514.
u32 stat_data_reg(u32 count, u32 k) { return kStatCmd + count - k; }

// STEP needs a local fn naming the public caller; fn, the failing callee's name and the call go to
// DPP_CALL_F for the trace.
#define STEP(name, expr) DPP_CALL_F(fn, dev_id, name, expr)

// Writes one word through the window: the command first, which for a write waits on status, then
// the word into 498, where a one-word transfer lives; failures are traced under the caller's name
// func.
u32 cfg_write_one(const char *func, u32 dev_id, u32 table, u32 index, u32 word) {
  if (u32 rc = dpp_odma_cfg_ind_cmd_reg_set(dev_id, index, table, nppu::kOpWrite))
    return dpp_comm::call_fail(DPP_ODMA_PATH, __LINE__, func, "dpp_odma_cfg_ind_cmd_reg_set", dev_id, rc);
  return dpp_comm::reg_wr(DPP_ODMA_PATH, __LINE__, func, dev_id, kCfgData0, 0, &word);
}

// Runs the read command and its wait, folding any failure into a trace; 0 means the entry now sits
// in the data registers.
u32 cfg_read_check(const char *func, u32 dev_id, u32 table, u32 index) {
  const u32 rc = dpp_odma_cfg_ind_reg_mode_rd_check(dev_id, index, table);
  return rc != 0 ? dpp_comm::call_fail(DPP_ODMA_PATH, __LINE__, func, "dpp_odma_cfg_ind_reg_mode_rd_check", dev_id, rc)
                 : 0;
}

// The typed map accessors share the window with every transaction, so they
// hold the type-10 mutex too.
u32 map_set(const char *func, u32 dev_id, u32 table, u32 src_port, u32 value) {
  return nppu::locked(DPP_ODMA_PATH, func, dev_id, [&] { return cfg_write_one(func, dev_id, table, src_port, value); });
}

u32 map_get(const char *func, u32 dev_id, u32 table, u32 src_port, u32 *value) {
  // The null check runs before the mutex is taken, so a null pointer never waits on the lock.
  if (value == nullptr) return dpp_comm::null_point(DPP_ODMA_PATH, __LINE__, func, dev_id);
  return nppu::locked(DPP_ODMA_PATH, func, dev_id, [&]() -> u32 {
    if (u32 rc = cfg_read_check(func, dev_id, table, src_port)) return rc;
    return dpp_comm::reg_rd(DPP_ODMA_PATH, __LINE__, func, dev_id, kCfgData0, 0, value);
  });
}

}  // namespace

// Forwards to nppu::wait_ready with the last flag false; the statistics variant passes true.
extern "C" u32 dpp_odma_cfg_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count) {
  return nppu::wait_ready(DPP_ODMA_PATH, __func__, dev_id, reg, count, false);
}

extern "C" u32 dpp_odma_cfg_ind_cmd_reg_set(u32 dev_id, u32 index, u32 table, u32 rd_wr) {
  const char *const fn = __func__;
  DPP_CHK_RANGE(dev_id, table, 0, kCfgMaxTable);
  DPP_CHK_RANGE(dev_id, rd_wr, 0, 1);
  // Only writes wait first; a read command is followed by its own wait in
  // dpp_odma_cfg_ind_reg_mode_rd_check.
  if (rd_wr == nppu::kOpWrite)
    STEP("dpp_odma_cfg_ind_reg_mode_status_check", dpp_odma_cfg_ind_reg_mode_status_check(dev_id, kCfgStatus, kCmdWait));
  return nppu::write_cmd(DPP_ODMA_PATH, __func__, dev_id, kCfgCmd, index, table, rd_wr);
}

// The window has two data registers: longer transfers would reach 500 and up.
extern "C" u32 dpp_odma_cfg_ind_data_reg_set(u32 dev_id, u32 len, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, len, 0, kCfgMaxLen);
  // Rounds bytes up to words: len 5 gives 2, len 4 gives 1, and len 0 gives 0 with no register
  // access.
  const u32 words = (len + 3) / 4;
  // Words go highest register first: with two words, data[0] goes to 499 and data[1] to 498.
  for (u32 k = 0; k < words; ++k) DPP_REG_WR(dev_id, cfg_data_reg(words, k), 0, &data[k]);
  return 0;
}

extern "C" u32 dpp_odma_cfg_ind_data_reg_get(u32 dev_id, u32 len, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, len, 0, kCfgMaxLen);
  const u32 words = (len + 3) / 4;
  for (u32 k = 0; k < words; ++k) DPP_REG_RD(dev_id, cfg_data_reg(words, k), 0, &data[k]);
  return 0;
}

extern "C" u32 dpp_odma_cfg_ind_reg_mode_rd_check(u32 dev_id, u32 index, u32 table) {
  const char *const fn = __func__;
  // Sends the read command before waiting; the wait uses nppu::kTxnWait rather than the 50 reads a
  // write gets before its command.
  STEP("dpp_odma_cfg_ind_cmd_reg_set", dpp_odma_cfg_ind_cmd_reg_set(dev_id, index, table, nppu::kOpRead));
  STEP("dpp_odma_cfg_ind_reg_mode_status_check",
       dpp_odma_cfg_ind_reg_mode_status_check(dev_id, kCfgStatus, nppu::kTxnWait));
  return 0;
}

namespace {

// Binds status register 496 and the four configuration functions, with their names for traces, for
// the shared nppu window sequences; kStatWindow does the same with 512.
const nppu::Window kCfgWindow{DPP_ODMA_PATH,          kCfgStatus,
                              "dpp_odma_cfg_ind_reg_mode_status_check", dpp_odma_cfg_ind_reg_mode_status_check,
                              "dpp_odma_cfg_ind_cmd_reg_set",           dpp_odma_cfg_ind_cmd_reg_set,
                              "dpp_odma_cfg_ind_data_reg_set",          dpp_odma_cfg_ind_data_reg_set,
                              "dpp_odma_cfg_ind_data_reg_get",          dpp_odma_cfg_ind_data_reg_get};
const nppu::Window kStatWindow{DPP_ODMA_PATH,          kStatStatus,
                               "dpp_odma_stat_ind_reg_mode_status_check", dpp_odma_stat_ind_reg_mode_status_check,
                               "dpp_odma_stat_ind_cmd_reg_set",           dpp_odma_stat_ind_cmd_reg_set,
                               "dpp_odma_stat_ind_data_reg_set",          dpp_odma_stat_ind_data_reg_set,
                               "dpp_odma_stat_ind_data_reg_get",          dpp_odma_stat_ind_data_reg_get};

}  // namespace

namespace {

// The configuration table accesses, under the type-10 mutex or inside a
// sequence that already holds it.
u32 cfg_wrt(const char *fn, bool held, u32 dev_id, u32 index, u32 table, u32 len, const u32 *data) {
  // Checks run before any lock or register access, so a rejected call leaves the window untouched.
  DPP_CHK_NULL_F(fn, dev_id, data);
  DPP_CHK_RANGE_F(fn, dev_id, table, 0, kCfgMaxTable);
  DPP_CHK_RANGE_F(fn, dev_id, len, 0, kCfgMaxLen);
  // held picks the variant for a sequence that already owns the type-10 mutex; the other variant
  // takes it.
  return held ? nppu::window_write_held(kCfgWindow, fn, dev_id, index, table, len, data)
              : nppu::window_write(kCfgWindow, fn, dev_id, index, table, len, data);
}

u32 cfg_rd(const char *fn, bool held, u32 dev_id, u32 index, u32 table, u32 len, u32 *data) {
  DPP_CHK_NULL_F(fn, dev_id, data);
  DPP_CHK_RANGE_F(fn, dev_id, table, 0, kCfgMaxTable);
  DPP_CHK_RANGE_F(fn, dev_id, len, 0, kCfgMaxLen);
  return held ? nppu::window_read_held(kCfgWindow, fn, dev_id, index, table, len, data)
              : nppu::window_read(kCfgWindow, fn, dev_id, index, table, len, data);
}

constexpr u32 kCaptureTable = 4;
constexpr u32 kWordBytes = 4;

}  // namespace

extern "C" u32 dpp_odma_cfg_ind_wrt(u32 dev_id, u32 index, u32 table, u32 len, const u32 *data) {
  return cfg_wrt(__func__, false, dev_id, index, table, len, data);
}

extern "C" u32 dpp_odma_cfg_ind_rd(u32 dev_id, u32 index, u32 table, u32 len, u32 *data) {
  return cfg_rd(__func__, false, dev_id, index, table, len, data);
}

// Capture accessor for callers that already hold the mutex; traces carry the public read
// function's name.
u32 nppu::odma_capture_rd_held(u32 dev_id, u32 index, u32 *word) {
  return cfg_rd("dpp_odma_cfg_ind_rd", true, dev_id, index, kCaptureTable, kWordBytes, word);
}

u32 nppu::odma_capture_wr_held(u32 dev_id, u32 index, u32 word) {
  return cfg_wrt("dpp_odma_cfg_ind_wrt", true, dev_id, index, kCaptureTable, kWordBytes, &word);
}

extern "C" u32 dpp_odma_tdm_port_map_set(u32 dev_id, u32 src_port, u32 dest_port) {
  return map_set(__func__, dev_id, kTblPortMap, src_port, dest_port);
}
extern "C" u32 dpp_odma_tdm_port_map_get(u32 dev_id, u32 src_port, u32 *dest_port) {
  return map_get(__func__, dev_id, kTblPortMap, src_port, dest_port);
}
extern "C" u32 dpp_odma_tdm_said_map_set(u32 dev_id, u32 src_port, u32 said) {
  return map_set(__func__, dev_id, kTblSaidMap, src_port, said);
}
extern "C" u32 dpp_odma_tdm_said_map_get(u32 dev_id, u32 src_port, u32 *said) {
  return map_get(__func__, dev_id, kTblSaidMap, src_port, said);
}

extern "C" u32 dpp_odma_safh_set(u32 dev_id, u32 src_port, u32 type, u32 src_sa_id, u32 out_phy_port, u32 offset,
                                 u32 multicast_id) {
  const char *const fn = __func__;
  // Type 3 stores offset, types 0 and 2 store multicast_id, and type 1 stores 0, each cut to 16
  // bits.
  const u32 t = type & 3u;
  const u32 low = t == 3 ? (offset & 0xFFFFu) : (t == 0 || t == 2) ? (multicast_id & 0xFFFFu) : 0;
  // src_sa_id is 11 bits split across the words: bits 10..6 go to word0 bits 4..0 beside type in
  // bits 6..5, and bits 5..0 go to word1 bits 31..26; src_sa_id 0x41 gives 1 in word0 and 1 << 26
  // in word1.
  const u32 word0 = t << 5 | ((src_sa_id >> 6) & 0x1Fu);
  // word1 also holds out_phy_port in bits 25..16 and the 16-bit value in bits 15..0.
  const u32 word1 = (src_sa_id & 0x3Fu) << 26 | (out_phy_port & 0x3FFu) << 16 | low;
  return nppu::locked(DPP_ODMA_PATH, __func__, dev_id, [&]() -> u32 {
    // The command goes out first, as in cfg_write_one, and its write-side status wait runs inside
    // the mutex.
    STEP("dpp_odma_cfg_ind_cmd_reg_set", dpp_odma_cfg_ind_cmd_reg_set(dev_id, src_port, kTblSafh, nppu::kOpWrite));
    // word0 uses 499 and word1 uses 498, the order dpp_odma_cfg_ind_data_reg_set gives a two-word
    // transfer.
    DPP_REG_WR_F(fn, dev_id, kCfgData0 + 1, 0, &word0);
    DPP_REG_WR_F(fn, dev_id, kCfgData0, 0, &word1);
    return 0;
  });
}

extern "C" u32 dpp_odma_safh_get(u32 dev_id, u32 src_port, u32 *type, u32 *src_sa_id, u32 *out_phy_port, u32 *offset,
                                 u32 *multicast_id) {
  const char *const fn = __func__;
  DPP_CHK_NULL(dev_id, type);
  DPP_CHK_NULL(dev_id, src_sa_id);
  DPP_CHK_NULL(dev_id, out_phy_port);
  DPP_CHK_NULL(dev_id, offset);
  DPP_CHK_NULL(dev_id, multicast_id);
  u32 word0 = 0, word1 = 0;
  // Both words are read inside the mutex, so no other locked transaction can replace the data
  // registers between the two reads.
  const u32 rc = nppu::locked(DPP_ODMA_PATH, __func__, dev_id, [&]() -> u32 {
    if (u32 r = cfg_read_check(fn, dev_id, kTblSafh, src_port)) return r;
    DPP_REG_RD_F(fn, dev_id, kCfgData0 + 1, 0, &word0);
    DPP_REG_RD_F(fn, dev_id, kCfgData0, 0, &word1);
    return 0;
  });
  // Outputs are written only on success; on failure the caller's values are left as they were.
  if (rc != 0) return rc;
  *type = (word0 >> 5) & 3u;
  *src_sa_id = (word0 & 0x1Fu) << 6 | word1 >> 26;
  *out_phy_port = (word1 >> 16) & 0x3FFu;
  *offset = word1 & 0xFFFFu;
  *multicast_id = word1 & 0xFFFFu;
  return 0;
}

// ---- statistics memory ----

extern "C" u32 dpp_odma_stat_ind_reg_mode_status_check(u32 dev_id, u32 reg, u32 count) {
  return nppu::wait_ready(DPP_ODMA_PATH, __func__, dev_id, reg, count, true);
}

// Accepts only memory 1 and rd_wr 0..1; no status wait precedes the command, unlike the
// configuration window's writes.
extern "C" u32 dpp_odma_stat_ind_cmd_reg_set(u32 dev_id, u32 index, u32 mem_id, u32 rd_wr) {
  DPP_CHK_RANGE(dev_id, mem_id, kStatMem, kStatMem);
  DPP_CHK_RANGE(dev_id, rd_wr, 0, 1);
  return nppu::write_cmd(DPP_ODMA_PATH, __func__, dev_id, kStatCmd, index, mem_id, rd_wr);
}

extern "C" u32 dpp_odma_stat_ind_data_reg_set(u32 dev_id, u32 count, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, count, 0, kStatMaxCount);
  // count 0 touches nothing; count 1 moves data[0] through register 514.
  for (u32 k = 0; k < count; ++k) DPP_REG_WR(dev_id, stat_data_reg(count, k), 0, &data[k]);
  return 0;
}

extern "C" u32 dpp_odma_stat_ind_data_reg_get(u32 dev_id, u32 count, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, count, 0, kStatMaxCount);
  for (u32 k = 0; k < count; ++k) DPP_REG_RD(dev_id, stat_data_reg(count, k), 0, &data[k]);
  return 0;
}

extern "C" u32 dpp_odma_stat_ind_reg_mode_rd_check(u32 dev_id, u32 index, u32 mem_id) {
  const char *const fn = __func__;
  STEP("dpp_odma_stat_ind_cmd_reg_set", dpp_odma_stat_ind_cmd_reg_set(dev_id, index, mem_id, nppu::kOpRead));
  STEP("dpp_odma_stat_ind_reg_mode_status_check",
       dpp_odma_stat_ind_reg_mode_status_check(dev_id, kStatStatus, nppu::kTxnWait));
  return 0;
}

extern "C" u32 dpp_odma_stat_ind_wrt(u32 dev_id, u32 index, u32 mem_id, u32 count, const u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, mem_id, kStatMem, kStatMem);
  DPP_CHK_RANGE(dev_id, count, 0, kStatMaxCount);
  // The shared window sequence takes the mutex and drives kStatWindow's command, data and status
  // steps.
  return nppu::window_write(kStatWindow, __func__, dev_id, index, mem_id, count, data);
}

extern "C" u32 dpp_odma_stat_ind_rd(u32 dev_id, u32 index, u32 mem_id, u32 count, u32 *data) {
  DPP_CHK_NULL(dev_id, data);
  DPP_CHK_RANGE(dev_id, mem_id, kStatMem, kStatMem);
  DPP_CHK_RANGE(dev_id, count, 0, kStatMaxCount);
  return nppu::window_read(kStatWindow, __func__, dev_id, index, mem_id, count, data);
}

// Clearing is a single write command at index 0 of memory 1 under the mutex, with no data register
// loaded first.
extern "C" u32 dpp_odma_stat_all_cnt_clr(u32 dev_id) {
  return nppu::locked(DPP_ODMA_PATH, __func__, dev_id,
                      [&] { return dpp_odma_stat_ind_cmd_reg_set(dev_id, 0, kStatMem, nppu::kOpWrite); });
}
