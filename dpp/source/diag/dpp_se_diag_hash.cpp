// SE diagnostics of the hash engine: where a key lives (DDR row by CRC32, ZCAM
// cell by CRC16), insert, searches, configuration prints and clears.
#include <cstring>

#include "dpp_crc.h"
#include "dpp_reg.h"
#include "dpp_se_diag_internal.h"

namespace {

// CRC32 polynomials a bulk picks with its 2-bit field in the EXT_CRC register.
constexpr u32 kCrc32Poly[4] = {0x04C11DB7, 0xF4ACFB13, 0x20044009, 0x00210801};
// CRC16 polynomials, indexed by the zblock id modulo 8.
constexpr u16 kCrc16Poly[8] = {0x1021, 0x8005, 0x3D65, 0xAB47, 0x3453, 0x0357, 0x0589, 0xA02B};
// Largest key size in bytes, twelve 32-bit words; key_size_of rejects sizes outside 1..48.
constexpr u32 kKeyMax = 48;

// The twelve key words: the command's six, then the six staged ones.
void key_words(const u32 in[6], u32 w[12]) {
  std::memcpy(w, in, 6 * sizeof(u32));
  std::lock_guard lk(se_diag::stage_mu());
  std::memcpy(w + 6, g_diag_hash_key_value, 6 * sizeof(u32));
}

// What the DDR location and the configuration prints share of a bulk.
struct BulkCfg {
  u32 width_flags = 0, ddr_en = 0, first = 0, ecc_en = 0, baddr = 0, depth = 0, poly = 0;
};

// Fills c for one bulk from hardware. With stop_without_ddr set and DDR off, it returns 0 right
// after the first read, leaving the other fields at 0.
u32 bulk_cfg(const char *func, u32 dev_id, u32 hash_id, u32 bulk, BulkCfg *c, bool stop_without_ddr) {
  u32 rc = dpp_se_hash_ext_cfg_get(dev_id, hash_id, &c->width_flags, &c->ddr_en);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_hash_ext_cfg_get", dev_id, rc);
  if (stop_without_ddr && c->ddr_en == 0) return 0;
  rc = dpp_se_smmu1_hash_tbl_cfg_get(dev_id, hash_id, bulk, &c->first, &c->ecc_en, &c->baddr);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_smmu1_hash_tbl_cfg_get", dev_id, rc);
  u32 e[8] = {};
  rc = dpp_se_hash_tbl_depth_get(dev_id, hash_id, &e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &e[6], &e[7]);
  if (rc != 0) return se_diag::call_fail(__LINE__, func, "dpp_se_hash_tbl_depth_get", dev_id, rc);
  // Depth is 2 to the power of the bulk's exponent; the clear's value of 18 gives 0x40000.
  c->depth = 1u << (e[bulk] & 31);
  const bool low_pair = hash_id < 2;
  u32 f[2] = {};
  // Hash ids 0 and 1 read one CRC register and 2 and 3 read the other.
  rc = dpp_reg_read(dev_id, low_pair ? 659 : 660, 0, 0, f);
  if (rc != 0)
    return se_diag::call_fail(__LINE__, func,
                              low_pair ? "dpp_reg_read SE_ALG_HASH10_EXT_CRC_CFGr" : "dpp_reg_read SE_ALG_HASH32_EXT_CRC_CFGr",
                              dev_id, rc);
  // Within that register, even hash ids use word 1 and odd ones word 0, and bulk b takes bits
  // 2b..2b+1 as the polynomial index.
  const u32 sel_word = (hash_id & 1) == 0 ? f[1] : f[0];
  c->poly = kCrc32Poly[(sel_word >> (2 * bulk)) & 3];
  return 0;
}

// Key size of a table, checked before anything is indexed or copied with it.
u32 key_size_of(const char *func, int line, u32 dev_id, u32 hash_id, u32 tbl_id, u32 *ks, u32 *key_type) {
  DPP_HASH_TBL_ID_INFO_T *attr = nullptr;
  if (u32 rc = dpp_hash_get_array_ptr(dev_id, &attr)) return se_diag::call_fail(line, func, "dpp_hash_get_array_ptr", dev_id, rc);
  if (attr == nullptr) return se_diag::null_point(line, func, dev_id);
  const DPP_HASH_TBL_ID_INFO_T &a = attr[(hash_id << 5) + tbl_id];
  *ks = a.key_size;
  if (key_type) *key_type = a.key_type;
  return dpp_comm::check_dev_index(DPP_MODULE_PATH, line, func, dev_id, *ks, 1, kKeyMax);
}

u32 read_row(const char *func, u32 dev_id, u32 addr, u32 w[16]) {
  const u32 rc = dpp_se_alg_read(dev_id, addr, w);
  return rc != 0 ? se_diag::call_fail(__LINE__, func, "dpp_se_alg_ind_read", dev_id, rc) : 0;
}

// Search and DTB search share the key bytes (the first key_size bytes of the
// twelve words, big-endian) and the result lines.
void print_search(u32 rc, const u8 *rst, const u8 *key, u32 ks, u32 srh_mode) {
  if (rc == 0) {
    PLIX_COMM_PRINT("Hash search success.\n");
    PLIX_COMM_PRINT("Hash srh rst = \n");
    for (u32 i = 0; i < DPP_HASH_RST_BUF; ++i) PLIX_COMM_PRINT("%02x ", rst[i]);
    PLIX_COMM_PRINT("\n");
  } else {
    PLIX_COMM_PRINT("Hash srh key byte size[%d], data: 0x", static_cast<int>(ks));
    for (u32 i = 0; i < ks; ++i) PLIX_COMM_PRINT("%02x", key[i]);
    PLIX_COMM_PRINT("\n");
    PLIX_COMM_PRINT("Hash search fail.\n");
  }
  PLIX_COMM_PRINT("Hash search key in %s .\n", srh_mode == 1 ? "SOFT" : "HDW");
}

void print_ddr_block(u32 hash_id, u32 bulk_id, const BulkCfg &c, const char *poly_fmt) {
  PLIX_COMM_PRINT("|==The hash[%d] bulk[%d] DDR cfg============ \n", static_cast<int>(hash_id), static_cast<int>(bulk_id));
  PLIX_COMM_PRINT("|-DDR enable flag(1-en 0-dis)         :%d\n", static_cast<int>(c.ddr_en));
  PLIX_COMM_PRINT("|-DDR width mode(0-256 1-512)         :%d\n", static_cast<int>((c.width_flags >> bulk_id) & 1));
  PLIX_COMM_PRINT("|-ecc_en(0:dis, 1:en)                 :%d\n", static_cast<int>(c.ecc_en));
  PLIX_COMM_PRINT("|-base_addr                           :0x%x\n", c.baddr);
  PLIX_COMM_PRINT("|-depth(by width_mode)                :0x%x\n", c.depth);
  PLIX_COMM_PRINT(poly_fmt, c.poly);
}

// Checks and the DDR block both configuration prints begin with.
u32 cfg_head(const char *func, u32 dev_id, u32 hash_id, u32 bulk_id, const char *poly_fmt) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  DPP_CHK_RANGE_F(func, dev_id, hash_id, 0, 3);
  DPP_CHK_RANGE_F(func, dev_id, bulk_id, 0, 7);
  BulkCfg c;
  if (u32 rc = bulk_cfg(func, dev_id, hash_id, bulk_id, &c, false)) return rc;
  print_ddr_block(hash_id, bulk_id, c, poly_fmt);
  return 0;
}

void print_list(const u32 *v, u32 n) {
  for (u32 i = 0; i < n; ++i) PLIX_COMM_PRINT("%d ", static_cast<int>(v[i]));
}

}  // namespace

extern "C" {

// Stages key words 6..11 for the DDR, ZCAM, search and DTB commands; they stay until the next call
// overwrites them.
void diag_dpp_se_hash_key_data(u32 input0, u32 input1, u32 input2, u32 input3, u32 input4, u32 input5) {
  std::lock_guard lk(se_diag::stage_mu());
  const u32 w[6] = {input0, input1, input2, input3, input4, input5};
  std::memcpy(g_diag_hash_key_value, w, sizeof w);
}

u32 diag_dpp_se_hash_ddr4_item_prt(u32 dev_id, u32 hash_id, u32 table_id, u32 input0, u32 input1, u32 input2,
                                   u32 input3, u32 input4, u32 input5) {
  SE_DEV_CHK();
  SE_CHK(hash_id, 0, 3);
  table_id &= 0xFF;
  SE_CHK(table_id, 0, 31);
  // Four table ids share a bulk, so table 13 is in bulk 3.
  const u32 bulk = (table_id >> 2) & 7;
  BulkCfg c;
  if (u32 rc = bulk_cfg(__func__, dev_id, hash_id, bulk, &c, true)) return rc;
  if (c.ddr_en == 0) {
    PLIX_COMM_PRINT("NO DDR EN !\n");
    return 0;
  }
  u32 ks = 0;
  if (u32 rc = key_size_of(__func__, __LINE__, dev_id, hash_id, table_id, &ks, nullptr)) return rc;
  const u32 in[6] = {input0, input1, input2, input3, input4, input5};
  u32 w[12];
  key_words(in, w);
  u8 key[DPP_HASH_KEY_BUF] = {};
  se_diag::words_to_be(w, 12, key);
  // The table id byte follows the key and is part of the CRC input, which is ks + 1 bytes.
  key[ks] = static_cast<u8>(table_id);
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "table_id = %d\n", static_cast<int>(table_id));
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "actul_key_by_size = %d\n", static_cast<int>(ks));
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "key = ");
  for (u32 i = 0; i <= ks; ++i) PLIX_COMM_TRACE_DEV_INFO(dev_id, "0x%02X ", key[i]);
  PLIX_COMM_TRACE_INFO("\n");
  const u32 crc = dpp_crc32_calc(key, ks + 1, c.poly);
  // The row is the CRC modulo the depth. With depth 0x40000 and CRC 0x12345678, the item is
  // 0x5678.
  const u32 item = crc % c.depth;
  PLIX_COMM_PRINT("hash_blk_depth = 0x%x\n", c.depth);
  PLIX_COMM_PRINT("hash ddr arg = 0x%x.crc_value = 0x%x. item_index = 0x%x\n", c.poly, crc, item);
  // Width flag bit bulk set means a 512-bit row read, and clear means a 256-bit read.
  if ((c.width_flags >> bulk) & 1) diag_dpp_se_smmu1_dir_tbl_data_rd512(dev_id, c.baddr, item);
  else diag_dpp_se_smmu1_dir_tbl_data_rd256(dev_id, c.baddr, item);
  return 0;
}

u32 diag_dpp_se_hash_zcam_item_prt(u32 dev_id, u32 hash_id, u32 table_id, u32 zcell_idx, u32 input0, u32 input1,
                                   u32 input2, u32 input3, u32 input4, u32 input5) {
  SE_DEV_CHK();
  SE_CHK(hash_id, 0, 3);
  table_id &= 0xFF;
  SE_CHK(table_id, 0, 31);
  SE_CHK(zcell_idx, 0, 127);
  u32 ks = 0;
  if (u32 rc = key_size_of(__func__, __LINE__, dev_id, hash_id, table_id, &ks, nullptr)) return rc;
  // The table id goes into byte key_size of the words as the host holds them
  // (low byte first), before each word is turned big-endian: it lands at the
  // mirrored position of its word. One spare word keeps a 48-byte key's id
  // inside the area.
  const u32 in[6] = {input0, input1, input2, input3, input4, input5};
  u32 w[13] = {};
  key_words(in, w);
  // With ks 10, the id replaces bits 16..23 of word 2, over what the staged or command word held
  // there.
  const u32 shift = 8 * (ks % 4);
  w[ks / 4] = (w[ks / 4] & ~(0xFFu << shift)) | table_id << shift;
  u8 area[sizeof w];
  se_diag::words_to_be(w, 13, area);
  // Four zcells make a zblock, so zcell 37 is in zblock 9 and uses polynomial 1.
  const u32 zblock = (zcell_idx >> 2) & 0x1F;
  const u16 crc16 = dpp_crc16_calc(area, ks + 1, kCrc16Poly[zblock % 8]);
  // The CRC16 is shifted right by the zcell's low two bits and cut to 9 bits, one of the 512 rows
  // of a zcell.
  const u32 item = (static_cast<u32>(crc16) >> (zcell_idx & 3)) & 0x1FF;
  const u32 addr = se_diag::kZcellBase | ((zcell_idx << 9) & 0xFFFF) | item;
  PLIX_COMM_PRINT("zcell_idx = %d\n", static_cast<int>(zcell_idx));
  PLIX_COMM_PRINT("zblock_id = %d\n", static_cast<int>(zblock));
  PLIX_COMM_PRINT("crc16_value = 0x%x\n", crc16);
  PLIX_COMM_PRINT("item_idx = 0x%x\n", item);
  PLIX_COMM_PRINT("zcell_addr = 0x%x\n", addr);
  u32 row[16];
  if (u32 rc = read_row(__func__, dev_id, addr, row)) return rc;
  PLIX_COMM_PRINT("\n>>>>>>>zcell_addr[0x%08x] value:\n", addr);
  se_diag::print_row16(row);
  for (u32 r = 0; r < 4; ++r) {
    // The four zregs of the zcell's zblock are dumped after the row; a failed read stops the dump
    // and returns its code.
    if (u32 rc = read_row(__func__, dev_id, se_diag::zreg_addr(zblock, r), row)) return rc;
    PLIX_COMM_PRINT("\n>>>>>>>zreg[%d] value:\n", static_cast<int>(r));
    se_diag::print_row16(row);
  }
  return 0;
}

// Stages key bytes 0..31 as big-endian words, and pre_1 adds bytes 32..47; insert512 copies the
// first key_size bytes of these.
u32 diag_dpp_se_hash_insert512_pre(u32 key0, u32 key1, u32 key2, u32 key3, u32 key4, u32 key5, u32 key6, u32 key7) {
  const u32 w[8] = {key0, key1, key2, key3, key4, key5, key6, key7};
  std::lock_guard lk(se_diag::stage_mu());
  se_diag::words_to_be(w, 8, reinterpret_cast<u8 *>(g_diag_dpp_se_hash_item));
  return 0;
}

u32 diag_dpp_se_hash_insert512_pre_1(u32 key8, u32 key9, u32 key10, u32 key11) {
  const u32 w[4] = {key8, key9, key10, key11};
  std::lock_guard lk(se_diag::stage_mu());
  se_diag::words_to_be(w, 4, reinterpret_cast<u8 *>(g_diag_dpp_se_hash_item + 8));
  return 0;
}

u32 diag_dpp_se_hash_insert512(u32 dev_id, u32 hash_id, u32 tbl_id, u32 rst0, u32 rst1, u32 rst2, u32 rst3,
                               u32 rst4, u32 rst5, u32 rst6, u32 rst7) {
  SE_DEV_CHK();
  SE_CHK(hash_id, 0, 3);
  SE_CHK(tbl_id, 0, 31);
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_hash_se_cfg_point_get", dpp_hash_se_cfg_point_get(dev_id, &se_cfg));
  u32 ks = 0, key_type = 0;
  if (u32 rc = key_size_of(__func__, __LINE__, dev_id, hash_id, tbl_id, &ks, &key_type)) return rc;
  u8 key[DPP_HASH_KEY_BUF] = {}, rst[DPP_HASH_RST_BUF] = {};
  // Header byte: bit 7 set, key_type in bits 5..6, tbl_id in bits 0..4; key_type 1 with table 3
  // gives 0xA3. The staged key follows it from byte 1.
  key[0] = static_cast<u8>(0x80 | (key_type & 3) << 5 | (tbl_id & 0x1F));
  {
    std::lock_guard lk(se_diag::stage_mu());
    std::memcpy(key + 1, g_diag_dpp_se_hash_item, ks);
  }
  const u32 r[8] = {rst0, rst1, rst2, rst3, rst4, rst5, rst6, rst7};
  se_diag::words_to_be(r, 8, rst);
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "test actu_key_size is [%d]\n", static_cast<int>(ks));
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "test entry.p_key is:");
  for (u8 b : key) PLIX_COMM_TRACE_DEV_INFO(dev_id, "0x%x ", b);
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "\n");
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "test entry.p_rst is:");
  for (u8 b : rst) PLIX_COMM_TRACE_DEV_INFO(dev_id, "0x%x ", b);
  PLIX_COMM_TRACE_DEV_INFO(dev_id, "\n");
  DPP_HASH_ENTRY_T entry{key, rst};
  const u32 rc = dpp_hash_insert(se_cfg, hash_id, &entry);
  // Table-full and item-update codes are logged and still returned to the caller.
  if (rc == DPP_HASH_RC_TBL_FULL) PLIX_COMM_TRACE_DEV_ERROR(dev_id, "table is full!\n");
  else if (rc == DPP_HASH_RC_ITEM_UPDATE) PLIX_COMM_PRINT("item is update.\n");
  return rc;
}

u32 diag_dpp_se_hash_search(u32 dev_id, u32 hash_id, u32 tbl_id, u32 input0, u32 input1, u32 input2, u32 input3,
                            u32 input4, u32 input5, u32 hw_flag) {
  SE_DEV_CHK();
  SE_CHK(hash_id, 0, 3);
  SE_CHK(tbl_id, 0, 31);
  u32 ks = 0, key_type = 0;
  if (u32 rc = key_size_of(__func__, __LINE__, dev_id, hash_id, tbl_id, &ks, &key_type)) return rc;
  DPP_SE_CFG_T *se_cfg = nullptr;
  if (u32 rc = dpp_hash_se_cfg_point_get(dev_id, &se_cfg))
    return se_diag::obq_fail(__LINE__, __func__, "dpp_hash_se_cfg_point_get", dev_id, rc);
  const u32 in[6] = {input0, input1, input2, input3, input4, input5};
  u32 w[12];
  key_words(in, w);
  u8 bytes[kKeyMax], key[DPP_HASH_KEY_BUF] = {}, rst[DPP_HASH_RST_BUF] = {};
  se_diag::words_to_be(w, 12, bytes);
  key[0] = static_cast<u8>(0x80 | (key_type & 3) << 5 | (tbl_id & 0x1F));
  // Here the key is right-aligned: its ks bytes end the buffer, after the header in byte 0 and a
  // zero gap.
  std::memcpy(key + DPP_HASH_KEY_BUF - ks, bytes, ks);
  // hw_flag 0 searches software (mode 1); any other value searches hardware (mode 2).
  const u32 srh_mode = hw_flag == 0 ? 1 : 2;
  PLIX_COMM_PRINT("p_se_cfg %lld hash_id %d srh_mode %d .\n", static_cast<long long>(reinterpret_cast<intptr_t>(se_cfg)),
                  static_cast<int>(hash_id), static_cast<int>(srh_mode));
  DPP_HASH_ENTRY_T entry{key, rst};
  u32 found = 0;
  const u32 rc = dpp_hash_search(se_cfg, hash_id, &entry, &found, srh_mode);
  print_search(rc, rst, key + DPP_HASH_KEY_BUF - ks, ks, srh_mode);
  return rc;
}

u32 diag_dpp_dtb_se_hash_get(u32 dev_id, u32 sdt_no, u32 queue_id, u32 input0, u32 input1, u32 input2, u32 input3,
                             u32 input4, u32 input5, u32 hw_flag) {
  SE_DEV_CHK();
  u32 rec[DPP_SDT_REC_WORDS] = {};
  SE_CALL("dpp_soft_sdt_tbl_get", dpp_soft_sdt_tbl_get(dev_id, sdt_no, rec));
  // The hash id and table id come from words 1 and 4 of the SDT record and are range-checked like
  // command arguments.
  const u32 hash_id = rec[1], tbl_id = rec[4];
  SE_CHK(hash_id, 0, 3);
  SE_CHK(tbl_id, 0, 31);
  u32 ks = 0;
  if (u32 rc = key_size_of(__func__, __LINE__, dev_id, hash_id, tbl_id, &ks, nullptr)) return rc;
  const u32 in[6] = {input0, input1, input2, input3, input4, input5};
  u32 w[12];
  key_words(in, w);
  u8 key[DPP_HASH_KEY_BUF] = {}, rst[DPP_HASH_RST_BUF] = {};
  // Unlike the direct search, the key starts at byte 0 with no header byte, and everything after
  // ks bytes is zeroed.
  se_diag::words_to_be(w, 12, key);
  std::memset(key + ks, 0, sizeof key - ks);
  const u32 srh_mode = hw_flag == 0 ? 1 : 2;
  DPP_HASH_ENTRY_T entry{key, rst};
  DPP_DTB_HASH_REQ_T req{sdt_no, &entry};
  const u32 rc = dpp_dtb_entry_get(dev_id, queue_id, &req, srh_mode);
  print_search(rc, rst, key, ks, srh_mode);
  return rc;
}

u32 diag_dpp_se_hash_cfg_prt(u32 dev_id, u32 hash_id, u32 bulk_id) {
  if (u32 rc = cfg_head(__func__, dev_id, hash_id, bulk_id, "|-crc_poly                            :0x%08X\n\n")) return rc;
  PLIX_COMM_PRINT("|==The hash[%d] bulk[%d] cpy info============ \n", static_cast<int>(hash_id), static_cast<int>(bulk_id));
  PLIX_COMM_PRINT("\n");
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  SE_NULL_CHK(se_cfg);
  // The fun slot is indexed by hash_id and must be in use, carry the same id, have a control block
  // and be of type 1 before its block is read.
  const DPP_SE_FUN_T &f = se_cfg->fun[hash_id];
  if (f.is_used == 0) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],is_used Fun_id[%u] is invalid,(p_func_id)->is_used is [%d]", DPP_SE_RC_TBL_CFG,
                          hash_id, f.is_used);
    return DPP_SE_RC_TBL_CFG;
  }
  if (f.fun_id != hash_id) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],fun_id != (id) Fun_id is invalid;p_func_id->fun_id is [%d]",
                          DPP_SE_RC_TBL_CFG, f.fun_id);
    return DPP_SE_RC_TBL_CFG;
  }
  if (f.fun_ptr == nullptr) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],fun_ptr Fun_id is invalid", DPP_SE_RC_TBL_CFG);
    return DPP_SE_RC_TBL_CFG;
  }
  if (f.type != 1) {
    PLIX_COMM_TRACE_ERROR("\n Error[0x%x],type Fun_id is invalid", DPP_SE_RC_TBL_CFG);
    return DPP_SE_RC_TBL_CFG;
  }
  const u32 *ctrl = static_cast<const u32 *>(f.fun_ptr);  // zblock count, then the zblock numbers
  // The control block holds a zblock count followed by that many zblock numbers; the count is
  // clamped to DPP_SE_ZBLK_NUM before printing.
  const u32 n = ctrl[0] < DPP_SE_ZBLK_NUM ? ctrl[0] : DPP_SE_ZBLK_NUM;
  PLIX_COMM_PRINT("|==The zlock info:%d ==\n", static_cast<int>(bulk_id));
  PLIX_COMM_PRINT("|zblock_num                         :0x%X \n", ctrl[0]);
  PLIX_COMM_PRINT("|zblock_used : ");
  print_list(ctrl + 1, n);
  PLIX_COMM_PRINT("\n\n");
  DPP_HASH_TBL_ID_INFO_T *attr = nullptr;
  SE_CALL("dpp_hash_get_array_ptr", dpp_hash_get_array_ptr(dev_id, &attr));
  SE_NULL_CHK(attr);
  // Only the four table ids of this bulk (4b..4b+3) that are initialised are printed.
  for (u32 t = 4 * bulk_id; t < 4 * bulk_id + 4; ++t) {
    const DPP_HASH_TBL_ID_INFO_T &a = attr[(hash_id << 5) + t];
    if (a.is_init != 1) continue;
    PLIX_COMM_PRINT("|==The tbl_id[%d] info==\n", static_cast<int>(t));
    PLIX_COMM_PRINT("|p_tbl_id_info->is_init              :%d\n", a.is_init);
    PLIX_COMM_PRINT("|p_tbl_id_info->key_size             :%d\n", static_cast<int>(a.key_size));
    PLIX_COMM_PRINT("|p_tbl_id_info->key_type             :%d\n", static_cast<int>(a.key_type));
  }
  PLIX_COMM_PRINT("|================end===========================\n");
  return 0;
}

u32 diag_dpp_se_hash_cfg_ex_prt(u32 dev_id, u32 hash_id, u32 bulk_id) {
  if (u32 rc = cfg_head(__func__, dev_id, hash_id, bulk_id, "|-crc_poly                            :0x%08x\n\n")) return rc;
  u32 zb[DPP_SE_ZBLK_NUM], nz = 0;
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z) {
    u32 serv = 0, h = 0, en = 0;
    SE_CALL("dpp_se_zblk_serv_cfg_get", dpp_se_zblk_serv_cfg_get(dev_id, z, &serv, &h, &en));
    // A zblock belongs to this hash when its service is 1, it is enabled and its hash id matches.
    if (serv == 1 && en != 0 && h == hash_id) zb[nz++] = z;
  }
  PLIX_COMM_PRINT("|==The zlock info:hash%d ==\n", static_cast<int>(hash_id));
  PLIX_COMM_PRINT("|zblock_num  :%d \n", static_cast<int>(nz));
  PLIX_COMM_PRINT("|zblock_used :");
  print_list(zb, nz);
  PLIX_COMM_PRINT("\n");
  u32 f[4] = {};
  SE_CALL("dpp_se_hash_zcam_mono_flags_get", dpp_se_hash_zcam_mono_flags_get(dev_id, &f[0], &f[1], &f[2], &f[3]));
  // The mono details are printed only when this bulk's bit is set in the hash's mono flags.
  if ((f[hash_id] >> bulk_id) & 1) {
    u32 cells[DPP_SE_ZCELL_NUM], regs[DPP_SE_ZCELL_NUM], nc = 0, nr = 0;
    for (u32 i = 0; i < nz; ++i) {
      u32 m[8] = {}, r[8] = {};
      SE_CALL("dpp_se_zcell_mono_cfg_get",
              dpp_se_zcell_mono_cfg_get(dev_id, zb[i], &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]));
      SE_CALL("dpp_se_zreg_mono_cfg_get",
              dpp_se_zreg_mono_cfg_get(dev_id, zb[i], &r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7]));
      for (u32 k = 0; k < 4; ++k) {
        // Each zblock gives four (bulk, enable) pairs for zcells and four for zregs. A match is
        // numbered 4 * zblock + k, so zblock 2, pair 1 is cell 9.
        if (m[2 * k] == bulk_id && m[2 * k + 1] != 0) cells[nc++] = 4 * zb[i] + k;
        if (r[2 * k] == bulk_id && r[2 * k + 1] != 0) regs[nr++] = 4 * zb[i] + k;
      }
    }
    PLIX_COMM_PRINT("\n|==The mono info:hash%d bulk%d\n", static_cast<int>(hash_id), static_cast<int>(bulk_id));
    PLIX_COMM_PRINT("|mono_zcell[%d]==", static_cast<int>(nc));
    print_list(cells, nc);
    PLIX_COMM_PRINT("\n|mono_zreg[%d]==", static_cast<int>(nr));
    print_list(regs, nr);
    PLIX_COMM_PRINT("\n");
  }
  PLIX_COMM_PRINT("\n");
  static const char *const kNames[7] = {"hash_table_width", "key_size", "rsp_mode", "learn_en",
                                        "keep_alive", "keep_alive_baddr", "hash_clutch_en"};
  static constexpr u32 kWord[7] = {2, 3, 8, 5, 6, 7, 9};
  for (u32 sdt = 0; sdt < DPP_SDT_NUM; ++sdt) {
    u32 d[2] = {}, rec[DPP_SDT_REC_WORDS] = {};
    SE_CALL("dpp_ppu_sdt_tbl_read", dpp_ppu_sdt_tbl_read(dev_id, 0, sdt, d));
    // Only SDT entries whose first word has 3 in its top three bits are parsed. They are printed
    // when word 1 matches the hash and word 4 >> 2 matches the bulk, and kWord names the record
    // word behind each label.
    if ((d[0] >> 29) != 3) continue;
    SE_CALL("dpp_sdt_tbl_data_parser", dpp_sdt_tbl_data_parser(d[0], d[1], rec));
    if (rec[1] != hash_id || (rec[4] >> 2) != bulk_id) continue;
    PLIX_COMM_PRINT("|==The sdt_no[%d] tbl_id[%d] info==\n", static_cast<int>(sdt), static_cast<int>(rec[4]));
    for (u32 k = 0; k < 7; ++k) PLIX_COMM_PRINT("|%-30s : 0x%08x\n", kNames[k], rec[kWord[k]]);
  }
  PLIX_COMM_PRINT("|================end===========================\n");
  return 0;
}

// Resets every hash: extension off, depth exponent 18 for all eight bulks, smmu1 tables cleared.
// It then sets mono flags off and each zblock to service 1, disabled, stopping at the first
// failing call.
u32 diag_dpp_se_hash_cfg_clr(u32 dev_id) {
  SE_DEV_CHK();
  for (u32 h = 0; h < DPP_HASH_NUM; ++h) {
    SE_CALL("dpp_se_hash_ext_cfg_set", dpp_se_hash_ext_cfg_set(dev_id, h, 0, 0));
    SE_CALL("dpp_se_hash_tbl_depth_set", dpp_se_hash_tbl_depth_set(dev_id, h, 18, 18, 18, 18, 18, 18, 18, 18));
    for (u32 b = 0; b < 8; ++b)
      SE_CALL("dpp_se_smmu1_hash_tbl_cfg_set", dpp_se_smmu1_hash_tbl_cfg_set(dev_id, h, b, 0, 0));
  }
  SE_CALL("dpp_se_hash_zcam_mono_flags_set", dpp_se_hash_zcam_mono_flags_set(dev_id, 0, 0, 0, 0));
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z) {
    SE_CALL("dpp_se_zcell_mono_cfg_set", dpp_se_zcell_mono_cfg_set(dev_id, z, 0, 0, 0, 0, 0, 0, 0, 0));
    SE_CALL("dpp_se_zreg_mono_cfg_set", dpp_se_zreg_mono_cfg_set(dev_id, z, 0, 0, 0, 0, 0, 0, 0, 0));
    SE_CALL("dpp_se_zblk_serv_cfg_set", dpp_se_zblk_serv_cfg_set(dev_id, z, 1, 0, 0));
  }
  return 0;
}

u32 diag_dpp_hash_zcam_clr(u32 dev_id) {
  // Clears all four zcells and four zregs of every zblock; this command makes no device check of
  // its own.
  for (u32 z = 0; z < DPP_SE_ZBLK_NUM; ++z) {
    for (u32 c = 4 * z; c < 4 * z + 4; ++c) SE_CALL("dpp_hash_zcell_clr", dpp_hash_zcell_clr(dev_id, c));
    for (u32 r = 0; r < 4; ++r) SE_CALL("dpp_hash_zreg_clr", dpp_hash_zreg_clr(dev_id, z, r));
  }
  return 0;
}

u32 diag_dpp_hash_specify_res_clr(u32 dev_id, u32 hash_id, u32 bulk_id) {
  SE_DEV_CHK();
  SE_CHK(hash_id, 0, 3);
  SE_CHK(bulk_id, 0, 7);
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  if (se_cfg == nullptr) return DIAG_SE_RC_NO_RES;
  SE_CALL("dpp_hash_specify_zcam_space_clr", dpp_hash_specify_zcam_space_clr(se_cfg, hash_id, bulk_id));
  return 0;
}

// value is passed straight to dpp_hash_show_static, and the clear below passes it to
// dpp_hash_clear_static the same way.
u32 diag_dpp_se_hash_stat_prt(u32 dev_id, u32 value) {
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  SE_NULL_CHK(se_cfg);
  return dpp_hash_show_static(se_cfg, value);
}

u32 diag_dpp_se_hash_stat_clr(u32 dev_id, u32 value) {
  DPP_SE_CFG_T *se_cfg = nullptr;
  SE_CALL("dpp_se_cfg_get", dpp_se_cfg_get(dev_id, &se_cfg));
  SE_NULL_CHK(se_cfg);
  return dpp_hash_clear_static(se_cfg, value);
}

}  // extern "C"
