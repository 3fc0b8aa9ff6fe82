// The panel-port table: records, the compiled-in panel configuration and its
// validation, lane-valid marking, tunables, capability and default rules and
// the optical-module hooks.
#include "spm_internal.h"

// Records are indexed by the port's first SerDes lane (serdes_id), while spm_init_para_to_cfg
// stores the row index in pannel_id.
spm_pannel_table g_pannel_info;

const spm_init_para g_pannel_cfg_dft = {
    4,
    {{0, 0, 4, 0, 100000}, {1, 4, 4, 0, 100000}, {2, 9, 1, 0, 25000}, {3, 8, 1, 0, 25000}},
};

std::atomic<uint32_t> g_thread_sleep_time{100};
std::atomic<uint32_t> g_linkup_wait_time{100};
std::atomic<uint32_t> g_linkup_wait_time_200G{300};
std::atomic<uint32_t> g_sds_adapt_cnt{3};
std::atomic<uint32_t> g_sds_adapt_cnt_200G{6};
std::atomic<uint32_t> g_autoneg_step1_cycle{2};
std::atomic<uint32_t> g_autoneg_step2_cycle{2};
std::atomic<uint32_t> g_pcs800m_bypass{1};
std::atomic<uint32_t> g_serdes_bypass{0};
// A nonzero value turns on SPM_TRACE output.
std::atomic<uint32_t> g_dbg_print{0};
std::atomic<uint8_t> g_autoneg_bypass[SPM_LANE_NUM];

void spm_pannel_clear(spm_pannel_info &p)
{
    p.valid.store(0);
    p.pannel_id = p.is_bc_plane = p.serdes_id = p.serdes_num = 0;
    p.pcie_id = 0;
    p.speed = p.speed_cap = 0;
    p.speed_cfg.store(0);
    for (uint32_t b = 0; b < SPM_SPEED_BIT_NUM; ++b)
        p.fec_cap[b] = p.fec_cfg[b] = 0;
    p.port_en.store(0);
    p.autoneg_en.store(0);
    p.cfg_flag.store(0);
    p.link_speed.store(0);
    p.link_fec.store(0);
    p.is_link_up.store(0);
    for (auto &row : p.tstamp_mode)
        row[0] = row[1] = 0;
    p.opt_plugin = p.opt_init = p.opt_reduction = 0;
    p.autoneg_holdoff.store(0);
    p.reset_req.store(0);
}

// Each row fills the record at its serdes_id and marks it valid and enabled, with auto-negotiation
// on. Nothing is cleared here, so rows accepted before an error stay valid, and a repeated call
// without table_clear fails the duplicate check. Rows are printed, up to SPM_PANNEL_ROW_MAX of
// them, before the count is checked.
int spm_init_para_to_cfg(const spm_init_para *pannel)
{
    if (pannel == nullptr) {
        SPM_PARM_ERR("pannel == NULL");
        return -1;
    }
    SPM_INFO("pannel_num: %u\n", pannel->pannel_num);
    uint32_t rows = pannel->pannel_num < SPM_PANNEL_ROW_MAX ? pannel->pannel_num : SPM_PANNEL_ROW_MAX;
    for (uint32_t i = 0; i < rows; ++i) {
        const spm_init_para_port &r = pannel->port[i];
        SPM_INFO("index %u, serdes_id %u, serdes_num %u, speed %u\n", r.index, r.serdes_id, r.serdes_num, r.speed);
    }
    if (pannel->pannel_num > SPM_PANNEL_ROW_MAX - 1) {
        SPM_ERR("not support pannel_num %u\n", pannel->pannel_num);
        return -1;
    }
    for (uint32_t i = 0; i < pannel->pannel_num; ++i) {
        const spm_init_para_port &r = pannel->port[i];
        uint32_t id = r.serdes_id, num = r.serdes_num;
        if (id >= SPM_LANE_NUM) {
            SPM_ERR("not support serdes_id %u\n", id);
            return -1;
        }
        // A 2-lane port must start on an even lane, a 4-lane port on a multiple of 4, and lanes
        // from 8 up take only single-lane ports. For example, serdes_id 6 with 4 lanes is refused
        // because 6 & 3 is 2.
        if ((num == 2 && (id & 1)) || (num == 4 && (id & 3)) || (id >= 8 && num != 1)) {
            SPM_ERR("not support serdes_id %u, serdes_num %u\n", id, num);
            return -1;
        }
        spm_pannel_info &p = spm_port(id);
        if (p.valid.load()) {
            SPM_ERR("duplicate serdes_id %u\n", id);
            return -1;
        }
        p.pannel_id = uint8_t(i);
        p.is_bc_plane = r.is_bc_plane;
        p.serdes_id = r.serdes_id;
        p.serdes_num = r.serdes_num;
        p.speed = r.speed;
        // A row whose speed yields no capability bits, such as zero lanes or a per-lane rate under
        // 1000, fails with no error line.
        p.speed_cap = get_speed_cap(num, r.speed);
        if (p.speed_cap == 0)
            return -1;
        for (uint32_t b = 0; b < SPM_SPEED_BIT_NUM; ++b)
            if (p.speed_cap & (1u << b))
                p.fec_cap[b] = uint8_t(get_fec_cap(1u << b));
        p.port_en.store(1);
        p.autoneg_en.store(1);
        p.cfg_flag.store(0);
        p.valid.store(1);
    }
    // Only lanes 0 to 7 are checked, in two quads of four. Each quad may hold at most 4 lanes and
    // may not mix 1-lane and 2-lane ports; for example, a 4-lane port at lane 0 alone gives a
    // total of 4 and passes.
    for (uint32_t q = 0; q < 2; ++q) {
        uint32_t total = 0;
        bool one = false, two = false;
        for (uint32_t l = q * 4; l < q * 4 + 4; ++l) {
            const spm_pannel_info &p = spm_port(l);
            if (!p.valid.load())
                continue;
            total += p.serdes_num;
            one |= p.serdes_num == 1;
            two |= p.serdes_num == 2;
        }
        if (total > 4) {
            SPM_ERR("not support total_lane_num %u\n", total);
            return -1;
        }
        if (one && two) {
            SPM_ERR("not support 1x 2x mix\n");
            return -1;
        }
    }
    return 0;
}

// Every lane in the quad of a valid port is marked valid in both PCS and MAC, not just the port's
// own lanes; for lane 9, that means lanes 8 to 11.
int spm_port_valid_init(void)
{
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p) {
        if (!spm_port(p).valid.load())
            continue;
        for (uint32_t l = p & ~3u; l < (p & ~3u) + 4 && l < SPM_LANE_NUM; ++l) {
            HalPcsLaneValidInfoSet(0, l, 1);
            RdlMacLaneValidInfoSet(0, l, 1);
        }
    }
    return 0;
}

int pannel_info_show(uint32_t phyport)
{
    // The index is taken modulo SPM_LANE_NUM, so any value reads some record.
    const spm_pannel_info &p = spm_port(phyport % SPM_LANE_NUM);
    SPM_INFO("valid %u, pannel_id %u, is_bc_plane 0x%x, serdes_id %u, serdes_num %u, pcie_id 0x%x\n", p.valid.load(),
             p.pannel_id, p.is_bc_plane, phyport, p.serdes_num, p.pcie_id);
    SPM_INFO("speed_cap 0x%3x, speed_cfg 0x%3x\n", p.speed_cap, p.speed_cfg.load());
    for (uint32_t b = 0; b < SPM_SPEED_BIT_NUM; ++b)
        SPM_INFO("speed 0x%3lx, fec_cap 0x%x, fec_cfg 0x%x\n", 1ul << b, p.fec_cap[b], p.fec_cfg[b]);
    SPM_INFO("port_en %u, autoneg_en %u, cfg_flag %u\n", p.port_en.load(), p.autoneg_en.load(), p.cfg_flag.load());
    SPM_INFO("opt_plugin %u, opt_init %u, opt_reduction %u\n", p.opt_plugin, p.opt_init, p.opt_reduction);
    SPM_INFO("is_link_up %u, link_speed 0x%x, link_fec 0x%x\n", p.is_link_up.load(), p.link_speed.load(),
             p.link_fec.load());
    return 0;
}

int link_chg_cb_show(void)
{
    for (uint32_t i = 0; i < SPM_LINK_CB_NUM; ++i) {
        const spm_link_chg_cb &cb = g_pannel_info.link_chg_cbs[i];
        SPM_INFO("link_chg_cbs[%u]: enable %u, func %p\n", i, cb.enable.load(),
                 reinterpret_cast<void *>(cb.func.load()));
    }
    return 0;
}

// Every speed bit up to the per-lane rate is granted, then the bits that need more lanes than the
// port has are dropped. For example, 4 lanes at 100000 give 25000 per lane, which is 0x664; one
// lane at 25000 also gives 0x664, but losing 0xE00 leaves 0x64.
uint32_t get_speed_cap(uint32_t n, uint32_t speed)
{
    uint32_t s = n == 0 ? 0 : speed / n;
    uint32_t cap = 0;
    if (s == 50000)
        cap |= 0x980;
    if (s >= 25000)
        cap |= 0x440;
    if (s >= 10000)
        cap |= 0x220;
    if (s >= 1000)
        cap |= 0x4;
    if (n < 4)
        cap &= ~0xE00u;
    if (n < 2)
        cap &= ~0x100u;
    return cap;
}

// The argument is a single speed bit, and the first matching group wins; a 0x440 bit, for example,
// yields 0x5. SPM_SPEED_25G also gets 0x2.
uint32_t get_fec_cap(uint32_t bit)
{
    uint32_t fec = 0;
    if (bit & 0x980)
        fec = 0x8;
    else if (bit & 0x440)
        fec = 0x5;
    else if (bit & 0x224)
        fec = 0x1;
    if (bit == SPM_SPEED_25G)
        fec |= 0x2;
    return fec;
}

// The 0x980 bits default to 0x8 and the 0x440 bits to 0x4; every other value, including 0,
// defaults to 0x1.
uint32_t get_fec_dft(uint32_t bit)
{
    if (bit & 0x980)
        return 0x8;
    if (bit & 0x440)
        return 0x4;
    return 0x1;
}

// Only an exact lane-count and speed pair matches. For example, 4 lanes at 100000 give 0x400,
// while 2 lanes at 50000 give 0.
uint32_t get_speed_dft(uint32_t n, uint32_t speed)
{
    static const uint32_t rows[][3] = {{1, 1000, 0x4},     {1, 10000, 0x20},   {1, 25000, 0x40},
                                       {1, 50000, 0x80},   {2, 100000, 0x100}, {4, 40000, 0x200},
                                       {4, 100000, 0x400}, {4, 200000, 0x800}};
    for (const auto &r : rows)
        if (r[0] == n && r[1] == speed)
            return r[2];
    return 0;
}

// The tests run in order, so any bit in 0xFC gives 0 even alongside higher bits. For example,
// 0x664 gives 0, 0x400 gives 4 and an empty mask gives 5.
uint32_t get_portmode(uint32_t mask)
{
    if (mask & 0xFC)
        return 0;
    if (mask & 0x100)
        return 3;
    if (mask & 0xE00)
        return 4;
    return 5;
}

// An empty value returns 0, the same as a value with only bit 0 set.
uint32_t get_first_bit(uint32_t value)
{
    for (uint32_t b = 0; b < 32; ++b)
        if (value & (1u << b))
            return b;
    return 0;
}

// As with get_first_bit, an empty value returns 0, the same result as bit 0.
uint32_t get_last_bit(uint32_t value)
{
    for (uint32_t b = 32; b-- > 0;)
        if (value & (1u << b))
            return b;
    return 0;
}

// The optics hooks report success, a plugged module and no loss of signal for every port.
int opt_init(uint32_t) { return 0; }
int opt_disable(uint32_t) { return 0; }
int opt_cfg(uint32_t, uint32_t, uint32_t) { return 0; }
int is_opt_plugin(uint32_t) { return 1; }
int is_opt_rxlos(uint32_t) { return 0; }

// Out-of-range or invalid ports give 0. A port with is_bc_plane set reports its configured speed,
// and every other port reports 100000.
uint32_t get_opt_speed(uint32_t phyport)
{
    if (phyport >= SPM_LANE_NUM || !spm_port(phyport).valid.load())
        return 0;
    const spm_pannel_info &p = spm_port(phyport);
    return p.is_bc_plane ? p.speed : 100000;
}

// One optic speed maps to one speed bit, and an unlisted speed gives 0; the port argument is not
// used.
uint32_t get_opt_speed_cap(uint32_t, uint32_t opt_speed)
{
    static const uint32_t rows[][2] = {{1000, 0x4},    {10000, 0x20},   {25000, 0x40}, {50000, 0x80},
                                       {40000, 0x200}, {100000, 0x400}, {200000, 0x800}};
    for (const auto &r : rows)
        if (r[0] == opt_speed)
            return r[1];
    return 0;
}
