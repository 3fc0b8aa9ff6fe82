// The engine decoders and register-dump printers on crafted card bodies:
// what each prints, the result rows it gives, and that no body is read past
// its end.
#include "qytool_mts.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Grows the buffer with zeros when it is too short, then copies v in host byte order.
void put32(Bytes &b, size_t off, uint32_t v)
{
    if (b.size() < off + 4)
        b.resize(off + 4, 0);
    memcpy(&b[off], &v, 4);
}
// Puts the low word at off and the high word at off+4.
void put64(Bytes &b, size_t off, uint64_t v)
{
    put32(b, off, uint32_t(v));
    put32(b, off + 4, uint32_t(v >> 32));
}

// Holds the decoder's return value, its captured stdout and the diag data it filled in, so the
// result rows can be checked.
struct Decoded {
    int ret;
    std::string out;
    mts_diag_data data;
};

// Copies body into data.body and captures stdout around the decoder call.
Decoded decode(int (*fn)(mts_diag_data *), const Bytes &body)
{
    Decoded d;
    d.data.body = body;
    testing::internal::CaptureStdout();
    d.ret = fn(&d.data);
    d.out = testing::internal::GetCapturedStdout();
    return d;
}

// Register-dump printers take a module id, a pointer and a byte length. Their return value is
// dropped here and only the printed text is kept.
std::string printed(int (*fn)(uint32_t, const uint8_t *, uint32_t), uint32_t mod, const Bytes &body)
{
    testing::internal::CaptureStdout();
    fn(mod, body.data(), uint32_t(body.size()));
    return testing::internal::GetCapturedStdout();
}

bool has(const std::string &s, const std::string &what) { return s.find(what) != std::string::npos; }

// ---- np ------------------------------------------------------------------

Bytes np_body(uint32_t sub, size_t len)
{
    // The first word selects the sub-diagnosis and every other byte is zero. Callers pass the
    // minimum length for each selector: 264, 208, 312, 12 and 20.
    Bytes b(len, 0);
    put32(b, 0, sub);
    return b;
}

TEST(NpDiag, TrpgStuckTxPortIsAnError)
{
    Bytes b = np_body(0, 264);
    // Port 0 (class A): whole_pkt_cnt 0 with ram_depth(used) 3 at bits 11-18.
    put32(b, 8, 3u << 11 | 5u);
    // The low value 5 shows up as pcs_mode in the port 0 block.
    Decoded d = decode(np_diag_data_cb, b);
    ASSERT_EQ(d.ret, 0);
    // The trpg selector yields exactly one result row. Its level is 2 for error and 0 for ok.
    ASSERT_EQ(d.data.result_num, 1);
    EXPECT_STREQ(d.data.result[0].function, "np-trpg");
    EXPECT_EQ(d.data.result[0].level, 2u);
    EXPECT_STREQ(d.data.result[0].details, "trpg tx state error\n");
    EXPECT_TRUE(has(d.out, "diag trpg start.\nPORT_NO: 0, PORT TX STATUS INFO: \n\twhole_pkt_cnt      : 0\n"
                           "\tram_depth(used)    : 3\n\tram_full           : 0\n"));
    EXPECT_TRUE(has(d.out, "\tpcs_mode           : 5\nPORT_NO: 1, PORT TX STATUS INFO: \n"));
    EXPECT_TRUE(has(d.out, "PORT_NO: 10, PORT RSV\n"));
    EXPECT_TRUE(has(d.out, "PORT_NO: 26, PORT RX STATUS INFO: \n\tram_depth(used)    : 0\n"));
    EXPECT_TRUE(has(d.out, "\tacc_rx_rdy         : 0\n"));
    EXPECT_TRUE(has(d.out, "diag_data->result_num 1\n"));

    // The same depth with packets counted, and a stuck RX side, are fine.
    put32(b, 8, 1u << 19 | 3u << 11);
    put32(b, 136, 3u << 11);
    d = decode(np_diag_data_cb, b);
    EXPECT_EQ(d.data.result[0].level, 0u);
    EXPECT_STREQ(d.data.result[0].details, "trpg tx state ok\n");
}

TEST(NpDiag, TrpgClassFieldsFollowTheirPort)
{
    Bytes b = np_body(0, 264);
    // 0x1fffff sets bits 0 to 20. The class C fields each read all ones, so whole_pkt_cnt (bits 13
    // to 20) and ram_depth both print 255.
    put32(b, 8 + 4 * 9, 0x1fffffu);      // class C: whole_pkt_cnt at 13-20
    // Bit 13 alone prints class D's whole_pkt_cnt as 1, so that field also starts at bit 13.
    put32(b, 8 + 4 * 16, 1u << 13);      // class D
    Decoded d = decode(np_diag_data_cb, b);
    EXPECT_TRUE(has(d.out, "PORT_NO: 9, PORT TX STATUS INFO: \n\twhole_pkt_cnt      : 255\n"
                           "\tram_depth(used)    : 255\n\tram_full           : 1\n\tram_empty          : 1\n"
                           "\txmac_work_status   : 1\n\txmac_tx_rst        : 1\n\txmac_tx_rdy        : 1\n"));
    EXPECT_TRUE(has(d.out, "PORT_NO: 16, PORT TX STATUS INFO: \n\twhole_pkt_cnt      : 1\n"));
}

TEST(NpDiag, DtbStatesDecideTheRow)
{
    // The five dtb state words lie at offsets 188 to 204, and 208 bytes cover them. Each must
    // match its value exactly for the row to be ok.
    const uint32_t ok[] = {5, 0x80004, 0x20020, 1, 42};
    Bytes b = np_body(1, 208);
    for (int i = 0; i < 5; ++i)
        put32(b, 188 + 4 * i, ok[i]);
    put32(b, 8, 0xabcd);          // read table addr_high
    put32(b, 8 + 3 * 4, 0x77);    // read table onload_cnt, printed last
    Decoded d = decode(np_diag_data_cb, b);
    EXPECT_EQ(d.data.result[0].level, 0u);
    EXPECT_STREQ(d.data.result[0].details, "dtb state ok\n");
    EXPECT_TRUE(has(d.out, "**********axim last read table info***********\n"
                           "info_axi_last_rd_table_addr_high                    : 0x0000abcd\n"));
    EXPECT_TRUE(has(d.out, "info_axi_last_rd_table_vfunc_active                 : 0x00000000\n"
                           "info_axi_last_rd_table_onload_cnt                   : 0x00000077\n"
                           "**********axim last write ctrl info***********\n"));
    EXPECT_TRUE(has(d.out, "info_dump_cmd_state                                 : 0x0000002a\n"));
    for (int i = 0; i < 5; ++i) {
        Bytes bad = b;
        // Adding one to any single word turns the row into an error.
        put32(bad, 188 + 4 * i, ok[i] + 1);
        d = decode(np_diag_data_cb, bad);
        EXPECT_EQ(d.data.result[0].level, 2u) << i;
        EXPECT_STREQ(d.data.result[0].details, "dtb state error\n");
    }
}

TEST(NpDiag, NppuRecordsNameTheirPorts)
{
    // The nppu body holds 12-byte records from offset 24. Record 21 prints as port 113, and the
    // third word of record 23 prints as port 118's public count (24 + 23*12 + 8 = 308).
    Bytes b = np_body(2, 312);
    put32(b, 8, 0x10);
    put32(b, 24 + 21 * 12, 0x21);
    put32(b, 24 + 23 * 12 + 8, 0x23);
    Decoded d = decode(np_diag_data_cb, b);
    // The nppu selector adds no result rows.
    EXPECT_EQ(d.data.result_num, 0);
    EXPECT_TRUE(has(d.out, "pbu_ptr_total_cnt                                   : 0x00000010\n"));
    EXPECT_TRUE(has(d.out, "port[113]_ptr peak cnt: 0x21 \n"));
    EXPECT_TRUE(has(d.out, "port[118] public ptr cnt: 0x23 \n"));
    // Ports 9, 16, 26 and 113 print in that order, each with its peak, current and public counts.
    EXPECT_TRUE(has(d.out, "port[9]_ptr peak cnt: 0x0 \nport[9]_ptr current cnt: 0x0 \nport[9] public ptr cnt: 0x0 \n"
                           "port[16]_ptr peak cnt"));
    EXPECT_TRUE(has(d.out, "port[26]_ptr peak cnt: 0x0 \nport[26]_ptr current cnt: 0x0 \nport[26] public ptr cnt: 0x0 \n"
                           "port[113]"));
}

TEST(NpDiag, PpuAndSe)
{
    // The PPU check reads the word at offset 8: 0 prints "not empty" and 1 prints "empty".
    Bytes b = np_body(3, 12);
    EXPECT_TRUE(has(decode(np_diag_data_cb, b).out, "diag ppu start.\nPPU is not empty\n"));
    put32(b, 8, 1);
    EXPECT_TRUE(has(decode(np_diag_data_cb, b).out, "PPU is empty\n"));
    // For se, the word at 8 is ppu_ept_flag, the word at 12 is the stat flag, and the word at 16
    // prints as the smmu0 fifo value.
    Bytes se = np_body(4, 20);
    put32(se, 8, 1);
    put32(se, 16, 7);
    EXPECT_EQ(decode(np_diag_data_cb, se).out,
              "diag se start.\nDPP_SE_CFG_SE_EMPTY_FLAG:\nppu_ept_flag:         1\nDPP_STAT_CFG_EMPTY_FLAG:\n"
              "ppu_stat_ept_flag:         0\nsmmu0 ord fifo empty: [7] .\ndiag_data->result_num 0\n");
    // Selector 5 prints only the result count line.
    EXPECT_EQ(decode(np_diag_data_cb, np_body(5, 64)).out, "diag_data->result_num 0\n");
}

TEST(NpDiag, ShortBodiesAreReportedNotRead)
{
    // One byte below each selector's minimum length must print a short-body message and add no
    // row.
    const struct {
        uint32_t sub;
        size_t need;
    } cases[] = {{0, 264}, {1, 208}, {2, 312}, {3, 12}, {4, 20}};
    for (const auto &c : cases) {
        Decoded d = decode(np_diag_data_cb, np_body(c.sub, c.need - 1));
        EXPECT_TRUE(has(d.out, "short np body")) << c.sub;
        EXPECT_EQ(d.data.result_num, 0) << c.sub;
    }
    // A null data pointer returns -1.
    EXPECT_EQ(np_diag_data_cb(nullptr), -1);
}

// ---- pcie ----------------------------------------------------------------

constexpr size_t kEp0 = 40;

Bytes pcie_body()
{
    // 2000 bytes is the smallest accepted pcie body. All zeros means no switch or endpoint block
    // is printed.
    Bytes b(2000, 0);
    return b;
}

TEST(PcieDiag, AbsentPartsPrintNothingAndAreFine)
{
    // An empty body still yields one ok row.
    Decoded d = decode(pcie_diag_data_cb, pcie_body());
    EXPECT_EQ(d.out, "");
    EXPECT_STREQ(d.data.result[0].details, "pcie is ok");
    EXPECT_EQ(d.data.result[0].level, 0u);
}

TEST(PcieDiag, EndpointWithoutLinkPrintsItsBlockThenFails)
{
    Bytes b = pcie_body();
    // Endpoint blocks are 392 bytes each and start at offset 40, so EP2 begins at 824.
    size_t ep = kEp0 + 392 * 2;
    // A nonzero word at +320 makes the block print. At +324, a value of 1 is reported as no link,
    // while 3 is not.
    put32(b, ep + 320, 1);
    put32(b, ep + 324, 1);
    put32(b, ep + 0, 0x1e2b);        // pf0 vendor
    put32(b, ep + 4, 0x8041);        // pf0 device
    put32(b, ep + 12, 0x020000);     // class code
    // All ones prints as -1 in the initial_vfs column.
    put32(b, ep + 16, uint32_t(-1)); // initial VFs
    // 2500 prints as "2ms", so the value is divided down with truncation.
    put32(b, ep + 348, 2500);
    // The vf-active words start at +360. Bit 31 of word 7 prints as the range vf224~255, since
    // 7*32 = 224.
    put32(b, ep + 360 + 4 * 7, 0x80000000u);
    Decoded d = decode(pcie_diag_data_cb, b);
    EXPECT_TRUE(has(d.out, "|------------------------EP2----------------------|\n"
                           "|func| did | vid |vfdid|cls_code|initial_vfs\n|pf0:| 8041| 1e2b| 0000|0x020000| -1\n"));
    EXPECT_TRUE(has(d.out, "|pf hardware write flr_done time: 2ms\n"));
    EXPECT_TRUE(has(d.out, "|vf active:               <0x80000000> vf224~255\n"
                           "|-------------------------------------------------|\nEP2 is no link\n"));
    EXPECT_STREQ(d.data.result[0].details, "pcie is err");
    EXPECT_EQ(d.data.result[0].level, 2u);

    put32(b, ep + 324, 3);
    d = decode(pcie_diag_data_cb, b);
    EXPECT_FALSE(has(d.out, "no link"));
    EXPECT_STREQ(d.data.result[0].details, "pcie is ok");
}

TEST(PcieDiag, SwitchPortWithoutLink)
{
    Bytes b = pcie_body();
    // A nonzero word 0 turns on the switch table. Bit 8 of the word at 8 marks DSP1 disabled,
    // which shows as 0001 in its status column.
    put32(b, 0, 1);
    put32(b, 8, 0x00000100);   // DSP1 disabled
    for (int p = 0; p < 6; ++p) {
        // Each port has a 4-byte record from offset 16. Byte 0 is the speed (3 prints as Gen3),
        // byte 1 the ltssm state and byte 2 the link flag.
        b[16 + 4 * p] = 3;
        b[16 + 4 * p + 1] = 0x10;
        b[16 + 4 * p + 2] = 1;
    }
    b[16 + 4 * 1 + 2] = 0;     // DSP1 down but disabled: fine
    Decoded d = decode(pcie_diag_data_cb, b);
    EXPECT_TRUE(has(d.out, "|status |0000|0001|0000|0000|0000|0000|\n"));
    EXPECT_TRUE(has(d.out, "|speed|Gen3|Gen3|Gen3|Gen3|Gen3|Gen3|\n|ltssm|0x10|0x10|0x10|0x10|0x10|0x10|\n"
                           "|link |0x01|0x00|0x01|0x01|0x01|0x01| \n"));
    EXPECT_STREQ(d.data.result[0].details, "pcie is ok");
    // Port 3 is enabled and down, so the result becomes an error.
    b[16 + 4 * 3 + 2] = 0;
    d = decode(pcie_diag_data_cb, b);
    EXPECT_TRUE(has(d.out, "SW_PORT3 is no link\n"));
    EXPECT_STREQ(d.data.result[0].details, "pcie is err");
}

TEST(PcieDiag, ShortBodyRefused)
{
    // A body one byte short returns -1 and adds no rows.
    Bytes b(1999, 0);
    Decoded d = decode(pcie_diag_data_cb, b);
    EXPECT_EQ(d.ret, -1);
    EXPECT_EQ(d.data.result_num, 0);
    EXPECT_TRUE(has(d.out, "short pcie body"));
}

// ---- register-dump printers ----------------------------------------------

TEST(DumpPrinters, RdmaPrintsAtMost480WordsSixteenALine)
{
    // rdma layout: a 64-bit base at 0, a word count at 8 and words from 16. The claimed 2000 words
    // are capped at 480, which gives 30 lines of sixteen plus the header line, 31 newlines in all.
    Bytes b(16, 0);
    put64(b, 0, 0x7000);
    put32(b, 8, 2000);
    for (uint32_t i = 0; i < 500; ++i)
        put32(b, 16 + 4 * i, i);
    std::string out = printed(rdma_regsdump_cb, MTS_MOD_RDMA, b);
    ASSERT_EQ(out.rfind("0x7000 480:\n00000000 00000001 ", 0), 0u) << out.substr(0, 40);
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, 31u);
    EXPECT_TRUE(has(out, "0000000f\n00000010 "));
    // The last word printed is 0x1df (479). Word 0x1e0 (480) is never printed.
    EXPECT_TRUE(has(out, " 000001df\n"));
    EXPECT_FALSE(has(out, "000001e0"));
}

TEST(DumpPrinters, PcsmacLengthPastTheBodyPrintsOnlyWhatIsThere)
{
    // This layout claims 0x100 bytes, but the body holds only 24. An error is printed, and then
    // only the two words present, at addresses that step by 4.
    Bytes b(16, 0);
    put64(b, 0, 0x100000);
    put32(b, 8, 0x100);
    put32(b, 16, 0xaaaa0000);
    put32(b, 20, 0xaaaa0001);
    std::string out = printed(macpcs_regsdump_cb, MTS_MOD_PCSMAC, b);
    ASSERT_EQ(out.rfind("mts_err: [macpcs_regsdump_cb][", 0), 0u);
    EXPECT_TRUE(has(out, "]FATAL ERROR: length = 256, datalen =24\n"
                         "*****REGSDUMP MODULE [pcsmac]*****\n0x00100000: 0xaaaa0000\n0x00100004: 0xaaaa0001\n"));
}

TEST(DumpPrinters, EveryLayout)
{
    // np layout: a 32-bit base at 0, a word count at 4 and values from 8. Three words are claimed
    // but the 16-byte body holds two.
    Bytes np(8, 0);
    put32(np, 0, 0x3000);
    put32(np, 4, 3);   // three words claimed, two present
    put32(np, 8, 1);
    put32(np, 12, 2);
    EXPECT_EQ(printed(np_regsdump_cb, MTS_MOD_NP, np),
              "*****REGSDUMP MODULE [np]*****\n0x00003000: 0x00000001\n0x00003004: 0x00000002\n");

    // vqm layout: a base at 0, an unused word at 4, a count at 8 and values from 12. Only one
    // value fits in the 16-byte body.
    Bytes vqm(12, 0);
    put32(vqm, 0, 0x4000);
    put32(vqm, 4, 0xffffffff);   // not read
    put32(vqm, 8, 4);
    put32(vqm, 12, 9);
    EXPECT_EQ(printed(vqm_regsdump_cb, MTS_MOD_VQM, vqm), "*****REGSDUMP MODULE [vqm]*****\n0x00004000: 0x00000009\n");

    // Here the count at 8 is in bytes, so 8 means two words. The base is 64-bit and printed with
    // 16 hex digits.
    Bytes pcie(16, 0);
    put64(pcie, 0, 0x1234500000ull);
    put32(pcie, 8, 8);
    put32(pcie, 16, 0xc0);
    put32(pcie, 20, 0xc1);
    EXPECT_EQ(printed(pcie_regsdump_cb, MTS_MOD_PCIE, pcie),
              "*****REGSDUMP MODULE [pcie]*****\n0x0000001234500000: 0x000000c0\n0x0000001234500004: 0x000000c1\n");

    // dtp: the count comes from the first entry; more than the body holds is cut.
    Bytes dtp(48, 0);
    // dtp entries are 24 bytes: a 64-bit address, a count at 8 and a value at 16. The 48-byte body
    // holds two entries, so the count of 9 is cut to two.
    put64(dtp, 0, 0x5000);
    put32(dtp, 8, 9);
    put32(dtp, 16, 0xd0);
    put64(dtp, 24, 0x5004);
    put32(dtp, 40, 0xd1);
    EXPECT_EQ(printed(dtp_regsdump_cb, MTS_MOD_DTP, dtp),
              "*****REGSDUMP MODULE [dtp]*****\n0x00005000: 0x000000d0     \n0x00005004: 0x000000d1     \n");

    // A null body pointer returns -1.
    EXPECT_EQ(np_regsdump_cb(MTS_MOD_NP, nullptr, 0), -1);
    EXPECT_EQ(rdma_regsdump_cb(MTS_MOD_RDMA, nullptr, 0), -1);
}

} // namespace
