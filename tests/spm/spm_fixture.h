// Port manager tests run in-process on the simulated card: module 0 (MAC and
// PCS) and module 8 (SerDes lanes) answer the register messages, the clock
// and reset attributes are files under a temporary system root, and the
// recovery-clock register is a test word.
#pragma once

#include "cmdk_mac.h"
#include "cmdk_pcs.h"
#include "qy_sim_road.h"
#include "rdl_mac.h"
#include "sds_pexa.h"
#include "sim_card.h"
#include "sim_pcsmac.h"
#include "sim_regs.h"
#include "sim_sds.h"
#include "spm_internal.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace spm_test {

// Standard output of fn.
inline std::string out_of(const std::function<void()> &fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

inline const char *const kAttrs[] = {"spm_clkrst_mac", "spm_clkrst_pcs", "spm_pcs800_clk", "spm_mac1000_clk"};

// PCS link status word of a lane (3: up) and the MAC interrupt status word.
inline uint64_t pcs_link_addr(uint32_t lane) { return 0x100000u + (lane >> 2) * 0x200000u + 0x50u + 4u * (lane & 3); }
inline uint64_t pcs_mode_addr(uint32_t quad) { return 0x100000u + quad * 0x200000u + 0x4u; }
inline uint64_t mac_int_addr(uint32_t rdl_id) { return RdlMacVirBaseAddrGet(0, rdl_id) + 0x10u; }
inline uint64_t mac_en_addr(uint32_t rdl_id) { return RdlMacVirBaseAddrGet(0, rdl_id) + 0x44u; }

class SpmTest : public testing::Test {
protected:
    std::filesystem::path root;
    uint32_t recovery_clk = 0;

    void SetUp() override
    {
        ASSERT_TRUE(qy_sim_road_open());
        sim_pcsmac_reset();
        sim_sds_reset();
        sim_sds_install();
        sim_sds_set_image(fw_code, SDS_FW_CODE_WORDS);
        ASSERT_EQ(HalPcsRegBaseSet(0, 0, 0x100000, 0x500000), 0);
        memset(g_atPexaDevMan, 0, sizeof g_atPexaDevMan);
        g_udSdsPrntLv.store(2);
        for (auto &f : g_udXmacLaneValidInfo)
            f.store(0);
        for (auto &f : g_udPcsLaneValidInfo)
            f.store(0);
        for (spm_pannel_info &p : g_pannel_info.port)
            spm_pannel_clear(p);
        for (spm_link_chg_cb &cb : g_pannel_info.link_chg_cbs) {
            cb.enable.store(0);
            cb.func.store(nullptr);
        }
        for (auto &b : g_autoneg_bypass)
            b.store(0);
        for (auto &s : g_autoneg_linkdown_detect_status)
            s.store(0);
        memset(g_autoneg_local_link_cnt, 0, sizeof g_autoneg_local_link_cnt);
        g_serdes_bypass.store(0);
        g_pcs800m_bypass.store(1);
        g_dbg_print.store(0);
        is_clkrst_bypass.store(0);
        recovery_clk = 0;
        g_uddPeriSdsVirAddr.store(reinterpret_cast<uint64_t>(&recovery_clk));
        char tmpl[] = "/tmp/spm_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        std::filesystem::path dir = attr_dir();
        std::filesystem::create_directories(dir);
        for (const char *a : kAttrs)
            std::ofstream(dir / a).close();
        sim_script().sys_root = root.string();
    }

    void TearDown() override
    {
        spm_autoneg_stop();
        g_uddPeriSdsVirAddr.store(0);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path attr_dir() const { return root / "sys/devices/virtual/spm_class/spm_device"; }
    std::string attr(const char *name) const
    {
        std::ifstream f(attr_dir() / name);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    static size_t count_of(const std::string &text, const std::string &what)
    {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }
    // Fills the table from the default panel rows and marks the lanes valid.
    static void default_table()
    {
        spm_init_para para = g_pannel_cfg_dft;
        ASSERT_EQ(spm_init_para_to_cfg(&para), 0);
        spm_port_valid_init();
    }
    // The bring-up's register writes since `from` as named steps, repeats of a
    // step in a row counted once: "mac.en", "mac.ctrl" (speed, FEC and
    // flow-control bits), "mac.frame", "mac.fc" (pause and deadlock times),
    // "mac.1588" (enables, modes, path delays, compensation), "pcs.mode",
    // "pcs.path", "pcs.token", "pcs.loop", "pcs.ber", "pcs.cfg" (the other
    // lane settings), "sds" (any SerDes write). Global-flag writes are left out.
    static std::vector<std::string> steps(size_t from)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].op != 1)
                continue;
            std::string name;
            uint64_t off = log[i].addr % 0x200000u;
            if (log[i].module == 8)
                name = "sds";
            else if (log[i].module != 0)
                continue;
            else if (off < 0x100000u) {
                uint64_t r = off >= 0x34000u ? off - 0x34000u + 0x1000u : off & 0xFFFu;
                name = r == 0x44 ? "mac.en" : r == 0x40 ? "mac.ctrl" : r == 0x54 ? "mac.frame"
                       : (r >= 0xE0 && r <= 0xF8) ? "mac.fc"
                       : (r == 0xC0 || r == 0xD0 || r == 0xD4 || r == 0x1038) ? "mac.1588"
                                                                              : "mac.other";
            } else {
                uint64_t p = off - 0x100000u;
                if (p == 0 || p == 0x80000 || p == 0x10000 || p == 0x11000)
                    continue;
                name = p == 0x004 ? "pcs.mode" : p == 0x010 ? "pcs.path" : p == 0x80020 ? "pcs.token"
                       : (p >= 0x018 && p <= 0x024) ? "pcs.loop"
                       : (p >= 0x20000 && p < 0x30000 && (p & 0x3FFF) == 0x1C) ? "pcs.ber"
                                                                                : "pcs.cfg";
            }
            if (out.empty() || out.back() != name)
                out.push_back(name);
        }
        return out;
    }
    // Quad 2's port mode as the PCS driver reports it.
    static uint32_t quad_two_mode()
    {
        uint32_t mode = 9;
        EXPECT_EQ(CmdkPcsPortModeGet(0, 2, &mode), 0);
        return mode;
    }
    // Neither the PCS driver's refusal of a lane past 9 nor an error line.
    static void expect_no_refusal(const std::string &out)
    {
        EXPECT_EQ(out.find("udPcsLaneMaxNum"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        EXPECT_EQ(out.find(" Error"), std::string::npos) << out;
    }
    // The register accesses since `from` (reads and writes) that reach beyond
    // ports 8 and 9: outside quad 2's MAC (0x400000) and PCS (0x500000)
    // windows, into a MAC block other than XMAC 8 and 9 (slots 2 and 3 would
    // be lanes 10 and 11, the wide MACs follow), into the per-lane PCS blocks
    // of lane offsets 2 and 3 (0x4000 apart from 0x20000 to 0x60000), or onto
    // a SerDes lane other than 8 and 9.
    static std::vector<std::string> beyond_lanes_8_and_9(size_t from)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        for (size_t i = from; i < log.size(); ++i) {
            const sim_reg_access &a = log[i];
            bool ok = false;
            if (a.module == 8) {
                uint64_t lane = a.addr >= 0x400000u ? (a.addr - 0x400000u) >> 18 : a.addr >> 18;
                ok = lane == 8 || lane == 9;
            } else if (a.module == 0 && a.addr >= 0x400000u && a.addr < 0x500000u) {
                uint64_t r = a.addr - 0x400000u;
                ok = r >= 0x10000u || (r >> 12) < 2;
            } else if (a.module == 0 && a.addr >= 0x500000u && a.addr < 0x600000u) {
                uint64_t p = a.addr - 0x500000u;
                ok = p < 0x20000u || p >= 0x60000u || ((p >> 14) & 3) < 2;
            }
            if (!ok) {
                char line[80];
                snprintf(line, sizeof line, "module %u %s 0x%llx", a.module, a.op == 1 ? "w" : "r",
                         static_cast<unsigned long long>(a.addr));
                out.push_back(line);
            }
        }
        return out;
    }
    // Module-0 writes since `from`, as "w 0x44=0x1".
    static std::vector<std::string> writes(size_t from, uint32_t module = 0)
    {
        std::vector<std::string> out;
        auto log = sim_regs_log();
        char line[64];
        for (size_t i = from; i < log.size(); ++i) {
            if (log[i].op != 1 || log[i].module != module)
                continue;
            snprintf(line, sizeof line, "w 0x%llx=0x%x", static_cast<unsigned long long>(log[i].addr), log[i].value);
            out.push_back(line);
        }
        return out;
    }
};

} // namespace spm_test
