// PBU and IDMA counters: peak-counter clear enables, pointer totals, the clear
// of every counter and the pointer-exhaustion check.
#include "dpp_nppu_internal.h"
#include "dpp_pbu.h"

#define DPP_MODULE_PATH DPP_PBU_PATH

namespace {

// Port p uses bit p & 31 of row p >> 5, so ports 0..118 cover rows 0..3.
constexpr u32 kRegPeakClr = 1711;
constexpr u32 kRegPortPtr = 519;
constexpr u32 kMaxPort = 118;
constexpr u32 kClrPorts = 118;  // ports 0..117
// A count above this, that is 16380 or more, reaches kThMax, the largest threshold the setters in
// dpp_pbu_reg.cpp accept.
constexpr u32 kExhausted = 16379;

}  // namespace

// Read-modify-write of a single bit, so the other 31 ports in the row keep their enables. Example:
// port 37 is row 1, bit 5.
extern "C" u32 dpp_pbu_peak_port_cnt_clr_set(u32 dev_id, u32 port, u32 en) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_RANGE(dev_id, en, 0, 1);
  u32 word = 0;
  DPP_REG_RD(dev_id, kRegPeakClr, port >> 5, &word);
  // en is already limited to 0 or 1, so shifting it cannot touch a neighbouring bit.
  word = (word & ~(u32{1} << (port & 31))) | (en << (port & 31));
  DPP_REG_WR(dev_id, kRegPeakClr, port >> 5, &word);
  return 0;
}

extern "C" u32 dpp_pbu_peak_port_cnt_clr_get(u32 dev_id, u32 port, u32 *en) {
  DPP_CHK_RANGE(dev_id, port, 0, kMaxPort);
  DPP_CHK_NULL(dev_id, en);
  u32 word = 0;
  DPP_REG_RD(dev_id, kRegPeakClr, port >> 5, &word);
  *en = (word >> (port & 31)) & 1u;
  return 0;
}

extern "C" u32 dpp_pbu_stat_cnt_para_get(u32 dev_id, DPP_PBU_STAT_CNT_PARA_T *para) {
  DPP_CHK_NULL(dev_id, para);
  u32 v[4] = {};
  // Registers 485..488 map to total, IDMA public, LIF public and MC total, in that order.
  for (u32 i = 0; i < 4; ++i) DPP_REG_RD(dev_id, 485 + i, 0, &v[i]);
  *para = DPP_PBU_STAT_CNT_PARA_T{v[0], v[1], v[2], v[3]};
  return 0;
}

extern "C" u32 dpp_pbu_stat_port_ptr_cnt_get(u32 dev_id, u32 port, DPP_PBU_PORT_PTR_CNT_T *cnt) {
  // port is not range-checked; it goes straight to the register layer as the row of 519.
  DPP_CHK_NULL(dev_id, cnt);
  u32 f[2] = {};
  DPP_REG_RD(dev_id, kRegPortPtr, port, f);
  *cnt = DPP_PBU_PORT_PTR_CNT_T{f[0], f[1]};
  return 0;
}

extern "C" u32 dpp_pbu_cnt_clr_all(u32 dev_id) {
  // The IDMA steps share the type-10 window with every PBU and ODMA transaction.
  const char *const fn = __func__;
  // Both IDMA steps run inside one hold of the shared window mutex, so no other PBU or ODMA window
  // transaction can slip between a command and its data.
  const u32 rc = nppu::locked(DPP_PBU_PATH, fn, dev_id, [&]() -> u32 {
    const u32 zero = 0;
    for (u32 mem = 0; mem <= 1; ++mem) {
      // Memories 0 and 1 each get a write command at index 0 followed by a zero data word.
      DPP_CALL_F(fn, dev_id, "dpp_idma_stat_ind_cmd_reg_set", dpp_idma_stat_ind_cmd_reg_set(dev_id, 0, mem, nppu::kOpWrite));
      DPP_CALL_F(fn, dev_id, "dpp_idma_stat_ind_data_reg_set", dpp_idma_stat_ind_data_reg_set(dev_id, &zero));
    }
    return 0;
  });
  if (rc != 0) return rc;
  // With read-clear mode at 1, the reads below are made only for their effect; their values are
  // thrown away.
  DPP_CALL(dev_id, "dpp_pbu_cnt_rdclr_mode_set", dpp_pbu_cnt_rdclr_mode_set(dev_id, 1));
  // Peak clear is enabled for ports 0..117 before the reads and disabled after them; port 118 is
  // left as it was.
  for (u32 port = 0; port < kClrPorts; ++port)
    DPP_CALL(dev_id, "dpp_pbu_peak_port_cnt_clr_set", dpp_pbu_peak_port_cnt_clr_set(dev_id, port, 1));
  for (u32 port = 0; port < kClrPorts; ++port) {
    DPP_PBU_PORT_PTR_CNT_T cnt{};
    u32 pub = 0;
    DPP_CALL(dev_id, "dpp_pbu_stat_port_ptr_cnt_get", dpp_pbu_stat_port_ptr_cnt_get(dev_id, port, &cnt));
    DPP_CALL(dev_id, "dpp_pbu_stat_port_public_ptr_cnt_get", dpp_pbu_stat_port_public_ptr_cnt_get(dev_id, port, &pub));
  }
  // Registers 520..535 are the sixteen pbu_stat_* counters of the get table.
  for (u32 reg = 520; reg <= 535; ++reg) {
    u32 v = 0;
    DPP_REG_RD(dev_id, reg, 0, &v);
  }
  // Both restore steps run only when every earlier step succeeded.
  DPP_CALL(dev_id, "dpp_pbu_cnt_rdclr_mode_set", dpp_pbu_cnt_rdclr_mode_set(dev_id, 0));
  for (u32 port = 0; port < kClrPorts; ++port)
    DPP_CALL(dev_id, "dpp_pbu_peak_port_cnt_clr_set", dpp_pbu_peak_port_cnt_clr_set(dev_id, port, 0));
  return 0;
}

extern "C" u32 dpp_pbu_ptr_rotate_get(u32 dev_id, u32 *flags, u32 *hit) {
  DPP_CHK_NULL(dev_id, flags);
  DPP_CHK_NULL(dev_id, hit);
  DPP_PBU_STAT_CNT_PARA_T para{};
  DPP_CALL(dev_id, "dpp_pbu_stat_cnt_para_get", dpp_pbu_stat_cnt_para_get(dev_id, &para));
  // Bit 0 marks the total pointer count and bit 1 the multicast total.
  if (para.pbu_ptr_total_cnt > kExhausted) {
    *flags |= 1;
    *hit = 1;
  }
  if (para.pbu_ptr_mc_total_cnt > kExhausted) {
    *flags |= 2;
    *hit = 1;
  }
  // Ports 0..118 are scanned, and only the first exhausted port is recorded.
  for (u32 port = 0; port <= kMaxPort; ++port) {
    DPP_PBU_PORT_PTR_CNT_T cnt{};
    DPP_CALL(dev_id, "dpp_pbu_stat_port_ptr_cnt_get", dpp_pbu_stat_port_ptr_cnt_get(dev_id, port, &cnt));
    if (cnt.cur_cnt > kExhausted) {
      *flags |= port << 8 | 4;
      *hit = 1;
      break;
    }
  }
  return 0;
}

extern "C" u32 dpp_pbu_ptr_rotate_keysig_get(u32 dev_id, u32, u32 *hit, u32 *flags) {
  DPP_CHK_NULL(dev_id, hit);
  DPP_CHK_NULL(dev_id, flags);
  // Local zeros meet the precondition of dpp_pbu_ptr_rotate_get, so stale caller values cannot
  // leak into the result.
  u32 f = 0, h = 0;
  DPP_CALL(dev_id, "dpp_pbu_ptr_rotate_get", dpp_pbu_ptr_rotate_get(dev_id, &f, &h));
  *hit = h != 0 ? 1 : 0;
  *flags = h != 0 ? f : 0;
  return 0;
}
