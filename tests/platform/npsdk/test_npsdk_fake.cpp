// The fake block drivers and the system-library seams of the core stand-in.
#include <gtest/gtest.h>

#include <thread>

#include "dpp_blk_drv.h"
#include "npsdk_core.h"
#include "npsdk_fake.h"
#include "npsdk_sim.h"

namespace {

// Each test starts and ends with npsdk::reset(), so stored entries, the call log, failure rules,
// the virtual clock and shell registrations from one test cannot leak into the next.
class FakeDrv : public ::testing::Test {
 protected:
  void SetUp() override { npsdk::reset(); }
  void TearDown() override { npsdk::reset(); }
};

TEST_F(FakeDrv, SetterAndGetterShareTheEntryOfTheirKey) {
  // The write goes to device id 0x12 but the read below uses slot 2, so the fake files both under
  // the same device-slot key.
  ASSERT_EQ(dpp_pktrx_port_en_set(0x12, 7, 1), 0u);
  u32 v = 9;
  ASSERT_EQ(dpp_pktrx_port_en_get(2, 7, &v), 0u);  // device slot 2
  EXPECT_EQ(v, 1u);
  // Reading a key that was never written succeeds and yields zero, and it adds no entry: entries()
  // still counts only the one set.
  ASSERT_EQ(dpp_pktrx_port_en_get(2, 8, &v), 0u);  // never written: zeros
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(npsdk::fake::peek("pktrx.port_en", 2, {7}), std::vector<u32>{1});
  EXPECT_EQ(npsdk::fake::entries("pktrx.port_en"), 1u);
}

TEST_F(FakeDrv, RecordsValuesPairsAndU64Entries) {
  ASSERT_EQ(dpp_pktrx_max_len_set(0, 1, 9600), 0u);
  u32 rec[2] = {};
  // The getter fills a two-word record with the setter's arguments in order: 1, then 9600.
  ASSERT_EQ(dpp_pktrx_max_len_get(0, rec), 0u);
  EXPECT_EQ(rec[0], 1u);
  EXPECT_EQ(rec[1], 9600u);

  // poke() seeds a two-word entry directly, and the getter hands its words out as sop then eop.
  npsdk::fake::poke("pktrx.isch_i_port_cnt", 0, {5}, {11, 22});
  u32 sop = 0, eop = 0;
  ASSERT_EQ(dpp_pktrx_stat_isch_i_port_cnt_get(0, 5, &sop, &eop), 0u);
  EXPECT_EQ(sop, 11u);
  EXPECT_EQ(eop, 22u);

  // The value is wider than 32 bits, so this checks that u64 entries round-trip without
  // truncation.
  ASSERT_EQ(dpp_tsn_port_base_time_set(0, 3, 0x123456789ABull), 0u);
  u64 t = 0;
  ASSERT_EQ(dpp_tsn_port_base_time_get(0, 3, &t), 0u);
  EXPECT_EQ(t, 0x123456789ABull);
  EXPECT_EQ(npsdk::fake::peek64("tsn_port.base_time", 0, {3}), 0x123456789ABull);

  const u32 cfg[4] = {1, 2, 3, 4};
  ASSERT_EQ(dpp_pktrx_mcode_glb_cfg_set(0, cfg), 0u);
  u32 w = 0;
  // The `_2` getter reads word index 2 of the four stored words, so it returns 3.
  ASSERT_EQ(dpp_pktrx_mcode_glb_cfg_get_2(0, &w), 0u);
  EXPECT_EQ(w, 3u);

  ASSERT_EQ(dpp_tsn_port_init_set(0, 1), 0u);
  ASSERT_EQ(dpp_tsn_port_init_get(0, 1, &w), 0u);
  EXPECT_EQ(w, 1u);
}

TEST_F(FakeDrv, LogsEveryCallAndFailsTheNamedOne) {
  // Only the second matching call fails. A failed call is still logged, but it stores nothing.
  npsdk::fake::fail("dpp_pktrx_port_en_set", 2, 0x77);
  EXPECT_EQ(dpp_pktrx_port_en_set(0, 1, 1), 0u);
  EXPECT_EQ(dpp_pktrx_port_en_set(0, 2, 1), 0x77u);
  EXPECT_EQ(dpp_pktrx_port_en_set(0, 3, 1), 0u);
  EXPECT_TRUE(npsdk::fake::peek("pktrx.port_en", 0, {2}).empty());  // the failed call stored nothing
  EXPECT_EQ(npsdk::fake::call_lines(),
            (std::vector<std::string>{"dpp_pktrx_port_en_set(0,1,1)", "dpp_pktrx_port_en_set(0,2,1)",
                                      "dpp_pktrx_port_en_set(0,3,1)"}));
  // calls()[].in keeps the value argument of each call, here 1 from the first set.
  EXPECT_EQ(npsdk::fake::calls()[0].in, std::vector<u32>{1});

  // The trailing true keeps the failure active from the first call on. It is checked even before
  // the null pointer, so all three calls return 5 and are counted.
  npsdk::fake::fail("dpp_isu_saip_get", 1, 5, true);
  u32 v = 0;
  EXPECT_EQ(dpp_isu_saip_get(0, &v), 5u);
  EXPECT_EQ(dpp_isu_saip_get(0, &v), 5u);
  EXPECT_EQ(dpp_isu_saip_get(0, nullptr), 5u);
  EXPECT_EQ(npsdk::fake::count("dpp_isu_saip_get"), 3u);
  // With no failure injected, a null out-pointer is rejected by the parameter check.
  EXPECT_EQ(dpp_pktrx_slot_no_get(0, nullptr), PLIX_PAR_CHK_POINT_NULL);
}

// What the X/Y write stores is what the TCAM read-back gives.
TEST_F(FakeDrv, TcamReadBackComesFromTheRamsItsWritesFill) {
  const u32 x[5] = {1, 2, 3, 4, 5}, y[5] = {6, 7, 8, 9, 10};
  // The read-back splits this word into 0xAB, 1, a zero and 0x1234, which are the last four record
  // words.
  const u32 result = 0xAB << 18 | 1 << 17 | 0x1234;
  ASSERT_EQ(dpp_pktrx_ind_wrt(0, 0x100 | 4, 4, 20, x), 0u);  // index 260
  ASSERT_EQ(dpp_pktrx_ind_wrt(0, 4, 4, 20, y), 0u);
  ASSERT_EQ(dpp_pktrx_ind_wrt(0, 4, 6, 4, &result), 0u);
  u32 rec[14] = {};
  // Entry 260 returns the five X words and then the five Y words, each written as 20 bytes.
  ASSERT_EQ(dpp_pktrx_tcam_table_get_to_xydata(0, 260, rec), 0u);
  EXPECT_EQ(std::vector<u32>(rec, rec + 14),
            (std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xAB, 1, 0, 0x1234}));
  // Index 512 is beyond the table and is rejected with the upper-bound error.
  EXPECT_EQ(dpp_pktrx_tcam_table_get_to_xydata(0, 512, rec), PLIX_PAR_CHK_INVALID_INDEX_UPPER);
}

TEST_F(FakeDrv, ItemValidFollowsEnableAndDisable) {
  u32 v = 7;
  // A never-enabled item reads 0, overwriting the 7.
  ASSERT_EQ(dpp_pktrx_tcam_item_vld_get(0, 9, &v), 0u);
  EXPECT_EQ(v, 0u);
  dpp_pktrx_tcam_item_enable(0, 9);
  dpp_pktrx_tcam_item_vld_get(0, 9, &v);
  EXPECT_EQ(v, 1u);
  dpp_pktrx_tcam_item_disable(0, 9);
  dpp_pktrx_tcam_item_vld_get(0, 9, &v);
  EXPECT_EQ(v, 0u);
}

// Four threads each make 200 calls, 4 × 200 = 800. Every (device, port) pair is distinct, so 800
// log records and 800 entries mean no concurrent call was lost.
TEST_F(FakeDrv, ManyThreadsKeepEveryCall) {
  std::vector<std::thread> threads;
  for (u32 t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (u32 i = 0; i < 200; ++i) dpp_pktrx_port_en_set(t, i, i);
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(npsdk::fake::count("dpp_pktrx_port_en_set"), 800u);
  EXPECT_EQ(npsdk::fake::entries("pktrx.port_en"), 800u);
}

TEST_F(FakeDrv, SeamsRunOnTheVirtualClock) {
  npsdk::fake::set_wall_clock(1000);
  EXPECT_EQ(plix_comm_time(nullptr), 1000);
  // The sleep advances the virtual clock by 5 s, from 1000 to 1005. Ticks therefore read 5000 ms.
  EXPECT_EQ(plix_comm_sleep_s(5), 0u);
  time_t now = 0;
  EXPECT_EQ(plix_comm_time(&now), 1005);
  EXPECT_EQ(now, 1005);
  EXPECT_DOUBLE_EQ(plix_comm_get_ticks_ms(), 5000.0);
  struct tm tm {};
  // 86400 + 3600 seconds is 01:00 on 2 January 1970: tm_year 70 counts from 1900.
  const time_t t = 86400 + 3600;
  ASSERT_NE(plix_comm_localtime(&t, &tm), nullptr);
  EXPECT_EQ(tm.tm_year, 70);
  EXPECT_EQ(tm.tm_mday, 2);
  EXPECT_EQ(tm.tm_hour, 1);
  npsdk::fake::fail_time(1);
  EXPECT_EQ(plix_comm_time(nullptr), 0);
  // Only the second localtime call fails, so the first still returns a result.
  npsdk::fake::fail_localtime(2);
  EXPECT_NE(plix_comm_localtime(&t, &tm), nullptr);
  EXPECT_EQ(plix_comm_localtime(&t, &tm), nullptr);
  npsdk::capture_begin();
  EXPECT_EQ(plix_comm_thread_info_print(1, 2, 3, 4), 0u);
  // The failed call is still recorded, which is why two argument sets are listed.
  npsdk::fake::fail_thread_info(1, 9);
  EXPECT_EQ(plix_comm_thread_info_print(0, 0, 0, 0), 9u);
  EXPECT_EQ(npsdk::fake::thread_info_calls().size(), 2u);
  EXPECT_EQ(npsdk::fake::thread_info_calls()[0], (std::vector<u32>{1, 2, 3, 4}));
  EXPECT_FALSE(npsdk::captured_text().empty());
}

u64 g_wide;
u32 g_narrow;
// Stores what the shell passed so the test can check that wide values arrive unchanged.
u32 diag_wide(u32 dev_id, u64 wide) {
  g_narrow = dev_id;
  g_wide = wide;
  return 3;
}

TEST_F(FakeDrv, ShellPassesU64ArgumentsToWideParameters) {
  npsdk::shell_register("diag_wide", diag_wide);
  u32 result = 0;
  ASSERT_EQ(npsdk::shell_run("diag_wide 1 0x123456789ab", &result), 0u);
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(g_wide, 0x123456789ABull);
  // 0x100000000 does not fit the u32 dev_id, so the shell rejects the argument list.
  EXPECT_EQ(npsdk::shell_run("diag_wide 0x100000000 1", &result), NPSDK_SHELL_ERR_ARGS);
  // 2^64 overflows even the u64 parameter.
  EXPECT_EQ(npsdk::shell_run("diag_wide 1 18446744073709551616", &result), NPSDK_SHELL_ERR_ARGS);
  // shell_call64 takes numbers directly, so the maximum u64 passes intact.
  ASSERT_EQ(npsdk::shell_call64("diag_wide", {2, ~0ull}, &result), 0u);
  EXPECT_EQ(g_wide, ~0ull);
}

}  // namespace
