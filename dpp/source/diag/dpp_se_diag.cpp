// SE diagnostics: the staging areas, the help tree and the shell table.
#include <cstring>
#include <string>

#include "dpp_se_diag_internal.h"

// Four words each, matching the four data words and four mask words that
// diag_dpp_se_eram_dir_wr_dat takes.
u32 g_diag_dpp_se_eram_dir_data[4];
u32 g_diag_dpp_se_eram_dir_mask[4];
// Sixteen words: the ten data words of diag_dpp_se_smmu1_dir_tbl_data_wr512_pre plus the six of
// _wr512 (data10..data15) add up to sixteen.
u32 g_diag_dpp_se_smmu1_dat[16];
// Six words, as many as the input0..input5 of diag_dpp_se_hash_key_data.
u32 g_diag_hash_key_value[6];
// Twelve words: key0..key7 of diag_dpp_se_hash_insert512_pre plus key8..key11 of _pre_1.
u32 g_diag_dpp_se_hash_item[12];
// Namespace-scope arrays like these start zero-filled, so a print run before any staging call
// shows zeros rather than garbage.
u32 g_diag_se_hash_value[16][16];
// Sixteen rows, each as wide as the DPP_SDT_REC_WORDS count from the internal header.
u32 g_dpp_hash_sdt[16][DPP_SDT_REC_WORDS];
// Sixteen ETCAM staging records; EtcamStage comes from the internal header.
se_diag::EtcamStage g_diag_se_etcam_entry[16];
// Sixteen words: data0..data7 of diag_dpp_se_alg_write512_pre_ex plus data8..data15 of
// diag_dpp_se_alg_write512_ex.
u32 g_diag_dpp_se_zblk_dat[16];
// A single TLB entry. diag_dpp_tlb_entry_cfg_pre likewise takes one entry's mask, VA and PA words
// and no entry id.
DPP_TLB_ENTRY_T g_dpp_tlb_entry;

// Returns one process-wide mutex by reference, so every caller locks the same object. The
// function-local static is constructed on the first call, and C++11 makes that construction
// thread-safe. No caller can reach it before it exists, whatever order the translation units
// initialize in.
std::mutex &se_diag::stage_mu() {
  static std::mutex mu;
  return mu;
}

namespace {

// One line of a help: a command and its argument list (padded to the
// section's column), or a bare text line when name is null.
struct HelpLine {
  // Null marks a text-only line. args is then printed as it stands, with no padding and no end
  // suffix.
  const char *name;
  const char *args;
};

// One help page: header is printed once, then every line in array order.
struct HelpSection {
  const char *header;
  unsigned col;  // 0: names not padded
  // Appended only after the args of command lines; text lines carry their own newline.
  const char *end;
  // Pointer and count are set by SECTION, which takes the count from the array's size.
  const HelpLine *lines;
  size_t count;
};

// Pads each command name with spaces up to col, then prints name, args and end. A name already at
// or past col gets no padding. For example, dpp_se_dbg_cnt_help has 19 characters, equal to kTop's
// col of 19, so its args follow with no gap. dpp_se_as_help has 14 characters and gets five
// spaces.
void print_section(const HelpSection &s) {
  PLIX_COMM_PRINT("%s", s.header);
  for (size_t i = 0; i < s.count; ++i) {
    const HelpLine &l = s.lines[i];
    // Text lines bypass both the padding and the end suffix.
    if (l.name == nullptr) {
      PLIX_COMM_PRINT("%s", l.args);
      continue;
    }
    // A std::string is used so the padding can be appended. s.col - line.size() cannot underflow
    // because the append runs only when the name is shorter.
    std::string line = l.name;
    if (line.size() < s.col) line.append(s.col - line.size(), ' ');
    PLIX_COMM_PRINT("%s%s%s", line.c_str(), l.args, s.end);
  }
}

// Builds a HelpLine with a null name, that is, a text-only line.
#define HELP_TEXT(t) {nullptr, t}

// Tables print in array order, so a HELP_TEXT line annotates the command just above it.
constexpr HelpLine kSmmu0[] = {
    {"diag_dpp_se_smmu0_scan", "(dev_id, start_index, end_index, scan_mode)"},
    HELP_TEXT("                                     scan_mode 0:zero_vlaue_scan 1:random_value_scan.\n"),
    {"diag_dpp_se_smmu0_wr128_more", "(dev_id, base_addr, index, number, data0, data1, data2, data3)"},
    {"diag_dpp_se_smmu0_rd128_more", "(dev_id, base_addr, index, number)"},
    {"diag_dpp_se_smmu0_wr64", "(dev_id, base_addr, index, data0, data1)"},
    {"diag_dpp_se_smmu0_rd64", "(dev_id, base_addr, index)"},
    {"diag_dpp_se_smmu0_wr32", "(dev_id, base_addr, index, data)"},
    {"diag_dpp_se_smmu0_rd32", "(dev_id, base_addr, index)"},
    {"diag_dpp_se_smmu0_wr1", "(dev_id, base_addr, index, data)"},
    {"diag_dpp_se_smmu0_rd1", "(dev_id, base_addr, index)"},
    {"diag_dpp_se_eram_dir_wr_more", "(dev_id, sdt_no, index, number, data0, data1, data2, data3)"},
    {"diag_dpp_se_eram_dir_rd_more", "(dev_id, sdt_no, index, number)"},
    {"dpp_se_smmu0_cfg_car_mono_set", "(dev_id, mode)"},
    HELP_TEXT("                                     mode: 0: 0 eram block used;1: 1 eram block used; 2: 2 eram "
              "block used.\n"),
    {"diag_dpp_se_smmu0_plcr_mono_prt", "(dev_id)"},
    {"dpp_se_smmu0_dma_baddr_set", "(dev_id, base_addr)"},
    {"diag_dpp_se_smmu0_dma_baddr_prt", "(dev_id)"},
    {"dpp_se_smmu0_odma_baddr_set", "(dev_id, odma_no, base_addr)"},
    {"diag_dpp_se_smmu0_odma_baddr_prt", "(dev_id, odma_no)"},
    {"dpp_se_smmu0_mcast_baddr_set", "(dev_id, base_addr)"},
    {"diag_dpp_se_smmu0_mcast_baddr_prt", "(dev_id)"},
    {"diag_dpp_se_smmu0_mcast_tdm_tbl_add", "(dev_id, base_addr, group_id, bitmap_dat0, bitmap_dat1, bitmap_dat2)"},
    {"diag_dpp_se_smmu0_mcast_data_tbl_add", "(dev_id, valid, base_addr, group_id, mc_cnt)"},
    {"dpp_se_smmu0_mcast_tbl_del", "(dev_id, mc_tbl_type, group_id)"},
    {"diag_dpp_se_smmu0_mcast_tbl_prt", "(dev_id, mc_tbl_type, base_addr, group_id)"},
    HELP_TEXT("                                     mc_tbl_type 0:tdm mcast table  1: data mast table.\n"),
};

constexpr HelpLine kSmmu1[] = {
    {"dpp_se_smmu1_all_cnt_prt", "(dev_id)"},
    {"dpp_se_smmu1_clr_addr", "(dev_id,start_addr,end_addr)"},
    HELP_TEXT("                                         addr step by 128bit.\n"),
    {"diag_dpp_se_smmu1_dir_tbl_data_wr128", "(dev_id,table_id,base_addr,index,data0,data1,data2,data3)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_wr256_dat", "(data0,data1,data2,data3,data4,data5,data6,data7)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_wr256", "(dev_id,table_id,base_addr,index)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_wr512_pre", "(data0,data1,data2,data3,data4,data5,data6,data7,data8,data9)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_wr512",
     "(dev_id,table_id,base_addr,ecc_en,index,data10,data11,data12,data13,data14,data15)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_rd128", "(dev_id,base_addr,index)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_rd256", "(dev_id,base_addr,index)"},
    {"diag_dpp_se_smmu1_dir_tbl_data_rd512", "(dev_id,base_addr,index)"},
    {"diag_dpp_se_smmu1_rd128_more", "(dev_id,base_addr,index,number)"},
    {"diag_dpp_se_smmu1_rd256_more", "(dev_id,base_addr,index,number)"},
    {"diag_dpp_se_smmu1_rd512_more", "(dev_id,base_addr,index,number)"},
    {"diag_dpp_se_smmu1_cache_en_cfg_prt", "(dev_id)"},
    {"diag_dpp_se_smmu1_ecc_addr_prt", "(dev_id)"},
    HELP_TEXT("                                          tbl_type:0-dir,1-hash,2-lpm.\n"),
    {"diag_dpp_se_smmu1_ser_cache_en_cfg_prt", "(dev_id)"},
};

constexpr HelpLine kAs[] = {
    {"dpp_se_as_dbg_cnt_prt", "(dev_id)"},
    {"dpp_se_as_dbg_cnt_clr", "(dev_id)"},
    {"dpp_se_as_learn_dma_rdy_en_set", "(dev_id, dma_rdy)"},
};

constexpr HelpLine kCmmu[] = {
    {"diag_dpp_se_cmmu_ddr_read", "(dev_id, ddr_base_addr, rd_mode, clr_mode, index)"},
    {"dpp_stat_cmmu_ddr_baddr_set", "(dev_id, base_addr)"},
};

// Expands to two HelpLine initializers joined by a comma. Each use therefore adds two entries, and
// SECTION's sizeof count includes both.
#define ETCAM_MODE_TEXT                                                                            \
  HELP_TEXT("                                      mode: 0:640bit;1:320bit;2:160bit;3:80bit.\n"),     \
      HELP_TEXT("                                      opr_type: 0:data&mask; 1:x&y.\n")
constexpr HelpLine kEtcam[] = {
    {"dpp_etcam_block_tbl_id_set", "(dev_id,block_idx,tbl_id)"},
    {"diag_dpp_se_etcam_block_tbl_id_prt", "(dev_id,block_idx)"},
    {"dpp_etcam_block_baddr_set", "(dev_id,block_idx,base_addr)"},
    {"diag_dpp_se_etcam_block_baddr_prt", "(dev_id,block_idx)"},
    {"diag_dpp_se_etcam_table_block_prt", "(dev_id,table_id)"},
    {"diag_dpp_se_etcam_table_block_all_prt", "(dev_id)"},
    {"diag_dpp_se_etcam_entry_prt", "(dev_id, block_idx, index, mode, opr_type)"},
    ETCAM_MODE_TEXT,
    {"diag_dpp_se_etcam_tbl_entry_prt", "(dev_id, table_id, table_index, mode, opr_type)"},
    ETCAM_MODE_TEXT,
    {"dpp_etcam_entry_del", "(dev_id, addr, block_idx, wr_mask)"},
    {"dpp_etcam_entry_vbit_print", "(dev_id, block_idx, index, mode)"},
};

constexpr HelpLine kAlg[] = {
    {"diag_dpp_se_hash_ddr4_item_prt", "(dev_id,hash_id,table_id,input0,input1,input2,input3,input4,input5)"},
    {"diag_dpp_se_hash_zcam_item_prt",
     "(dev_id,hash_id,table_id,zcell_idx,input0,input1,input2,input3,input4,input5)"},
    {"diag_dpp_se_hash_cfg_prt", "(dev_id, hash_id, bulk_id)"},
    {"diag_dpp_se_hash_cfg_ex_prt", "(dev_id, hash_id, bulk_id)"},
    {"diag_dpp_se_lpm_cfg_prt", "(dev_id, v4v6_flag, table_id) v4v6_flag:0-v4 1-v6"},
    {"diag_dpp_se_alg_read512", "(dev_id, addr)"},
    {"diag_dpp_se_alg_write512", "(dev_id, addr, data0, data1)"},
    {"diag_dpp_se_hash_key_data", "(input0,input1,input2,input3,input4,input5)"},
    {"diag_dpp_se_hash_search", "(dev_id,hash_id,tbl_id,input0,input1,input2,input3,input4,input5,hw_flag)"},
    {"diag_dpp_se_lpm_search", "(dev_id,v4v6_flag,vpn_id,ip0,ip1,ip2,ip3,mask_len,hw_flag)"},
    {"diag_dpp_se_hash_cfg_clr", "(dev_id)"},
    {"diag_dpp_hash_zcam_clr", "(dev_id)"},
    {"diag_dpp_reg_filter_en_prt", "()"},
    {"diag_dpp_lpm_uninstall_flag_prt", "()"},
};

// Text lines here are indented four spaces, not to col. They list the table_type and eram_mode
// codes named by the commands above them.
constexpr HelpLine kSdt[] = {
    {"diag_dpp_se_sdt_tbl_del", "(dev_id, sdt_no)"},
    {"diag_dpp_se_sdt_tbl_del_range   ", "(dev_id, sdt_no)"},
    {"diag_dpp_se_sdt_tbl_prt", "(dev_id, sdt_no)"},
    {"diag_dpp_se_sdt_tbl_prt_all", "(dev_id)"},
    {"diag_dpp_se_sdt_tbl_prt_type", "(dev_id, table_type)"},
    HELP_TEXT("    table_type: 1:ERAM 2:DDR 3:HASH 4:LPM 5:ETCAM 6:PORTTBL.\n"),
    {"diag_dpp_se_sdt_tbl_wr", "(dev_id, sdt_no, high_data, low_data)"},
    {"diag_dpp_se_eram_sdt_tbl_wr", "(dev_id,sdt_no,eram_mode,eram_base_addr,eram_table_depth,eram_clutch_en)"},
    HELP_TEXT("    eram_mode: 0:1bit; 1:32bit; 2:64bit; 3:128bit.\n"),
    {"diag_dpp_se_ddr_sdt_tbl_wr",
     "(dev_id,sdt_no,ddr_base_addr,ddr_share_type,ddr_rw_len,ddr_ecc_en,ddr_clutch_en)"},
    {"diag_dpp_se_hash_sdt_tbl_wr_pre", "(dev_id,learn_en,keep_alive,keep_alive_baddr,rsp_mode,hash_clutch_en)"},
    {"diag_dpp_se_hash_sdt_tbl_wr", "(dev_id, sdt_no, hash_id, hash_key_type,hash_key_size,hash_table_id)"},
    {"diag_dpp_se_lpm_sdt_tbl_wr", "(dev_id,sdt_no,lpm_v46_id,rsp_mode,lpm_table_depth,lpm_clutch_en)"},
    {"diag_dpp_se_etcam_sdt_tbl_wr",
     "(dev_id,sdt_no,etcam_id,etcam_key_mode,etcam_table_id,no_as_rsp_mode,as_en,as_eram_baddr,as_rsp_mode,"
     "etcam_table_depth)"},
    {"diag_dpp_se_porttbl_sdt_tbl_wr", "(dev_id, sdt_no, porttbl_clutch_en)"},
};

constexpr HelpLine kDbgCnt[] = {
    {"diag_dpp_se", "(dev_id)"},
    {"diag_dpp_se_error_status", "(dev_id)"},
    {"diag_dpp_se_fc", "(dev_id)"},
    {"diag_dpp_se_detail", "(dev_id)"},
    {"diag_dpp_se_detail_fc", "(dev_id)"},
    {"diag_dpp_se_alg_detail", "(dev_id)"},
    {"diag_dpp_se_etcam_detail", "(dev_id)"},
    {"diag_dpp_se_smmu1_detail", "(dev_id)"},
    {"clear_dpp_se", "(dev_id)"},
};

#define INT_MODE_TEXT HELP_TEXT("    mode: 0:set int enable; 1:set int mask; \n")
// Expands to three entries: the block's set command, the shared mode text, then its print command.
// String-literal concatenation builds the names, so INT_BLOCK("as_") yields dpp_se_as_int_set and
// dpp_se_as_int_prt.
#define INT_BLOCK(blk) {"dpp_se_" blk "int_set", "(dev_id,mode,value)"}, INT_MODE_TEXT, {"dpp_se_" blk "int_prt", "(dev_id)"}
// Three leading entries, five text lines and nine blocks of three make 35 lines in all.
constexpr HelpLine kInt[] = {
    {"dpp_se_int_set", "(dev_id,mode,value)"},
    INT_MODE_TEXT,
    {"dpp_se_int_prt", "(dev_id,mode)"},
    HELP_TEXT("    mode: 0:default print mode, if the brief int_status of a module is 1,\n"),
    HELP_TEXT("            then print the detail int_status of this module,\n"),
    HELP_TEXT("            otherwise print the brief int_status of this module.\n"),
    HELP_TEXT("          1:brief print mode, print all brief int_status\n"),
    HELP_TEXT("          2:detail print mode, print all detail int_status\n"),
    INT_BLOCK("parse_"),
    INT_BLOCK("kschd_"),
    INT_BLOCK("rschd_"),
    INT_BLOCK("as_"),
    INT_BLOCK("cmmu_"),
    INT_BLOCK("smmu1_"),
    INT_BLOCK("smmu0_"),
    INT_BLOCK("alg_"),
    INT_BLOCK("etcam_"),
};

constexpr HelpLine kTlb[] = {
    {"diag_dpp_tlb_global_cfg_prt", "(dev_id)"},
    {"diag_dpp_tlb_entry_cfg_prt", "(dev_id,entry_id)"},
    {"diag_dpp_tlb_status_prt", "(dev_id)"},
    {"diag_dpp_tlb_pa_va_swit_prt", "(dev_id)"},
    {"diag_dpp_tlb_va_pa_swit_prt", "(dev_id)"},
    {"diag_dpp_va_pa_swit_out_prt", "(dev_id)"},
    {"diag_dpp_pa_va_swit_out_prt", "(dev_id)"},
};

constexpr HelpLine kRes[] = {
    {"diag_dpp_se_eram_res_prt", "(dev_id,type)"},
    {"diag_dpp_se_hash_res_prt", "(dev_id,type)"},
    {"diag_dpp_se_acl_res_prt", "(dev_id,type)"},
    {"diag_dpp_se_ddr_res_prt", "(dev_id,type)"},
    {"diag_dpp_se_stat_res_prt", "(dev_id)"},
    {"diag_dpp_se_lpm_res_prt", "(dev_id,type)"},
};

// The index page printed by dpp_se_help: eleven entries, one per section help. Several share a
// source line, but each is its own element.
constexpr HelpLine kTop[] = {
    {"dpp_se_smmu0_help", "(dev_id)"},  {"dpp_se_smmu1_help", "(dev_id)"},  {"dpp_se_as_help", "(dev_id)"},
    {"dpp_se_cmmu_help", "(dev_id)"},   {"dpp_se_etcam_help", "(dev_id)"},  {"dpp_se_alg_help", "(dev_id)"},
    {"dpp_se_sdt_help", "(dev_id)"},    {"dpp_se_dbg_cnt_help", "(dev_id)"}, {"dpp_se_int_help", "(dev_id)"},
    {"dpp_se_tlb_help", "(dev_id)"},    {"dpp_se_res_help", "(dev_id)"},
};

// Counts with sizeof on the array, so it must be given a real array, not a pointer. Adding lines
// to a table then needs no count update. The temporary HelpSection lives until the end of the help
// call that binds it.
#define SECTION(hdr, col, end, tbl) HelpSection{hdr, col, end, tbl, sizeof(tbl) / sizeof(tbl[0])}

// Checks dev_id with se_diag::dev_check first; on a nonzero code it returns that code and prints
// nothing. __LINE__ is always this line, so only func, each caller's own __func__, tells which
// help failed.
u32 help(u32 dev_id, const char *func, const HelpSection &s) {
  if (u32 rc = se_diag::dev_check(__LINE__, func, dev_id)) return rc;
  print_section(s);
  return 0;
}

}  // namespace

extern "C" {

// Pads to 19 columns, the length of kTop's longest name. Like every help below, it has C linkage,
// matching the declarations in dpp_se_diag.h.
u32 dpp_se_help(u32 dev_id) { return help(dev_id, __func__, SECTION("", 19, ".\n", kTop)); }
u32 dpp_se_smmu0_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-------------------------SE_SMMU0(ERAM) HELP-------------------------------\n", 36, ".\n",
                      kSmmu0));
}
u32 dpp_se_smmu1_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-------------------------SE_SMMU1(DDR3) HELP-------------------------------\n", 41, ".\n",
                      kSmmu1));
}
u32 dpp_se_as_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-----------------------------SE_AS HELP---------------------------------\n", 33, ".\n", kAs));
}
u32 dpp_se_cmmu_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-----------------------------SE_CMMU HELP---------------------------------\n", 39, ".\n",
                      kCmmu));
}
u32 dpp_se_etcam_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-----------------------------SE_ETCAM HELP---------------------------------\n", 37, ".\n",
                      kEtcam));
}
// col 0 leaves ALG names unpadded, so each argument list follows its name directly.
u32 dpp_se_alg_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-----------------------------SE_ALG(hash&lpm) HELP---------------------------------\n", 0,
                      ".\n", kAlg));
}
u32 dpp_se_sdt_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("-----------------------------SDT HELP---------------------------------\n", 30, ".\n", kSdt));
}
// This help and the three after it end command lines with a bare newline; the earlier helps add a
// period.
u32 dpp_se_dbg_cnt_help(u32 dev_id) {
  return help(dev_id, __func__, SECTION("-------------SE_DBG_CNT_HELP------------\n", 24, "\n", kDbgCnt));
}
u32 dpp_se_int_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("---------------------SE&STAT_INT_HELP-----------------------------\n", 30, "\n", kInt));
}
u32 dpp_se_tlb_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("---------------------SMMU1_TLB_HELP-----------------------------\n", 36, "\n", kTlb));
}
u32 dpp_se_res_help(u32 dev_id) {
  return help(dev_id, __func__,
              SECTION("---------------------SE_RES_HELP-----------------------------\n", 33, "\n", kRes));
}

}  // extern "C"
