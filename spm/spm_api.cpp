// The port API by panel port: configuration requests recorded for the
// port's auto-negotiation thread, MAC-level settings applied at once, the
// link-change callback registry and the SyncE source.
#include "spm_internal.h"

#include <cstring>

namespace {

// The port checks of the API, each under the caller's name and line.
bool port_ok(const char *fn, int line, uint32_t phyport)
{
    // phyport is unsigned, so this single upper bound accepts exactly 0 to SPM_LANE_NUM - 1; every
    // later check indexes the port table and must come after it.
    if (phyport >= SPM_LANE_NUM) {
        printf("spm: [ERROR] [%s][%d] Parm Check Error, [%s]\n", fn, line, "phyport >= SPM_LANE_NUM");
        return false;
    }
    return true;
}

// Reads the valid flag through spm_port, which indexes by phyport, so it relies on port_ok having
// passed first; the macro users, state_get and qy_phyport_to_pnlid all keep that order.
bool port_valid(const char *fn, int line, uint32_t phyport)
{
    if (!spm_port(phyport).valid.load()) {
        printf("spm: [ERROR] [%s][%d] phyport not valid, phyport %u\n", fn, line, phyport);
        return false;
    }
    return true;
}

// text is the failed condition as printed, not an error code.
bool null_ok(const char *fn, int line, const void *p, const char *text)
{
    if (p == nullptr) {
        printf("spm: [ERROR] [%s][%d] Parm Check Error, [%s]\n", fn, line, text);
        return false;
    }
    return true;
}

// A failed MAC driver call's line; true when the call passed.
bool mac_call(const char *fn, int line, const char *call, uint32_t mac, uint32_t ret)
{
    // Driver calls report success as 0; any other value is printed unsigned with the MAC id, and
    // the bool lets callers chain the result with ! or ?:.
    if (ret != 0)
        printf("spm: [ERROR] [%s][%d] %s error, mac_id %u, ret %u\n", fn, line, call, mac, ret);
    return ret == 0;
}

// Each check macro expands to an if statement that returns -1 from the calling function, so they
// fit only functions returning int, and the caller writes the trailing semicolon; __func__ and
// __LINE__ put the caller's own name and line in the message.
#define SPM_CHECK_P(port)                                                                         \
    if (!port_ok(__func__, __LINE__, port))                                                       \
    return -1
#define SPM_CHECK_V(port)                                                                         \
    if (!port_valid(__func__, __LINE__, port))                                                    \
    return -1
#define SPM_CHECK_N(ptr, text)                                                                    \
    if (!null_ok(__func__, __LINE__, ptr, text))                                                  \
    return -1
// Fills mac from spm_mac_of and returns -1 from the caller when that lookup reports false.
#define SPM_CHECK_M(port, mac)                                                                    \
    if (!spm_mac_of(__func__, __LINE__, port, &mac))                                              \
    return -1
// Evaluates the driver call once and yields true for a 0 result, printing any other result with
// the MAC id.
#define SPM_MAC_CALL(call, mac, expr) mac_call(__func__, __LINE__, call, mac, (expr))

// Puts the port's request back to its starting point and restarts the link: every capable speed,
// no explicit FEC, port and auto-negotiation on, link reported down and the optic disabled. Both
// callers hold state_lock while this runs.
void link_down_and_reset_request(spm_pannel_info &p, uint32_t phyport)
{
    p.speed_cfg.store(p.speed_cap);
    // A zero FEC entry means no explicit choice to get_cfg_try: the search then uses the FEC
    // capability under auto-negotiation, otherwise the default FEC.
    for (uint8_t &f : p.fec_cfg)
        f = 0;
    p.port_en.store(1);
    p.autoneg_en.store(1);
    // cfg_flag 0 marks a new request: a running search breaks off at its next cfg_changed check,
    // and g_start starts the down-to-up time that search_verdict prints.
    p.cfg_flag.store(0);
    g_start[phyport] = spm_time_us();
    spm_port_link_chg_handle(phyport, 0);
    p.opt_init = 0;
    p.opt_reduction = 0;
    opt_disable(phyport);
}

// After a MAC setting changed while the link was reported up but is not up
// any more: the next search tries only the running configuration.
void recheck_after_change(spm_pannel_info &p, uint32_t phyport)
{
    // cfg_flag 2 is what search_verdict and phyport_autoneg store once the link came up; 3 makes
    // the next phyport_autoneg build its candidate set with get_cfg_try_from_cur. Callers release
    // cfg_lock before this takes state_lock.
    std::lock_guard<spm_lock> g(p.state_lock);
    if (!is_phyport_linkup(phyport) && p.cfg_flag.load() == 2)
        p.cfg_flag.store(3);
}

// Runs change() inside the MAC reconfiguration bracket; once the bracket is
// open it is closed on every path.
template <typename F> bool in_bracket(uint32_t phyport, F &&change)
{
    // saved carries what mac_cfg_step1 hands back into mac_cfg_step2; a failed step1 returns false
    // without running change().
    uint32_t saved = 0;
    if (mac_cfg_step1(phyport, &saved) != 0)
        return false;
    bool ok = change();
    // mac_cfg_step2 sits on the left of && so it runs even when change() failed; the result is
    // true only when both succeeded.
    return mac_cfg_step2(phyport, saved) == 0 && ok;
}

// Steps P, N, Z and V of a record getter, then fill() under the state lock.
template <typename T, typename F>
int state_get(const char *fn, int line, uint32_t phyport, T *out, const char *null_text, F &&fill)
{
    // The output is zeroed after the range and pointer checks but before the valid check, so an
    // invalid port returns -1 with an all-zero record, while a bad port number or a null pointer
    // leaves the memory untouched.
    if (!port_ok(fn, line, phyport) || !null_ok(fn, line, out, null_text))
        return -1;
    memset(out, 0, sizeof *out);
    if (!port_valid(fn, line, phyport))
        return -1;
    spm_pannel_info &p = spm_port(phyport);
    // fill() copies under state_lock, the lock the request setters and the link-state handling
    // also hold, so the fields it reads are taken together.
    std::lock_guard<spm_lock> g(p.state_lock);
    fill(p, *out);
    return 0;
}

} // namespace

// fec holds one entry per speed bit; entry i is printed against speed 1 << i, so entry 5 prints as
// speed 0x20.
void spm_print_fec_lines(const char *fn, int line, const uint8_t *fec)
{
    for (uint32_t i = 0; i < SPM_SPEED_BIT_NUM; ++i)
        printf("spm: [INFO]  [%s][%d] speed 0x%3lx, fec 0x%x\n", fn, line, 1ul << i, fec[i]);
}

// Resets the request under state_lock and configures the hardware at one speed with its default
// FEC, then restores MAC defaults after state_lock is released. A phyport_cfg failure is only
// logged; the return value is that of phyport_reset_default.
int spm_port_init(uint32_t phyport)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    {
        std::lock_guard<spm_lock> g(p.state_lock);
        link_down_and_reset_request(p, phyport);
        // speed_cfg was just set to speed_cap, so this picks the single capable speed bit at the
        // index get_last_bit returns.
        uint32_t speed = 1u << get_last_bit(p.speed_cfg.load());
        // phyport_cfg takes cfg_lock while state_lock is held; phyport_autoneg takes the two in
        // the same order, and the MAC setters release cfg_lock before taking state_lock.
        int r = phyport_cfg(phyport, speed, get_fec_dft(speed));
        if (r != 0)
            SPM_ERR("phyport_cfg phyport %u set speed %x error, ret %u\n", phyport, speed, uint32_t(r));
    }
    return phyport_reset_default(phyport);
}

// Same request reset as spm_port_init but without touching the hardware: reset_req asks the port's
// thread to run phyport_reset_default before its next search.
int agent_spm_port_init(uint32_t phyport)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    std::lock_guard<spm_lock> g(p.state_lock);
    link_down_and_reset_request(p, phyport);
    p.reset_req.store(1);
    return 0;
}

// Only the request changes here, any nonzero enable stored as 1; with port_en 0 the thread
// disables the MAC at its next cycle, and cfg_flag 0 breaks off a running search.
int spm_port_enable_set(uint32_t phyport, uint32_t enable)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    std::lock_guard<spm_lock> g(p.state_lock);
    p.port_en.store(enable != 0 ? 1 : 0);
    p.cfg_flag.store(0);
    g_start[phyport] = spm_time_us();
    return 0;
}

int spm_port_cap_get(uint32_t phyport, spm_port_cap *p_port_cap)
{
    return state_get(__func__, __LINE__, phyport, p_port_cap, "p_port_cap == NULL",
                     [](spm_pannel_info &p, spm_port_cap &cap) {
                         // Duplex is always reported full and pause as the fixed mask 0x7F; only
                         // speed and FEC come from the port.
                         cap.speed = p.speed_cap;
                         memcpy(cap.fec, p.fec_cap, sizeof cap.fec);
                         cap.duplex = SPM_DUPLEX_FULL;
                         cap.pause = 0x7F;
                     });
}

// Checks run as port range, pointer, duplex, then validity; an accepted request replaces speed,
// FEC, enable and auto-negotiation together and restarts the search.
int spm_port_cfg_set(uint32_t phyport, const spm_port_cfg *p_port_cfg)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(p_port_cfg, "p_port_cfg == NULL");
    if (p_port_cfg->req_duplex != SPM_DUPLEX_FULL) {
        SPM_PARM_ERR("p_port_cfg->req_duplex != SPM_DUPLEX_FULL");
        return -1;
    }
    SPM_INFO("phyport %u, phytype 0x%llx, speed 0x%x, duplex 0x%x, cfg 0x%x\n", phyport,
             static_cast<unsigned long long>(p_port_cfg->phytype), p_port_cfg->req_speed, p_port_cfg->req_duplex,
             p_port_cfg->cfg);
    spm_print_fec_lines(__func__, __LINE__, p_port_cfg->req_fec);
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    std::lock_guard<spm_lock> g(p.state_lock);
    // The requested speeds must be a subset of the capability: with speed_cap 0x7C a request of
    // 0xC0 leaves 0x80 outside and is refused.
    if ((p_port_cfg->req_speed & ~p.speed_cap) != 0) {
        SPM_ERR("req_speed not valid, req_speed 0x%x, cap_speed 0x%x\n", p_port_cfg->req_speed, p.speed_cap);
        return -1;
    }
    // Every entry is checked before anything is stored: a refused request
    // changes nothing.
    for (uint32_t i = 0; i < SPM_SPEED_BIT_NUM; ++i) {
        if ((p_port_cfg->req_fec[i] & ~p.fec_cap[i]) != 0) {
            SPM_ERR("speed 0x%lx req_fec not valid, req_fec 0x%x, cap_fec 0x%x\n", 1ul << i, p_port_cfg->req_fec[i],
                    p.fec_cap[i]);
            return -1;
        }
    }
    p.speed_cfg.store(p_port_cfg->req_speed);
    memcpy(p.fec_cfg, p_port_cfg->req_fec, sizeof p.fec_cfg);
    // cfg bit 0 enables the port and bit 1 auto-negotiation; higher bits are ignored. cfg 1
    // enables the port with auto-negotiation off, so zero FEC entries fall back to the default FEC
    // rather than the capability.
    p.port_en.store((p_port_cfg->cfg & 1) ? 1 : 0);
    p.autoneg_en.store((p_port_cfg->cfg & 2) ? 1 : 0);
    // As in spm_port_enable_set, cfg_flag 0 and a new g_start make the thread start over and time
    // the next link-up from this moment.
    p.cfg_flag.store(0);
    g_start[phyport] = spm_time_us();
    return 0;
}

int spm_port_cfg_get(uint32_t phyport, spm_port_cfg *p_port_cfg)
{
    return state_get(__func__, __LINE__, phyport, p_port_cfg, "p_port_cfg == NULL",
                     [](spm_pannel_info &p, spm_port_cfg &cfg) {
                         cfg.req_speed = p.speed_cfg.load();
                         memcpy(cfg.req_fec, p.fec_cfg, sizeof cfg.req_fec);
                         cfg.req_duplex = SPM_DUPLEX_FULL;
                         // Rebuilt from the same two bits spm_port_cfg_set reads, so a cfg of 7
                         // that was set reads back as 3.
                         cfg.cfg = (p.port_en.load() ? 1u : 0u) | (p.autoneg_en.load() ? 2u : 0u);
                     });
}

int spm_port_link_get(uint32_t phyport, spm_link_info *p_link_info)
{
    return state_get(__func__, __LINE__, phyport, p_link_info, "p_link_info == NULL",
                     [](spm_pannel_info &p, spm_link_info &li) {
                         // With the link reported up the whole record is rebuilt, its last field 3
                         // under auto-negotiation; with it down only an_info is written, 1 under
                         // auto-negotiation, and every other field stays zero from state_get.
                         bool an = p.autoneg_en.load() != 0;
                         if (p.is_link_up.load())
                             li = {0, p.link_speed.load(), p.link_fec.load(), SPM_DUPLEX_FULL, 1, uint8_t(an ? 3 : 0)};
                         else
                             li.an_info = an ? 1 : 0;
                     });
}

// Read-modify-write under cfg_lock: the current MAC record is read so fields this call does not
// set keep their hardware values, fc_mode is converted into it, and only the write runs inside the
// reconfiguration bracket.
int spm_port_flow_ctrl_set(uint32_t phyport, const spm_fc_parm *p_fc_parm)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(p_fc_parm, "p_fc_parm == NULL");
    const uint16_t *t = p_fc_parm->pause_time;
    SPM_INFO("phyport %u, fc_mode 0x%x, send_xon 0x%x, fwd_pause_frame 0x%x, avoid_dead_lock 0x%x, pause_time "
             "%u|%u|%u|%u|%u|%u|%u|%u\n",
             phyport, p_fc_parm->fc_mode, p_fc_parm->send_xon, p_fc_parm->fwd_pause_frame, p_fc_parm->avoid_dead_lock,
             t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    {
        std::lock_guard<spm_lock> g(p.cfg_lock);
        uint32_t mac = 0;
        SPM_CHECK_M(phyport, mac);
        T_CMDK_MAC_FLOW_CTL fc{};
        if (!SPM_MAC_CALL("CmdkMacFlowCtrlGet", mac, CmdkMacFlowCtrlGet(0, mac, &fc)))
            return -1;
        if (fc_cfg_spm_to_cmdk_format(p_fc_parm->fc_mode, &fc) != 0) {
            SPM_ERR("fc_cfg_spm_to_cmdk_format error, ret %u\n", uint32_t(-1));
            return -1;
        }
        fc.ucSendXon = p_fc_parm->send_xon;
        fc.ucFwdPauseFrame = p_fc_parm->fwd_pause_frame;
        fc.ucAvoidDeadLock = p_fc_parm->avoid_dead_lock;
        memcpy(fc.usPauseTime, p_fc_parm->pause_time, sizeof fc.usPauseTime);
        if (!in_bracket(phyport, [&] { return SPM_MAC_CALL("CmdkMacFlowCtrlSet", mac, CmdkMacFlowCtrlSet(0, mac, &fc)); }))
            return -1;
    }
    // Reached only when the write succeeded; if the link dropped during the change, the next
    // search tries only the running configuration.
    recheck_after_change(p, phyport);
    return 0;
}

int spm_port_flow_ctrl_get(uint32_t phyport, spm_fc_parm *p_fc_parm)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(p_fc_parm, "p_fc_parm == NULL");
    // Zeroed before the validity check, so an invalid port returns -1 with an all-zero record.
    memset(p_fc_parm, 0, sizeof *p_fc_parm);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    T_CMDK_MAC_FLOW_CTL fc{};
    if (!SPM_MAC_CALL("CmdkMacFlowCtrlGet", mac, CmdkMacFlowCtrlGet(0, mac, &fc)))
        return -1;
    uint8_t mode = 0;
    if (fc_cfg_cmdk_to_spm_format(&fc, &mode) != 0) {
        SPM_ERR("fc_cfg_cmdk_to_spm_format error, ret %u\n", uint32_t(-1));
        return -1;
    }
    p_fc_parm->fc_mode = mode;
    p_fc_parm->send_xon = fc.ucSendXon;
    p_fc_parm->fwd_pause_frame = fc.ucFwdPauseFrame;
    p_fc_parm->avoid_dead_lock = fc.ucAvoidDeadLock;
    memcpy(p_fc_parm->pause_time, fc.usPauseTime, sizeof p_fc_parm->pause_time);
    return 0;
}

// The MAC id is looked up before cfg_lock is taken; a driver failure prints the port but not the
// driver's return value.
int spm_port_mac_addr_set(uint32_t phyport, const uint8_t *pucMacAddr)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(pucMacAddr, "pucMacAddr == NULL");
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    if (CmdkMacReplaceSmacSet(0, mac, pucMacAddr) != 0) {
        SPM_ERR("spm_port_mac_addr_set error, phyport %u\n", phyport);
        return -1;
    }
    return 0;
}

int spm_port_mac_stats_get(uint32_t phyport, uint64_t *p_stats)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(p_stats, "p_stats == NULL");
    // All SPM_MAC_STATS_NUM entries are zeroed before the validity check, so any later failure
    // returns -1 with zeros.
    memset(p_stats, 0, SPM_MAC_STATS_NUM * sizeof *p_stats);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    T_CMDK_MAC_CNT cnt{};
    if (!SPM_MAC_CALL("CmdkMacCntGet", mac, CmdkMacCntGet(0, mac, &cnt)))
        return -1;
    // The assert ties the size of the driver's counter record to the caller's array; receive
    // counters fill entries from 0 and transmit counters start at MAC_HW_CNT_NUM.
    static_assert(sizeof cnt == SPM_MAC_STATS_NUM * sizeof(uint64_t), "48 counters");
    memcpy(p_stats, cnt.auddRxCnt, sizeof cnt.auddRxCnt);
    memcpy(p_stats + MAC_HW_CNT_NUM, cnt.auddTxCnt, sizeof cnt.auddTxCnt);
    return 0;
}

int spm_port_mac_stats_clr(uint32_t phyport)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    return SPM_MAC_CALL("CmdkMacCntClr", mac, CmdkMacCntClr(0, mac)) ? 0 : -1;
}

int spm_port_loopback_set(uint32_t phyport, uint32_t mode)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    // The mode is passed through as given; phyport_reset_default uses mode 0.
    int32_t r = spm_pcs_loopback_set(phyport, mode);
    if (r != 0) {
        SPM_ERR("CmdkPcsLaneLoopBackSet error, phyport %u, ret %u\n", phyport, uint32_t(r));
        return -1;
    }
    return 0;
}

int spm_port_mru_set(uint32_t phyport, uint32_t len)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    // The same length is passed as both size arguments, as phyport_reset_default does with 0x3FFF.
    return SPM_MAC_CALL("CmdkMacMaxFrameSet", mac, CmdkMacMaxFrameSet(0, mac, len, len)) ? 0 : -1;
}

int spm_port_tstamp_enable_set(uint32_t phyport, uint32_t rx_en, uint32_t tx_en)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    T_CMDK_MAC_PTP1588_CTL ptp{};
    // Read-modify-write: only the two enable flags change, each narrowed to 8 bits, so 1 stays 1
    // but 0x100 is stored as 0.
    if (!SPM_MAC_CALL("CmdkMacPtp1588Get", mac, CmdkMacPtp1588Get(0, mac, &ptp)))
        return -1;
    ptp.b1588RxEn = uint8_t(rx_en);
    ptp.b1588TxEn = uint8_t(tx_en);
    return SPM_MAC_CALL("CmdkMacPtp1588Ctl", mac, CmdkMacPtp1588Ctl(0, mac, &ptp)) ? 0 : -1;
}

namespace {

// The MAC's 1588 record under the port's cfg_lock.
int ptp_get(const char *fn, int line, uint32_t phyport, T_CMDK_MAC_PTP1588_CTL *ptp)
{
    // The MAC id is looked up before cfg_lock is taken; only the driver read runs under the lock.
    uint32_t mac = 0;
    if (!spm_mac_of(fn, line, phyport, &mac))
        return -1;
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    return mac_call(fn, line, "CmdkMacPtp1588Get", mac, CmdkMacPtp1588Get(0, mac, ptp)) ? 0 : -1;
}

} // namespace

int spm_port_tstamp_enable_get(uint32_t phyport, uint32_t *rx_en, uint32_t *tx_en)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(rx_en, "p_rx_en == NULL");
    SPM_CHECK_N(tx_en, "p_tx_en == NULL");
    SPM_CHECK_V(phyport);
    T_CMDK_MAC_PTP1588_CTL ptp{};
    // The outputs are written only after a successful read; on any failure they keep their old
    // contents.
    if (ptp_get(__func__, __LINE__, phyport, &ptp) != 0)
        return -1;
    *rx_en = ptp.b1588RxEn;
    *tx_en = ptp.b1588TxEn;
    return 0;
}

int spm_port_tstamp_mode_get(uint32_t phyport, uint32_t *rx_mode, uint32_t *tx_mode)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(rx_mode, "p_rx_mode == NULL");
    SPM_CHECK_N(tx_mode, "p_tx_mode == NULL");
    SPM_CHECK_V(phyport);
    T_CMDK_MAC_PTP1588_CTL ptp{};
    if (ptp_get(__func__, __LINE__, phyport, &ptp) != 0)
        return -1;
    *rx_mode = ptp.eAmTsRxMode;
    *tx_mode = ptp.eAmTsTxMode;
    return 0;
}

int spm_port_tstamp_mode_set(uint32_t phyport, uint32_t mac_type, uint32_t rx_mode, uint32_t tx_mode)
{
    SPM_CHECK_P(phyport);
    // mac_type indexes the two stored mode pairs in tstamp_mode, so it must be below
    // e_SPM_MAC_TYPE_NUM.
    if (mac_type >= e_SPM_MAC_TYPE_NUM) {
        SPM_PARM_ERR("mac_type >= e_SPM_MAC_TYPE_NUM");
        return -1;
    }
    SPM_CHECK_V(phyport);
    spm_pannel_info &p = spm_port(phyport);
    {
        std::lock_guard<spm_lock> g(p.cfg_lock);
        // The pair is stored before the MAC lookup, so phyport_reset_default can reapply it even
        // when this call returns early or fails afterwards; index 0 is receive, 1 transmit.
        p.tstamp_mode[mac_type][0] = uint8_t(rx_mode);
        p.tstamp_mode[mac_type][1] = uint8_t(tx_mode);
        uint32_t mac = 0;
        SPM_CHECK_M(phyport, mac);
        // Bit 0x10000 of the MAC id gives its type: for mac 0x10003 the type is 1, so a call with
        // mac_type 0 only records the pair and returns 0 without touching hardware.
        if (((mac & 0x10000u) ? 1u : 0u) != mac_type)
            return 0;
        T_CMDK_MAC_PTP1588_CTL ptp{};
        if (!SPM_MAC_CALL("CmdkMacPtp1588Get", mac, CmdkMacPtp1588Get(0, mac, &ptp)))
            return -1;
        ptp.eAmTsRxMode = rx_mode;
        ptp.eAmTsTxMode = tx_mode;
        if (!in_bracket(phyport, [&] { return SPM_MAC_CALL("CmdkMacPtp1588Ctl", mac, CmdkMacPtp1588Ctl(0, mac, &ptp)); }))
            return -1;
    }
    recheck_after_change(p, phyport);
    return 0;
}

int spm_port_delay_time_get(uint32_t phyport, uint64_t *min_delay, uint64_t *max_delay)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(min_delay, "p_min_delay == NULL");
    SPM_CHECK_N(max_delay, "p_max_delay == NULL");
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    // Both pointers are passed straight to the driver.
    return SPM_MAC_CALL("CmdkMacDelayTimeGet", mac, CmdkMacDelayTimeGet(0, mac, min_delay, max_delay)) ? 0 : -1;
}

int spm_port_delay_time_clr(uint32_t phyport)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    uint32_t mac = 0;
    SPM_CHECK_M(phyport, mac);
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    return SPM_MAC_CALL("CmdkMacDelayTimeClr", mac, CmdkMacDelayTimeClr(0, mac)) ? 0 : -1;
}

int spm_port_link_chg_cb_register(spm_link_chg_fn func)
{
    SPM_CHECK_N(reinterpret_cast<const void *>(func), "cb == NULL");
    std::lock_guard<spm_lock> g(g_pannel_info.cb_lock);
    // Takes the first slot with enable 0 and no function; registering the same function twice uses
    // two slots, and a full table returns -1.
    for (spm_link_chg_cb &cb : g_pannel_info.link_chg_cbs) {
        if (cb.enable.load() == 0 && cb.func.load() == nullptr) {
            // func is stored before enable is set, so a reader that loads enable 1 and then func
            // finds the function in place.
            cb.func.store(func);
            cb.enable.store(1);
            return 0;
        }
    }
    SPM_ERR("no space for new cb func\n");
    return -1;
}

int spm_port_link_chg_cb_unregister(spm_link_chg_fn func)
{
    SPM_CHECK_N(reinterpret_cast<const void *>(func), "cb == NULL");
    std::lock_guard<spm_lock> g(g_pannel_info.cb_lock);
    // Only the first enabled slot holding func is cleared, so a function registered twice needs
    // two calls; enable is cleared before func.
    for (spm_link_chg_cb &cb : g_pannel_info.link_chg_cbs) {
        if (cb.enable.load() == 1 && cb.func.load() == func) {
            cb.enable.store(0);
            cb.func.store(nullptr);
            return 0;
        }
    }
    SPM_ERR("can not found cb func\n");
    return -1;
}

int spm_synce_recovery_port_select(uint32_t phyport)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_V(phyport);
    std::lock_guard<spm_lock> g(spm_port(phyport).state_lock);
    // All three steps run even after a failure; their results are ORed, so a nonzero return says
    // at least one failed but not which one or with what code.
    int r = CmdkSerdesRecoveryClkOutGateEnable(0, 0);
    r |= CmdkSerdesRecoveryClkMuxSel(0, phyport);
    r |= synce_port_chg_handle(phyport);
    return r;
}

int qy_phyport_to_pnlid(uint8_t phyport, uint8_t *pnlid)
{
    SPM_CHECK_P(phyport);
    SPM_CHECK_N(pnlid, "pnlid == NULL");
    // The validity failure is printed with its own message rather than through SPM_CHECK_V.
    if (!spm_port(phyport).valid.load()) {
        SPM_ERR("phyport %u invalid\n", phyport);
        return -1;
    }
    *pnlid = spm_port(phyport).pannel_id;
    return 0;
}
