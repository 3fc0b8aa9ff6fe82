#include "route_fixture.h"
TEST_F(RouteTest, Dbg) {
  PoolSetup p; bring_up(p);
  ASSERT_EQ(ins6(1, {0x20010db8, 0xda000000, 0, 0}, 40, 77), 0u);
  u32 h = 0;
  EXPECT_EQ(srh6(1, {0x20010db8, 0xda000000, 0, 0}, &h, 1, true), 0u); EXPECT_EQ(h, 77u);
  EXPECT_EQ(srh6(1, {0x20010db8, 0xda000000, 0, 0}, &h), 0u); EXPECT_EQ(h, 77u);
  DPP_LPM_CTRL_T *c = ctrl(5);
  auto *zc = static_cast<DPP_SE_ZCELL_T*>(c->zcell_used_list.first->data);
  printf("zcell %u ml %u usage %u\n", zc->zcell_id, zc->mask_len, zc->usage);
  for (auto &it : zc->items) if (it.valid) { u8 d[64]; dpp_se_alg_ind_read(0, it.hw_addr, 512, d); dpp_route_parse_item(0, d); }
  std::cout << npsdk::captured_text();
}
