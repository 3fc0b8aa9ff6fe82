// SPDX-License-Identifier: GPL-2.0
/*
 * TSN port register layer and time-of-day read.
 */
#include "jvqy_tsn_reg.h"
#include "log.h"

// Nanoseconds per second, used to fold a timer's seconds and nanoseconds into one count.
#define TSN_NS_PER_SEC 1000000000ULL

// Reads the 32-bit register at base_addr + offset, where base_addr is an already mapped address
// carried as u64 and cast to an I/O pointer. It refuses a null output pointer and a base that is
// zero or an error value, returning -EINVAL without touching the output.
int tsn_read(u64 base_addr, u32 offset, u32 *p_val)
{
	if (!p_val) {
		tsn_err_null();
		return -EINVAL;
	}
	if (!tsn_base_addr_valid(base_addr)) {
		tsn_err("base_addr 0x%llx invalid.", base_addr);
		return -EINVAL;
	}
	/* readl orders the load before anything that follows it. */
	*p_val = readl((void __iomem *)(unsigned long)(base_addr + offset));
	return 0;
}

// Same base check as tsn_read. The value is written as given, with no masking.
int tsn_write(u64 base_addr, u32 offset, u32 val)
{
	if (!tsn_base_addr_valid(base_addr)) {
		tsn_err("base_addr 0x%llx invalid.", base_addr);
		return -EINVAL;
	}
	/* writel orders earlier stores before this one. */
	writel(val, (void __iomem *)(unsigned long)(base_addr + offset));
	return 0;
}

// Offsets here are relative to the port window stored in tsn->tsn_reg_base_addr. A failure from
// tsn_read is logged again here, so one error leaves one log line per level.
int tsn_reg_read(struct jvqy_tsn_private *tsn, u32 offset, u32 *p_val)
{
	int rc;

	if (!tsn || !p_val) {
		tsn_err_null();
		return -EINVAL;
	}
	rc = tsn_read(tsn->tsn_reg_base_addr, offset, p_val);
	if (rc)
		tsn_err_code(rc);
	return rc;
}

// Counterpart of tsn_reg_read for writes to the bound port window.
int tsn_reg_write(struct jvqy_tsn_private *tsn, u32 offset, u32 val)
{
	int rc;

	if (!tsn) {
		tsn_err_null();
		return -EINVAL;
	}
	rc = tsn_write(tsn->tsn_reg_base_addr, offset, val);
	if (rc)
		tsn_err_code(rc);
	return rc;
}

/* One-field accessors share these; the log names the accessor itself. */
static int tsn_port_field_write(struct jvqy_tsn_private *tsn, u32 offset, u32 val,
				const char *func, int line)
{
	int rc = tsn_reg_write(tsn, offset, val);

	if (rc)
		tsn_log_at(KERN_ERR, func, line, "[ErrorCode: %d] !", rc);
	return rc;
}

static int tsn_port_field_read(struct jvqy_tsn_private *tsn, u32 offset, u32 *p_val,
			       const char *func, int line)
{
	int rc = tsn_reg_read(tsn, offset, p_val);

	if (rc)
		tsn_log_at(KERN_ERR, func, line, "[ErrorCode: %d] !", rc);
	return rc;
}

// Each use defines a public tsn_port_<name>_set that writes val unmasked to one fixed offset.
// Inside the expansion, __func__ is the generated function's own name and __LINE__ is the line
// where the macro is used, so logs point at the accessor.
#define TSN_PORT_FIELD_SET(name, offset)					\
int tsn_port_##name##_set(struct jvqy_tsn_private *tsn, u32 val)		\
{										\
	return tsn_port_field_write(tsn, offset, val, __func__, __LINE__);	\
}

// Getter twin of TSN_PORT_FIELD_SET; the null check on p_val happens in tsn_reg_read.
#define TSN_PORT_FIELD_GET(name, offset)					\
int tsn_port_##name##_get(struct jvqy_tsn_private *tsn, u32 *p_val)		\
{										\
	return tsn_port_field_read(tsn, offset, p_val, __func__, __LINE__);	\
}

// change_gate and the four time halves have setters only; the 64-bit getters below read those
// halves directly with tsn_reg_read.
TSN_PORT_FIELD_SET(enable, TSN_PORT_ENABLE)
TSN_PORT_FIELD_GET(enable, TSN_PORT_ENABLE)
TSN_PORT_FIELD_SET(phy_port, TSN_PORT_PHY_PORT)
TSN_PORT_FIELD_GET(phy_port, TSN_PORT_PHY_PORT)
TSN_PORT_FIELD_SET(timer_id, TSN_PORT_TIMER_ID)
TSN_PORT_FIELD_GET(timer_id, TSN_PORT_TIMER_ID)
TSN_PORT_FIELD_SET(default_gate, TSN_PORT_DEFAULT_GATE)
TSN_PORT_FIELD_GET(default_gate, TSN_PORT_DEFAULT_GATE)
TSN_PORT_FIELD_SET(change_gate, TSN_PORT_CHANGE_GATE)
TSN_PORT_FIELD_SET(init_finish, TSN_PORT_INIT_FINISH)
TSN_PORT_FIELD_GET(init_finish, TSN_PORT_INIT_FINISH)
TSN_PORT_FIELD_SET(change_en, TSN_PORT_CHANGE_EN)
TSN_PORT_FIELD_GET(change_en, TSN_PORT_CHANGE_EN)
TSN_PORT_FIELD_SET(base_time_h, TSN_PORT_BASE_TIME_H)
TSN_PORT_FIELD_SET(base_time_l, TSN_PORT_BASE_TIME_L)
TSN_PORT_FIELD_SET(cycle_time_h, TSN_PORT_CYCLE_TIME_H)
TSN_PORT_FIELD_SET(cycle_time_l, TSN_PORT_CYCLE_TIME_L)

int tsn_port_guard_band_time_set(struct jvqy_tsn_private *tsn, u32 cos, u32 band_time)
{
	// cos 0..TSN_COS_MAX picks one of eight registers, e.g. cos 7 maps to 0x40 + 28 = 0x5C.
	TSN_CHECK_MAX(cos, TSN_COS_MAX);
	TSN_TRY(tsn_reg_write(tsn, TSN_PORT_GUARD_BAND(cos), band_time));
	return 0;
}

int tsn_port_guard_band_time_get(struct jvqy_tsn_private *tsn, u32 cos, u32 *p_band_time)
{
	TSN_CHECK_MAX(cos, TSN_COS_MAX);
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_GUARD_BAND(cos), p_band_time));
	return 0;
}

int tsn_port_gcl_num_set(struct jvqy_tsn_private *tsn, u32 ram_n, u32 gcl_num)
{
	// ram_n 0 or 1 picks one of the two gate lists, whose length registers are 0x70 and 0x74.
	TSN_CHECK_MAX(ram_n, TSN_RAM_MAX);
	TSN_TRY(tsn_reg_write(tsn, TSN_PORT_GCL_NUM(ram_n), gcl_num));
	return 0;
}

int tsn_port_gcl_num_get(struct jvqy_tsn_private *tsn, u32 ram_n, u32 *p_gcl_num)
{
	TSN_CHECK_MAX(ram_n, TSN_RAM_MAX);
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_GCL_NUM(ram_n), p_gcl_num));
	return 0;
}

/*
 * Neither value is masked: the configuration check keeps intervals within
 * the 24-bit field.
 */
int tsn_port_gcl_control_set(struct jvqy_tsn_private *tsn, u32 ram_n, u32 index,
			     u32 gate_state, u32 internal)
{
	// Example: RAM 1, index 2 addresses 0x2000 + 8 = 0x2008. The entry word holds the interval in
	// bits 0-23 and the gate state from bit 24, so gate_state 0x81 with interval 1000 writes
	// 0x810003E8.
	TSN_CHECK_MAX(ram_n, TSN_RAM_MAX);
	TSN_CHECK_MAX(index, TSN_GCL_INDEX_MAX);
	TSN_TRY(tsn_reg_write(tsn, TSN_PORT_GCL_RAM(ram_n, index), internal | gate_state << 24));
	return 0;
}

int tsn_port_status_get(struct jvqy_tsn_private *tsn, u32 *p_ram_n, u32 *p_status)
{
	u32 val;

	if (!p_ram_n || !p_status) {
		tsn_err_null();
		return -EINVAL;
	}
	// Status bits 0-1 give the RAM number and bits 2-5 give the status, e.g. a read of 0x2D yields
	// ram 1 and status 0xB.
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_STATUS, &val));
	*p_ram_n = val & 0x3;
	*p_status = (val >> 2) & 0xF;
	return 0;
}

int tsn_port_base_time_set(struct jvqy_tsn_private *tsn, u64 base_time)
{
	// Split into two 32-bit registers and written as two separate accesses, low word first. If the
	// low write fails, the high register is not touched.
	TSN_TRY(tsn_port_base_time_l_set(tsn, (u32)base_time));
	TSN_TRY(tsn_port_base_time_h_set(tsn, (u32)(base_time >> 32)));
	return 0;
}

int tsn_port_base_time_get(struct jvqy_tsn_private *tsn, u64 *p_base_time)
{
	u32 low, high;

	if (!p_base_time) {
		tsn_err_null();
		return -EINVAL;
	}
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_BASE_TIME_L, &low));
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_BASE_TIME_H, &high));
	*p_base_time = (u64)high << 32 | low;
	return 0;
}

int tsn_port_cycle_time_set(struct jvqy_tsn_private *tsn, u64 cycle_time)
{
	// The cycle time is stored as two 20-bit fields: bits 0-19 go to the L register and bits 20-39
	// to the H register, and anything above bit 39 is dropped. Example: 1,000,000 = 0xF4240 gives
	// L 0xF4240 and H 0; 2^20 + 5 gives L 5 and H 1.
	TSN_TRY(tsn_port_cycle_time_l_set(tsn, (u32)(cycle_time & TSN_CYCLE_TIME_MASK)));
	TSN_TRY(tsn_port_cycle_time_h_set(tsn,
		(u32)((cycle_time >> TSN_CYCLE_TIME_SHIFT) & TSN_CYCLE_TIME_MASK)));
	return 0;
}

int tsn_port_cycle_time_get(struct jvqy_tsn_private *tsn, u64 *p_cycle_time)
{
	u32 low, high;

	if (!p_cycle_time) {
		tsn_err_null();
		return -EINVAL;
	}
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_CYCLE_TIME_L, &low));
	TSN_TRY(tsn_reg_read(tsn, TSN_PORT_CYCLE_TIME_H, &high));
	*p_cycle_time = (u64)low | (u64)high << TSN_CYCLE_TIME_SHIFT;
	return 0;
}

int tsn_port_disable_set(struct jvqy_tsn_private *tsn)
{
	// Clears enable, then init_finish, then change_en. The first failing write ends the sequence,
	// leaving later fields as they were.
	TSN_TRY(tsn_port_enable_set(tsn, 0));
	TSN_TRY(tsn_port_init_finish_set(tsn, 0));
	TSN_TRY(tsn_port_change_en_set(tsn, 0));
	return 0;
}

int tsn_port_real_tod_time_get(struct jvqy_tsn_private *tsn, u64 *p_tod_time)
{
	u32 timer_id, sec_h, sec_l, ns;
	u64 tod_base;

	if (!tsn || !p_tod_time) {
		tsn_err_null();
		return -EINVAL;
	}
	// The port's timer_id register selects which time-of-day timer to read, and it is checked
	// against JVQY_TSN_TIMER_MAX before it is used as an offset.
	TSN_TRY(tsn_port_timer_id_get(tsn, &timer_id));
	TSN_CHECK_MAX(timer_id, JVQY_TSN_TIMER_MAX);
	// The timers sit outside the port window, so their base is built from the BAR 0 mapping and
	// read with tsn_read directly.
	tod_base = tsn->pci_ioremap_addr + TSN_TOD_BASE;
	TSN_TRY(tsn_read(tod_base, TSN_TOD_SEC_H(timer_id), &sec_h));
	TSN_TRY(tsn_read(tod_base, TSN_TOD_SEC_L(timer_id), &sec_l));
	TSN_TRY(tsn_read(tod_base, TSN_TOD_NS(timer_id), &ns));
	*p_tod_time = ((u64)sec_h << 32 | sec_l) * TSN_NS_PER_SEC + ns;
	return 0;
}
