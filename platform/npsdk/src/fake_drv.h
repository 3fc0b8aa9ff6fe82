// The one mechanism behind every fake block driver: a keyed store, a call log
// and injected failures. Generated bodies (fake_rows.cpp) go through run();
// hand-written bodies of NP_FAKE_CUSTOM rows use enter(), load() and store().
#ifndef NPSDK_FAKE_DRV_H
#define NPSDK_FAKE_DRV_H

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "npsdk_fake.h"

namespace npsdk::fake::detail {

enum class Kind { Get, Set, GetWord, Mark, Call };

struct Row {
  const char *name;
  const char *store;
  Kind kind;
  u32 nidx;
  u32 words;  // record words; the word position of GetWord; the value of Mark
};

struct Out {
  u32 *p32;
  u64 *p64;
  u32 words;
};

struct Gathered {
  std::vector<u32> key;
  std::vector<u64> args;
  std::vector<u32> in;
  std::vector<Out> outs;
  bool null_pointer = false;
};

u32 exec(const Row &row, u32 dev, const Gathered &g);

// Logs a hand-written fake's call and answers an injected failure (0 if none).
u32 enter(const char *name, u32 dev, std::initializer_list<u64> args, const std::vector<u32> &in = {});
// The entry's words (empty when never written) / replaces the entry.
std::vector<u32> load(const std::string &store, u32 dev, const std::vector<u32> &key);
void store(const std::string &store, u32 dev, const std::vector<u32> &key, const std::vector<u32> &words);

void reset();

template <typename T>
void take(const Row &row, unsigned nptr, unsigned pos, Gathered &g, T v) {
  const u32 one = nptr == 1 ? row.words : 1;
  if constexpr (std::is_same_v<T, u32>) {
    g.args.push_back(v);
    (pos < row.nidx ? g.key : g.in).push_back(v);
  } else if constexpr (std::is_same_v<T, u64>) {
    g.args.push_back(v);
    if (pos < row.nidx) {
      g.key.push_back(static_cast<u32>(v));
    } else {
      g.in.push_back(static_cast<u32>(v));
      g.in.push_back(static_cast<u32>(v >> 32));
    }
  } else if constexpr (std::is_same_v<T, const u32 *>) {
    if (v == nullptr) g.null_pointer = true;
    else g.in.insert(g.in.end(), v, v + one);
  } else if constexpr (std::is_same_v<T, u32 *>) {
    if (v == nullptr) g.null_pointer = true;
    g.outs.push_back(Out{v, nullptr, one});
  } else if constexpr (std::is_same_v<T, u64 *>) {
    if (v == nullptr) g.null_pointer = true;
    g.outs.push_back(Out{nullptr, v, 2});
  } else {
    static_assert(!sizeof(T), "fake rows take u32, u64, u32 *, const u32 * and u64 * parameters");
  }
}

template <typename... A>
u32 run(const Row &row, u32 dev, A... a) {
  [[maybe_unused]] constexpr unsigned nptr = (0u + ... + (std::is_pointer_v<A> ? 1u : 0u));
  Gathered g;
  unsigned pos = 0;
  (take(row, nptr, pos++, g, a), ...);
  return exec(row, dev, g);
}

}  // namespace npsdk::fake::detail

#endif
