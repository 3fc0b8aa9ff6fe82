// A PF as the host NIC driver presents it to tsn_kmod, over the simulated
// BAR 0, with messages built byte by byte as user space lays them out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jvqy_tsn.h"
#include "jvqy_tsn_ioctl.h"
#include "jvqy_tsn_reg.h"
#include "tsn_bar.h"
#include "tsn_kshim_ctl.h"

namespace tsntest {

inline void put32(uint8_t *p, size_t off, uint32_t v) {
  for (int i = 0; i < 4; i++) p[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put64(uint8_t *p, size_t off, uint64_t v) {
  for (int i = 0; i < 8; i++) p[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t get32(const uint8_t *p, size_t off) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | p[off + i];
  return v;
}
inline uint64_t get64(const uint8_t *p, size_t off) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = v << 8 | p[off + i];
  return v;
}

// Byte offsets within the 4096-byte message (command data starts at 8).
constexpr size_t kData = 8;
// Command 4: enable, then the schedule at 16.
constexpr size_t kSetEnable = 8, kSetBase = 16, kSetCycle = 24, kSetMaxSdu = 32, kSetGuard = 64,
                 kSetLen = 96, kSetList = 100;
// Command 5 answer: time, status, then the operating schedule at 24.
constexpr size_t kStTime = 8, kStStatus = 16, kStBase = 24, kStCycle = 32, kStMaxSdu = 40,
                 kStGuard = 72,
                 kStLen = 104, kStList = 108;

struct Msg {
  std::array<uint8_t, 4096> b{};
  Msg(uint32_t cmd, uint32_t len) {
    put32(b.data(), 0, cmd);
    put32(b.data(), 4, len);
  }
  uint8_t *p() { return b.data(); }
};

struct Gcl {
  uint32_t gate;
  uint32_t interval;
};

inline Msg qbv_set_msg(uint64_t base, uint64_t cycle, const std::vector<Gcl> &list,
                       uint32_t guard0 = 0) {
  Msg m(4, 2096);
  put32(m.p(), kSetEnable, 1);
  put64(m.p(), kSetBase, base);
  put64(m.p(), kSetCycle, cycle);
  for (uint32_t c = 0; c < 8; c++) {
    put32(m.p(), kSetMaxSdu + 4 * c, 1500);
    put32(m.p(), kSetGuard + 4 * c, guard0 + c);
  }
  put32(m.p(), kSetLen, static_cast<uint32_t>(list.size()));
  for (size_t i = 0; i < list.size(); i++) {
    put32(m.p(), kSetList + 8 * i, list[i].gate);
    put32(m.p(), kSetList + 8 * i + 4, list[i].interval);
  }
  return m;
}

inline Msg u32_msg(uint32_t cmd, uint32_t value, uint32_t len = 4) {
  Msg m(cmd, len);
  put32(m.p(), kData, value);
  return m;
}

// The time of day timer 0 shows at virtual time 0: 1000 s.
constexpr uint64_t kTod0 = 1000ULL * 1000000000ULL;

class TsnPf : public ::testing::Test {
 protected:
  void SetUp() override {
    tsnshim::reset();
    bar = std::make_unique<tsnsim::Bar0>();
    for (unsigned t = 0; t < tsnsim::kTimers; t++) bar->set_tod_offset(t, kTod0);
    pf_dev.pci_ioremap_addr[0] = bar->mapping();
    pf_core.coredev_type = QY_COREDEV_PF;
    pf_core.priv = &pf_dev;
    en_core.coredev_type = QY_COREDEV_VF;
    en_core.parent = &pf_core;
    en_priv.edev.parent = &en_core;
    netdev.priv = &en_priv;
    ASSERT_EQ(jvqy_tsn_init(&pf_core), 0);
    tsn = pf_dev.tsn;
    ASSERT_NE(tsn, nullptr);
  }

  void TearDown() override {
    if (pf_dev.tsn) jvqy_tsn_exit(&pf_core);
    EXPECT_EQ(tsnshim::live_allocations(), 0u);
    std::string v;
    for (const std::string &s : tsnshim::violations()) v += s + "\n";
    EXPECT_TRUE(v.empty()) << v;
    bar.reset();
  }

  int ioctl(Msg &m) {
    ifreq ifr{};
    ifr.ifr_data = reinterpret_cast<char *>(m.p());
    return jvqy_en_tsn_func(&netdev, &ifr);
  }

  int bind(uint32_t port) {
    Msg m = u32_msg(0, port);
    return ioctl(m);
  }

  u64 tod() const { return bar->tod(0); }

  // Accesses made since the last clear_accesses(), writes only.
  std::vector<std::pair<u32, u32>> writes() const { return bar->writes(); }

  std::unique_ptr<tsnsim::Bar0> bar;
  jvqy_pf_device pf_dev{};
  qy_core_dev pf_core{};
  qy_core_dev en_core{};
  jvqy_en_priv en_priv{};
  net_device netdev{};
  jvqy_tsn_private *tsn = nullptr;
};

}  // namespace tsntest
