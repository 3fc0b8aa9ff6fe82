// A port's link: the two link tests, the read-back of the running
// configuration, link reports to the record, SyncE and the callbacks.
#include "spm_internal.h"

// Each row maps a speed bit and FEC bit, as stored in link_speed and link_fec, to a divider. The
// hardware is given the divider minus one; for example, speed 0x40 with FEC 0x4 writes 164.
const spm_div_row g_sds_recovery_div_para_table[15] = {
    {0x4, 0x1, 8},     {0x8, 0x1, 20},    {0x10, 0x1, 33},   {0x20, 0x1, 66},   {0x20, 0x2, 66},
    {0x40, 0x1, 165},  {0x40, 0x2, 165},  {0x40, 0x4, 165},  {0x200, 0x1, 66},  {0x200, 0x2, 66},
    {0x80, 0x8, 170},  {0x100, 0x8, 170}, {0x400, 0x1, 165}, {0x400, 0x4, 165}, {0x800, 0x8, 170},
};

namespace {

// Steps 1 to 3 of the link tests: PCS link, SerDes signal and CDR.
bool local_side_up(uint32_t phyport)
{
    uint32_t pcs = 0;
    // A failed read and a zero PCS status both end the test here, before any SerDes register is
    // read.
    if (CmdkPcsLaneLinkStatusGet(0, phyport, &pcs) != 0 || pcs == 0)
        return false;
    uint32_t rx = 0;
    // A failed read is forced to 0 so it fails the check below instead of passing on whatever the
    // driver left in rx.
    if (CmdkSerdesLaneGetRxStat(0, phyport, &rx) != 0)
        rx = 0;
    // Only the exact value 3 passes; every other value, including a failed read, makes the local
    // side count as down.
    if (rx != 3) {
        SPM_TRACE("phyport %u: pcs link cdr RxStat %x\n", phyport, rx);
        return false;
    }
    uint32_t cdr = 0;
    if (CmdkSerdesLaneGetCdrStatus(0, phyport, &cdr) != 0)
        cdr = 0;
    // As with RxStat, only the exact value 1 passes.
    if (cdr != 1) {
        SPM_TRACE("phyport %u: pcs link but cdr unLock %x\n", phyport, cdr);
        return false;
    }
    return true;
}

// With the hooks in spm_pannel.cpp reporting every port as plugged and free of rxlos, this test
// always passes.
bool optic_ok(uint32_t phyport)
{
    if (!is_opt_plugin(phyport)) {
        SPM_TRACE("---------phyport %u: opt not plugin\n", phyport);
        return false;
    }
    if (is_opt_rxlos(phyport)) {
        SPM_TRACE("---------phyport %u: opt rxlos\n", phyport);
        return false;
    }
    return true;
}

} // namespace

// The full link test runs the local PCS, SerDes and CDR checks, then the MAC interrupt status,
// then the optic, and stops at the first failure. Every failure returns 0 and prints nothing
// unless SPM_TRACE is on. A port with no MAC id counts as down.
int is_phyport_linkup(uint32_t phyport)
{
    if (!local_side_up(phyport))
        return 0;
    uint32_t mac = 0;
    if (phyport_to_macid(phyport, &mac) != 0)
        return 0;
    uint32_t st = CmdkMacIntStatusGet(0, mac);
    SPM_TRACE("phyport %u: mac_int_status %x\n", phyport, st);
    // A refused read answers the driver's error code, which is no status
    // word: it counts as a failed test, not as "no fault".
    if (st == L2SS_PARM_ERR || (st & 0x6000) != 0)
        return 0;
    return optic_ok(phyport) ? 1 : 0;
}

// This test skips the MAC status read, so a port whose MAC status has a 0x6000 bit set can pass
// here and still fail is_phyport_linkup.
int is_phyport_pcs_linkup(uint32_t phyport) { return local_side_up(phyport) && optic_ok(phyport) ? 1 : 0; }

// The outputs are written only after every read and conversion succeeds, so on -1 the caller's
// variables keep their old values.
int get_cur_cfg(uint32_t phyport, uint32_t *speed, uint8_t *fec, uint32_t *port_mode)
{
    spm_pannel_info &p = spm_port(phyport);
    uint32_t mac = 0, mac_speed = 0, mac_fec = 0, mode = 5;
    {
        // The lock covers only the MAC lookup and the two driver reads, so they see one
        // configuration; the format conversions run after it is released.
        std::lock_guard<spm_lock> g(p.cfg_lock);
        if (!spm_mac_of(__func__, __LINE__, phyport, &mac))
            return -1;
        uint32_t r = CmdkMacSpeedFecGet(0, mac, &mac_speed, &mac_fec);
        if (r != 0) {
            SPM_ERR("CmdkMacSpeedFecGet error, mac_id %u, ret %u\n", mac, r);
            return -1;
        }
        // phyport >> 2 is the quad of four lanes that holds the port; for example, lane 9 is in
        // quad 2.
        int32_t m = CmdkPcsPortModeGet(0, phyport >> 2, &mode);
        if (m != 0) {
            SPM_ERR("CmdkPcsPortModeGet error, phyport %u, ret %u\n", phyport, uint32_t(m));
            return -1;
        }
    }
    uint32_t s = 0;
    uint8_t f = 0;
    if (speed_cfg_cmdk_to_spm_format(mac_speed, &s) != 0) {
        SPM_ERR("speed_cfg_cmdk_to_spm_format error, ret %u\n", uint32_t(-1));
        return -1;
    }
    if (fec_cfg_cmdk_to_spm_format(mac_fec, &f) != 0) {
        SPM_ERR("fec_cfg_cmdk_to_spm_format error, ret %u\n", uint32_t(-1));
        return -1;
    }
    *speed = s;
    *fec = f;
    *port_mode = mode;
    return 0;
}

// The record is updated before SyncE and the callbacks run, because synce_port_chg_handle reads
// is_link_up, link_speed and link_fec from it. On link down, speed and FEC are stored as 0. If the
// read-back fails on link up, nothing is stored and neither SyncE nor any callback hears of the
// change.
int spm_port_link_chg_handle(uint32_t phyport, uint32_t link)
{
    spm_pannel_info &p = spm_port(phyport);
    uint8_t an = p.autoneg_en.load() ? 1 : 0;
    spm_link_info info{0, 0, 0, 0, 0, an};
    if (link != 0) {
        uint32_t speed = 0, mode = 0;
        uint8_t fec = 0;
        int r = get_cur_cfg(phyport, &speed, &fec, &mode);
        if (r != 0) {
            SPM_ERR("get_cur_cfg error, phyport %u, ret %d\n", phyport, r);
            return -1;
        }
        // The last field becomes 3 with auto-negotiation on and 0 with it off; on link down it
        // keeps the value an, which is 1 or 0.
        info = {0, speed, fec, SPM_DUPLEX_FULL, 1, uint8_t(an ? 3 : 0)};
    }
    p.link_speed.store(info.speed);
    p.link_fec.store(info.fec);
    p.is_link_up.store(link != 0 ? 1 : 0);
    SPM_INFO("phyport %u, link %u, speed 0x%x, fec 0x%x\n", phyport, info.link_info, info.speed, info.fec);
    synce_port_chg_handle(phyport);
    spm_port_link_chg_cb_proc(phyport, &info);
    return 0;
}

// Callbacks run in slot order, with cb_lock held while each one runs. A slot runs only if its
// enable flag is exactly 1 and its function is non-null when read under that lock. A callback's
// nonzero return is printed, and the loop goes on to the next slot.
void spm_port_link_chg_cb_proc(uint32_t phyport, spm_link_info *info)
{
    for (uint32_t i = 0; i < SPM_LINK_CB_NUM; ++i) {
        spm_link_chg_cb &cb = g_pannel_info.link_chg_cbs[i];
        if (cb.enable.load() != 1)
            continue;
        std::lock_guard<spm_lock> g(g_pannel_info.cb_lock);
        spm_link_chg_fn fn = cb.func.load();
        if (fn == nullptr)
            continue;
        int r = fn(phyport, info);
        if (r != 0)
            SPM_ERR("link_chg_cbs[%u] error, ret %u\n", i, uint32_t(r));
    }
}

// Start-up leaves the recovered-clock output gated off with the bypass mux at 0, printing the
// clock setup before and after; either driver error fails start-up.
int synce_init(void)
{
    CmdkSerdesRecoveryClkCfgShow(0);
    int r = CmdkSerdesRecoveryClkOutGateEnable(0, 0);
    if (r != 0) {
        SPM_ERR("CmdkSerdesRecoveryClkOutGateEnable error, ret %u\n", uint32_t(r));
        return -1;
    }
    r = CmdkSerdesRecoveryClkBypassMuxSel(0, 0);
    if (r != 0) {
        SPM_ERR("CmdkSerdesRecoveryClkBypassMuxSel error, ret %u\n", uint32_t(r));
        return -1;
    }
    CmdkSerdesRecoveryClkCfgShow(0);
    return 0;
}

// Only the port that the recovered-clock mux currently selects is acted on; every other port
// returns 0 and nothing is touched. On link up, the divider is written before the gate opens, so
// the output starts with the divider of the new link.
int synce_port_chg_handle(uint32_t phyport)
{
    uint32_t src = 0;
    int r = CmdkSerdesRecoveryClkMuxGet(0, &src);
    if (r != 0) {
        SPM_ERR("CmdkSerdesRecoveryClkMuxGet error, ret %u\n", uint32_t(r));
        return -1;
    }
    if (src != phyport || phyport >= SPM_LANE_NUM)
        return 0;
    const spm_pannel_info &p = spm_port(phyport);
    if (!p.is_link_up.load()) {
        r = CmdkSerdesRecoveryClkOutGateEnable(0, 0);
        if (r != 0) {
            SPM_ERR("CmdkSerdesRecoveryClkOutGateEnable disable error, ret %u\n", uint32_t(r));
            return -1;
        }
        return 0;
    }
    uint32_t speed = p.link_speed.load(), fec = p.link_fec.load();
    const spm_div_row *row = nullptr;
    for (const spm_div_row &d : g_sds_recovery_div_para_table) {
        if (d.speed == speed && d.fec == fec) {
            row = &d;
            break;
        }
    }
    // An unlisted speed and FEC pair leaves the gate as it was and returns -1, which
    // spm_port_link_chg_handle ignores.
    if (row == nullptr) {
        SPM_ERR("link_speed 0x%x, link_fec 0x%x get div_para error\n", speed, fec);
        return -1;
    }
    r = CmdkSerdesRecoveryClkDivParaCfg(0, row->div - 1);
    if (r != 0) {
        SPM_ERR("CmdkSerdesRecoveryClkDivParaCfg div_para %u error, ret %u\n", row->div - 1, uint32_t(r));
        return -1;
    }
    r = CmdkSerdesRecoveryClkOutGateEnable(0, 1);
    if (r != 0) {
        SPM_ERR("CmdkSerdesRecoveryClkOutGateEnable enable error, ret %u\n", uint32_t(r));
        return -1;
    }
    return 0;
}
