// Simulated BAR 0 of the card's PCI physical function, as far as the TSN
// gate-control module sees it: four TSN port windows with their two
// gate-control RAMs, and the time-of-day block whose timers run on the
// kernel stand-in's virtual clock.  Every access the module makes is logged
// so tests can check exact register writes.
//
// The gate machine of each port is the small one the module relies on:
//  - with enable 1 and init finish 1, a loaded schedule starts at its base
//    time: the RAM that was idle becomes the running one, status turns
//    running (3) and the hardware clears init finish;
//  - with change enable 1 on a running port, at the base time the idle RAM
//    becomes the running one and the hardware clears change enable (unless
//    the test made the bit stick);
//  - enable 0 stops the machine (status 0).
// RAM codes in the status register: 0 idle RAM 0 (nothing run yet),
// 1 RAM 0 running (RAM 1 idle), 2 RAM 1 running (RAM 0 idle).
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "tsn_kshim_ctl.h"

namespace tsnsim {

constexpr u32 kBarSize = 0x24000;
constexpr u32 kTodBlock = 0xC000;
constexpr u32 kTodTimer0 = 0x4240;  // within the ToD block
constexpr u32 kTodStride = 12;
constexpr u32 kPortWindow0 = 0x14000;
constexpr u32 kPortStride = 0x4000;
constexpr unsigned kPorts = 4;
constexpr unsigned kTimers = 4;

// Port window registers.
enum PortReg : u32 {
  kEnable = 0x04,
  kPhyPort = 0x08,
  kTimerId = 0x0C,
  kStatus = 0x18,
  kBaseHigh = 0x24,
  kBaseLow = 0x28,
  kCycleHigh = 0x30,
  kCycleLow = 0x34,
  kGuardBand0 = 0x40,
  kDefaultGate = 0x60,
  kChangeGate = 0x64,
  kInitFinish = 0x68,
  kChangeEnable = 0x6C,
  kListLen0 = 0x70,
  kListLen1 = 0x74,
  kRam0 = 0x1000,
  kRam1 = 0x2000,
};

constexpr u32 port_base(unsigned port) { return kPortWindow0 + port * kPortStride; }

struct Access {
  u32 offset;  // from the start of BAR 0
  u32 value;
  bool write;
  bool locked;    // a spinlock was held
  bool in_timer;  // inside a timer callback
  u32 repeat;     // identical consecutive reads folded into one entry
};

class Bar0 {
 public:
  Bar0();
  ~Bar0();
  Bar0(const Bar0 &) = delete;
  Bar0 &operator=(const Bar0 &) = delete;

  void *mapping() { return regs_.data(); }
  // Back to a fresh BAR: registers zero, no time-of-day offsets, no stuck
  // bits, an empty log; the mapping stays where it is and keeps its region.
  void reset();

  // Raw register contents, neither logged nor stepping the gate machine.
  u32 reg(u32 offset) const { return regs_.at(offset / 4); }
  void set_reg(u32 offset, u32 value) { regs_.at(offset / 4) = value; }
  u32 port_reg(unsigned port, u32 off) const { return reg(port_base(port) + off); }
  void set_port_reg(unsigned port, u32 off, u32 v) { set_reg(port_base(port) + off, v); }

  void set_status(unsigned port, u32 ram_code, u32 status);
  void stick_change_enable(unsigned port, bool stuck) { stuck_.at(port) = stuck; }

  // Time of day of timer t = virtual monotonic clock + offset.
  void set_tod_offset(unsigned timer, u64 offset) { tod_offset_.at(timer) = offset; }
  u64 tod(unsigned timer) const;

  // Brings the gate machine of a port up to the current virtual time.
  void step(unsigned port);

  const std::vector<Access> &accesses() const { return log_; }
  void clear_accesses() { log_.clear(); }
  std::vector<std::pair<u32, u32>> writes() const;

 private:
  static u32 on_read(void *ctx, u32 offset);
  static void on_write(void *ctx, u32 offset, u32 value);
  u32 read(u32 offset);
  void write(u32 offset, u32 value);
  void record(u32 offset, u32 value, bool write);

  std::vector<u32> regs_;
  std::array<u64, kTimers> tod_offset_{};
  std::array<bool, kPorts> stuck_{};
  std::vector<Access> log_;
};

}  // namespace tsnsim
