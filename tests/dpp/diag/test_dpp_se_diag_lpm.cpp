// SE diagnostics over routes the route manager placed: the LPM search prints
// the RAM and DDR items of a route, the IPv6 mask conversion and the LPM
// configuration prints.
#include <string>

#include "dpp_se_diag.h"
#include "npsdk_se_sim.h"
#include "route_fixture.h"

namespace {

// Builds on RouteTest and attaches the fixture's SE model as device 0's SE configuration, which
// diag_dpp_se_lpm_search reads; SearchWithoutSeConfiguration detaches it again.
class SeDiagLpmTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    npsdk::se_cfg_attach(0, se.get());
  }
  // The tests call prints() and ignore the result to drop output gathered so far, so the next
  // check sees only the following command's prints.
  static std::string prints() { return take_prints(); }
};

// Each case turns a prefix length into four 32-bit mask words, leftmost bits first: 33 fills the
// first word and sets only the top bit of the second, giving 0x80000000.
TEST(SeDiagLpmConv, Ipv6MaskConversion) {
  struct Case {
    u32 mask_len;
    std::array<u32, 4> want;
  } cases[] = {
      {0, {0, 0, 0, 0}},
      {32, {0xFFFFFFFF, 0, 0, 0}},
      {33, {0xFFFFFFFF, 0x80000000, 0, 0}},
      {128, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
  };
  for (const Case &c : cases) {
    // Starting every word at 1 shows that the conversion writes all four words, including the
    // zeros for length 0.
    std::array<u32, 4> out{1, 1, 1, 1};
    // An all-ones address makes each output word equal to the mask alone.
    ASSERT_EQ(diag_dpp_se_lpmv6_ip_conv(~0u, ~0u, ~0u, ~0u, c.mask_len, out.data()), 0u);
    EXPECT_EQ(out, c.want) << c.mask_len;
  }
  // A null output pointer is refused with 0x1201 before anything is written.
  EXPECT_EQ(diag_dpp_se_lpmv6_ip_conv(0, 0, 0, 0, 0, nullptr), 0x1201u);
}

TEST_F(SeDiagLpmTest, SearchWithoutSeConfiguration) {
  npsdk::se_cfg_attach(0, nullptr);
  // With no SE configuration the search returns 0xFFFF and prints only "no init".
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 1, 0x0A000001, 0, 0, 0, 32, 1), 0xFFFFu);
  EXPECT_EQ(prints(), "no init \n");
}

TEST_F(SeDiagLpmTest, RamOnlyRouteShowsItsZcellRow) {
  PoolSetup p;
  bring_up(p);
  ASSERT_EQ(ins4(3, 0x0A010000, 16, 0x123), 0u);
  prints();
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 3, 0x0A010203, 0, 0, 0, 32, 1), 0u);
  const std::string out = prints();
  // rfind at position 0 can only match at the start, so this checks a prefix of the output.
  EXPECT_EQ(out.rfind("LPM search vpnid[3] ip[0x0a010203 0x00000000 0x00000000 0x00000000] in hardware is success, "
                      "srh_mode is EQUAL.\nsram_addr = 0x001E",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("\n lpm_handle = 0x00000123\n"), std::string::npos);
  // the software path looks the prefix itself up in the trie
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 3, 0x0A010000, 0, 0, 0, 16, 0), 0u);
  EXPECT_NE(prints().find("in software is success"), std::string::npos);
  // VPN 4 holds no route, so the hardware search fails with 0x53006 and prints only its one
  // summary line.
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 4, 0x0A010203, 0, 0, 0, 32, 1), 0x53006u);
  EXPECT_EQ(prints(),
            "LPM search vpnid[4] ip[0x0a010203 0x00000000 0x00000000 0x00000000] in hardware is fail, srh_mode is "
            "EQUAL.\n");
}

TEST_F(SeDiagLpmTest, DdrRouteShowsItsDdrRow) {
  // DDR addresses count 256-bit units: the route table's row ddr_addr >> 1
  // holds two IPv4 items. 192.168/24 and 208.1/16 hang below the VPN's
  // block in items 12 and 13 (their top four bits), the two halves of one row.
  PoolSetup p;
  p.flags = kFlagV4Ddr;
  p.shift = 2;
  p.ddr4_base = 0x10000;
  p.v6 = false;
  bring_up(p);
  ASSERT_EQ(ins4(7, 0xC0A80000, 24, 0x55), 0u);
  ASSERT_EQ(ins4(7, 0xD0010000, 16, 0x66), 0u);
  DPP_ROUTE_SRH_RST_T rst{};
  u32 handle = 0;
  ASSERT_EQ(srh4(7, 0xC0A80001, &handle, 1, false, &rst), 0u);
  ASSERT_EQ(rst.ddr_flag, 1u);
  // The four ddr_addr bytes are joined most significant first.
  const u32 addr = static_cast<u32>(rst.ddr_addr[0]) << 24 | rst.ddr_addr[1] << 16 | rst.ddr_addr[2] << 8 | rst.ddr_addr[3];
  EXPECT_EQ(addr % 16, 12u);  // the block's item 12, one unit each
  // The VPN's block lies at least one 16-unit block past ddr4_base.
  EXPECT_GE(addr, 0x10000u + 16);
  // The print in ConfigurationPrintListsZblocks maps these arguments: 2 is ddr_shift_sel, 1 is
  // ddr_en and 0 is ddr_addr_sel (v4_256b). The DDR row is read in that layout.
  ASSERT_EQ(dpp_se_lpm_config_set(0, 4, 2, 1, 0), 0u);
  prints();
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 7, 0xC0A80001, 0, 0, 0, 32, 1), 0u);
  const std::string out = prints();
  char line[64];
  std::snprintf(line, sizeof line, "\n ddr_addr = 0x%08X\nddr_baddr=0x0,ecc_en=0x0\n", addr);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  // Both items of the shared row are printed, the /24 and the /16, with the handle in five hex
  // digits.
  EXPECT_NE(out.find("mask_len = 24,handle = 0x00055,"), std::string::npos) << out;
  EXPECT_NE(out.find("ipadd = 0xc0a80000;"), std::string::npos) << out;
  EXPECT_NE(out.find("mask_len = 16,handle = 0x00066,"), std::string::npos) << out;
  EXPECT_EQ(out.find("fail"), std::string::npos) << out;
  // Of the two routes in the row, the reported handle is that of 192.168/24.
  EXPECT_NE(out.find("\n lpm_handle = 0x00000055\n"), std::string::npos);
}

TEST_F(SeDiagLpmTest, ConfigurationPrintListsZblocks) {
  PoolSetup p;
  bring_up(p);
  // With arguments 0 and 1 here, the print shows ddr_en 0 and ddr_addr_sel 1.
  ASSERT_EQ(dpp_se_lpm_config_set(0, 4, 2, 0, 1), 0u);
  ASSERT_EQ(diag_dpp_se_lpm_cfg_prt(0, 0, 0), 0u);
  const std::string out = prints();
  EXPECT_EQ(out.rfind("|============ ipV4 ===============\n|= ddr_shift_sel         :2 (0/1-0b.2-4b.3-5b)\n"
                      "|= ddr_en                :0 (0-no_hbm 1-mix)\n"
                      "|= ddr_addr_sel          :1 (1-512b, 0-v4_256b/v6_384b)\n"
                      "|= as_en                 :0 (0-no_as 1-as_en)\n|====== zblock_use ======= \n",
                      0),
            0u)
      << out;
  ASSERT_EQ(diag_dpp_se_lpm_cfg_clr(0), 0u);
  // After the clear, the stored lpm_config entry under key 4 reads back as {3, 0, 0}.
  EXPECT_EQ(npsdk::se_store(0, "lpm_config", {4}), (std::vector<u32>{3, 0, 0}));
}

}  // namespace
