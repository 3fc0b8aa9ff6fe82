// Controls of the core stand-in for tests: the register-file model, the access
// journal, read scripts, write side effects, fault injection, preloadable
// memories, device settings, captured output, virtual time.
#ifndef NPSDK_SIM_H
#define NPSDK_SIM_H

#include <functional>
#include <type_traits>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "dpp_stat_se_drv.h"
#include "npsdk_core.h"
#include "npsdk_settings.h"

namespace npsdk {

// Back to a fresh core: no registers, journal, scripts, hooks, faults,
// captured output or held mutexes; default device settings; time 0; seed 1.
void reset();

// ---- register file ----
// Every row of the project-wide register table, in table order.
std::vector<DPP_REG_INFO_T> reg_table();

enum class Op { Read, Write, Vpci, Channel };

struct Access {
  Op op;
  u32 dev;  // masked with 0xF
  u32 reg;  // register id, or the channel address
  u32 m;
  u32 n;
  std::vector<u32> fields;  // as moved (a failed read moves nothing)
  u32 status;
  u64 held_mutexes;  // bit t: the device's operation mutex of type t was held
};

std::vector<Access> journal();
void journal_clear();
// Count of journal entries of one register (any device) by operation.
size_t count(Op op, u32 reg);

// Direct model access, not journaled; fields beyond the register's count are
// ignored, missing ones read as 0.
void reg_poke(u32 dev, u32 reg, u32 m, u32 n, const std::vector<u32> &fields);
std::vector<u32> reg_peek(u32 dev, u32 reg, u32 m, u32 n);

// A read script answers successive reads of one register row in place of the
// model: entry i for read i; once used up the last entry repeats.
void reg_script(u32 dev, u32 reg, u32 m, u32 n, std::vector<std::vector<u32>> reads);
// Field 0 reads busy_value k times, then done_value from then on.
void reg_script_after(u32 dev, u32 reg, u32 n, u32 k, u32 busy_value, u32 done_value);
// Field 0 always reads value.
void reg_script_stuck(u32 dev, u32 reg, u32 n, u32 value);

// Called after a successful write of the register, outside the core's locks.
using WriteHook = std::function<void(u32 dev, u32 m, u32 n, const std::vector<u32> &fields)>;
void on_write(u32 reg, WriteHook hook);

// The k-th access from now (1 = the next) fails with code; with reg set, only
// accesses of that register count.
void fail_access(u64 k, u32 code, std::optional<u32> reg = std::nullopt);

// Internal memories behind indirect windows, keyed by device, memory id, entry.
// An entry never written reads as zeros through its window.
void mem_preload(u32 dev, u32 mem, u32 index, const std::vector<u32> &words);
// A bit that keeps `value` (0 or 1) whatever is written to it: bit `bit` of
// field `field` of a register row, or of word `word` of a memory entry (one
// behind a window, or one of the model memories below). Every other bit stores
// whole words. Until reset.
void reg_stuck_bit(u32 dev, u32 reg, u32 m, u32 n, u32 field, u32 bit, u32 value);
void mem_stuck_bit(u32 dev, u32 mem, u32 index, u32 word, u32 bit, u32 value);
// Every write of the memory entry is lost: it keeps what it held (zeros when
// never written). Until reset.
void mem_lost_write(u32 dev, u32 mem, u32 index);
// Memories of the models that are not behind a window, for the two controls
// above; entry and words of each:
//   MemEram: row; the four words of dpp_se_smmu0_ind_read's 128-bit row.
//   MemDdr: the 512-bit row ddr_cell(base, row) names (npsdk_se_sim.h); its
//     sixteen words as dpp_se_smmu1_data_ind_read hands them back. Faults
//     act on writes through dpp_se_smmu1_data_ind_write.
//   MemEtcam: block * 512 + row; words 0..19 the row's 80 key bytes, 20..39
//     its 80 mask bytes, as a whole-row entry buffer holds them, each word
//     four bytes with the first the most significant.
//   MemSdt: cluster * 256 + SDT number; {high, low} as dpp_ppu_sdt_tbl_read
//     of that cluster hands them back.
//   MemFlowpc: port; the four fields of the PKTRX flow/PC record.
//   MemPpuInstr + m: instruction memory m, row; words {low, high} x 4.
//   MemPpuDup: entry; fields in the order of dpp_ppu_dup_tbl_read.
//   MemPktrxTcam: entry; the fields of the TCAM key and mask record.
//   MemPktrxRam + r: PKTRX RAM r (dpp_pktrx_ind_wrt / _rd), row; its words.
enum ModelMem : u32 {
  MemEram = 0x8000,
  MemDdr = 0x8001,
  MemEtcam = 0x8002,
  MemSdt = 0x8003,
  MemFlowpc = 0x8004,
  MemPpuDup = 0x8005,
  MemPktrxTcam = 0x8006,
  MemPpuInstr = 0x8008,  // + memory 0..2
  MemPktrxRam = 0x8010,  // + RAM 0..15
};
std::vector<u32> mem_peek(u32 dev, u32 mem, u32 index);

// ---- indirect windows ----
// A block reaches its internal memories through a command register naming the
// operation, the table and the entry, a status register and data registers.
// Writing a read command copies the entry into the data registers; after a write
// command each data register written stores its word into the entry (the blocks
// write the command first and the data after it). Every command makes the status
// read done; a read script on the status register still answers first, and an
// idle window's status reads done.
struct IndField {  // bits [shift, shift + width) of one command field
  u32 field;
  u32 shift = 0;
  u32 width = 32;
};
struct IndReg {
  u32 reg;
  u32 m = 0;
  u32 n = 0;
};
struct IndTable {
  u32 table;
  u32 words;  // words of one entry
};
// Forward: entry word i sits at window position i; Reversed: at words - 1 - i.
enum class IndOrder { Forward, Reversed };
struct IndWindow {
  u32 cmd_reg;
  IndField op, table, index;
  u32 op_read, op_write;
  IndReg status;
  u32 status_done;
  std::vector<IndReg> data;  // window position 0 first
  IndOrder order;
  std::vector<IndTable> tables;  // a table not listed moves no data
  u32 mem_base;                  // table t is memory mem_base + t
  // A packet-capture table: once index 4 is written with s << 16 | 16 k | 1,
  // index 5 holds word k of slice s (see capture_preload).
  std::optional<u32> capture_table = std::nullopt;
};
// Data registers n = 0 .. count - 1 of one register array, in that order.
std::vector<IndReg> ind_reg_array(u32 reg, u32 count);
// The slices a capture engine caught: slice s of the capture table behind
// memory mem (mem_base + capture_table).
void capture_preload(u32 dev, u32 mem, u32 slice, const std::vector<u32> &words);
// Blocks declare their windows next to their register rows; a test may add one,
// or replace the one with the same command register, until reset.
void ind_window(IndWindow window);
// The windows in force: the test's own first, then the blocks'.
std::vector<IndWindow> ind_windows();

// ---- device layer ----
void set_dev_type(u32 dev, u32 type);
void set_dev_number(u32 number);
void set_dev_mgr_init(u32 is_init);
void set_pcie_read_fun(u32 dev, DPP_DEV_PCIE_READ_FUN fun);
bool mutex_held(u32 dev, u32 type);
enum class MutexOp { Get, Lock, Unlock };
// The next k-th call of op fails with code. An unlock made to fail still
// releases the mutex so that the stand-in stays usable.
void fail_mutex(MutexOp op, u32 code, u64 k = 1);
// The k-th call from now of dpp_dev_init_flag_get or _set fails with code.
enum class InitFlagOp { Get, Set };
void fail_init_flag(InitFlagOp op, u32 code, u64 k = 1);
u32 init_flag(u32 dev);

// ---- statistics and search-engine drivers (the parts the OAM module calls) ----
// Stores behind dpp_stat_oam_* and dpp_se_smmu*; every call is logged as
// "name(arg, ...)" with its arguments in decimal, in call order.
std::vector<std::string> driver_calls();
// The k-th driver call from now fails with code.
void fail_driver(u64 k, u32 code);
struct StatOam {
  u32 en0 = 0, en1 = 0, mode = 0;
  u32 ddr_baddr = 0, eram_baddr = 0, lm_baddr = 0, lm_num = 0;
};
StatOam stat_oam(u32 dev);
void set_stat_oam(u32 dev, const StatOam &st);
// Counter pair (word 0, word 1) of a memory type; read-to-clear zeroes it.
void stat_cnt_preload(u32 dev, u32 mem_type, u32 index, const std::vector<u32> &pair);
std::vector<u32> stat_cnt_peek(u32 dev, u32 mem_type, u32 index);
// 128-bit eRAM rows by (base, index) and 32-byte DDR rows of table 3 by row.
void smmu0_preload(u32 dev, u32 base, u32 index, const std::vector<u32> &words);
std::vector<u32> smmu0_peek(u32 dev, u32 base, u32 index);
std::vector<u32> smmu1_peek(u32 dev, u32 row);
u32 smmu0_odma_baddr(u32 dev, u32 table);
// What dpp_se_cmmu_smmu1_cfg_get answers (zeros until set).
void set_smmu1_cfg(u32 dev, const DPP_SE_CMMU_SMMU1_CFG_T &cfg);
// Host memory the LPM hardware models (ALG rows, SMMU1 DDR) of a device hold:
// the card's memory, not the route manager's.
size_t lpm_model_bytes(u32 dev);
// Keeps what the search-engine models hold (registers, ALG and DDR rows, zcell
// and zblock settings, default-route slots) and the stored trie images, so
// that state built once can be returned to before each run of a harness: a
// rollback copies back only the row pages written since and drops the pages
// made since. Without a checkpoint a rollback empties the models. Until reset.
// False when the copies cannot be had.
bool se_lpm_checkpoint();
void se_lpm_rollback();

// ---- common library ----
struct Line {
  u32 level;            // 0 for PLIX_COMM_PRINT and the counter prints
  std::optional<u32> dev;
  std::string text;
};
// While capturing, output goes to memory instead of standard output.
void capture_begin();
void capture_end();
std::vector<Line> captured();
std::string captured_text();
// Lower levels than this are printed to standard output (error only by default).
void set_trace_level(u32 level);

void fail_alloc(u64 k);  // the k-th allocation from now returns null
u64 alloc_count();
u64 free_count();        // frees that went through ic_comm_free_record
void set_free_hook(void (*hook)(void *));
u64 now_us();
void random_seed(u32 seed);
void set_big_endian(std::optional<bool> big);  // nullopt: the host's own

// ---- debug shell ----
// Commands take up to NPSDK_SHELL_MAX_ARGS arguments, the device id first. The
// shell hands every argument over as u64; a command's u32 parameters refuse a
// value above 0xFFFFFFFF (NPSDK_SHELL_ERR_ARGS), its u64 parameters take it.
using ShellFn = std::function<u32(const std::vector<u32> &args)>;
using ShellFn64 = std::function<u32(const std::vector<u64> &args)>;
void shell_register_raw(const std::string &name, unsigned arity, ShellFn fn);
// wide[i]: parameter i is 64 bits wide.
void shell_register_raw64(const std::string &name, const std::vector<bool> &wide, ShellFn64 fn);

template <typename R, typename... A>
void shell_register(const std::string &name, R (*fn)(A...)) {
  static_assert(sizeof...(A) <= NPSDK_SHELL_MAX_ARGS, "too many arguments for the debug shell");
  static_assert((... && std::is_integral_v<A>), "debug-shell commands take integer arguments");
  shell_register_raw64(name, std::vector<bool>{(sizeof(A) > 4)...}, [fn](const std::vector<u64> &args) -> u32 {
    return [&]<size_t... I>(std::index_sequence<I...>) -> u32 {
      if constexpr (std::is_void_v<R>) {
        fn(static_cast<A>(args[I])...);
        return 0;
      } else {
        return static_cast<u32>(fn(static_cast<A>(args[I])...));
      }
    }(std::index_sequence_for<A...>{});
  });
}

// Missing arguments are passed as 0; more than the command takes are refused.
// Returns 0 and the command's status in *result, or a shell error code.
u32 shell_call(const std::string &name, const std::vector<u32> &args, u32 *result);
u32 shell_call64(const std::string &name, const std::vector<u64> &args, u32 *result);
// One line: a name, then decimal or 0x-prefixed hexadecimal numbers (up to 64 bits).
u32 shell_run(const std::string &line, u32 *result);

}  // namespace npsdk

#endif
