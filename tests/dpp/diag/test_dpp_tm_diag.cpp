// TM diagnostics over the TM driver fakes and the register model.
#include <cstdio>
#include <string>
#include <vector>

#include "dpp_diag_shell.h"
#include "dpp_test_util.h"
#include "dpp_tm_diag.h"
#include "npsdk_fake.h"

namespace {

namespace fake = npsdk::fake;

// prints() drains captured output. flow() writes a row of register 279; rows from 9216 up hold a
// flow's e-part, so flow 9215's e-part is row 18431. se() sets the credit tables of one scheduler
// entity.
class TmDiagTest : public NpModuleTest {
 protected:
  static std::string prints() { return take_prints(); }
  static void flow(u32 row, std::vector<u32> rec) { npsdk::reg_poke(0, 279, 0, row, rec); }
  // SE se_id linked to link, its scheduler occupying num ids of type type.
  static void se(u32 se_id, u32 link, u32 num = 1, u32 type = 0) {
    // The link goes in the second field. The credit walk prints this record's fourth field as
    // weight 3 and its fifth as sp_id 1.
    fake::poke("tm.crdt_se_para", 0, {se_id}, {0, link, 0, 3, 1});
    // The type is printed from num and type: (1, 0) as "sp", (4, 3) as "wfq4" and (8, 8) as "fq8".
    fake::poke("tm.crdt_sch_type", 0, {se_id}, {num, type});
  }
};

// A link of kPort + n is printed as port n. For example, kPort + 12 shows as last_link 0x7f8c and
// port_num 12.
constexpr u32 kPort = 0x7F80;

// ---------------------------------------------------------------- 10.155

TEST_F(TmDiagTest, EqualPktLenThresholdsMustNotDecrease) {
  // Any threshold larger than its right neighbour is refused with 0x1206. Equal neighbours and a
  // top value of 0xFFFFFFFF are accepted and stored in order.
  struct Case {
    std::vector<u32> th;
    u32 rc;
  };
  const Case cases[] = {
      {{5, 4, 6, 7, 8, 9, 10}, 0x1206},  // th0 above th1
      {{1, 2, 9, 3, 4, 5, 6}, 0x1206},   // th2 above th3
      {{1, 2, 3, 4, 5, 9, 6}, 0x1206},   // th5 above th6
      {{4, 4, 4, 4, 4, 4, 4}, 0},        // equal neighbours
      {{0, 1, 2, 3, 4, 5, 0xFFFFFFFF}, 0},
  };
  for (const Case &c : cases) {
    // Resetting and restarting the capture for each case makes the call count below start from
    // zero.
    npsdk::reset();
    npsdk::capture_begin();
    const auto &t = c.th;
    EXPECT_EQ(dpp_tm_cgavd_equal_pkt_len_th_para_set_diag(0, t[0], t[1], t[2], t[3], t[4], t[5], t[6]), c.rc);
    // A refused set never reaches the driver.
    EXPECT_EQ(fake::count("dpp_tm_cgavd_equal_pkt_len_th_para_set"), c.rc == 0 ? 1u : 0u);
    if (c.rc == 0) {
      EXPECT_EQ(fake::peek("tm.equal_pkt_len_th", 0, {}), t);
    }
  }
}

TEST_F(TmDiagTest, MethodGetChecksIdsOfFlowsAndPortsOnly) {
  // Flow ids (level 0) must stay below 9216, port ids (level 1) below 64, and level 3 is refused.
  // A level 2 id is passed through unchecked: 70000 is printed as 0x00011170.
  EXPECT_EQ(dpp_tm_cgavd_method_get_diag(0, 0, 9216), 0x1206u);
  EXPECT_EQ(dpp_tm_cgavd_method_get_diag(0, 1, 64), 0x1206u);
  EXPECT_EQ(dpp_tm_cgavd_method_get_diag(0, 3, 0), 0x1206u);
  EXPECT_EQ(fake::count("dpp_tm_cgavd_method_get"), 0u);
  fake::poke("tm.cgavd_method", 0, {2, 70000}, {1});
  prints();
  EXPECT_EQ(dpp_tm_cgavd_method_get_diag(0, 2, 70000), 0u);
  EXPECT_EQ(prints(),
            "current tm cgavd level(0:flow 1:port 2:system) : 0x00000002\n"
            "current tm cgavd id(flow id or port id) : 0x00011170\n"
            "current tm cgavd drop method(0:TD 1:WRED/GRED) : 0x00000001\n");
}

TEST_F(TmDiagTest, WredIdRangeDependsOnLevel) {
  // At level 0 the id may go up to 31 and the dp to 7. Level 3 accepts id 7, and level 1 refuses
  // both id 8 and dp 8. Only the two accepted calls reach the driver.
  EXPECT_EQ(dpp_tm_cgavd_wred_dp_line_para_get_diag(0, 0, 31, 7), 0u);
  EXPECT_EQ(dpp_tm_cgavd_wred_dp_line_para_get_diag(0, 0, 32, 0), 0x1206u);
  EXPECT_EQ(dpp_tm_cgavd_wred_dp_line_para_get_diag(0, 3, 7, 0), 0u);
  EXPECT_EQ(dpp_tm_cgavd_wred_dp_line_para_get_diag(0, 1, 8, 0), 0x1206u);
  EXPECT_EQ(dpp_tm_cgavd_wred_dp_line_para_get_diag(0, 1, 0, 8), 0x1206u);
  EXPECT_EQ(fake::count("dpp_tm_cgavd_wred_dp_line_para_get"), 2u);
}

TEST_F(TmDiagTest, MethodSetLoopsToTheTopOfTheIdRangeAndStopsAtAFailure) {
  // The range is inclusive and the loop stops at 0xFFFFFFFF instead of wrapping, so
  // 0xFFFFFFFE..0xFFFFFFFF makes exactly two driver calls.
  EXPECT_EQ(dpp_tm_cgavd_method_set_diag(0, 2, 0xFFFFFFFE, 0xFFFFFFFF, 1), 0u);
  EXPECT_EQ(fake::count("dpp_tm_cgavd_method_set"), 2u);
  // A start above the end returns 1.
  EXPECT_EQ(dpp_tm_cgavd_method_set_diag(0, 0, 5, 4, 1), 1u);
  fake::calls_clear();
  // The third call fails. Ids 10 and 11 are stored, 12 is not, and the failing code 0x55 is
  // returned along with a trace naming the call.
  fake::fail("dpp_tm_cgavd_method_set", 3, 0x55);
  EXPECT_EQ(dpp_tm_cgavd_method_set_diag(0, 0, 10, 20, 1), 0x55u);
  EXPECT_EQ(fake::count("dpp_tm_cgavd_method_set"), 3u);
  EXPECT_EQ(fake::peek("tm.cgavd_method", 0, {0, 11}), std::vector<u32>{1});
  EXPECT_TRUE(fake::peek("tm.cgavd_method", 0, {0, 12}).empty());
  EXPECT_NE(traces().find("dpp_tm_cgavd_method_set_diag Call dpp_tm_cgavd_method_set Fail!"), std::string::npos);
}

TEST_F(TmDiagTest, QueueMapSetOneQueueAndReversedRange) {
  // Equal start and end give one driver call for that single queue.
  EXPECT_EQ(dpp_tm_cgavd_q_map_pp_set_diag(0, 7, 7, 63), 0u);
  EXPECT_EQ(fake::call_lines(), std::vector<std::string>{"dpp_tm_cgavd_q_map_pp_set(0,7,63)"});
  EXPECT_EQ(dpp_tm_cgavd_q_map_pp_set_diag(0, 8, 7, 1), 1u);
  EXPECT_NE(traces().find("error : q_id_s > q_id_e\n"), std::string::npos);
  // A pp value of 64 is out of range.
  EXPECT_EQ(dpp_tm_cgavd_q_map_pp_set_diag(0, 0, 1, 64), 0x1206u);
}

TEST_F(TmDiagTest, RegisterSettersAndAppointedQueue) {
  // The index may go up to 7, with 8 refused. The value lands in register 91's entry at 0, 0.
  EXPECT_EQ(dpp_tm_cgavd_equal_pkt_len_para_set_diag(0, 7, 0x1FFFFFF), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 91, 0, 0), std::vector<u32>{0x1FFFFFF});
  EXPECT_EQ(dpp_tm_cgavd_equal_pkt_len_para_set_diag(0, 8, 1), 0x1206u);
  // 4095 is the largest accepted factor; 4096 is refused.
  EXPECT_EQ(dpp_tm_cgavd_amplify_gene_para_set_diag(0, 15, 4095), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 75, 0, 0), std::vector<u32>{4095});
  EXPECT_EQ(dpp_tm_cgavd_amplify_gene_para_set_diag(0, 0, 4096), 0x1206u);
  // Queue ids run up to 9215. The register receives {1, queue}.
  EXPECT_EQ(diag_dpp_tm_cgavd_appoint_que_set(0, 9215), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 945, 0, 0), (std::vector<u32>{1, 9215}));
  EXPECT_EQ(diag_dpp_tm_cgavd_appoint_que_set(0, 9216), 0x1206u);
}

TEST_F(TmDiagTest, DescriptorDecode) {
  // Register 127 carries type in bits 15:14, dp in 13:11 and tc in 10:8. Offset 0x157 is 0xAB
  // shifted up one with a set bit from register 126 below it.
  npsdk::reg_poke(0, 127, 0, 0, {0xC000 | 0x2800 | 0x500 | 0xAB});  // type 3, dp 5, tc 5, offset bits 0xAB
  // Register 126 supplies pkt_len 0x1234 from bit 17, imem_hp 0x2345 from bit 3 and mcode_i_e 2
  // from bit 1. Its remaining set bits complete offset and ts.
  npsdk::reg_poke(0, 126, 0, 0, {0x80000000u | (0x1234u << 17) | (0x2345u << 3) | (2u << 1) | 1u});
  // Register 125 gives ts's low byte 0x5A (printed as 0x15a with the extra bit from register 126),
  // pfc_pri 6 and flow_id 0x3FFF from the low 14 bits.
  npsdk::reg_poke(0, 125, 0, 0, {(0x5Au << 24) | (6u << 14) | 0x3FFF});
  prints();
  ASSERT_EQ(diag_dpp_tm_cgavd_itmd(0), 0u);
  EXPECT_EQ(prints(),
            "type: 0x00000003 \ndp: 0x00000005 \ntc: 0x00000005 \noffset: 0x00000157 \npkt_len: 0x00001234 \n"
            "imem_hp: 0x00002345 \nmcode_i_e: 0x00000002 \nts: 0x0000015a \npfc_pri: 0x00000006 \n"
            "flow_id: 0x00003fff \n");
  // When the second register read fails, its code is returned and nothing is printed, because
  // every read happens before the first print.
  npsdk::fail_access(2, 0x77);
  EXPECT_EQ(diag_dpp_tm_cgavd_itmd(0), 0x77u);
  EXPECT_EQ(prints(), "");
}

TEST_F(TmDiagTest, InfoStopsAtTheFirstFailingGetter) {
  fake::poke("tm.blk_size", 0, {}, {256});
  fake::poke("tm.qmu_work_mode", 0, {}, {1});
  // The three values print in order as the fc, rd and overflow count modes. The CRC value shows 0
  // because it is never poked.
  fake::poke("tm.cnt_mode", 0, {}, {1, 2, 3});
  // The first credit value read fails, so the command returns 0x99 after the lines already printed
  // and prints nothing more.
  fake::fail("dpp_tm_qmu_credit_value_get", 1, 0x99);
  prints();
  EXPECT_EQ(diag_dpp_tm_info(0), 0x99u);
  EXPECT_NE(traces().find("diag_dpp_tm_info Call dpp_tm_qmu_credit_value_get Fail!"), std::string::npos);
  EXPECT_EQ(prints(),
            "[1] ===== tm block size is 256\n"
            "[2] =====  CRC en value: 0\n"
            "dpp_tm_used_tm_init_diag function sets QMU node value: 16 block\n"
            "dpp_tm_used_tm_init_diag function sets fc count mode value: 1\n"
            "dpp_tm_used_tm_init_diag function sets count rd mode value: 2\n"
            "dpp_tm_used_tm_init_diag function sets count overflow mode value: 3\n");
}

// ---------------------------------------------------------------- 10.156

TEST_F(TmDiagTest, QueueLengthListingShowsNonZeroQueuesOnly) {
  // Of queues 9200 to 9215, only 9215 (0x23ff) holds a length, so it is the only row listed.
  fake::poke("tm.flow_que_len", 0, {9215}, {0x20});
  prints();
  EXPECT_EQ(diag_dpp_tm_qmu_qlen_full(0, 9200, 9215), 0u);
  EXPECT_EQ(prints(),
            "            DPP  TM  QUE  LEN  FULL              \n"
            "-------------------------------------------------\n"
            "que_id   que_len(KB)\n"
            "0x23ff: 0x00000020 \n"
            "-------------------------------------------------\n");
  EXPECT_EQ(diag_dpp_tm_qmu_crbal(0, 5, 4), 1u);
  // The message has no trailing newline and no table is printed.
  EXPECT_EQ(prints(), "input para error: start_q_id>end_q_id !");
  fake::poke("tm.crbal", 0, {1}, {0x10001});
  // The third read fails. Queues 0 and 1 have been read, only nonzero queue 1 is listed, and the
  // closing dash line is never printed.
  fake::fail("dpp_tm_qmu_crbal_value_get", 3, 0x42);
  EXPECT_EQ(diag_dpp_tm_qmu_crbal(0, 0, 9), 0x42u);
  EXPECT_EQ(prints(),
            "            dpp  tm  que  crbal              \n"
            "-------------------------------------------------\n"
            "que_id   crbal\n"
            "0x0001: 0x10001 \n");
}

TEST_F(TmDiagTest, QueueConfigPollsTheCreditBalanceFiveTimes) {
  fake::poke("tm.q_map_pp", 0, {3}, {9});
  fake::poke("tm.cgavd_method", 0, {0, 3}, {1});
  fake::poke("tm.td_th", 0, {0, 3}, {0x40});
  const double t0 = plix_comm_get_ticks_ms();
  prints();
  ASSERT_EQ(diag_dpp_tm_que_cfg(0, 3), 0u);
  // A zero credit balance is polled five times, and the simulated clock advances 50 ms across
  // those reads.
  EXPECT_EQ(fake::count("dpp_tm_qmu_crbal_value_get"), 5u);
  EXPECT_DOUBLE_EQ(plix_comm_get_ticks_ms() - t0, 50.0);
  // With the balance staying zero, the special queue is not selected and no crs counters are
  // printed.
  EXPECT_EQ(fake::count("dpp_tm_qmu_spec_qnum_set"), 0u);
  EXPECT_EQ(prints(),
            "que to port num, 9 \nque cgavd en, 0 \nCGAVD method: WRED\nque cgavd td th(KB), 0x40 \n"
            "---------------------------------\n\n");

  fake::calls_clear();
  // With a balance of 0x10000 the first read ends polling without a wait. Queue 3 is then written
  // as the special queue and both crs counters are printed.
  fake::poke("tm.crbal", 0, {3}, {0x10000});
  fake::poke("tm.spec_q_crs_normal", 0, {}, {7});
  fake::poke("tm.spec_q_crs_off", 0, {}, {8});
  // An unknown method value is printed as an error line, and the command still returns 0.
  fake::poke("tm.cgavd_method", 0, {0, 3}, {4});
  const double t1 = plix_comm_get_ticks_ms();
  ASSERT_EQ(diag_dpp_tm_que_cfg(0, 3), 0u);
  EXPECT_EQ(fake::count("dpp_tm_qmu_crbal_value_get"), 1u);
  EXPECT_DOUBLE_EQ(plix_comm_get_ticks_ms() - t1, 0.0);
  EXPECT_EQ(fake::peek("tm.spec_qnum", 0, {}), std::vector<u32>{3});
  EXPECT_EQ(prints(),
            "que to port num, 9 \nque cgavd en, 0 \nERROR: CGAVD method is 4\nque cgavd td th(KB), 0x40 \n"
            "crs_normal_num_cnt: 0x00000007\ncrs_slow_num_cnt: 0x00000008\n---------------------------------\n\n");
}

TEST_F(TmDiagTest, QmuRequestCountersPrintInTheirOrder) {
  // Each register from 1287 to 1291 holds its own number, which shows the print order: 1287, 1290,
  // 1291, 1288, 1289.
  for (u32 r = 1287; r <= 1291; ++r) npsdk::reg_poke(0, r, 0, 0, {r});
  prints();
  ASSERT_EQ(diag_dpp_tm_qmu_req(0), 0u);
  EXPECT_EQ(prints(),
            "            dpp  tm  qmu  req              \n"
            "-------------------------------------------------------------------\n"
            "qmu rev credit cnt, 0x00000507 \nqmu send crs normal cnt, 0x0000050a \n"
            "qmu send crs off cnt, 0x0000050b \nqmu enq packet cnt, 0x00000508 \nqmu deq packet cnt, 0x00000509 \n"
            "-------------------------------------------------------------------\n");
}

TEST_F(TmDiagTest, CrsCommandsSelectTheSide) {
  EXPECT_EQ(diag_dpp_crs_send(0, 4), 0u);
  EXPECT_EQ(diag_dpp_crs_recv(0, 5), 0u);
  EXPECT_EQ(diag_dpp_crs(0, 6, 7), 0u);
  // Send passes side 1, receive passes side 2, and the two-port form passes 0. Each single-port
  // form gives the port as both start and end.
  EXPECT_EQ(fake::call_lines(), (std::vector<std::string>{"dpp_tm_crs_cnt_prt(0,4,4,1)", "dpp_tm_crs_cnt_prt(0,5,5,2)",
                                                          "dpp_tm_crs_cnt_prt(0,6,7,0)"}));
}

// ---------------------------------------------------------------- 10.157

TEST_F(TmDiagTest, ResourceMapRefusesBadBoundariesBeforePrinting) {
  npsdk::reg_poke(0, 185, 0, 0, {10});
  // The WFQ end of 9 lies below the SP end of 10 in register 185, so the check fails with 0x1205
  // before any line is printed.
  npsdk::reg_poke(0, 186, 0, 0, {100, 9});  // WFQ end below SP end
  prints();
  EXPECT_EQ(diag_dpp_tm_crdt_wfqfq(0), 0x1205u);
  EXPECT_NE(traces().find("[Error:VALUE[val0=0xa] INVALID] [val1=0x9] ! FUNCTION :diag_dpp_tm_crdt_wfqfq !"),
            std::string::npos);
  EXPECT_EQ(prints(), "");
  npsdk::reg_poke(0, 186, 0, 0, {100, 20});
  npsdk::reg_poke(0, 187, 0, 0, {100, 20});
  // An FQ4 end of 2049 units of 8 ids is past 0x4000, so this is refused too.
  npsdk::reg_poke(0, 188, 0, 0, {2049, 1152});
  EXPECT_EQ(diag_dpp_tm_crdt_wfqfq(0), 0x1205u);
  EXPECT_EQ(prints(), "");
}

TEST_F(TmDiagTest, ResourceMapPrintsGbkBytes) {
  // All boundaries count units of 8 ids, and SP/WFQ ids start at 0x4000. With an SP end of 1, that
  // gives sp ids 0x4000 to 0x4007.
  npsdk::reg_poke(0, 185, 0, 0, {1});
  // An FQ end of 2 gives 16 ids, 0 to 0xf. A WFQ end equal to the SP end leaves no WFQ.
  npsdk::reg_poke(0, 186, 0, 0, {2, 1});     // fq end 2, wfq end 1 (no wfq)
  // FQ2 covers ids 16 to 23, which is 4 schedulers of 2 ids. WFQ2 covers 8 to 15 past 0x4000.
  npsdk::reg_poke(0, 187, 0, 0, {3, 2});     // fq2 end 3, wfq2 end 2
  // 2048 units reach 0x4000, so FQ4 is (16384 - 24) / 4 = 4090. 1152 units give WFQ4 (9216 - 16) /
  // 4 = 2300, ending at 0x63fc.
  npsdk::reg_poke(0, 188, 0, 0, {2048, 1152});  // no fq8 / wfq8
  prints();
  ASSERT_EQ(diag_dpp_tm_crdt_wfqfq(0), 0u);
  // GBK: 调度器资源分配情况, 调度器分配：, 调度单元编号
  const std::string ids = "\xb5\xf7\xb6\xc8\xb5\xa5\xd4\xaa\xb1\xe0\xba\xc5: ";
  const std::string expect =
      "            ETM\xb5\xf7\xb6\xc8\xc6\xf7\xd7\xca\xd4\xb4\xb7\xd6\xc5\xe4\xc7\xe9\xbf\xf6               \n"
      "-------------------------------------------------\n\n"
      "------FQ\xb5\xf7\xb6\xc8\xc6\xf7\xb7\xd6\xc5\xe4\xa3\xba\n fq_num: 16 \n" +
      ids + "0, 1, 2 ... 0xf \n\n" + "fq2_num: 4 \n" + ids + "0x10, 0x12, 0x14 ... 0x16 \n\n" +
      "fq4_num: 4090 \n" + ids + "0x18, 0x1c, 0x20 ... 0x3ffc \n\n" + "fq8_num: 0 \n" +
      "------SP-WFQ\xb5\xf7\xb6\xc8\xc6\xf7\xb7\xd6\xc5\xe4\xa3\xba\n sp_num: 8 \n" + ids +
      "0x4000, 0x4001, 0x4002 ... 0x4007 \n\n" + "wfq_num: 0 \n" + "wfq2_num: 4 \n" + ids +
      "0x4008, 0x400a, 0x400c ... 0x400e \n\n" + "wfq4_num: 2300 \n" + ids + "0x4010, 0x4014, 0x4018 ... 0x63fc \n\n" +
      "wfq8_num: 0 \n" + "-------------------------------------------------\n";
  // Each range lists its first three ids, then "..." and its last id. The headers and labels are
  // compared as raw GBK bytes.
  EXPECT_EQ(prints(), expect);
}

TEST_F(TmDiagTest, CreditWalkFromAFlowLinkedToATopSe) {
  // The flow links to SE 0x4100, a four-id wfq4 that links to port 12. Port 12's pp_para {9, 1}
  // prints as weight 9 and sp_id 1.
  flow(9215, {0x4100, 5, 2});
  // In mode 0 the unlinked e-part row 18431 is still printed after the flow's own row, together
  // with db_token_en.
  flow(9215 + 9216, {0x7FFF, 0, 0});
  se(0x4100, kPort + 12, 4, 3);
  fake::poke("tm.crdt_pp_para", 0, {12}, {9, 1});
  fake::poke("tm.shape_flow_db_en", 0, {}, {1, 0});
  const double t0 = plix_comm_get_ticks_ms();
  prints();
  ASSERT_EQ(diag_dpp_tm_crdt_sch(0, 9215, 0), 0u);
  // The walk takes 5000 ms of simulated clock.
  EXPECT_DOUBLE_EQ(plix_comm_get_ticks_ms() - t0, 5000.0);
  EXPECT_EQ(prints(),
            "                        diag_dpp_tm_crdt_sch                        \n"
            "--------------------------------------------------------------------\n\n"
            "PORT:\n     port_num:       12\n       weight:       9\n        sp_id:       1\n\n"
            "LEVEL_1:\nse_id = 0x4100 +0 (wfq4)\n    last_link:         0x7f8c\n    se_insw:           0\n"
            "    cp_token_en:       0\n    weight:            3\n    sp_id:             1\n\n"
            "ackflow:\nflow_id =  9215\n    last_link:           0x4100\n    weight:              5\n"
            "    sp_id:               2\n\n    db_token_en:         1\nflow_id_e = 18431\n"
            "    last_link_e:         0x7fff\n    weight_e:            0\n    sp_id_e:             0\n\n");
  // Mode 1: the e-part is not linked.
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 9215, 1), 0u);
  EXPECT_EQ(prints(), "ackflow_id = 18431 not in crdt schedule list!\n");
  // Flow 9216 and mode 2 are both out of range.
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 9216, 0), 0x1206u);
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 0, 2), 0x1206u);
}

TEST_F(TmDiagTest, CreditWalkOfFiveLevelsAndOfAChainWithoutPort) {
  flow(1, {10, 0, 0});
  // This builds the chain flow 1 to SE 10 through SE 14, then to port 3: five levels.
  for (u32 s = 10; s < 14; ++s) se(s, s + 1);
  se(14, kPort + 3);
  prints();
  ASSERT_EQ(diag_dpp_tm_crdt_sch(0, 1, 0), 0u);
  const std::string out = prints();
  for (int l = 1; l <= 5; ++l) EXPECT_NE(out.find("LEVEL_" + std::to_string(l) + ":\n"), std::string::npos);
  // Levels count up from the flow but print from the port down, so SE 14 (LEVEL_5) comes before SE
  // 10 (LEVEL_1).
  EXPECT_LT(out.find("LEVEL_5:\nse_id = 0xe"), out.find("LEVEL_1:\nse_id = 0xa"));
  // With six SEs before the port, the walk reports the flow as not listed instead of printing.
  se(14, 15);  // a sixth SE above: no port within five levels
  se(15, kPort);
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "ackflow_id = 1 not in crdt schedule list!\n");
  // A 0x7FFF link partway up the chain gives the same not-listed line.
  se(12, 0x7FFF);
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 1, 0), 0u);
  EXPECT_EQ(prints(), "ackflow_id = 1 not in crdt schedule list!\n");
}

TEST_F(TmDiagTest, ShapeWalkPrintsBothBucketsOfEightIdSchedulers) {
  flow(2, {0x20, 0, 0});
  se(0x21, kPort + 1);           // level 2: sp
  se(0x20, 0x21, 8, 8);          // level 1: fq8, base 0x20
  // An eight-id scheduler has two parameter buckets, index 0 and 1. They print as pir/pbs and then
  // cir/cbs.
  fake::poke("tm.shape_se_para", 0, {0x20, 0}, {5, 100, 10});
  fake::poke("tm.shape_se_para", 0, {0x20, 1}, {6, 200, 20});
  // The port's record prints as pir 1000, pbs 64 and en 1.
  fake::poke("tm.shape_pp_para", 0, {1}, {1000, 64, 1});
  fake::poke("tm.shape_flow_para", 0, {2, 0}, {7, 30, 3});
  fake::poke("tm.shape_flow_para", 0, {2, 1}, {8, 40, 4});
  fake::poke("tm.shape_flow_db_en", 0, {}, {1, 1});
  prints();
  ASSERT_EQ(diag_dpp_tm_shape(0, 2, 0), 0u);
  // The sp SE at level 2 has no shaping record poked, so its table id, pir and pbs print as zeros.
  EXPECT_EQ(prints(),
            "                        diag_dpp_tm_shape                        \n"
            "--------------------------------------------------------------------\n\n"
            "PORT:\n    pp_id= 1\n    pir:    0000001000  (Kbps)\n    pbs:    0000000064  (KB)\n    en:     1  \n\n"
            "LEVEL_2:\n        se_id = 0x21 +0 (sp  )\n        para_tbl_id:    0000000000 \n"
            "        pir:    0000000000  (Kbps)\n        pbs:    0000000000  (KB)\n\n"
            "LEVEL_1:\n        se_id = 0x20 +0 (fq8 )\n        para_tbl_id:    0000000005\n"
            "        pir:    0000000100  (Kbps)\n        pbs:    0000000010  (KB)\n\n"
            "        para_tbl_id:    0000000006\n        cir:    0000000200  (Kbps)\n        cbs:    0000000020  (KB)\n\n"
            "FLOW:====================================\n   flow_id:     2\npara_tbl_id:    7  \n"
            "        cir:    30  (Kbps)\n        cbs:    3  (KB)\n\n flow_db_en:    1\n    para_tbl_id:    8  \n"
            "            pir:    40  (Kbps)\n            pbs:    4  (KB)\n\n"
            "-------------------------------------------------------------------\n");
}

TEST_F(TmDiagTest, ShapeWalkWithoutPortStopsAtTheSixthLevel) {
  flow(3, {10, 0, 0});
  for (u32 s = 10; s < 15; ++s) se(s, s + 1);
  prints();
  // Five SEs with no port give a level index of 5 against a maximum of 4, so the walk fails with
  // 0x1205.
  EXPECT_EQ(diag_dpp_tm_shape(0, 3, 0), 0x1205u);
  EXPECT_NE(traces().find("[Error:VALUE[0x5] INVALID] [max=0x4] ! FUNCTION :diag_dpp_tm_shape !"), std::string::npos);
  const std::string out = prints();
  // The PORT block is printed with pp_id 65535 before the failure, while no level is printed and
  // no scheduler type is read.
  EXPECT_NE(out.find("PORT:\n    pp_id= 65535\n"), std::string::npos);
  EXPECT_EQ(out.find("LEVEL_"), std::string::npos);
  EXPECT_EQ(fake::count("dpp_tm_crdt_sch_type_get"), 0u);
}

TEST_F(TmDiagTest, WalkFailureNamesTheCall) {
  flow(4, {10, 0, 0});
  se(10, kPort);
  // The first type read fails, and the trace names that call.
  fake::fail("dpp_tm_crdt_sch_type_get", 1, 0x31);
  EXPECT_EQ(diag_dpp_tm_crdt_sch(0, 4, 0), 0x31u);
  EXPECT_NE(traces().find("diag_dpp_tm_crdt_sch Call dpp_tm_crdt_sch_type_get Fail!"), std::string::npos);
  // The first access to register 279 fails, so the shape walk stops at its first flow read.
  npsdk::fail_access(1, 0x32, 279);
  EXPECT_EQ(diag_dpp_tm_shape(0, 4, 0), 0x32u);
  EXPECT_NE(traces().find("diag_dpp_tm_shape Call dpp_reg_read Fail!"), std::string::npos);
}

// ---------------------------------------------------------------- 10.158

TEST_F(TmDiagTest, FlowAckWindowStaysInsideTheFlowRange) {
  struct Case {
    u32 flow, first;
  };
  // The window of 16 flows starts at the flow itself. Near the top it is pulled down so it stays
  // below 9216: 9215 starts at 9200.
  for (const Case c : {Case{9215, 9200}, Case{0, 0}, Case{9200, 9200}, Case{9199, 9199}}) {
    npsdk::reset();
    npsdk::capture_begin();
    ASSERT_EQ(diag_dpp_tm_flow_ack(0, c.flow), 0u);
    // Registers 195 to 210 receive the 16 consecutive flow ids.
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(npsdk::reg_peek(0, 195 + k, 0, 0), std::vector<u32>{c.first + k});
    EXPECT_EQ(fake::call_lines(), std::vector<std::string>{"dpp_tm_crdt_ackcnt_diag(0,200)"});
  }
  EXPECT_EQ(diag_dpp_tm_flow_ack(0, 9216), 0x1206u);
}

TEST_F(TmDiagTest, ShapeParaTableLabels) {
  struct Case {
    u32 index;
    const char *label;
  };
  // Indexes 0 to 1151 are flow tables, 1152 to 2175 are FQ tables and 2176 to 2815 are WFQ/SP
  // tables.
  const Case cases[] = {{0, "ETM FLOW PARA TBL:\n"},    {1151, "ETM FLOW PARA TBL:\n"}, {1152, "ETM FQ PARA TBL:\n"},
                        {2175, "ETM FQ PARA TBL:\n"},   {2176, "ETM WFQ/SP PARA TBL:\n"},
                        {2815, "ETM WFQ/SP PARA TBL:\n"}};
  for (const Case &c : cases) {
    prints();
    ASSERT_EQ(diag_dpp_tm_shape_para(0, c.index), 0u);
    const std::string out = prints();
    const size_t at = out.find("ETM ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at, out.find("     para_index") - at), c.label) << c.index;
  }
  EXPECT_EQ(diag_dpp_tm_shape_para(0, 2816), 0x1206u);
  // The refused 2816 makes no driver call, leaving one call per case.
  EXPECT_EQ(fake::count("dpp_tm_shape_para_get"), 6u);
}

TEST_F(TmDiagTest, SelectingCounterCommandWritesTheSelectionFirst) {
  npsdk::reg_poke(0, 1073, 0, 0, {0x11});
  npsdk::reg_poke(0, 1075, 0, 0, {0x22});
  prints();
  // The port is written to register 1076 before counters 1073 and 1075 are read and printed.
  ASSERT_EQ(diag_dpp_tm_crdt_port_congest_credit_cnt(0, 63), 0u);
  EXPECT_EQ(npsdk::reg_peek(0, 1076, 0, 0), std::vector<u32>{63});
  char line[128];
  std::string expect = "               diag_dpp_tm_crdt_port_congest_credit_cnt               \n";
  expect += "-------------------------------------------------------------------\n";
  std::snprintf(line, sizeof line, "%-40s : 0x%08x\n", "crdt recv and send port", 63u);
  expect += line;
  std::snprintf(line, sizeof line, "%-40s : 0x%08x\n", "crdt recv port congest_credit_cnt", 0x11u);
  expect += line;
  std::snprintf(line, sizeof line, "%-40s : 0x%08x\n", "crdt send port congest_credit_cnt", 0x22u);
  expect += line;
  expect += "-------------------------------------------------------------------\n";
  EXPECT_EQ(prints(), expect);
  npsdk::journal_clear();
  // The first access, to register 214, fails, so counter register 1082 is never read and nothing
  // is printed.
  npsdk::fail_access(1, 0x61, 214);
  EXPECT_EQ(diag_dpp_tm_crdt_que_crs_cnt(0, 5), 0x61u);
  EXPECT_EQ(npsdk::count(npsdk::Op::Read, 1082), 0u);
  EXPECT_EQ(prints(), "");
}

TEST_F(TmDiagTest, FlowShapingListingEndsAtTheTopOfTheIdRange) {
  prints();
  // The inclusive range ends at 0xFFFFFFFF without wrapping, making two driver calls.
  EXPECT_EQ(diag_dpp_tm_flow_shap_para(0, 0xFFFFFFFF, 0xFFFFFFFF), 0u);
  EXPECT_EQ(fake::count("dpp_tm_shape_flow_para_array_get"), 2u);
  fake::poke("tm.shape_flow_para_array", 0, {9, 0}, {100, 10});
  fake::poke("tm.shape_flow_para_array", 0, {9, 1}, {200, 20});
  prints();
  ASSERT_EQ(diag_dpp_tm_flow_shap_para(0, 9, 9), 0u);
  // Each row gives the flow id, then both values of bucket 0 and then of bucket 1.
  EXPECT_NE(prints().find("0x0009:          100            10            200             20 \n"), std::string::npos);
  EXPECT_EQ(diag_dpp_tm_flow_shap_para(0, 2, 1), 1u);
  EXPECT_EQ(prints(), "input para error: flow_id_start>flow_id_end !");
}

TEST_F(TmDiagTest, FlowControlModeTextIsGbk) {
  fake::poke("tm.fc_mode", 0, {}, {1});
  prints();
  ASSERT_EQ(diag_dpp_tm_cfgmt_fc_mode_para(0), 0u);
  // 0:代表按block反压,立即反压;1:代表按包反压，出完一个完整包再反压 in GBK
  const std::string gbk =
      "0:\xb4\xfa\xb1\xed\xb0\xb4" "block\xb7\xb4\xd1\xb9,\xc1\xa2\xbc\xb4\xb7\xb4\xd1\xb9;1:\xb4\xfa\xb1\xed\xb0\xb4"
      "\xb0\xfc\xb7\xb4\xd1\xb9\xa3\xac\xb3\xf6\xcd\xea\xd2\xbb\xb8\xf6\xcd\xea\xd5\xfb\xb0\xfc\xd4\xd9\xb7\xb4\xd1\xb9"
      "\n\n";
  // The GBK legend is printed before the mode value.
  EXPECT_EQ(prints(), gbk + "tm fc mode: 1 \n---------------------------------\n\n");
}

TEST_F(TmDiagTest, OlifLoopsStopAtTheFailingPort) {
  // The third port's read fails, so ports 0 and 1 are printed and 0x70 is returned.
  fake::fail("dpp_tm_olif_port_rdy_cfg_get", 3, 0x70);
  prints();
  EXPECT_EQ(diag_dpp_tm_olif_port_rdy_cfg_prt(0), 0x70u);
  EXPECT_EQ(prints(), "tm_olif_cfg_rdy port: 0, cfg 0\ntm_olif_cfg_rdy port: 1, cfg 0\n");
  ASSERT_EQ(diag_dpp_tm_olif_port_rdy_mask_prt(0), 0u);
  // The mask listing reads each of 64 ports.
  EXPECT_EQ(fake::count("dpp_tm_olif_port_rdy_mask_get"), 64u);
}

// ---------------------------------------------------------------- 10.159 and the shell

TEST_F(TmDiagTest, HelpPrintsFiftySevenLines) {
  prints();
  EXPECT_EQ(dpp_tm_help(), 0u);
  std::vector<std::string> lines;
  for (const auto &l : npsdk::captured()) lines.push_back(l.text);
  ASSERT_EQ(lines.size(), 57u);
  EXPECT_EQ(lines[0], "=======================tm detail count and fc count================================\n");
  EXPECT_EQ(lines[7], "diag_dpp_tm_crdt_sch(dev_id, ackflow_id, mode)\n");
  EXPECT_EQ(lines[31], "diag_dpp_tm_crdt_sch(dev_id,  ackflow_id, mode)\n");
  EXPECT_EQ(lines[47], "dpp_tm_shape_flow_db_en_set(dev_id,  db_en, mode)0:ce 1:cp\n");
  EXPECT_EQ(lines[56], "=======================================================================\n");
}

TEST_F(TmDiagTest, CommandsRunFromTheDebugShell) {
  ASSERT_EQ(dpp_tm_diag_shell_init(), 0u);
  u32 result = 0xFFFF;
  // shell_run returns 0 for the shell itself and puts the command's own return value in result.
  // The extra arguments to dpp_tm_help are ignored.
  ASSERT_EQ(npsdk::shell_run("dpp_tm_help 1 2 3", &result), 0u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(npsdk::shell_run("diag_dpp_tm_flow_ack 0 9215", &result), 0u);
  EXPECT_EQ(result, 0u);
  // Register 210 is the last of the 16 window registers, holding 9200 + 15.
  EXPECT_EQ(npsdk::reg_peek(0, 210, 0, 0), std::vector<u32>{9215});
  ASSERT_EQ(npsdk::shell_run("dpp_tm_cgavd_equal_pkt_len_th_para_set_diag 0 1 2 3 4 5 6 7", &result), 0u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(npsdk::shell_run("diag_dpp_tm_shape_para 0 2816", &result), 0u);
  // The command's refusal arrives in result while shell_run itself still returns 0.
  EXPECT_EQ(result, 0x1206u);
}

}  // namespace
