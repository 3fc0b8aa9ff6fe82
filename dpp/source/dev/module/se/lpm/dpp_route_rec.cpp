// The instance's store of placement records (route info, RAM nodes, DDR
// references, DDR item arrays). Every insert makes and every move remakes a
// few of them; from the general heap each costs an allocation and, while the
// table grows, a page fault for every few routes. Here records of one size
// class are recycled through a free list and fresh ones are carved from
// blocks of one huge page, which the kernel may back with a single page.
// Built with AddressSanitizer the records come from the heap one by one, so
// that it still sees every record's use after free.
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "dpp_route_internal.h"

namespace dpp_route {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnStore = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnStore = false;
#else
constexpr bool kOwnStore = true;
#endif
#else
constexpr bool kOwnStore = true;
#endif

constexpr size_t kGrain = 8;       // records hold words and pointers: 8-byte alignment
constexpr size_t kLargest = 4096;  // larger records come from the heap
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kBlockBytes = size_t{2} << 20;

// Ahead of each record: its size class (0: taken from the heap).
struct RecHead {
  size_t cls;
};
static_assert(sizeof(RecHead) == kGrain);

struct FreeRec {
  FreeRec *next;
};

struct BlockFree {
  void operator()(void *p) const { std::free(p); }
};

struct RecStore {
  std::vector<std::unique_ptr<void, BlockFree>> blocks;
  u8 *next = nullptr;  // the fresh part of the newest block
  size_t left = 0;
  FreeRec *free[kClasses + 1] = {};

  size_t carved = 0;  // bytes handed out fresh from the blocks

  size_t spare = 0;  // blocks reserved ahead, at the end of blocks

  static void *fresh_block(bool clear) {
    void *b = std::aligned_alloc(kBlockBytes, kBlockBytes);
    if (!b) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(b, kBlockBytes, MADV_HUGEPAGE);  // a hint; without it the block works the same
#endif
    if (clear) std::memset(b, 0, kBlockBytes);  // the kernel provides the pages now
    return b;
  }

  void *carve(size_t bytes) {
    if (left < bytes) {
      void *b = nullptr;
      if (spare) {
        b = blocks[blocks.size() - spare--].get();
      } else {
        if (!(b = fresh_block(false))) return nullptr;
        blocks.emplace_back(b);
      }
      next = static_cast<u8 *>(b);
      left = kBlockBytes;
    }
    void *p = next;
    next += bytes;
    carved += bytes;
    left -= bytes;
    return p;
  }
};

RecStore *store_of(DPP_LPM_CTRL_T *ctrl) {
  if (!ctrl->rec_store) ctrl->rec_store = new (std::nothrow) RecStore;
  return static_cast<RecStore *>(ctrl->rec_store);
}

}  // namespace

void *rec_alloc(DPP_LPM_CTRL_T *ctrl, size_t bytes) {
  if (!kOwnStore) return alloc_zeroed<u8>(bytes);
  const size_t cls = bytes == 0 ? 1 : (bytes + kGrain - 1) / kGrain;
  RecHead *head = nullptr;
  if (cls > kClasses) {
    head = static_cast<RecHead *>(ic_comm_malloc_memory(sizeof(RecHead) + bytes));
    if (!head) return nullptr;
    head->cls = 0;
  } else {
    RecStore *s = store_of(ctrl);
    if (!s) return nullptr;
    void *at = nullptr;
    if (FreeRec *f = s->free[cls]) {
      s->free[cls] = f->next;
      at = f;
    } else {
      at = s->carve(sizeof(RecHead) + cls * kGrain);
      if (!at) return nullptr;
    }
    head = new (at) RecHead{cls};
  }
  void *p = head + 1;
  std::memset(p, 0, bytes);
  return p;
}

void rec_free(DPP_LPM_CTRL_T *ctrl, void *p) {
  if (!p) return;
  if (!kOwnStore) {
    ic_comm_free_memory(p);
    return;
  }
  RecHead *head = static_cast<RecHead *>(p) - 1;
  if (head->cls == 0) {
    ic_comm_free_memory(head);
    return;
  }
  // The link takes the place of the class word: read the class first.
  const size_t cls = head->cls;
  auto *s = static_cast<RecStore *>(ctrl->rec_store);
  s->free[cls] = new (head) FreeRec{s->free[cls]};
}

bool rec_store_reserve(DPP_LPM_CTRL_T *ctrl, size_t bytes) {
  if (!kOwnStore) return true;
  RecStore *s = store_of(ctrl);
  if (!s) return false;
  for (size_t have = s->left + s->spare * kBlockBytes; have < bytes; have += kBlockBytes) {
    void *b = RecStore::fresh_block(true);
    if (!b) return false;
    // a reserved block goes in behind the one being carved
    s->blocks.emplace_back(b);
    ++s->spare;
  }
  return true;
}

size_t rec_store_bytes(const DPP_LPM_CTRL_T *ctrl) {
  const auto *s = static_cast<const RecStore *>(ctrl->rec_store);
  return s ? s->carved : 0;
}

void rec_store_release(DPP_LPM_CTRL_T *ctrl) {
  delete static_cast<RecStore *>(ctrl->rec_store);
  ctrl->rec_store = nullptr;
}

}  // namespace dpp_route
