// Message records: accessors, prints and the stop-table parser.
#include "dbg_test_util.h"

namespace {

// Fixture for the message-record tests; the helpers split what the shown calls capture into
// console prints and log-file lines.
class ParseMsgTest : public McodeTest {
 protected:
  // The print functions (dpp_msg_print_msg_dbg, the tree and down prints, the *_msg_print calls)
  // are checked through capture slot 0.
  static std::string printed() { return captured_at(0); }
  // The *_print_file calls are checked through capture slot 8, so a log write never shows up in
  // printed().
  static std::string logged() { return captured_at(8); }
};

TEST_F(ParseMsgTest, AccessorsMoveFieldsAndRefuseNullRecords) {
  Msg m;
  // A setter returns 0 on success; 0x1201 is the code every accessor below returns for a null
  // record or null data pointer.
  EXPECT_EQ(dpp_msg_set_msg_len(m.head(), 0x1201), 0u);
  EXPECT_EQ(dpp_msg_get_msg_len(m.head()), 0x1201u);  // indistinguishable from a null record
  EXPECT_EQ(dpp_msg_get_msg_len(nullptr), 0x1201u);
  EXPECT_EQ(dpp_msg_set_cpu_id(nullptr, 1), 0x1201u);
  // The null check also leaves a trace naming the refusing getter, which is how a caller can tell
  // it from a real 0x1201 length.
  EXPECT_NE(traces().find("\n PLIX dpp/source/dev/module/dbg/dpp_parsemsg:L[Error:POINT NULL] ! FUNCTION : "
                          "dpp_msg_get_msg_len!\n"),
            std::string::npos);
  // The down record lies right after the 20-byte head, so its end flag, the fourth word, is at
  // byte 20 + 12.
  EXPECT_EQ(dpp_msg_set_down_msg_end_flag(m.down(), 1), 0u);
  EXPECT_EQ(m.word(20 + 12), 1u);
  // The debug record overlays the same bytes, with its sequence as the third word at byte 20 + 8.
  EXPECT_EQ(dpp_msg_set_dbg_msg_seq(m.dbg(), 9), 0u);
  EXPECT_EQ(m.word(20 + 8), 9u);
  // Each body pointer is the record start plus its header: head body at 20, down body at 20 + 24 =
  // 44.
  EXPECT_EQ(dpp_msg_get_msg_body(m.head()), m.bytes + 20);
  EXPECT_EQ(dpp_msg_get_down_msg_body(m.down()), m.bytes + 44);
  EXPECT_EQ(dpp_msg_get_dbg_msg_body(nullptr), nullptr);
  const u32 data[2] = {0x11, 0x22};
  // Copies 8 bytes into the body at byte 36 (20 head + 16 debug header) without touching
  // dbg_msg_len.
  EXPECT_EQ(dpp_msg_set_dbg_msg_body(m.dbg(), data, 8), 0u);
  EXPECT_EQ(m.word(36 + 4), 0x22u);
  EXPECT_EQ(m.dbg()->dbg_msg_len, 1u);  // the end flag set above; lengths are the caller's
  EXPECT_EQ(dpp_msg_set_sdt_msg_body(nullptr, data, 8), 0x1201u);
  EXPECT_EQ(dpp_msg_set_sdt_msg_body(reinterpret_cast<DPP_SDT_MSG_T *>(m.bytes), nullptr, 8), 0x1201u);

  // Hash keys are 12 words and copy both ways unchanged: word 11 holds 11 * 3 = 33.
  DPP_HASH_MSG_T h = {};
  u32 key[12], back[12] = {};
  for (u32 i = 0; i < 12; ++i) key[i] = i * 3;
  EXPECT_EQ(dpp_msg_set_hash_msg_key(&h, key), 0u);
  EXPECT_EQ(dpp_msg_get_hash_msg_key(&h, back), 0u);
  EXPECT_EQ(back[11], 33u);
  EXPECT_EQ(dpp_msg_set_hash_msg_handle_len(&h, 5), 0u);
  EXPECT_EQ(h.handle_len, 5u);
  DPP_TREE_MSG_T t = {};
  const u32 ip[4] = {1, 2, 3, 4};
  // Only the four address words are copied; vpn_id stays at its zero start.
  EXPECT_EQ(dpp_msg_set_tree_ip_addr(&t, ip), 0u);
  EXPECT_EQ(t.ip_addr[3], 4u);
  EXPECT_EQ(t.vpn_id, 0u);
  EXPECT_EQ(dpp_msg_get_tree_ip_addr(&t, nullptr), 0x1201u);
}

TEST_F(ParseMsgTest, DebugMessagePrintCountsWordsAndStaysWithinItsLength) {
  // Debug header in order type 2, value 3, seq 4, len 6; the print lists len before seq.
  Msg m;
  *m.dbg() = DPP_DBG_MSG_T{2, 3, 4, 6};
  const u8 data[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xEE, 0xEE};
  std::memcpy(m.dbg_data(), data, 8);
  // Length 6 gives two words: bytes 01..04 read as 0x04030201, and the second word keeps only
  // bytes 5 and 6 (0x00000605) with the rest zeroed.
  dpp_msg_print_msg_dbg(m.dbg(), 0);
  // Bytes past the length (0xEE) are not shown.
  EXPECT_EQ(printed(), "p_dbg_msg->dbg_msg_type : 0x2 \np_dbg_msg->dbg_msg_value: 0x3 \n"
                       "p_dbg_msg->dbg_msg_len  : 0x6 \np_dbg_msg->dbg_msg_seq  : 0x4 \n"
                       "p_dbg_msg->dbg_msg_body : 0x04030201 0x00000605 \n");
  // Ending and restarting the capture empties it, so the next print is checked alone.
  npsdk::capture_end();
  npsdk::capture_begin();
  // A length of 2000 bytes is far past the body; the print stops at 256 words, one "0x" per word,
  // whatever the length says.
  m.dbg()->dbg_msg_len = 2000;
  dpp_msg_print_msg_dbg(m.dbg(), 0);
  const std::string body = printed().substr(printed().find("body : ") + 7);
  EXPECT_EQ(std::count(body.begin(), body.end(), 'x'), 256);
}

TEST_F(ParseMsgTest, StopTablePrintShowsTheFirstStoppedMe) {
  // Type 11 with length 220 bytes = 55 words: 7 head words plus 6 clusters of 8 PC words.
  Msg m;
  *m.dbg() = DPP_DBG_MSG_T{11, 0, 0, 220};
  u32 table[55] = {};
  table[0] = 0x3B;      // cluster 2 stopped
  table[3] = 0xEF;      // ME 4
  // The PC of cluster 2, ME 4 sits at word 7 + 8 * 2 + 4 = 27.
  table[7 + 16 + 4] = 0x1234;
  std::memcpy(m.dbg_data(), table, sizeof table);
  dpp_msg_print_msg_dbg(m.dbg(), 0);
  // Only three words are printed: the cluster word, the stopped cluster's ME word (word 1 +
  // cluster) and that ME's PC.
  EXPECT_NE(printed().find("p_dbg_msg->dbg_msg_body : 0x0000003b 0x000000ef 0x00001234 \n"), std::string::npos);
}

TEST_F(ParseMsgTest, StopTableParser) {
  struct Case {
    u32 w0, w1, w2;
    u32 cluster, me;
  };
  // A clear bit in the low six bits of w0 marks the stopped cluster, and a clear bit in that
  // cluster's ME word marks the ME; e.g. 0x3D clears bit 1, and w2 = 0xFE clears bit 0, giving
  // cluster 1, ME 0.
  const Case cases[] = {
      {0x3F, 0x00, 0x00, 0, 0},  // nothing stopped: cluster 0, ME 0
      {0x3E, 0xF7, 0x00, 0, 3},
      {0x3D, 0x00, 0xFE, 1, 0},
      {0xFF, 0x00, 0x00, 0, 0},
  };
  for (const auto &c : cases) {
    u32 table[55] = {};
    table[0] = c.w0;
    table[1] = c.w1;
    table[2] = c.w2;
    // Each case plants a PC of 0x500 + ME only at the slot it expects, so a wrong index reads 0
    // and fails the PC check.
    table[7 + 8 * c.cluster + c.me] = 0x500 + c.me;
    // Outputs start at 9 so a parser that leaves one unwritten is caught.
    u32 cl = 9, me = 9, pc = 9;
    ASSERT_EQ(dpp_msg_intr_pc_parser(0, table, &cl, &me, &pc), 0u);
    EXPECT_EQ(cl, c.cluster);
    EXPECT_EQ(me, c.me);
    EXPECT_EQ(pc, 0x500 + c.me);
  }
  // All-null arguments are refused with the null-record code before any word is read.
  EXPECT_EQ(dpp_msg_intr_pc_parser(0, nullptr, nullptr, nullptr, nullptr), 0x1201u);
}

TEST_F(ParseMsgTest, SdtLogAndPrint) {
  // The SDT header is 16 bytes and its body follows at buf + 16; msg_len 24 covers two body words.
  alignas(4) u8 buf[64] = {};
  auto *sdt = reinterpret_cast<DPP_SDT_MSG_T *>(buf);
  *sdt = DPP_SDT_MSG_T{3, 7, 9, 24};
  const u32 data[2] = {0x12345678, 0x9ABCDEF0};
  std::memcpy(buf + 16, data, 8);
  dpp_msg_sdt_msg_print_file(sdt);
  // The table_add line prints the two header fields, the body word count (24 - 16 = 8 bytes = 2
  // words) and the body as one 64-bit value, first word high.
  EXPECT_EQ(logged(), "table_add 0x7 0x9 0x2 0x123456789abcdef0\n");
  npsdk::capture_end();
  npsdk::capture_begin();
  // Sub type 0 writes nothing to the log; sub type 4 logs each body word on its own as sdt_add.
  sdt->sub_msg_type = 0;
  dpp_msg_sdt_msg_print_file(sdt);
  sdt->sub_msg_type = 4;
  dpp_msg_sdt_msg_print_file(sdt);
  EXPECT_EQ(logged(), "sdt_add 0x7 0x12345678 0x9abcdef0 \n");
  // msg_len 12 is shorter than the 16-byte header, so the body print reports the invalid value in
  // place of the words.
  sdt->msg_len = 12;
  dpp_msg_sdt_msg_print(sdt);
  EXPECT_NE(printed().find("pstSdtMsg->msg_body    : OBQ dpp/source/dev/module/dbg/dpp_parsemsg:"),
            std::string::npos);
  EXPECT_NE(printed().find("[Error:VALUE[val0=0x3] INVALID] [val1=0x4] ! FUNCTION :dpp_msg_sdt_msg_print !\n"),
            std::string::npos);
}

TEST_F(ParseMsgTest, ConfigLog) {
  // The config header is 12 bytes; its body starts at buf + 12 and cfg_msg_len counts body bytes.
  alignas(4) u8 buf[256] = {};
  auto *cfg = reinterpret_cast<DPP_CFG_MSG_T *>(buf);
  *cfg = DPP_CFG_MSG_T{3, 0, 0};
  // Sub type 3 logs nothing and leaves the ErrorCode trace checked below.
  dpp_msg_config_msg_print_file(cfg);
  EXPECT_EQ(logged(), "");
  EXPECT_NE(traces().find("ErrorCode[0x00000301]: Conifg receive invalid sub msg type [3].\n"), std::string::npos);
  npsdk::capture_end();
  npsdk::capture_begin();
  *cfg = DPP_CFG_MSG_T{2, 5, 8};
  const u32 words[3] = {0xA, 0xB, 0xC};  // the third lies past cfg_msg_len
  std::memcpy(buf + 12, words, sizeof words);
  // With cfg_msg_len 8, icutcam_set logs only the first two body words.
  dpp_msg_config_msg_print_file(cfg);
  EXPECT_EQ(logged(), "icutcam_set 5 0x0000000a 0x0000000b \n");
  dpp_msg_config_msg_print(cfg);
  EXPECT_NE(printed().find("pstSdtMsg->cfg_msg_body  : 0x0000000a 0x0000000b \n"), std::string::npos);
  npsdk::capture_end();
  npsdk::capture_begin();
  *cfg = DPP_CFG_MSG_T{1, 4, 60};
  // Byte offset 4n holds n, so body word k carries k + 3; 60 bytes take values 3..17 into port,
  // phyport and portprofile lines.
  for (u32 n = 3; n < 18; ++n) std::memcpy(buf + 4 * n, &n, 4);
  dpp_msg_config_msg_print_file(cfg);
  EXPECT_EQ(logged().substr(0, 114), "port 4 port_enable set 0x3\nport 4 tdm_enable set 0x4\n"
                                     "port 4 flowcontrol_set set 0x5\nphyport_tbl1_set 4 0x00000006 ");
  // The last four body words (14..17) form the portprofile line.
  EXPECT_NE(logged().find("portprofile 4  set0x0000000e 0x0000000f 0x00000010 0x00000011 \n"), std::string::npos);
}

TEST_F(ParseMsgTest, RecordPrints) {
  // All six down fields print in declaration order.
  DPP_DOWN_MSG_T d = {1, 2, 3, 4, 5, 6};
  dpp_msg_print_msg_down(&d);
  EXPECT_EQ(printed(), "p_down_msg->sub_msg_type : 0x1 \np_down_msg->file_size   : 0x2 \n"
                       "p_down_msg->is_byte_begin: 0x3 \np_down_msg->is_byte_end  : 0x4 \n"
                       "p_down_msg->offset_addr : 0x5 \np_down_msg->msg_len     : 0x6 \n");
  npsdk::capture_end();
  npsdk::capture_begin();
  DPP_TREE_MSG_T t = {1, {0xC0A80001, 0, 0, 0x10}, 7, 24, 99};
  dpp_msg_tree_msg_print(&t);
  // IP words after the first are printed in decimal, padded to width 8 (0x10 shows as 10).
  EXPECT_EQ(printed(), "psdtTreeMsg->opr_arg     : 0x1 \npsdtTreeMsg->ip_addr     : 0xc0a80001        0        0"
                       "       10 \npsdtTreeMsg->vpn_id      : 0x7 \npsdtTreeMsg->ip_mask_len  : 0x18 \n"
                       "psdtTreeMsg->handle     : 0x63 \n\n");
  npsdk::capture_end();
  npsdk::capture_begin();
  // A null hash record prints nothing at all.
  dpp_msg_hash_msg_print(nullptr);
  EXPECT_EQ(printed(), "");
}

}  // namespace
