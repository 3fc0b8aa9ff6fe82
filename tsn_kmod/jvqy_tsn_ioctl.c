// SPDX-License-Identifier: GPL-2.0
/*
 * TSN ioctl entry: the host NIC driver hands over a private ioctl of one of
 * its net devices; the 4096-byte message is copied in, run under the PF's
 * lock and copied back.
 */
#include "jvqy_tsn_ioctl.h"
#include "jvqy_tsn_reg.h"
#include "log.h"

/* Copy failures are reported as 1, apart from the negative errnos. */
#define TSN_COPY_FAILED 1

// jvqy_en_tsn_func scans this table in order and takes the first row whose cmd equals msg->cmd and
// whose func is set; any other cmd is rejected with -EINVAL before the lock is taken.
static const struct jvqy_tsn_ioctl_table tsn_ioctl_table[] = {
	{ JVQY_TSN_CMD_PORT_ID_SET, jvqy_tsn_port_id_set },
	{ JVQY_TSN_CMD_PORT_ID_GET, jvqy_tsn_port_id_get },
	{ JVQY_TSN_CMD_TIMER_ID_SET, jvqy_tsn_timer_id_set },
	{ JVQY_TSN_CMD_TIMER_ID_GET, jvqy_tsn_timer_id_get },
	{ JVQY_TSN_CMD_QBV_SET, jvqy_tsn_qbv_set },
	{ JVQY_TSN_CMD_QBV_STATUS_GET, jvqy_tsn_qbv_status_get },
};

// Requires the declared length to equal the handler's record size exactly, e.g. 4 for a port or
// timer id. The caller's function and line are logged so the error points at the handler.
static int tsn_msg_len_check(const struct jvqy_tsn_msg *msg, u32 len, const char *func, int line)
{
	if (msg->len == len)
		return 0;
	tsn_log_at(KERN_ERR, func, line, "[Error: VALUE %u INVALID] [EQUAL %u] !", msg->len, len);
	return -EINVAL;
}

// Returns -EINVAL from the enclosing handler, so it only fits functions returning int.
#define TSN_MSG_LEN_CHECK(msg, len)						\
	do {									\
		if (tsn_msg_len_check((msg), (len), __func__, __LINE__))	\
			return -EINVAL;						\
	} while (0)

int jvqy_tsn_port_id_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	const struct jvqy_tsn_port_id *id = (const struct jvqy_tsn_port_id *)msg->data;
	u64 base;

	TSN_MSG_LEN_CHECK(msg, sizeof(*id));
	TSN_CHECK_MAX(id->port_id, JVQY_TSN_PORT_MAX);
	/* Leave the old port quiet and unassigned before taking the new one. */
	if (tsn_base_addr_valid(tsn->tsn_reg_base_addr)) {
		TSN_TRY(tsn_port_disable_set(tsn));
		TSN_TRY(tsn_port_phy_port_set(tsn, JVQY_TSN_PORT_NONE));
	}
	// The port's register window lies at a fixed stride from BAR 0: port 2 sits at
	// TSN_PORT_WINDOW_BASE + 2 * TSN_PORT_WINDOW_SIZE.
	base = tsn->pci_ioremap_addr + TSN_PORT_WINDOW_BASE + (u64)id->port_id * TSN_PORT_WINDOW_SIZE;
	TSN_TRY(tsn_write(base, TSN_PORT_PHY_PORT, tsn->phy_port_id));
	tsn_info("tsn port id %u is bound to phy port id %u.", id->port_id, tsn->phy_port_id);
	tsn->tsn_reg_base_addr = base;
	tsn->tsn_port_id.port_id = id->port_id;
	// Runs after the new base is stored, so it disables the newly bound port and empties both
	// stored configurations; the next schedule set then sees the port as idle.
	TSN_TRY(jvqy_tsn_qbv_disable(tsn));
	return 0;
}

int jvqy_tsn_port_id_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	struct jvqy_tsn_port_id *id = (struct jvqy_tsn_port_id *)msg->data;

	TSN_MSG_LEN_CHECK(msg, sizeof(*id));
	// Reads JVQY_TSN_PORT_NONE until a port has been bound.
	id->port_id = tsn->tsn_port_id.port_id;
	return 0;
}

int jvqy_tsn_timer_id_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	const struct jvqy_tsn_timer_id *id = (const struct jvqy_tsn_timer_id *)msg->data;

	TSN_MSG_LEN_CHECK(msg, sizeof(*id));
	TSN_CHECK_MAX(id->timer_id, JVQY_TSN_TIMER_MAX);
	TSN_TRY(tsn_port_timer_id_set(tsn, id->timer_id));
	tsn_info("tsn port id %u is bound to timer id %u.", tsn->tsn_port_id.port_id, id->timer_id);
	return 0;
}

int jvqy_tsn_timer_id_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	struct jvqy_tsn_timer_id *id = (struct jvqy_tsn_timer_id *)msg->data;
	u32 timer_id;

	TSN_MSG_LEN_CHECK(msg, sizeof(*id));
	// Read back from the hardware, not from a stored copy.
	TSN_TRY(tsn_port_timer_id_get(tsn, &timer_id));
	id->timer_id = timer_id;
	return 0;
}

int jvqy_tsn_qbv_status_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	struct jvqy_tsn_qbv_status *status = (struct jvqy_tsn_qbv_status *)msg->data;
	u32 ram_n, state;
	u64 tod;

	TSN_MSG_LEN_CHECK(msg, sizeof(*status));
	TSN_TRY(jvqy_tsn_qbv_gate_status_get(tsn, &ram_n, &state));
	TSN_TRY(tsn_port_real_tod_time_get(tsn, &tod));
	status->current_status = state;
	status->current_time = tod;
	// ram_n is 0 or 1, so ram_n ^ 1 picks the other RAM, the one reported as operating.
	status->oper = tsn->tsn_qbv_conf[ram_n ^ 1].admin;
	return 0;
}

// Walks net device private area, its core device, that device's parent and the parent's PF record;
// any missing link gives NULL, as does a PF whose TSN state jvqy_tsn_exit has freed.
static struct jvqy_tsn_private *tsn_from_netdev(struct net_device *netdev)
{
	struct jvqy_en_priv *priv = netdev_priv(netdev);
	struct qy_core_dev *pf_core;
	struct jvqy_pf_device *pf;

	if (!priv || !priv->edev.parent)
		return NULL;
	pf_core = priv->edev.parent->parent;
	if (!pf_core)
		return NULL;
	pf = pf_core->priv;
	return pf ? pf->tsn : NULL;
}

int jvqy_en_tsn_func(struct net_device *netdev, struct ifreq *ifr)
{
	const struct jvqy_tsn_ioctl_table *row = NULL;
	struct jvqy_tsn_private *tsn;
	struct jvqy_tsn_msg *msg;
	unsigned long flags, missed;
	ktime_t start, end;
	u32 port_id;
	size_t i;
	int rc;

	if (!netdev || !ifr) {
		tsn_err_null();
		return -EINVAL;
	}
	tsn = tsn_from_netdev(netdev);
	if (!tsn) {
		tsn_err_null();
		return -EINVAL;
	}
	msg = kzalloc(sizeof(*msg), GFP_KERNEL);
	if (!msg) {
		tsn_err_null();
		return -EINVAL;
	}
	// The full 4096-byte message must be readable whatever the command; a short copy returns 1
	// rather than a negative errno.
	missed = copy_from_user(msg, ifr->ifr_data, sizeof(*msg));
	if (missed) {
		memset((u8 *)msg + sizeof(*msg) - missed, 0, missed);
		tsn_err_code(TSN_COPY_FAILED);
		kfree(msg);
		return TSN_COPY_FAILED;
	}
	for (i = 0; i < sizeof(tsn_ioctl_table) / sizeof(tsn_ioctl_table[0]); i++) {
		if ((u32)tsn_ioctl_table[i].cmd == msg->cmd && tsn_ioctl_table[i].func) {
			row = &tsn_ioctl_table[i];
			break;
		}
	}
	if (!row) {
		tsn_err_max(msg->cmd, JVQY_TSN_CMD_MAX);
		kfree(msg);
		return -EINVAL;
	}

	// The change timer callback takes the same lock, so a handler and a schedule change never
	// interleave their register writes or updates of tsn_qbv_conf. Handlers must not sleep here.
	spin_lock_irqsave(&tsn->tsn_spin_lock, flags);
	start = ktime_get();
	rc = row->func(tsn, msg);
	if (rc) {
		tsn_err_code(rc);
		spin_unlock_irqrestore(&tsn->tsn_spin_lock, flags);
		kfree(msg);
		return rc;
	}
	end = ktime_get();
	// Read under the lock so the log after unlocking reports the port the command ran on.
	port_id = tsn->tsn_port_id.port_id;
	spin_unlock_irqrestore(&tsn->tsn_spin_lock, flags);
	tsn_info("tsn port id %u cmd %u total take up %lld ns.", port_id, msg->cmd,
		 ktime_to_ns(ktime_sub(end, start)));

	// The whole message goes back, so getters' in-place results reach user space; setters return
	// their input unchanged.
	if (copy_to_user(ifr->ifr_data, msg, sizeof(*msg))) {
		tsn_err_code(TSN_COPY_FAILED);
		kfree(msg);
		return TSN_COPY_FAILED;
	}
	kfree(msg);
	return 0;
}
EXPORT_SYMBOL_GPL(jvqy_en_tsn_func);
