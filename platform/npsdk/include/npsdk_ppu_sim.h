// Test controls of the PPU model, the PKTRX tables and the loader's host copy
// (the driver calls are in dpp_ppu.h).
#ifndef NPSDK_PPU_SIM_H
#define NPSDK_PPU_SIM_H

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "npsdk_core.h"

namespace npsdk {

// Every driver, table and loader call in order, with its arguments (pointers
// left out; words moved by a row or record call are not listed).
struct PpuCall {
  std::string fn;
  u32 dev;
  std::vector<u32> args;
};
std::vector<PpuCall> ppu_calls();
size_t ppu_count(const std::string &fn);
void ppu_calls_clear();
// The k-th call of fn from now (1 = the next) fails with code.
void ppu_fail(const std::string &fn, u32 code, u64 k = 1);

// ---- instruction memories ----
using InstrRow = std::array<u32, DPP_PPU_INSTR_ROW_WORDS>;  // {low, high} x 4
void ppu_set_power(u32 dev, u32 mem, bool on);             // all powered by default
void ppu_set_ready(u32 dev, u32 mem, bool ready);          // ready by default; false = never
InstrRow ppu_row(u32 dev, u32 mem, u32 row);
void ppu_row_poke(u32 dev, u32 mem, u32 row, const InstrRow &words);
std::pair<u32, u32> ppu_instr(u32 dev, u32 mem, u32 pc);  // {low, high}
// Rows ever written into a memory, by any road.
size_t ppu_rows_written(u32 dev, u32 mem);

// ---- debug mode, packets and the stop scenario ----
u32 ppu_debug_en(u32 dev);
// Successive reads of the debug-valid bit answer from the script (the last
// entry repeats); without a script the bit follows the debug enable.
void ppu_debug_valid_script(u32 dev, std::vector<u32> reads);
u32 ppu_pkts_sent(u32 dev);
void ppu_set_empty(u32 dev, u32 empty);  // 1 by default
// Host interrupt status as the driver reports it (may be any value).
void ppu_set_host_interrupt(u32 dev, u32 status);
u32 ppu_host_interrupt(u32 dev);
// ME m of cluster c stops at pc: its bit in the cluster's bitmap and the
// cluster's bit in the host interrupt status are set. A step or continue of
// the ME clears its bit, and the cluster's bit once no ME of it is stopped.
void ppu_stop_me(u32 dev, u32 cluster, u32 me, u32 pc);
// The n-th debug packet from now (1 = the next) stops ME me of cluster at pc,
// as ppu_stop_me does.
void ppu_stop_on_packet(u32 dev, u32 n, u32 cluster, u32 me, u32 pc);
u32 ppu_me_bits(u32 dev, u32 cluster);
void ppu_set_clusters_in_use(u32 dev, u32 mask);  // 0x3F by default
// The instruction last handed to a cluster for the ME under a trap.
std::optional<std::pair<u32, u32>> ppu_real_instr(u32 dev, u32 cluster);

// ---- tables ----
struct DupEntry {
  u32 item_vld, flow_vld, start_pc, flow_num;
  bool operator==(const DupEntry &) const = default;
};
std::optional<DupEntry> ppu_dup(u32 dev, u32 index);
size_t ppu_dup_count(u32 dev);
std::optional<std::vector<u32>> pktrx_flowpc(u32 dev, u32 port);
std::optional<std::vector<u32>> pktrx_tcam(u32 dev, u32 index);
size_t pktrx_tcam_count(u32 dev);
bool pktrx_tcam_enabled(u32 dev, u32 index);
std::vector<u32> pktrx_udf(u32 dev, u32 entry);  // four words, zeros if never written
void pktrx_udf_poke(u32 dev, u32 entry, const std::vector<u32> &words);

// A bit that keeps one value whatever is written: bit `bit` of word `word` of
// entry `index` of a memory (instruction memory `table`, row `index`, word 0..7;
// DUP entry `index`, field 0..3 in the order of dpp_ppu_dup_tbl_read). Every other bit stores whole words, whatever the
// field widths. The same as npsdk::mem_stuck_bit on MemPpuInstr + table,
// MemPpuDup or MemPktrxTcam (npsdk_sim.h), where lost writes are set too.
struct PpuStuckBit {
  enum Memory { Instr, Dup, Tcam } memory;  // Tcam: word = field of the key and mask record
  u32 table, index, word, bit, value;
};
void ppu_stuck_bit(u32 dev, const PpuStuckBit &bit);
void ppu_set_cluster_clk_en(u32 dev, u32 bitmap);  // 0x3F by default

// ---- debug register map ----
u32 regmap_words(u32 reg);  // words of a register, 0 outside 0..36
void regmap_poke(u32 dev, u32 cluster, u32 me, u32 reg, const std::vector<u32> &words);
// Reads of reg on the device report count words (at most 256) from now on,
// the register's own width by default.
void regmap_set_count(u32 dev, u32 reg, u32 count);
std::vector<u32> regmap_peek(u32 dev, u32 cluster, u32 me, u32 reg);

// ---- driver records (settings, tables, counters) ----
// The bytes a getter answers: fn is the getter's name, a and b its cluster,
// ME, COS or table keys (0 where it has none). Setters store under their
// getter's name. A record never written reads as zeros.
void ppu_record_poke_bytes(u32 dev, const std::string &fn, u32 a, u32 b, const void *data, size_t len);
std::vector<u8> ppu_record_peek_bytes(u32 dev, const std::string &fn, u32 a, u32 b);
template <typename T>
void ppu_record_poke(u32 dev, const std::string &fn, u32 a, u32 b, const T &record) {
  ppu_record_poke_bytes(dev, fn, a, b, &record, sizeof record);
}
// Names of the six write-back exception codes (at most 31 bytes each).
void ppu_wb_excp_names(u32 dev, const std::array<std::string, 6> &names);

// ---- loader copy and agent ----
DPP_LOADER_INSTR_T loader_instr(u32 dev, u32 pc);
void loader_poke(u32 dev, u32 pc, DPP_LOADER_INSTR_T record);
u32 agent_dbg_flag();

}  // namespace npsdk

#endif
