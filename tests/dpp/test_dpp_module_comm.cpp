// The modules' shared register read: a caller's buffer gets the fields it has
// room for, whatever the width of the register row.
#include <array>

#include "dpp_module_comm.h"
#include "dpp_test_util.h"

#define DPP_MODULE_PATH "tests/dpp/test_dpp_module_comm"

namespace {

class ModuleCommTest : public NpModuleTest {};

u32 read_two(u32 dev_id, u32 reg, u32 (&f)[2]) {
  DPP_REG_RD(dev_id, reg, 0, f);
  return 0;
}

TEST_F(ModuleCommTest, ArrayReadTakesOnlyWhatFits) {
  constexpr u32 kWide = 3339;  // 32 fields
  std::vector<u32> row(32);
  for (u32 i = 0; i < 32; ++i) row[i] = 0x100 + i;
  npsdk::reg_poke(0, kWide, 0, 0, row);
  struct Guarded {
    u32 f[2];
    std::array<u32, 30> after;
  } g{};
  g.after.fill(0xA5A5A5A5u);
  ASSERT_EQ(read_two(0, kWide, g.f), 0u);
  EXPECT_EQ(g.f[0], 0x100u);
  EXPECT_EQ(g.f[1], 0x101u);
  for (u32 w : g.after) EXPECT_EQ(w, 0xA5A5A5A5u);

  // A failed read leaves the buffer as it was and names the register read.
  npsdk::fail_access(1, 0x31);
  u32 f[2] = {7, 7};
  EXPECT_EQ(read_two(0, kWide, f), 0x31u);
  EXPECT_EQ(f[0], 7u);
  EXPECT_NE(traces().find("read_two Call dpp_reg_read Fail!"), std::string::npos);
}

}  // namespace
