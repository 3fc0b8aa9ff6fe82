// Debug wrappers of the port API with plain integer arguments: the getters
// print what they fetched, the setters change some fields of the current
// record and write it back.
#include "spm_internal.h"

#include <cstring>

namespace {

// Labels for the MAC counters, matched to the counter array by index: entry i is printed beside
// stats[i]. The loop below reads SPM_MAC_STATS_NUM entries, so the table must have exactly that
// many.
const char *const kStatNames[SPM_MAC_STATS_NUM] = {
    "rx_total",       "rx_pause",       "rx_unicast",        "rx_multicast",     "rx_broadcast",
    "rx_vlan     ",   "rx_size_64",     "rx_size_65_127",    "rx_size_128_255",  "rx_size_256_511",
    "rx_size_512_1023", "rx_size_1024_1518", "rx_size_1519_mru", "rx_undersize",   "rx_oversize",
    "rx_fragment",    "rx_jabber",      "rx_control",        "rx_eee    ",       "rx_error",
    "rx_fcs_error",   "rx_drop     ",   "rx_total_bytes",    "rx_good_bytes",    "tx_total",
    "tx_pause",       "tx_unicast",     "tx_multicast",      "tx_broadcast",     "tx_vlan     ",
    "tx_size_64",     "tx_size_65_127", "tx_size_128_255",   "tx_size_256_511",  "tx_size_512_1023",
    "tx_size_1024_1518", "tx_size_1519_mtu", "tx_undersize",  "tx_oversize",      "tx_fragment",
    "tx_jabber",      "tx_control",     "tx_eee    ",        "tx_error",         "tx_fcs_error",
    "tx_drop    ",    "tx_total_bytes", "tx_good_bytes",
};

} // namespace

int spm_port_cap_get_tiny(uint32_t phyport)
{
    // The record is zero-initialized, so a failing spm_port_cap_get still prints defined values.
    // The code r is returned unchanged after printing. The other getters here follow the same
    // pattern.
    spm_port_cap cap{};
    int r = spm_port_cap_get(phyport, &cap);
    SPM_INFO("phytype 0x%llx, speed 0x%3x, duplex 0x%x, pause 0x%x\n", static_cast<unsigned long long>(cap.phytype),
              cap.speed, cap.duplex, cap.pause);
    // The per-speed FEC array is printed separately, with this function's name and line passed
    // along for the log prefix.
    spm_print_fec_lines(__func__, __LINE__, cap.fec);
    return r;
}

int spm_port_cfg_get_tiny(uint32_t phyport)
{
    spm_port_cfg cfg{};
    int r = spm_port_cfg_get(phyport, &cfg);
    SPM_INFO("phytype 0x%llx, speed 0x%x, duplex 0x%x, cfg 0x%x\n", static_cast<unsigned long long>(cfg.phytype),
              cfg.req_speed, cfg.req_duplex, cfg.cfg);
    spm_print_fec_lines(__func__, __LINE__, cfg.req_fec);
    return r;
}

int spm_port_link_get_tiny(uint32_t phyport)
{
    spm_link_info li{};
    int r = spm_port_link_get(phyport, &li);
    SPM_INFO("phytype 0x%llx, speed 0x%x, fec 0x%x, duplex 0x%x, link_info 0x%x, an_info 0x%x\n",
              static_cast<unsigned long long>(li.phytype), li.speed, li.fec, li.duplex, li.link_info, li.an_info);
    return r;
}

int spm_port_tstamp_enable_get_tiny(uint32_t phyport)
{
    // Both flags start at 0, so a failed read prints 0 for each. The result code is still returned
    // to the caller.
    uint32_t rx = 0, tx = 0;
    int r = spm_port_tstamp_enable_get(phyport, &rx, &tx);
    SPM_INFO("rx_en %x, tx_en %x\n", rx, tx);
    return r;
}

int spm_port_tstamp_mode_get_tiny(uint32_t phyport)
{
    uint32_t rx = 0, tx = 0;
    int r = spm_port_tstamp_mode_get(phyport, &rx, &tx);
    SPM_INFO("rx_mode %x, tx_en %x\n", rx, tx);
    return r;
}

int spm_port_delay_time_get_tiny(uint32_t phyport)
{
    uint64_t mn = 0, mx = 0;
    int r = spm_port_delay_time_get(phyport, &mn, &mx);
    SPM_INFO("min_delay 0x%llx, max_delay 0x%llx\n", static_cast<unsigned long long>(mn),
              static_cast<unsigned long long>(mx));
    return r;
}

int spm_port_flow_ctrl_get_tiny(uint32_t phyport)
{
    spm_fc_parm fc{};
    int r = spm_port_flow_ctrl_get(phyport, &fc);
    // Eight pause times are printed, indexes 0 through 7, as one bar-separated field after the
    // four flag values.
    const uint16_t *t = fc.pause_time;
    SPM_INFO("phyport %u, fc_mode 0x%x, send_xon 0x%x, fwd_pause_frame 0x%x, avoid_dead_lock 0x%x, pause_time "
              "%u|%u|%u|%u|%u|%u|%u|%u\n",
              phyport, fc.fc_mode, fc.send_xon, fc.fwd_pause_frame, fc.avoid_dead_lock, t[0], t[1], t[2], t[3], t[4],
              t[5], t[6], t[7]);
    return r;
}

int spm_port_mac_stats_get_tiny(uint32_t phyport)
{
    // Zeroed first, so any counter the getter leaves unset prints as 0. Every counter is printed
    // even when r is nonzero.
    uint64_t stats[SPM_MAC_STATS_NUM] = {};
    int r = spm_port_mac_stats_get(phyport, stats);
    for (uint32_t i = 0; i < SPM_MAC_STATS_NUM; ++i)
        SPM_INFO("%s\t\t\t\t: %llu\n", kStatNames[i], static_cast<unsigned long long>(stats[i]));
    return r;
}

// This is a read-modify-write. It fetches the current configuration so that every field except
// req_speed and cfg is written back as it was. If the read fails, nothing is written and the
// read's code is returned.
int spm_port_speed_set_tiny(uint32_t phyport, uint32_t speed, uint32_t cfg)
{
    spm_port_cfg c{};
    int r = spm_port_cfg_get(phyport, &c);
    if (r != 0) {
        SPM_INFO("spm_port_cfg_get err\n");
        return r;
    }
    c.req_speed = speed;
    c.cfg = cfg;
    return spm_port_cfg_set(phyport, &c);
}

// Both the current configuration and the capabilities must be read before anything is written. A
// failure in either returns that code.
int spm_port_fec_set_tiny(uint32_t phyport, uint32_t fec)
{
    spm_port_cfg c{};
    int r = spm_port_cfg_get(phyport, &c);
    if (r != 0) {
        SPM_INFO("spm_port_cfg_get err\n");
        return r;
    }
    spm_port_cap cap{};
    r = spm_port_cap_get(phyport, &cap);
    if (r != 0) {
        SPM_INFO("spm_port_cap_get err\n");
        return r;
    }
    // Each per-speed FEC entry becomes the requested mask limited to what the port supports at
    // that speed. For example, fec 0x3 with cap.fec[i] 0x1 gives req_fec[i] 0x1. fec is cut to its
    // low 8 bits first, so 0x105 acts as 0x05.
    for (uint32_t i = 0; i < SPM_SPEED_BIT_NUM; ++i)
        c.req_fec[i] = uint8_t(fec) & cap.fec[i];
    return spm_port_cfg_set(phyport, &c);
}

namespace {

// Reads the flow control, lets change() edit it and writes it back.
template <typename F> int fc_edit(const char *fn, int line, uint32_t phyport, F &&change)
{
    // Nothing is written when the read fails. change() edits the fetched record in place, so every
    // field it does not touch goes back with its current value.
    spm_fc_parm fc{};
    int r = spm_port_flow_ctrl_get(phyport, &fc);
    if (r != 0) {
        printf("spm: [INFO]  [%s][%d] spm_port_flow_ctrl_get err\n", fn, line);
        return r;
    }
    change(fc);
    return spm_port_flow_ctrl_set(phyport, &fc);
}

} // namespace

int spm_port_flow_ctrl_set_tiny(uint32_t phyport, uint32_t fc_mode, uint32_t send_xon, uint32_t fwd_pause_frame,
                                uint32_t avoid_dead_lock)
{
    // Only the four mode flags change, each cut to its low 8 bits (0x101 becomes 0x01). The pause
    // times keep their current values.
    return fc_edit(__func__, __LINE__, phyport, [&](spm_fc_parm &fc) {
        fc.fc_mode = uint8_t(fc_mode);
        fc.send_xon = uint8_t(send_xon);
        fc.fwd_pause_frame = uint8_t(fwd_pause_frame);
        fc.avoid_dead_lock = uint8_t(avoid_dead_lock);
    });
}

int spm_port_flow_ctrl_set_tiny2(uint32_t phyport, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                                 uint32_t p5, uint32_t p6, uint32_t p7)
{
    // The eight arguments become pause_time[0..7] in order, each cut to 16 bits (0x10005 becomes
    // 5). The mode flags keep their current values.
    const uint32_t t[8] = {p0, p1, p2, p3, p4, p5, p6, p7};
    return fc_edit(__func__, __LINE__, phyport, [&](spm_fc_parm &fc) {
        for (int i = 0; i < 8; ++i)
            fc.pause_time[i] = uint16_t(t[i]);
    });
}

int qytool_dbg_spm_port_valid_set(uint32_t phyport)
{
    // Accepts phyport 0 through 9. It marks the port valid, then reruns spm_port_valid_init. It
    // returns -1 for an out-of-range port or a failed init, and 0 otherwise.
    if (phyport > 9) {
        printf("spm: [ERROR] [%s][%d] phyport max num is 9\n", __func__, __LINE__);
        return -1;
    }
    spm_port(phyport).valid.store(1);
    if (spm_port_valid_init() != 0) {
        printf("spm: [ERROR] [%s][%d] spm_port_valid_init failed\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}
