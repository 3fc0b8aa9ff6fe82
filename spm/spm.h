// The port manager ("spm"): panel ports, their bring-up through the MAC, PCS
// and SerDes drivers, link reports with callbacks and SyncE, per-port
// auto-negotiation threads, and the port API with its debug wrappers.
//
// A port is named by its first SerDes lane (phyport 0..9). Per port,
// state_lock guards the record's fields and cfg_lock a hardware
// reconfiguration; when both are held, state_lock is taken first. Link-change
// callbacks run one at a time under the callback lock and while their port's
// state_lock is held: a callback must not call the port API or the callback
// registration.
#pragma once

#include "pub_user.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#define SPM_LANE_NUM 10u
#define SPM_DUPLEX_FULL 2u
#define e_SPM_MAC_TYPE_NUM 2u
#define SPM_SPEED_BIT_NUM 12u
#define SPM_LINK_CB_NUM 5u
#define SPM_PANNEL_ROW_MAX 12u
#define SPM_MAC_STATS_NUM 48u

// spm_speed bits.
#define SPM_SPEED_10M 0x1u
#define SPM_SPEED_100M 0x2u
#define SPM_SPEED_1G 0x4u
#define SPM_SPEED_2_5G 0x8u
#define SPM_SPEED_5G 0x10u
#define SPM_SPEED_10G 0x20u
#define SPM_SPEED_25G 0x40u
#define SPM_SPEED_50G 0x80u
#define SPM_SPEED_100G_2X 0x100u
#define SPM_SPEED_40G_4X 0x200u
#define SPM_SPEED_100G_4X 0x400u
#define SPM_SPEED_200G_4X 0x800u
// spm_fec bits.
#define SPM_FEC_NONE 0x1u
#define SPM_FEC_BASER 0x2u
#define SPM_FEC_RS528 0x4u
#define SPM_FEC_RS544 0x8u

// A lock that waits on the platform clock: under the simulated card the
// virtual time keeps moving while a thread waits for a port's lock.
using spm_lock = PubClockMutex;

struct spm_link_info {
    uint64_t phytype;
    uint32_t speed;
    uint8_t fec;
    uint8_t duplex;
    uint8_t link_info;
    uint8_t an_info;
};

typedef int (*spm_link_chg_fn)(uint32_t phyport, spm_link_info *info);

struct spm_link_chg_cb {
    std::atomic<uint8_t> enable{0};
    std::atomic<spm_link_chg_fn> func{nullptr};
};

struct spm_pannel_info {
    std::atomic<uint8_t> valid{0};
    uint8_t pannel_id = 0;
    uint8_t is_bc_plane = 0;
    uint8_t serdes_id = 0;
    uint8_t serdes_num = 0;
    uint16_t pcie_id = 0;
    uint32_t speed = 0;   // rated Mb/s
    uint32_t speed_cap = 0;
    std::atomic<uint32_t> speed_cfg{0};
    uint8_t fec_cap[SPM_SPEED_BIT_NUM] = {};
    uint8_t fec_cfg[SPM_SPEED_BIT_NUM] = {};
    std::atomic<uint8_t> port_en{0};
    std::atomic<uint8_t> autoneg_en{0};
    std::atomic<uint8_t> cfg_flag{0};
    std::atomic<uint32_t> link_speed{0};
    std::atomic<uint8_t> link_fec{0};
    std::atomic<uint8_t> is_link_up{0};
    uint8_t tstamp_mode[e_SPM_MAC_TYPE_NUM][2] = {};
    uint8_t opt_plugin = 0;
    uint8_t opt_init = 0;
    uint8_t opt_reduction = 0;
    std::atomic<uint8_t> autoneg_holdoff{0};
    spm_lock state_lock;
    spm_lock cfg_lock;
    std::atomic<uint32_t> reset_req{0};
    std::atomic<uint8_t> autoneg_thread{0};   // 1 while the port's thread runs
};

struct spm_pannel_table {
    spm_pannel_info port[SPM_LANE_NUM];
    spm_link_chg_cb link_chg_cbs[SPM_LINK_CB_NUM];
    spm_lock cb_lock;
};
extern spm_pannel_table g_pannel_info;

struct spm_init_para_port {
    uint8_t index;
    uint8_t serdes_id;
    uint8_t serdes_num;
    uint8_t is_bc_plane;
    uint32_t speed;
};
struct spm_init_para {
    uint32_t pannel_num;
    spm_init_para_port port[SPM_PANNEL_ROW_MAX];
};
extern const spm_init_para g_pannel_cfg_dft;

struct spm_port_cap {
    uint64_t phytype;
    uint32_t speed;
    uint8_t fec[SPM_SPEED_BIT_NUM];
    uint8_t duplex;
    uint8_t pause;
};
struct spm_port_cfg {
    uint64_t phytype;
    uint32_t req_speed;
    uint8_t req_fec[SPM_SPEED_BIT_NUM];
    uint8_t req_duplex;
    uint32_t cfg;   // bit 0 port enable, bit 1 auto-negotiation
};
struct spm_fc_parm {
    uint8_t fc_mode;
    uint8_t send_xon;
    uint8_t fwd_pause_frame;
    uint8_t avoid_dead_lock;
    uint16_t pause_time[8];
};

// Tunables (read by the port threads; tests may change them between runs).
extern std::atomic<uint32_t> g_thread_sleep_time, g_linkup_wait_time, g_linkup_wait_time_200G;
extern std::atomic<uint32_t> g_sds_adapt_cnt, g_sds_adapt_cnt_200G, g_autoneg_step1_cycle, g_autoneg_step2_cycle;
extern std::atomic<uint32_t> g_pcs800m_bypass, g_serdes_bypass, g_dbg_print, is_clkrst_bypass;
extern std::atomic<uint8_t> g_autoneg_bypass[SPM_LANE_NUM];

extern "C" {
// ---- start-up ----
int spm_cfg_init(uint32_t chip);
int spm_cfg_deinit(void);
void serdes_para_init(void);
int spm_reg_init(void);
int spm_reg_deinit(void);
// Stops every auto-negotiation thread and waits until they have ended; the
// next spm_cfg_init then starts afresh. For tests and an orderly shutdown.
void spm_autoneg_stop(void);

// ---- port API ----
int spm_port_init(uint32_t phyport);
int agent_spm_port_init(uint32_t phyport);
int spm_port_enable_set(uint32_t phyport, uint32_t enable);
int spm_port_cap_get(uint32_t phyport, spm_port_cap *p_port_cap);
int spm_port_cfg_set(uint32_t phyport, const spm_port_cfg *p_port_cfg);
int spm_port_cfg_get(uint32_t phyport, spm_port_cfg *p_port_cfg);
int spm_port_link_get(uint32_t phyport, spm_link_info *p_link_info);
int spm_port_flow_ctrl_set(uint32_t phyport, const spm_fc_parm *p_fc_parm);
int spm_port_flow_ctrl_get(uint32_t phyport, spm_fc_parm *p_fc_parm);
int spm_port_mac_addr_set(uint32_t phyport, const uint8_t *pucMacAddr);
int spm_port_mac_stats_get(uint32_t phyport, uint64_t *p_stats);
int spm_port_mac_stats_clr(uint32_t phyport);
int spm_port_loopback_set(uint32_t phyport, uint32_t mode);
int spm_port_mru_set(uint32_t phyport, uint32_t len);
int spm_port_tstamp_enable_set(uint32_t phyport, uint32_t rx_en, uint32_t tx_en);
int spm_port_tstamp_enable_get(uint32_t phyport, uint32_t *rx_en, uint32_t *tx_en);
int spm_port_tstamp_mode_set(uint32_t phyport, uint32_t mac_type, uint32_t rx_mode, uint32_t tx_mode);
int spm_port_tstamp_mode_get(uint32_t phyport, uint32_t *rx_mode, uint32_t *tx_mode);
int spm_port_delay_time_get(uint32_t phyport, uint64_t *min_delay, uint64_t *max_delay);
int spm_port_delay_time_clr(uint32_t phyport);
int spm_port_link_chg_cb_register(spm_link_chg_fn func);
int spm_port_link_chg_cb_unregister(spm_link_chg_fn func);
int spm_synce_recovery_port_select(uint32_t phyport);
int qy_phyport_to_pnlid(uint8_t phyport, uint8_t *pnlid);

// ---- debug wrappers ----
int spm_port_cap_get_tiny(uint32_t phyport);
int spm_port_cfg_get_tiny(uint32_t phyport);
int spm_port_link_get_tiny(uint32_t phyport);
int spm_port_tstamp_enable_get_tiny(uint32_t phyport);
int spm_port_tstamp_mode_get_tiny(uint32_t phyport);
int spm_port_delay_time_get_tiny(uint32_t phyport);
int spm_port_flow_ctrl_get_tiny(uint32_t phyport);
int spm_port_mac_stats_get_tiny(uint32_t phyport);
int spm_port_speed_set_tiny(uint32_t phyport, uint32_t speed, uint32_t cfg);
int spm_port_fec_set_tiny(uint32_t phyport, uint32_t fec);
int spm_port_flow_ctrl_set_tiny(uint32_t phyport, uint32_t fc_mode, uint32_t send_xon, uint32_t fwd_pause_frame,
                                uint32_t avoid_dead_lock);
int spm_port_flow_ctrl_set_tiny2(uint32_t phyport, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                                 uint32_t p5, uint32_t p6, uint32_t p7);
int qytool_dbg_spm_port_valid_set(uint32_t phyport);

// ---- clock and reset attributes, SerDes tuning rows ----
int CmdkMacClkRst(uint32_t id, uint32_t value);
int CmdkPcsClkRst(uint32_t id, uint32_t value);
int CmdkPcs800ClkRst(uint32_t id, uint32_t value);
int CmdkMac1000ClkRst(uint32_t id, uint32_t value);
int serdes_para_modify(uint32_t speed, uint8_t TxFirEn, uint32_t TxFir, uint8_t VgaEn, uint32_t Vgae, uint32_t Cmterm,
                       uint8_t CdrPhEn, int8_t PhMin, int8_t PhMax);
int serdes_para_show(void);

// ---- panel table ----
int spm_init_para_to_cfg(const spm_init_para *pannel);
int spm_port_valid_init(void);
int pannel_info_show(uint32_t phyport);
int link_chg_cb_show(void);
}
