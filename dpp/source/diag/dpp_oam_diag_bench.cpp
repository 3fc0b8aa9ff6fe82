// OAM diagnostics: the test bench on device 0 (PKTRX ports and tables, PBU
// thresholds, TRPG packet enables, OAM interrupts and global enables).
#include <initializer_list>
#include <utility>

#include "dpp_blk_drv.h"
#include "dpp_oam.h"
#include "dpp_oam_diag.h"
#include "dpp_oam_diag_internal.h"
#include "dpp_nppu_diag.h"

using namespace dpp_oam_diag;

namespace {

constexpr u32 kDev = 0;
constexpr u32 kDefaultThreshold = 1024;
constexpr u32 kPanelPorts = 10;
constexpr u32 kFcModeBench = 2;


// The bench traces without a device and stops at the first failure.
#define BENCH(callee, expr) \
  if (u32 rc_ = (expr)) return fail_nodev(__LINE__, "diag_dpp_temp_init", (callee), rc_)

u32 phy_table(u32 port, u32 decode_type) {
  BENCH("diag_dpp_pktrx_phy_table_set_1", diag_dpp_pktrx_phy_table_set_1(kDev, port, 1, 0, 0, decode_type, 0, 0, 0));
  return 0;
}

u32 fc_mode(u32 port) {
  BENCH("dpp_pktrx_port_fc_mode_set", dpp_pktrx_port_fc_mode_set(kDev, port, kFcModeBench));
  return 0;
}

// Every COS threshold of the port's IDMA is t * 8: the module wants them
// non-decreasing, so one value serves all eight.
u32 pbu_thresholds(u32 port, u32 t) {
  BENCH("diag_dpp_pbu_port_th_set_2", diag_dpp_pbu_port_th_set_2(kDev, port, t, t, t));
  const u32 c = t * 8;
  BENCH("diag_dpp_pbu_port_th_set_1", diag_dpp_pbu_port_th_set_1(kDev, port, c, c, c, c, c, c, c, c));
  return 0;
}

}  // namespace

extern "C" u32 diag_dpp_temp_init(u32 threshold) {
  BENCH("dpp_oam_int_open", dpp_oam_int_open(kDev));
  BENCH("diag_dpp_oam_global_en_set", diag_dpp_oam_global_en_set(kDev, 1, 1, 1, 1, 1, 1));
  BENCH("diag_dpp_pktrx_analogport_en_set", diag_dpp_pktrx_analogport_en_set(kDev, 1, 1));
  BENCH("diag_dpp_pktrx_all_port_en_set", diag_dpp_pktrx_all_port_en_set(kDev, 0, 118, 1));
  for (u32 port = 0; port < kPanelPorts; ++port) {
    if (u32 rc = phy_table(port, 0)) return rc;
    if (u32 rc = fc_mode(port)) return rc;
  }
  for (const auto &[port, decode] : {std::pair<u32, u32>{118, 5}, {114, 2}, {113, 3}})
    if (u32 rc = phy_table(port, decode)) return rc;
  for (u32 port : {113u, 114u, 118u})
    if (u32 rc = fc_mode(port)) return rc;
  const u32 t = threshold != 0 ? threshold : kDefaultThreshold;
  for (u32 port = 0; port < kPanelPorts; ++port) {
    if (u32 rc = pbu_thresholds(port, t)) return rc;
    BENCH("dpp_trpg_port_packet_en_set", dpp_trpg_port_packet_en_set(kDev, port, 1));
  }
  for (u32 port : {114u, 113u, 24u, 25u, 26u})
    if (u32 rc = pbu_thresholds(port, t)) return rc;
  return 0;
}
