// OAM MA check entries: whole entries and per-defect-kind configuration that
// keeps the summary enable consistent and releases an entry's interrupt bit.
#include <cstring>

#include "dpp_oam_internal.h"

namespace {

// Reads and writes MA check entries, one register row per global id that oam_gsession_id builds
// from the MA base of the entry's OAM type. The per-kind functions read the whole entry and change
// only the CCM, AIS or CSF enables and intervals that the packet type selects. They then recompute
// the summary ma_chk_en from all six enables and write the entry back, so configuring one kind
// leaves the others as they were. Clearing the last kind either marks the entry for deletion or,
// with del_mode 0, switches it off and clears its interrupt bit.
constexpr u32 kRegMaEntry = 2010;
constexpr u32 kMaFields = 22;
constexpr u32 kMaWritten = 16;  // ma_fst_swch_en .. del_flag; the timestamps are the engine's
constexpr u32 kMaWords = 5;
static_assert(sizeof(DPP_OAM_MA_CHKCFG_T) == kMaFields * sizeof(u32), "the record is the register's field array");

enum class Kind { None, Ccm, Ais, Csf };

// Both the ETH and the TP variant of a defect kind map to the same kind; any other packet type is
// None, which the per-kind functions refuse.
Kind kind_of(u32 pkt_type) {
  switch (pkt_type) {
    case DPP_ETH_CCM_PKT_TYPE:
    case DPP_TP_CCM_PKT_TYPE: return Kind::Ccm;
    case DPP_ETH_AIS_PKT_TYPE:
    case DPP_TP_AIS_PKT_TYPE: return Kind::Ais;
    case DPP_ETH_CSF_PKT_TYPE:
    case DPP_TP_CSF_PKT_TYPE: return Kind::Csf;
    default: return Kind::None;
  }
}

// The OAM type picks the MA base: packet types numbered at or above the TP CCM type give 1, all
// lower ones give 0.
u32 oam_type_of(u32 pkt_type) { return pkt_type >= DPP_TP_CCM_PKT_TYPE ? 1 : 0; }

// Yields 1 if any of the six CCM, AIS or CSF enables is nonzero. This is the value written to
// ma_chk_en, so an entry stays checked while any kind is on.
u32 any_enable(const DPP_OAM_MA_CHKCFG_T &c) {
  return (c.err_lvl_en | c.err_megid_en | c.err_mepid_en | c.err_frq_en | c.ais_en | c.csf_en) != 0 ? 1 : 0;
}

// Copies the kind's enables and intervals from src to dst.
void copy_kind(Kind kind, const DPP_OAM_MA_CHKCFG_T &src, DPP_OAM_MA_CHKCFG_T &dst) {
  switch (kind) {
    case Kind::Ccm:
      dst.err_lvl_en = src.err_lvl_en;
      dst.err_megid_en = src.err_megid_en;
      dst.err_mepid_en = src.err_mepid_en;
      dst.err_frq_en = src.err_frq_en;
      dst.err_lvl_interval = src.err_lvl_interval;
      dst.err_megid_interval = src.err_megid_interval;
      dst.err_mepid_interval = src.err_mepid_interval;
      dst.err_frq_interval = src.err_frq_interval;
      break;
    case Kind::Ais:
      dst.ais_en = src.ais_en;
      dst.ais_interval = src.ais_interval;
      break;
    case Kind::Csf:
      dst.csf_en = src.csf_en;
      dst.csf_interval = src.csf_interval;
      break;
    case Kind::None: break;
  }
}

// A record with every enable of the kind = en and every interval = interval.
DPP_OAM_MA_CHKCFG_T kind_values(u32 en, u32 interval) {
  // copy_kind takes only the wanted kind's fields from this record, so setting all six enables and
  // intervals does no harm.
  DPP_OAM_MA_CHKCFG_T v{};
  v.err_lvl_en = v.err_megid_en = v.err_mepid_en = v.err_frq_en = v.ais_en = v.csf_en = en;
  v.err_lvl_interval = v.err_megid_interval = v.err_mepid_interval = v.err_frq_interval = interval;
  v.ais_interval = v.csf_interval = interval;
  return v;
}

// Traces an error for a packet type of no kind; callers then return 0 without reading or writing
// the entry.
bool unsupported(u32 dev_id, u32 pkt_type) {
  if (kind_of(pkt_type) != Kind::None) return false;
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "ma not support this pkt_type %d", pkt_type);
  return true;
}

}  // namespace

extern "C" u32 dpp_oam_ma_chkcfg_set(u32 dev_id, u32 session_id, const DPP_OAM_MA_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 id = 0;
  // The global id is the MA base of cfg->oam_type plus session_id, refused outside 0..4095.
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Ma, cfg->oam_type, session_id, &id)) return rc;
  u32 f[kMaFields] = {};
  // The remaining fields go out as the zeros f was initialised with.
  std::memcpy(f, cfg, kMaWritten * sizeof(u32));
  DPP_REG_WR(dev_id, kRegMaEntry, id, f);
  return 0;
}

extern "C" u32 dpp_oam_ma_chkcfg_get(u32 dev_id, u32 oam_type, u32 session_id, DPP_OAM_MA_CHKCFG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Ma, oam_type, session_id, &id)) return rc;
  u32 f[kMaFields] = {};
  DPP_REG_RD(dev_id, kRegMaEntry, id, f);
  // All 22 fields, timestamps included, are returned to the caller.
  std::memcpy(cfg, f, sizeof f);
  return 0;
}

extern "C" u32 dpp_oam_ma_chkcfg_clr(u32 dev_id, u32 oam_type, u32 session_id) {
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Ma, oam_type, session_id, &id)) return rc;
  // The entry is cleared with five zero words through the indirect-table path, not through the
  // register write that set uses.
  const u32 zero[kMaWords] = {};
  DPP_CALL(dev_id, "dpp_oam_write", dpp_oam_write(dev_id, id, 0, DPP_OAM_TBL_MA_CHK, zero));
  return 0;
}

extern "C" u32 dpp_oam_ma_config_cfg_set(u32 dev_id, u32 session_id, const DPP_OAM_MA_CONFIG_T *cfg) {
  DPP_CHK_NULL(dev_id, cfg);
  if (unsupported(dev_id, cfg->pkt_type)) return 0;
  const u32 oam_type = oam_type_of(cfg->pkt_type);
  DPP_OAM_MA_CHKCFG_T e{};
  // The entry is read first so that the other kinds' settings survive the write-back; a failed
  // read stops before anything is written.
  DPP_CALL(dev_id, "dpp_oam_ma_chkcfg_get", dpp_oam_ma_chkcfg_get(dev_id, oam_type, session_id, &e));
  copy_kind(kind_of(cfg->pkt_type), kind_values(cfg->en, cfg->interval), e);
  e.ma_fst_swch_en = cfg->ma_fst_swch_en;
  // Recomputed from all kinds: with CCM enabled and AIS now set to en 0, ma_chk_en stays 1.
  e.ma_chk_en = any_enable(e);
  e.oam_type = oam_type;
  // Configuring a kind undoes an earlier mark for deletion.
  e.del_flag = 0;
  DPP_CALL(dev_id, "dpp_oam_ma_chkcfg_set", dpp_oam_ma_chkcfg_set(dev_id, session_id, &e));
  return 0;
}

extern "C" u32 dpp_oam_ma_config_cfg_get(u32 dev_id, u32 pkt_type, u32 session_id, DPP_OAM_MA_CHKCFG_T *out) {
  DPP_CHK_NULL(dev_id, out);
  if (unsupported(dev_id, pkt_type)) return 0;
  const u32 oam_type = oam_type_of(pkt_type);
  DPP_OAM_MA_CHKCFG_T e{};
  DPP_CALL(dev_id, "dpp_oam_ma_chkcfg_get", dpp_oam_ma_chkcfg_get(dev_id, oam_type, session_id, &e));
  // Only the kind's enables and intervals are copied. Other fields of *out keep what the caller
  // passed, and ma_chk_en below is computed from *out as it then stands.
  copy_kind(kind_of(pkt_type), e, *out);
  out->ma_fst_swch_en = e.ma_fst_swch_en;
  out->del_flag = e.del_flag;
  out->oam_type = oam_type;
  out->ma_chk_en = any_enable(*out);
  return 0;
}

extern "C" u32 dpp_oam_ma_config_cfg_clr(u32 dev_id, u32 pkt_type, u32 session_id, u32 del_mode) {
  if (unsupported(dev_id, pkt_type)) return 0;
  const u32 oam_type = oam_type_of(pkt_type);
  DPP_OAM_MA_CHKCFG_T e{};
  DPP_CALL(dev_id, "dpp_oam_ma_chkcfg_get", dpp_oam_ma_chkcfg_get(dev_id, oam_type, session_id, &e));
  copy_kind(kind_of(pkt_type), kind_values(0, 0), e);
  e.oam_type = oam_type;
  // still_used is true when another kind keeps an enable set after this kind is zeroed.
  const bool still_used = any_enable(e) != 0;
  // If another kind is still on, ma_chk_en is 1 and del_flag is unchanged. If no kind is left and
  // del_mode is nonzero, ma_chk_en and del_flag are both 1. If no kind is left and del_mode is 0,
  // both are 0, and only this last case goes on to release the entry.
  e.ma_chk_en = (still_used || del_mode != 0) ? 1 : 0;
  if (!still_used) e.del_flag = del_mode != 0 ? 1 : 0;
  DPP_CALL(dev_id, "dpp_oam_ma_chkcfg_set", dpp_oam_ma_chkcfg_set(dev_id, session_id, &e));
  if (still_used || del_mode != 0) return 0;
  // The entry is released: clear its interrupt bit, the one of its own row slot.
  u32 id = 0;
  if (u32 rc = oam_gsession_id(__func__, dev_id, OamTable::Ma, oam_type, session_id, &id)) return rc;
  // For id 6 the mask is 1 << (6 & 3), which is 4.
  DPP_CALL(dev_id, "dpp_oam_int1_bitmap_status_clr", dpp_oam_int1_bitmap_status_clr(dev_id, id, 1u << (id & 3)));
  return 0;
}
