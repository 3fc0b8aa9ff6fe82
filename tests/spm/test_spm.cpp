// The port manager without its threads: tables, attributes, bring-up, the
// panel table, link reports, SyncE and the port API on the simulated card.
#include "spm_fixture.h"

#include <type_traits>
#include <unistd.h>

using namespace spm_test;

namespace {

// Modes 0 and 1 give a lane its own MAC id, the lane number; the other modes give 0x10000 plus the
// lane. The lane count is refused for a lane that does not start its group (3 in mode 2, 1 in mode
// 4) and for mode 5. The MAC id lookup succeeds for every row.
TEST(SpmTables, LaneCountAndMacIdByPortMode)
{
    struct row {
        uint32_t lane, mode;
        int count_ret;
        uint32_t count, mac;
    } rows[] = {
        {2, 1, 0, 1, 2},       {2, 2, 0, 2, 0x10002}, {3, 2, -1, 0, 0x10003}, {0, 4, 0, 4, 0x10000},
        {1, 4, -1, 0, 0x10001}, {5, 0, 0, 1, 5},      {6, 3, 0, 2, 0x10006},  {8, 5, -1, 0, 0x10008},
    };
    for (const row &r : rows) {
        uint32_t n = 0, mac = 0;
        EXPECT_EQ(laneid_to_lane_num(r.lane, r.mode, &n), r.count_ret) << r.lane << "/" << r.mode;
        // n is compared only when the count succeeded; a refusal need not leave it at any
        // particular value.
        if (r.count_ret == 0) {
            EXPECT_EQ(n, r.count);
        }
        EXPECT_EQ(laneid_to_macid(r.lane, r.mode, &mac), 0);
        EXPECT_EQ(mac, r.mac) << r.lane << "/" << r.mode;
    }
}

TEST(SpmTables, FormatConversions)
{
    T_CMDK_MAC_FLOW_CTL fc{};
    uint8_t pause = 0;
    // Every row of the pause table must convert both ways and come back to the same spm_pause
    // value.
    for (const spm_fc_row &r : g_fc_tbl) {
        ASSERT_EQ(fc_cfg_spm_to_cmdk_format(uint8_t(r.spm_pause), &fc), 0);
        EXPECT_EQ(fc.ucRxFcMode, r.rx_mode);
        EXPECT_EQ(fc.ucTxFcMode, r.tx_mode);
        ASSERT_EQ(fc_cfg_cmdk_to_spm_format(&fc, &pause), 0);
        EXPECT_EQ(pause, r.spm_pause);
    }
    // The receive 2 / transmit 1 pair is in no row, so the reverse conversion refuses it and
    // prints both codes.
    fc.ucRxFcMode = 2;
    fc.ucTxFcMode = 1;
    std::string out = out_of([&] { EXPECT_EQ(fc_cfg_cmdk_to_spm_format(&fc, &pause), -1); });
    EXPECT_NE(out.find("para error, RxFcMode 0x2, TxFcMode 0x1\n"), std::string::npos);
    out = out_of([&] { EXPECT_EQ(fc_cfg_spm_to_cmdk_format(0x3, &fc), -1); });
    EXPECT_NE(out.find("para error, spm_pause 0x3\n"), std::string::npos);

    // Driver speed code 10 maps to the one-bit mask 0x400, and driver FEC 3 maps to 0x8. Speed
    // code 12 has no mapping and is refused.
    uint32_t speed = 0;
    uint8_t fec = 0;
    EXPECT_EQ(speed_cfg_cmdk_to_spm_format(10, &speed), 0);
    EXPECT_EQ(speed, 0x400u);
    EXPECT_EQ(fec_cfg_cmdk_to_spm_format(3, &fec), 0);
    EXPECT_EQ(fec, 0x8);
    out = out_of([&] { EXPECT_EQ(speed_cfg_cmdk_to_spm_format(12, &speed), -1); });
    EXPECT_NE(out.find("para error, mac_speed 0xc\n"), std::string::npos);
}

// Lane 2 cannot take speed 0x100 in mode 1, so the whole conversion is refused and prints the
// lane, mode and speed.
TEST(SpmTables, SpeedFecToDriverCodes)
{
    T_CMDK_PORT_CFG c{};
    std::string out = out_of([&] { EXPECT_EQ(speed_fec_spm_to_cmdk_format(2, 0x100, 0x8, 1, &c), -1); });
    EXPECT_NE(out.find("para err, lane 2 portmode 1 speed 100\n"), std::string::npos);

    // c is cleared before each call so that a field the conversion leaves alone reads 0. The 0x100
    // / 0x8 request on lane 6 in mode 3 gives MAC and PCS speed code 8 and MAC FEC 3. It picks
    // SerDes rate 19 with that rate's override row (CDR phase window -10 to 3) and enables the PCS
    // lane.
    c = {};
    ASSERT_EQ(speed_fec_spm_to_cmdk_format(6, 0x100, 0x8, 3, &c), 0);
    EXPECT_EQ(c.udMacSpeed, 8u);
    EXPECT_EQ(c.tPcsLaneCfg.eSpeedMode, 8u);
    EXPECT_EQ(c.tSdsLaneCfg.Speed, 19u);
    EXPECT_EQ(c.tSdsPara.CdrPhEn, 1);
    EXPECT_EQ(c.tSdsPara.PhMin, -10);
    EXPECT_EQ(c.tSdsPara.PhMax, 3);
    EXPECT_EQ(c.udMacFec, 3u);
    EXPECT_EQ(c.tPcsLaneCfg.udEnable, 1u);

    c = {};
    ASSERT_EQ(speed_fec_spm_to_cmdk_format(1, 0x8, 0x1, 0, &c), 0);
    EXPECT_EQ(c.tSdsLaneCfg.Speed, 12u);
    EXPECT_EQ(c.tSdsPara.Speed, 0u);   // no override row for rate 12

    // A speed of 0x3, with two bits set, is refused. FEC 0x3 is refused for speed 0x40.
    out = out_of([&] { EXPECT_EQ(speed_fec_spm_to_cmdk_format(0, 0x3, 0x1, 0, &c), -1); });
    EXPECT_NE(out.find("not support speed 0x3\n"), std::string::npos);
    out = out_of([&] { EXPECT_EQ(speed_fec_spm_to_cmdk_format(0, 0x40, 0x3, 0, &c), -1); });
    EXPECT_NE(out.find("not support fec 0x3\n"), std::string::npos);
}

// Speed capability follows lane count and top speed: one lane at 25000 gives 0x64, two lanes at
// 100000 give 0x1E4, four lanes give 0x664 at 100000 and 0xFE4 at 200000, and zero lanes give
// nothing. FEC capability and default are looked up per single speed bit. get_portmode maps a
// speed bit to a port mode; the two-bit 0x3 maps to 5, a mode laneid_to_lane_num refuses.
TEST(SpmTables, CapabilitiesAndDefaults)
{
    EXPECT_EQ(get_speed_cap(1, 25000), 0x64u);
    EXPECT_EQ(get_speed_cap(4, 100000), 0x664u);
    EXPECT_EQ(get_speed_cap(4, 200000), 0xFE4u);
    EXPECT_EQ(get_speed_cap(2, 100000), 0x1E4u);
    EXPECT_EQ(get_speed_cap(0, 100000), 0u);
    EXPECT_EQ(get_fec_cap(0x40), 7u);
    EXPECT_EQ(get_fec_cap(0x400), 5u);
    EXPECT_EQ(get_fec_cap(0x800), 8u);
    EXPECT_EQ(get_fec_cap(0x200), 1u);
    EXPECT_EQ(get_fec_cap(0x8), 0u);
    EXPECT_EQ(get_fec_dft(0x100), 8u);
    EXPECT_EQ(get_fec_dft(0x40), 4u);
    EXPECT_EQ(get_fec_dft(0x20), 1u);
    EXPECT_EQ(get_speed_dft(2, 100000), 0x100u);
    // One lane has no default speed at 100000, so the result is 0.
    EXPECT_EQ(get_speed_dft(1, 100000), 0u);
    EXPECT_EQ(get_portmode(0x40), 0u);
    EXPECT_EQ(get_portmode(0x100), 3u);
    EXPECT_EQ(get_portmode(0x400), 4u);
    EXPECT_EQ(get_portmode(0x3), 5u);
    EXPECT_EQ(get_opt_speed_cap(0, 100000), 0x400u);
    EXPECT_EQ(get_opt_speed_cap(0, 0), 0u);
    // The helpers return the lowest and highest set bit, 12 and 13 for 0x3000; get_last_bit of an
    // empty mask is 0.
    EXPECT_EQ(get_first_bit(0x3000), 12u);
    EXPECT_EQ(get_last_bit(0x3000), 13u);
    EXPECT_EQ(get_last_bit(0), 0u);
}

class SpmAttr : public SpmTest {};

// Each call writes its id and value, separated by a space and with no newline, into its own
// attribute file under the temporary root.
TEST_F(SpmAttr, WritesIdAndValue)
{
    EXPECT_EQ(CmdkMacClkRst(3, 0), 0);
    EXPECT_EQ(attr("spm_clkrst_mac"), "3 0");
    EXPECT_EQ(CmdkPcsClkRst(2, 1), 0);
    EXPECT_EQ(attr("spm_clkrst_pcs"), "2 1");
    EXPECT_EQ(CmdkPcs800ClkRst(1, 1), 0);
    EXPECT_EQ(attr("spm_pcs800_clk"), "1 1");
    EXPECT_EQ(CmdkMac1000ClkRst(0, 0), 0);
    EXPECT_EQ(attr("spm_mac1000_clk"), "0 0");
}

// The MAC attribute file is removed first. The three refused calls (MAC id 10, value 2, PCS id 3)
// must print nothing, which shows they stop before any file is opened.
TEST_F(SpmAttr, RefusalsBypassAndFailures)
{
    std::filesystem::remove(attr_dir() / "spm_clkrst_mac");
    std::string out = out_of([] {
        EXPECT_EQ(CmdkMacClkRst(10, 0), -1);
        EXPECT_EQ(CmdkMacClkRst(1, 2), -1);
        EXPECT_EQ(CmdkPcsClkRst(3, 0), -1);
    });
    EXPECT_EQ(out, "");   // refused before anything is opened
    // A valid call against the missing file fails at the open and names the full path.
    out = out_of([] { EXPECT_EQ(CmdkMacClkRst(3, 0), -1); });
    EXPECT_EQ(out, "open file " + (attr_dir() / "spm_clkrst_mac").string() + " error!\n");

    // A device that takes no bytes: a short write is a failure.
    std::filesystem::create_symlink("/dev/full", attr_dir() / "spm_clkrst_mac");
    // The open succeeds through the symlink, so this failure comes from the write step and names
    // the same path.
    out = out_of([] { EXPECT_EQ(CmdkMacClkRst(3, 0), -1); });
    EXPECT_EQ(out, "write file " + (attr_dir() / "spm_clkrst_mac").string() + " error\n");

    // With the bypass on, ids refused above or beyond them (MAC 42, PCS 9) return 0, so the bypass
    // is tested before the range checks.
    is_clkrst_bypass.store(1);
    EXPECT_EQ(CmdkMacClkRst(42, 7), 0);
    EXPECT_EQ(CmdkPcsClkRst(9, 9), 0);
}

// The parameter table is process-wide and no fixture resets it, so it is saved here and restored
// at the end. An unsupported rate (13) is refused and leaves the table byte for byte unchanged.
// The nine arguments of the accepted call fill the rate-19 row in the printed column order, Speed
// through PhMax.
TEST(SpmPara, ModifyAndShow)
{
    T_SDS_PARA saved[SPM_SERDES_PARA_NUM];
    memcpy(saved, g_serdes_para_tlb, sizeof saved);
    std::string out = out_of([] { EXPECT_EQ(serdes_para_modify(13, 1, 0, 0, 0, 0, 0, 0, 0), -1); });
    EXPECT_NE(out.find("] not support speed 13\n"), std::string::npos);
    EXPECT_EQ(memcmp(saved, g_serdes_para_tlb, sizeof saved), 0);
    EXPECT_EQ(serdes_para_modify(19, 1, 0x0049FB00, 0, 3, 5, 1, -5, 3), 0);
    out = out_of([] { serdes_para_show(); });
    EXPECT_EQ(out, "Speed\tTxFirEn\tTxFir\tVgaEn\tVgae\tCmterm\tCdrPhEn\tPhMin\tPhMax\n"
                   "11\t0\t0xf4480000\t0\t2\t7\t0\t-24\t24\n"
                   "15\t1\t0xf822fe00\t0\t2\t7\t0\t-24\t24\n"
                   "17\t1\t0x003efc00\t0\t3\t7\t0\t-24\t24\n"
                   "19\t1\t0x0049fb00\t0\t3\t5\t1\t-5\t3\n");
    // Put back so that tests run afterwards see the default rows.
    memcpy(g_serdes_para_tlb, saved, sizeof saved);
}

class SpmPanel : public SpmTest {};

// The default rows make ports 0, 4, 8 and 9 valid and mark every lane valid for both the MAC and
// the PCS drivers. fec_cap is indexed by speed bit. Port 0's capability 0x664 has bit 10, whose
// FEC capability is 5, as get_fec_cap(0x400) gives. Port 9's capability 0x64 has bits 2, 5 and 6,
// holding 1, 1 and 7. Ports 9 and 8 carry panel ids 2 and 3.
TEST_F(SpmPanel, DefaultRowsAndLaneFlags)
{
    std::string out = out_of([] { default_table(); });
    EXPECT_NE(out.find("pannel_num: 4\n"), std::string::npos);
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p) {
        bool want = p == 0 || p == 4 || p == 8 || p == 9;
        EXPECT_EQ(g_pannel_info.port[p].valid.load(), want ? 1 : 0) << p;
        EXPECT_EQ(g_udXmacLaneValidInfo[p].load(), 1u) << p;
        EXPECT_EQ(g_udPcsLaneValidInfo[p].load(), 1u) << p;
    }
    const spm_pannel_info &p0 = g_pannel_info.port[0];
    EXPECT_EQ(p0.speed_cap, 0x664u);
    EXPECT_EQ(p0.fec_cap[10], 5);
    const spm_pannel_info &p9 = g_pannel_info.port[9];
    EXPECT_EQ(p9.pannel_id, 2);
    EXPECT_EQ(p9.speed_cap, 0x64u);
    EXPECT_EQ(p9.fec_cap[6], 7);
    EXPECT_EQ(p9.fec_cap[2], 1);
    EXPECT_EQ(p9.fec_cap[5], 1);
    EXPECT_EQ(g_pannel_info.port[8].pannel_id, 3);
}

// Each case starts from cleared panel records, so an earlier case leaves nothing behind. A case
// with a message must fail and print it; one without must succeed. The refusals cover: a panel
// count of 12, a two-lane port starting on lane 1 or on lane 8, lane 10, single- and two-lane
// ports in one quad, five lanes in total, and one lane listed twice.
TEST_F(SpmPanel, Validation)
{
    struct cs {
        std::vector<spm_init_para_port> rows;
        uint32_t num;
        const char *msg;
    } cases[] = {
        {{}, 12, "not support pannel_num 12\n"},
        {{{0, 1, 2, 0, 50000}}, 1, "not support serdes_id 1, serdes_num 2\n"},
        {{{0, 8, 2, 0, 50000}}, 1, "not support serdes_id 8, serdes_num 2\n"},
        {{{0, 10, 1, 0, 25000}}, 1, "not support serdes_id 10\n"},
        {{{0, 0, 1, 0, 25000}, {1, 1, 1, 0, 25000}, {2, 2, 2, 0, 50000}}, 3, "not support 1x 2x mix\n"},
        {{{0, 0, 4, 0, 100000}, {1, 3, 1, 0, 25000}}, 2, "not support total_lane_num 5\n"},
        {{{0, 4, 1, 0, 25000}, {1, 4, 1, 0, 25000}}, 2, "duplicate serdes_id 4\n"},
        {{{0, 2, 2, 0, 100000}}, 1, nullptr},
    };
    for (const cs &c : cases) {
        for (spm_pannel_info &p : g_pannel_info.port)
            spm_pannel_clear(p);
        spm_init_para para{};
        para.pannel_num = c.num;
        for (size_t i = 0; i < c.rows.size(); ++i)
            para.port[i] = c.rows[i];
        std::string out = out_of([&] { EXPECT_EQ(spm_init_para_to_cfg(&para), c.msg ? -1 : 0) << c.num; });
        if (c.msg) {
            EXPECT_NE(out.find(c.msg), std::string::npos) << out;
        }
    }
    // Only the last, valid case is left: port 2, with two lanes at 100000, gets get_speed_cap(2,
    // 100000) = 0x1E4.
    EXPECT_EQ(g_pannel_info.port[2].valid.load(), 1);
    EXPECT_EQ(g_pannel_info.port[2].speed_cap, 0x1E4u);
}

// Port 10 is beyond the highest port, 9, and changes no lane flag. Port 5 becomes valid, and so do
// lanes 4 to 7, the whole quad holding lane 5 (5 / 4 = quad 1).
TEST_F(SpmPanel, DebugPortValidSetter)
{
    std::string out = out_of([] { EXPECT_EQ(qytool_dbg_spm_port_valid_set(10), -1); });
    EXPECT_NE(out.find("phyport max num is 9\n"), std::string::npos);
    for (uint32_t l = 0; l < SPM_LANE_NUM; ++l)
        EXPECT_EQ(g_udXmacLaneValidInfo[l].load(), 0u);
    EXPECT_EQ(qytool_dbg_spm_port_valid_set(5), 0);
    EXPECT_EQ(g_pannel_info.port[5].valid.load(), 1);
    for (uint32_t l = 0; l < SPM_LANE_NUM; ++l) {
        uint32_t want = l >= 4 && l <= 7 ? 1 : 0;
        EXPECT_EQ(g_udXmacLaneValidInfo[l].load(), want) << l;
        EXPECT_EQ(g_udPcsLaneValidInfo[l].load(), want) << l;
    }
}

// ---- bring-up ----

class SpmBringUp : public SpmTest {
protected:
    // MAC enable writes (by register-layer MAC id) in order, from module 0's
    // log; the writes of one call to one MAC count once.
    static std::vector<std::string> mac_enables(size_t from)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].module != 0 || log[i].op != 1)
                continue;
            // Every register-layer MAC id is tried, so entries name the MAC by that id; 10 is quad
            // 0's wide MAC in these tests.
            for (uint32_t id = 0; id < RDL_MAC_ID_NUM; ++id)
                if (log[i].addr == mac_en_addr(id)) {
                    std::string e = "mac" + std::to_string(id) + "=" + std::to_string(log[i].value & 7);
                    // A write to the same MAC as the last entry overwrites that entry, so a run of
                    // writes collapses to the value written last. Only the low three bits of the
                    // value are kept.
                    if (!out.empty() && out.back().substr(0, out.back().find('=')) == e.substr(0, e.find('=')))
                        out.back() = e;
                    else
                        out.push_back(e);
                }
        }
        return out;
    }
    // Converts the request as the port manager would, failing the test on a refusal. It also sets
    // the 9600-byte maximum frame that the same-mode test reads back.
    static T_CMDK_PORT_CFG port_cfg(uint32_t lane, uint32_t speed, uint32_t fec, uint32_t mode)
    {
        T_CMDK_PORT_CFG c{};
        EXPECT_EQ(speed_fec_spm_to_cmdk_format(lane, speed, fec, mode, &c), 0);
        c.udMaxFrame = 9600;
        return c;
    }
};

// The SerDes bypass leaves SerDes lane writes out; in StepsInOrder only the run without it has an
// "sds" step. A single enable entry means every enable write went to MAC 9 in a row. The MAC ends
// enabled with speed code 6 and FEC 2 for the 0x40 / 0x4 request.
TEST_F(SpmBringUp, SameModeConfiguresTheLaneAndItsMac)
{
    g_serdes_bypass.store(1);
    default_table();
    T_CMDK_PORT_CFG c = port_cfg(9, 0x40, 0x4, 0);
    size_t mark = sim_regs_log().size();
    ASSERT_EQ(cmdk_port_cfg(9, &c), 0);
    // Only XMAC 9 is touched: off (its lane, then the port's MAC), on last.
    auto en = mac_enables(mark);
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0].rfind("mac9=", 0), 0u);
    uint32_t enabled = 0;
    EXPECT_EQ(CmdkMacEnableGet(0, 9, &enabled), 0u);
    EXPECT_EQ(enabled, 1u);
    uint32_t sp = 0, fec = 0;
    EXPECT_EQ(CmdkMacSpeedFecGet(0, 9, &sp, &fec), 0u);
    EXPECT_EQ(sp, 6u);
    EXPECT_EQ(fec, 2u);
    uint32_t rx = 0, tx = 0;
    EXPECT_EQ(CmdkMacMaxFrameGet(0, 9, &rx, &tx), 0u);
    EXPECT_EQ(rx, 9600u);
    EXPECT_EQ(attr("spm_clkrst_mac"), "9 1");   // clocks released last
}

// Lane 1 may not move the quad from its current mode 0 to mode 4; the quad's first lane, 0, may.
TEST_F(SpmBringUp, ModeChangeOnlyFromTheQuadsFirstLane)
{
    g_serdes_bypass.store(1);
    default_table();
    T_CMDK_PORT_CFG c = port_cfg(0, 0x400, 0x4, 4);
    c.ePortMode = 4;
    std::string out = out_of([&] { EXPECT_EQ(cmdk_port_cfg(1, &c), -1); });
    EXPECT_NE(out.find("para err, lane 1 chg portmode from 0 to 4\n"), std::string::npos);

    size_t mark = sim_regs_log().size();
    ASSERT_EQ(cmdk_port_cfg(0, &c), 0);
    uint32_t mode = 9;
    EXPECT_EQ(CmdkPcsPortModeGet(0, 0, &mode), 0);
    EXPECT_EQ(mode, 4u);
    // Every lane's own MAC and the wide MAC off before the mode is written.
    auto en = mac_enables(mark);
    // The last entry is wide MAC 10, the MAC that lane 0 uses in mode 4, so it is switched on
    // last.
    ASSERT_GE(en.size(), 5u);
    for (uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(en[j], "mac" + std::to_string(j) + "=0");
    EXPECT_EQ(en.back().substr(0, 6), "mac10=");
    EXPECT_EQ(attr("spm_clkrst_mac"), "3 1");
    EXPECT_EQ(attr("spm_clkrst_pcs"), "");   // the PCS clock reset is bypassed by default

    // With the PCS 800 bypass cleared, going back to mode 0 writes the PCS clock attribute as "0
    // 1".
    g_pcs800m_bypass.store(0);
    c = port_cfg(0, 0x40, 0x4, 0);
    ASSERT_EQ(cmdk_port_cfg(0, &c), 0);
    EXPECT_EQ(attr("spm_clkrst_pcs"), "0 1");
}

TEST_F(SpmBringUp, QuadTwoModeChangeTouchesLanesEightAndNineOnly)
{
    g_serdes_bypass.store(1);
    default_table();
    // pcs_mode_addr(2) = 0x100000 + 2 * 0x200000 + 0x4 = 0x500004. Port 8 then asks for mode 0,
    // which must pass the parameter checks, switch MACs 8 and 9 off first, and write no other
    // MAC's enable.
    sim_regs_set(0, pcs_mode_addr(2), 1);   // the quad runs another mode
    T_CMDK_PORT_CFG c = port_cfg(8, 0x40, 0x4, 0);
    size_t mark = sim_regs_log().size();
    std::string out = out_of([&] { EXPECT_EQ(cmdk_port_cfg(8, &c), 0); });
    EXPECT_EQ(out.find("Parm Check Error"), std::string::npos) << out;
    auto en = mac_enables(mark);
    ASSERT_GE(en.size(), 3u);
    EXPECT_EQ(en[0], "mac8=0");
    EXPECT_EQ(en[1], "mac9=0");
    for (const std::string &e : en)
        EXPECT_TRUE(e.rfind("mac8=", 0) == 0 || e.rfind("mac9=", 0) == 0) << e;
    EXPECT_EQ(attr("spm_clkrst_mac"), "9 1");
}

// The bring-up of one port in its fixed order: loopback off, the MACs off,
// (a new port mode,) the PCS lanes off, the SerDes lanes, the PCS lanes,
// the MAC's speed and FEC, frame size, flow control and 1588, the flow token,
// the MAC on last.
const std::vector<std::string> kPortSettings = {"mac.ctrl", "mac.1588", "mac.frame", "mac.ctrl", "mac.fc",
                                                "mac.ctrl", "mac.fc",   "mac.1588",  "pcs.token", "mac.en"};
// Loopback off as five named steps: flow token and path writes bracket the loop write.
const std::vector<std::string> kLoopbackOff = {"pcs.token", "pcs.path", "pcs.loop", "pcs.path", "pcs.token"};

// Concatenates expected step lists in the given order, so a sequence can be built from named
// parts.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Without the bypass, the SerDes configuration shows as one "sds" step between the PCS lanes going
// off and coming back. The list must match exactly, so an added, dropped or reordered register
// step fails.
TEST_F(SpmBringUp, StepsInOrder)
{
    default_table();
    T_CMDK_PORT_CFG c = port_cfg(9, 0x40, 0x4, 0);
    size_t mark = sim_regs_log().size();
    ASSERT_EQ(cmdk_port_cfg(9, &c), 0);
    EXPECT_EQ(steps(mark), joined({kLoopbackOff,
                                   {"mac.en", "pcs.token", "pcs.path", "sds", "pcs.token", "pcs.path", "pcs.cfg",
                                    "pcs.path", "pcs.ber"},
                                   kPortSettings}));

    // Quad 2 out of a 2-lane mode: the mode is written between the MACs and
    // the PCS lanes going off, and again (with its 4-lane speed) by the lane's
    // PCS configuration.
    g_serdes_bypass.store(1);
    sim_regs_set(0, pcs_mode_addr(2), 1);
    c = port_cfg(8, 0x40, 0x4, 0);
    mark = sim_regs_log().size();
    ASSERT_EQ(cmdk_port_cfg(8, &c), 0);
    EXPECT_EQ(steps(mark), joined({kLoopbackOff,
                                   {"mac.en", "pcs.mode", "pcs.token", "pcs.path", "pcs.token", "pcs.path", "pcs.cfg",
                                    "pcs.mode", "pcs.cfg", "pcs.path", "pcs.ber"},
                                   kPortSettings}));
}

// Without the bypass, lane 8 is loaded and configured once at rate 17. It takes TxFir 0x003EFC00,
// the value the rate-17 row shows in ModifyAndShow.
TEST_F(SpmBringUp, LaneConfigurationWithFirmwareAndPll)
{
    default_table();
    T_CMDK_PORT_CFG c = port_cfg(8, 0x40, 0x4, 0);
    ASSERT_EQ(cmdk_port_cfg(8, &c), 0);
    const T_SDS_LANE_MAN &l = g_atPexaDevMan[0].atLane[8];
    EXPECT_EQ(l.cfgValid, 1u);
    EXPECT_EQ(l.LdCnt, 1u);
    EXPECT_EQ(l.CfgCnt, 1u);
    EXPECT_EQ(l.Speed, 17u);
    EXPECT_EQ(l.TxFir, 0x003EFC00u);
    EXPECT_STREQ(l.Notes, "25G");
    EXPECT_EQ(sim_sds_peek(8, 0xb8) & 3, 2u);   // clock observation
    EXPECT_EQ(sim_sds_peek(8, 0xb4) & 1, 1u);

    // The PLL never locks: the lane stays configured, the bring-up goes on.
    sim_sds_pll_lock(9, false);
    c = port_cfg(9, 0x40, 0x4, 0);
    std::string out = out_of([&] { EXPECT_EQ(cmdk_port_cfg(9, &c), 0); });
    // The lane state query prints 0, yet the configuration returns 0 and lane 9 stays marked
    // configured.
    EXPECT_NE(out.find("CmdkSerdesLaneGetState: 0\n"), std::string::npos);
    EXPECT_EQ(g_atPexaDevMan[0].atLane[9].cfgValid, 1u);
}

// Quad 0's register says mode 4, and a tiny configuration of port 2 asking for mode 0 must leave
// mode 0 there. With debug printing on, it echoes the request, with the speed as three hex digits,
// and its elapsed time.
TEST_F(SpmBringUp, PortCfgTinyFirstChangesTheQuadsMode)
{
    g_serdes_bypass.store(1);
    default_table();
    sim_regs_set(0, pcs_mode_addr(0), 4);
    g_dbg_print.store(1);
    std::string out = out_of([] { EXPECT_EQ(spm_port_cfg_tiny(2, 0x40, 0x1, 0), 0); });
    g_dbg_print.store(0);
    uint32_t mode = 9;
    EXPECT_EQ(CmdkPcsPortModeGet(0, 0, &mode), 0);
    EXPECT_EQ(mode, 0u);
    EXPECT_NE(out.find("phyport 2, udSpeed 0x040, udFec 0x1, udPortMode 0\n"), std::string::npos);
    // Elapsed time with six decimals.
    size_t p = out.find("phyport 2, exec time: ");
    ASSERT_NE(p, std::string::npos);
    // 22 is the length of "phyport 2, exec time: ". The slice runs up to " s" and must have six
    // digits after its point.
    std::string t = out.substr(p + 22, out.find(" s\n", p) - p - 22);
    ASSERT_NE(t.find('.'), std::string::npos);
    EXPECT_EQ(t.size() - t.find('.') - 1, 6u) << t;
}

// Whatever multi-lane mode quad 2's register holds, ports 8 and 9 are
// configured and keep the settings of their lanes' own MACs.
TEST_F(SpmBringUp, QuadTwoPortsKeepTheirMacSettingsFromAMultiLaneMode)
{
    // For each multi-lane mode and port, frame size and flow control are first set directly
    // through the MAC driver. After the tiny configuration switches the quad to mode 0, both must
    // read back unchanged (9000, receive mode 1, pause time 0x321), with the speed code at 6.
    g_serdes_bypass.store(1);
    default_table();
    for (uint32_t mode : {1u, 2u, 3u, 7u}) {
        for (uint32_t port : {8u, 9u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", port " + std::to_string(port));
            sim_regs_set(0, pcs_mode_addr(2), mode);
            ASSERT_EQ(CmdkMacMaxFrameSet(0, port, 9000, 9000), 0u);
            T_CMDK_MAC_FLOW_CTL fc{};
            fc.ucRxFcMode = 1;
            fc.usPauseTime[3] = 0x321;
            ASSERT_EQ(CmdkMacFlowCtrlSet(0, port, &fc), 0u);
            std::string out = out_of([&] { EXPECT_EQ(spm_port_cfg_tiny(port, 0x40, 0x4, 0), 0); });
            EXPECT_EQ(out.find("error"), std::string::npos) << out;
            uint32_t cur = 9;
            EXPECT_EQ(CmdkPcsPortModeGet(0, 2, &cur), 0);
            EXPECT_EQ(cur, 0u);
            uint32_t rx = 0, tx = 0, sp = 0, fec = 0;
            EXPECT_EQ(CmdkMacMaxFrameGet(0, port, &rx, &tx), 0u);
            EXPECT_EQ(rx, 9000u);
            EXPECT_EQ(CmdkMacSpeedFecGet(0, port, &sp, &fec), 0u);
            EXPECT_EQ(sp, 6u);
            T_CMDK_MAC_FLOW_CTL back{};
            EXPECT_EQ(CmdkMacFlowCtrlGet(0, port, &back), 0u);
            EXPECT_EQ(back.ucRxFcMode, 1);
            EXPECT_EQ(back.usPauseTime[3], 0x321);
        }
    }
    // The port's start-up configuration goes the same way.
    sim_regs_set(0, pcs_mode_addr(2), 1);
    // spm_port_init takes port 8 from mode 1 without an error line and ends at speed code 6.
    std::string out = out_of([] { EXPECT_EQ(spm_port_init(8), 0); });
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    uint32_t sp = 0, fec = 0;
    EXPECT_EQ(CmdkMacSpeedFecGet(0, 8, &sp, &fec), 0u);
    EXPECT_EQ(sp, 6u);
}

// Whatever quad 2's mode register holds (0 to 7; 4 is a four-lane port the
// two-lane quad cannot have), port 8's start-up configuration ends with the
// quad in the single-lane mode and the port running, and touches lanes 8 and
// 9 only: the PCS driver is never asked for lanes 10 and 11.
TEST_F(SpmBringUp, PortEightComesUpFromEveryModeOfQuadTwo)
{
    // No SerDes bypass here, so lane 8's SerDes configuration runs for every mode. ret starts at
    // -2 so that a call that never ran fails the check.
    default_table();
    for (uint32_t mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        sim_regs_set(0, pcs_mode_addr(2), mode);
        size_t mark = sim_regs_log().size();
        int ret = -2;
        std::string out = out_of([&] { ret = spm_port_init(8); });
        EXPECT_EQ(ret, 0) << out;
        expect_no_refusal(out);
        EXPECT_EQ(beyond_lanes_8_and_9(mark), std::vector<std::string>{});
        EXPECT_EQ(quad_two_mode(), 0u);
        uint32_t sp = 0, fec = 0, en = 0;
        EXPECT_EQ(CmdkMacSpeedFecGet(0, 8, &sp, &fec), 0u);
        EXPECT_EQ(sp, 6u);    // 25G
        EXPECT_EQ(fec, 2u);   // RS528
        EXPECT_EQ(CmdkMacEnableGet(0, 8, &en), 0u);
        EXPECT_EQ(en, 1u);
        // The exact step list is compared only when the quad starts in mode 4; the other modes are
        // held to the checks above.
        if (mode != 4)
            continue;
        // The bring-up's order holds: loopback off (lanes 8 and 9), the MACs
        // off, the new mode, the PCS lanes off, the SerDes lane, the PCS
        // lane, the MAC, then the MAC defaults inside the bracket.
        EXPECT_EQ(steps(mark), joined({kLoopbackOff,
                                       {"mac.en", "pcs.mode", "pcs.token", "pcs.path", "sds", "pcs.token", "pcs.path",
                                        "pcs.cfg", "pcs.mode", "pcs.cfg", "pcs.path", "pcs.ber"},
                                       kPortSettings, kLoopbackOff,
                                       {"mac.en", "pcs.token", "pcs.path", "pcs.token", "mac.frame", "mac.ctrl",
                                        "mac.fc", "mac.ctrl", "mac.fc", "mac.1588", "mac.en"}}));
    }
}

// The receive adaptation of port 8 with quad 2 in the four-lane mode resets
// the PCS receive path of lanes 8 and 9 only.
TEST_F(SpmBringUp, ReceiveAdaptationOnQuadTwoFromAFourLaneMode)
{
    default_table();
    // A failing ASSERT inside the lambda returns only from the lambda, so it does not end the
    // test; the output is dropped.
    out_of([] { ASSERT_EQ(spm_port_init(8), 0); });   // SerDes lane 8 configured
    sim_regs_set(0, pcs_mode_addr(2), 4);
    size_t mark = sim_regs_log().size();
    // The adaptation must write the SerDes lane and then one PCS path step, and touch nothing
    // beyond lanes 8 and 9.
    std::string out = out_of([] { spm_port_sds_rx_adapt(8); });
    expect_no_refusal(out);
    EXPECT_EQ(beyond_lanes_8_and_9(mark), std::vector<std::string>{});
    EXPECT_EQ(steps(mark), (std::vector<std::string>{"sds", "pcs.path"}));
}

// A mode whose port would run past lane 9 is refused before anything is
// touched: the quad is not left in a mode its lanes cannot hold.
TEST_F(SpmBringUp, FourLanePortOnQuadTwoIsRefusedBeforeAnyWrite)
{
    g_serdes_bypass.store(1);
    default_table();
    // The conversion itself accepts lane 8 in mode 4, since port_cfg expects 0. The refusal comes
    // from cmdk_port_cfg, with no module-0 write at all, and quad 2 stays in mode 0.
    T_CMDK_PORT_CFG c = port_cfg(8, 0x400, 0x4, 4);
    size_t mark = sim_regs_log().size();
    std::string out = out_of([&] { EXPECT_EQ(cmdk_port_cfg(8, &c), -1); });
    EXPECT_NE(out.find("para err: lane 8, portmode 4\n"), std::string::npos) << out;
    EXPECT_TRUE(writes(mark).empty());
    EXPECT_EQ(beyond_lanes_8_and_9(mark), std::vector<std::string>{});
    EXPECT_EQ(quad_two_mode(), 0u);
}

// The other roads of ports 8 and 9 while quad 2 holds a four-lane mode: each
// keeps to lanes 8 and 9 (the lane count, the MAC and the PCS operations of
// the port manager's own helpers) and succeeds.
TEST_F(SpmBringUp, QuadTwoRoadsFromAFourLaneMode)
{
    g_serdes_bypass.store(1);
    default_table();
    // Each road names a call, runs it with quad 2 forced back to mode 4, and gives the mode the
    // quad must hold afterwards. Switch-off, MAC defaults, flow control, loopback and SerDes
    // shutdown leave mode 4 in place. A configuration of port 9 or a search candidate on port 8
    // moves the quad to mode 0.
    struct road {
        const char *what;
        std::function<int()> run;
        uint32_t mode_after;
    } roads[] = {
        {"switch-off", [] { return phyport_disable(8); }, 4},
        {"MAC defaults", [] { return phyport_reset_default(8); }, 4},
        {"flow control in the bracket",
         [] {
             spm_fc_parm fc{};
             fc.fc_mode = 0x8;
             return spm_port_flow_ctrl_set(8, &fc);
         },
         4},
        {"loopback", [] { return spm_port_loopback_set(8, 0); }, 4},
        {"SerDes shutdown", [] { return cmdk_port_sds_shutdown(8); }, 4},
        {"port 9 needs the single-lane mode", [] { return spm_port_cfg_tiny(9, 0x40, 0x4, 0); }, 0},
        {"port 8 search candidate", [] { return phyport_cfg(8, 0x20, 0x1); }, 0},
    };
    for (const road &r : roads) {
        SCOPED_TRACE(r.what);
        sim_regs_set(0, pcs_mode_addr(2), 4);
        SerdesLaneCfgValid(0, 8);   // lanes that run, so that they can be shut down
        SerdesLaneCfgValid(0, 9);
        size_t mark = sim_regs_log().size();
        // -2 so that a call that never ran fails the check.
        int ret = -2;
        std::string out = out_of([&] { ret = r.run(); });
        EXPECT_EQ(ret, 0) << out;
        expect_no_refusal(out);
        EXPECT_EQ(beyond_lanes_8_and_9(mark), std::vector<std::string>{});
        EXPECT_EQ(quad_two_mode(), r.mode_after);
    }
}

// ---- link state, callbacks, SyncE ----

struct cb_log {
    // Each link-change callback is recorded as text: the slot's template number, the port, then
    // phytype, speed, fec, duplex, link_info and an_info. Each callback returns ret[N], so a test
    // can make one slot report an error.
    static inline std::vector<std::string> calls;
    static inline int ret[SPM_LINK_CB_NUM] = {};
    // Each N is its own function with its own address; register and unregister tell the callbacks
    // apart by that address.
    template <int N> static int fn(uint32_t port, spm_link_info *i)
    {
        char b[96];
        snprintf(b, sizeof b, "cb%d p%u {%llu,0x%x,0x%x,%u,%u,%u}", N, port, static_cast<unsigned long long>(i->phytype),
                 i->speed, i->fec, i->duplex, i->link_info, i->an_info);
        calls.push_back(b);
        return ret[N];
    }
};

class SpmLink : public SpmTest {
protected:
    // Every link test starts with no recorded calls and every callback returning 0. The SerDes
    // bypass is on, and the default panel table makes ports 0, 4, 8 and 9 valid.
    void SetUp() override
    {
        SpmTest::SetUp();
        cb_log::calls.clear();
        memset(cb_log::ret, 0, sizeof cb_log::ret);
        g_serdes_bypass.store(1);
        default_table();
    }
    // Port 9 runs 25G RS528 with its link up at the PCS and SerDes.
    static void run_9_at_25g()
    {
        // The bypass skips the SerDes configuration, so lane 9 is marked configured by hand. Then
        // 3 goes into the PCS link word at pcs_link_addr(9) = 0x100000 + 2 * 0x200000 + 0x50 + 4 *
        // 1 = 0x500054.
        T_CMDK_PORT_CFG c{};
        ASSERT_EQ(speed_fec_spm_to_cmdk_format(9, 0x40, 0x4, 0, &c), 0);
        ASSERT_EQ(cmdk_port_cfg(9, &c), 0);
        SerdesLaneCfgValid(0, 9);
        sim_regs_set(0, pcs_link_addr(9), 3);
    }
};

// With lane 9 up, bit 13 of MAC 9's interrupt word takes the full link test down while the
// PCS-only test still passes.
TEST_F(SpmLink, LinkTests)
{
    run_9_at_25g();
    EXPECT_EQ(is_phyport_linkup(9), 1);
    sim_regs_set(0, mac_int_addr(9), 1u << 13);   // remote fault
    EXPECT_EQ(is_phyport_linkup(9), 0);
    EXPECT_EQ(is_phyport_pcs_linkup(9), 1);
    sim_regs_set(0, mac_int_addr(9), 0);
    // A MAC whose interrupt word cannot be read is not up.
    RdlMacLaneValidInfoSet(0, 9, 0);
    out_of([] { EXPECT_EQ(is_phyport_linkup(9), 0); });
    RdlMacLaneValidInfoSet(0, 9, 1);
    // An unconfigured SerDes lane: both tests fail, the trace shows status 0.
    g_atPexaDevMan[0].atLane[9].cfgValid = 0;
    g_dbg_print.store(1);
    std::string out = out_of([] {
        EXPECT_EQ(is_phyport_linkup(9), 0);
        EXPECT_EQ(is_phyport_pcs_linkup(9), 0);
    });
    g_dbg_print.store(0);
    // With the debug trace on, each of the two tests prints the RxStat line once, hence a count of
    // two.
    EXPECT_EQ(count_of(out, "phyport 9: pcs link cdr RxStat 0\n"), 2u);
}

// The PCS up and the MAC clean: only RX status 3 (signal and CDR in its
// window) lets the SerDes step pass; 1 and 2 stop both tests there.
TEST_F(SpmLink, LinkNeedsRxStatusThree)
{
    struct row {
        const char *name;
        std::function<void()> lane;
        uint32_t rx_stat;
    } rows[] = {
        {"signal, CDR out of its window", [] { sim_sds_cdr_script(9, {100}); }, 1},
        {"CDR in its window, no signal",
         [] {
             sim_sds_poke(9, 0x430944, 20);    // peak target
             sim_sds_poke(9, 0x430958, 127);   // gain at its top, peak 0 below the target
         },
         2},
        {"signal and CDR", [] {}, 3},
    };
    // Each row starts from a reset SerDes model and a freshly configured port 9. The RX status is
    // asserted first, so each row is known to set up its case before the link tests are judged.
    // Statuses 1 and 2 print the RxStat line once per test; status 3 prints none. No row may
    // report the CDR unlocked.
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        sim_sds_reset();
        run_9_at_25g();
        r.lane();
        uint32_t stat = 9;
        ASSERT_EQ(CmdkSerdesLaneGetRxStat(0, 9, &stat), 0);
        ASSERT_EQ(stat, r.rx_stat);
        g_dbg_print.store(1);
        std::string out = out_of([&] {
            EXPECT_EQ(is_phyport_linkup(9), r.rx_stat == 3 ? 1 : 0);
            EXPECT_EQ(is_phyport_pcs_linkup(9), r.rx_stat == 3 ? 1 : 0);
        });
        g_dbg_print.store(0);
        std::string line = "phyport 9: pcs link cdr RxStat " + std::to_string(r.rx_stat) + "\n";
        EXPECT_EQ(count_of(out, line), r.rx_stat == 3 ? 0u : 2u) << out;
        EXPECT_EQ(out.find("cdr unLock"), std::string::npos) << out;
    }
}

TEST_F(SpmLink, ReportsCallbacksAndSyncE)
{
    run_9_at_25g();
    spm_pannel_info &p = g_pannel_info.port[9];
    ASSERT_EQ(spm_port_link_chg_cb_register(cb_log::fn<0>), 0);
    ASSERT_EQ(spm_port_link_chg_cb_register(cb_log::fn<1>), 0);
    ASSERT_EQ(spm_port_link_chg_cb_register(cb_log::fn<2>), 0);
    // Slot 1 returns 5 and its error is printed, yet slot 2 still runs, so one failing callback
    // does not stop the rest. The up report carries speed 0x40, FEC 0x4, duplex 2, link 1 and
    // an_info 3. The recovery clock word gets 164 in its low 16 bits for this speed and FEC, port
    // 9 in bits 16 to 19, and gate bit 21 set.
    cb_log::ret[1] = 5;
    ASSERT_EQ(spm_synce_recovery_port_select(9), 0);
    std::string out = out_of([&] { EXPECT_EQ(spm_port_link_chg_handle(9, 1), 0); });
    EXPECT_NE(out.find("phyport 9, link 1, speed 0x40, fec 0x4\n"), std::string::npos);
    EXPECT_NE(out.find("link_chg_cbs[1] error, ret 5\n"), std::string::npos);
    EXPECT_EQ(cb_log::calls, (std::vector<std::string>{"cb0 p9 {0,0x40,0x4,2,1,3}", "cb1 p9 {0,0x40,0x4,2,1,3}",
                                                       "cb2 p9 {0,0x40,0x4,2,1,3}"}));
    EXPECT_EQ(p.is_link_up.load(), 1);
    EXPECT_EQ(recovery_clk & 0xFFFF, 164u);
    EXPECT_EQ((recovery_clk >> 16) & 0xF, 9u);
    EXPECT_EQ((recovery_clk >> 21) & 1, 1u);

    // Down with auto-negotiation off: zeros; the gate closes.
    cb_log::calls.clear();
    p.autoneg_en.store(0);
    out_of([] { EXPECT_EQ(spm_port_link_chg_handle(9, 0), 0); });
    EXPECT_EQ(cb_log::calls[0], "cb0 p9 {0,0x0,0x0,0,0,0}");
    EXPECT_EQ((recovery_clk >> 21) & 1, 0u);

    // 10G RS528 on the source port: no divider row, gate unchanged, callbacks still run.
    p.link_speed.store(0x20);
    p.link_fec.store(0x4);
    p.is_link_up.store(1);
    // Bit 21 is forced on first, so an unchanged word shows both the divider and the gate were
    // left alone.
    recovery_clk |= 1u << 21;
    uint32_t before = recovery_clk;
    out = out_of([] { EXPECT_EQ(synce_port_chg_handle(9), -1); });
    EXPECT_NE(out.find("link_speed 0x20, link_fec 0x4 get div_para error\n"), std::string::npos);
    EXPECT_EQ(recovery_clk, before);
}

// Five registrations of the same function each take a slot, so duplicates are allowed, and the
// sixth finds no free slot. Unregistering a function never registered fails. Unregistering fn<0>
// frees only slot 0 and leaves its duplicate in slot 1 enabled.
TEST_F(SpmLink, CallbackSlots)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(spm_port_link_chg_cb_register(cb_log::fn<0>), 0);
    std::string out = out_of([] { EXPECT_EQ(spm_port_link_chg_cb_register(cb_log::fn<1>), -1); });
    EXPECT_NE(out.find("no space for new cb func\n"), std::string::npos);
    out = out_of([] { EXPECT_EQ(spm_port_link_chg_cb_unregister(cb_log::fn<2>), -1); });
    EXPECT_NE(out.find("can not found cb func\n"), std::string::npos);
    EXPECT_EQ(spm_port_link_chg_cb_unregister(cb_log::fn<0>), 0);
    EXPECT_EQ(g_pannel_info.link_chg_cbs[0].enable.load(), 0);
    EXPECT_EQ(g_pannel_info.link_chg_cbs[1].enable.load(), 1);
    out = out_of([] { EXPECT_EQ(spm_port_link_chg_cb_register(nullptr), -1); });
    EXPECT_NE(out.find("Parm Check Error, [cb == NULL]\n"), std::string::npos);
}

// With mapping address 0, the mux read fails without writing sel (it stays 77), and the gate
// enable and synce_init both fail. Once the test word is mapped, selector 0x13 lands as 0x3 in
// bits 16 to 19 of 0xFFC00000. That gives 0xFFC30000, with bits 22 and up kept.
TEST_F(SpmLink, NullRecoveryClockMappingTouchesNothing)
{
    g_uddPeriSdsVirAddr.store(0);
    uint32_t sel = 77;
    EXPECT_EQ(CmdkSerdesRecoveryClkMuxGet(0, &sel), -1);
    EXPECT_EQ(sel, 77u);
    EXPECT_EQ(CmdkSerdesRecoveryClkOutGateEnable(0, 1), -1);
    out_of([] { EXPECT_EQ(synce_init(), -1); });
    g_uddPeriSdsVirAddr.store(reinterpret_cast<uint64_t>(&recovery_clk));
    recovery_clk = 0xFFC00000u;
    EXPECT_EQ(CmdkSerdesRecoveryClkMuxSel(0, 0x13), 0);
    EXPECT_EQ(recovery_clk, 0xFFC30000u);
    std::string out = out_of([] { EXPECT_EQ(synce_init(), 0); });
    EXPECT_NE(out.find("OutGateEnable: 0\n"), std::string::npos);
}

// ---- port API ----

class SpmApi : public SpmLink {};

// Every call in the table is tried three ways. Port 10 must fail with exactly one error line
// naming the function and the range check. Port 1, not valid in the default table, must fail with
// the not-valid message. Where a call checks a pointer, null must fail with that check's text.
TEST_F(SpmApi, PortChecksTable)
{
    spm_port_cap cap;
    spm_port_cfg cfg;
    spm_link_info li;
    spm_fc_parm fc;
    uint64_t stats[SPM_MAC_STATS_NUM];
    uint32_t a = 0, b = 0;
    uint64_t d1 = 0, d2 = 0;
    const uint8_t mac[6] = {};
    struct call {
        const char *name;
        std::function<int(uint32_t)> fn;
        const char *null_text;   // the null-pointer check, when the call has one
        std::function<int()> null_call;
    } calls[] = {
        {"spm_port_init", [](uint32_t p) { return spm_port_init(p); }, nullptr, nullptr},
        {"agent_spm_port_init", [](uint32_t p) { return agent_spm_port_init(p); }, nullptr, nullptr},
        {"spm_port_enable_set", [](uint32_t p) { return spm_port_enable_set(p, 1); }, nullptr, nullptr},
        {"spm_port_cap_get", [&](uint32_t p) { return spm_port_cap_get(p, &cap); }, "p_port_cap == NULL",
         [] { return spm_port_cap_get(0, nullptr); }},
        {"spm_port_cfg_get", [&](uint32_t p) { return spm_port_cfg_get(p, &cfg); }, "p_port_cfg == NULL",
         [] { return spm_port_cfg_get(0, nullptr); }},
        {"spm_port_link_get", [&](uint32_t p) { return spm_port_link_get(p, &li); }, "p_link_info == NULL",
         [] { return spm_port_link_get(0, nullptr); }},
        {"spm_port_flow_ctrl_get", [&](uint32_t p) { return spm_port_flow_ctrl_get(p, &fc); }, "p_fc_parm == NULL",
         [] { return spm_port_flow_ctrl_get(0, nullptr); }},
        {"spm_port_mac_stats_get", [&](uint32_t p) { return spm_port_mac_stats_get(p, stats); }, "p_stats == NULL",
         [] { return spm_port_mac_stats_get(0, nullptr); }},
        {"spm_port_mac_addr_set", [&](uint32_t p) { return spm_port_mac_addr_set(p, mac); }, "pucMacAddr == NULL",
         [] { return spm_port_mac_addr_set(0, nullptr); }},
        {"spm_port_tstamp_enable_get", [&](uint32_t p) { return spm_port_tstamp_enable_get(p, &a, &b); },
         "p_rx_en == NULL", [&] { return spm_port_tstamp_enable_get(0, nullptr, &b); }},
        {"spm_port_delay_time_get", [&](uint32_t p) { return spm_port_delay_time_get(p, &d1, &d2); },
         "p_max_delay == NULL", [&] { return spm_port_delay_time_get(0, &d1, nullptr); }},
        {"spm_port_mru_set", [](uint32_t p) { return spm_port_mru_set(p, 1500); }, nullptr, nullptr},
        {"spm_port_loopback_set", [](uint32_t p) { return spm_port_loopback_set(p, 0); }, nullptr, nullptr},
        {"spm_synce_recovery_port_select", [](uint32_t p) { return spm_synce_recovery_port_select(p); }, nullptr,
         nullptr},
    };
    for (const call &c : calls) {
        std::string out = out_of([&] { EXPECT_EQ(c.fn(10), -1) << c.name; });
        // The field between the function name and the message is copied from the output itself, so
        // the comparison pins the whole line except that field.
        EXPECT_EQ(out, std::string("spm: [ERROR] [") + c.name + "][" + out.substr(out.find("][") + 2, out.find("] Parm") - out.find("][") - 2) +
                           "] Parm Check Error, [phyport >= SPM_LANE_NUM]\n")
            << c.name;
        out = out_of([&] { EXPECT_EQ(c.fn(1), -1) << c.name; });
        EXPECT_NE(out.find("phyport not valid, phyport 1\n"), std::string::npos) << c.name << out;
        if (c.null_call) {
            out = out_of([&] { EXPECT_EQ(c.null_call(), -1) << c.name; });
            EXPECT_NE(out.find(std::string("Parm Check Error, [") + c.null_text + "]\n"), std::string::npos) << c.name;
        }
    }
}

// The panel id is one byte: a caller's neighbouring bytes stay as they were.
TEST_F(SpmApi, PanelIdIsOneByte)
{
    // Checked at compile time: the id is written through a one-byte pointer.
    static_assert(std::is_same_v<decltype(&qy_phyport_to_pnlid), int (*)(uint8_t, uint8_t *)>);
    uint8_t id[2] = {0xEE, 0xEE};
    std::string out = out_of([&] { EXPECT_EQ(qy_phyport_to_pnlid(1, id), -1); });
    EXPECT_NE(out.find("phyport 1 invalid\n"), std::string::npos);
    out = out_of([&] { EXPECT_EQ(qy_phyport_to_pnlid(10, id), -1); });
    EXPECT_NE(out.find("Parm Check Error, [phyport >= SPM_LANE_NUM]\n"), std::string::npos);
    out = out_of([&] { EXPECT_EQ(qy_phyport_to_pnlid(9, nullptr), -1); });
    EXPECT_NE(out.find("Parm Check Error, [pnlid == NULL]\n"), std::string::npos);
    // None of the three failures touched id[0]. The success writes port 9's panel id, 2, and
    // leaves id[1] as it was.
    EXPECT_EQ(id[0], 0xEE);
    EXPECT_EQ(qy_phyport_to_pnlid(9, id), 0);
    EXPECT_EQ(id[0], 2u);
    EXPECT_EQ(id[1], 0xEE);
}

// A refused cap query on invalid port 1 clears the whole record, so every 0xAB byte must be 0
// afterwards. Port 9's record then carries speed capability 0x64, duplex 2 and pause 0x7F.
TEST_F(SpmApi, CapCfgAndLinkRecords)
{
    spm_port_cap cap;
    memset(&cap, 0xAB, sizeof cap);
    out_of([&] { EXPECT_EQ(spm_port_cap_get(1, &cap), -1); });
    spm_port_cap zero{};
    EXPECT_EQ(memcmp(&cap, &zero, sizeof cap), 0);
    ASSERT_EQ(spm_port_cap_get(9, &cap), 0);
    EXPECT_EQ(cap.speed, 0x64u);
    EXPECT_EQ(cap.duplex, 2);
    EXPECT_EQ(cap.pause, 0x7F);

    spm_pannel_info &p = g_pannel_info.port[9];
    p.speed_cfg.store(0x64);
    spm_port_cfg req{};
    req.req_duplex = 1;
    std::string out = out_of([&] { EXPECT_EQ(spm_port_cfg_set(9, &req), -1); });
    EXPECT_EQ(out.find("phytype"), std::string::npos);   // refused before the request is printed

    req.req_duplex = 2;
    req.req_speed = 0x400;   // beyond the capability
    out = out_of([&] { EXPECT_EQ(spm_port_cfg_set(9, &req), -1); });
    EXPECT_NE(out.find("req_speed not valid, req_speed 0x400, cap_speed 0x64\n"), std::string::npos);
    // The refused speed leaves speed_cfg at 0x64.
    EXPECT_EQ(p.speed_cfg.load(), 0x64u);

    // A FEC outside the capability at bit 6: nothing at all is stored.
    p.cfg_flag.store(2);
    req.req_speed = 0x40;
    // FEC 1 at bit 2 is within that bit's capability of 1. It is still not stored, because bit 6's
    // 0x8 is outside capability 0x7; cfg_flag also keeps its 2.
    req.req_fec[2] = 1;
    req.req_fec[6] = 0x8;
    out = out_of([&] { EXPECT_EQ(spm_port_cfg_set(9, &req), -1); });
    EXPECT_NE(out.find("speed 0x40 req_fec not valid, req_fec 0x8, cap_fec 0x7\n"), std::string::npos);
    EXPECT_EQ(p.speed_cfg.load(), 0x64u);
    EXPECT_EQ(p.fec_cfg[2], 0);
    EXPECT_EQ(p.cfg_flag.load(), 2);

    // With bit 6 at 0x4 the request is accepted: speed 0x40 is stored and cfg_flag drops to 0.
    // spm_port_cfg_get returns the stored request, cfg and duplex included.
    req.req_fec[6] = 0x4;
    req.cfg = 1;
    out_of([&] { EXPECT_EQ(spm_port_cfg_set(9, &req), 0); });
    EXPECT_EQ(p.speed_cfg.load(), 0x40u);
    EXPECT_EQ(p.cfg_flag.load(), 0);
    spm_port_cfg got{};
    ASSERT_EQ(spm_port_cfg_get(9, &got), 0);
    EXPECT_EQ(got.req_speed, 0x40u);
    EXPECT_EQ(got.req_fec[6], 4);
    EXPECT_EQ(got.cfg, 1u);
    EXPECT_EQ(got.req_duplex, 2);

    // With auto-negotiation on, an_info is 1 and no link is reported. With it off and the record
    // up at 0x40 / 4, the link fields follow the record, with duplex 2.
    spm_link_info li{};
    p.autoneg_en.store(1);
    ASSERT_EQ(spm_port_link_get(9, &li), 0);
    EXPECT_EQ(li.an_info, 1);
    EXPECT_EQ(li.link_info, 0);
    p.autoneg_en.store(0);
    p.is_link_up.store(1);
    p.link_speed.store(0x40);
    p.link_fec.store(4);
    ASSERT_EQ(spm_port_link_get(9, &li), 0);
    EXPECT_EQ(li.an_info, 0);
    EXPECT_EQ(li.speed, 0x40u);
    EXPECT_EQ(li.duplex, 2);
}

// Type-1 modes for port 9 are only stored, with no module-0 write, and type 2 fails the type range
// check. Type 0 reads back as receive 1 and transmit 2, and the MAC is enabled afterwards.
TEST_F(SpmApi, TimestampModeWaitsForTheWideMac)
{
    run_9_at_25g();
    size_t mark = sim_regs_log().size();
    EXPECT_EQ(spm_port_tstamp_mode_set(9, 1, 2, 3), 0);
    EXPECT_EQ(g_pannel_info.port[9].tstamp_mode[1][0], 2);
    EXPECT_EQ(g_pannel_info.port[9].tstamp_mode[1][1], 3);
    EXPECT_TRUE(writes(mark).empty());
    std::string out = out_of([] { EXPECT_EQ(spm_port_tstamp_mode_set(9, 2, 0, 0), -1); });
    EXPECT_NE(out.find("mac_type >= e_SPM_MAC_TYPE_NUM"), std::string::npos);
    EXPECT_EQ(spm_port_tstamp_mode_set(9, 0, 1, 2), 0);
    uint32_t rx = 0, tx = 0;
    EXPECT_EQ(spm_port_tstamp_mode_get(9, &rx, &tx), 0);
    EXPECT_EQ(rx, 1u);
    EXPECT_EQ(tx, 2u);
    uint32_t en = 0;
    EXPECT_EQ(CmdkMacEnableGet(0, 9, &en), 0u);
    EXPECT_EQ(en, 1u);   // the bracket restored the enable
}

TEST_F(SpmApi, BracketClosesAfterAFailedChange)
{
    run_9_at_25g();
    // A timestamp mode the MAC refuses fails inside the bracket: the MAC
    // comes back enabled with its clocks out of reset all the same.
    std::string out = out_of([] { EXPECT_EQ(spm_port_tstamp_mode_set(9, 0, 7, 0), -1); });
    EXPECT_NE(out.find("CmdkMacPtp1588Ctl error, mac_id 9"), std::string::npos) << out;
    // "9 1" is MAC 9's clock attribute as the bracket leaves it on a successful bring-up.
    EXPECT_EQ(attr("spm_clkrst_mac"), "9 1");
    uint32_t en = 0;
    EXPECT_EQ(CmdkMacEnableGet(0, 9, &en), 0u);
    EXPECT_EQ(en, 1u);
}

TEST_F(SpmApi, TinyPrints)
{
    // An invalid port still prints the full counter list after its refusal, all 48 lines at 0.
    std::string out = out_of([] { EXPECT_EQ(spm_port_mac_stats_get_tiny(1), -1); });
    EXPECT_NE(out.find("phyport not valid, phyport 1\n"), std::string::npos);
    EXPECT_EQ(count_of(out, "\t\t\t\t: 0\n"), 48u);
    EXPECT_NE(out.find("] rx_vlan     \t\t\t\t: 0\n"), std::string::npos);
    EXPECT_NE(out.find("] tx_drop    \t\t\t\t: 0\n"), std::string::npos);

    run_9_at_25g();
    // After run_9_at_25g the flow-control print shows fc_mode 0x1 with zero send_xon, forwarding
    // and deadlock fields.
    out = out_of([] { EXPECT_EQ(spm_port_flow_ctrl_get_tiny(9), 0); });
    EXPECT_NE(out.find("spm: [INFO]  [spm_port_flow_ctrl_get_tiny]["), std::string::npos);
    EXPECT_NE(out.find("phyport 9, fc_mode 0x1, send_xon 0x0, fwd_pause_frame 0x0, avoid_dead_lock 0x0, pause_time "),
              std::string::npos);

    spm_pannel_info &p = g_pannel_info.port[9];
    p.speed_cfg.store(0x64);
    // With speed_cfg 0x64 this stores 0x7 at bit 6 and 0x1 at bit 2, the same values as port 9's
    // capability at those bits.
    out_of([] { EXPECT_EQ(spm_port_fec_set_tiny(9, 0x10F), 0); });
    EXPECT_EQ(p.fec_cfg[6], 0x7);
    EXPECT_EQ(p.fec_cfg[2], 0x1);
    // 0x400 is outside port 9's capability, so speed_cfg stays 0x64.
    out_of([] { EXPECT_EQ(spm_port_speed_set_tiny(9, 0x400, 3), -1); });
    EXPECT_EQ(p.speed_cfg.load(), 0x64u);

    out = out_of([] { EXPECT_EQ(spm_port_cap_get_tiny(9), 0); });
    // Speeds print padded to width 3 after "0x", hence "0x 64".
    EXPECT_NE(out.find("phytype 0x0, speed 0x 64, duplex 0x2, pause 0x7f\n"), std::string::npos);
    EXPECT_NE(out.find("speed 0x 40, fec 0x7\n"), std::string::npos);
    out = out_of([] { EXPECT_EQ(spm_port_delay_time_get_tiny(9), 0); });
    EXPECT_NE(out.find("min_delay 0x0, max_delay 0x0\n"), std::string::npos);
}

// The stats array must be a byte-for-byte copy of the MAC driver's counter struct, compared over
// the struct's size.
TEST_F(SpmApi, MacStatsCopiesAllCounters)
{
    run_9_at_25g();
    uint64_t stats[SPM_MAC_STATS_NUM];
    ASSERT_EQ(spm_port_mac_stats_get(9, stats), 0);
    T_CMDK_MAC_CNT cnt{};
    ASSERT_EQ(CmdkMacCntGet(0, 9, &cnt), 0u);
    EXPECT_EQ(memcmp(stats, &cnt, sizeof cnt), 0);
}

// The start-up configuration stores the whole capability, 0x64, as speed_cfg. The MAC runs speed
// code 6 with FEC 2, the codes the 0x40 / 0x4 request gives elsewhere. Frame size 0x3FFF and pause
// time 0xFFFF come from the MAC defaults, while the tiny path keeps earlier settings. The report
// at init shows link 0.
TEST_F(SpmApi, PortInitConfiguresTheHighestSpeed)
{
    spm_pannel_info &p = g_pannel_info.port[9];
    size_t mark = sim_regs_log().size();
    std::string out = out_of([] { EXPECT_EQ(spm_port_init(9), 0); });
    // The bring-up, then loopback off and the MAC defaults inside the
    // bracket (MAC off, PCS lanes off and on ... MAC as it was).
    EXPECT_EQ(steps(mark), joined({kLoopbackOff,
                                   {"mac.en", "pcs.token", "pcs.path", "pcs.token", "pcs.path", "pcs.cfg", "pcs.path",
                                    "pcs.ber"},
                                   kPortSettings, kLoopbackOff,
                                   {"mac.en", "pcs.token", "pcs.path", "pcs.token", "mac.frame", "mac.ctrl", "mac.fc",
                                    "mac.ctrl", "mac.fc", "mac.1588", "mac.en"}}));
    EXPECT_NE(out.find("phyport 9, link 0, speed 0x0, fec 0x0\n"), std::string::npos);
    EXPECT_EQ(p.speed_cfg.load(), 0x64u);
    EXPECT_EQ(p.cfg_flag.load(), 0);
    uint32_t sp = 0, fec = 0;
    EXPECT_EQ(CmdkMacSpeedFecGet(0, 9, &sp, &fec), 0u);
    EXPECT_EQ(sp, 6u);   // 25G
    EXPECT_EQ(fec, 2u);  // RS528
    uint32_t rx = 0, tx = 0;
    EXPECT_EQ(CmdkMacMaxFrameGet(0, 9, &rx, &tx), 0u);
    EXPECT_EQ(rx, 0x3FFFu);
    T_CMDK_MAC_FLOW_CTL fc{};
    EXPECT_EQ(CmdkMacFlowCtrlGet(0, 9, &fc), 0u);
    EXPECT_EQ(fc.usPauseTime[7], 0xFFFF);
}

} // namespace

// ---- auto-negotiation cycles, called directly on the virtual clock ----

namespace {

class SpmAutoneg : public SpmLink {
protected:
    // The seed makes the search order repeatable, so the visited rows can be compared exactly.
    // Port 0 is brought up before each search test; a failing ASSERT in the lambda returns only
    // from the lambda.
    void SetUp() override
    {
        SpmLink::SetUp();
        spm_rand_seed(0);
        out_of([] { ASSERT_EQ(spm_port_init(0), 0); });
    }
    // The rows the search visited, from the step trace of one port.
    static std::vector<uint32_t> visited(const std::string &out, uint32_t port)
    {
        std::vector<uint32_t> rows;
        std::string key = "phyport " + std::to_string(port) + ": autoneg step ";
        for (size_t p = out.find(key); p != std::string::npos; p = out.find(key, p + 1)) {
            if (!isdigit(static_cast<unsigned char>(out[p + key.size()])))
                continue;   // "autoneg step end"
            size_t c = out.find("cur_cfg_bit ", p);
            // 12 is the length of "cur_cfg_bit "; the number after it is the row tried.
            rows.push_back(uint32_t(std::stoul(out.substr(c + 12))));
        }
        return rows;
    }
    // Runs one cycle with the debug trace on, since the trace is the only view of the search, and
    // returns that trace.
    static std::string cycle(uint32_t port)
    {
        g_dbg_print.store(1);
        std::string out = out_of([&] { phyport_autoneg(port); });
        g_dbg_print.store(0);
        return out;
    }
    // Port 0 (four lanes, wide MAC 10) up at the PCS, the SerDes and the MAC.
    static void link(bool up)
    {
        // Marks lane 0's SerDes configured and writes 3 or 0 into its PCS link word at
        // pcs_link_addr(0) = 0x100050.
        SerdesLaneCfgValid(0, 0);
        sim_regs_set(0, pcs_link_addr(0), up ? 3 : 0);
    }
};

// Port 0 at 100000 may try rows 12 and 13 (0x3000). Port 9 is capable of 0x64 only, so it is
// switched off for a 100000 optic, with rows 0 and 4 to 7 (0xF1) as its candidates.
TEST_F(SpmAutoneg, CandidateSets)
{
    EXPECT_EQ(get_cfg_try(0, 100000), 0x3000u);
    spm_pannel_info &p9 = g_pannel_info.port[9];
    p9.speed_cfg.store(0x64);
    std::string out = cycle(9);   // switched off: rated below the optic
    EXPECT_NE(out.find("phyport 9: opt_speed:100000 > max_speed:25000\n"), std::string::npos);
    EXPECT_EQ(out.find("begin autoneg"), std::string::npos);
    EXPECT_EQ(get_cfg_try(9, 100000), 0xF1u);
    // The user's FEC choice narrows a speed's rows.
    p9.fec_cfg[6] = 0x2;
    // A FEC choice of 0x2 at bit 6 leaves only row 6 (0x40) for 25000.
    EXPECT_EQ(get_cfg_try(9, 25000), 0x40u);
    // An unreadable running configuration: row 0 alone.
    RdlMacLaneValidInfoSet(0, 0, 0);
    out_of([] { EXPECT_EQ(get_cfg_try_from_cur(0), 1u); });
    RdlMacLaneValidInfoSet(0, 0, 1);
    EXPECT_EQ(get_cfg_try_from_cur(0), 1u << 13);   // 100G RS528 runs now
}

// With seed 0, the failed search visits rows 13, 12, 13, 12, 12, 12 and ends with local link down.
TEST_F(SpmAutoneg, FailedSearchTriesOrderThenIdles)
{
    std::string out = cycle(0);
    EXPECT_NE(out.find("phyport 0: cfg_try 0x3000\n"), std::string::npos);
    EXPECT_EQ(visited(out, 0), (std::vector<uint32_t>{13, 12, 13, 12, 12, 12}));
    EXPECT_NE(out.find("phyport 0: autoneg done, local link down\n"), std::string::npos);
    // Five idle cycles, then the next search.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cycle(0).find("begin autoneg"), std::string::npos) << i;
    EXPECT_NE(cycle(0).find("phyport 0: begin autoneg\n"), std::string::npos);
}

// An empty speed configuration leaves no candidate. Row 0 is visited four times and the search
// still ends with its verdict.
TEST_F(SpmAutoneg, EmptyCandidateSetReachesTheVerdict)
{
    g_pannel_info.port[0].speed_cfg.store(0);
    std::string out = cycle(0);
    EXPECT_EQ(visited(out, 0), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_NE(out.find("autoneg done, local link down"), std::string::npos);
}

TEST_F(SpmAutoneg, LinkUpFlapAndSteadyState)
{
    ASSERT_EQ(spm_port_link_chg_cb_register(cb_log::fn<0>), 0);
    link(true);
    std::string out = cycle(0);   // the candidate runs already: local link up, no reconfiguration
    EXPECT_NE(out.find("phyport 0: local link up cur_cfg_bit 13, speed 0x400, fec 0x4\n"), std::string::npos);
    // The second cycle reports the link up and leaves cfg_flag at 2. Slot 0 gets speed 0x400, FEC
    // 0x4, duplex 2, link 1 and an_info 3.
    out = cycle(0);
    EXPECT_NE(out.find("phyport 0, link 1, speed 0x400, fec 0x4\n"), std::string::npos);
    EXPECT_EQ(g_pannel_info.port[0].cfg_flag.load(), 2);
    EXPECT_EQ(cb_log::calls.back(), "cb0 p0 {0,0x400,0x4,2,1,3}");

    // Steady state: nothing reported, no register write.
    size_t mark = sim_regs_log().size();
    size_t n = cb_log::calls.size();
    out = cycle(0);
    EXPECT_EQ(out.find(", link "), std::string::npos);
    EXPECT_EQ(out.find("begin autoneg"), std::string::npos);
    EXPECT_TRUE(writes(mark).empty());
    EXPECT_EQ(cb_log::calls.size(), n);

    // A flap between two thread halves: the fast detection reports down,
    // the next cycle reports up again without a search.
    link(false);
    // The callbacks get a down report with an_info 1.
    phyport_linkdown_detect(0);
    EXPECT_EQ(cb_log::calls.back(), "cb0 p0 {0,0x0,0x0,0,0,1}");
    EXPECT_EQ(g_pannel_info.port[0].is_link_up.load(), 1);   // the record waits for the cycle
    link(true);
    out = cycle(0);
    EXPECT_EQ(out.find("begin autoneg"), std::string::npos);
    EXPECT_EQ(cb_log::calls.back(), "cb0 p0 {0,0x400,0x4,2,1,3}");
    // The cycle that reports up again also clears the detection status.
    EXPECT_EQ(g_autoneg_linkdown_detect_status[0].load(), 0u);

    // A remote fault: down, and the hold-off before the search.
    sim_regs_set(0, mac_int_addr(10), 1u << 14);
    out.clear();
    // Bit 14 of wide MAC 10's interrupt word is set. Within seven cycles the link is reported
    // down, and the local-up, remote-down line shows the hold-off count at 1.
    for (int i = 0; i < 7; ++i)
        out += cycle(0);
    EXPECT_NE(out.find("phyport 0, link 0, speed 0x0, fec 0x0\n"), std::string::npos);
    EXPECT_NE(out.find("local link up, remote link down  g_autoneg_local_link_cnt[phyport]:1\n"), std::string::npos);

    // Bypass stops cycles and detection.
    g_autoneg_bypass[0].store(1);
    n = cb_log::calls.size();
    // With the bypass on, a cycle prints nothing and detection calls no callback.
    EXPECT_EQ(cycle(0), "");
    phyport_linkdown_detect(0);
    EXPECT_EQ(cb_log::calls.size(), n);
}

// Port 0 is disabled first, and lanes 0 to 3 are marked configured so the shutdown has SerDes
// lanes to stop. The wide MAC, read by its driver id 0x10000, ends disabled.
TEST_F(SpmAutoneg, DisabledPortIsSwitchedOff)
{
    ASSERT_EQ(spm_port_enable_set(0, 0), 0);
    for (uint32_t l = 0; l < 4; ++l)
        SerdesLaneCfgValid(0, l);
    size_t mark = sim_regs_log().size();
    std::string out = cycle(0);
    EXPECT_NE(out.find("phyport 0: port disable\n"), std::string::npos);
    // The MAC first, then the PCS lanes (flow token before paths), then the SerDes lanes.
    EXPECT_EQ(steps(mark), (std::vector<std::string>{"mac.en", "pcs.token", "pcs.path", "sds"}));
    uint32_t en = 1;
    EXPECT_EQ(CmdkMacEnableGet(0, 0x10000, &en), 0u);
    EXPECT_EQ(en, 0u);
}

// agent_spm_port_init only sets reset_req. The next cycle consumes it and rewrites
// tstamp_mode[1][1] from 1 to 3.
TEST_F(SpmAutoneg, AgentInitResetsBeforeTheNextSearch)
{
    spm_pannel_info &p = g_pannel_info.port[0];
    p.tstamp_mode[1][1] = 1;
    ASSERT_EQ(agent_spm_port_init(0), 0);
    EXPECT_EQ(p.reset_req.load(), 1u);
    cycle(0);
    EXPECT_EQ(p.reset_req.load(), 0u);
    EXPECT_EQ(p.tstamp_mode[1][1], 3);
}

} // namespace
