// Inside the port manager: messages, the bring-up adapter's records and
// tables, link handling and the auto-negotiation cycle.
#pragma once

#include "cmdk_mac.h"
#include "cmdk_pcs.h"
#include "hal_pcs.h"
#include "sds_lane_man.h"
#include "spm.h"

#include <cstdio>

#define SPM_ERR(fmt, ...) printf("spm: [ERROR] [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__)
#define SPM_INFO(fmt, ...) printf("spm: [INFO]  [%s][%d] " fmt, __func__, __LINE__, ##__VA_ARGS__)
#define SPM_TRACE(fmt, ...)                                                                       \
    do {                                                                                          \
        if (g_dbg_print.load() != 0)                                                              \
            SPM_INFO(fmt, ##__VA_ARGS__);                                                         \
    } while (0)
#define SPM_PARM_ERR(cond) SPM_ERR("Parm Check Error, [%s]\n", cond)

inline spm_pannel_info &spm_port(uint32_t phyport) { return g_pannel_info.port[phyport]; }

// ---- bring-up adapter ----
struct T_SDS_PARA {
    uint32_t Speed;
    uint8_t TxFirEn;
    uint32_t TxFir;
    uint8_t VgaEn;
    uint32_t Vgae;
    uint32_t Cmterm;
    uint8_t CdrPhEn;
    int8_t PhMin;
    int8_t PhMax;
};
#define SPM_SERDES_PARA_NUM 4
extern T_SDS_PARA g_serdes_para_tlb[SPM_SERDES_PARA_NUM];

struct T_CMDK_PORT_CFG {
    uint32_t ePortMode;
    uint32_t udMacSpeed;
    uint32_t udMacFec;
    uint32_t udMaxFrame;
    T_CMDK_MAC_PTP1588_CTL tPtp1588;
    T_CMDK_MAC_FLOW_CTL tFlowCtl;
    T_CMDK_PCS_LANE_CFG tPcsLaneCfg;
    uint32_t ePcsLoopBack;
    T_SDS_LANE_CFG tSdsLaneCfg;
    T_SDS_PARA tSdsPara;
};

struct spm_speed_row {
    uint32_t spm_speed, pcs_speed, mac_speed;
};
struct spm_fec_row {
    uint8_t spm_fec, pcs_fec, mac_fec;
};
struct spm_fc_row {
    uint32_t spm_pause, rx_mode, tx_mode;
};
extern const spm_speed_row g_speed_tbl[12];
extern const spm_fec_row g_fec_tbl[4];
extern const spm_fc_row g_fc_tbl[7];
extern const T_SDS_LANE_CFG g_serdes_tbl[12];

int laneid_to_lane_num(uint32_t lane, uint32_t port_mode, uint32_t *count);
int laneid_to_macid(uint32_t lane, uint32_t port_mode, uint32_t *mac_id);
int phyport_to_lane_num(uint32_t phyport, uint32_t *count);
int phyport_to_macid(uint32_t phyport, uint32_t *mac_id);
// phyport_to_macid with the refusal's error line under the caller's name and line.
bool spm_mac_of(const char *fn, int line, uint32_t phyport, uint32_t *mac_id);
// PCS operations on the lanes of the port that starts at a lane, kept to the
// lanes its quad has (the PCS driver's Cmdk entries otherwise).
int32_t spm_pcs_lane_disable(uint32_t lane);
int32_t spm_pcs_lane_enable(uint32_t lane);
int32_t spm_pcs_rx_path_rst(uint32_t lane);
int32_t spm_pcs_loopback_set(uint32_t lane, uint32_t mode);
int fc_cfg_spm_to_cmdk_format(uint8_t spm_pause, T_CMDK_MAC_FLOW_CTL *mac_flow_ctl);
int fc_cfg_cmdk_to_spm_format(const T_CMDK_MAC_FLOW_CTL *mac_flow_ctl, uint8_t *spm_pause);
int fec_cfg_cmdk_to_spm_format(uint32_t mac_fec, uint8_t *spm_fec);
int speed_cfg_cmdk_to_spm_format(uint32_t mac_speed, uint32_t *spm_speed);
int speed_fec_spm_to_cmdk_format(uint32_t lane, uint32_t speed, uint32_t fec, uint32_t port_mode,
                                 T_CMDK_PORT_CFG *cfg);
int mac_cfg_step1(uint32_t phyport, uint32_t *saved_enable);
int mac_cfg_step2(uint32_t phyport, uint32_t enable);
int cmdk_port_cfg(uint32_t lane, const T_CMDK_PORT_CFG *ptCfg);
int spm_port_cfg_tiny(uint32_t phyport, uint32_t speed, uint32_t fec, uint32_t port_mode);
int cmdk_port_sds_shutdown(uint32_t phyport);
void cmdk_port_sds_rx_adapt(uint32_t lane);
void spm_port_sds_rx_adapt(uint32_t phyport);
// Prints "<text>: %d.%06d s" of the microseconds since start_ns.
void spm_print_exec_time(const char *fn, int line, uint32_t phyport, uint64_t start_ns);
// One "speed 0x.., fec 0x.." line per speed bit, under the caller's name and line.
void spm_print_fec_lines(const char *fn, int line, const uint8_t *fec);

// ---- panel table: capabilities, defaults, optics hooks ----
uint32_t get_speed_cap(uint32_t n, uint32_t speed);
uint32_t get_fec_cap(uint32_t bit);
uint32_t get_fec_dft(uint32_t bit);
uint32_t get_speed_dft(uint32_t n, uint32_t speed);
uint32_t get_portmode(uint32_t mask);
uint32_t get_first_bit(uint32_t value);
uint32_t get_last_bit(uint32_t value);
int opt_init(uint32_t phyport);
int opt_disable(uint32_t phyport);
int opt_cfg(uint32_t phyport, uint32_t speed, uint32_t opt_speed);
int is_opt_plugin(uint32_t phyport);
int is_opt_rxlos(uint32_t phyport);
uint32_t get_opt_speed(uint32_t phyport);
uint32_t get_opt_speed_cap(uint32_t phyport, uint32_t opt_speed);
// Puts one record back to its empty state (its locks are left alone).
void spm_pannel_clear(spm_pannel_info &p);

// ---- link state, callbacks, SyncE ----
int is_phyport_linkup(uint32_t phyport);
int is_phyport_pcs_linkup(uint32_t phyport);
int get_cur_cfg(uint32_t phyport, uint32_t *speed, uint8_t *fec, uint32_t *port_mode);
int spm_port_link_chg_handle(uint32_t phyport, uint32_t link);
void spm_port_link_chg_cb_proc(uint32_t phyport, spm_link_info *info);
int synce_init(void);
int synce_port_chg_handle(uint32_t phyport);
struct spm_div_row {
    uint32_t speed, fec, div;
};
extern const spm_div_row g_sds_recovery_div_para_table[15];

// ---- auto-negotiation ----
struct spm_prio_row {
    uint32_t speed, fec;
};
extern const spm_prio_row g_speed_fec_prio_table[15];
extern uint64_t g_start[SPM_LANE_NUM];   // time of day, microseconds (under the port's state_lock)
extern uint64_t g_end[SPM_LANE_NUM];
extern uint64_t g_diff_time[SPM_LANE_NUM];
extern uint32_t g_autoneg_local_link_cnt[SPM_LANE_NUM];
extern std::atomic<uint32_t> g_autoneg_linkdown_detect_status[SPM_LANE_NUM];

void *pannel_autoneg_thread(void *arg);
void phyport_autoneg(uint32_t phyport);
void phyport_linkdown_detect(uint32_t phyport);
uint32_t get_cfg_try(uint32_t phyport, uint32_t opt_speed);
uint32_t get_cfg_try_from_cur(uint32_t phyport);
int is_cfg_chg(uint32_t phyport, uint32_t speed, uint32_t fec, uint32_t port_mode);
int phyport_cfg(uint32_t phyport, uint32_t speed, uint32_t fec);
int phyport_reset_default(uint32_t phyport);
int is_phyport_enable(uint32_t phyport);
int phyport_disable(uint32_t phyport);
void phyport_rx_adapt_when_linkdown(uint32_t phyport);
void phyport_rx_adapt_when_linkup(uint32_t phyport);
uint32_t get_linkup_wait_time(uint32_t speed);
uint32_t get_sds_adapt_cnt(uint32_t speed);
// Time of day in microseconds on the platform clock.
uint64_t spm_time_us(void);
// The random engine of the calling thread (seeded per port by its thread).
void spm_rand_seed(uint32_t seed);
uint32_t spm_rand(void);
int spm_autoneg_thread_start(spm_pannel_info &p);
void spm_autoneg_stop_threads(void);
// Port threads started and not yet ended.
uint32_t spm_autoneg_running(void);
