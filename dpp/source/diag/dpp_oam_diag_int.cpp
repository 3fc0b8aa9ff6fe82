// OAM diagnostics: interrupt masks, status words, the walk of pending
// interrupts down the summary tree and the bitmap RAM dumps.
#include <array>

#include "dpp_oam.h"
#include "dpp_oam_diag.h"
#include "dpp_oam_diag_internal.h"

using namespace dpp_oam_diag;

namespace {

// Global session ids run 0..4095. The bitmap commands refuse ids outside this range, and the RAM
// dump clamps its end to it.
constexpr u32 kSessions = 4096;
// Four region bits select four regist words of 32 bits each, which gives the 128 persen words. A
// persen word holds eight nibbles of four sessions, so it covers 32 sessions, and 128 × 32 = 4096.
constexpr u32 kRegions = 4;
constexpr u32 kPersenWords = 128;

// What differs between the two interrupt groups: the session bits of group 0
// (7 per session, one word) and the MA bits of group 1 (12 per session, two words).
struct Group {
  const char *tag;  // "int0" / "int1"
  // Width of one session's field in a bitmap row: 7 for group 0, 12 for group 1.
  u32 bits;
  u32 (*region)(u32, u32 *);
  // Reads regist word r, given as the second argument.
  u32 (*regist)(u32, u32, u32 *);
  // Reads persen word p, where p = 32 * region + regist bit.
  u32 (*persen)(u32, u32, u32 *);
  // Callee names for the failure banners: one per reader, plus the bitmap read.
  const char *region_name, *regist_name, *persen_name, *bitmap_name;
};

// The bitmap row of the four sessions starting at session & ~3, as one value.
u32 bitmap_read(u32 group, u32 dev_id, u32 session, u32 mask, u64 *row) {
  // Zeroed, so the row is built only from defined words whatever the driver fills.
  u32 w[2] = {};
  // mask carries one bit per session of the four-session row, as the callers build it.
  const u32 rc = group == 0 ? dpp_oam_int0_bitmap_status_get(dev_id, session, mask, w)
                            : dpp_oam_int1_bitmap_status_get(dev_id, session, mask, w);
  *row = group == 0 ? w[0] : (u64{w[1]} << 32 | w[0]);
  return rc;
}

u64 session_bits(const Group &g, u64 row, u32 session) {
  // The field of session s sits at bits * (s % 4). For group 1, session 6 takes bits 24..35 of the
  // row, half from each driver word. For group 0, session 5 takes bits 7..13.
  return (row >> (g.bits * (session % 4))) & ((u64{1} << g.bits) - 1);
}

// Indexed by the group number. Entry 0 must stay the session group and entry 1 the MA group, to
// match the group == 0 tests in bitmap_read and print_flags.
const Group kGroup[2] = {
    {"int0", 7, dpp_oam_int0_region_status_get, dpp_oam_int0_regist_status_get, dpp_oam_int0_persen_status_get,
     "dpp_oam_int0_region_status_get", "dpp_oam_int0_regist_status_get", "dpp_oam_int0_persen_status_get",
     "dpp_oam_int0_bitmap_status_get"},
    {"int1", 12, dpp_oam_int1_region_status_get, dpp_oam_int1_regist_status_get, dpp_oam_int1_persen_status_get,
     "dpp_oam_int1_region_status_get", "dpp_oam_int1_regist_status_get", "dpp_oam_int1_persen_status_get",
     "dpp_oam_int1_bitmap_status_get"},
};

// wide selects the spacing used by the walk and by int_prt; the RAM dump uses the narrow one.
// Group 1 prints only its two MA flags.
void print_flags(u32 group, const DPP_OAM_INT_STATUS_T &st, bool wide) {
  if (group == 0) {
    const char *f[4] = {"==bfd_int       =  0x%x\n", "==tpbfd_int     =  0x%x\n", "==ethoam_int    =  0x%x\n",
                        "==tpoam_int     =  0x%x\n"};
    const char *n[4] = {"==bfd_int     = 0x%x\n", "==tpbfd_int   = 0x%x\n", "==ethoam_int  = 0x%x\n",
                        "==tpoam_int   = 0x%x\n"};
    const u8 v[4] = {st.bfd_int, st.tpbfd_int, st.ethoam_int, st.tpoam_int};
    for (u32 i = 0; i < 4; ++i) PLIX_COMM_PRINT(wide ? f[i] : n[i], v[i]);
  } else {
    PLIX_COMM_PRINT("==tpma_int   = 0x%x\n", st.tpma_int);
    PLIX_COMM_PRINT("==ethma_int  = 0x%x\n", st.ethma_int);
  }
}

// A failed read in the walk is reported and counts as an empty word, so the
// rest of the tree is still shown.
template <typename Read>
u32 walk_word(const char *func, u32 dev_id, const char *callee, Read read) {
  u32 word = 0;
  // After a failure the word comes back as 0, so the loops below see no pending bits under it and
  // move on to the next branch.
  if (u32 rc = read(&word)) {
    fail(__LINE__, func, callee, dev_id, rc);
    return 0;
  }
  return word;
}

// Steps 2..5 of the walk, with the interrupts masked; returns the first
// failure of the steps that stop it.
u32 walk_masked(const char *func, u32 dev_id, u32 group) {
  const Group &g = kGroup[group];
  DPP_OAM_INT_STATUS_T st{};
  // The flags are read and printed before the clear, so the values shown are the ones present when
  // the walk began.
  DIAG_CALL_F(func, "dpp_oam_int_get", dpp_oam_int_get(dev_id, &st));
  print_flags(group, st, true);
  DIAG_CALL_F(func, "dpp_oam_int0_clr", dpp_oam_int0_clr(dev_id));

  const u32 region = walk_word(func, dev_id, g.region_name, [&](u32 *w) { return g.region(dev_id, w); });
  PLIX_COMM_PRINT("==%s_region     = 0x%x\n", g.tag, region);
  // The loop ends once no set bit remains at or above r. For example, region 0x2 skips r = 0,
  // reads regist word 1, then stops.
  for (u32 r = 0; r < kRegions && (region >> r) != 0; ++r) {
    if (((region >> r) & 1u) == 0) continue;
    const u32 regist = walk_word(func, dev_id, g.regist_name, [&](u32 *w) { return g.regist(dev_id, r, w); });
    PLIX_COMM_PRINT("==%s_regist_%d     = 0x%x\n", g.tag, r, regist);
    // The same early stop over the 32 regist bits.
    for (u32 k = 0; k < 32 && (u64{regist} >> k) != 0; ++k) {
      if (((regist >> k) & 1u) == 0) continue;
      // Persen index: region 1 with regist bit 5 gives p = 37.
      const u32 p = 32 * r + k;
      const u32 persen = walk_word(func, dev_id, g.persen_name, [&](u32 *w) { return g.persen(dev_id, p, w); });
      PLIX_COMM_PRINT("==%s_persen_%d     = 0x%x\n", g.tag, p, persen);
      for (u32 n = 0; n < 8 && (u64{persen} >> (4 * n)) != 0; ++n) {
        const u32 nibble = (persen >> (4 * n)) & 0xFu;
        if (nibble == 0) continue;
        // First session of the nibble: p = 37 and n = 2 give 32 * 37 + 8 = 1192, so the nibble
        // covers sessions 1192..1195.
        const u32 first = 32 * p + 4 * n;
        u64 row = 0;
        // A failed bitmap read is traced, and only that nibble is skipped. It does not change the
        // walk's result.
        if (u32 rc = bitmap_read(group, dev_id, first, nibble, &row)) {
          fail(__LINE__, func, g.bitmap_name, dev_id, rc);
          continue;
        }
        // Only sessions whose nibble bit is set are printed.
        for (u32 j = 0; j < 4; ++j) {
          if (((nibble >> j) & 1u) == 0) continue;
          const u64 bits = session_bits(g, row, first + j);
          // Group 0 fields fit in 32 bits. Group 1 is printed through its 64-bit value.
          if (group == 0)
            PLIX_COMM_PRINT("oamid =%d = 0x%x\n", first + j, static_cast<u32>(bits));
          else
            PLIX_COMM_PRINT("oamid =%d = 0x%llx\n", first + j, static_cast<unsigned long long>(bits));
        }
      }
    }
  }
  // Failures inside the tree were only traced, so reaching this point reports success.
  return 0;
}

// The walk masks the interrupts for its duration and opens them again on every
// path out, so that a failing step never leaves the OAM defects silenced.
u32 int_walk(const char *func, u32 dev_id, u32 group) {
  // If the close fails, nothing was masked. The command then returns at once, with no walk and no
  // reopen.
  DIAG_CALL_F(func, "dpp_oam_int_close", dpp_oam_int_close(dev_id));
  const u32 rc = walk_masked(func, dev_id, group);
  // The reopen runs whether or not the walk failed.
  const u32 open_rc = dpp_oam_int_open(dev_id);
  if (open_rc != 0) fail(__LINE__, func, "dpp_oam_int_open", dev_id, open_rc);
  // A walk failure takes precedence over a failed reopen; both are traced.
  return rc != 0 ? rc : open_rc;
}

// Sessions start..end (clamped to the 4096 that exist), one line each; a failed
// read is reported in place of its value and the first failure is returned.
u32 ram_dump(const char *func, u32 dev_id, u32 group, u64 start, u64 end) {
  const Group &g = kGroup[group];
  DPP_OAM_INT_STATUS_T st{};
  DIAG_CALL_F(func, "dpp_oam_int_get", dpp_oam_int_get(dev_id, &st));
  print_flags(group, st, false);
  // Only end is clamped. A start beyond the clamped end leaves the loop empty, and the dump
  // returns 0.
  if (end >= kSessions) end = kSessions - 1;
  u32 first_rc = 0;
  // A 64-bit counter cannot wrap at the top of the u32 range.
  for (u64 s = start; s <= end; ++s) {
    const u32 session = static_cast<u32>(s);
    u64 row = 0;
    // The mask has only this session's bit: session 6 gives 1 << 2 = 0x4.
    if (u32 rc = bitmap_read(group, dev_id, session, 1u << (session % 4), &row)) {
      fail(__LINE__, func, g.bitmap_name, dev_id, rc);
      // Later failures are traced too, but only the first status is returned.
      if (first_rc == 0) first_rc = rc;
      continue;
    }
    const u64 bits = session_bits(g, row, session);
    if (group == 0)
      PLIX_COMM_PRINT("==oamid =%d  , int0_bitmap = 0x%x\n", session, static_cast<u32>(bits));
    else
      PLIX_COMM_PRINT("==oamid =%d  , int1_bitmap = 0x%llx\n", session, static_cast<unsigned long long>(bits));
  }
  return first_rc;
}

u32 region_prt(const char *func, u32 dev_id, u32 group) {
  const Group &g = kGroup[group];
  u32 v = 0;
  // A failed read ends the command before anything is printed.
  DIAG_CALL_F(func, g.region_name, g.region(dev_id, &v));
  PLIX_COMM_PRINT("==%s_region   = 0x%x\n", g.tag, v);
  return 0;
}

// Reads count words with read(i), then prints them: a failing read ends the command.
template <size_t N, typename Read>
u32 words_prt(const char *func, u32 dev_id, const char *callee, const char *tag, const char *level, Read read) {
  std::array<u32, N> v{};
  // All N words are read before any is printed, so a failure partway through prints none of them.
  for (u32 i = 0; i < N; ++i) DIAG_CALL_F(func, callee, read(i, &v[i]));
  for (u32 i = 0; i < N; ++i) PLIX_COMM_PRINT("==%s_%s_%d = 0x%x\n", tag, level, i, v[i]);
  return 0;
}

}  // namespace

extern "C" u32 diag_dpp_oam_int_open(u32 dev_id) {
  DIAG_CALL("dpp_oam_int_open", dpp_oam_int_open(dev_id));
  return 0;
}

extern "C" u32 diag_dpp_oam_int_close(u32 dev_id) {
  DIAG_CALL("dpp_oam_int_close", dpp_oam_int_close(dev_id));
  return 0;
}

extern "C" u32 diag_dpp_oam_int_mask_prt(u32 dev_id) {
  DPP_OAM_INT_MASK_T m{};
  DIAG_CALL("dpp_oam_int_mask_get", dpp_oam_int_mask_get(dev_id, &m));
  print_rows({{"==bfd_interrupt_mask     = 0x%x\n", m.bfd_interrupt_mask},
              {"==tpbfd_interrupt_mask   = 0x%x\n", m.tpbfd_interrupt_mask},
              {"==ethma_interrupt_mask   = 0x%x\n", m.ethma_interrupt_mask},
              {"==ethoam_interrupt_mask  = 0x%x\n", m.ethoam_interrupt_mask},
              {"==tpma_interrupt_mask    = 0x%x\n", m.tpma_interrupt_mask},
              {"==tpoam_interrupt_mask   = 0x%x\n", m.tpoam_interrupt_mask}});
  return 0;
}

extern "C" u32 diag_dpp_oam_int_prt(u32 dev_id) {
  DPP_OAM_INT_STATUS_T st{};
  DIAG_CALL("dpp_oam_int_get", dpp_oam_int_get(dev_id, &st));
  print_flags(0, st, true);
  PLIX_COMM_PRINT("==ethma_int     =  0x%x\n", st.ethma_int);
  PLIX_COMM_PRINT("==tpma_int      =  0x%x\n", st.tpma_int);
  return 0;
}

extern "C" u32 diag_dpp_oam_int_clr_type_prt(u32 dev_id) {
  DPP_OAM_INT0_CLR_TYPE_T t{};
  DIAG_CALL("dpp_oam_int0_clr_type_get", dpp_oam_int0_clr_type_get(dev_id, &t));
  print_rows({{"==bfd_int_clr    = 0x%x\n", t.bfd_int_clr},
              {"==tpbfd_int_clr  = 0x%x\n", t.tpbfd_int_clr},
              {"==ethoam_int_clr = 0x%x\n", t.ethoam_int_clr},
              {"==tpoam_int_clr  = 0x%x\n", t.tpoam_int_clr},
              {"==ethma_int_clr  = 0x%x\n", t.ethma_int_clr},
              {"==tpma_int_clr   = 0x%x\n", t.tpma_int_clr}});
  return 0;
}

extern "C" u32 diag_dpp_oam_int0_region_status_prt(u32 dev_id) { return region_prt(__func__, dev_id, 0); }
extern "C" u32 diag_dpp_oam_int1_region_status_prt(u32 dev_id) { return region_prt(__func__, dev_id, 1); }

extern "C" u32 diag_dpp_oam_int0_regist_status_prt(u32 dev_id) {
  return words_prt<kRegions>(__func__, dev_id, kGroup[0].regist_name, "int0", "regist",
                             [&](u32 i, u32 *v) { return kGroup[0].regist(dev_id, i, v); });
}
extern "C" u32 diag_dpp_oam_int1_regist_status_prt(u32 dev_id) {
  return words_prt<kRegions>(__func__, dev_id, kGroup[1].regist_name, "int1", "regist",
                             [&](u32 i, u32 *v) { return kGroup[1].regist(dev_id, i, v); });
}
extern "C" u32 diag_dpp_oam_int0_persen_status_prt(u32 dev_id) {
  return words_prt<kPersenWords>(__func__, dev_id, kGroup[0].persen_name, "int0", "persen",
                                 [&](u32 i, u32 *v) { return kGroup[0].persen(dev_id, i, v); });
}
extern "C" u32 diag_dpp_oam_int1_persen_status_prt(u32 dev_id) {
  return words_prt<kPersenWords>(__func__, dev_id, kGroup[1].persen_name, "int1", "persen",
                                 [&](u32 i, u32 *v) { return kGroup[1].persen(dev_id, i, v); });
}

extern "C" u32 diag_dpp_oam_int0_bitmap_status_prt(u32 dev_id, u32 pkt_type, u32 session_id) {
  const u32 g = dpp_oam_chk_gsession_id_get(dev_id, pkt_type, session_id);
  // A global id outside 0..4095 is refused with the range check's status.
  DIAG_RANGE(g, 0, kSessions - 1);
  u64 row = 0;
  // A failure is traced under the bitmap callee's name.
  DIAG_CALL("dpp_oam_int0_bitmap_status_get", bitmap_read(0, dev_id, g, 1u << (g % 4), &row));
  const u32 f = static_cast<u32>(session_bits(kGroup[0], row, g));
  // CCM fields run from bit 3 down to bit 0. For example, f = 0xB prints current loc 1, current
  // rdi 0, sticky loc 1, sticky rdi 1.
  if (pkt_type == DPP_ETH_CCM_PKT_TYPE || pkt_type == DPP_TP_CCM_PKT_TYPE) {
    PLIX_COMM_PRINT("\n==current_loc_intr   = 0x%x", (f >> 3) & 1u);
    PLIX_COMM_PRINT("\n==current_rdi_intr   = 0x%x", (f >> 2) & 1u);
    PLIX_COMM_PRINT("\n==sticky_loc_intr    = 0x%x", (f >> 1) & 1u);
    PLIX_COMM_PRINT("\n==sticky_rdi_intr    = 0x%x", f & 1u);
  } else if (pkt_type == DPP_BFD_PKT_TYPE || pkt_type == DPP_TP_BFD_PKT_TYPE) {
    PLIX_COMM_PRINT("\n==diag_value  = 0x%x", f >> 2);
    PLIX_COMM_PRINT("\n==diag_intr   = 0x%x", f & 1u);
    PLIX_COMM_PRINT("\n==dloc_intr   = 0x%x", (f >> 1) & 1u);
  }
  return 0;
}

extern "C" u32 diag_dpp_oam_int1_bitmap_status_prt(u32 dev_id, u32 oam_type, u32 groupid) {
  // Labels run from field bit 11 down to bit 0: sticky flags in bits 11..6, current flags in bits
  // 5..0.
  static constexpr const char *kLabels[12] = {
      "\n==sticky_err_lvl_intr   = 0x%x", "\n==sticky_err_megid_intr = 0x%x", "\n==sticky_err_mepid_intr = 0x%x",
      "\n==sticky_err_frq_intr   = 0x%x", "\n==sticky_ais_intr       = 0x%x", "\n==sticky_csf_intr       = 0x%x",
      "\n==current_err_lvl_intr  = 0x%x", "\n==current_err_megid_intr= 0x%x", "\n==current_err_mepid_intr= 0x%x",
      "\n==current_err_frq_intr  = 0x%x", "\n==current_ais_intr      = 0x%x", "\n==current_csf_intr      = 0x%x"};
  const u32 g = dpp_oam_ma_chk_gsession_id_get(dev_id, oam_type, groupid);
  DIAG_RANGE(g, 0, kSessions - 1);
  u64 row = 0;
  DIAG_CALL("dpp_oam_int1_bitmap_status_get", bitmap_read(1, dev_id, g, 1u << (g % 4), &row));
  // The read comes first, so an oam_type above 1 still reports a failed read, but a successful one
  // prints nothing.
  if (oam_type > 1) return 0;
  const u64 f = session_bits(kGroup[1], row, g);
  // Label i shows bit 11 - i: label 0 is bit 11 and label 11 is bit 0.
  for (u32 i = 0; i < 12; ++i) PLIX_COMM_PRINT(kLabels[i], static_cast<u32>((f >> (11 - i)) & 1u));
  return 0;
}

extern "C" u32 diag_dpp_oam_int0_get_prt(u32 dev_id) { return int_walk(__func__, dev_id, 0); }
extern "C" u32 diag_dpp_oam_int1_get_prt(u32 dev_id) { return int_walk(__func__, dev_id, 1); }

extern "C" u32 diag_dpp_oam_int0_ram_get_prt(u32 dev_id, u32 start_oamid, u32 end_oamid) {
  return ram_dump(__func__, dev_id, 0, start_oamid, end_oamid);
}
extern "C" u32 diag_dpp_oam_int1_ram_get_prt(u32 dev_id, u32 start_oamid, u32 end_oamid) {
  return ram_dump(__func__, dev_id, 1, start_oamid, end_oamid);
}
