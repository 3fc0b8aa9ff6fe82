// OAM session bases, global session ids, the tx and check entries, group
// numbers and the transmit templates of sessions.
#include <algorithm>
#include <array>
#include <cstring>

#include "dpp_oam_internal.h"
#include "dpp_stat_se_drv.h"

// Keeps, per device slot, the base global id of each packet type's check and tx sessions and of
// each OAM type's MA check sessions. Each base is written to its hardware register where one
// exists and mirrored in these arrays. A global id is session_id plus the mirrored base, checked
// 0..4095 by oam_gsession_id. The tx, check, MA and template accessors all go through it, so bases
// must be set before sessions are configured; a base never set is zero. Tx and check entries are
// register rows at that id, and transmit templates go out either as one VPCI write or as four DDR
// rows per id.
std::atomic<u32> g_oam_chk_haddr[kOamDevSlots][kOamPktTypes];
std::atomic<u32> g_oam_tx_haddr[kOamDevSlots][kOamPktTypes];
// Slots are dev_id & 0xF, so devices whose ids agree in the low four bits share the mirrored
// bases.
std::atomic<u32> g_oam_ma_chk_haddr[kOamDevSlots][kOamMaTypes];

namespace {

constexpr u32 kRegTxEntry = 2008;
constexpr u32 kRegChkEntry = 2009;
constexpr u32 kMaxPktLen = 16000;
constexpr u32 kSimDevType = 0;
constexpr u32 kSimPktAddr = 0xFFFFFE0;
constexpr u32 kSimPktMax = 256;
// A chip keeps four 32-byte DDR rows per global tx id.
constexpr u32 kChipRowBytes = 32;
constexpr u32 kChipRowsPerId = 4;
// 128 bytes is the longest template the DDR-row path takes per global id.
constexpr u32 kChipPktMax = kChipRowBytes * kChipRowsPerId;
constexpr u32 kDdrTable = 3;

// Base register of a packet type, 0 when the type keeps its base in memory only.
u32 chk_base_reg(u32 type) {
  // Only the ETH CCM, TP CCM, BFD and TP BFD types have a check base register; every other type
  // gives 0.
  switch (type) {
    case DPP_ETH_CCM_PKT_TYPE: return 1862;
    case DPP_TP_CCM_PKT_TYPE: return 1864;
    case DPP_BFD_PKT_TYPE: return 1861;
    case DPP_TP_BFD_PKT_TYPE: return 1863;
    default: return 0;
  }
}

// Covers the same four types as chk_base_reg, with their tx base registers; for any other type the
// tx base lives only in g_oam_tx_haddr.
u32 tx_base_reg(u32 type) {
  switch (type) {
    case DPP_ETH_CCM_PKT_TYPE: return 1866;
    case DPP_TP_CCM_PKT_TYPE: return 1868;
    case DPP_BFD_PKT_TYPE: return 1865;
    case DPP_TP_BFD_PKT_TYPE: return 1867;
    default: return 0;
  }
}

// MA base registers, indexed by OAM type 0 and 1.
constexpr u32 kMaBaseReg[kOamMaTypes] = {1869, 1870};

bool is_ccm(u32 type) { return type == DPP_ETH_CCM_PKT_TYPE || type == DPP_TP_CCM_PKT_TYPE; }
bool is_bfd(u32 type) { return type == DPP_BFD_PKT_TYPE || type == DPP_TP_BFD_PKT_TYPE; }

// Types with a register report the hardware register, not the mirror; types without one report the
// mirror passed in copy. The type is checked against 0..15 before either.
u32 base_get(const char *func, u32 dev_id, u32 type, u32 reg, const std::atomic<u32> &copy, u32 *haddr) {
  if (haddr == nullptr) return dpp_comm::null_point(DPP_OAM_PATH, __LINE__, func, dev_id);
  if (u32 rc = dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, type, 0, kOamPktTypes - 1)) return rc;
  if (reg == 0) {
    *haddr = copy.load();
    return 0;
  }
  u32 f = 0;
  if (u32 rc = dpp_comm::reg_rd(DPP_OAM_PATH, __LINE__, func, dev_id, reg, 0, &f)) return rc;
  *haddr = f;
  return 0;
}

u32 chk_write(const char *func, u32 dev_id, u32 id, const DPP_OAM_CHKCFG_T &c) {
  // Register field order is fst_swch_en, chk_en, pkt_type, del_flag, ccm_lm_en, group_id and
  // time_out, then two fields always written as zero.
  const u32 f[9] = {c.fst_swch_en, c.chk_en, c.pkt_type, c.del_flag, c.ccm_lm_en, c.group_id, c.time_out, 0, 0};
  return dpp_comm::reg_wr(DPP_OAM_PATH, __LINE__, func, dev_id, kRegChkEntry, id, f);
}

// Sends a 4-byte id followed by the packet as one message. The 260-byte buffer is zero past the
// packet, and on a little-endian host the whole buffer goes through plix_comm_swap before it is
// cut into words. The word count rounds id plus packet up: len 10 gives (10 + 4 + 3) / 4 = 4
// words.
u32 pkt_set_sim(const char *func, u32 dev_id, u32 id, const u8 *pkt, u32 len) {
  std::array<u8, kSimPktMax + 4> msg{};
  std::memcpy(msg.data(), &id, sizeof id);
  std::memcpy(msg.data() + 4, pkt, len);
  if (!plix_comm_is_big_endian()) plix_comm_swap(msg.data(), static_cast<u32>(msg.size()));
  std::array<u32, msg.size() / 4> words{};
  std::memcpy(words.data(), msg.data(), msg.size());
  const u32 rc = dpp_vpci_write(dev_id, kSimPktAddr, (len + 4 + 3) / 4, words.data());
  return rc != 0 ? dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_vpci_write", dev_id, rc) : 0;
}

// Writes the template in 32-byte rows to DDR row id * 4 + i, stopping once i * 32 reaches len: len
// 70 on id 10 writes rows 40, 41 and 42, and len 0 writes none. The buffer is swapped as a whole
// before rows are cut. A failed row write returns with the earlier rows already written.
u32 pkt_set_chip(const char *func, u32 dev_id, u32 id, const u8 *pkt, u32 len) {
  std::array<u8, kChipPktMax> buf{};
  std::memcpy(buf.data(), pkt, len);
  plix_comm_swap(buf.data(), static_cast<u32>(buf.size()));
  for (u32 i = 0; i * kChipRowBytes < len; ++i) {
    u32 row[kChipRowBytes / 4];
    std::memcpy(row, buf.data() + i * kChipRowBytes, kChipRowBytes);
    const u32 rc = dpp_se_smmu1_data_ind_write(dev_id, kDdrTable, 0, 0, 1, 0, id * kChipRowsPerId + i, row);
    if (rc != 0) return dpp_comm::call_fail(DPP_OAM_PATH, __LINE__, func, "dpp_se_smmu1_data_ind_write", dev_id, rc);
  }
  return 0;
}

}  // namespace

u32 oam_gsession_id(const char *func, u32 dev_id, OamTable table, u32 type, u32 session_id, u32 *id) {
  switch (table) {
    case OamTable::Tx: *id = dpp_oam_tx_gsession_id_get(dev_id, type, session_id); break;
    case OamTable::Chk: *id = dpp_oam_chk_gsession_id_get(dev_id, type, session_id); break;
    case OamTable::Ma: *id = dpp_oam_ma_chk_gsession_id_get(dev_id, type, session_id); break;
  }
  // The sum of base and session_id is checked, so a base that pushes a session past 4095 is
  // refused here.
  return dpp_comm::check_dev_index(DPP_OAM_PATH, __LINE__, func, dev_id, *id, 0, kOamMaxId);
}

extern "C" u32 dpp_oam_chk_base_haddr_set(u32 dev_id, u32 pkt_type, u32 haddr) {
  DPP_CHK_RANGE(dev_id, pkt_type, 0, kOamPktTypes - 1);
  const u32 reg = chk_base_reg(pkt_type);
  if (reg == 0) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "this pkt_type %x  don't needs config chk_num", pkt_type);
    // A type without a base register is refused with 1, and its mirror is left unchanged.
    return 1;
  }
  DPP_REG_WR(dev_id, reg, 0, &haddr);
  // Check-session global ids are built by adding this value.
  g_oam_chk_haddr[dev_id & 0xF][pkt_type] = haddr;
  return 0;
}

extern "C" u32 dpp_oam_chk_base_haddr_get(u32 dev_id, u32 pkt_type, u32 *haddr) {
  const u32 reg = pkt_type < kOamPktTypes ? chk_base_reg(pkt_type) : 0;
  // pkt_type & 0xF keeps the mirror index inside the array even for a bad type, which base_get
  // then refuses.
  return base_get(__func__, dev_id, pkt_type, reg, g_oam_chk_haddr[dev_id & 0xF][pkt_type & 0xF], haddr);
}

extern "C" u32 dpp_oam_tx_base_haddr_set(u32 dev_id, u32 pkt_type, u32 haddr) {
  DPP_CHK_RANGE(dev_id, pkt_type, 0, kOamPktTypes - 1);
  // Every type in range gets a mirrored tx base; only the four with a register also reach the
  // hardware.
  if (const u32 reg = tx_base_reg(pkt_type)) DPP_REG_WR(dev_id, reg, 0, &haddr);
  g_oam_tx_haddr[dev_id & 0xF][pkt_type] = haddr;
  return 0;
}

extern "C" u32 dpp_oam_tx_base_haddr_get(u32 dev_id, u32 pkt_type, u32 *haddr) {
  const u32 reg = pkt_type < kOamPktTypes ? tx_base_reg(pkt_type) : 0;
  return base_get(__func__, dev_id, pkt_type, reg, g_oam_tx_haddr[dev_id & 0xF][pkt_type & 0xF], haddr);
}

extern "C" u32 dpp_oam_ma_chk_base_haddr_set(u32 dev_id, u32 oam_type, u32 haddr) {
  if (oam_type >= kOamMaTypes) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "this oam_type %x don't need config ma_chk_addr", oam_type);
    // Only OAM types 0 and 1 have an MA base; any other type is refused with 1.
    return 1;
  }
  DPP_REG_WR(dev_id, kMaBaseReg[oam_type], 0, &haddr);
  g_oam_ma_chk_haddr[dev_id & 0xF][oam_type] = haddr;
  return 0;
}

extern "C" u32 dpp_oam_ma_chk_base_haddr_get(u32 dev_id, u32 oam_type, u32 *haddr) {
  DPP_CHK_NULL(dev_id, haddr);
  if (oam_type >= kOamMaTypes) {
    PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "this oam_type %x don't has config ma_chk_addr", oam_type);
    // An out-of-range OAM type returns 0 and leaves *haddr untouched.
    return 0;
  }
  u32 f = 0;
  // This reads the register, not g_oam_ma_chk_haddr.
  DPP_REG_RD(dev_id, kMaBaseReg[oam_type], 0, &f);
  *haddr = f;
  return 0;
}

extern "C" u32 dpp_oam_tx_gsession_id_get(u32 dev_id, u32 pkt_type, u32 session_id) {
  DPP_CHK_RANGE(dev_id, pkt_type, 0, kOamPktTypes - 1);
  // With a tx base of 1000, session 5 gives global id 1005; the sum is not range-checked here,
  // only in oam_gsession_id.
  return session_id + g_oam_tx_haddr[dev_id & 0xF][pkt_type];
}

extern "C" u32 dpp_oam_chk_gsession_id_get(u32 dev_id, u32 pkt_type, u32 session_id) {
  DPP_CHK_RANGE(dev_id, pkt_type, 0, kOamPktTypes - 1);
  return session_id + g_oam_chk_haddr[dev_id & 0xF][pkt_type];
}

extern "C" u32 dpp_oam_ma_chk_gsession_id_get(u32 dev_id, u32 oam_type, u32 session_id) {
  DPP_CHK_RANGE(dev_id, oam_type, 0, kOamMaTypes - 1);
  return session_id + g_oam_ma_chk_haddr[dev_id & 0xF][oam_type];
}

extern "C" u32 dpp_oam_txcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  // pkt_len is limited to 0..16000 before any entry is touched.
  DPP_CHK_RANGE(dev_id, cfg->pkt_len, 0, kMaxPktLen);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Tx, cfg->pkt_type, session_id, &id)) return rc;
  u32 flags = 0;
  // CCM flags take bit 3 from type_word[0], bits 2..1 from type_word[1] and bit 0 from
  // type_word[2], so {1, 2, 1} gives 0b1101 = 13. BFD flags put type_word[0] & 3 into bits 6..5
  // and type_word[1] & 0x1F into bits 4..0, so {2, 7} gives 71. Other types write 0.
  if (is_ccm(cfg->pkt_type))
    flags = (cfg->type_word[0] & 1u) << 3 | (cfg->type_word[1] & 3u) << 1 | (cfg->type_word[2] & 1u);
  else if (is_bfd(cfg->pkt_type))
    flags = (cfg->type_word[0] & 3u) << 5 | (cfg->type_word[1] & 0x1Fu);
  // The last two fields are written as zero; txcfg_get reads them back as hd_ena_flag and
  // last_tx_time.
  const u32 f[8] = {cfg->tx_en, cfg->pkt_type, cfg->pkt_len, cfg->bfd_seq_en, flags, cfg->period, 0, 0};
  DPP_REG_WR(dev_id, kRegTxEntry, id, f);
  return 0;
}

extern "C" u32 dpp_oam_txcfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_TXCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Tx, pkt_type, session_id, &id)) return rc;
  u32 f[8] = {};
  DPP_REG_RD(dev_id, kRegTxEntry, id, f);
  const u32 flags = f[4];
  // Flags are decoded by the packet type stored in the entry, not by the argument. For other types
  // type_word keeps what the caller passed.
  if (is_ccm(f[1])) {
    cfg->type_word[0] = (flags >> 3) & 1u;
    cfg->type_word[1] = (flags >> 1) & 3u;
    cfg->type_word[2] = flags & 1u;
  } else if (is_bfd(f[1])) {
    cfg->type_word[0] = (flags >> 5) & 3u;
    cfg->type_word[1] = flags & 0x1Fu;
  }
  cfg->tx_en = f[0] & 1u;
  // pkt_type is reported as the argument, which chose the base, not as the stored f[1].
  cfg->pkt_type = pkt_type;
  cfg->pkt_len = f[2];
  cfg->bfd_seq_en = f[3] & 1u;
  cfg->period = f[5];
  cfg->hd_ena_flag = f[6] & 1u;
  cfg->last_tx_time = f[7];
  return 0;
}

extern "C" u32 dpp_oam_txcfg_clr(u32 dev_id, u32 pkt_type, u32 session_id) {
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Tx, pkt_type, session_id, &id)) return rc;
  const u32 zero[2] = {0, 0};
  // Two zero words written through the indirect-table path clear the tx entry.
  DPP_CALL(dev_id, "dpp_oam_write", dpp_oam_write(dev_id, id, 0, DPP_OAM_TBL_TX, zero));
  return 0;
}

extern "C" u32 dpp_oam_chkcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Chk, cfg->pkt_type, session_id, &id)) return rc;
  return chk_write(__func__, dev_id, id, *cfg);
}

extern "C" u32 dpp_oam_chkcfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Chk, pkt_type, session_id, &id)) return rc;
  u32 f[9] = {};
  // Fields are taken by position from the register layout that chk_write writes, with one-bit
  // flags masked to bit 0.
  DPP_REG_RD(dev_id, kRegChkEntry, id, f);
  *cfg = DPP_OAM_CHKCFG_T{f[2], f[1] & 1u, f[3] & 1u, f[4] & 1u, f[7] & 1u, f[0] & 1u, f[5], f[6], f[8]};
  return 0;
}

// Marking for deletion rewrites the entry the arguments name, whatever packet
// type the entry itself holds.
extern "C" u32 dpp_oam_chkcfg_clr(u32 dev_id, u32 pkt_type, u32 session_id, u32 del_mode) {
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Chk, pkt_type, session_id, &id)) return rc;
  // del_mode 0 clears the entry outright with two zero words.
  if (del_mode == 0) {
    const u32 zero[2] = {0, 0};
    DPP_CALL(dev_id, "dpp_oam_write", dpp_oam_write(dev_id, id, 0, DPP_OAM_TBL_CHK, zero));
    return 0;
  }
  DPP_OAM_CHKCFG_T cfg{};
  // Marking reads the entry and writes it back with del_flag 1; chk_write writes the two trailing
  // fields as zero again.
  DPP_CALL(dev_id, "dpp_oam_chkcfg_get", dpp_oam_chkcfg_get(dev_id, pkt_type, session_id, &cfg));
  cfg.del_flag = 1;
  DPP_CALL(dev_id, "dpp_oam_chkcfg_set", chk_write(__func__, dev_id, id, cfg));
  return 0;
}

extern "C" u32 dpp_oam_groupnum_get(u32 dev_id, u32 index, u32 *groupnum) {
  DPP_CHK_NULL(dev_id, groupnum);
  // index is a global id and is used as given, with no session base added.
  DPP_CHK_RANGE(dev_id, index, 0, kOamMaxId);
  u32 word = 0;
  // Only the low 8 bits of the word form the group number.
  DPP_CALL(dev_id, "dpp_oam_read", dpp_oam_read(dev_id, index, 0, DPP_OAM_TBL_GROUP_NUM, &word));
  *groupnum = word & 0xFFu;
  return 0;
}

extern "C" u32 dpp_oam_groupnum_prt(u32 dev_id, u32 index) {
  u32 num = 0;
  DPP_CALL(dev_id, "dpp_oam_groupnum_get", dpp_oam_groupnum_get(dev_id, index, &num));
  PLIX_COMM_PRINT("==groupnum_num = 0x%x\n", num);
  return 0;
}

// A chip keeps 128 bytes per session; a longer template would overwrite the
// first rows of the next global id, so it is refused.
extern "C" u32 dpp_oam_pkt_set(u32 dev_id, u32 pkt_type, u32 session_id, const u8 *pkt, u32 len) {
  DPP_CHK_NULL(dev_id, pkt);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Tx, pkt_type, session_id, &id)) return rc;
  // Device type 0 takes the VPCI path with up to 256 bytes; any other type takes the DDR-row path
  // with up to 128 bytes.
  const bool sim = dpp_dev_get_dev_type(dev_id) == kSimDevType;
  // The length is checked after the global id, so an id failure is reported first.
  DPP_CHK_RANGE(dev_id, len, 0, sim ? kSimPktMax : kChipPktMax);
  return sim ? pkt_set_sim(__func__, dev_id, id, pkt, len) : pkt_set_chip(__func__, dev_id, id, pkt, len);
}
