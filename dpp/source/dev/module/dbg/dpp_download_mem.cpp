// Instruction-memory init, clear, replace, send sequence and dump; the trap
// rows of breakpoints; loading an image from a file or from L2D memory; the
// check programs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dpp_dbg_internal.h"
#include "np_mcode_settings.h"

// Source path handed to every trace, check and call-fail macro in this file.
#define P DPP_DOWNLOAD_PATH
#define OBQ_CALL_FAIL_FMT "\n OBQ  %s:%d [ErrorCode:0x%x] !-- %s Call %s Fail!\n"
#define OBQ_CLOSE_FAIL_FMT "\n OBQ  %s:%d !-- %s close file Fail!\n"

namespace {

// 32768 - 64: the top 16 rows (PCs 32704..32767) hold the init instructions, and clears stop below
// them.
constexpr u32 kClearEndPc = 32704;  // first PC of the init rows
// Returned by close_file when fclose fails.
constexpr u32 kCloseFail = 520;
// Chunk size passed to dpp_download_process, i.e. 256 words per call.
constexpr u32 kChunkBytes = 1024;

struct Instr {
  u32 low, high;
};

// Process-wide configuration for the L2D source, the dump directory and an optional clock;
// reset_settings restores these defaults.
struct Settings {
  dpp_mcode::L2dSource l2d{NP_MCODE_L2D_DEVICE, NP_MCODE_L2D_PHYS_ADDR};
  std::string dump_dir = NP_MCODE_DUMP_DIR;
  dpp_mcode::Clock clock;
};

// Function-local static, so it is built on first use and shared by every caller.
Settings &settings() {
  static Settings s;
  return s;
}

// Memories reporting zero are skipped by every all-memory operation and by the TM check program.
bool powered(u32 dev_id, u32 mem_id) { return dpp_ppu_instr_mem_get(dev_id, mem_id) != 0; }

// Packs four instructions into one row, low word first, e.g. four[1] goes to word[2] and word[3].
DPP_INSTR_ROW_T row_of(const Instr (&four)[4]) {
  DPP_INSTR_ROW_T row;
  for (u32 k = 0; k < 4; ++k) {
    row.word[2 * k] = four[k].low;
    row.word[2 * k + 1] = four[k].high;
  }
  return row;
}

// Runs op on each powered memory in order; the first failure is returned
// after the banner naming the one-memory operation.
template <typename Op>
u32 each_powered(u32 dev_id, int line, const char *func, const char *callee, Op &&op) {
  for (u32 m = 0; m < DPP_PPU_INSTR_MEM_NUM; ++m) {
    if (!powered(dev_id, m)) continue;
    // Memories before the failing one have already been changed, and later ones are left
    // untouched.
    if (u32 rc = op(m)) return dpp_comm::call_fail(P, line, func, callee, dev_id, rc);
  }
  return 0;
}

// The loader's row holding pc; marked instructions become the trap when given.
u32 loader_row(u32 dev_id, u32 pc, const Instr *trap, DPP_INSTR_ROW_T *row) {
  // Zero-filled, so instructions the loader never set come out as {0, 0}.
  DPP_LOADER_INSTR_T rec[4] = {};
  DPP_MCODE_CALL(P, "dpp_loader_local_instr_get_by_row", dpp_loader_local_instr_get_by_row(dev_id, pc, rec));
  for (u32 k = 0; k < 4; ++k) {
    // With a null trap the loader's stored instructions are copied, which is how traps are
    // removed. With a trap given, every marked instruction in the row takes the trap, not only the
    // one at pc.
    const bool trapped = trap != nullptr && rec[k].mark != 0;
    row->word[2 * k] = trapped ? trap->low : rec[k].low;
    row->word[2 * k + 1] = trapped ? trap->high : rec[k].high;
  }
  return 0;
}

// Sends the same row to each powered memory, stopping at the first failure.
u32 write_row_powered(u32 dev_id, u32 pc, const DPP_INSTR_ROW_T &row) {
  return each_powered(dev_id, __LINE__, "write_row_powered", "dpp_download_instr_wrt_to_hw_by_row",
                      [&](u32 m) { return dpp_download_instr_wrt_to_hw_by_row(dev_id, m, pc, &row); });
}

// Closes f; 520 after the trace when the close fails.
u32 close_file(std::FILE *f, int line, const char *func) {
  if (std::fclose(f) == 0) return 0;
  PLIX_COMM_TRACE_ERROR(OBQ_CLOSE_FAIL_FMT, P, line, func);
  return kCloseFail;
}

// Mapping of the L2D window, released when the load ends.
class Mapping {
 public:
  // Takes the result of mmap as is; a MAP_FAILED result is never unmapped. Copying is deleted so
  // the window is unmapped exactly once.
  Mapping(void *addr, size_t len) : addr_(addr), len_(len) {}
  ~Mapping() {
    if (addr_ != MAP_FAILED) munmap(addr_, len_);
  }
  Mapping(const Mapping &) = delete;
  Mapping &operator=(const Mapping &) = delete;
  const u8 *bytes() const { return static_cast<const u8 *>(addr_); }

 private:
  void *addr_;
  size_t len_;
};

// eRAM check program, PCs 0..43.
const Instr kEramCheck[44] = {
    {0x00000003, 0x140}, {0x80000003, 0x140}, {0x00000003, 0x141}, {0x80000003, 0x141},
    {0x00000003, 0x142}, {0x80000003, 0x142}, {0x00000003, 0x143}, {0x80000003, 0x143},
    {0x80F0C0A4, 0xE03}, {0, 0},              {0x83802000, 0x443}, {0x8850C0A7, 0xE02},
    {0x00003029, 0x600}, {0x40003001, 0x600}, {0x00000009, 0x640}, {0x00003001, 0x600},
    {0x50003001, 0x800}, {0x82803003, 0x800}, {0x02803003, 0x801}, {0x82803003, 0x801},
    {0x02803003, 0x802}, {0xE400000D, 0x640}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {0xE0000002, 0x640}, {0x1002900F, 0xD40}, {0x6000C240, 0x621}, {0x6390C000, 0x821},
    {0x00000000, 0x640}, {0x00000041, 0x640},
};

// Traffic-manager check program, PCs 0..171 (all zero after PC 51).
std::vector<Instr> tm_check() {
  // 172 instructions make 43 full rows; untouched entries stay {0, 0}.
  std::vector<Instr> p(172, Instr{0, 0});
  const std::pair<u32, Instr> first[] = {
      {0, {0x00040003, 0x149}},  {1, {0x00040003, 0x14A}},  {2, {0x00040003, 0x14B}},
      {3, {0x0600C0A7, 0xE0B}},  {5, {0x8B0000A5, 0xA09}},  {7, {0x09803003, 0x800}},
      {8, {0x02000009, 0x640}},  {10, {0x148000A5, 0xA0A}}, {12, {0x0A008001, 0x40A}},
      {13, {NP_MCODE_TM_CHECK_PC13_LOW, 0x49}},              {14, {0x0000D806, 0x49}},
      {15, {0x40009000, 0x49}},  {18, {0x4900C003, 0x821}}, {19, {0xEA00C001, 0x821}},
      {22, {0x6000C200, 0x621}}, {23, {0x6010C1C0, 0x621}}, {24, {0x00000000, 0x640}},
  };
  // Each listed instruction is also placed 25 PCs later, e.g. PC 0 at 25 and PC 24 at 49; the copy
  // of PC 23 at 48 is then overwritten below.
  for (const auto &[pc, in] : first) {
    p[pc] = in;
    p[pc + 25] = in;
  }
  p[48] = Instr{0x6010C1C4, 0x621};
  p[50] = Instr{0x00000640, 0x81};
  p[51] = Instr{0x00000640, 0x81};
  return p;
}

// Writes a check program at PC 0 inside the debug-mode bracket.
u32 check_program(u32 dev_id, const Instr *prog, u32 count, bool only_powered, u32 *ok) {
  // When debug mode is not granted, ok stays 0, nothing is written and the stop call still runs;
  // callers use ok to report this.
  DPP_MCODE_CALL(P, "dpp_dbg_download_start", dpp_dbg_download_start(dev_id, ok));
  if (*ok != 0) {
    for (u32 m = 0; m < DPP_PPU_INSTR_MEM_NUM; ++m) {
      if (only_powered && !powered(dev_id, m)) continue;
      // A count that is not a multiple of 4 leaves zero words at the end of the last row; both
      // programs shown fill whole rows (44 = 11 rows, 172 = 43 rows).
      for (u32 pc = 0; pc < count; pc += 4) {
        DPP_INSTR_ROW_T row = {};
        for (u32 k = 0; k < 4 && pc + k < count; ++k) {
          row.word[2 * k] = prog[pc + k].low;
          row.word[2 * k + 1] = prog[pc + k].high;
        }
        if (u32 rc = dpp_download_instr_wrt_to_hw_by_row(dev_id, m, pc, &row)) {
          // The program stops here; debug mode must not stay on.
          (void)dpp_dbg_download_stop(dev_id);
          return dpp_comm::call_fail(P, __LINE__, __func__, "dpp_download_instr_wrt_to_hw_by_row", dev_id, rc);
        }
      }
    }
  }
  DPP_MCODE_CALL(P, "dpp_dbg_download_stop", dpp_dbg_download_stop(dev_id));
  return 0;
}

// A loader gives up on its image: a chip download it began leaves debug
// mode. The load has failed either way (1).
u32 abandon_load(u32 dev_id) {
  // A failure to leave is only traced, because the load has already failed.
  if (u32 rc = dpp_mcode::chip_download_leave(dev_id))
    (void)dpp_comm::call_fail(P, __LINE__, "abandon_load", "dpp_dbg_download_stop", dev_id, rc);
  return 1;
}

}  // namespace

namespace dpp_mcode {

void set_l2d_source(L2dSource source) { settings().l2d = std::move(source); }
// Returns a copy, so later setter calls do not affect a load that is already running.
L2dSource l2d_source() { return settings().l2d; }
void set_dump_dir(std::string dir) { settings().dump_dir = std::move(dir); }
void set_dump_clock(Clock clock) { settings().clock = std::move(clock); }
void reset_settings() { settings() = Settings{}; }

}  // namespace dpp_mcode

extern "C" {

// ---------------------------------------------------------------- clear and init

u32 dpp_download_cluster_instrmem_clear(u32 dev_id, u32 mem_id, u32 pc, u32 high, u32 low) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  // Checked before anything is written: a clear never reaches the init rows.
  const u64 first_full = (pc & 3u) == 0 ? pc : (u64{pc} & ~u64{3}) + 4;
  // pc 32704 passes and writes nothing; pc 32701 writes only the partial row at 32700.
  if (first_full > kClearEndPc) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, P, __LINE__, kClearEndPc, pc, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  const Instr clear{low, high};
  // For pc 6, slots 0 and 1 of row 4 keep the loader's instructions, and slots 2 and 3 are
  // cleared.
  if ((pc & 3u) != 0) {
    DPP_INSTR_ROW_T row;
    if (u32 rc = loader_row(dev_id, pc, nullptr, &row)) return rc;
    for (u32 k = pc & 3u; k < 4; ++k) {
      row.word[2 * k] = low;
      row.word[2 * k + 1] = high;
    }
    DPP_MCODE_CALL(P, "dpp_download_instr_wrt_to_hw_by_row", dpp_download_instr_wrt_to_hw_by_row(dev_id, mem_id, pc, &row));
  }
  // Every full row gets the same four clear instructions.
  const DPP_INSTR_ROW_T row = row_of({clear, clear, clear, clear});
  for (u64 p = first_full; p < kClearEndPc; p += 4)
    DPP_MCODE_CALL(P, "dpp_download_instr_wrt_to_hw_by_row",
                   dpp_download_instr_wrt_to_hw_by_row(dev_id, mem_id, static_cast<u32>(p), &row));
  return 0;
}

u32 dpp_download_chip_instrmem_clear(u32 dev_id, u32 pc, u32 high, u32 low) {
  return each_powered(dev_id, __LINE__, __func__, "dpp_download_cluster_instrmem_clear",
                      [&](u32 m) { return dpp_download_cluster_instrmem_clear(dev_id, m, pc, high, low); });
}

u32 dpp_download_cluster_hdw_instrmem_init(u32 dev_id, u32 mem_id) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  Instr init[64];
  // The first 32 low words step by 0x00800000, e.g. j = 1 gives 0x0084C003; entry 8 (formula
  // 0x0404C003) is then set to 0x0304C003.
  for (u32 j = 0; j < 32; ++j) init[j] = Instr{0x0004C003u + j * 0x00800000u, 0x60};
  init[8].low = 0x0304C003u;
  // Entries 32..55 step by 0x01000000, up to 0x17040003; the 8 tail entries fill 56..63.
  for (u32 j = 0; j < 24; ++j) init[32 + j] = Instr{0x00040003u + j * 0x01000000u, 0x840};
  const Instr tail[8] = {{0x18000001, 0x840}, {0x00000000, 0x100}, {0x00000081, 0x640}, {0x00000101, 0x640},
                         {0x00000141, 0x640}, {0x000000C1, 0x640}, {0x00000181, 0x640}, {0x000001C1, 0x640}};
  std::copy(std::begin(tail), std::end(tail), init + 56);
  // The 16 rows land at 32704, 32708, ... 32764, filling the memory to its last PC.
  for (u32 r = 0; r < 16; ++r) {
    const DPP_INSTR_ROW_T row = row_of({init[4 * r], init[4 * r + 1], init[4 * r + 2], init[4 * r + 3]});
    DPP_MCODE_CALL(P, "dpp_download_instr_wrt_to_hw_by_row",
                   dpp_download_instr_wrt_to_hw_by_row(dev_id, mem_id, kClearEndPc + 4 * r, &row));
  }
  return 0;
}

u32 dpp_download_hdw_instrmem_init(u32 dev_id) {
  return each_powered(dev_id, __LINE__, __func__, "dpp_download_cluster_hdw_instrmem_init",
                      [&](u32 m) { return dpp_download_cluster_hdw_instrmem_init(dev_id, m); });
}

u32 dpp_download_instrmem_init(u32 dev_id) {
  // Note the high-then-low order: every PC below 32704 in each powered memory becomes {low 0x41,
  // high 0x640}.
  DPP_MCODE_CALL(P, "dpp_download_chip_instrmem_clear", dpp_download_chip_instrmem_clear(dev_id, 0, 0x640, 0x41));
  DPP_MCODE_CALL(P, "dpp_download_hdw_instrmem_init", dpp_download_hdw_instrmem_init(dev_id));
  (void)dpp_loader_init(dev_id);
  return 0;
}

// ---------------------------------------------------------------- replace and send

u32 dpp_download_cluster_instrmem_replace(u32 dev_id, u32 mem_id, u32 pc, u32 high, u32 low) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  // The loader copy is updated first, even when the memory write below is skipped.
  DPP_MCODE_CALL(P, "dpp_loader_local_instr_add", dpp_loader_local_instr_add(dev_id, pc, low, high));
  // A trap stays in the memory; clearing it restores the new instruction.
  if (dpp_loader_is_bp(dev_id, pc) != 0) return 0;
  DPP_INSTR_ROW_T row;
  // Read-modify-write: the row's other three instructions keep what the hardware holds, not what
  // the loader has.
  DPP_MCODE_CALL(P, "dpp_download_instr_read_from_hw_by_row", dpp_download_instr_read_from_hw_by_row(dev_id, mem_id, pc, &row));
  // pc & 3 picks the slot, e.g. pc 10 goes to words 4 and 5.
  row.word[2 * (pc & 3u)] = low;
  row.word[2 * (pc & 3u) + 1] = high;
  DPP_MCODE_CALL(P, "dpp_download_instr_wrt_to_hw_by_row", dpp_download_instr_wrt_to_hw_by_row(dev_id, mem_id, pc, &row));
  return 0;
}

u32 dpp_download_chip_instrmem_replace(u32 dev_id, u32 pc, u32 high, u32 low) {
  return each_powered(dev_id, __LINE__, __func__, "dpp_download_cluster_instrmem_replace",
                      [&](u32 m) { return dpp_download_cluster_instrmem_replace(dev_id, m, pc, high, low); });
}

u32 dpp_download_simple_send(u32 dev_id, u32 mem_id, u32 pc, u32 x, u32 y) {
  // Only this value is rejected here, because pc + 2 would wrap; other out-of-range PCs fail in
  // the replace check.
  if (pc == 0xFFFFFFFFu) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, P, __LINE__, pc, 1u, __func__);
    return PLIX_PAR_CHK_INVALID_INDEX_LOW;
  }
  // x and y are cut to 8 bits and shifted left 2, e.g. x = 5 gives low 0x6000C014.
  const Instr seq[3] = {{0x6000C000u | (x & 0xFFu) << 2, 0x621}, {0x6010C000u | (y & 0xFFu) << 2, 0x621}, {0, 0x640}};
  for (u32 k = 0; k < 3; ++k)
    DPP_MCODE_CALL(P, "dpp_download_cluster_instrmem_replace",
                   dpp_download_cluster_instrmem_replace(dev_id, mem_id, pc + k, seq[k].high, seq[k].low));
  return 0;
}

u32 dpp_download_simple_send_loop(u32 count, u32 dev_id, u32 mem_id, u32 pc, u32 x, u32 y) {
  // A count of 0 writes nothing; every pass rewrites the same three PCs.
  for (u32 n = 0; n < count; ++n)
    DPP_MCODE_CALL(P, "dpp_download_simple_send", dpp_download_simple_send(dev_id, mem_id, pc, x, y));
  return 0;
}

// ---------------------------------------------------------------- dump

u32 dpp_download_cluster_hdw_instrmem_fprt(u32 dev_id, u32 mem_id) {
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  if (!powered(dev_id, mem_id)) {
    PLIX_COMM_PRINT("mem_id %d is power off !!!!\n", static_cast<int>(mem_id));
    return 0;
  }
  std::time_t now = 0;
  const Settings &s = settings();
  // An installed clock decides alone; otherwise a time() failure counts as no time. Without a
  // time, 1 is returned and no file is made.
  const bool have_time = s.clock ? s.clock(&now) : std::time(&now) != static_cast<std::time_t>(-1);
  std::tm tm{};
  if (!have_time || localtime_r(&now, &tm) == nullptr) return 1;
  char name[96];
  // The name holds the memory and the local time to the second, so a second dump of the same
  // memory within one second truncates the first.
  std::snprintf(name, sizeof name, "instrmem_%u_%04d-%02d-%02d_%02d-%02d-%02d.txt", mem_id, tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string path = s.dump_dir;
  // A slash is added only when missing; an empty directory puts the file in the working directory.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // The dump directory may be shared: never follow a link planted there.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE *f = fd < 0 ? nullptr : fdopen(fd, "w+");
  if (f == nullptr) {
    // fdopen did not take the descriptor, so it is closed here.
    if (fd >= 0) close(fd);
    return dpp_comm::null_point(P, __LINE__, __func__, dev_id);
  }
  std::fputs("   pc_addr     tinstruction     .\n", f);
  // 8192 rows give 32768 lines, one per PC.
  for (u32 pc = 0; pc < DPP_DOWNLOAD_PC_END; pc += 4) {
    DPP_INSTR_ROW_T row;
    if (u32 rc = dpp_download_instr_read_from_hw_by_row(dev_id, mem_id, pc, &row)) {
      PLIX_COMM_TRACE_ERROR(OBQ_CALL_FAIL_FMT, P, __LINE__, rc, __func__, "dpp_download_instr_read_from_hw_by_row");
      const u32 close_rc = close_file(f, __LINE__, __func__);
      // A close error takes precedence over the generic 1.
      return close_rc != 0 ? close_rc : 1;
    }
    // Each line holds the PC and then the instruction as 16 hex digits, high word first.
    for (u32 k = 0; k < 4; ++k) std::fprintf(f, "0x%08x\t0x%08x%08x\n", pc + k, row.word[2 * k + 1], row.word[2 * k]);
  }
  return close_file(f, __LINE__, __func__);
}

// ---------------------------------------------------------------- trap rows

u32 dpp_download_dbg_trap0_Load(u32 dev_id, u32 pc, u32 trap_low, u32 trap_high) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  // A PC that is already marked is reported as a failure, with the mark value as the code.
  if (u32 marked = dpp_loader_is_bp(dev_id, pc)) return dpp_comm::call_fail(P, __LINE__, __func__, "dpp_loader_is_bp", dev_id, marked);
  // Marked before the row is built, so loader_row puts the trap at pc.
  DPP_MCODE_CALL(P, "dpp_loader_bp_set", dpp_loader_bp_set(dev_id, pc));
  const Instr trap{trap_low, trap_high};
  DPP_INSTR_ROW_T row;
  if (u32 rc = loader_row(dev_id, pc, &trap, &row)) return rc;
  // If a memory write fails, the mark stays set while some memories may lack the trap.
  if (u32 rc = write_row_powered(dev_id, pc, row)) return rc;
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_download_dbg_trap0_Load completed !\n");
  return 0;
}

u32 dpp_download_dbg_trap0_unLoad(u32 dev_id, u32 pc, u32 trap_low, u32 trap_high) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  // An unmarked PC leaves memory and loader unchanged and returns 0.
  if (dpp_loader_is_bp(dev_id, pc) == 0) return 0;
  // Cleared first, so pc gets its stored instruction back while other marked instructions in the
  // row keep the trap.
  DPP_MCODE_CALL(P, "dpp_loader_bp_clr", dpp_loader_bp_clr(dev_id, pc));
  const Instr trap{trap_low, trap_high};
  DPP_INSTR_ROW_T row;
  if (u32 rc = loader_row(dev_id, pc, &trap, &row)) return rc;
  return write_row_powered(dev_id, pc, row);
}

u32 dpp_download_dbg_trap0_unLoad_byall(u32 dev_id) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  const DPP_LOADER_INSTR_T *list = dpp_loader_get_mc_code_list(dev_id);
  DPP_MCODE_NULL(P, list);
  // Every row, the init rows too: a trap set there must be removable.
  for (u32 pc = 0; pc < DPP_DOWNLOAD_PC_END; pc += 4) {
    // Rows with no marked instruction are not rewritten.
    if (list[pc].mark == 0 && list[pc + 1].mark == 0 && list[pc + 2].mark == 0 && list[pc + 3].mark == 0) continue;
    DPP_INSTR_ROW_T row;
    // Null trap: the whole row returns to the loader's stored instructions.
    if (u32 rc = loader_row(dev_id, pc, nullptr, &row)) return rc;
    if (u32 rc = write_row_powered(dev_id, pc, row)) return rc;
  }
  // Marks are cleared only after every row is written, so after a failure the remaining traps can
  // still be found by their marks.
  DPP_MCODE_CALL(P, "dpp_loader_bp_clr_all", dpp_loader_bp_clr_all(dev_id));
  return 0;
}

void dpp_download_dbg_flag_set(void) {}

// ---------------------------------------------------------------- file and L2D

u32 dpp_download_binfile(u32 dev_id, const char *path) {
  DPP_MCODE_NULL(P, path);
  std::FILE *f = std::fopen(path, "rb");
  if (f == nullptr) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "Error: Open mcode_bin file fail!!!\n");
    return 1;
  }
  (void)dpp_loader_reset(dev_id);
  (void)dpp_download_instrmem_offset_clear(dev_id);
  u8 chunk[kChunkBytes];
  u8 next[kChunkBytes];
  // An empty or unreadable file fails before any chunk is processed.
  size_t len = std::fread(chunk, 1, sizeof chunk, f);
  if (len == 0 || std::ferror(f)) {
    if (u32 rc = close_file(f, __LINE__, __func__)) return rc;
    PLIX_COMM_TRACE_DEBUG("Error: read data failed!\n");
    return 1;
  }
  u32 begin = 1;
  for (;;) {
    // Reading ahead tells which chunk is the last, also for a size that is a
    // multiple of the chunk size.
    const size_t next_len = len < sizeof chunk ? 0 : std::fread(next, 1, sizeof next, f);
    if (std::ferror(f)) {
      (void)abandon_load(dev_id);
      if (u32 rc = close_file(f, __LINE__, __func__)) return rc;
      PLIX_COMM_TRACE_DEBUG("Error: read data failed!\n");
      return 1;
    }
    // begin is 1 only on the first pass; a file of at most 1024 bytes sends one chunk with both
    // flags set.
    const u32 end = next_len == 0 ? 1 : 0;
    // The chunk is converted in place before being passed on as words.
    plix_comm_swap(chunk, static_cast<u32>(len));
    if (u32 rc = dpp_download_process(dev_id, 0, static_cast<u32>(len), begin, end, reinterpret_cast<const u32 *>(chunk))) {
      PLIX_COMM_TRACE_ERROR(OBQ_CALL_FAIL_FMT, P, __LINE__, rc, __func__, "dpp_download_process");
      (void)abandon_load(dev_id);
      const u32 close_rc = close_file(f, __LINE__, __func__);
      return close_rc != 0 ? close_rc : 1;
    }
    if (end != 0) break;
    // The read-ahead chunk becomes the current one.
    std::memcpy(chunk, next, next_len);
    len = next_len;
    begin = 0;
  }
  if (u32 rc = close_file(f, __LINE__, __func__)) return rc;
  PLIX_COMM_PRINT("Load bin file OK.\n");
  return 0;
}

u32 dpp_download_debug_load(u32 dev_id) {
  DPP_MCODE_CALL(P, "dpp_download_binfile", dpp_download_binfile(dev_id, "mcode.bin"));
  return 0;
}

u32 dpp_download_binfile_from_l2d(u32 dev_id, u64 offset) {
  const dpp_mcode::L2dSource src = dpp_mcode::l2d_source();
  // The image must lie inside the window.
  if (offset > NP_MCODE_L2D_SIZE - NP_MCODE_L2D_IMAGE_SIZE) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%llx] INVALID] [max=0x%llx] ! FUNCTION :%s !\n", P,
                              __LINE__, static_cast<unsigned long long>(offset),
                              static_cast<unsigned long long>(NP_MCODE_L2D_SIZE - NP_MCODE_L2D_IMAGE_SIZE), __func__);
    return 1;
  }
  const int fd = open(src.path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
  if (fd < 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "Failed to open the /dev/mem!\n");
    return 1;
  }
  // A regular file shorter than the window would fault on access.
  struct stat st{};
  // Device files have no meaningful size, so only regular files are checked against the window's
  // end.
  if (fstat(fd, &st) != 0 ||
      (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) < src.offset + NP_MCODE_L2D_SIZE)) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "mmap failed!\n");
    close(fd);
    return 1;
  }
  // errno is cleared so that err reflects only this mmap.
  errno = 0;
  void *addr = mmap(nullptr, NP_MCODE_L2D_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(src.offset));
  const int err = errno;
  // Owned from here on; a successful mapping is unmapped on every return below.
  Mapping window(addr, NP_MCODE_L2D_SIZE);
  if (addr == MAP_FAILED || err != 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "mmap failed!\n");
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "mmap error: %d-%s.\n", err, std::strerror(err));
    close(fd);
    return 1;
  }
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "mmap mcode L2D phy addr 0x%016llx to virt addr 0x%016llx.\n", src.offset,
                           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(addr)));
  (void)dpp_loader_reset(dev_id);
  (void)dpp_download_instrmem_offset_clear(dev_id);
  const u8 *image = window.bytes() + offset;
  // Unlike the file path, the whole fixed image size is always processed, whatever the image
  // contains.
  for (u32 at = 0; at < NP_MCODE_L2D_IMAGE_SIZE; at += kChunkBytes) {
    // The last chunk is shorter when the image size is not a multiple of 1024.
    const u32 len = std::min<u32>(kChunkBytes, NP_MCODE_L2D_IMAGE_SIZE - at);
    u32 buffer[kChunkBytes / 4];
    // Copied first: the mapping is shared and writable, so swapping in place would change the
    // memory itself.
    std::memcpy(buffer, image + at, len);
    plix_comm_swap(reinterpret_cast<u8 *>(buffer), len);
    const u32 begin = at == 0 ? 1 : 0;
    const u32 end = at + len == NP_MCODE_L2D_IMAGE_SIZE ? 1 : 0;
    if (u32 rc = dpp_download_process(dev_id, 0, len, begin, end, buffer)) {
      PLIX_COMM_TRACE_ERROR(OBQ_CALL_FAIL_FMT, P, __LINE__, rc, __func__, "dpp_download_process");
      // No chunk after the failing one is sent; the mapping is released on return.
      return abandon_load(dev_id);
    }
  }
  PLIX_COMM_PRINT("Load bin file OK.\n");
  return 0;
}

// ---------------------------------------------------------------- check programs

u32 dpp_download_mcode_for_eram_check(u32 dev_id) {
  u32 ok = 0;
  // eRAM check is written to every memory, powered or not.
  if (u32 rc = check_program(dev_id, kEramCheck, 44, false, &ok)) return rc;
  if (ok != 0) return 0;
  PLIX_COMM_PRINT("many packet in PPU, try again!!!\n");
  return 1;
}

u32 dpp_download_mcode_for_tm_check(u32 dev_id) {
  u32 ok = 0;
  const std::vector<Instr> prog = tm_check();
  // TM check is written only to powered memories.
  if (u32 rc = check_program(dev_id, prog.data(), static_cast<u32>(prog.size()), true, &ok)) return rc;
  if (ok == 0) PLIX_COMM_PRINT("many packet in PPU , try again!!!\n");
  return 0;
}

}  // extern "C"
