// Bodies of the fake block drivers, generated from the blocks' table files.
#include "dpp_blk_drv.h"
#include "fake_drv.h"

using npsdk::fake::detail::Kind;

// Expands each row of blocks.inc into one extern "C" driver function, which keeps a single static
// Row built from the row's name, store, kind, index count and word count, and passes its own
// arguments to detail::run.
#define NPF_DEF(kind, name, store, nidx, words, ...)                                      \
  extern "C" u32 name(NPF_PARAMS(__VA_ARGS__)) {                                          \
    static_assert((nidx) <= 3, "a fake's key has at most three index arguments");         \
    static const npsdk::fake::detail::Row row{#name, store, kind, nidx, words};           \
    return npsdk::fake::detail::run(row, NPF_ARGS(__VA_ARGS__));                          \
  }
#define NP_FAKE_GET(...) NPF_DEF(Kind::Get, __VA_ARGS__)
#define NP_FAKE_SET(...) NPF_DEF(Kind::Set, __VA_ARGS__)
#define NP_FAKE_GET_WORD(...) NPF_DEF(Kind::GetWord, __VA_ARGS__)
#define NP_FAKE_MARK(...) NPF_DEF(Kind::Mark, __VA_ARGS__)
#define NP_FAKE_CALL(...) NPF_DEF(Kind::Call, __VA_ARGS__)
// Custom rows expand to nothing here, so this file defines no function for them.
#define NP_FAKE_CUSTOM(...)
#include "../fakes/blocks.inc"
