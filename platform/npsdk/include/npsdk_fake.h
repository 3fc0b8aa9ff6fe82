// Test controls of the fake block drivers (dpp_blk_drv.h): their stores, the
// log of their calls and injected failures. npsdk::reset() empties all three.
#ifndef NPSDK_FAKE_H
#define NPSDK_FAKE_H

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "npsdk_types.h"

namespace npsdk::fake {

struct Call {
  std::string name;
  u32 dev;
  std::vector<u64> args;  // the scalar arguments after the device id, in order
  std::vector<u32> in;    // words a setter stored (values and input records)
};

// Every call of a fake, in call order (failed ones too).
std::vector<Call> calls();
// The same as "name(dev,arg,...)" in decimal.
std::vector<std::string> call_lines();
size_t count(const std::string &name);
void calls_clear();

// Entries by store name, device (masked with 0xF) and key (the index arguments).
// An entry never written reads as zeros through the getters; peek gives it empty.
void poke(const std::string &store, u32 dev, const std::vector<u32> &key, const std::vector<u32> &words);
std::vector<u32> peek(const std::string &store, u32 dev, const std::vector<u32> &key);
// A u64 entry (low word first), as the u64 getters and setters keep it.
void poke64(const std::string &store, u32 dev, const std::vector<u32> &key, u64 value);
u64 peek64(const std::string &store, u32 dev, const std::vector<u32> &key);
size_t entries(const std::string &store);

// The k-th call from now of the named fake (1 = the next) returns code and
// changes nothing; with every set, all calls from the k-th on fail.
void fail(const std::string &name, u64 k, u32 code, bool every = false);

// ---- virtual seams of the system library ----
// plix_comm_time answers base + the virtual clock's whole seconds.
void set_wall_clock(std::time_t base);
// The k-th call from now of plix_comm_time returns 0 / of plix_comm_localtime null.
void fail_time(u64 k);
void fail_localtime(u64 k);
// Arguments of every plix_comm_thread_info_print call; the next k-th call
// returns code.
std::vector<std::vector<u32>> thread_info_calls();
void fail_thread_info(u64 k, u32 code);

}  // namespace npsdk::fake

#endif
