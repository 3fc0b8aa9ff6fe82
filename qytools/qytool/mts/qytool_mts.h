// Diagnosis and statistics: the card's engine modules by name and id, the
// per-module callbacks, the diag and stat requests and the printing of the
// op-2 and op-3 card events that carry their answers. The info files and the
// register-word printer here are shared by the other inspection commands.
#pragma once

#include "qytool.h"
#include "qytool_msg.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

// Engine module ids of the card (also the register module ids of "regsmem").
enum mts_mod_id : uint32_t {
    MTS_MOD_PCSMAC = 0,
    MTS_MOD_NP = 1,
    MTS_MOD_DTP = 2,
    MTS_MOD_VQM = 3,
    MTS_MOD_RDMA = 4,
    MTS_MOD_SDA = 5,
    MTS_MOD_DRS = 6,
    MTS_MOD_PCIE = 7,
    MTS_MOD_ESERDES = 8,
    MTS_MOD_NVME = 9,     // no name: only the NVMe command uses it
    MTS_MOD_ALL = 10,
    MTS_MOD_UNKNOWN = 11,
};

enum mts_req_type : uint32_t {
    MTS_REQ_DIAG = 2,
    MTS_REQ_STAT = 3,
};

struct mts_mod_id_cfg {
    char name[16];
    uint32_t id;
};
#define MTS_MOD_ID_ROWS 10
extern const mts_mod_id_cfg mts_mod_id_cfgtbl[MTS_MOD_ID_ROWS];

struct mts_err_cfg {
    uint32_t level;
    char name[16];
};
#define MTS_ERR_ROWS 4
extern const mts_err_cfg mts_err_cfgtbl[MTS_ERR_ROWS];

// One row of a diag result table.
#define MTS_DIAG_RESULT_ROWS 10
struct mts_diag_result {
    char function[16];
    uint32_t level;
    char details[64];
};

// A diag answer as the module decoders see it: the event's body and the
// result table they fill.
struct mts_diag_data {
    uint32_t mod_id;
    std::vector<uint8_t> body;
    std::array<mts_diag_result, MTS_DIAG_RESULT_ROWS> result{};
    uint8_t result_num = 0;
};

typedef int (*mts_diag_data_fn)(mts_diag_data *data);
typedef int (*mts_regsdump_fn)(uint32_t mod_id, const uint8_t *data, uint32_t len);
typedef int (*mts_reg_print_fn)(uint32_t mod_id, const void *value, uint32_t len);

struct mts_mod_ops {
    mts_diag_data_fn diag_data_cb;
    mts_regsdump_fn regsdump_cb;
    mts_reg_print_fn reg_print_cb;
};

struct qyts_opt {
    uint32_t mod_id;
    const mts_mod_ops *ops;
};
#define QYTS_OPTS_ROWS 11
extern const qyts_opt qyts_opts[QYTS_OPTS_ROWS];

extern const mts_mod_ops mcspcs_ops, np_ops, dtp_ops, vqm_ops, rdma_ops, pcie_ops, nvme_ops;

// The parsed diag or stat command line.
struct mts_pub_info {
    uint32_t type;
    uint32_t mod_id;
    char file_name[64];
    qytool_cmd_ctx *ctx;
};
extern mts_pub_info pub_info;

// Diag and stat request: head and one body byte, in a 140-byte payload.
#define MTS_PUB_REQ_LEN 140
#define MTS_PUB_MSG_PAYLOAD_LEN 268
#define MTS_PUB_REPLY_LEN 1036
// One statistics row of a stat event.
#define MTS_STAT_ROW_LEN 56

typedef int (*mts_req_fn)(jvqy_tools_msg *msg);
typedef int (*mts_reply_fn)(jvqy_tools_msg *msg);
struct mts_cfg_row {
    uint32_t type;
    mts_req_fn req_cb;
    mts_reply_fn reply_cb;
};
extern const mts_cfg_row qy_mts_cfg_tbl[2];

extern FILE *qytool_diag_fp;   // the diag debug file; guarded by mts_out_lock()
extern FILE *store_file;       // output of a register dump; null: standard output

int do_mts_diag(qytool_cmd_ctx *ctx);
int do_mts_dpu_stat(qytool_cmd_ctx *ctx);
int mts_pub_entry(qytool_cmd_ctx *ctx, uint32_t type);
void mts_pub_args_parse(qytool_cmd_ctx *ctx, uint32_t type);
uint32_t mts_pub_mod_id_trans(const char *name);
const char *mts_get_mod_name_by_mod_id(uint32_t id);
const char *mts_get_diag_level_name(uint32_t level);
const mts_mod_ops *mts_get_dev_by_mod_id(uint32_t id);
uint32_t mts_pub_info_mod_id_get(void);
void mts_pub_info_file_name_get(char *dst);
int mts_ioctl_send(qytool_cmd_ctx *ctx, mts_req_fn req, mts_reply_fn reply);
int mts_diag_req_cb(jvqy_tools_msg *msg);
int mts_dpu_stat_req_cb(jvqy_tools_msg *msg);
int mts_diag_reply_cb(jvqy_tools_msg *msg);
int mts_dpu_stat_reply_cb(jvqy_tools_msg *msg);
int mts_heartbeat_req_cb(jvqy_tools_msg *msg);
void mtd_pub_silence_proc(uint64_t arg);
[[noreturn]] void mts_exit_bad_args(void);

int mts_diag_recv_cb(const uint8_t *event, uint16_t len);
int mts_stat_recv_cb(const uint8_t *event, uint16_t len);
int qyts_result_display(uint32_t mod_id, const mts_diag_result *rows, uint8_t count);
int qyts_stat_result_display(uint32_t mod_id, const uint8_t *body, uint32_t len);

// Handlers of the other event-driven commands that qytool_recv_cb reaches.
int qytool_regsdump_recv(const uint8_t *event, uint16_t len);
int mts_fwupdate_recv_cb(const uint8_t *event, uint16_t len);
int mts_fput_recv_cb(const uint8_t *event, uint16_t len);
int mts_fput_fs_recv_cb(const uint8_t *event, uint16_t len);
int mts_fput_flash_recv_cb(const uint8_t *event, uint16_t len);

int qytool_mkdirs(const char *path);
FILE *qytool_info_file_fopen(const char *dir, const char *file_name);
void qytool_debug_info_header(FILE *fp, const char *title);
void qytool_info_file_fclose(FILE *fp);
int hexdump_print_type_uint32(uint32_t mod_id, const uint8_t *data, uint32_t len, uint64_t base,
                              uint64_t offset);
int is_4_aligned(uint64_t value);

// Output of event handlers (receive thread) and the silence callback (timer
// thread) to the diag file is serialised by this lock.
std::mutex &mts_out_mutex(void);
// Where diag detail text goes: the diag file when open, else standard output.
// Call with the output lock held.
FILE *mts_diag_out(void);

// The engine decoders of the diag answers. Detail text goes to mts_diag_out().
int macpcs_diag_data_cb(mts_diag_data *data);
int dtp_diag_data_cb(mts_diag_data *data);
int vqm_diag_data_cb(mts_diag_data *data);
int np_diag_data_cb(mts_diag_data *data);
int np_diag_trpg(mts_diag_data *data);
int np_diag_dtb(mts_diag_data *data);
int np_diag_nppu(mts_diag_data *data);
int np_diag_ppu(mts_diag_data *data);
int np_diag_se(mts_diag_data *data);
int pcie_diag_data_cb(mts_diag_data *data);
// The pcie body's switch part and endpoint e (0 to 4); -1 for a port or
// endpoint without link. The body holds the whole 2000-byte answer.
int dump_sw_info(const uint8_t *body);
int dump_ep_info(int ep, const uint8_t *body);

// Register-dump printers, to store_file or the terminal.
int dtp_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int dtp_print_type_uint32(uint32_t mod_id, const uint8_t *data, uint32_t len);
int np_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int vqm_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int macpcs_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int pcie_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
int rdma_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len);
// n words from words, 16 a line, after the "base n:" line.
int rdma_hexdump_print_type_reg(uint64_t base, const uint8_t *words, uint32_t n);
