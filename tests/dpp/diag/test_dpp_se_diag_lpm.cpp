// SE diagnostics over routes the route manager placed: the LPM search prints
// the RAM and DDR items of a route, the IPv6 mask conversion and the LPM
// configuration prints.
#include <string>

#include "dpp_se_diag.h"
#include "npsdk_se_sim.h"
#include "route_fixture.h"

namespace {

class SeDiagLpmTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    npsdk::se_cfg_attach(0, se.get());
  }
  static std::string prints() {
    std::string out;
    for (const auto &l : npsdk::captured())
      if (l.level == 0) out += l.text;
    npsdk::capture_end();
    npsdk::capture_begin();
    return out;
  }
};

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
    std::array<u32, 4> out{1, 1, 1, 1};
    ASSERT_EQ(diag_dpp_se_lpmv6_ip_conv(~0u, ~0u, ~0u, ~0u, c.mask_len, out.data()), 0u);
    EXPECT_EQ(out, c.want) << c.mask_len;
  }
  EXPECT_EQ(diag_dpp_se_lpmv6_ip_conv(0, 0, 0, 0, 0, nullptr), 0x1201u);
}

TEST_F(SeDiagLpmTest, SearchWithoutSeConfiguration) {
  npsdk::se_cfg_attach(0, nullptr);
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
  EXPECT_EQ(out.rfind("LPM search vpnid[3] ip[0x0a010203 0x00000000 0x00000000 0x00000000] in hardware is success, "
                      "srh_mode is EQUAL.\nsram_addr = 0x001E",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("\n lpm_handle = 0x00000123\n"), std::string::npos);
  // the software path looks the prefix itself up in the trie
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 3, 0x0A010000, 0, 0, 0, 16, 0), 0u);
  EXPECT_NE(prints().find("in software is success"), std::string::npos);
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 4, 0x0A010203, 0, 0, 0, 32, 1), 0x53006u);
  EXPECT_EQ(prints(),
            "LPM search vpnid[4] ip[0x0a010203 0x00000000 0x00000000 0x00000000] in hardware is fail, srh_mode is "
            "EQUAL.\n");
}

TEST_F(SeDiagLpmTest, DdrRouteShowsItsDdrRow) {
  // The diagnostic addresses DDR items in 256-bit units (row ddr_addr >> 1
  // of the route table's base) while the route manager's rows are 512-bit:
  // place the pool so that the route's row is a multiple of 2048 and point the
  // route table where ddr_addr >> 1 lands on that row.
  auto place = [&](u32 base) {
    PoolSetup p;
    p.flags = kFlagV4Ddr;
    p.shift = 2;
    p.ddr4_base = base;
    p.v6 = false;
    bring_up(p);
    EXPECT_EQ(ins4(7, 0xC0A80000, 24, 0x55), 0u);
    DPP_ROUTE_SRH_RST_T rst{};
    u32 handle = 0;
    EXPECT_EQ(srh4(7, 0xC0A80001, &handle, 1, false, &rst), 0u);
    EXPECT_EQ(rst.ddr_flag, 1u);
    return static_cast<u32>(rst.ddr_addr[0]) << 24 | rst.ddr_addr[1] << 16 | rst.ddr_addr[2] << 8 | rst.ddr_addr[3];
  };
  const u32 offset = place(0x10000);
  dpp_route_destroy(se.get(), 4);
  dpp_route_resource_destroy(se.get());
  dpp_se_cfg_release(se.get());
  dpp_se_cfg_init(se.get(), 0);
  const u32 row = place(0x10000 + 4096 - (offset & 2047));
  const u32 base_rows = row - (row >> 1);
  ASSERT_EQ(base_rows % 1024, 0u) << row;
  ASSERT_EQ(dpp_se_smmu1_lpm_tbl_cfg_set(0, 1, 1, 0, 0, base_rows >> 10), 0u);
  ASSERT_EQ(dpp_se_lpm_config_set(0, 4, 2, 1, 1), 0u);
  prints();
  // The route manager keeps one IPv4 DDR item per row: the row's second
  // 256-bit half is empty and its parse reports the mismatch (result 1).
  EXPECT_EQ(diag_dpp_se_lpm_search(0, 0, 7, 0xC0A80001, 0, 0, 0, 32, 1), 1u);
  const std::string out = prints();
  char line[64];
  std::snprintf(line, sizeof line, "\n ddr_addr = 0x%08X\nddr_baddr=0x%x,ecc_en=0x0\n", row, base_rows >> 10);
  EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_NE(out.find("mask_len = 24,handle = 0x00055,"), std::string::npos) << out;
  EXPECT_NE(out.find("ipadd = 0xc0a80000;"), std::string::npos);
  EXPECT_EQ(out.find("fail0"), std::string::npos) << out;
  EXPECT_NE(out.find("dpp_route_parse_item fail1!\n\n lpm_handle = 0x00000055\n"), std::string::npos);
}

TEST_F(SeDiagLpmTest, ConfigurationPrintListsZblocks) {
  PoolSetup p;
  bring_up(p);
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
  EXPECT_EQ(npsdk::se_store(0, "lpm_config", {4}), (std::vector<u32>{3, 0, 0}));
}

}  // namespace
