// Per-port auto-negotiation: a search over speed and FEC candidates from the
// fastest down, the fast link-down detection, and the port reconfiguration
// and reset operations the search uses. Each valid port has one thread.
#include "pub_user.h"
#include "qy_platform.h"
#include "spm_internal.h"

#include <random>

// Each row pairs one speed bit with one FEC bit, and a row's index is its bit in the candidate
// sets. run_search starts at the highest set bit and walks down, so later rows are tried first: of
// rows 3 and 4, both speed 0x20, row 4 with FEC 0x1 is tried before row 3 with FEC 0x2.
const spm_prio_row g_speed_fec_prio_table[15] = {
    {0x4, 0x1},  {0x8, 0x1},  {0x10, 0x1}, {0x20, 0x2},  {0x20, 0x1},  {0x40, 0x1},  {0x40, 0x2},  {0x40, 0x4},
    {0x200, 0x2}, {0x200, 0x1}, {0x80, 0x8}, {0x100, 0x8}, {0x400, 0x1}, {0x400, 0x4}, {0x800, 0x8},
};

// Microsecond stamps per port: g_start is set when a request or a link loss starts the clock, and
// search_verdict stores g_end and the difference once the link comes up.
uint64_t g_start[SPM_LANE_NUM];
uint64_t g_end[SPM_LANE_NUM];
uint64_t g_diff_time[SPM_LANE_NUM];
// Counts cycles that found the PCS up without a full link; cleared on full link-up or
// reconfiguration, and above kLocalLinkMax it forces a reconfiguration and a search over the
// running configuration only.
uint32_t g_autoneg_local_link_cnt[SPM_LANE_NUM];
// Set to 1 once phyport_linkdown_detect has passed a loss to spm_port_link_chg_cb_proc; while set,
// phyport_autoneg reports a link it finds up again even when is_link_up reads 1.
std::atomic<uint32_t> g_autoneg_linkdown_detect_status[SPM_LANE_NUM];

namespace {

// After a search starts, the next five cycles that reach the hold-off check only count it down; a
// break-off clears it so the next cycle searches.
constexpr uint8_t kHoldoff = 5;
constexpr uint32_t kLocalLinkMax = 9;
// Set by spm_autoneg_stop: every port's thread ends at its next check.
std::atomic<bool> g_stop{false};
// Threads alive: incremented before a thread starts and decremented as it ends, so
// spm_autoneg_stop_threads can wait for zero.
std::atomic<uint32_t> g_running{0};

// Each thread has its own generator; spm_rand_seed reseeds it with the port number plus one, so
// port 0 gets seed 1 and port 3 seed 4.
thread_local std::minstd_rand t_rand{1};

bool bypassed(uint32_t phyport) { return g_autoneg_bypass[phyport].load() != 0 || g_stop.load(); }

} // namespace

uint64_t spm_time_us(void) { return qyp_now_ns() / 1000u; }
void spm_rand_seed(uint32_t seed) { t_rand.seed(seed + 1); }
uint32_t spm_rand(void) { return uint32_t(t_rand()); }

// Base wait plus 0 to 99 of random jitter, with its own base for 200G: a base of 500 gives a value
// from 500 to 599.
uint32_t get_linkup_wait_time(uint32_t speed)
{
    uint32_t base = speed == SPM_SPEED_200G_4X ? g_linkup_wait_time_200G.load() : g_linkup_wait_time.load();
    return spm_rand() % 100 + base;
}

uint32_t get_sds_adapt_cnt(uint32_t speed)
{
    return speed == SPM_SPEED_200G_4X ? g_sds_adapt_cnt_200G.load() : g_sds_adapt_cnt.load();
}

// Builds the candidate set: one bit per table row whose speed is both configured and allowed by
// the optic, and whose FEC is allowed for that speed. With speeds 0x40 and an FEC entry of 0x2 for
// that speed, rows 5 to 7 match on speed but only row 6 on FEC, giving 0x40.
uint32_t get_cfg_try(uint32_t phyport, uint32_t opt_speed)
{
    const spm_pannel_info &p = spm_port(phyport);
    uint32_t speed_cfg = p.speed_cfg.load();
    uint32_t speeds = get_opt_speed_cap(phyport, opt_speed) & speed_cfg;
    // An optic that allows none of the configured speeds falls back to the configuration alone
    // rather than an empty set.
    if (speeds == 0) {
        SPM_TRACE("warnning speed_try is 0,port->speed_cfg:0x%x\n", speed_cfg);
        speeds = speed_cfg;
    }
    uint32_t set = 0;
    for (uint32_t r = 0; r < 15; ++r) {
        uint32_t s = g_speed_fec_prio_table[r].speed, f = g_speed_fec_prio_table[r].fec;
        uint32_t b = get_first_bit(s);
        // b is the bit index of the row's single speed bit, the index fec_cfg uses; a zero entry
        // means the capability under auto-negotiation and the default FEC otherwise.
        uint32_t allowed = p.fec_cfg[b] != 0 ? p.fec_cfg[b] : (p.autoneg_en.load() ? get_fec_cap(s) : get_fec_dft(s));
        if ((speeds & s) && (allowed & f))
            set |= 1u << r;
    }
    return set;
}

namespace {

// The running configuration; a failed read-back prints the caller's line.
bool cur_cfg(const char *fn, int line, uint32_t phyport, uint32_t *speed, uint8_t *fec, uint32_t *mode)
{
    int r = get_cur_cfg(phyport, speed, fec, mode);
    if (r != 0)
        printf("spm: [ERROR] [%s][%d] get_cur_cfg error, phyport %u, ret %u\n", fn, line, phyport, uint32_t(r));
    return r == 0;
}

} // namespace

// The set holds only the first row matching the running speed and FEC; a failed read yields row 0
// alone and no matching row yields 0.
uint32_t get_cfg_try_from_cur(uint32_t phyport)
{
    uint32_t speed = 0, mode = 0;
    uint8_t fec = 0;
    if (!cur_cfg(__func__, __LINE__, phyport, &speed, &fec, &mode))
        return 1;
    for (uint32_t i = 0; i < 15; ++i)
        if ((g_speed_fec_prio_table[i].speed & speed) && (g_speed_fec_prio_table[i].fec & fec))
            return 1u << i;
    return 0;
}

// Returns 1 when the running speed, FEC or port mode differs, and also when it cannot be read, so
// try_candidate then reconfigures.
int is_cfg_chg(uint32_t phyport, uint32_t speed, uint32_t fec, uint32_t port_mode)
{
    uint32_t cs = 0, cm = 0;
    uint8_t cf = 0;
    if (!cur_cfg(__func__, __LINE__, phyport, &cs, &cf, &cm))
        return 1;
    return cs == speed && cf == fec && cm == port_mode ? 0 : 1;
}

// Checks range and validity itself, since both the API and the search call it; the port mode
// follows from the speed.
int phyport_cfg(uint32_t phyport, uint32_t speed, uint32_t fec)
{
    if (phyport >= SPM_LANE_NUM || !spm_port(phyport).valid.load())
        return -1;
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    return spm_port_cfg_tiny(phyport, speed, fec, get_portmode(speed));
}

// Restores MAC defaults: time-stamp modes for both MAC types, loopback off, then inside the
// reconfiguration bracket a maximum frame of 0x3FFF, flow control off with every pause time
// 0xFFFF, and 1588 on with the stored modes of this MAC's type. The first failing driver call
// skips the rest; -1 also comes from a failed bracket close.
int phyport_reset_default(uint32_t phyport)
{
    spm_pannel_info &p = spm_port(phyport);
    std::lock_guard<spm_lock> g(p.cfg_lock);
    // These defaults overwrite the modes spm_port_tstamp_mode_set recorded: type 0 gets 0 and 0,
    // type 1 gets 0 for receive and 3 for transmit.
    p.tstamp_mode[0][0] = 0;
    p.tstamp_mode[0][1] = 0;
    p.tstamp_mode[1][0] = 0;
    p.tstamp_mode[1][1] = 3;
    int32_t pr = spm_pcs_loopback_set(phyport, 0);
    if (pr != 0) {
        SPM_ERR("CmdkPcsLaneLoopBackSet error, phyport %u, ret %u\n", phyport, uint32_t(pr));
        return -1;
    }
    uint32_t mac = 0;
    if (!spm_mac_of(__func__, __LINE__, phyport, &mac))
        return -1;
    uint32_t saved = 0;
    if (mac_cfg_step1(phyport, &saved) != 0) {
        SPM_ERR("mac_cfg_step1 error, phyport %u, ret %u\n", phyport, uint32_t(-1));
        return -1;
    }
    bool ok = false;
    uint32_t r = CmdkMacMaxFrameSet(0, mac, 0x3FFF, 0x3FFF);
    T_CMDK_MAC_FLOW_CTL fc{};
    if (r != 0) {
        SPM_ERR("CmdkMacMaxFrameSet error, mac_id %u, ret %u\n", mac, r);
    } else if ((r = CmdkMacFlowCtrlGet(0, mac, &fc)) != 0) {
        SPM_ERR("CmdkMacFlowCtrlGet error, mac_id %u, ret %u\n", mac, r);
    } else {
        fc.ucRxFcMode = fc.ucTxFcMode = 0;
        fc.ucSendXon = fc.ucFwdPauseFrame = fc.ucAvoidDeadLock = 0;
        for (uint16_t &t : fc.usPauseTime)
            t = 0xFFFF;
        const uint8_t *ts = p.tstamp_mode[(mac & 0x10000u) ? 1 : 0];
        // ts[0] and ts[1] are the receive and transmit modes, in the order
        // spm_port_tstamp_mode_set stores them.
        T_CMDK_MAC_PTP1588_CTL ptp{1, 1, ts[0], ts[1]};
        if ((r = CmdkMacFlowCtrlSet(0, mac, &fc)) != 0)
            SPM_ERR("CmdkMacFlowCtrlSet error, mac_id %u, ret %u\n", mac, r);
        else if ((r = CmdkMacPtp1588Ctl(0, mac, &ptp)) != 0)
            SPM_ERR("CmdkMacPtp1588Ctl error, mac_id %u, ret %u\n", mac, r);
        else
            ok = true;
    }
    // The bracket is closed on every path once it was opened, so the MAC is
    // never left disabled with its clocks in reset.
    if (mac_cfg_step2(phyport, saved) != 0) {
        SPM_ERR("mac_cfg_step2 error, phyport %u, ret %u\n", phyport, uint32_t(-1));
        return -1;
    }
    return ok ? 0 : -1;
}

// Any failure reads as disabled, so phyport_autoneg then skips phyport_disable.
int is_phyport_enable(uint32_t phyport)
{
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    uint32_t mac = 0;
    if (!spm_mac_of(__func__, __LINE__, phyport, &mac))
        return 0;
    uint32_t en = 0;
    uint32_t r = CmdkMacEnableGet(0, mac, &en);
    if (r != 0) {
        SPM_ERR("CmdkMacEnableGet error, mac_id %u, ret %u\n", mac, r);
        return 0;
    }
    return en ? 1 : 0;
}

// Shuts down MAC, PCS lane and serdes in that order and stops at the first failure, leaving the
// later stages as they were.
int phyport_disable(uint32_t phyport)
{
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    uint32_t mac = 0;
    if (!spm_mac_of(__func__, __LINE__, phyport, &mac))
        return -1;
    uint32_t r = CmdkMacEnableSet(0, mac, 0);
    if (r != 0) {
        SPM_ERR("CmdkMacEnableSet error, mac_id %u, ret %u\n", mac, r);
        return -1;
    }
    int32_t p = spm_pcs_lane_disable(phyport);
    if (p != 0) {
        SPM_ERR("CmdkPcsLaneDisable error, phyport %u, ret %u\n", phyport, uint32_t(p));
        return -1;
    }
    int s = cmdk_port_sds_shutdown(phyport);
    if (s != 0) {
        SPM_ERR("cmdk_port_sds_shutdown error, phyport %u, ret %u\n", phyport, uint32_t(s));
        return -1;
    }
    return 0;
}

void phyport_rx_adapt_when_linkdown(uint32_t phyport)
{
    std::lock_guard<spm_lock> g(spm_port(phyport).cfg_lock);
    spm_port_sds_rx_adapt(phyport);
}

// Called while the link is up and settled; does nothing.
void phyport_rx_adapt_when_linkup(uint32_t) {}

// Runs twice per thread loop so a loss reaches the callbacks between cycles. It acts only on a
// valid, enabled, unbypassed port whose link is reported up, passes a down record to
// spm_port_link_chg_cb_proc, and flags the loss for phyport_autoneg.
void phyport_linkdown_detect(uint32_t phyport)
{
    spm_pannel_info &p = spm_port(phyport);
    if (bypassed(phyport) || !p.valid.load() || !p.port_en.load() || p.is_link_up.load() != 1)
        return;
    if (is_phyport_linkup(phyport))
        return;
    spm_link_info info{0, 0, 0, 0, 0, uint8_t(p.autoneg_en.load() ? 1 : 0)};
    spm_port_link_chg_cb_proc(phyport, &info);
    g_autoneg_linkdown_detect_status[phyport].store(1);
}

namespace {

// A break-off clears the hold-off, so that the next cycle searches at once,
// and traces its reason under the caller's name and line.
bool break_off(const char *fn, int line, spm_pannel_info &p, uint32_t phyport, const char *why)
{
    // Always returns true, so the check functions can return it directly as their verdict.
    p.autoneg_holdoff.store(0);
    if (g_dbg_print.load() != 0)
        printf("spm: [INFO]  [%s][%d] phyport %u: %s\n", fn, line, phyport, why);
    return true;
}

bool cfg_changed(const char *fn, int line, spm_pannel_info &p, uint32_t phyport)
{
    // cfg_flag 0 means an API call stored a new request since the search began.
    return p.cfg_flag.load() == 0 && break_off(fn, line, p, phyport, "cfg chg, break autoneg");
}

bool optic_lost(const char *fn, int line, spm_pannel_info &p, uint32_t phyport)
{
    if (!is_opt_plugin(phyport))
        return break_off(fn, line, p, phyport, "opt not plugin");
    if (is_opt_rxlos(phyport))
        return break_off(fn, line, p, phyport, "opt rx los");
    return false;
}

// The search's break-off checks; true when the search must stop.
bool search_broken(spm_pannel_info &p, uint32_t phyport)
{
    // A new request is checked before the optic, so it is the reason traced when both apply.
    return cfg_changed(__func__, __LINE__, p, phyport) || optic_lost(__func__, __LINE__, p, phyport);
}

// Reports the link down under the port's state lock.
void report_down_locked(spm_pannel_info &p, uint32_t phyport)
{
    std::lock_guard<spm_lock> g(p.state_lock);
    spm_port_link_chg_handle(phyport, 0);
}

// stop ends the whole search; next moves on to the following candidate.
enum class cand_result { next, stop };

// One candidate of the search: configure it when the hardware runs something
// else, then give the link its adaptation tries.
cand_result try_candidate(spm_pannel_info &p, uint32_t phyport, uint32_t row, uint32_t opt)
{
    uint32_t s = g_speed_fec_prio_table[row].speed, f = g_speed_fec_prio_table[row].fec;
    // Reconfigures when the hardware runs something else, or when the local-link count passed
    // kLocalLinkMax even if nothing differs; a link reported up is reported down first.
    if (is_cfg_chg(phyport, s, f, get_portmode(s)) || g_autoneg_local_link_cnt[phyport] > kLocalLinkMax) {
        g_autoneg_local_link_cnt[phyport] = 0;
        if (p.is_link_up.load() == 1)
            report_down_locked(p, phyport);
        // A configuration failure ends the search with cfg_flag still 1, so the next search waits
        // out the hold-off.
        if (phyport_cfg(phyport, s, f) != 0) {
            SPM_ERR("phyport_cfg fail, phyport %u, speed %x, fec %x\n", phyport, s, f);
            return cand_result::stop;
        }
        if (opt_cfg(phyport, s, opt) != 0) {
            SPM_ERR("opt_cfg fail, phyport %u, speed %x, opt_speed %u\n", phyport, s, opt);
            return cand_result::stop;
        }
        phyport_rx_adapt_when_linkdown(phyport);
        PubTaskMsDelay(get_linkup_wait_time(s));
    }
    uint32_t tries = get_sds_adapt_cnt(s);
    // Each try checks for bypass and break-off, adapts the receiver while the PCS is down, waits,
    // and checks for a new request again after the wait.
    for (uint32_t t = 0; t < tries; ++t) {
        if (bypassed(phyport) || search_broken(p, phyport))
            return cand_result::stop;
        if (!is_phyport_pcs_linkup(phyport))
            phyport_rx_adapt_when_linkdown(phyport);
        PubTaskMsDelay(get_linkup_wait_time(s));
        if (cfg_changed(__func__, __LINE__, p, phyport))
            return cand_result::stop;
        // PCS link-up ends the search without a verdict; the next phyport_autoneg cycle either
        // reports the link or counts a local link.
        if (is_phyport_pcs_linkup(phyport)) {
            SPM_TRACE("phyport %u: local link up cur_cfg_bit %u, speed 0x%x, fec 0x%x\n", phyport, row, s, f);
            return cand_result::stop;
        }
    }
    return cand_result::next;
}

// The verdict after the last sweep; true when the search loop ends.
bool search_verdict(spm_pannel_info &p, uint32_t phyport)
{
    // Always returns true, so run_search ends after the first verdict; state_lock keeps the report
    // and cfg_flag consistent with API writers.
    SPM_TRACE("phyport %u: autoneg step end\n", phyport);
    std::lock_guard<spm_lock> g(p.state_lock);
    if (cfg_changed(__func__, __LINE__, p, phyport))
        return true;
    if (is_phyport_linkup(phyport)) {
        SPM_TRACE("phyport %u: autoneg done, link up\n", phyport);
        g_autoneg_linkdown_detect_status[phyport].store(0);
        spm_port_link_chg_handle(phyport, 1);
        p.cfg_flag.store(2);
        g_end[phyport] = spm_time_us();
        // Elapsed microseconds, printed as seconds: 2345678 prints as 2.345678 s.
        g_diff_time[phyport] = g_end[phyport] - g_start[phyport];
        SPM_INFO("phyport %u: link down -> up time: %d.%06d s\n", phyport, int(g_diff_time[phyport] / 1000000),
                 int(g_diff_time[phyport] % 1000000));
        return true;
    }
    // PCS up without a full link stays unreported; phyport_autoneg counts such cycles in
    // g_autoneg_local_link_cnt.
    if (is_phyport_pcs_linkup(phyport)) {
        SPM_TRACE("phyport %u: autoneg done, local link up, remote link down\n", phyport);
        return true;
    }
    SPM_TRACE("phyport %u: autoneg done, local link down\n", phyport);
    if (p.is_link_up.load() == 1)
        spm_port_link_chg_handle(phyport, 0);
    return true;
}

// Sweeps from the highest to the lowest set bit, skipping bits not in set; after
// g_autoneg_step1_cycle full sweeps it narrows to the lowest candidate and tries it for
// g_autoneg_step2_cycle rounds before search_verdict. With set 0xC0 and both cycles 2, rows 7, 6,
// 7, 6 are tried, then row 6 twice.
void run_search(spm_pannel_info &p, uint32_t phyport, uint32_t set, uint32_t opt)
{
    uint32_t min = get_first_bit(set), max = get_last_bit(set), cur = max;
    uint32_t step = 0, step1 = 0, step2 = 0;
    while (step != 2) {
        if (bypassed(phyport))
            return;
        SPM_TRACE("phyport %u: autoneg step %u, cur_cfg_bit %u, step1_cycle %u, step2_cycle %u, cfg_bit_min %u, "
                  "cfg_bit_max %u\n",
                  phyport, step, cur, step1, step2, min, max);
        if (search_broken(p, phyport))
            return;
        if ((set & (1u << cur)) && try_candidate(p, phyport, cur, opt) == cand_result::stop)
            return;
        if (step == 0) {
            if (cur == min) {
                if (++step1 >= g_autoneg_step1_cycle.load()) {
                    // Setting max to min makes every later round try only the lowest candidate.
                    max = min;
                    step = 1;
                }
                cur = max;
            } else {
                --cur;
            }
        } else if (++step2 >= g_autoneg_step2_cycle.load()) {
            if (search_verdict(p, phyport))
                return;
        }
    }
}

} // namespace

// One cycle under state_lock: reconciles the reported link with the hardware, honours a disabled
// port or too-fast optic, applies the hold-off and local-link counting, then picks a candidate set
// and marks cfg_flag 1. The lock is released before the reset and search so API calls can store
// cfg_flag 0 and break the search off.
void phyport_autoneg(uint32_t phyport)
{
    spm_pannel_info &p = spm_port(phyport);
    if (bypassed(phyport) || !p.valid.load())
        return;
    std::unique_lock<spm_lock> st(p.state_lock);
    // A new request while the link is reported up is first reported down.
    if (p.cfg_flag.load() == 0 && p.is_link_up.load() == 1)
        spm_port_link_chg_handle(phyport, 0);
    if (!p.port_en.load()) {
        if (is_phyport_enable(phyport))
            phyport_disable(phyport);
        SPM_TRACE("phyport %u: port disable\n", phyport);
        return;
    }
    uint32_t opt = get_opt_speed(phyport);
    // An optic faster than the port's speed disables the MAC; the link state is still reconciled,
    // but no search starts.
    if (p.speed < opt) {
        if (is_phyport_enable(phyport))
            phyport_disable(phyport);
        SPM_TRACE("phyport %u: opt_speed:%u > max_speed:%u\n", phyport, opt, p.speed);
    }
    if (is_phyport_linkup(phyport)) {
        g_autoneg_local_link_cnt[phyport] = 0;
        bool pending = g_autoneg_linkdown_detect_status[phyport].load() != 0;
        // Link up, reported, settled, and no fast-detected loss pending: nothing to do.
        if (p.is_link_up.load() == 1 && p.cfg_flag.load() == 2 && !pending) {
            st.unlock();
            phyport_rx_adapt_when_linkup(phyport);
            return;
        }
        // Link up but unreported, or reported after a fast-detected loss, with a request in
        // progress: report it up and mark it settled. With cfg_flag 0 a new request searches
        // instead.
        if ((p.is_link_up.load() == 0 || pending) && p.cfg_flag.load() != 0) {
            g_autoneg_linkdown_detect_status[phyport].store(0);
            spm_port_link_chg_handle(phyport, 1);
            p.cfg_flag.store(2);
            return;
        }
    } else if (p.is_link_up.load() == 1) {
        // A loss the fast check did not catch is reported here, and the down-to-up clock restarts.
        spm_port_link_chg_handle(phyport, 0);
        g_start[phyport] = spm_time_us();
    }
    if (p.speed < opt)
        return;
    if (p.autoneg_holdoff.load() != 0) {
        p.autoneg_holdoff.fetch_sub(1);
        return;
    }
    p.autoneg_holdoff.store(kHoldoff);
    if (optic_lost(__func__, __LINE__, p, phyport))
        return;
    ++g_autoneg_local_link_cnt[phyport];
    // With the PCS up but no full link, nine cycles past the hold-off return at once; the tenth
    // forces a search of the running configuration.
    if (is_phyport_pcs_linkup(phyport) && p.cfg_flag.load() != 0) {
        SPM_TRACE("phyport %u: local link up, remote link down  g_autoneg_local_link_cnt[phyport]:%u\n", phyport,
                  g_autoneg_local_link_cnt[phyport]);
        if (g_autoneg_local_link_cnt[phyport] <= kLocalLinkMax)
            return;
    }
    SPM_TRACE("phyport %u: begin autoneg\n", phyport);
    // cfg_flag 3 from a MAC change, or a passed local-link limit, narrows the set to the running
    // configuration.
    uint32_t set = (p.cfg_flag.load() == 3 || g_autoneg_local_link_cnt[phyport] > kLocalLinkMax)
                       ? get_cfg_try_from_cur(phyport)
                       : get_cfg_try(phyport, opt);
    SPM_TRACE("phyport %u: cfg_try 0x%x\n", phyport, set);
    p.cfg_flag.store(1);
    st.unlock();
    // A reset requested by agent_spm_port_init runs once, outside state_lock, before the search.
    if (p.reset_req.load() == 1) {
        p.reset_req.store(0);
        phyport_reset_default(phyport);
    }
    run_search(p, phyport, set, opt);
}

// Each loop runs the fast link-down check, one autoneg cycle, and the check again halfway through
// the sleep.
void *pannel_autoneg_thread(void *arg)
{
    spm_pannel_info &p = *static_cast<spm_pannel_info *>(arg);
    uint32_t phyport = p.serdes_id;
    spm_rand_seed(phyport);
    while (!g_stop.load()) {
        phyport_linkdown_detect(phyport);
        phyport_autoneg(phyport);
        PubTaskMsDelay(g_thread_sleep_time.load() / 2);
        phyport_linkdown_detect(phyport);
        PubTaskMsDelay(g_thread_sleep_time.load() / 2);
    }
    // The record is marked threadless before the count drops, so a stopper that sees zero also
    // sees every record cleared.
    p.autoneg_thread.store(0);
    g_running.fetch_sub(1);
    return nullptr;
}

int spm_autoneg_thread_start(spm_pannel_info &p)
{
    // Counted before the thread starts, so a stop issued right after still waits for it; both
    // marks are undone when the start fails.
    g_running.fetch_add(1);
    p.autoneg_thread.store(1);
    if (qyp_thread_start(pannel_autoneg_thread, &p) != 0) {
        p.autoneg_thread.store(0);
        g_running.fetch_sub(1);
        return -1;
    }
    return 0;
}

uint32_t spm_autoneg_running(void) { return g_running.load(); }

void spm_autoneg_stop_threads(void)
{
    g_stop.store(true);
    // Polls every 1000 us until each thread has left its loop and decremented the count.
    while (g_running.load() != 0)
        qyp_sleep_us(1000);
    // One more wait, so that the last thread has left the platform's clock
    // before anyone resets it.
    qyp_sleep_us(1000);
    // Cleared at the end so that threads can be started again after the stop.
    g_stop.store(false);
}
