// Zeroed blocks of one huge page for the core's large, growing tables (the
// DDR model's pages, the trie's nodes). Touching fresh memory a small page at
// a time costs a fault each; a block the kernel backs with one huge page
// costs one. The advice is only a hint: a block it does not back that way
// works the same.
#ifndef NPSDK_BIG_BLOCK_H
#define NPSDK_BIG_BLOCK_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>

namespace npsdk::detail {

constexpr size_t kBigBlockBytes = size_t{2} << 20;

struct BigBlockFree {
  void operator()(void *p) const { std::free(p); }
};
using BigBlock = std::unique_ptr<void, BigBlockFree>;

inline BigBlock big_block_zeroed() {
  void *p = std::aligned_alloc(kBigBlockBytes, kBigBlockBytes);
  if (!p) return BigBlock{};
#ifdef MADV_HUGEPAGE
  madvise(p, kBigBlockBytes, MADV_HUGEPAGE);
#endif
  std::memset(p, 0, kBigBlockBytes);
  return BigBlock{p};
}

}  // namespace npsdk::detail

#endif
