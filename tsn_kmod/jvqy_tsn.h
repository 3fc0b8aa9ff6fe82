/* SPDX-License-Identifier: GPL-2.0 */
/*
 * TSN gate-control (IEEE 802.1Qbv) state of one PCI physical function and
 * the ioctl message records, which user space shares byte for byte
 * (little-endian, natural alignment, times in nanoseconds).
 */
#ifndef JVQY_TSN_H
#define JVQY_TSN_H

#include "jvqy_host.h"
#include "jvqy_tsn_os.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JVQY_TSN_MSG_SIZE	4096
#define JVQY_TSN_MSG_DATA_SIZE	4088
#define JVQY_TSN_COS_NUM	8
#define JVQY_TSN_GCL_NUM	250
#define JVQY_TSN_PORT_MAX	3
#define JVQY_TSN_PORT_NONE	15
#define JVQY_TSN_TIMER_MAX	3

/* Capability limits, fixed at init. */
#define JVQY_TSN_CT_MIN		500000ULL
#define JVQY_TSN_CT_MAX		4000000000ULL
#define JVQY_TSN_IT_MIN		1000
#define JVQY_TSN_IT_MAX		16000000

/* Gate status classes reported by command 5. */
enum jvqy_tsn_qbv_state {
	JVQY_TSN_QBV_IDLE = 0,
	JVQY_TSN_QBV_RUNNING = 1,
	JVQY_TSN_QBV_CHANGING = 2,
	JVQY_TSN_QBV_PENDING = 3,
};

enum jvqy_tsn_cmd {
	JVQY_TSN_CMD_PORT_ID_SET = 0,
	JVQY_TSN_CMD_PORT_ID_GET = 1,
	JVQY_TSN_CMD_TIMER_ID_SET = 2,
	JVQY_TSN_CMD_TIMER_ID_GET = 3,
	JVQY_TSN_CMD_QBV_SET = 4,
	JVQY_TSN_CMD_QBV_STATUS_GET = 5,
	JVQY_TSN_CMD_MAX = 5,
};

struct jvqy_tsn_msg {
	u32 cmd;
	u32 len;
	u8 data[JVQY_TSN_MSG_DATA_SIZE];
};

struct jvqy_tsn_port_id {
	u32 port_id;
};

struct jvqy_tsn_timer_id {
	u32 timer_id;
};

struct jvqy_tsn_qbv_entry {
	u32 gate_state;		/* bit n: class n open; bits 0..7 reach the hardware */
	u32 time_interval;
};

struct jvqy_tsn_qbv_basic {
	u64 base_time;
	u64 cycle_time;
	u32 maxsdu[JVQY_TSN_COS_NUM];
	u32 guard_band_time[JVQY_TSN_COS_NUM];
	u32 control_list_length;
	struct jvqy_tsn_qbv_entry control_list[JVQY_TSN_GCL_NUM];
};

struct jvqy_tsn_qbv_conf {
	u32 enable;
	struct jvqy_tsn_qbv_basic admin;
};

struct jvqy_tsn_qbv_status {
	u64 current_time;
	u32 current_status;
	struct jvqy_tsn_qbv_basic oper;
};

struct jvqy_tsn_qbv_cap {
	u64 ct_min;
	u64 ct_max;
	u32 it_min;
	u32 it_max;
	u32 gcl_num;
};

struct jvqy_tsn_private {
	u32 phy_port_id;
	u64 pci_ioremap_addr;		/* BAR 0 mapping */
	u64 tsn_reg_base_addr;		/* bound port's window, 0 while unbound */
	struct jvqy_tsn_port_id tsn_port_id;
	struct jvqy_tsn_qbv_cap tsn_qbv_cap;
	struct jvqy_tsn_qbv_conf tsn_qbv_conf[2];	/* what RAM 0 / RAM 1 hold */
	struct hrtimer tsn_qbv_change_timer;
	spinlock_t tsn_spin_lock;
};

typedef int (*jvqy_tsn_ioctl_func)(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);

struct jvqy_tsn_ioctl_table {
	s32 cmd;
	jvqy_tsn_ioctl_func func;
};

/* Exports called by the host NIC driver. */
int jvqy_tsn_init(struct qy_core_dev *dev);
void jvqy_tsn_exit(struct qy_core_dev *dev);
int jvqy_en_tsn_func(struct net_device *netdev, struct ifreq *ifr);

/* Gate status, base-time alignment and cycle-time extension. */
int jvqy_tsn_qbv_gate_status_get(struct jvqy_tsn_private *tsn, u32 *p_ram_n_idle, u32 *p_status);
int jvqy_tsn_qbv_base_time_cal(struct jvqy_tsn_private *tsn,
			       struct jvqy_tsn_qbv_conf *tsn_qbv_conf_oper,
			       struct jvqy_tsn_qbv_conf *tsn_qbv_conf_admin,
			       u64 real_tod_time, u32 status);
int jvqy_tsn_qbv_cycle_time_extension_cal(struct jvqy_tsn_private *tsn,
					  const struct jvqy_tsn_qbv_conf *oper,
					  const struct jvqy_tsn_qbv_conf *admin,
					  u64 *cycle_time_extension);

/* Schedule programming and the change timer. */
int jvqy_tsn_qbv_basic_set(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf,
			   u32 ram_n_idle);
int jvqy_tsn_qbv_change_set(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf,
			    u32 ram_n_idle);
int jvqy_tsn_qbv_cycle_time_extension_set(struct jvqy_tsn_private *tsn,
					  struct jvqy_tsn_qbv_conf *conf,
					  u64 cycle_time_extension, u32 ram_n_idle);
int jvqy_tsn_qbv_conf_check(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf);
int jvqy_tsn_qbv_disable(struct jvqy_tsn_private *tsn);
int jvqy_tsn_qbv_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);
enum hrtimer_restart jvqy_tsn_qbv_change_timer_callback(struct hrtimer *timer);

#ifdef __cplusplus
}
#endif

#endif /* JVQY_TSN_H */
