/* SPDX-License-Identifier: GPL-2.0 */
/*
 * Register layer: 32-bit accesses to the bound TSN port's window and to the
 * time-of-day timers in BAR 0.  Callers hold tsn_spin_lock (except the exit
 * path); nothing here locks or retries.
 */
#ifndef JVQY_TSN_REG_H
#define JVQY_TSN_REG_H

#include "jvqy_tsn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* BAR 0 layout. */
#define TSN_PORT_WINDOW_BASE	0x14000
/* The port window spans 0x4000 bytes of BAR 0 starting at 0x14000. The highest offset below, GCL
   RAM 1 entry 255 at 0x23FC, lies inside it. */
#define TSN_PORT_WINDOW_SIZE	0x4000
#define TSN_TOD_BASE		0xC000
/* Each timer has a 12-byte block holding nanoseconds, seconds low and seconds high, relative to
   TSN_TOD_BASE. For example, timer 2's nanoseconds are at 0xC000 + 0x4258. */
#define TSN_TOD_NS(t)		(0x4240 + 12 * (t))
#define TSN_TOD_SEC_L(t)	(0x4244 + 12 * (t))
#define TSN_TOD_SEC_H(t)	(0x4248 + 12 * (t))

/* Port window registers. */
#define TSN_PORT_ENABLE		0x04
#define TSN_PORT_PHY_PORT	0x08
#define TSN_PORT_TIMER_ID	0x0C
#define TSN_PORT_STATUS		0x18
#define TSN_PORT_BASE_TIME_H	0x24
#define TSN_PORT_BASE_TIME_L	0x28
#define TSN_PORT_CYCLE_TIME_H	0x30
#define TSN_PORT_CYCLE_TIME_L	0x34
/* One 4-byte register per class of service, 0x40 through 0x5C for cos 0..TSN_COS_MAX. */
#define TSN_PORT_GUARD_BAND(cos) (0x40 + 4 * (cos))
#define TSN_PORT_DEFAULT_GATE	0x60
#define TSN_PORT_CHANGE_GATE	0x64
#define TSN_PORT_INIT_FINISH	0x68
#define TSN_PORT_CHANGE_EN	0x6C
/* One gate-list length per RAM, 0x70 for RAM 0 and 0x74 for RAM 1. */
#define TSN_PORT_GCL_NUM(ram)	(0x70 + 4 * (ram))
/* RAM n starts at 0x1000 * (n + 1), so RAM 0 is at 0x1000 and RAM 1 at 0x2000. With 4-byte entries
   and index up to 255, each list uses the first 0x400 bytes of its 0x1000 page. */
#define TSN_PORT_GCL_RAM(ram, i) (0x1000 * ((ram) + 1) + 4 * (i))

/* Inclusive upper bounds checked with TSN_CHECK_MAX, so 256 entries, 8 classes and 2 RAMs are
   allowed. */
#define TSN_GCL_INDEX_MAX	255
#define TSN_COS_MAX		7
#define TSN_RAM_MAX		1
/* The cycle time is split into two 20-bit fields, so the largest value that can be stored is 2^40
   - 1. */
#define TSN_CYCLE_TIME_MASK	0xFFFFF
#define TSN_CYCLE_TIME_SHIFT	20

/* A usable base is neither null nor an error value. */
static inline bool tsn_base_addr_valid(u64 base_addr)
{
	/* IS_ERR_VALUE is true for the top 4095 values of the address range, so a base taken from an
	   ERR_PTR result is refused along with zero. */
	return base_addr && !IS_ERR_VALUE((unsigned long)base_addr);
}

int tsn_read(u64 base_addr, u32 offset, u32 *p_val);
int tsn_write(u64 base_addr, u32 offset, u32 val);
int tsn_reg_read(struct jvqy_tsn_private *tsn, u32 offset, u32 *p_val);
int tsn_reg_write(struct jvqy_tsn_private *tsn, u32 offset, u32 val);

int tsn_port_enable_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_enable_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_phy_port_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_phy_port_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_timer_id_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_timer_id_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_default_gate_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_default_gate_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_change_gate_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_init_finish_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_init_finish_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_change_en_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_change_en_get(struct jvqy_tsn_private *tsn, u32 *p_val);
int tsn_port_base_time_h_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_base_time_l_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_cycle_time_h_set(struct jvqy_tsn_private *tsn, u32 val);
int tsn_port_cycle_time_l_set(struct jvqy_tsn_private *tsn, u32 val);

int tsn_port_guard_band_time_set(struct jvqy_tsn_private *tsn, u32 cos, u32 band_time);
int tsn_port_guard_band_time_get(struct jvqy_tsn_private *tsn, u32 cos, u32 *p_band_time);
int tsn_port_gcl_num_set(struct jvqy_tsn_private *tsn, u32 ram_n, u32 gcl_num);
int tsn_port_gcl_num_get(struct jvqy_tsn_private *tsn, u32 ram_n, u32 *p_gcl_num);
int tsn_port_gcl_control_set(struct jvqy_tsn_private *tsn, u32 ram_n, u32 index,
			     u32 gate_state, u32 internal);
int tsn_port_status_get(struct jvqy_tsn_private *tsn, u32 *p_ram_n, u32 *p_status);
int tsn_port_base_time_set(struct jvqy_tsn_private *tsn, u64 base_time);
int tsn_port_base_time_get(struct jvqy_tsn_private *tsn, u64 *p_base_time);
int tsn_port_cycle_time_set(struct jvqy_tsn_private *tsn, u64 cycle_time);
int tsn_port_cycle_time_get(struct jvqy_tsn_private *tsn, u64 *p_cycle_time);
int tsn_port_disable_set(struct jvqy_tsn_private *tsn);
int tsn_port_real_tod_time_get(struct jvqy_tsn_private *tsn, u64 *p_tod_time);

#ifdef __cplusplus
}
#endif

#endif /* JVQY_TSN_REG_H */
