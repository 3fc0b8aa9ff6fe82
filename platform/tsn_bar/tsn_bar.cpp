#include "tsn_bar.h"

#include <cstring>

namespace tsnsim {
namespace {

constexpr u64 kNsPerSec = 1000000000ULL;

// Port windows end exactly at kBarSize. Offset 0x18018 gives (0x18018 - 0x14000) / 0x4000 = port
// 1.
bool port_of(u32 offset, unsigned *port) {
  if (offset < kPortWindow0 || offset >= kPortWindow0 + kPorts * kPortStride) return false;
  *port = (offset - kPortWindow0) / kPortStride;
  return true;
}

}  // namespace

// The region is registered at regs_.data(), so regs_ must never be resized. reset clears it in
// place.
Bar0::Bar0() : regs_(kBarSize / 4, 0) {
  tsnshim::add_region(regs_.data(), kBarSize, &Bar0::on_read, &Bar0::on_write, this);
}

Bar0::~Bar0() { tsnshim::remove_region(regs_.data()); }

void Bar0::reset() {
  std::memset(regs_.data(), 0, regs_.size() * sizeof regs_[0]);
  tod_offset_.fill(0);
  stuck_.fill(false);
  log_.clear();
}

void Bar0::set_status(unsigned port, u32 ram_code, u32 status) {
  // Bits 0-1 hold the RAM code and bits 2-5 the status. RAM code 2 with status 3 gives 2 | 3 << 2
  // = 14.
  set_port_reg(port, kStatus, (ram_code & 3) | (status & 0xF) << 2);
}

u64 Bar0::tod(unsigned timer) const {
  return static_cast<u64>(tsnshim::now()) + tod_offset_.at(timer);
}

void Bar0::step(unsigned port) {
  const u32 base = port_base(port);
  u32 &status_reg = regs_[(base + kStatus) / 4];
  const u32 code = status_reg & 3;
  const u32 status = (status_reg >> 2) & 0xF;
  if (code == 3 || regs_[(base + kEnable) / 4] != 1) return;
  const u64 now = tod(regs_[(base + kTimerId) / 4] & 3);
  const u64 start = static_cast<u64>(regs_[(base + kBaseHigh) / 4]) << 32 | regs_[(base + kBaseLow) / 4];
  if (now < start) return;
  // RAM code 1 leaves RAM 1 idle, while codes 0 and 2 leave RAM 0 idle. So a swap from code 1
  // yields code 2, and a swap from 0 or 2 yields code 1.
  const u32 idle_ram = code == 1 ? 1 : 0;
  const u32 run_code = idle_ram == 0 ? 1 : 2;  // the idle RAM becomes the running one
  u32 &init = regs_[(base + kInitFinish) / 4];
  u32 &change = regs_[(base + kChangeEnable) / 4];
  if (status == 0 && init == 1) {
    status_reg = run_code | 3u << 2;
    init = 0;
  } else if (status >= 3 && status <= 8 && change == 1 && !stuck_[port]) {
    status_reg = run_code | status << 2;
    change = 0;
  }
}

std::vector<std::pair<u32, u32>> Bar0::writes() const {
  std::vector<std::pair<u32, u32>> w;
  for (const Access &a : log_)
    if (a.write) w.emplace_back(a.offset, a.value);
  return w;
}

u32 Bar0::on_read(void *ctx, u32 offset) { return static_cast<Bar0 *>(ctx)->read(offset); }
void Bar0::on_write(void *ctx, u32 offset, u32 value) {
  static_cast<Bar0 *>(ctx)->write(offset, value);
}

// Only reads fold. A read matching the previous read in offset, value and context bumps its
// repeat, so a polling loop shows as one entry; a write always starts a new entry.
void Bar0::record(u32 offset, u32 value, bool write) {
  const bool locked = tsnshim::lock_held();
  const bool timer = tsnshim::in_timer();
  if (!write && !log_.empty()) {
    Access &last = log_.back();
    if (!last.write && last.offset == offset && last.value == value && last.locked == locked &&
        last.in_timer == timer) {
      ++last.repeat;
      return;
    }
  }
  log_.push_back({offset, value, write, locked, timer, 1});
}

u32 Bar0::read(u32 offset) {
  u32 value;
  const u32 tod0 = kTodBlock + kTodTimer0;
  unsigned port;
  // Each timer has 12 bytes: nanoseconds within the second, then seconds low, then seconds high. A
  // clock of 5250000000 ns reads as 250000000, 5 and 0.
  if (offset >= tod0 && offset < tod0 + kTimers * kTodStride) {
    const unsigned t = (offset - tod0) / kTodStride;
    const u64 now = tod(t);
    const u64 secs = now / kNsPerSec;
    switch ((offset - tod0) % kTodStride) {
      case 0: value = static_cast<u32>(now % kNsPerSec); break;
      case 4: value = static_cast<u32>(secs); break;
      default: value = static_cast<u32>(secs >> 32); break;
    }
  } else {
    if (port_of(offset, &port)) step(port);
    value = regs_.at(offset / 4);
  }
  record(offset, value, false);
  return value;
}

void Bar0::write(u32 offset, u32 value) {
  record(offset, value, true);
  // The value is stored before stepping so that a just-set init finish or change enable takes
  // effect at once when the base time has passed.
  regs_.at(offset / 4) = value;
  unsigned port;
  if (!port_of(offset, &port)) return;
  const u32 off = offset - port_base(port);
  if (off == kEnable && value == 0) {
    regs_[(port_base(port) + kStatus) / 4] &= 3u;  // the machine stops; the RAM code stays
  }
  step(port);
}

}  // namespace tsnsim
