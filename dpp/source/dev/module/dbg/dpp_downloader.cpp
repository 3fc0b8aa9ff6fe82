// Download state and message server, chunk parser with the trailer records,
// instruction-memory rows, the simulator channel buffer and the chip row load.
#include <cstdio>
#include <cstring>

#include "dpp_dbg_internal.h"

// Every trace and failure report in this file passes P as the file name.
#define P DPP_DOWNLOAD_PATH

using dpp_comm::call_fail;

// On chip devices, instructions whose pc is below this count are written, those from it up to
// kSkipLastPc are skipped with only next_pc advanced, and those above kSkipLastPc are written
// again; reset_state puts it back to DPP_PPU_INSTR_NUM.
u32 g_mcode_download_num = DPP_PPU_INSTR_NUM;
// When 0, dpp_download_present returns at once and prints nothing.
u32 g_mcode_download_present_en = 1;

namespace {

// Device ids are masked with 0xF before indexing, so ids that differ only above the low four bits
// share one slot.
constexpr u32 kDevSlots = 16;
// Four head words plus 64 instruction words, which is 32 high/low pairs; the buffer counts as full
// at 68 and is sent then.
constexpr u32 kBuffWords = 68;
constexpr u32 kBuffHeadWords = 4;
// Command words for word 0 of the buffer head: the start command rides on the first simulated
// instruction after a begin, and the end command is put in at load_end.
constexpr u32 kCmdStart = 14;
constexpr u32 kCmdEnd = 15;
// When a simulated instruction reaches this pc, the pending buffer is flushed first, so that
// instruction opens a fresh buffer whose head carries this pc.
constexpr u32 kSimFlushPc = 32704;
// 32663 & 3 is 3, so the chip pcs written again after the skipped range start on a row boundary at
// 32664.
constexpr u32 kSkipLastPc = 32663;
constexpr u32 kChannelAddr = 0xFFFFFFFCu;
constexpr u32 kRdyMaxWaits = 100;
// The version record goes to UDF entry 10; features 0..5 go two per entry to entries 11..13, each
// feature taking two words.
constexpr u32 kUdfVersion = 10;
constexpr u32 kUdfFeature = 11;
// A flow TCAM entry is one index word, two five-word halves and one result word: 1 + 5 + 5 + 1 =
// 12.
constexpr u32 kTcamWords = 12;

// Each tag must match a whole word; dup and port-flow tags carry one payload word, version and
// feature tags three, and a flow TCAM tag carries kTcamWords.
constexpr u32 kTagDup = 0xCCCCCCCCu;
constexpr u32 kTagPortFlow = 0xBBBBBBBBu;
constexpr u32 kTagVersion = 0xAAAAAAAAu;
constexpr u32 kTagFeature = 0xEEEEEEEEu;
constexpr u32 kTagFlowTcam = 0xDDDDDDDDu;

// One download record per device slot, indexed only through info_of.
DPP_DOWNLOAD_INFO_T g_download_Info[kDevSlots];

// Per device slot, what the download record has no field for: the chip's
// debug mode was switched on for this download and not yet off; a flow TCAM
// tag's entry continues in the next chunk (also when none of its words came
// with the tag); the first failure since the begin that left instructions or
// trailer records off the device (code and the step that gave it, 0 when
// none). Later chunks still load, but the image is not whole: its end fails.
struct SlotState {
  bool debug_open;
  bool tcam_open;
  u32 lost_rc;
  // Both callers of note_loss pass __func__, so this points at a name that lives for the whole
  // program.
  const char *lost_step;
};
// Cleared in load_begin (loss fields only) and in reset_state.
SlotState g_slot_state[kDevSlots];

// Channel buffer of simulated devices, one for the program.
struct DownloadBuff {
  // Number of filled words; words 0..3 are the head (command, 0, pc, 0) and the instruction pairs
  // follow.
  u32 count;
  u32 words[kBuffWords];
};
DownloadBuff g_download_buff;
// Set by a begin on a simulated device; the next simulated instruction takes kCmdStart into its
// head and clears it.
u32 g_start_flag;

DPP_DOWNLOAD_INFO_T &info_of(u32 dev_id) { return g_download_Info[dev_id & 0xFu]; }
SlotState &slot_state(u32 dev_id) { return g_slot_state[dev_id & 0xFu]; }

// Types 0 and 1 use the channel buffer, types 2 and 3 the chip rows; type 2 also gets its dynamic
// breakpoints released before each chunk, and type 3 has its flow TCAM indexes limited.
bool is_sim(u32 dev_type) { return dev_type == 0 || dev_type == 1; }
bool is_chip(u32 dev_type) { return dev_type == 2 || dev_type == 3; }
constexpr u32 kDevTypeMax = 3;

// Passes rc up, remembering the first failure of this download's chunks.
u32 note_loss(u32 dev_id, const char *step, u32 rc) {
  SlotState &st = slot_state(dev_id);
  // A zero rc passes through untouched, and only the first nonzero rc since the last begin is
  // kept; later failures do not replace it.
  if (rc != 0 && st.lost_rc == 0) {
    st.lost_rc = rc;
    st.lost_step = step;
  }
  return rc;
}

// The width-32 case avoids shifting 1u by 32, which C++ leaves undefined. For example,
// field(0xABCD1234, 8, 12) gives 0xABCD12 & 0xFFF = 0xD12.
u32 field(u32 word, u32 shift, u32 width) { return (word >> shift) & ((width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1)); }

// One half (five words) of a flow TCAM entry into the even or odd driver fields.
void tcam_half(const u32 *w, u32 *rec) {
  // Slots are written with a stride of two, so the call with rec fills the even slots 0..20 and
  // the call with rec + 1 fills the odd slots 1..21 of the same record.
  rec[0] = field(w[0], 31, 1);
  rec[2] = field(w[0], 24, 7);
  rec[4] = field(w[0], 0, 24);
  rec[6] = field(w[1], 8, 24);
  // This 16-bit field straddles two words: the low byte of w[1] becomes its high byte and the top
  // byte of w[2] its low byte, so 0x12 and 0x34 give 0x1234.
  rec[8] = (field(w[1], 0, 8) << 8) | field(w[2], 24, 8);
  rec[10] = field(w[2], 21, 3);
  rec[12] = field(w[2], 20, 1);
  rec[14] = field(w[2], 8, 12);
  rec[16] = field(w[2], 0, 8);
  rec[18] = w[3];
  rec[20] = w[4];
}

// Fills a download reply in place: the request's fields echoed, the text as data.
u32 reply_text(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply, const char *text) {
  // Used only to tag traces.
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  const auto *req = static_cast<const DPP_DOWN_MSG_T *>(dpp_msg_get_msg_body(request));
  auto *rsp = static_cast<DPP_DOWN_MSG_T *>(dpp_msg_get_msg_body(reply));
  // The terminating NUL is counted, so the reply carries a complete C string.
  const u32 len = static_cast<u32>(std::strlen(text)) + 1;
  // Setter return codes are summed, so any nonzero one makes the total nonzero and the whole reply
  // reports a single failure carrying that sum.
  u32 sum = 0;
  sum += dpp_msg_set_down_msg_type(rsp, dpp_msg_get_down_msg_type(req));
  sum += dpp_msg_set_down_msg_file_size(rsp, dpp_msg_get_down_msg_file_size(req));
  sum += dpp_msg_set_down_msg_begin_flag(rsp, dpp_msg_get_down_msg_begin_flag(req));
  sum += dpp_msg_set_down_msg_end_flag(rsp, dpp_msg_get_down_msg_end_flag(req));
  sum += dpp_msg_set_down_msg_offset_addr(rsp, dpp_msg_get_down_msg_offset_addr(req));
  sum += dpp_msg_set_down_msg_body(rsp, text, len);
  sum += dpp_msg_set_down_msg_len(rsp, len);
  sum += dpp_msg_set_channel_id(reply, dpp_msg_get_channel_id(request));
  sum += dpp_msg_set_cpu_id(reply, dpp_msg_get_cpu_id(request));
  sum += dpp_msg_set_me_id(reply, dpp_msg_get_me_id(request));
  sum += dpp_msg_set_msg_type(reply, dpp_msg_get_msg_type(request));
  // The reply body length counts the download sub-header as well as the text.
  sum += dpp_msg_set_msg_len(reply, len + static_cast<u32>(sizeof(DPP_DOWN_MSG_T)));
  if (sum != 0) return call_fail(P, __LINE__, "reply_text", "dpp_msg_set_msg_len", dev_id, sum);
  return 0;
}

}  // namespace

namespace dpp_mcode {

u32 chunk_word_check(u32 dev_id, int line, const char *func, u32 needed, u32 last) {
  // needed is the highest word index a record will read, and last the chunk's final index. For
  // example, an 8-byte chunk has last = 1, so a version tag at index 0, which needs index 3,
  // fails.
  if (needed <= last) return 0;
  PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%x] INVALID] [max=0x%x] ! FUNCTION :%s !\n", P, line,
                            needed, last, func);
  return PLIX_PAR_CHK_INVALID_INDEX_LOW;
}

u32 chip_download_leave(u32 dev_id) {
  SlotState &st = slot_state(dev_id);
  // With no debug session open for this slot, there is nothing to stop and 0 is returned.
  if (!st.debug_open) return 0;
  DPP_MCODE_CALL(P, "dpp_dbg_download_stop", dpp_dbg_download_stop(dev_id));
  // Cleared only after the stop succeeded, so after a failed stop a later leave tries it again.
  st.debug_open = false;
  return 0;
}

void reset_state() {
  // Every slot, the simulator buffer, the start flag and both tunables go back to their initial
  // values before the settings and debugger state are reset.
  std::memset(g_download_Info, 0, sizeof g_download_Info);
  std::memset(g_slot_state, 0, sizeof g_slot_state);
  std::memset(&g_download_buff, 0, sizeof g_download_buff);
  g_start_flag = 0;
  g_mcode_download_num = DPP_PPU_INSTR_NUM;
  g_mcode_download_present_en = 1;
  reset_settings();
  reset_debugger();
}

}  // namespace dpp_mcode

extern "C" {

// ---------------------------------------------------------------- server

u32 dpp_download_server_run(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply) {
  u32 dev_id = 0;
  DPP_MCODE_NULL(P, request);
  DPP_MCODE_NULL(P, reply);
  // The channel id is used as the device id for the rest of the request.
  dev_id = dpp_msg_get_channel_id(request);
  const u32 cpu_id = dpp_msg_get_cpu_id(request);
  // Only download messages (type 0) are handled here; any other type returns 1 without touching
  // the reply.
  if (dpp_msg_get_msg_type(request) != 0) return 1;
  // The agent hands over msg_len bytes of body; nothing beyond them is read.
  const u32 body_len = dpp_msg_get_msg_len(request);
  // The body must at least hold the download sub-header before any of its fields are read.
  if (body_len < sizeof(DPP_DOWN_MSG_T)) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%x] INVALID] [min=0x%x] ! FUNCTION :%s !\n", P,
                              __LINE__, body_len, static_cast<u32>(sizeof(DPP_DOWN_MSG_T)), __func__);
    return 1;
  }
  const auto *down = static_cast<const DPP_DOWN_MSG_T *>(dpp_msg_get_msg_body(request));
  const u32 sub_type = dpp_msg_get_down_msg_type(down);
  const u32 data_len = dpp_msg_get_down_msg_len(down);
  const u32 begin = dpp_msg_get_down_msg_begin_flag(down);
  const u32 end = dpp_msg_get_down_msg_end_flag(down);
  const auto *data = static_cast<const u32 *>(dpp_msg_get_down_msg_body(down));
  if (sub_type == 0) {
    // The sum is done in 64 bits so a data_len near 2^32 cannot wrap past the check. For example,
    // with a 24-byte sub-header and body_len 40, at most 16 data bytes are accepted.
    if (u64{data_len} + sizeof(DPP_DOWN_MSG_T) > body_len) {
      PLIX_COMM_TRACE_DEV_ERROR(dev_id, "\n %s:%d[Error:VALUE[0x%x] INVALID] [max=0x%x] ! FUNCTION :%s !\n", P,
                                __LINE__, data_len, body_len - static_cast<u32>(sizeof(DPP_DOWN_MSG_T)), __func__);
      return 1;
    }
    DPP_MCODE_CALL(P, "dpp_download_msg_check", dpp_download_msg_check(request, dev_id));
    DPP_MCODE_CALL(P, "dpp_download_process", dpp_download_process(dev_id, cpu_id, data_len, begin, end, data));
    // The reply is filled only after the chunk was processed without error.
    DPP_MCODE_CALL(P, "dpp_download_process_rtn", dpp_download_process_rtn(request, reply));
    return 0;
  }
  if (sub_type == 1) {
    // A cancel reads no data, so its data length is not checked.
    DPP_MCODE_CALL(P, "dpp_download_cancel", dpp_download_cancel(dev_id, cpu_id));
    DPP_MCODE_CALL(P, "dpp_download_cancel_rtn", dpp_download_cancel_rtn(request, reply));
    return 0;
  }
  PLIX_COMM_TRACE_DEBUG("Error: dpp_download_server_run Wrong Download Message! \n");
  return 1;
}

u32 dpp_download_process_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply) {
  return reply_text(request, reply, "Call dpp_download_process OK! \r\n");
}

u32 dpp_download_cancel_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply) {
  return reply_text(request, reply, "Call dpp_download_cancel OK! \r\n");
}

// Every message is accepted.
u32 dpp_download_msg_check(const DPP_MSG_HEAD_T * /*request*/, u32 /*dev_id*/) { return 0; }

// ---------------------------------------------------------------- state

DPP_DOWNLOAD_INFO_T *dpp_download_get_info(u32 dev_id) { return &info_of(dev_id); }

u32 dpp_download_is_load_mc(u32 dev_id, u32 *loaded) {
  DPP_MCODE_NULL(P, loaded);
  *loaded = info_of(dev_id).is_loaded;
  return 0;
}

u32 dpp_download_init(u32 dev_id) {
  DPP_DOWNLOAD_INFO_T &info = info_of(dev_id);
  info.device = dev_id;
  info.mem_addr = 0;
  // The record is set to cover the whole instruction memory, with loading starting from pc 0,
  // before the loader itself is initialised.
  info.mem_size = DPP_DOWNLOAD_PC_END;
  info.next_pc = 0;
  return dpp_loader_init(dev_id);
}

u32 dpp_download_instrmem_offset_get(DPP_DOWNLOAD_INFO_T *info, u32 *pc) {
  const u32 dev_id = 0;
  DPP_MCODE_NULL(P, info);
  DPP_MCODE_NULL(P, pc);
  *pc = info->next_pc++;
  return 0;
}

u32 dpp_download_instrmem_offset_clear(u32 dev_id) {
  info_of(dev_id).next_pc = 0;
  return 0;
}

void dpp_mcode_num_set(u32 n) {
  g_mcode_download_num = n;
  PLIX_COMM_PRINT("g_mcode_download_num %u\n", n);
}

void dpp_mcode_download_present_en_set(u32 en) {
  g_mcode_download_present_en = en;
  PLIX_COMM_PRINT("Percentage Printing for mcode download set as %u\n", en);
}

void dpp_download_present(u32 /*dev_id*/, u32 done, u32 total) {
  if (g_mcode_download_present_en == 0 || total == 0) return;
  // Computed in 64 bits so done * 100 cannot overflow; only the step to 100 percent prints
  // anything, a newline.
  const u64 percent = u64{done} * 100 / total;
  std::fflush(stdout);
  if (percent >= 100) PLIX_COMM_PRINT("\n");
}

u32 dpp_download_load_begin(u32 dev_id, u32 begin, u32 dev_type) {
  // A chunk that is not the first of an image changes no state here.
  if (begin == 0) return 0;
  SlotState &st = slot_state(dev_id);
  // The loss record belongs to one image, so it is cleared before anything can fail for the new
  // image.
  st.lost_rc = 0;
  st.lost_step = nullptr;
  // A begin ends the download under way: its debug mode must not outlive it.
  // A begin that fails loads nothing of its chunk.
  if (u32 rc = dpp_mcode::chip_download_leave(dev_id))
    return note_loss(dev_id, __func__, call_fail(P, __LINE__, __func__, "dpp_dbg_download_stop", dev_id, rc));
  // The image restarts at pc 0, which lets the chip parse open a new debug session at its first
  // instruction.
  info_of(dev_id).next_pc = 0;
  if (is_sim(dev_type)) {
    dpp_download_buff_clear();
    g_start_flag = 1;
  }
  if (u32 rc = dpp_download_init(dev_id))
    return note_loss(dev_id, __func__, call_fail(P, __LINE__, __func__, "dpp_download_init", dev_id, rc));
  return 0;
}

u32 dpp_download_load_end(u32 dev_id, u32 end, u32 dev_type) {
  // Middle chunks return here; everything below runs only on the chunk flagged as last.
  if (end == 0) return 0;
  DPP_DOWNLOAD_INFO_T &info = info_of(dev_id);
  const SlotState &st = slot_state(dev_id);
  // An image that ended before its last instruction on a chip, or lost an
  // instruction or record on the way, was not loaded whole.
  const bool short_image = is_chip(dev_type) && info.next_pc < DPP_DOWNLOAD_PC_END;
  // When nothing was lost and a chip has loaded every pc, this branch is skipped.
  if (short_image || st.lost_rc != 0) {
    const u32 reached = info.next_pc;
    // The stop is tried before any failure is reported, so a failed image does not leave debug
    // mode open.
    const u32 stop_rc = dpp_mcode::chip_download_leave(dev_id);
    info.next_pc = 0;
    if (stop_rc != 0) return call_fail(P, __LINE__, __func__, "dpp_dbg_download_stop", dev_id, stop_rc);
    // The first failure is the cause; an image cut short by it ends early too.
    if (st.lost_rc != 0) return call_fail(P, __LINE__, __func__, st.lost_step, dev_id, st.lost_rc);
    // With no recorded loss, this is the short-image case: reached is below DPP_DOWNLOAD_PC_END,
    // so this range check rejects it.
    DPP_MCODE_CHECK(P, reached, DPP_DOWNLOAD_PC_END, DPP_DOWNLOAD_PC_END);
  }
  // A whole image whose last row failed has not switched debug mode off yet.
  DPP_MCODE_CALL(P, "dpp_dbg_download_stop", dpp_mcode::chip_download_leave(dev_id));
  if (is_sim(dev_type)) {
    // The end command overwrites word 0 of the pending buffer's head; the final flush then pads
    // and sends it, and with nothing pending it sends nothing.
    g_download_buff.words[0] = kCmdEnd;
    DPP_MCODE_CALL(P, "dpp_download_buff_transfer", dpp_download_buff_transfer(dev_id, 1));
  }
  info.next_pc = 0;
  PLIX_COMM_PRINT("Loader mcode.bin complet!!\n");
  return 0;
}

u32 dpp_download_process(u32 dev_id, u32 cpu_id, u32 len_bytes, u32 begin, u32 end, const u32 *words) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  // Only CPU indexes 0..5 are accepted.
  DPP_MCODE_CHECK(P, cpu_id, 0, 5);
  const u32 dev_type = dpp_dev_get_dev_type(dev_id);
  // A device of no known type loads nothing: never report it loaded.
  DPP_MCODE_CHECK(P, dev_type, 0, kDevTypeMax);
  // Type 2 devices have their dynamic breakpoints released before every chunk, not only the first.
  if (dev_type == 2) DPP_MCODE_CALL(P, "dpp_dbg_dynamic_bp_release", dpp_dbg_dynamic_bp_release(dev_id));
  // From here the loader's copy and the memories change: until this chunk
  // succeeds, the image held before is no longer the loaded one.
  info_of(dev_id).is_loaded = 0;
  DPP_MCODE_CALL(P, "dpp_download_load_begin", dpp_download_load_begin(dev_id, begin, dev_type));
  DPP_MCODE_CALL(P, "dpp_download_load_ing", dpp_download_load_ing(dev_id, words, len_bytes, dev_type));
  DPP_MCODE_CALL(P, "dpp_download_load_end", dpp_download_load_end(dev_id, end, dev_type));
  // Only a successful last chunk marks the image loaded; a middle chunk leaves the slot unloaded
  // until its end arrives.
  info_of(dev_id).is_loaded = end != 0 ? 1 : 0;
  return 0;
}

u32 dpp_download_cancel(u32 dev_id, u32 cpu_id) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, cpu_id, 0, 5);
  const u32 dev_type = dpp_dev_get_dev_type(dev_id);
  // Steps run in this order: leave debug mode, reset the loader copy, rewind the pc, and for
  // simulated types empty the buffer.
  DPP_MCODE_CALL(P, "dpp_dbg_download_stop", dpp_mcode::chip_download_leave(dev_id));
  DPP_MCODE_CALL(P, "dpp_loader_reset", dpp_loader_reset(dev_id));
  DPP_MCODE_CALL(P, "dpp_download_instrmem_offset_clear", dpp_download_instrmem_offset_clear(dev_id));
  if (is_sim(dev_type)) DPP_MCODE_CALL(P, "dpp_download_buff_clear", dpp_download_buff_clear());
  return 0;
}

// ---------------------------------------------------------------- parser

u32 dpp_download_is_dup_table_flag(u32 word) { return word == kTagDup ? 1 : 0; }
u32 dpp_download_is_port_flow_pc_flag(u32 word) { return word == kTagPortFlow ? 1 : 0; }
u32 dpp_download_is_mcode_version_time_flag(u32 word) { return word == kTagVersion ? 1 : 0; }
u32 dpp_download_is_mcode_featurelist_flag(u32 word) { return word == kTagFeature ? 1 : 0; }
u32 dpp_download_is_flowtcam_table_flag(u32 word) { return word == kTagFlowTcam ? 1 : 0; }

u32 dpp_download_set_dup_table(u32 dev_id, u32 dup_word) {
  // A word with its low 25 bits all zero writes nothing; otherwise bits 25..30, 24, 23, 8..22 and
  // 0..7 go to the dup table, and bit 31 is not passed on.
  if ((dup_word & 0x1FFFFFFu) == 0) return 0;
  DPP_MCODE_CALL(P, "dpp_ppu_dup_tbl_write",
                 dpp_ppu_dup_tbl_write(dev_id, field(dup_word, 25, 6), field(dup_word, 24, 1), field(dup_word, 23, 1),
                                       field(dup_word, 8, 15), field(dup_word, 0, 8)));
  return 0;
}

u32 dpp_download_set_port_flow_table(u32 dev_id, u32 flow_word) {
  // A word with its low 24 bits zero writes nothing; otherwise the top byte selects the table
  // entry and the low 24 bits split 15/1/8 into record words 1..3, with word 0 fixed at 0.
  if ((flow_word & 0xFFFFFFu) == 0) return 0;
  const u32 record[DPP_PKTRX_FLOWPC_WORDS] = {0, field(flow_word, 9, 15), field(flow_word, 8, 1),
                                              field(flow_word, 0, 8)};
  DPP_MCODE_CALL(P, "dpp_pktrx_flowpc_table_set",
                 dpp_pktrx_flowpc_table_set(dev_id, field(flow_word, 24, 8), record));
  return 0;
}

u32 dpp_download_set_flowtcam_table(u32 dev_id, const u32 *entry) {
  DPP_MCODE_NULL(P, entry);
  const u32 index = entry[0];
  const u32 result = entry[11];
  // When result bit 16 is clear, nothing is written; the same bit is stored into record[23].
  if (field(result, 16, 1) == 0) return 0;
  // On type 3, only indexes using bits 0..3 and bit 8 are written, which means 0..15 and 256..271;
  // any other index is skipped with success.
  if (dpp_dev_get_dev_type(dev_id) == 3 && (index & ~0x10Fu) != 0) return 0;
  u32 record[DPP_PKTRX_TCAM_FIELDS] = {};
  tcam_half(entry + 1, record);
  tcam_half(entry + 6, record + 1);
  record[22] = field(result, 17, 8);
  record[23] = field(result, 16, 1);
  record[24] = field(result, 15, 1);
  record[25] = field(result, 0, 15);
  DPP_MCODE_CALL(P, "dpp_pktrx_tcam_table_set", dpp_pktrx_tcam_table_set(dev_id, index, record));
  // Entries from index 188 up are also enabled after they are written.
  if (index >= 188) DPP_MCODE_CALL(P, "dpp_pktrx_tcam_item_enable", dpp_pktrx_tcam_item_enable(dev_id, index));
  return 0;
}

u32 dpp_mcode_feature_get(u32 dev_id, u32 index, u64 *feature) {
  DPP_MCODE_CHECK(P, index, 0, 5);
  DPP_MCODE_NULL(P, feature);
  u32 words[DPP_PKTRX_UDF_WORDS] = {};
  DPP_MCODE_CALL(P, "dpp_pktrx_udf_table_get", dpp_pktrx_udf_table_get(dev_id, kUdfFeature + index / 2, words));
  // Two features share one UDF entry. For example, index 3 reads entry 11 + 1 = 12 and takes its
  // words 2 and 3.
  const u32 w = 2 * (index & 1u);
  *feature = PLIX_COMM_COUNTER64_BUILD(words[w], words[w + 1]);
  return 0;
}

// Returns the address of the version field in this slot's record.
u32 *dpp_download_get_mcode_version_time(u32 dev_id) { return &info_of(dev_id).ver_major; }

}  // extern "C"

// The parse proper; it bears the entry's name because its traces name it.
namespace {
namespace chunk {

u32 dpp_download_load_ing(u32 dev_id, const u32 *words, u32 len_bytes, u32 dev_type) {
  DPP_MCODE_NULL(P, words);
  // The chunk must hold whole word pairs: 8-byte units, so an even number of words.
  if (len_bytes % 8 != 0) {
    PLIX_COMM_TRACE_DEV_ERROR(dev_id, "ErrorCode[0x%08x]: Download SubMsgLen is invalid!\n", 0x500u);
    return 0x500;
  }
  // An empty chunk succeeds before the device type is even checked.
  if (len_bytes == 0) return 0;
  DPP_MCODE_CHECK(P, dev_type, 0, kDevTypeMax);
  DPP_DOWNLOAD_INFO_T &info = info_of(dev_id);
  SlotState &st = slot_state(dev_id);
  const u32 n = len_bytes / 4;
  const u32 last = n - 1;
  u32 udf[DPP_PKTRX_UDF_WORDS] = {};
  // Every record checks that its last word lies inside this chunk before reading it.
  auto need = [&](u32 word) { return dpp_mcode::chunk_word_check(dev_id, __LINE__, "dpp_download_load_ing", word, last); };
  u32 i = 0;
  while (i < n) {
    const u32 word = words[i];
    // While pcs remain, every pair is an instruction (high word, then low word); tags are looked
    // for only once next_pc reaches DPP_DOWNLOAD_PC_END.
    if (info.next_pc < DPP_DOWNLOAD_PC_END) {
      if (u32 rc = need(i + 1)) return rc;
      const u32 pc = info.next_pc;
      const u32 high = word;
      const u32 low = words[i + 1];
      PLIX_COMM_TRACE_DEV_INFO(dev_id, "====>Download Instruction, PcAddr[0x%08x]: 0x%08x  0x%08x\n", pc, high, low);
      if (pc == 0) dpp_download_present(dev_id, 1, DPP_DOWNLOAD_PC_END);
      // Progress is reported at the first instruction and then after every 1024.
      if ((pc + 1) % 1024 == 0) dpp_download_present(dev_id, pc + 1, DPP_DOWNLOAD_PC_END);
      if (is_sim(dev_type)) {
        DPP_MCODE_CALL(P, "dpp_download_sim_instrmem_load", dpp_download_sim_instrmem_load(dev_id, low, high));
      } else {
        if (pc == 0) {
          u32 ok = 0;
          DPP_MCODE_CALL(P, "dpp_dbg_download_start", dpp_dbg_download_start(dev_id, &ok));
          // When the debug download does not start, the rest of the chunk is dropped with success
          // and next_pc stays at 0, so an end chunk then fails as a short image.
          if (ok == 0) {
            PLIX_COMM_PRINT("many packet into PPU!!!\n");
            return 0;
          }
          // Recorded so a later begin, cancel or failed end stops the debug session.
          st.debug_open = true;
        }
        if (pc < g_mcode_download_num || pc > kSkipLastPc) {
          DPP_MCODE_CALL(P, "dpp_download_chip_instrmem_load", dpp_download_chip_instrmem_load(dev_id, low, high));
        } else {
          // Skipped instructions still use up their pc, so later pcs keep their positions.
          ++info.next_pc;
        }
      }
      i += 2;
      continue;
    }
    if (dpp_download_is_dup_table_flag(word) || dpp_download_is_port_flow_pc_flag(word)) {
      if (u32 rc = need(i + 1)) return rc;
      if (word == kTagDup) {
        DPP_MCODE_CALL(P, "dpp_download_set_dup_table", dpp_download_set_dup_table(dev_id, words[i + 1]));
      } else {
        DPP_MCODE_CALL(P, "dpp_download_set_port_flow_table", dpp_download_set_port_flow_table(dev_id, words[i + 1]));
      }
      i += 2;
    } else if (dpp_download_is_mcode_version_time_flag(word)) {
      if (u32 rc = need(i + 1)) return rc;
      // need(i + 3) also covers i + 1; word i + 2 of a version record is skipped.
      if (u32 rc = need(i + 3)) return rc;
      const u32 version = words[i + 1];
      const u32 time = words[i + 3];
      info.ver_major = field(version, 24, 8);
      info.ver_minor = field(version, 16, 8);
      info.ver_build = field(version, 0, 16);
      info.year = field(time, 24, 8);
      info.month = field(time, 16, 8);
      info.day = field(time, 8, 8);
      info.hour = field(time, 0, 8);
      udf[0] = version;
      udf[1] = time;
      DPP_MCODE_CALL(P, "dpp_pktrx_udf_table_set", dpp_pktrx_udf_table_set(dev_id, kUdfVersion, udf));
      i += 4;
    } else if (dpp_download_is_mcode_featurelist_flag(word)) {
      if (u32 rc = need(i + 3)) return rc;
      const u32 index = words[i + 1];
      DPP_MCODE_CHECK(P, index, 0, 5);
      const u32 entry = kUdfFeature + index / 2;
      // Read-modify-write keeps the other feature that shares this UDF entry.
      DPP_MCODE_CALL(P, "dpp_pktrx_udf_table_get", dpp_pktrx_udf_table_get(dev_id, entry, udf));
      udf[2 * (index & 1u)] = words[i + 2];
      udf[2 * (index & 1u) + 1] = words[i + 3];
      DPP_MCODE_CALL(P, "dpp_pktrx_udf_table_set", dpp_pktrx_udf_table_set(dev_id, entry, udf));
      i += 4;
    } else if (dpp_download_is_flowtcam_table_flag(word)) {
      // last - i > 11 means words i + 1 through i + 12 are all in this chunk. For example, with 14
      // words and the tag at index 0, last - i = 13, so the entry is taken at once and i moves to
      // 13.
      if (last - i > kTcamWords - 1) {
        DPP_MCODE_CALL(P, "dpp_download_set_flowtcam_table", dpp_download_set_flowtcam_table(dev_id, words + i + 1));
        i += kTcamWords + 1;
      } else {
        // The entry continues in the next chunk.
        info.tcam_part_num = last - i;
        // Keeps the words that did come after the tag; a tag that is the final word keeps none but
        // still leaves the entry open. Parsing of this chunk ends here.
        std::memcpy(info.tcam_part, words + i + 1, sizeof(u32) * info.tcam_part_num);
        st.tcam_open = true;
        return 0;
      }
    } else {
      // Only the rest of a flow TCAM entry may stand where a tag belongs.
      if (!st.tcam_open) {
        PLIX_COMM_TRACE_DEV_ERROR(dev_id, PLIX_COMM_VAL2_FMT, P, __LINE__, word, i, "dpp_download_load_ing");
        return PLIX_PAR_CHK_INVALID_INDEX_LOW;
      }
      const u32 kept = info.tcam_part_num;
      const u32 rest = kTcamWords - kept;
      // For example, with 10 words kept, rest = 2, so words i and i + 1 must be in this chunk.
      if (u32 rc = need(i + rest - 1)) return rc;
      u32 entry[kTcamWords];
      std::memcpy(entry, info.tcam_part, sizeof(u32) * kept);
      std::memcpy(entry + kept, words + i, sizeof(u32) * rest);
      // The entry is closed before it is written, so a failing write does not leave a half-entry
      // to be joined to the next chunk.
      info.tcam_part_num = 0;
      st.tcam_open = false;
      DPP_MCODE_CALL(P, "dpp_download_set_flowtcam_table", dpp_download_set_flowtcam_table(dev_id, entry));
      i += rest;
    }
  }
  return 0;
}

}  // namespace chunk
}  // namespace

extern "C" {

u32 dpp_download_load_ing(u32 dev_id, const u32 *words, u32 len_bytes, u32 dev_type) {
  // What a failing chunk did not apply never reaches the device: remembered
  // for the end of this download.
  return note_loss(dev_id, __func__, chunk::dpp_download_load_ing(dev_id, words, len_bytes, dev_type));
}

// ---------------------------------------------------------------- rows

u32 dpp_download_instr_wrt_to_hw_by_row(u32 dev_id, u32 mem_id, u32 pc, const DPP_INSTR_ROW_T *row) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  DPP_MCODE_NULL(P, row);
  // Four instructions make one row, so pc >> 2 is the row, kept to 13 bits. For example, pc 0x1007
  // goes to row 0x401.
  DPP_MCODE_CALL(P, "dpp_ppu_instr_ind_reg_write", dpp_ppu_instr_ind_reg_write(dev_id, mem_id, (pc >> 2) & 0x1FFFu, row->word));
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_download_instr_wrt_to_hw_by_row OK.\n");
  return 0;
}

u32 dpp_download_instrmem_rdy_get(u32 dev_id, u32 mem_id) {
  u32 waits = 0;
  // Polls until ready. The wait count is range-checked on each not-ready read, so reads 1..101 may
  // come back not ready and the 102nd not-ready read fails the check.
  for (;;) {
    u32 ready = 0;
    DPP_MCODE_CALL(P, "dpp_ppu_instr_mem_rdy_get", dpp_ppu_instr_mem_rdy_get(dev_id, mem_id, &ready));
    if (ready != 0) return 0;
    DPP_MCODE_CHECK(P, waits, 0, kRdyMaxWaits);
    ++waits;
  }
}

u32 dpp_download_instr_read_from_hw_by_row(u32 dev_id, u32 mem_id, u32 pc, DPP_INSTR_ROW_T *out) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, mem_id, 0, DPP_PPU_INSTR_MEM_NUM - 1);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  DPP_MCODE_NULL(P, out);
  DPP_MCODE_CALL(P, "dpp_download_instrmem_rdy_get", dpp_download_instrmem_rdy_get(dev_id, mem_id));
  DPP_INSTR_ROW_T row = {};
  // The row is read into a zeroed local and copied out only once the read succeeds.
  DPP_MCODE_CALL(P, "dpp_ppu_instr_ind_reg_read", dpp_ppu_instr_ind_reg_read(dev_id, mem_id, (pc >> 2) & 0x1FFFu, row.word));
  std::memcpy(out, &row, sizeof row);
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_download_instr_read_from_hw_by_row OK!\n");
  return 0;
}

u32 dpp_download_instr_wrt_to_hw_all_instrmem_by_row(u32 dev_id, u32 pc, const DPP_INSTR_ROW_T *row) {
  DPP_MCODE_CHECK(P, dev_id & 0xFu, 0, 15);
  DPP_MCODE_CHECK(P, pc, 0, DPP_DOWNLOAD_PC_END - 1);
  DPP_MCODE_NULL(P, row);
  const u32 *w = row->word;
  // Two instructions (48 bits each) per 96-bit value, low word first.
  const u32 regs[][2] = {
      {571, w[0]},
      {570, (w[1] & 0xFFFFu) | (w[2] << 16)},
      {569, (w[2] >> 16) | ((w[3] & 0xFFFFu) << 16)},
      {568, w[4]},
      {567, (w[5] & 0xFFFFu) | (w[6] << 16)},
      {566, (w[6] >> 16) | ((w[7] & 0xFFFFu) << 16)},
      {565, (pc >> 2) & 0x1FFFu},
  };
  // The registers are written from 571 down to 565, so the row address goes last.
  for (const auto &r : regs) DPP_MCODE_CALL(P, "dpp_reg_write", dpp_reg_write(dev_id, r[0], 0, 0, &r[1]));
  PLIX_COMM_TRACE_DEV_DEBUG(dev_id, "dpp_download_instr_wrt_to_hw_all_instrmem_by_row OK.\n");
  return 0;
}

u32 dpp_download_chip_instrmem_load(u32 dev_id, u32 low, u32 high) {
  DPP_DOWNLOAD_INFO_T &info = info_of(dev_id);
  u32 pc = 0;
  DPP_MCODE_CALL(P, "dpp_download_instrmem_offset_get", dpp_download_instrmem_offset_get(&info, &pc));
  // Pairs are staged by pc & 3 as low then high until the fourth instruction of the row arrives.
  info.pend_row[2 * (pc & 3u)] = low;
  info.pend_row[2 * (pc & 3u) + 1] = high;
  // At the row's last pc, all four pcs go to the loader copy and the row goes to every instruction
  // memory. For example, pc 7 adds pcs 4..7 and writes row 1.
  if ((pc & 3u) == 3) {
    for (u32 k = 0; k < 4; ++k) {
      DPP_MCODE_CALL(P, "dpp_loader_local_instr_add",
                     dpp_loader_local_instr_add(dev_id, (pc & 0x7FFCu) | k, info.pend_row[2 * k], info.pend_row[2 * k + 1]));
    }
    DPP_INSTR_ROW_T row;
    std::memcpy(row.word, info.pend_row, sizeof row.word);
    DPP_MCODE_CALL(P, "dpp_download_instr_wrt_to_hw_all_instrmem_by_row",
                   dpp_download_instr_wrt_to_hw_all_instrmem_by_row(dev_id, pc & 0x7FFFu, &row));
    std::memset(info.pend_row, 0, sizeof info.pend_row);
  }
  // After the final pc has been used up, the debug session is closed here, so a whole image needs
  // no stop at load_end.
  if (info.next_pc >= DPP_DOWNLOAD_PC_END) {
    PLIX_COMM_PRINT("dpp_dbg_download_stop\n");
    DPP_MCODE_CALL(P, "dpp_dbg_download_stop", dpp_dbg_download_stop(dev_id));
    slot_state(dev_id).debug_open = false;
    PLIX_COMM_PRINT("dpp_dbg_download_stop download mcode num is  %u\n", g_mcode_download_num);
  }
  return 0;
}

// ---------------------------------------------------------------- simulator buffer

u32 dpp_download_buff_full(void) { return g_download_buff.count >= kBuffWords ? 1 : 0; }

u32 dpp_download_buff_clear(void) {
  g_download_buff.count = 0;
  return 0;
}

u32 dpp_download_buff_write(u32 word) {
  const u32 dev_id = 0;
  // The head words plus 32 pairs fill all 68 words; a write past that fails instead of
  // overrunning.
  if (dpp_download_buff_full()) return call_fail(P, __LINE__, __func__, "dpp_download_buff_write", dev_id, 1);
  g_download_buff.words[g_download_buff.count++] = word;
  return 0;
}

u32 dpp_download_buff_check_write(u32 word) {
  // Head words are taken only while the buffer holds fewer than four words, so only the first
  // instruction after a flush supplies the head and later instructions' head words are dropped.
  if (g_download_buff.count >= kBuffHeadWords) return 0;
  return dpp_download_buff_write(word);
}

u32 dpp_download_buff_transfer(u32 dev_id, u32 final_flush) {
  DownloadBuff &b = g_download_buff;
  if (final_flush == 0) {
    // A normal flush sends only a full buffer of 4 head words and 32 pairs.
    if (!dpp_download_buff_full()) return 0;
  } else {
    if (b.count == 0) return 0;
    // Whole rows only: pad the instructions with zero pairs.
    while (b.count > kBuffHeadWords && (b.count - kBuffHeadWords) % 8 != 0) {
      b.words[b.count++] = 0;
      b.words[b.count++] = 0;
    }
  }
  DPP_MCODE_CALL(P, "dpp_dev_write_channel", dpp_dev_write_channel(dev_id, kChannelAddr, b.count, b.words));
  // Reset only after the channel write succeeded; on failure the words stay pending.
  b.count = 0;
  return 0;
}

u32 dpp_download_sim_instrmem_load(u32 dev_id, u32 low, u32 high) {
  u32 pc = 0;
  DPP_MCODE_CALL(P, "dpp_download_instrmem_offset_get", dpp_download_instrmem_offset_get(&info_of(dev_id), &pc));
  if (pc == kSimFlushPc) DPP_MCODE_CALL(P, "dpp_download_buff_transfer", dpp_download_buff_transfer(dev_id, 1));
  // Only the first simulated instruction after a begin carries the start command.
  const u32 cmd = g_start_flag != 0 ? kCmdStart : 0;
  g_start_flag = 0;
  for (u32 word : {cmd, 0u, pc, 0u})
    DPP_MCODE_CALL(P, "dpp_download_buff_check_write", dpp_download_buff_check_write(word));
  // The simulator gets the high word before the low word, which is the reverse of the chip rows'
  // staging order.
  DPP_MCODE_CALL(P, "dpp_download_buff_write", dpp_download_buff_write(high));
  DPP_MCODE_CALL(P, "dpp_download_buff_write", dpp_download_buff_write(low));
  DPP_MCODE_CALL(P, "dpp_download_buff_transfer", dpp_download_buff_transfer(dev_id, 0));
  // The loader copy receives every simulated instruction, one at a time, unlike the chip path,
  // which adds them a row at a time.
  DPP_MCODE_CALL(P, "dpp_loader_local_instr_add", dpp_loader_local_instr_add(dev_id, pc, low, high));
  return 0;
}

}  // extern "C"
