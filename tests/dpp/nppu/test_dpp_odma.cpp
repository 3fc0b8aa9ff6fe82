// ODMA: accessors, aging and init, configuration tables, statistics.
#include <thread>

#include "dpp_odma.h"
#include "dpp_test_util.h"

namespace {

using npsdk::Op;

// Mask bit of mutex type 10 in an access's held_mutexes.
constexpr u64 kNppuMutex = u64{1} << 10;
// Configuration tables are memories 0x7400 + n; statistics ones are 0x7500 + n.
constexpr u32 kCfgMem = 0x7400, kStatMem = 0x7500;

class OdmaTest : public NpModuleTest {};

std::vector<u32> peek(u32 reg, u32 row = 0) { return npsdk::reg_peek(0, reg, 0, row); }

TEST_F(OdmaTest, AccessorVariants) {
  // Only the low 14 bits are written, so 0x1ABCD becomes 0x2BCD.
  ASSERT_EQ(dpp_odma_max_pkt_len_set(0, 0x1ABCD), 0u);
  EXPECT_EQ(peek(501), std::vector<u32>{0x2BCD});
  // The failing access to register 1775 makes the getter return its code 0x31, zero the output and
  // trace nothing.
  npsdk::fail_access(1, 0x31, 1775);
  u32 v = 9;
  EXPECT_EQ(dpp_odma_ecc_bypass_get(0, &v), 0x31u);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(traces(), "");

  // Channels 32 up go to register 510 at bit channel - 32, so 40 sets bit 8 and leaves 509 alone.
  // Channel 31 is bit 31 of 509, and 60 is refused.
  ASSERT_EQ(dpp_odma_cfg_shap_enable_set(0, 40, 1), 0u);
  EXPECT_EQ(peek(510), std::vector<u32>{1u << 8});
  EXPECT_EQ(peek(509), std::vector<u32>{0});
  ASSERT_EQ(dpp_odma_cfg_shap_enable_set(0, 31, 1), 0u);
  EXPECT_EQ(peek(509), std::vector<u32>{1u << 31});
  EXPECT_EQ(dpp_odma_cfg_shap_enable_set(0, 60, 1), 0x1206u);
  EXPECT_EQ(dpp_odma_no_tm_token_set(0, 60, 1), 0x1206u);

  // The TM shaping enable reads back from the bit it was written to.
  for (u32 index : {0u, 1u}) {
    ASSERT_EQ(dpp_odma_cfg_tm_shap_enable_set(0, index, 1), 0u);
    u32 en = 0;
    ASSERT_EQ(dpp_odma_cfg_tm_shap_enable_get(0, index, &en), 0u);
    EXPECT_EQ(en, 1u) << index;
    ASSERT_EQ(dpp_odma_cfg_tm_shap_enable_set(0, index, 0), 0u);
    ASSERT_EQ(dpp_odma_cfg_tm_shap_enable_get(0, index, &en), 0u);
    EXPECT_EQ(en, 0u) << index;
  }
  // 256 is refused; 127 lands whole in register 1830.
  EXPECT_EQ(dpp_odma_pp_prog_full_cfg_a_set(0, 256), 0x1206u);
  ASSERT_EQ(dpp_odma_ifbcmd_prog_full_cfg_n_set(0, 127), 0u);
  EXPECT_EQ(peek(1830), std::vector<u32>{127});
}

// A getter handed no output traces the null message and touches no register.
TEST_F(OdmaTest, BitGettersRefuseANullOutput) {
  struct Case {
    const char *name;
    u32 (*call)();
  };
  const Case cases[] = {
      {"dpp_odma_fc_mode_get", [] { return dpp_odma_fc_mode_get(0, nullptr); }},
      {"dpp_odma_cfg_shap_enable_get", [] { return dpp_odma_cfg_shap_enable_get(0, 40, nullptr); }},
      {"dpp_odma_cfg_tm_shap_enable_get", [] { return dpp_odma_cfg_tm_shap_enable_get(0, 1, nullptr); }},
  };
  for (const Case &c : cases) {
    npsdk::journal_clear();
    npsdk::capture_end();
    npsdk::capture_begin();
    // Each getter returns 0x1201 and traces its own name.
    EXPECT_EQ(c.call(), 0x1201u) << c.name;
    EXPECT_EQ(traces(), std::string("\n PLIX dpp/source/dev/module/nppu/dpp_odma:L[Error:POINT NULL] ! FUNCTION : ") +
                            c.name + "!\n");
    EXPECT_TRUE(npsdk::journal().empty()) << c.name;
  }
}

TEST_F(OdmaTest, InitAgingAndFlowControlMode) {
  // Queue 10 is set before init. After init, queues 9, 16 and 26 read 2000, 3000 and 3000, while
  // queue 10 keeps 55.
  ASSERT_EQ(dpp_odma_no_tm_token_set(0, 10, 55), 0u);
  ASSERT_EQ(dpp_odma_init(0), 0u);
  // Init leaves 0x04 in device 0's init flag.
  EXPECT_EQ(npsdk::init_flag(0), 0x04u);
  u32 t = 0;
  for (auto [q, want] : {std::pair{9u, 2000u}, {16u, 3000u}, {26u, 3000u}, {10u, 55u}}) {
    ASSERT_EQ(dpp_odma_no_tm_token_get(0, q, &t), 0u);
    EXPECT_EQ(t, want) << q;
  }
  ASSERT_EQ(dpp_odma_fc_mode_set(0, 1), 0u);
  // Flow-control mode 1 writes 127 to register 506.
  EXPECT_EQ(peek(506), std::vector<u32>{127});
  DPP_ODMA_AGING_CFG_T cfg{};
  ASSERT_EQ(dpp_odma_aging_cfg_rd(0, &cfg), 0u);
  EXPECT_EQ(cfg.odma_age_out_cnt, 127u);
  EXPECT_EQ(cfg.odma_age_value_time, 2000000u);
  ASSERT_EQ(dpp_odma_aging_cfg_set(0, 1, 0, 1, 1, 63), 0u);
  u32 mode = 9;
  ASSERT_EQ(dpp_odma_fc_mode_get(0, &mode), 0u);
  // After the aging configuration is written, the mode reads back 0.
  EXPECT_EQ(mode, 0u);
  npsdk::reg_poke(0, 506, 0, 0, {0x1FF});
  ASSERT_EQ(dpp_odma_fc_mode_set(0, 0), 0u);
  // Mode 0 on a poked 0x1FF clears bits 6 up, leaving 0x3F; mode 2 is refused.
  EXPECT_EQ(peek(506), std::vector<u32>{0x3F});
  EXPECT_EQ(dpp_odma_fc_mode_set(0, 2), 0x1206u);

  npsdk::fail_init_flag(npsdk::InitFlagOp::Get, 0x4F);
  // A failing flag read stops init with that code, and device 1's flag stays 0.
  EXPECT_EQ(dpp_odma_init(1), 0x4Fu);
  EXPECT_EQ(npsdk::init_flag(1), 0u);
}

TEST_F(OdmaTest, ConfigWindowTransactions) {
  npsdk::mem_preload(0, kCfgMem + 4, 7, {0x4444});
  u32 w = 0;
  // Reading row 7 of table 4 takes three accesses, all under the NPPU mutex. The first is a write
  // to 497 carrying 1, the table and the row, then comes 496, then the data from 498.
  ASSERT_EQ(dpp_odma_cfg_ind_rd(0, 7, 4, 4, &w), 0u);
  EXPECT_EQ(w, 0x4444u);
  auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].reg, 497u);
  EXPECT_EQ(j[0].fields, (std::vector<u32>{1, 4, 7}));
  EXPECT_EQ(j[1].reg, 496u);
  EXPECT_EQ(j[2].reg, 498u);
  for (const auto &a : j) EXPECT_EQ(a.held_mutexes, kNppuMutex);

  const u32 two[2] = {0xA, 0xB};
  npsdk::journal_clear();
  // Writing row 3 of table 2 with length 6 moves two words, the first through register 499.
  ASSERT_EQ(dpp_odma_cfg_ind_wrt(0, 3, 2, 6, two), 0u);
  j = npsdk::journal();
  ASSERT_EQ(j.size(), 5u);  // wait, the command's own wait, command, two words
  EXPECT_EQ(j[3].reg, 499u);
  EXPECT_EQ(j[3].fields, std::vector<u32>{0xA});
  EXPECT_EQ(j[4].reg, 498u);
  EXPECT_EQ(npsdk::mem_peek(0, kCfgMem + 2, 3), (std::vector<u32>{0xA, 0xB}));

  npsdk::journal_clear();
  // Length 9 is refused before any access, while 4 and 6 are accepted.
  EXPECT_EQ(dpp_odma_cfg_ind_rd(0, 7, 4, 9, &w), 0x1206u);
  EXPECT_TRUE(npsdk::journal().empty());
  // The data step refuses transfers its two registers cannot hold.
  u32 three[3] = {};
  EXPECT_EQ(dpp_odma_cfg_ind_data_reg_set(0, 12, three), 0x1206u);
  EXPECT_EQ(npsdk::count(Op::Write, 500), 0u);

  // With register 496 stuck, the read gives up with 1 after six reads of it and releases the
  // mutex.
  npsdk::reg_script_stuck(0, 496, 0, 0);
  npsdk::journal_clear();
  EXPECT_EQ(dpp_odma_cfg_ind_rd(0, 7, 4, 4, &w), 1u);
  EXPECT_EQ(npsdk::count(Op::Read, 496), 6u);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
}

TEST_F(OdmaTest, SafhPackingAndTypedMapsUnderTheMutex) {
  // The packing traced: entry[0] = type << 5 | sa >> 6 = 0x60 | 0x16 = 0x76. entry[1] holds sa &
  // 0x3F = 0x23 at bit 26, the port at bit 16 and, for type 3, the offset 0x12 in the low half;
  // 0x999 is stored nowhere.
  ASSERT_EQ(dpp_odma_safh_set(0, 12, 3, 0x5A3, 0x1F0, 0x12, 0x999), 0u);
  const auto entry = npsdk::mem_peek(0, kCfgMem + 2, 12);
  ASSERT_EQ(entry.size(), 2u);
  EXPECT_EQ(entry[0], 0x76u);
  EXPECT_EQ(entry[1], (0x23u << 26) | (0x1F0u << 16) | 0x12u);
  for (const auto &a : npsdk::journal()) EXPECT_EQ(a.held_mutexes, kNppuMutex);
  u32 type = 0, sa = 0, port = 0, off = 0, mc = 0;
  ASSERT_EQ(dpp_odma_safh_get(0, 12, &type, &sa, &port, &off, &mc), 0u);
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(sa, 0x5A3u);
  EXPECT_EQ(port, 0x1F0u);
  EXPECT_EQ(off, 0x12u);
  // The last output reads the same low half as the offset.
  EXPECT_EQ(mc, 0x12u);
  // With type 1 the low half stays 0, although both last arguments are nonzero.
  ASSERT_EQ(dpp_odma_safh_set(0, 13, 1, 0, 0, 0x12, 0x34), 0u);
  EXPECT_EQ(npsdk::mem_peek(0, kCfgMem + 2, 13)[1] & 0xFFFFu, 0u);

  ASSERT_EQ(dpp_odma_tdm_port_map_set(0, 5, 77), 0u);
  u32 dest = 0;
  npsdk::journal_clear();
  ASSERT_EQ(dpp_odma_tdm_port_map_get(0, 5, &dest), 0u);
  EXPECT_EQ(dest, 77u);
  for (const auto &a : npsdk::journal()) EXPECT_EQ(a.held_mutexes, kNppuMutex);
  EXPECT_EQ(dpp_odma_tdm_said_map_get(0, 5, nullptr), 0x1201u);
}

TEST_F(OdmaTest, StatisticsEntries) {
  struct Case {
    u32 (*get)(u32, u32, u32, u32 *);
    u32 a, b, entry;
  };
  // Each case maps its two indexes to one row of statistics memory 1. The row is preloaded with
  // three times its number so a wrong row shows. Both tx getters use row 614 for queue 5, index 2.
  const Case cases[] = {{dpp_odma_stat_lif0_pfc_get, 47, 7, 431},
                        {dpp_odma_stat_queue_rx_cnt_get, 26, 3, 493},
                        {dpp_odma_stat_queue_tx_cnt_get, 5, 2, 614},
                        {dpp_odma_stat_tsn_queue_tx_cnt_get, 5, 2, 614},
                        {dpp_odma_stat_queue_tx_cnt_get, 16, 1, 733}};
  for (const Case &c : cases) {
    npsdk::mem_preload(0, kStatMem + 1, c.entry, {c.entry * 3});
    u32 cnt = 0;
    ASSERT_EQ(c.get(0, c.a, c.b, &cnt), 0u) << c.entry;
    EXPECT_EQ(cnt, c.entry * 3);
  }
  for (u32 port = 48; port <= 55; ++port) {
    // lif1 flow-control ports 48..55 read rows 434..441.
    npsdk::mem_preload(0, kStatMem + 1, 386 + port, {port});
    u32 cnt = 0;
    ASSERT_EQ(dpp_odma_stat_lif1_fc_get(0, port, &cnt), 0u);
    EXPECT_EQ(cnt, port);
  }
  u32 cnt = 0;
  // Port 47 is out of range for lif1 (0x1205). Port 48 for lif0 and index 8 for the queue counter
  // give 0x1206.
  EXPECT_EQ(dpp_odma_stat_lif1_fc_get(0, 47, &cnt), 0x1205u);
  EXPECT_EQ(dpp_odma_stat_lif0_pfc_get(0, 48, 0, &cnt), 0x1206u);
  EXPECT_EQ(dpp_odma_stat_queue_rx_cnt_get(0, 26, 8, &cnt), 0x1206u);
  // Ports without known entries, 10 and 15 among them.
  for (u32 port : {10u, 12u, 15u}) {
    npsdk::capture_begin();
    EXPECT_EQ(dpp_odma_stat_queue_rx_cnt_get(0, port, 0, &cnt), 1u) << port;
    EXPECT_EQ(npsdk::captured_text(), "port_no " + std::to_string(port) + " is invalid\n");
  }

  npsdk::reg_poke(0, 1838, 0, 0, {0x38});
  // This counter is read directly from register 1838.
  ASSERT_EQ(dpp_odma_lifc_port_eop_cnt_get(0, 1, &cnt), 0u);
  EXPECT_EQ(cnt, 0x38u);

  // The data window holds one word (515 is the debug-counter configuration).
  u32 two[2] = {};
  EXPECT_EQ(dpp_odma_stat_ind_data_reg_set(0, 2, two), 0x1206u);
  EXPECT_EQ(dpp_odma_stat_ind_rd(0, 0, 1, 2, two), 0x1206u);
  EXPECT_EQ(npsdk::count(Op::Write, 515), 0u);

  // A busy statistics window ends the read with 1 and no stale data.
  npsdk::reg_script_stuck(0, 512, 0, 0);
  npsdk::journal_clear();
  cnt = 0x5A;
  // The output keeps 0x5A and data register 514 is never read.
  EXPECT_EQ(dpp_odma_stat_other_cnt_get(0, 3, &cnt), 1u);
  EXPECT_EQ(cnt, 0x5Au);
  EXPECT_EQ(npsdk::count(Op::Read, 514), 0u);
  EXPECT_FALSE(npsdk::mutex_held(0, 10));
}

TEST_F(OdmaTest, ClearAllIsOneCommandUnderTheMutex) {
  // One write of {0, 1, 0} to register 513 clears everything.
  ASSERT_EQ(dpp_odma_stat_all_cnt_clr(0), 0u);
  const auto j = npsdk::journal();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].reg, 513u);
  EXPECT_EQ(j[0].fields, (std::vector<u32>{0, 1, 0}));
  EXPECT_EQ(j[0].held_mutexes, kNppuMutex);
}

// Typed accessors and transactions from two threads never interleave their
// command and data accesses.
TEST_F(OdmaTest, TypedAccessorsAndTransactionsDoNotInterleave) {
  npsdk::capture_end();
  std::thread a([] {
    // Thread a's last write to port p has i % 8 == p. Thread b's value 0x1000 + i likewise has i %
    // 8 equal to its row minus 8, so a word from the other thread shows up as a wrong residue.
    for (u32 i = 0; i < 200; ++i) dpp_odma_tdm_port_map_set(0, i % 8, i);
  });
  std::thread b([] {
    for (u32 i = 0; i < 200; ++i) {
      const u32 w = 0x1000 + i;
      dpp_odma_cfg_ind_wrt(0, 8 + i % 8, 1, 4, &w);
    }
  });
  a.join();
  b.join();
  for (u32 p = 0; p < 8; ++p) {
    const auto e = npsdk::mem_peek(0, kCfgMem + 0, p);
    ASSERT_EQ(e.size(), 1u);
    // The port map lives in table 0 and thread b's rows 8..15 in table 1.
    EXPECT_EQ(e[0] % 8, p);
    EXPECT_EQ(npsdk::mem_peek(0, kCfgMem + 1, 8 + p)[0] % 8, p);
  }
  // Every access either thread made held the NPPU mutex.
  for (const auto &acc : npsdk::journal()) EXPECT_EQ(acc.held_mutexes & kNppuMutex, kNppuMutex);
}

}  // namespace
