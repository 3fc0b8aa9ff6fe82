// Accessors and prints of the agent's message records.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "dpp_module_comm.h"
#include "dpp_msg.h"

// Path text that null_record and the two short-length checks of the sdt prints put into their
// traces.
#define DPP_PARSEMSG_PATH "dpp/source/dev/module/dbg/dpp_parsemsg"

namespace {

// Level passed to every PLIX_COMM_TRACE_LOG call in this file.
constexpr u32 kTraceLevelLog = 8;

// Traces the null pointer with the caller's line and function and returns PLIX_PAR_CHK_POINT_NULL.
// An accessor can return that result directly, so a u32 getter given a null record returns this
// code where a field value would be.
u32 null_record(int line, const char *func) {
  PLIX_COMM_TRACE_ERROR(PLIX_COMM_NULL_FMT, DPP_PARSEMSG_PATH, line, func);
  return PLIX_PAR_CHK_POINT_NULL;
}

// Word i of a data area of len bytes; bytes beyond len read as zero, so a
// print never reads past the length its record gives.
u32 data_word(const void *data, u32 len, u32 i) {
  // The offset is computed in 64 bits so a large i cannot wrap. For example, i = 0x40000000 gives
  // 0x100000000, which is at or beyond any u32 len and reads as 0 instead of wrapping to byte 0.
  const u64 start = u64{i} * 4;
  if (start >= len) return 0;
  u32 w = 0;
  // Copies only the bytes left before len, and the rest of w stays zero. With len 6 and i 1, start
  // is 4 and two bytes are copied.
  std::memcpy(&w, static_cast<const u8 *>(data) + start, len - start >= 4 ? 4 : len - start);
  return w;
}

// Drops const so one helper serves both the body getters, which take const records, and the body
// setters.
void *body_at(const void *msg, size_t offset) {
  return const_cast<u8 *>(static_cast<const u8 *>(msg) + offset);
}

// Only msg and src are checked for null. len bytes go to msg + offset as given, so the caller's
// record buffer must hold offset + len bytes.
u32 copy_in(void *msg, size_t offset, const void *src, u32 len, int line, const char *func) {
  if (msg == nullptr || src == nullptr) return null_record(line, func);
  ic_comm_memcpy(body_at(msg, offset), src, len);
  return 0;
}

// Data words as "0x%08x " each, then a newline.
void print_words(const void *data, u32 len, u32 count) {
  // Each word goes through data_word, so count may exceed len / 4 and the extra words print as
  // zero.
  for (u32 i = 0; i < count; ++i) PLIX_COMM_PRINT("0x%08x ", data_word(data, len, i));
  PLIX_COMM_PRINT("\n");
}

// Word n of a configuration record, counted from the record's start.
u32 cfg_word(const DPP_CFG_MSG_T *msg, u32 n) {
  // Body word 0 is record word 3. An n below 3 wraps to a huge index, which data_word answers with
  // 0. n = 5 reads body bytes 8..11 if cfg_msg_len covers them.
  return data_word(msg + 1, msg->cfg_msg_len, n - 3);
}

// Logs the label, then record words first through last inclusive, one trace call each, then a
// newline.
void log_cfg_words(const DPP_CFG_MSG_T *msg, const char *label, u32 first, u32 last) {
  PLIX_COMM_TRACE_LOG(kTraceLevelLog, "%s", label);
  for (u32 n = first; n <= last; ++n) PLIX_COMM_TRACE_LOG(kTraceLevelLog, "0x%08x ", cfg_word(msg, n));
  PLIX_COMM_TRACE_LOG(kTraceLevelLog, "\n");
}

}  // namespace

// A print of a null record traces and prints nothing.
#define DPP_MSG_PRINT_GUARD(msg)    \
  do {                              \
    if ((msg) == nullptr) {         \
      null_record(__LINE__, __func__); \
      return;                       \
    }                               \
  } while (0)

// Defines an extern "C" get/set pair for one record field. The getter returns the field, and the
// setter stores value and returns 0. Both return the null-record code for a null msg.
#define DPP_MSG_ACCESSORS(rec, name, field)                                      \
  extern "C" u32 dpp_msg_get_##name(const rec *msg) {                            \
    if (msg == nullptr) return null_record(__LINE__, "dpp_msg_get_" #name);      \
    return msg->field;                                                           \
  }                                                                              \
  extern "C" u32 dpp_msg_set_##name(rec *msg, u32 value) {                       \
    if (msg == nullptr) return null_record(__LINE__, "dpp_msg_set_" #name);      \
    msg->field = value;                                                          \
    return 0;                                                                    \
  }

// The exported name and the field can differ. For example, the down_msg_type pair below reads and
// writes sub_msg_type, and down_msg_begin_flag uses is_byte_begin.
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, channel_id, channel_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, cpu_id, cpu_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, me_id, me_id)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, msg_type, msg_type)
DPP_MSG_ACCESSORS(DPP_MSG_HEAD_T, msg_len, msg_len)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_type, sub_msg_type)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_file_size, file_size)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_begin_flag, is_byte_begin)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_end_flag, is_byte_end)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_offset_addr, offset_addr)
DPP_MSG_ACCESSORS(DPP_DOWN_MSG_T, down_msg_len, msg_len)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_type, dbg_msg_type)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_value, dbg_msg_value)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_seq, dbg_msg_seq)
DPP_MSG_ACCESSORS(DPP_DBG_MSG_T, dbg_msg_len, dbg_msg_len)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_type, sub_msg_type)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_table_id, table_id)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_table_index, table_index)
DPP_MSG_ACCESSORS(DPP_SDT_MSG_T, sdt_msg_len, msg_len)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_tbl_type, tbl_type)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_operate_type, operate_type)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_key_len, key_len)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_handle, handle)
DPP_MSG_ACCESSORS(DPP_HASH_MSG_T, hash_msg_handle_len, handle_len)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_opr_arg, opr_arg)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_vpn_id, vpn_id)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_ip_mask_len, ip_mask_len)
DPP_MSG_ACCESSORS(DPP_TREE_MSG_T, tree_handle, handle)
#undef DPP_MSG_ACCESSORS

#define DPP_MSG_BODY(name, rec)                                               \
  extern "C" void *dpp_msg_get_##name(const rec *msg) {                       \
    if (msg == nullptr) {                                                     \
      null_record(__LINE__, "dpp_msg_get_" #name);                            \
      return nullptr;                                                         \
    }                                                                         \
    return body_at(msg, sizeof(rec));                                         \
  }

DPP_MSG_BODY(msg_body, DPP_MSG_HEAD_T)
DPP_MSG_BODY(down_msg_body, DPP_DOWN_MSG_T)
DPP_MSG_BODY(dbg_msg_body, DPP_DBG_MSG_T)
DPP_MSG_BODY(sdt_msg_body, DPP_SDT_MSG_T)
#undef DPP_MSG_BODY

extern "C" u32 dpp_msg_set_down_msg_body(DPP_DOWN_MSG_T *msg, const void *src, u32 len) {
  // Copies len bytes to just past the fixed down record. The record's length field is left
  // unchanged, so a caller sets it separately with dpp_msg_set_down_msg_len.
  return copy_in(msg, sizeof *msg, src, len, __LINE__, __func__);
}
extern "C" u32 dpp_msg_set_dbg_msg_body(DPP_DBG_MSG_T *msg, const void *src, u32 len) {
  // Same as the down setter, for the bytes after a debug record. dbg_msg_len is not updated here.
  return copy_in(msg, sizeof *msg, src, len, __LINE__, __func__);
}
extern "C" u32 dpp_msg_set_sdt_msg_body(DPP_SDT_MSG_T *msg, const void *src, u32 len) {
  // Same as the down setter, for the bytes after an sdt record. msg_len is not updated here.
  return copy_in(msg, sizeof *msg, src, len, __LINE__, __func__);
}
extern "C" u32 dpp_msg_set_hash_msg_key(DPP_HASH_MSG_T *msg, const void *src) {
  // Always copies exactly sizeof hash_key bytes, so src must hold that many.
  return copy_in(msg, offsetof(DPP_HASH_MSG_T, hash_key), src, sizeof msg->hash_key, __LINE__, __func__);
}
extern "C" u32 dpp_msg_set_tree_ip_addr(DPP_TREE_MSG_T *msg, const void *src) {
  // Always copies exactly sizeof ip_addr bytes into the record, so src must hold that many.
  return copy_in(msg, offsetof(DPP_TREE_MSG_T, ip_addr), src, sizeof msg->ip_addr, __LINE__, __func__);
}
extern "C" u32 dpp_msg_get_hash_msg_key(const DPP_HASH_MSG_T *msg, void *out) {
  // Both pointers are checked. out receives sizeof hash_key bytes.
  if (msg == nullptr || out == nullptr) return null_record(__LINE__, __func__);
  ic_comm_memcpy(out, msg->hash_key, sizeof msg->hash_key);
  return 0;
}
extern "C" u32 dpp_msg_get_tree_ip_addr(const DPP_TREE_MSG_T *msg, void *out) {
  if (msg == nullptr || out == nullptr) return null_record(__LINE__, __func__);
  ic_comm_memcpy(out, msg->ip_addr, sizeof msg->ip_addr);
  return 0;
}

// Prints only the fixed fields. The body after the record is not printed.
extern "C" void dpp_msg_print_msg_down(const DPP_DOWN_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("p_down_msg->sub_msg_type : 0x%x \n", msg->sub_msg_type);
  PLIX_COMM_PRINT("p_down_msg->file_size   : 0x%x \n", msg->file_size);
  PLIX_COMM_PRINT("p_down_msg->is_byte_begin: 0x%x \n", msg->is_byte_begin);
  PLIX_COMM_PRINT("p_down_msg->is_byte_end  : 0x%x \n", msg->is_byte_end);
  PLIX_COMM_PRINT("p_down_msg->offset_addr : 0x%x \n", msg->offset_addr);
  PLIX_COMM_PRINT("p_down_msg->msg_len     : 0x%x \n", msg->msg_len);
}

extern "C" void dpp_msg_print_msg_dbg(const DPP_DBG_MSG_T *msg, u32 raw) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("p_dbg_msg->dbg_msg_type : 0x%x \n", msg->dbg_msg_type);
  PLIX_COMM_PRINT("p_dbg_msg->dbg_msg_value: 0x%x \n", msg->dbg_msg_value);
  PLIX_COMM_PRINT("p_dbg_msg->dbg_msg_len  : 0x%x \n", msg->dbg_msg_len);
  PLIX_COMM_PRINT("p_dbg_msg->dbg_msg_seq  : 0x%x \n", msg->dbg_msg_seq);
  PLIX_COMM_PRINT("p_dbg_msg->dbg_msg_body : ");
  // Caps the printed body at 1024 bytes, which is at most 256 words.
  const u32 len = msg->dbg_msg_len > 1024 ? 1024 : msg->dbg_msg_len;
  // Rounds up to whole words. len 10 gives 2 + 1 = 3 words, and the last word carries two bytes,
  // the rest zero.
  const u32 count = len / 4 + (len % 4 != 0 ? 1 : 0);
  const void *data = msg + 1;
  // Only type 11 with raw equal to 0 is decoded through dpp_msg_intr_pc_parser. Any non-zero raw
  // prints the plain words.
  if (raw == 0 && msg->dbg_msg_type == 11) {
    // A table shorter than its full size reads as zeros past its length.
    u32 table[DPP_DBG_PC_TABLE_WORDS];
    // A body shorter than the table reads as zero past len, so the parser always sees a full
    // table.
    for (u32 i = 0; i < DPP_DBG_PC_TABLE_WORDS; ++i) table[i] = data_word(data, len, i);
    u32 cluster = 0, me = 0, pc = 0;
    dpp_msg_intr_pc_parser(0, table, &cluster, &me, &pc);
    // Prints word 0, the word of the chosen cluster and the found pc, and returns without the
    // plain word dump.
    PLIX_COMM_PRINT("0x%08x 0x%08x 0x%08x \n", table[0], table[1 + cluster], pc);
    return;
  }
  print_words(data, len, count);
}

extern "C" void dpp_msg_sdt_msg_print(const DPP_SDT_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("pstSdtMsg->sub_msg_type : 0x%x \n", msg->sub_msg_type);
  PLIX_COMM_PRINT("pstSdtMsg->table_id    : 0x%x \n", msg->table_id);
  PLIX_COMM_PRINT("pstSdtMsg->table_index : 0x%x \n", msg->table_index);
  PLIX_COMM_PRINT("pstSdtMsg->msg_len     : 0x%x \n", msg->msg_len);
  PLIX_COMM_PRINT("pstSdtMsg->msg_body    : ");
  // msg_len counts the whole record, fixed part included. A smaller value has no body, so an error
  // line (msg_len / 4 and a fixed 4) is printed instead.
  if (msg->msg_len < sizeof *msg) {
    PLIX_COMM_PRINT("OBQ %s:%d[Error:VALUE[val0=0x%x] INVALID] [val1=0x%x] ! FUNCTION :%s !\n", DPP_PARSEMSG_PATH,
                    __LINE__, msg->msg_len / 4, 4u, __func__);
    return;
  }
  const u32 len = msg->msg_len - static_cast<u32>(sizeof *msg);
  // The body is msg_len minus the fixed record. The extra word is decided by msg_len % 4, and any
  // word beyond len prints as zero.
  print_words(msg + 1, len, len / 4 + (msg->msg_len % 4 != 0 ? 1 : 0));
}

extern "C" void dpp_msg_sdt_msg_print_file(const DPP_SDT_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  if (msg->msg_len < sizeof *msg) {
    PLIX_COMM_TRACE_LOG(kTraceLevelLog, "OBQ %s:%d[Error:VALUE[val0=0x%x] INVALID] [val1=0x%x] ! FUNCTION :%s !\n",
                        DPP_PARSEMSG_PATH, __LINE__, msg->msg_len / 4, 4u, __func__);
    return;
  }
  const u32 len = msg->msg_len - static_cast<u32>(sizeof *msg);
  // Only whole words are logged here. A body of 10 bytes gives n = 2, and its last two bytes are
  // not logged.
  const u32 n = len / 4;
  const void *data = msg + 1;
  // Sub-type 0 logs the table id and the words. 2 logs the id only. 3 and 5 log id, index, word
  // count and the words. 1 and 4 log nothing, and any other value gets a debug trace.
  switch (msg->sub_msg_type) {
    case 0:
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "sdt_add 0x%x ", msg->table_id);
      for (u32 i = 0; i < n; ++i) PLIX_COMM_TRACE_LOG(kTraceLevelLog, "0x%08x ", data_word(data, len, i));
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "\n");
      break;
    case 2:
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "sdt_del 0x%x \n", msg->table_id);
      break;
    case 3:
    case 5:
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, msg->sub_msg_type == 3 ? "table_add 0x%x 0x%x 0x%x " : "table_del 0x%x 0x%x 0x%x ",
                          msg->table_id, msg->table_index, n);
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "0x");
      // No separators, so the words after "0x" read as one hex number. For example, words 0x1 and
      // 0x2 log as 0x0000000100000002.
      for (u32 i = 0; i < n; ++i) PLIX_COMM_TRACE_LOG(kTraceLevelLog, "%08x", data_word(data, len, i));
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "\n");
      break;
    case 1:
    case 4:
      break;
    default:
      PLIX_COMM_TRACE_DEBUG("Error: dpp_msg_sdt_msg_print_file Invalid Sub Message Type %d! \n",
                            static_cast<int>(msg->sub_msg_type));
      break;
  }
}

// "%8x" pads the key words with spaces rather than zeros. The first word alone carries the 0x
// prefix.
extern "C" void dpp_msg_hash_msg_print(const DPP_HASH_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("psdtHashMsg->tbl_type     : 0x%x \n", msg->tbl_type);
  PLIX_COMM_PRINT("psdtHashMsg->operate_type : 0x%x \n", msg->operate_type);
  PLIX_COMM_PRINT("psdtHashMsg->hash_key     : 0x%8x", msg->hash_key[0]);
  // Prints the remaining DPP_HASH_KEY_WORDS - 1 key words on the same line.
  for (u32 i = 1; i < DPP_HASH_KEY_WORDS; ++i) PLIX_COMM_PRINT(" %8x", msg->hash_key[i]);
  PLIX_COMM_PRINT("\n");
  PLIX_COMM_PRINT("psdtHashMsg->key_len      : 0x%x \n", msg->key_len);
  PLIX_COMM_PRINT("psdtHashMsg->handle      : 0x%x \n", msg->handle);
  PLIX_COMM_PRINT("psdtHashMsg->handle_len   : 0x%x \n", msg->handle_len);
  PLIX_COMM_PRINT("\n");
}

extern "C" void dpp_msg_tree_msg_print(const DPP_TREE_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("psdtTreeMsg->opr_arg     : 0x%x \n", msg->opr_arg);
  PLIX_COMM_PRINT("psdtTreeMsg->ip_addr     : 0x%8x", msg->ip_addr[0]);
  PLIX_COMM_PRINT(" %8x", msg->ip_addr[1]);
  PLIX_COMM_PRINT(" %8x", msg->ip_addr[2]);
  PLIX_COMM_PRINT(" %8x \n", msg->ip_addr[3]);
  PLIX_COMM_PRINT("psdtTreeMsg->vpn_id      : 0x%x \n", msg->vpn_id);
  PLIX_COMM_PRINT("psdtTreeMsg->ip_mask_len  : 0x%x \n", msg->ip_mask_len);
  PLIX_COMM_PRINT("psdtTreeMsg->handle     : 0x%x \n", msg->handle);
  PLIX_COMM_PRINT("\n");
}

extern "C" void dpp_msg_config_msg_print(const DPP_CFG_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  PLIX_COMM_PRINT("pstCfgMsg->cfg_msg_type  : 0x%x \n", msg->cfg_msg_type);
  PLIX_COMM_PRINT("pstCfgMsg->cfg_msg_index : 0x%x \n", msg->cfg_msg_index);
  PLIX_COMM_PRINT("pstSdtMsg->cfg_msg_len   : 0x%x \n", msg->cfg_msg_len);
  PLIX_COMM_PRINT("pstSdtMsg->cfg_msg_body  : ");
  // Prints only whole words, with no round-up unlike the debug print, so cfg_msg_len 10 prints two
  // words.
  print_words(msg + 1, msg->cfg_msg_len, msg->cfg_msg_len / 4);
}

extern "C" void dpp_msg_config_msg_print_file(const DPP_CFG_MSG_T *msg) {
  DPP_MSG_PRINT_GUARD(msg);
  // cfg_msg_index appears as the port number in the type 1 and 2 logs.
  const u32 port = msg->cfg_msg_index;
  switch (msg->cfg_msg_type) {
    case 0:
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "glbcsr_cfg_set ");
      // Record words 3 and 4 are the first two body words.
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "slot_num set 0x%x\n", cfg_word(msg, 3));
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "sa_mode  set 0x%x\n", cfg_word(msg, 4));
      // Each group below names a run of record words. For example, analogport_en is record words
      // 5..8, which is body words 2..5.
      log_cfg_words(msg, "analogport_en set ", 5, 8);
      log_cfg_words(msg, "tpid set ", 9, 16);
      log_cfg_words(msg, "hdlc_cfg set ", 17, 20);
      log_cfg_words(msg, "length_check set ", 21, 24);
      log_cfg_words(msg, "udf_L3type set ", 25, 32);
      log_cfg_words(msg, "udf_L4type set ", 33, 43);
      log_cfg_words(msg, "mcode_glbal_cfg set ", 44, 47);
      break;
    case 1: {
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "port %d port_enable set 0x%x\n", static_cast<int>(port), cfg_word(msg, 3));
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "port %d tdm_enable set 0x%x\n", static_cast<int>(port), cfg_word(msg, 4));
      PLIX_COMM_TRACE_LOG(kTraceLevelLog, "port %d flowcontrol_set set 0x%x\n", static_cast<int>(port),
                          cfg_word(msg, 5));
      // snprintf truncates a label longer than 47 characters instead of writing past the buffer.
      char label[48];
      std::snprintf(label, sizeof label, "phyport_tbl1_set %d ", static_cast<int>(port));
      log_cfg_words(msg, label, 6, 13);
      std::snprintf(label, sizeof label, "portprofile %d  set", static_cast<int>(port));
      log_cfg_words(msg, label, 14, 17);
      break;
    }
    case 2: {
      char label[48];
      std::snprintf(label, sizeof label, "icutcam_set %d ", static_cast<int>(port));
      // Whole body words only. cfg_msg_len 10 gives n = 2, so record words 3..4 are logged.
      const u32 n = msg->cfg_msg_len / 4;
      // With no whole word, only the label is logged.
      if (n == 0) {
        PLIX_COMM_TRACE_LOG(kTraceLevelLog, "%s\n", label);
      } else {
        log_cfg_words(msg, label, 3, 3 + n - 1);
      }
      break;
    }
    default:
      // The fixed code 0x301 and the unknown type go to the error trace. Nothing is logged for the
      // record.
      PLIX_COMM_TRACE_ERROR("ErrorCode[0x%08x]: Conifg receive invalid sub msg type [%d].\n", 0x301u,
                            static_cast<int>(msg->cfg_msg_type));
      break;
  }
}

// The first argument is ignored. The cluster is the lowest clear bit of table[0], the me is the
// lowest clear bit of table[1 + cluster], and pc is table[7 + 8 * cluster + me]. The table must
// reach that index.
extern "C" u32 dpp_msg_intr_pc_parser(u32 /*unused*/, const u32 *table, u32 *cluster_id, u32 *me_id, u32 *pc) {
  if (table == nullptr || cluster_id == nullptr || me_id == nullptr || pc == nullptr)
    return null_record(__LINE__, __func__);
  // Both stay 0 when table[0] is 0xFF or when no clear bit is found within the cluster or me
  // count.
  u32 cluster = 0, me = 0;
  if (table[0] != 0xFF) {
    for (u32 c = 0; c < DPP_PPU_CLUSTER_NUM; ++c) {
      // For example, table[0] = 0x03 has bits 0 and 1 set, so cluster is 2. Then table[3] = 0x01
      // gives me 1 and pc = table[24].
      if ((table[0] & (1u << c)) == 0) {
        cluster = c;
        break;
      }
    }
    for (u32 m = 0; m < DPP_PPU_ME_NUM; ++m) {
      if ((table[1 + cluster] & (1u << m)) == 0) {
        me = m;
        break;
      }
    }
  }
  *cluster_id = cluster;
  *me_id = me;
  *pc = table[7 + 8 * cluster + me];
  return 0;
}
