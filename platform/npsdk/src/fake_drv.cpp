// State of the fake block drivers: sparse stores keyed by (store, device slot,
// key), the call log and injected failures, all under one lock.
#include "fake_drv.h"

#include <array>
#include <map>
#include <mutex>
#include <unordered_map>

#include "core_state.h"

namespace npsdk::fake::detail {
namespace {

// Only the first three key words are kept in idx, padded with zeros; n keeps keys such as {} and
// {0} apart.
struct Key {
  std::string store;
  u32 dev;
  u32 n;
  std::array<u32, 3> idx;
  bool operator==(const Key &) const = default;
};

// Folds the device, length and each index word into the store name's hash, so keys that compare
// equal hash equal.
struct KeyHash {
  size_t operator()(const Key &k) const {
    size_t h = std::hash<std::string>{}(k.store);
    auto mix = [&h](u64 v) { h ^= std::hash<u64>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.dev);
    mix(k.n);
    for (u32 v : k.idx) mix(v);
    return h;
  }
};

// remaining counts the calls left until the fault fires; a fault with every set keeps firing on
// each later call, while any other is removed once it has fired.
struct Fault {
  u64 remaining;
  u32 code;
  bool every;
};

struct FakeState {
  std::mutex mu;
  std::unordered_map<Key, std::vector<u32>, KeyHash> entries;
  std::vector<Call> calls;
  std::unordered_map<std::string, std::vector<Fault>> faults;
};

FakeState &state() {
  static FakeState s;
  return s;
}

Key make_key(const std::string &store, u32 dev, const std::vector<u32> &key) {
  Key k{store, npsdk::detail::dev_slot(dev), static_cast<u32>(key.size()), {0, 0, 0}};
  for (size_t i = 0; i < key.size() && i < k.idx.size(); ++i) k.idx[i] = key[i];
  return k;
}

// Caller holds s.mu.
u32 log_and_fault(FakeState &s, const char *name, u32 dev, std::vector<u64> args, std::vector<u32> in) {
  s.calls.push_back(Call{name, dev, std::move(args), std::move(in)});
  auto it = s.faults.find(name);
  if (it == s.faults.end()) return 0;
  u32 code = 0;
  auto &list = it->second;
  // i advances only past kept faults; an erase shifts the next fault into position i.
  for (size_t i = 0; i < list.size();) {
    Fault &f = list[i];
    if (f.remaining > 1) {
      --f.remaining;
      ++i;
      continue;
    }
    if (code == 0) code = f.code;
    if (f.every) {
      ++i;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return code;
}

}  // namespace

// Order matters: logging and injected failures come before the null-pointer check, so a fault wins
// over a null argument, and neither touches the store.
u32 exec(const Row &row, u32 dev, const Gathered &g) {
  FakeState &s = state();
  std::lock_guard lk(s.mu);
  // Only Set rows log their input words.
  if (u32 rc = log_and_fault(s, row.name, dev, g.args, row.kind == Kind::Set ? g.in : std::vector<u32>{})) return rc;
  if (g.null_pointer) return PLIX_PAR_CHK_POINT_NULL;
  const Key key = make_key(row.store, dev, g.key);
  switch (row.kind) {
    case Kind::Get:
    case Kind::GetWord: {
      auto it = s.entries.find(key);
      const std::vector<u32> *words = it == s.entries.end() ? nullptr : &it->second;
      // GetWord starts reading at the word position held in row.words.
      size_t at = row.kind == Kind::GetWord ? row.words : 0;
      // Past the stored words this yields 0 but still advances, so later outputs keep their own
      // word positions.
      auto next = [&]() -> u32 { return (words != nullptr && at < words->size()) ? (*words)[at++] : (++at, 0u); };
      for (const Out &o : g.outs) {
        if (o.p64 != nullptr) {
          // A u64 output takes two words, low word first, matching poke64.
          const u64 lo = next();
          const u64 hi = next();
          *o.p64 = lo | hi << 32;
        } else {
          // GetWord gives each u32 output one word; Get gives it its record width.
          const u32 n = row.kind == Kind::GetWord ? 1 : o.words;
          for (u32 i = 0; i < n; ++i) o.p32[i] = next();
        }
      }
      return 0;
    }
    case Kind::Set:
      s.entries[key] = g.in;
      return 0;
    case Kind::Mark:
      // Mark stores the single word row.words as the entry.
      s.entries[key] = {row.words};
      return 0;
    case Kind::Call:
      return 0;
  }
  return 0;
}

// Same logging and failure check as exec, for hand-written fakes that then use load and store
// themselves.
u32 enter(const char *name, u32 dev, std::initializer_list<u64> args, const std::vector<u32> &in) {
  FakeState &s = state();
  std::lock_guard lk(s.mu);
  return log_and_fault(s, name, dev, std::vector<u64>(args), in);
}

std::vector<u32> load(const std::string &store_name, u32 dev, const std::vector<u32> &key) {
  FakeState &s = state();
  std::lock_guard lk(s.mu);
  auto it = s.entries.find(make_key(store_name, dev, key));
  // Returns a copy taken under the lock, so callers never hold a reference into the map.
  return it == s.entries.end() ? std::vector<u32>{} : it->second;
}

void store(const std::string &store_name, u32 dev, const std::vector<u32> &key, const std::vector<u32> &words) {
  FakeState &s = state();
  std::lock_guard lk(s.mu);
  s.entries[make_key(store_name, dev, key)] = words;
}

void reset() {
  FakeState &s = state();
  std::lock_guard lk(s.mu);
  s.entries.clear();
  s.calls.clear();
  s.faults.clear();
}

}  // namespace npsdk::fake::detail

namespace npsdk::fake {

using detail::state;

std::vector<Call> calls() {
  auto &s = state();
  std::lock_guard lk(s.mu);
  return s.calls;
}

// Formats each call as name(dev,arg,...), with dev as the caller passed it, not its slot.
std::vector<std::string> call_lines() {
  std::vector<std::string> out;
  for (const Call &c : calls()) {
    std::string line = c.name + "(" + std::to_string(c.dev);
    for (u64 a : c.args) line += "," + std::to_string(a);
    out.push_back(line + ")");
  }
  return out;
}

size_t count(const std::string &name) {
  auto &s = state();
  std::lock_guard lk(s.mu);
  size_t n = 0;
  for (const Call &c : s.calls) n += c.name == name ? 1 : 0;
  return n;
}

void calls_clear() {
  auto &s = state();
  std::lock_guard lk(s.mu);
  s.calls.clear();
}

void poke(const std::string &store, u32 dev, const std::vector<u32> &key, const std::vector<u32> &words) {
  detail::store(store, dev, key, words);
}

std::vector<u32> peek(const std::string &store, u32 dev, const std::vector<u32> &key) {
  return detail::load(store, dev, key);
}

// Low word first, so peek64 and u64 outputs of Get rows read it back.
void poke64(const std::string &store, u32 dev, const std::vector<u32> &key, u64 value) {
  detail::store(store, dev, key, {static_cast<u32>(value), static_cast<u32>(value >> 32)});
}

u64 peek64(const std::string &store, u32 dev, const std::vector<u32> &key) {
  const std::vector<u32> w = detail::load(store, dev, key);
  return (w.size() > 0 ? w[0] : 0) | (w.size() > 1 ? u64{w[1]} << 32 : 0);
}

// Counts entries of the store across every device slot.
size_t entries(const std::string &store) {
  auto &s = state();
  std::lock_guard lk(s.mu);
  size_t n = 0;
  for (const auto &[k, v] : s.entries) n += k.store == store ? 1 : 0;
  return n;
}

// k of 0 is taken as 1, so the fault fires on the next call; several faults on one name are kept
// side by side.
void fail(const std::string &name, u64 k, u32 code, bool every) {
  auto &s = state();
  std::lock_guard lk(s.mu);
  s.faults[name].push_back(detail::Fault{k == 0 ? 1 : k, code, every});
}

}  // namespace npsdk::fake

namespace npsdk::detail {
void reset_fakes() { npsdk::fake::detail::reset(); }
}  // namespace npsdk::detail
