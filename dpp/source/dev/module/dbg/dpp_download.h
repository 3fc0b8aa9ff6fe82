// Microcode downloader (np_downloader): download state and message server,
// chunk parser, instruction-memory rows, loading from a file or L2D memory.
#ifndef DPP_DOWNLOAD_H
#define DPP_DOWNLOAD_H

#include "dpp_msg.h"

#ifdef __cplusplus
extern "C" {
#endif

// Declares the C interface of the microcode downloader: message handlers and download state, the
// chunk parser and its trailer records, row access to instruction memories, and loading from a
// file or L2D memory. A load passes its image to dpp_download_process chunk by chunk, flagging the
// first with begin and the last with end. PCs run from 0 to DPP_DOWNLOAD_PC_END - 1 (32767) and
// are grouped in rows of four, each row starting at a multiple of four.
#define DPP_DOWNLOAD_PC_END 0x8000u

typedef struct dpp_download_info {
  u32 device;
  u32 mem_addr;
  u32 mem_size;
  u32 next_pc;
  u32 tcam_part[12];
  u32 tcam_part_num;
  u32 is_loaded;
  u32 pend_row[8];
  u32 ver_major;
  u32 ver_minor;
  u32 ver_build;
  u32 year;  // minus 2000
  u32 month;
  u32 day;
  u32 hour;
} DPP_DOWNLOAD_INFO_T;

// One row of an instruction memory: four {low, high} instructions.
typedef struct dpp_instr_row {
  // Instruction k keeps its low word in word[2k] and its high word in word[2k+1]; a dump prints
  // the pair as one value, high word first.
  u32 word[8];
} DPP_INSTR_ROW_T;

extern u32 g_mcode_download_num;
extern u32 g_mcode_download_present_en;

// ---- message server and download state ----
u32 dpp_download_server_run(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply);
// The file and L2D loaders call this with cpu_id 0 and at most 1024 byte-swapped bytes per chunk.
// begin is 1 only on the first chunk and end is 1 only on the last; a nonzero return abandons the
// load.
u32 dpp_download_process(u32 dev_id, u32 cpu_id, u32 len_bytes, u32 begin, u32 end, const u32 *words);
u32 dpp_download_cancel(u32 dev_id, u32 cpu_id);
u32 dpp_download_process_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply);
u32 dpp_download_cancel_rtn(const DPP_MSG_HEAD_T *request, DPP_MSG_HEAD_T *reply);
DPP_DOWNLOAD_INFO_T *dpp_download_get_info(u32 dev_id);
u32 dpp_download_is_load_mc(u32 dev_id, u32 *loaded);
u32 dpp_download_init(u32 dev_id);
u32 dpp_download_load_begin(u32 dev_id, u32 begin, u32 dev_type);
u32 dpp_download_load_end(u32 dev_id, u32 end, u32 dev_type);
u32 dpp_download_instrmem_offset_get(DPP_DOWNLOAD_INFO_T *info, u32 *pc);
u32 dpp_download_instrmem_offset_clear(u32 dev_id);
u32 dpp_download_msg_check(const DPP_MSG_HEAD_T *request, u32 dev_id);
void dpp_mcode_num_set(u32 n);
void dpp_mcode_download_present_en_set(u32 en);
void dpp_download_present(u32 dev_id, u32 done, u32 total);

// ---- chunk parser and trailer records ----
u32 dpp_download_load_ing(u32 dev_id, const u32 *words, u32 len_bytes, u32 dev_type);
u32 dpp_download_is_dup_table_flag(u32 word);
u32 dpp_download_is_port_flow_pc_flag(u32 word);
u32 dpp_download_is_mcode_version_time_flag(u32 word);
u32 dpp_download_is_mcode_featurelist_flag(u32 word);
u32 dpp_download_is_flowtcam_table_flag(u32 word);
u32 dpp_download_set_dup_table(u32 dev_id, u32 dup_word);
u32 dpp_download_set_port_flow_table(u32 dev_id, u32 flow_word);
u32 dpp_download_set_flowtcam_table(u32 dev_id, const u32 *entry);
u32 dpp_mcode_feature_get(u32 dev_id, u32 index, u64 *feature);
u32 *dpp_download_get_mcode_version_time(u32 dev_id);

// ---- rows, simulator channel buffer, chip load ----
u32 dpp_download_instr_wrt_to_hw_by_row(u32 dev_id, u32 mem_id, u32 pc, const DPP_INSTR_ROW_T *row);
u32 dpp_download_instr_read_from_hw_by_row(u32 dev_id, u32 mem_id, u32 pc, DPP_INSTR_ROW_T *out);
u32 dpp_download_instrmem_rdy_get(u32 dev_id, u32 mem_id);
u32 dpp_download_instr_wrt_to_hw_all_instrmem_by_row(u32 dev_id, u32 pc, const DPP_INSTR_ROW_T *row);
u32 dpp_download_chip_instrmem_load(u32 dev_id, u32 low, u32 high);
u32 dpp_download_sim_instrmem_load(u32 dev_id, u32 low, u32 high);
u32 dpp_download_buff_full(void);
u32 dpp_download_buff_clear(void);
u32 dpp_download_buff_write(u32 word);
u32 dpp_download_buff_check_write(u32 word);
u32 dpp_download_buff_transfer(u32 dev_id, u32 final_flush);

// ---- init, clear, replace, send sequence, dump ----
u32 dpp_download_instrmem_init(u32 dev_id);
// The high word comes before the low one. Whole rows from the first full row at or after pc up to
// PC 32703 are cleared; in the partial row holding pc, only pc and the instructions after it are
// cleared.
u32 dpp_download_chip_instrmem_clear(u32 dev_id, u32 pc, u32 high, u32 low);
u32 dpp_download_cluster_instrmem_clear(u32 dev_id, u32 mem_id, u32 pc, u32 high, u32 low);
u32 dpp_download_hdw_instrmem_init(u32 dev_id);
u32 dpp_download_cluster_hdw_instrmem_init(u32 dev_id, u32 mem_id);
u32 dpp_download_chip_instrmem_replace(u32 dev_id, u32 pc, u32 high, u32 low);
u32 dpp_download_cluster_instrmem_replace(u32 dev_id, u32 mem_id, u32 pc, u32 high, u32 low);
// Writes three instructions at pc, pc+1 and pc+2 through the replace path, so each write also
// updates the loader's copy.
u32 dpp_download_simple_send(u32 dev_id, u32 mem_id, u32 pc, u32 x, u32 y);
u32 dpp_download_simple_send_loop(u32 count, u32 dev_id, u32 mem_id, u32 pc, u32 x, u32 y);
u32 dpp_download_cluster_hdw_instrmem_fprt(u32 dev_id, u32 mem_id);

// ---- breakpoint rows (called by the debugger) ----
u32 dpp_download_dbg_trap0_Load(u32 dev_id, u32 pc, u32 trap_low, u32 trap_high);
u32 dpp_download_dbg_trap0_unLoad(u32 dev_id, u32 pc, u32 trap_low, u32 trap_high);
u32 dpp_download_dbg_trap0_unLoad_byall(u32 dev_id);
// The body is empty.
void dpp_download_dbg_flag_set(void);

// ---- loading from a file or L2D memory, check programs ----
u32 dpp_download_binfile(u32 dev_id, const char *path);
// Loads mcode.bin, resolved against the working directory.
u32 dpp_download_debug_load(u32 dev_id);
u32 dpp_download_binfile_from_l2d(u32 dev_id, u64 offset);
// Returns 1 when debug mode could not be entered, in which case nothing was written.
u32 dpp_download_mcode_for_eram_check(u32 dev_id);
// Returns 0 even when debug mode could not be entered; only the printed message tells the two
// cases apart.
u32 dpp_download_mcode_for_tm_check(u32 dev_id);

#ifdef __cplusplus
}
#endif

#endif
