// Search-engine models and LPM hardware programming of the core stand-in.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "big_block.h"
#include "core_state.h"
#include "dpp_se_lpm.h"
#include "npsdk_core.h"

namespace {

using Row = std::array<u8, DPP_SE_ITEM_BYTES>;

// One default-route entry, either in a function's own table or in the shared table.
// dpp_route_def_hw_write sets valid to 1 and copies handle from a handle array at that moment.
// dpp_route_def_hw_clr resets the whole slot to zeros.
struct DefSlot {
  u32 valid = 0;
  DPP_ROUTE_DEF_KEY_T key{};
  u32 handle = 0;
};

// Per-zcell settings recorded by dpp_route_zcellcfg_write. A zcell that was never configured reads
// back mask_len 0 through dpp_route_zcell_mask_len_get.
struct ZcellCfg {
  u32 valid = 0;
  u32 mask_len = 0;
  u32 fun_id = 0;
};

// Sparse rows (the ALG memory, the DDR): pages of rows made on first write,
// zero until then; the last page used is kept at hand (updates come in runs
// within one block). DDR blocks are handed out lowest first, so the pages
// used fill up. A checkpoint keeps a copy of every page; a rollback copies
// back only the pages written since and drops the pages made since.
class SparseRows {
 public:
  // A row number splits into a page id (row >> kPageShift) and an index within the page (row &
  // (kPageRows - 1)). That split is only exact when kPageRows is a power of two, so that row == id
  // * kPageRows + index.
  static constexpr u32 kPageRows = npsdk::detail::kBigBlockBytes / sizeof(Row);
  static constexpr u32 kPageShift = std::countr_zero(kPageRows);
  // Returns null when the row's page was never made; readers treat that as an all-zero row.
  // find_to_write likewise never makes a page, but it marks an existing one dirty.
  const Row *find(u32 row) { return at(row, false, false); }
  Row *find_to_write(u32 row) { return at(row, false, true); }
  Row *make(u32 row) { return at(row, true, true); }
  // Makes the page without marking it dirty. A page made after the last checkpoint has no saved
  // copy, so rollback drops it anyway.
  bool ensure(u32 row) { return at(row, true, false) != nullptr; }  // the row exists, unchanged
  size_t bytes() const { return pages_.size() * npsdk::detail::kBigBlockBytes; }

  // The saved copy of each page is allocated on first need and reused by later checkpoints.
  // Clearing dirty means the next rollback restores only pages written after this point. Returns
  // false at the first copy that cannot be allocated.
  bool checkpoint() {
    for (auto &[id, pg] : pages_) {
      if (!pg.saved && !(pg.saved = npsdk::detail::big_block_zeroed())) return false;
      std::memcpy(pg.saved.get(), pg.rows.get(), npsdk::detail::kBigBlockBytes);
      pg.dirty = false;
    }
    return true;
  }
  // last_ is cleared first because erase may free the page it points to. Pages without a saved
  // copy were made after the last checkpoint, or no checkpoint was ever taken, and are dropped. If
  // no checkpoint exists, the store ends up empty.
  void rollback() {
    last_ = nullptr;
    for (auto it = pages_.begin(); it != pages_.end();) {
      Page &pg = it->second;
      if (!pg.saved) {
        it = pages_.erase(it);
        continue;
      }
      if (pg.dirty) std::memcpy(pg.rows.get(), pg.saved.get(), npsdk::detail::kBigBlockBytes);
      pg.dirty = false;
      ++it;
    }
  }

 private:
  struct Page {
    npsdk::detail::BigBlock rows;
    npsdk::detail::BigBlock saved;  // the checkpoint's copy
    bool dirty = false;             // written since the checkpoint
  };
  // Marks the page dirty only for the write paths. make decides whether a missing page is created
  // zeroed or reported as null.
  Row *at(u32 row, bool make, bool write) {
    Page *p = page(row >> kPageShift, make);
    if (!p) return nullptr;
    if (write) p->dirty = true;
    return &static_cast<Row *>(p->rows.get())[row & (kPageRows - 1)];
  }
  // The one-entry cache skips the hash lookup during runs of updates in one page. The cached
  // pointer stays valid across insertions because unordered_map never moves its elements on
  // rehash. Only erase or replacing the map invalidates it.
  Page *page(u32 id, bool make) {
    if (last_ && last_id_ == id) return last_;
    auto it = pages_.find(id);
    if (it == pages_.end()) {
      if (!make) return nullptr;
      npsdk::detail::BigBlock fresh = npsdk::detail::big_block_zeroed();
      if (!fresh) return nullptr;
      it = pages_.emplace(id, Page{std::move(fresh), {}, false}).first;
    }
    last_id_ = id;
    last_ = &it->second;
    return last_;
  }
  std::unordered_map<u32, Page> pages_;
  // last_id_ has meaning only while last_ is non-null.
  u32 last_id_ = 0;
  Page *last_ = nullptr;
};

// Register and table settings of one device: small, copied whole by a
// checkpoint (the rows keep their own copies).
struct DevSeSettings {
  // Register writes keyed by address; an address never written reads as 0.
  std::map<u32, u32> regs;
  std::array<ZcellCfg, DPP_SE_ZCELL_NUM> zcell{};
  // The function id owning each zblock; dpp_route_share_cfg sets pool zblocks back to 0.
  std::array<u32, DPP_SE_ZBLK_NUM> zblk_fun{};
  // Per-function tables are created by operator[] on first access and grown slot by slot by
  // def_slot.
  std::map<u32, std::vector<DefSlot>> def_private;  // by function id
  std::vector<DefSlot> def_shared;
};

// Deriving from DevSeSettings lets checkpoint and rollback copy just the settings part by slicing.
// The row stores keep their own page copies.
struct DevSe : DevSeSettings {
  // Indexed by the low 16 bits of the hardware address, hence at most 65536 rows.
  SparseRows alg;  // 65536 rows
  SparseRows ddr;
  // Empty until the first checkpoint; rollback then resets the settings to defaults.
  std::optional<DevSeSettings> saved;
};

// The models' lock. Every row an update writes takes it; a mutex's release is
// a locked instruction, which waits for the row's store to reach the cache
// (a miss, as a rule), while a release store lets the CPU go on to encode the
// next row. Holders never block inside, so waiters spin, yielding.
class ModelLock {
 public:
  // Test-and-test-and-set. The exchange tries to take the lock; while it is held, waiters spin on
  // a relaxed load, which writes nothing to the shared line, and yield. They then retry the
  // exchange. The acquire pairs with the release in unlock, and having lock/unlock lets
  // std::lock_guard use this type.
  void lock() {
    while (taken_.exchange(true, std::memory_order_acquire))
      while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> taken_{false};
};

// A single lock guards the models of every device.
struct SeState {
  ModelLock mu;
  std::array<DevSe, NPSDK_DEV_SLOTS> dev;
};

// A function-local static, built on first call with thread-safe initialisation.
SeState &se() {
  static SeState s;
  return s;
}

// The id is cut to 32 bits and masked to pick a slot. Ids that agree in the masked bits share one
// model.
DevSe &dev_of(u64 dev_id) { return se().dev[static_cast<u32>(dev_id) & NPSDK_DEV_ID_MASK]; }

// The per-zblock CRC polynomials handed out by dpp_se_cfg_init and dpp_se_alloc_zcell.
constexpr u16 kPolys[DPP_SE_ZBLK_NUM] = NPSDK_SE_ZBLK_CRC16_POLYS;

// ---- bit stream over an item buffer ----
// Bit width-1 is the top bit of byte 0.
inline void put_bit(u8 *buf, u32 width, u32 bit, u32 v) {
  const u32 pos = width - 1 - bit;
  const u8 mask = static_cast<u8>(0x80u >> (pos & 7));
  if (v) buf[pos >> 3] |= mask;
  else buf[pos >> 3] &= static_cast<u8>(~mask);
}
inline u32 get_bit(const u8 *buf, u32 width, u32 bit) {
  const u32 pos = width - 1 - bit;
  return (buf[pos >> 3] >> (7 - (pos & 7))) & 1u;
}

// width is the item's bit count. valid_top and valid_cnt place the per-key valid flags, counted
// down from valid_top. cap is the most keys an item holds. v6 and ram pick the address family and
// the RAM or DDR kind.
struct Layout {
  u32 width;
  u32 rsv_hi, rsv_lo;  // header bits the keys never use
  u32 valid_top, valid_cnt;
  u32 cap;
  u32 v6;
  u32 ram;
  u32 ml;      // leading address bits implied by the block's owner
  u32 hbits;   // handle bits
  u32 ddr_idx; // DDR block index bits (mixed RAM items)
  u32 abits;   // address bits a key field spans (short IPv6 RAM types: /64 at most)
};

// Width of the DDR block index field in the mixed RAM types 2, 8 and 14.
constexpr u32 kIdxBits = 18;

// Unknown types return false, which callers turn into errors. DDR types come in three families of
// four. The index i picks cap from a table and sets ml to i*8 for IPv4 or i*32 for IPv6. For
// example, type 5 gives i=2, cap 6, ml 16 and width 256.
bool layout_of(u32 type, Layout *l) {
  switch (type) {
    case 1: *l = {512, 511, 503, 509, 7, 7, 0, 1, 0, 18, 0, 32}; return true;
    case 2: *l = {512, 511, 505, 509, 5, 5, 0, 1, 0, 23, kIdxBits, 32}; return true;
    case 7: *l = {512, 511, 503, 509, 7, 3, 1, 1, 0, 18, 0, 128}; return true;
    case 13: *l = {512, 511, 503, 509, 7, 5, 1, 1, 0, 18, 0, 64}; return true;
    case 8: *l = {512, 511, 503, 509, 7, 2, 1, 1, 0, 23, kIdxBits, 128}; return true;
    case 14: *l = {512, 511, 503, 509, 7, 4, 1, 1, 0, 23, kIdxBits, 64}; return true;
    default: break;
  }
  static const u32 v4cap[4] = {4, 5, 6, 7}, v6cap[4] = {3, 4, 5, 8}, lrcap[4] = {2, 3, 4, 6};
  if (type >= 3 && type <= 6) {
    const u32 i = type - 3, cap = v4cap[i];
    *l = {256, 245, 234, 240, cap, cap, 0, 0, i * 8, 22, 0, 32};
    return true;
  }
  if (type >= 9 && type <= 12) {
    const u32 i = type - 9, cap = v6cap[i];
    *l = {512, 501, 490, 497, cap, cap, 1, 0, i * 32, 22, 0, 128};
    return true;
  }
  if (type >= 15 && type <= 18) {
    const u32 i = type - 15, cap = lrcap[i];
    *l = {384, 373, 365, 369, cap, cap, 1, 0, i * 32, 22, 0, 128};
    return true;
  }
  return false;
}

u32 addr_bits(const Layout &l) { return l.abits; }

// Per key: a 16-bit vpn on RAM types, the address bits from ml to abits plus one terminator bit,
// the handle, and the DDR index. Type 5: 0 + (32-16+1) + 22 = 39 bits, and 6 keys take 234 of the
// 244 bits outside its 12-bit header. Type 1: 16 + 33 + 18 = 67 bits.
u32 record_bits(const Layout &l) {
  const u32 w = addr_bits(l);
  return (l.ram ? 16 : 0) + (w - l.ml + 1) + l.hbits + l.ddr_idx;
}

// A row being encoded: 64-bit words, the first holding the row's top bits.
struct RowBits {
  // Stream offset 0 is the top bit of w[0]; offset 64 is the top bit of w[1].
  u64 w[DPP_SE_ITEM_BYTES / 8] = {};
  // ORs the n bits of v (n <= 64, v below 2^n) in at stream offset pos (0 =
  // the top bit).
  void put(u32 pos, u64 v, u32 n) {
    const u32 i = pos >> 6, off = pos & 63;
    if (off + n <= 64) {
      w[i] |= v << (64 - off - n);
    } else {
      const u32 spill = off + n - 64;
      w[i] |= v >> spill;
      w[i + 1] |= v << (64 - spill);
    }
  }
  // Each word is stored big-endian, so stream offset 0 lands in the top bit of byte 0. That
  // matches the put_bit/get_bit numbering for any width.
  void store(u8 *data) const {
    for (u32 i = 0; i < DPP_SE_ITEM_BYTES / 8; ++i) {
      const u64 be = std::endian::native == std::endian::little ? __builtin_bswap64(w[i]) : w[i];
      std::memcpy(data + i * 8, &be, 8);
    }
  }
};

// Walks the key area top-down, stepping over the header.
struct Cursor {
  const Layout &l;
  u32 next;
  explicit Cursor(const Layout &lay) : l(lay), next(lay.width - 1) { skip(); }
  void skip() {
    if (next <= l.rsv_hi && next >= l.rsv_lo) next = l.rsv_lo - 1;
  }
  u32 take() {
    const u32 b = next--;
    skip();
    return b;
  }
  // Bits left before the header (or the end) from the current bit.
  u32 run() const { return next > l.rsv_hi ? next - l.rsv_hi : next + 1; }
  // Moves past bits without writing them. Since RowBits starts zeroed, skipped bits stay 0, and a
  // span crossing the header jumps over it.
  void advance(u32 bits) {
    while (bits) {
      const u32 r = run();
      const u32 t = bits < r ? bits : r;
      next -= t;
      bits -= t;
      skip();
    }
  }
  // The low `bits` bits of value (bits <= 64), most significant first.
  void put(RowBits &row, u64 value, u32 bits) {
    while (bits) {
      const u32 r = run();
      const u32 t = bits < r ? bits : r;
      row.put(l.width - 1 - next, t == 64 ? value : (value >> (bits - t)) & ((u64{1} << t) - 1u), t);
      next -= t;
      bits -= t;
      skip();
    }
  }
};

// Reads one bit at a time through take, so the header is skipped exactly as on encoding. Fields of
// up to 32 bits fit.
u32 get_field(const u8 *buf, Cursor &c, u32 bits) {
  u32 v = 0;
  for (u32 i = 0; i < bits; ++i) v = (v << 1) | get_bit(buf, c.l.width, c.take());
  return v;
}
inline u32 addr_bit(const u32 *ip, u32 i) { return (ip[i >> 5] >> (31 - (i & 31))) & 1u; }

// Field order: vpn (RAM only), prefix bits ml..mask_len-1, a 1 terminator, zero padding to w,
// handle, DDR index. The ml leading bits are not stored. For IPv4 /24 with ml 0, i=0 and t=24,
// word = addr[0] >> 40, giving the top 24 bits of ip[0]. That is followed by a 1 and 8 padding
// bits, 33 bits in all.
void encode_key(RowBits &buf, Cursor &c, const Layout &l, const DPP_ROUTE_HW_KEY_T &k) {
  const u32 w = addr_bits(l);
  if (l.ram) c.put(buf, k.vpn & 0xFFFF, 16);
  const u32 mask_len = k.mask_len > w ? w : k.mask_len;
  const u64 addr[2] = {u64{k.ip[0]} << 32 | k.ip[1], u64{k.ip[2]} << 32 | k.ip[3]};
  for (u32 i = l.ml; i < mask_len;) {  // the prefix 64 bits at a time
    const u32 t = std::min(64 - (i & 63), mask_len - i);
    const u64 word = addr[i >> 6] >> (64 - (i & 63) - t);
    c.put(buf, t == 64 ? word : word & ((u64{1} << t) - 1u), t);
    i += t;
  }
  c.put(buf, 1, 1);
  c.advance(w - mask_len);
  c.put(buf, k.handle & ((1u << l.hbits) - 1), l.hbits);
  if (l.ddr_idx) c.put(buf, k.ddr_index, l.ddr_idx);
}

// Skips the k earlier records by record_bits*k, then reads the f prefix-plus-terminator bits. The
// last 1 among them is the terminator, and its index is the prefix length. A stored /24 (w 32, ml
// 0) has bits[24] = 1 and zeros after it, so mask_len is 24. bits[129] covers f up to 129 (w 128,
// ml 0).
void decode_key(const u8 *buf, const Layout &l, u32 k, DPP_ROUTE_HW_KEY_T *out) {
  *out = DPP_ROUTE_HW_KEY_T{};
  Cursor c(l);
  c.advance(record_bits(l) * k);
  const u32 w = addr_bits(l);
  if (l.ram) out->vpn = get_field(buf, c, 16);
  u32 bits[129];
  const u32 f = w - l.ml + 1;
  for (u32 i = 0; i < f; ++i) bits[i] = get_bit(buf, l.width, c.take());
  u32 last = f;  // the terminating 1
  for (u32 i = f; i-- > 0;)
    if (bits[i]) {
      last = i;
      break;
    }
  if (last == f) last = 0;  // an empty slot reads as /ml
  out->mask_len = l.ml + last;
  for (u32 i = 0; i < last; ++i)
    if (bits[i]) out->ip[(l.ml + i) >> 5] |= 1u << (31 - ((l.ml + i) & 31));
  out->handle = get_field(buf, c, l.hbits);
  if (l.ddr_idx) out->ddr_index = get_field(buf, c, l.ddr_idx);
}

// Valid bits are read over 512 bits for the LR types: the item sits at the top
// of the 64-byte buffer either way.
u32 valid_width(const Layout &l) { return l.width == 384 ? 512 : l.width; }
// For width 384 (types 15..18), flags are addressed over 512 bits. Type 15's valid_top 369 becomes
// 497, and both give byte offset 512-1-497 = 384-1-369 = 14.
u32 valid_top(const Layout &l) { return l.width == 384 ? l.valid_top + 128 : l.valid_top; }

// DDR addresses count 256-bit units: a 256-bit IPv4 item takes one, the
// 512-bit items (and the 384-bit IPv6 ones) two. Unit a lies in 512-bit row
// a >> 1 of the model, even units in its first 32 bytes.
u32 ddr_units_per_item(const DPP_LPM_CTRL_T *ctrl) {
  return (ctrl->route_mode == 1 && !ctrl->ddr_long_layout) ? 1u : 2u;
}
// One 256-bit unit's bytes, half a model row.
constexpr u32 kHalfBytes = DPP_SE_ITEM_BYTES / 2;

// The low two bits of shift pick the right shift applied to ddr_base in dpp_route_item_write;
// values 0 and 1 shift by 0.
u32 n_of(const DPP_LPM_CTRL_T *ctrl) {
  static const u32 nval[4] = {0, 0, 4, 5};
  return nval[ctrl->shift & 3];
}

// Exactly the types that layout_of gives ram = 1.
bool is_ram_type(u32 t) { return t == 1 || t == 2 || t == 7 || t == 8 || t == 13 || t == 14; }

// Trie keys start with a 16-bit big-endian vpn, followed by big-endian address bytes. key_len
// counts the vpn bits, so key_len 40 means /24, and anything under 16 gives 0. Only one address
// word is read for IPv4.
void fill_key(const WKL_LPM_NODE *tn, u32 v6, DPP_ROUTE_HW_KEY_T *k) {
  *k = DPP_ROUTE_HW_KEY_T{};
  k->vpn = static_cast<u32>(tn->key[0]) << 8 | tn->key[1];
  k->mask_len = tn->key_len >= 16 ? tn->key_len - 16u : 0u;
  const u8 *a = tn->key + 2;
  const u32 words = v6 ? 4 : 1;
  for (u32 w = 0; w < words; ++w, a += 4)
    k->ip[w] = u32{a[0]} << 24 | u32{a[1]} << 16 | u32{a[2]} << 8 | a[3];
}

}  // namespace

namespace npsdk::detail {
// Runs entirely under the lock. It drops every device's rows, settings and saved copies, then
// resets the trie store.
void reset_se_lpm() {
  std::lock_guard lk(se().mu);
  for (DevSe &d : se().dev) d = DevSe{};
  reset_trie_store();
}
}  // namespace npsdk::detail

namespace npsdk {
// Rows and settings of every device are copied under the lock. The trie store is checkpointed
// after the lock is released. On the first failed row copy it returns false at once, and the trie
// store is not checkpointed.
bool se_lpm_checkpoint() {
  {
    std::lock_guard lk(se().mu);
    for (DevSe &d : se().dev) {
      if (!d.alg.checkpoint() || !d.ddr.checkpoint()) return false;
      d.saved = static_cast<const DevSeSettings &>(d);
    }
  }
  detail::checkpoint_trie_store();
  return true;
}

// Every device gets back its rows, then its settings (defaults if never checkpointed), and after
// the lock is released the trie store is restored.
void se_lpm_rollback() {
  {
    std::lock_guard lk(se().mu);
    for (DevSe &d : se().dev) {
      d.alg.rollback();
      d.ddr.rollback();
      if (d.saved) static_cast<DevSeSettings &>(d) = *d.saved;
      else static_cast<DevSeSettings &>(d) = DevSeSettings{};
    }
  }
  detail::rollback_trie_store();
}

// Counts the live pages of both stores; checkpoint copies are not included.
size_t lpm_model_bytes(u32 dev) {
  std::lock_guard lk(se().mu);
  const DevSe &d = dev_of(dev);
  return d.alg.bytes() + d.ddr.bytes();
}
}  // namespace npsdk

extern "C" {

// Zeroes the whole config, sets both device id fields, and gives each zblock its id, its
// polynomial and a list node pointing back at itself.
u32 dpp_se_cfg_init(DPP_SE_CFG_T *p_se_cfg, u32 dev_id) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  std::memset(p_se_cfg, 0, sizeof *p_se_cfg);
  p_se_cfg->dev_id = dev_id;
  p_se_cfg->dev_id64 = dev_id;
  for (u32 i = 0; i < DPP_SE_ZBLK_NUM; ++i) {
    p_se_cfg->zblk[i].zblk_id = i;
    p_se_cfg->zblk[i].crc_poly = kPolys[i];
    p_se_cfg->zblk[i].list_node.data = &p_se_cfg->zblk[i];
  }
  return 0;
}

// Frees every zcell, and the control block of each LPM-type function, then nulls the pointers and
// resets each function to defaults. Non-LPM functions are reset without a free.
u32 dpp_se_cfg_release(DPP_SE_CFG_T *p_se_cfg) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  for (DPP_SE_ZBLOCK_T &z : p_se_cfg->zblk)
    for (DPP_SE_ZCELL_T *&c : z.zcell) {
      ic_comm_free_memory(c);
      c = nullptr;
    }
  for (DPP_SE_FUN_T &f : p_se_cfg->fun) {
    if (f.fun_ptr && f.type == DPP_SE_FUN_TYPE_LPM) ic_comm_free_memory(f.fun_ptr);
    f = DPP_SE_FUN_T{};
  }
  return 0;
}

// The control block is allocated only on the first call for a function; later calls keep it and
// just update type and id, both truncated to u8.
u32 dpp_se_fun_init(DPP_SE_CFG_T *p_se_cfg, u32 fun_id, u32 type) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (fun_id >= DPP_SE_FUN_NUM) return DPP_SE_ERR_FUN;
  DPP_SE_FUN_T &f = p_se_cfg->fun[fun_id];
  if (!f.fun_ptr) {
    auto *ctrl = static_cast<DPP_LPM_CTRL_T *>(ic_comm_malloc_memory(sizeof(DPP_LPM_CTRL_T)));
    if (!ctrl) return DPP_SE_ERR_NO_MEMORY;
    std::memset(ctrl, 0, sizeof *ctrl);
    ctrl->p_se_cfg = p_se_cfg;
    f.fun_ptr = ctrl;
  }
  f.type = static_cast<u8>(type);
  f.fun_id = static_cast<u8>(fun_id);
  f.is_used = 1;
  return 0;
}

// An existing zcell is reused and its mask_len and usage reset. Its global id is zblk_idx *
// DPP_SE_ZCELL_PER_ZBLK + zcell_idx. The ALG page holding its first row is made before the zcell
// is returned, and allocation failure reports no memory.
u32 dpp_se_alloc_zcell(DPP_SE_CFG_T *p_se_cfg, u32 zblk_idx, u32 zcell_idx, DPP_SE_ZCELL_T **zcell) {
  if (!p_se_cfg || !zcell) return PLIX_PAR_CHK_POINT_NULL;
  if (zblk_idx >= DPP_SE_ZBLK_NUM || zcell_idx >= DPP_SE_ZCELL_PER_ZBLK) return DPP_SE_ERR_ZCELL;
  DPP_SE_ZBLOCK_T &zb = p_se_cfg->zblk[zblk_idx];
  DPP_SE_ZCELL_T *&c = zb.zcell[zcell_idx];
  if (!c) {
    c = static_cast<DPP_SE_ZCELL_T *>(ic_comm_malloc_memory(sizeof(DPP_SE_ZCELL_T)));
    if (!c) return DPP_SE_ERR_NO_MEMORY;
    std::memset(c, 0, sizeof *c);
  }
  if (zb.crc_poly == 0) zb.crc_poly = kPolys[zblk_idx];
  c->zcell_id = zblk_idx * DPP_SE_ZCELL_PER_ZBLK + zcell_idx;
  {
    std::lock_guard lk(se().mu);  // the zcell's rows exist once it can be used
    if (!dev_of(p_se_cfg->dev_id64).alg.ensure(c->zcell_id * DPP_SE_ZCELL_ROWS)) return DPP_SE_ERR_NO_MEMORY;
  }
  c->mask_len = 0;
  c->usage = 0;
  c->list_node.data = c;
  c->avl_node.p_key = c;
  c->avl_node.list_node.data = nullptr;
  *zcell = c;
  return 0;
}

// Keeps the flags in the config and also writes them into the device's register model.
u32 dpp_se_lpm_cfg(DPP_SE_CFG_T *p_se_cfg, u32 flags) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  p_se_cfg->lpm_flags = flags;
  return dpp_se_write32(p_se_cfg->dev_id64, 0x148, flags);
}

u32 dpp_se_write32(u64 dev_id, u32 addr, u32 value) {
  std::lock_guard lk(se().mu);
  dev_of(dev_id).regs[addr] = value;
  return 0;
}

u32 dpp_se_read32(u64 dev_id, u32 addr, u32 *value) {
  if (!value) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  auto &regs = dev_of(dev_id).regs;
  auto it = regs.find(addr);
  *value = it == regs.end() ? 0 : it->second;
  return 0;
}

// Accepts only full 512-bit writes inside the 64K window at DPP_ROUTE_RAM_HW_BASE. The low 16 bits
// pick the row, and its page is made if needed.
u32 dpp_se_alg_ind_write(u64 dev_id, u32 hw_addr, u32 bits, const u8 *data) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if ((hw_addr & ~0xFFFFu) != DPP_ROUTE_RAM_HW_BASE || bits != 512) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(se().mu);
  Row *r = dev_of(dev_id).alg.make(hw_addr & 0xFFFF);
  if (!r) return DPP_SE_ERR_NO_MEMORY;
  std::memcpy(r->data(), data, DPP_SE_ITEM_BYTES);
  return 0;
}

// Same address check; rows never written read back as zeros.
u32 dpp_se_alg_ind_read(u64 dev_id, u32 hw_addr, u32 bits, u8 *data) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  if ((hw_addr & ~0xFFFFu) != DPP_ROUTE_RAM_HW_BASE || bits != 512) return DPP_SE_ERR_ADDR;
  std::lock_guard lk(se().mu);
  const Row *r = dev_of(dev_id).alg.find(hw_addr & 0xFFFF);
  if (!r) std::memset(data, 0, DPP_SE_ITEM_BYTES);
  else std::memcpy(data, r->data(), DPP_SE_ITEM_BYTES);
  return 0;
}

// An all-zero write to a row with no page is dropped, since the row already reads zero. A zero
// write into an existing page is stored and marks it dirty.
u32 dpp_se_smmu1_ddr_write(u64 dev_id, u32 row, const u8 *data) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  SparseRows &ddr = dev_of(dev_id).ddr;
  bool zero = true;
  for (u32 i = 0; i < DPP_SE_ITEM_BYTES && zero; ++i) zero = data[i] == 0;
  Row *r = zero ? ddr.find_to_write(row) : ddr.make(row);  // clearing a row never written costs nothing
  if (r) std::memcpy(r->data(), data, DPP_SE_ITEM_BYTES);
  return 0;
}

u32 dpp_se_smmu1_ddr_read(u64 dev_id, u32 row, u8 *data) {
  if (!data) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  const Row *r = dev_of(dev_id).ddr.find(row);
  if (!r) std::memset(data, 0, DPP_SE_ITEM_BYTES);
  else std::memcpy(data, r->data(), DPP_SE_ITEM_BYTES);
  return 0;
}

// Hands each zblock listed in the pool back to function 0, for at most DPP_SE_ZBLK_NUM entries.
u32 dpp_route_share_cfg(DPP_SE_CFG_T *p_se_cfg) {
  if (!p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  const DPP_ROUTE_RESOURCE_POOL_T &pool = p_se_cfg->lpm_pool;
  std::lock_guard lk(se().mu);
  DevSe &d = dev_of(p_se_cfg->dev_id64);
  for (u32 i = 0; i < pool.zblk_list.count && i < DPP_SE_ZBLK_NUM; ++i) d.zblk_fun[pool.zblk_idx[i]] = 0;
  return 0;
}

// Records the zcell as valid with its current mask_len and the function's id.
u32 dpp_route_zcellcfg_write(DPP_LPM_CTRL_T *ctrl, DPP_SE_ZCELL_T *zcell) {
  if (!ctrl || !zcell || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  if (zcell->zcell_id >= DPP_SE_ZCELL_NUM) return DPP_SE_ERR_ZCELL;
  std::lock_guard lk(se().mu);
  dev_of(ctrl->p_se_cfg->dev_id64).zcell[zcell->zcell_id] = ZcellCfg{1, zcell->mask_len, ctrl->fun_id};
  return 0;
}

u32 dpp_route_zcell_mask_len_get(u64 dev_id, u32 zcell_id, u32 *mask_len) {
  if (!mask_len) return PLIX_PAR_CHK_POINT_NULL;
  if (zcell_id >= DPP_SE_ZCELL_NUM) return DPP_SE_ERR_ZCELL;
  std::lock_guard lk(se().mu);
  *mask_len = dev_of(dev_id).zcell[zcell_id].mask_len;
  return 0;
}

u32 dpp_route_zblkcfg_write(DPP_SE_CFG_T *p_se_cfg, u32 zblk_idx, DPP_LPM_CTRL_T *ctrl) {
  if (!p_se_cfg || !ctrl) return PLIX_PAR_CHK_POINT_NULL;
  if (zblk_idx >= DPP_SE_ZBLK_NUM) return DPP_SE_ERR_ZCELL;
  std::lock_guard lk(se().mu);
  dev_of(p_se_cfg->dev_id64).zblk_fun[zblk_idx] = ctrl->fun_id;
  return 0;
}

// Route mode 1 uses the pool's first DDR parameters, other modes the second. Returns base + item *
// units per item, or 0 without ctrl or pool.
u32 dpp_route_get_ddr_abs_addr(u32 ddr_item_addr, DPP_LPM_CTRL_T *ctrl) {
  if (!ctrl || !ctrl->p_pool) return 0;
  const DPP_ROUTE_DDR_PARA_T &p = ctrl->p_pool->ddr[ctrl->route_mode == 1 ? 0 : 1];
  return p.base + ddr_item_addr * ddr_units_per_item(ctrl);
}

// Route modes other than 1 return the whole row at addr >> 1. In mode 1, one 32-byte half is
// returned, zero-padded. With the long layout, part picks the half; otherwise addr & 1 does, so
// addr 107 reads row 53's second half.
u32 dpp_route_ddr_item_read(DPP_LPM_CTRL_T *ctrl, u32 ddr_item_addr, u32 part, u8 *data) {
  if (!ctrl || !data || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  const u32 addr = dpp_route_get_ddr_abs_addr(ddr_item_addr, ctrl);
  u8 row[DPP_SE_ITEM_BYTES];
  const u32 rc = dpp_se_smmu1_ddr_read(ctrl->p_se_cfg->dev_id64, addr >> 1, row);
  if (rc != 0) return rc;
  if (ctrl->route_mode != 1) {
    std::memcpy(data, row, DPP_SE_ITEM_BYTES);
    return 0;
  }
  const u32 half = ctrl->ddr_long_layout ? (part & 1) : (addr & 1);
  std::memset(data, 0, DPP_SE_ITEM_BYTES);
  std::memcpy(data, row + half * kHalfBytes, kHalfBytes);
  return 0;
}

// Collects up to 2*DPP_ROUTE_DDR_ITEMS_MAX keys, skipping nodes without a trie node. For RAM types
// the list holds RAM nodes; otherwise it holds DDR references. Then the row is encoded into the
// ALG or DDR model.
u32 dpp_route_item_write(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_ITEM_T *item) {
  if (!ctrl || !item || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  const u32 v6 = ctrl->route_mode == 2;
  const u64 dev = ctrl->p_se_cfg->dev_id64;
  DPP_ROUTE_HW_KEY_T keys[2 * DPP_ROUTE_DDR_ITEMS_MAX];
  u32 num = 0;
  bool has_long = false;
  const bool ram = is_ram_type(item->item_type);
  for (PLIX_COMM_DLINK_NODE *n = item->key_list.first; n && num < 2 * DPP_ROUTE_DDR_ITEMS_MAX; n = n->next) {
    if (!ram) {  // the reference carries what a DDR key needs, but an IPv6 address
      const auto *ref = static_cast<const DPP_ROUTE_DDR_REF_T *>(n->data);
      if (!ref->p_trie_node) continue;
      DPP_ROUTE_HW_KEY_T &k = keys[num++];
      if (v6) {
        fill_key(ref->p_trie_node, v6, &k);
      } else {
        k = DPP_ROUTE_HW_KEY_T{};
        k.mask_len = ref->key_len >= 16 ? ref->key_len - 16u : 0u;
        k.ip[0] = ref->addr;
      }
      // 22 bits, the handle width of every DDR type in layout_of.
      k.handle = ref->handle & 0x3FFFFF;
      continue;
    }
    const auto *rn = static_cast<const DPP_ROUTE_RAM_NODE_T *>(n->data);
    const WKL_LPM_NODE *tn = rn->p_trie_node;
    if (!tn) continue;
    DPP_ROUTE_HW_KEY_T &k = keys[num++];
    fill_key(tn, v6, &k);
    const auto *info = static_cast<const DPP_ROUTE_INFO_T *>(tn->route_info);
    k.handle = info ? info->handle : 0;
    // The index is set only for nodes that use DDR and hold routes; otherwise it stays 0.
    if (rn->ddr_used && rn->ddr_route_cnt) k.ddr_index = rn->ddr_base >> n_of(ctrl);
    // key_len includes the 16 vpn bits, so more than 80 means more than 64 address bits. The short
    // IPv6 RAM types 13 and 14 cannot hold that.
    if (tn->key_len > 80) has_long = true;
  }
  u8 data[DPP_SE_ITEM_BYTES] = {};
  if (ram) {
    // DDR-backed functions use 8 or 14, others 7 or 13. An invalid or empty item writes an
    // all-zero row, clearing it.
    if (v6) item->item_type = ctrl->is_ddr ? (has_long ? 8u : 14u) : (has_long ? 7u : 13u);
    if (item->valid && num) {
      const u32 rc = dpp_route_item_encode(item->item_type, keys, num, data);
      if (rc != 0) return rc;
    }
    return dpp_se_alg_ind_write(dev, item->hw_addr, 512, data);
  }
  const u32 addr = dpp_route_get_ddr_abs_addr(item->hw_addr, ctrl);
  Layout l{};
  if (!layout_of(item->item_type, &l)) return DPP_SE_ERR_ADDR;
  // The first cap keys fill the first half and the rest the second. Only the top half of the
  // second buffer is copied because a 256-bit item encodes into bytes 0..31. More than 2*cap keys
  // fail in encode.
  if (!v6 && ctrl->ddr_long_layout) {  // one row, its two halves a full set of keys each
    u8 second[DPP_SE_ITEM_BYTES] = {};
    const u32 first_num = num < l.cap ? num : l.cap;
    u32 rc = dpp_route_item_encode(item->item_type, keys, first_num, data);
    if (rc == 0 && num > first_num) rc = dpp_route_item_encode(item->item_type, keys + first_num, num - first_num, second);
    if (rc != 0) return rc;
    std::memcpy(data + kHalfBytes, second, kHalfBytes);
    return dpp_se_smmu1_ddr_write(dev, addr >> 1, data);
  }
  u32 rc = dpp_route_item_encode(item->item_type, keys, num, data);
  if (rc != 0) return rc;
  // IPv6 DDR items take two units, so they own the whole row.
  if (v6) return dpp_se_smmu1_ddr_write(dev, addr >> 1, data);
  u8 row[DPP_SE_ITEM_BYTES];  // the row's other half is another item's
  if ((rc = dpp_se_smmu1_ddr_read(dev, addr >> 1, row)) != 0) return rc;
  std::memcpy(row + (addr & 1) * kHalfBytes, data, kHalfBytes);
  return dpp_se_smmu1_ddr_write(dev, addr >> 1, row);
}

// With one unit per item and first address 7, row 3's second half is cleared. Pages never made are
// skipped.
u32 dpp_route_clr_ddrhw(DPP_LPM_CTRL_T *ctrl, u32 ddr_base, u32 items) {
  if (!ctrl || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  const u32 first = dpp_route_get_ddr_abs_addr(ddr_base, ctrl);
  const u32 units = ddr_units_per_item(ctrl);
  // A released block is cleared in one pass over the model; rows never
  // written are zero already. An item of two units has row a >> 1 to
  // itself; one of one unit shares its row with its neighbour.
  std::lock_guard lk(se().mu);
  SparseRows &ddr = dev_of(ctrl->p_se_cfg->dev_id64).ddr;
  for (u32 i = 0; i < items; ++i) {
    const u32 a = first + i * units;
    if (Row *row = ddr.find_to_write(a >> 1))
      std::memset(row->data() + (units == 2 ? 0 : (a & 1) * kHalfBytes), 0, units * kHalfBytes);
  }
  return 0;
}

// The caller holds the lock. Slots at or beyond DPP_SE_ZBLK_NUM*8 give null. Tables grow to slot +
// 1, so an unwritten slot reads as zeros (invalid) and is created by the read.
static DefSlot *def_slot(DPP_LPM_CTRL_T *ctrl, u32 slot, u32 shared) {
  DevSe &d = dev_of(ctrl->p_se_cfg->dev_id64);
  std::vector<DefSlot> &tbl = shared ? d.def_shared : d.def_private[ctrl->fun_id];
  if (slot >= DPP_SE_ZBLK_NUM * 8) return nullptr;
  if (tbl.size() <= slot) tbl.resize(slot + 1);
  return &tbl[slot];
}

// The handle is read from the pool's array or the function's own array at index slot, only after
// def_slot has bounded slot.
u32 dpp_route_def_hw_write(DPP_LPM_CTRL_T *ctrl, const DPP_ROUTE_DEF_KEY_T *key, u32 slot, u32 shared) {
  if (!ctrl || !key || !ctrl->p_se_cfg || !ctrl->p_pool) return PLIX_PAR_CHK_POINT_NULL;
  const u32 *handles = shared ? ctrl->p_pool->def_handle : ctrl->def_handle;
  if (!handles) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  DefSlot *s = def_slot(ctrl, slot, shared);
  if (!s) return DPP_SE_ERR_ADDR;
  *s = DefSlot{1, *key, handles[slot]};
  return 0;
}

// Reports valid 0 and a zero key for a slot never written.
u32 dpp_route_def_hw_read(DPP_LPM_CTRL_T *ctrl, DPP_ROUTE_DEF_KEY_T *key, u32 slot, u32 shared, u32 *valid) {
  if (!ctrl || !key || !valid || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  DefSlot *s = def_slot(ctrl, slot, shared);
  if (!s) return DPP_SE_ERR_ADDR;
  *key = s->key;
  *valid = s->valid;
  return 0;
}

u32 dpp_route_def_hw_handle_get(DPP_LPM_CTRL_T *ctrl, u32 slot, u32 shared, u32 *handle) {
  if (!ctrl || !handle || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  DefSlot *s = def_slot(ctrl, slot, shared);
  if (!s) return DPP_SE_ERR_ADDR;
  *handle = s->handle;
  return 0;
}

u32 dpp_route_def_hw_clr(DPP_LPM_CTRL_T *ctrl, u32 slot, u32 shared) {
  if (!ctrl || !ctrl->p_se_cfg) return PLIX_PAR_CHK_POINT_NULL;
  std::lock_guard lk(se().mu);
  DefSlot *s = def_slot(ctrl, slot, shared);
  if (!s) return DPP_SE_ERR_ADDR;
  *s = DefSlot{};
  return 0;
}

// Both are no-ops that report success.
u32 dpp_route_record_key(u32, const void *) { return 0; }
u32 dpp_se_simulator_insert_delete_lpm(u32, u32, u32, const void *) { return 0; }

// Gives the 1..4 position within each DDR family, which encode writes as a 4-bit type code. RAM
// and unknown types give 0.
u32 dpp_route_get_ddr_em(u32 item_type) {
  if (item_type >= 3 && item_type <= 6) return item_type - 2;
  if (item_type >= 9 && item_type <= 12) return item_type - 8;
  if (item_type >= 15 && item_type <= 18) return item_type - 14;
  return 0;
}

// Reports where callers find the valid flags, with the 384-bit types adjusted to 512-bit
// positions.
u32 dpp_route_item_valid_bits(u32 item_type, u32 *top, u32 *count, u32 *width) {
  Layout l{};
  if (!top || !count || !width) return PLIX_PAR_CHK_POINT_NULL;
  if (!layout_of(item_type, &l)) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  *top = valid_top(l);
  *count = l.cap;
  *width = valid_width(l);
  return 0;
}

// Rejects more keys than cap, layouts whose cap records overflow the bits outside the header, and
// any mask_len outside [ml, abits]. Keys are packed back to back, then header bits are set. For
// type 5 with 3 keys, code 3 goes to bits 245..242 as 0011 and valid flags to bits 240, 239 and
// 238.
u32 dpp_route_item_encode(u32 item_type, const DPP_ROUTE_HW_KEY_T *keys, u32 num, u8 *data) {
  Layout l{};
  if (!data || (num && !keys)) return PLIX_PAR_CHK_POINT_NULL;
  if (!layout_of(item_type, &l)) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  if (num > l.cap || record_bits(l) * l.cap > l.width - (l.rsv_hi - l.rsv_lo + 1)) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  for (u32 i = 0; i < num; ++i)
    if (keys[i].mask_len > addr_bits(l) || keys[i].mask_len < l.ml) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  RowBits row;
  Cursor c(l);
  for (u32 k = 0; k < num; ++k) encode_key(row, c, l, keys[k]);
  row.store(data);
  if (l.ram) {
    // Bit 511 is set for IPv4 RAM types, and bit 510 for the short IPv6 types 13 and 14.
    put_bit(data, 512, 511, l.v6 ? 0 : 1);
    put_bit(data, 512, 510, (item_type == 13 || item_type == 14) ? 1 : 0);
  } else {
    const u32 code = dpp_route_get_ddr_em(item_type);
    const u32 code_top = l.width == 256 ? 245 : 501;
    const u32 w = l.width == 256 ? 256 : 512;
    for (u32 i = 0; i < 4; ++i) put_bit(data, w, code_top - i, (code >> (3 - i)) & 1u);
  }
  for (u32 k = 0; k < num; ++k) put_bit(data, valid_width(l), valid_top(l) - k, 1);
  return 0;
}

// Counts the set flags among the first min(valid_cnt, cap) positions, so the flags need not be
// contiguous.
u32 dpp_route_ramitem_key_num_get(u32 item_type, const u8 *data, u32 *num) {
  Layout l{};
  if (!data || !num) return PLIX_PAR_CHK_POINT_NULL;
  if (!layout_of(item_type, &l)) return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  *num = 0;
  for (u32 k = 0; k < l.valid_cnt && k < l.cap; ++k) *num += get_bit(data, valid_width(l), valid_top(l) - k);
  return 0;
}

// Rejects a type whose family (v6, RAM) differs from the one asked for, and any k not below cap.
// The valid flag is not checked, so an empty slot decodes as /ml with zero fields.
static u32 construct(const u8 *data, u32 item_type, u32 k, bool want_v6, bool want_ram, DPP_ROUTE_HW_KEY_T *key) {
  Layout l{};
  if (!data || !key) return PLIX_PAR_CHK_POINT_NULL;
  if (!layout_of(item_type, &l) || (l.v6 != 0) != want_v6 || (l.ram != 0) != want_ram || k >= l.cap)
    return PLIX_PAR_CHK_INVALID_INDEX_UPPER;
  decode_key(data, l, k, key);
  return 0;
}

u32 dpp_construct_entry4_ram(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY4_T *entry) {
  DPP_ROUTE_HW_KEY_T key{};
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  const u32 rc = construct(data, item_type, k, false, true, &key);
  if (rc != 0) return rc;
  *entry = DPP_ROUTE_ENTRY4_T{key.vpn, key.mask_len, key.ip[0], key.handle, 0, 0, key.ddr_index, key.ddr_index ? 1u : 0u};
  return 0;
}

u32 dpp_construct_entry4_ddr(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY4_T *entry) {
  DPP_ROUTE_HW_KEY_T key{};
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  const u32 rc = construct(data, item_type, k, false, false, &key);
  if (rc != 0) return rc;
  *entry = DPP_ROUTE_ENTRY4_T{0, key.mask_len, key.ip[0], key.handle, 0, 0, 0, item_type};
  return 0;
}

u32 dpp_construct_entry6_ram(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY6_T *entry) {
  DPP_ROUTE_HW_KEY_T key{};
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  const u32 rc = construct(data, item_type, k, true, true, &key);
  if (rc != 0) return rc;
  *entry = DPP_ROUTE_ENTRY6_T{key.vpn, key.mask_len, {key.ip[0], key.ip[1], key.ip[2], key.ip[3]}, key.handle, 0,
                              0, 0, key.ddr_index, key.ddr_index ? 1u : 0u};
  return 0;
}

u32 dpp_construct_entry6_ddr(const u8 *data, u32 item_type, u32 k, DPP_ROUTE_ENTRY6_T *entry) {
  DPP_ROUTE_HW_KEY_T key{};
  if (!entry) return PLIX_PAR_CHK_POINT_NULL;
  const u32 rc = construct(data, item_type, k, true, false, &key);
  if (rc != 0) return rc;
  *entry = DPP_ROUTE_ENTRY6_T{0, key.mask_len, {key.ip[0], key.ip[1], key.ip[2], key.ip[3]}, key.handle, 0, 0, 0, 0,
                              item_type};
  return 0;
}

}  // extern "C"
