// SPDX-License-Identifier: GPL-2.0
/*
 * TSN gate-control state of a PCI physical function: lifecycle, Qbv gate
 * status and time arithmetic, schedule programming and the change timer
 * that replaces a running schedule without a gap.
 */
#include "jvqy_tsn.h"
#include "jvqy_tsn_reg.h"
#include "log.h"

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("TSN gate-control (802.1Qbv) support for the host NIC driver");

static int debug_print;
module_param(debug_print, int, 0644);
MODULE_PARM_DESC(debug_print, "reserved");

/* A new base time must lie at least this far after the time of day. */
#define TSN_LEAD_NS		500000ULL
/* The change timer fires this long before the extension schedule starts. */
#define TSN_TIMER_LEAD_NS	300000ULL
/* Gap cut from each end of the extension schedule. */
#define TSN_EXT_GAP_NS		200ULL
/* Most entries appended to stretch the operating list. */
#define TSN_EXT_ENTRIES_MAX	6
/* How long the hardware may take to take up the extension schedule. */
#define TSN_CHANGE_WAIT_NS	600000000ULL

_Static_assert(sizeof(struct jvqy_tsn_msg) == JVQY_TSN_MSG_SIZE, "ioctl message size");
_Static_assert(sizeof(struct jvqy_tsn_qbv_basic) == 2088, "schedule record size");
_Static_assert(sizeof(struct jvqy_tsn_qbv_conf) == 2096, "configuration record size");
_Static_assert(sizeof(struct jvqy_tsn_qbv_status) == 2104, "status record size");

/*
 * An empty stored configuration (hardware left running by an earlier load)
 * must not fault: division by 0 gives 0, remainder modulo 0 the dividend.
 */
static u64 tsn_div(u64 a, u64 b)
{
	return b ? div64_u64(a, b) : 0;
}

static u64 tsn_mod(u64 a, u64 b)
{
	return b ? a - div64_u64(a, b) * b : a;
}

/* Whole c-cycles needed to clear the minimum lead. */
static u64 tsn_lead_cycles(u64 c)
{
	return c >= TSN_LEAD_NS ? 1 : tsn_div(TSN_LEAD_NS, c) + 1;
}

static u32 tsn_port(const struct jvqy_tsn_private *tsn)
{
	return tsn->tsn_port_id.port_id;
}

int jvqy_tsn_init(struct qy_core_dev *dev)
{
	struct jvqy_pf_device *pf;
	struct jvqy_tsn_private *tsn;

	if (!dev) {
		tsn_err_null();
		return -EINVAL;
	}
	if (dev->coredev_type != QY_COREDEV_PF)
		return 0;
	pf = dev->priv;
	if (!pf) {
		tsn_err_null();
		return -EINVAL;
	}
	tsn = kzalloc(sizeof(*tsn), GFP_KERNEL);
	if (!tsn) {
		tsn_err_null();
		return -EINVAL;
	}
	pf->tsn = tsn;
	tsn->pci_ioremap_addr = (u64)(unsigned long)pf->pci_ioremap_addr[0];
	tsn->tsn_port_id.port_id = JVQY_TSN_PORT_NONE;
	tsn->tsn_qbv_cap.ct_min = JVQY_TSN_CT_MIN;
	tsn->tsn_qbv_cap.ct_max = JVQY_TSN_CT_MAX;
	tsn->tsn_qbv_cap.it_min = JVQY_TSN_IT_MIN;
	tsn->tsn_qbv_cap.it_max = JVQY_TSN_IT_MAX;
	tsn->tsn_qbv_cap.gcl_num = JVQY_TSN_GCL_NUM;
	spin_lock_init(&tsn->tsn_spin_lock);
	hrtimer_init(&tsn->tsn_qbv_change_timer, CLOCK_MONOTONIC, HRTIMER_MODE_REL);
	tsn->tsn_qbv_change_timer.function = jvqy_tsn_qbv_change_timer_callback;
	return 0;
}
EXPORT_SYMBOL(jvqy_tsn_init);

void jvqy_tsn_exit(struct qy_core_dev *dev)
{
	struct jvqy_pf_device *pf;
	struct jvqy_tsn_private *tsn;

	if (!dev) {
		tsn_err_null();
		return;
	}
	if (dev->coredev_type != QY_COREDEV_PF)
		return;
	pf = dev->priv;
	if (!pf || !pf->tsn) {
		tsn_err_null();
		return;
	}
	tsn = pf->tsn;
	hrtimer_cancel(&tsn->tsn_qbv_change_timer);
	if (tsn_base_addr_valid(tsn->tsn_reg_base_addr)) {
		/* Best effort: the device is going away either way. */
		tsn_port_disable_set(tsn);
		tsn_port_phy_port_set(tsn, JVQY_TSN_PORT_NONE);
	}
	/* A second exit or a late ioctl must find no state rather than freed memory. */
	pf->tsn = NULL;
	kfree(tsn);
}
EXPORT_SYMBOL(jvqy_tsn_exit);

int jvqy_tsn_qbv_cycle_time_extension_cal(struct jvqy_tsn_private *tsn,
					  const struct jvqy_tsn_qbv_conf *oper,
					  const struct jvqy_tsn_qbv_conf *admin,
					  u64 *cycle_time_extension)
{
	u64 ob, oc, ab, ext;

	if (!tsn || !oper || !admin || !cycle_time_extension) {
		tsn_err_null();
		return -EINVAL;
	}
	ob = oper->admin.base_time;
	oc = oper->admin.cycle_time;
	ab = admin->admin.base_time;
	if (!oc || ob >= ab)
		return -EINVAL;
	/* Stretch the last operating cycle rather than cut it below the lead. */
	ext = tsn_mod(ab - ob, oc);
	if (ext < TSN_LEAD_NS)
		ext += oc;
	*cycle_time_extension = ext;
	tsn_info("tsn port id %u cycle_time_extension %llu.", tsn_port(tsn), ext);
	return 0;
}

static const char * const tsn_qbv_state_name[] = {
	[JVQY_TSN_QBV_IDLE] = "idle",
	[JVQY_TSN_QBV_RUNNING] = "running",
	[JVQY_TSN_QBV_CHANGING] = "changing",
	[JVQY_TSN_QBV_PENDING] = "pending",
};

int jvqy_tsn_qbv_gate_status_get(struct jvqy_tsn_private *tsn, u32 *p_ram_n_idle, u32 *p_status)
{
	u32 ram_n, hw_status, init_finish, change_en, enable, idle, state;
	bool running;
	u64 ext, tod;

	if (!tsn || !p_ram_n_idle || !p_status) {
		tsn_err_null();
		return -EINVAL;
	}
	TSN_TRY(tsn_port_status_get(tsn, &ram_n, &hw_status));
	TSN_TRY(tsn_port_init_finish_get(tsn, &init_finish));
	TSN_TRY(tsn_port_change_en_get(tsn, &change_en));
	TSN_TRY(tsn_port_enable_get(tsn, &enable));

	switch (ram_n) {
	case 0:
	case 2:
		idle = 0;
		break;
	case 1:
		idle = 1;
		break;
	default:
		*p_ram_n_idle = 2;
		tsn_err_max(2, 1);
		return -EINVAL;
	}
	*p_ram_n_idle = idle;

	running = hw_status >= 3 && hw_status <= 8;
	if (hw_status == 0 && !init_finish && !change_en && !enable) {
		state = JVQY_TSN_QBV_IDLE;
	} else if (running && !init_finish && !change_en && enable == 1) {
		state = JVQY_TSN_QBV_RUNNING;
	} else if (running && !init_finish && change_en == 1 && enable == 1) {
		/* Still changing while the extension has not begun to be prepared. */
		TSN_TRY(jvqy_tsn_qbv_cycle_time_extension_cal(tsn, &tsn->tsn_qbv_conf[idle ^ 1],
							      &tsn->tsn_qbv_conf[idle], &ext));
		TSN_TRY(tsn_port_real_tod_time_get(tsn, &tod));
		if (tod < tsn->tsn_qbv_conf[idle].admin.base_time - ext - TSN_LEAD_NS)
			state = JVQY_TSN_QBV_CHANGING;
		else
			state = JVQY_TSN_QBV_PENDING;
	} else {
		state = JVQY_TSN_QBV_PENDING;
	}
	*p_status = state;
	tsn_info("tsn port id %u %s status %u init_finish %u change_en %u enable %u.",
		 tsn_port(tsn), tsn_qbv_state_name[state], hw_status, init_finish, change_en,
		 enable);
	return 0;
}

int jvqy_tsn_qbv_base_time_cal(struct jvqy_tsn_private *tsn,
			       struct jvqy_tsn_qbv_conf *tsn_qbv_conf_oper,
			       struct jvqy_tsn_qbv_conf *tsn_qbv_conf_admin,
			       u64 real_tod_time, u32 status)
{
	u64 ab, ac, ob, oc, h = 0, q, t = real_tod_time;

	if (!tsn || !tsn_qbv_conf_oper || !tsn_qbv_conf_admin) {
		tsn_err_null();
		return -EINVAL;
	}
	ab = tsn_qbv_conf_admin->admin.base_time;
	ac = tsn_qbv_conf_admin->admin.cycle_time;
	ob = tsn_qbv_conf_oper->admin.base_time;
	oc = tsn_qbv_conf_oper->admin.cycle_time;

	/* On the admin grid, at least the minimum lead after now. */
	if (ab <= t || ab - t < TSN_LEAD_NS) {
		if (ab <= t)
			ab += ac * (tsn_div(t - ab, ac) + 1);
		if (ab - t < TSN_LEAD_NS)
			ab += tsn_lead_cycles(ac) * ac;
		tsn_info("tsn port id %u admin_base_time change to %llu real_tod_time %llu diff %llu.",
			 tsn_port(tsn), ab, t, ab - t);
	}

	if (status == JVQY_TSN_QBV_IDLE) {
		tsn_qbv_conf_admin->admin.base_time = ab;
		return 0;
	}

	/* The operating boundary at which the switch can be prepared. */
	if (ob <= t) {
		h = tsn_mod(ab - ob, oc);
		if (h < TSN_LEAD_NS)
			h += oc;
		tsn_info("tsn port id %u cycle_time_extension %llu .", tsn_port(tsn), h);
		q = tsn_div(t - ob, oc);
		if (h < oc) {
			ob += oc * (q + 1);
			if (ob - t < TSN_LEAD_NS)
				ob += tsn_lead_cycles(oc) * oc;
		} else {
			ob += oc * (q + 2);
			if (ob - oc - t < TSN_LEAD_NS)
				ob += tsn_lead_cycles(oc) * oc;
		}
		tsn_info("tsn port id %u oper_base_time change to %llu real_tod_time %llu diff %llu.",
			 tsn_port(tsn), ob, t, ob - t);
	}

	if (ob > ab) {
		q = tsn_div(ob - ab, ac);
		ab += ac * (h == oc ? q : q + 1);
		tsn_info("tsn port id %u admin_base_time change to %llu oper_base_time %llu diff %llu.",
			 tsn_port(tsn), ab, ob, ab - ob);
	}
	tsn_qbv_conf_admin->admin.base_time = ab;
	return 0;
}

int jvqy_tsn_qbv_basic_set(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf,
			   u32 ram_n_idle)
{
	const struct jvqy_tsn_qbv_basic *b;
	u32 i;

	if (!tsn || !conf) {
		tsn_err_null();
		return -EINVAL;
	}
	b = &conf->admin;
	TSN_TRY(tsn_port_default_gate_set(tsn, 0));
	TSN_TRY(tsn_port_change_gate_set(tsn, 255));
	for (i = 0; i < JVQY_TSN_COS_NUM; i++)
		TSN_TRY(tsn_port_guard_band_time_set(tsn, i, b->guard_band_time[i]));
	TSN_TRY(tsn_port_gcl_num_set(tsn, ram_n_idle, b->control_list_length));
	for (i = 0; i < b->control_list_length; i++)
		TSN_TRY(tsn_port_gcl_control_set(tsn, ram_n_idle, i, b->control_list[i].gate_state,
						 b->control_list[i].time_interval));
	TSN_TRY(tsn_port_enable_set(tsn, 1));
	TSN_TRY(tsn_port_cycle_time_set(tsn, b->cycle_time));
	TSN_TRY(tsn_port_base_time_set(tsn, b->base_time));
	return 0;
}

int jvqy_tsn_qbv_change_set(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf,
			    u32 ram_n_idle)
{
	TSN_TRY(tsn_port_change_en_set(tsn, 0));
	TSN_TRY(jvqy_tsn_qbv_basic_set(tsn, conf, ram_n_idle));
	TSN_TRY(tsn_port_change_en_set(tsn, 1));
	return 0;
}

/*
 * Loads into the idle RAM a copy of the operating list that runs from the
 * operating boundary (Ab - ext) up to the admin base time Ab, 200 ns short at
 * both ends, appending up to six operating entries when ext is longer than
 * one operating cycle.
 */
int jvqy_tsn_qbv_cycle_time_extension_set(struct jvqy_tsn_private *tsn,
					  struct jvqy_tsn_qbv_conf *conf,
					  u64 cycle_time_extension, u32 ram_n_idle)
{
	struct jvqy_tsn_qbv_basic *w;
	u64 tod, rest, ext = cycle_time_extension;
	u32 i, len, appended = 0;

	if (!tsn || !conf) {
		tsn_err_null();
		return -EINVAL;
	}
	TSN_CHECK_MAX(ram_n_idle, TSN_RAM_MAX);
	TSN_TRY(tsn_port_real_tod_time_get(tsn, &tod));
	*conf = tsn->tsn_qbv_conf[ram_n_idle ^ 1];
	w = &conf->admin;
	len = w->control_list_length;

	if (w->cycle_time < ext) {
		rest = ext - w->cycle_time;
		for (i = 0; i < TSN_EXT_ENTRIES_MAX; i++) {
			TSN_TRY(tsn_port_gcl_control_set(tsn, ram_n_idle, len + i,
							 w->control_list[i].gate_state,
							 w->control_list[i].time_interval));
			appended = i + 1;
			if (w->control_list[i].time_interval >= rest)
				break;
			rest -= w->control_list[i].time_interval;
		}
	}

	w->control_list[0].time_interval -= TSN_EXT_GAP_NS;
	w->base_time = tsn->tsn_qbv_conf[ram_n_idle].admin.base_time - ext + TSN_EXT_GAP_NS;
	w->cycle_time = ext - 2 * TSN_EXT_GAP_NS;
	TSN_TRY(jvqy_tsn_qbv_change_set(tsn, conf, ram_n_idle));
	TSN_TRY(tsn_port_change_gate_set(tsn, w->control_list[0].gate_state));
	TSN_TRY(tsn_port_gcl_num_set(tsn, ram_n_idle, len + appended));
	tsn_info("tsn port id %u admin_base_time %llu real_tod_time %llu diff %llu.",
		 tsn_port(tsn), w->base_time, tod, w->base_time - tod);
	tsn_info("tsn port id %u ram %u is going to change in timer.", tsn_port(tsn), ram_n_idle);
	return 0;
}

int jvqy_tsn_qbv_conf_check(struct jvqy_tsn_private *tsn, const struct jvqy_tsn_qbv_conf *conf)
{
	const struct jvqy_tsn_qbv_cap *cap;
	const struct jvqy_tsn_qbv_basic *b;
	u64 sum = 0;
	u32 i;

	if (!tsn || !conf) {
		tsn_err_null();
		return -EINVAL;
	}
	cap = &tsn->tsn_qbv_cap;
	b = &conf->admin;
	if (b->cycle_time < cap->ct_min || b->cycle_time > cap->ct_max) {
		tsn_err("[Error: VALUE %llu INVALID] [MIN %llu MAX %llu] !", b->cycle_time,
			cap->ct_min, cap->ct_max);
		return -EINVAL;
	}
	if (b->control_list_length < 1 || b->control_list_length > cap->gcl_num) {
		tsn_err("[Error: VALUE %u INVALID] [MIN %u MAX %u] !", b->control_list_length, 1,
			cap->gcl_num);
		return -EINVAL;
	}
	for (i = 0; i < b->control_list_length; i++) {
		u32 it = b->control_list[i].time_interval;

		if (it < cap->it_min || it > cap->it_max) {
			tsn_err("[Error: VALUE %u INVALID] [MIN %u MAX %u] !", it, cap->it_min,
				cap->it_max);
			return -EINVAL;
		}
		sum += it;
	}
	if (sum != b->cycle_time) {
		tsn_err("[Error: VALUE %llu INVALID] [EQUAL %llu] !", b->cycle_time, sum);
		return -EINVAL;
	}
	return 0;
}

int jvqy_tsn_qbv_disable(struct jvqy_tsn_private *tsn)
{
	if (!tsn) {
		tsn_err_null();
		return -EINVAL;
	}
	TSN_TRY(tsn_port_disable_set(tsn));
	memset(tsn->tsn_qbv_conf, 0, sizeof(tsn->tsn_qbv_conf));
	/*
	 * The lock is held and the callback takes it: never wait for a running
	 * callback here.  One that already runs finds both configurations empty
	 * and gives up.
	 */
	hrtimer_try_to_cancel(&tsn->tsn_qbv_change_timer);
	tsn_info("tsn port id %u is disable.", tsn_port(tsn));
	return 0;
}

int jvqy_tsn_qbv_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg)
{
	struct jvqy_tsn_qbv_conf *conf;
	u32 ram_n, status;
	u64 tod, ext, delay;

	if (!tsn || !msg) {
		tsn_err_null();
		return -EINVAL;
	}
	if (msg->len != sizeof(*conf)) {
		tsn_err_equal(msg->len, sizeof(*conf));
		return -EINVAL;
	}
	conf = (struct jvqy_tsn_qbv_conf *)msg->data;
	if (conf->enable == 0)
		return jvqy_tsn_qbv_disable(tsn);
	if (conf->enable != 1) {
		tsn_err_max(conf->enable, 1);
		return -EINVAL;
	}
	TSN_TRY(jvqy_tsn_qbv_conf_check(tsn, conf));
	TSN_TRY(jvqy_tsn_qbv_gate_status_get(tsn, &ram_n, &status));
	if (status == JVQY_TSN_QBV_PENDING) {
		tsn_err("tsn port id %u is pending.", tsn_port(tsn));
		return -EBUSY;
	}
	TSN_TRY(tsn_port_real_tod_time_get(tsn, &tod));
	TSN_TRY(jvqy_tsn_qbv_base_time_cal(tsn, &tsn->tsn_qbv_conf[ram_n ^ 1], conf, tod, status));

	if (status == JVQY_TSN_QBV_IDLE) {
		TSN_TRY(jvqy_tsn_qbv_basic_set(tsn, conf, ram_n));
		TSN_TRY(tsn_port_init_finish_set(tsn, 1));
		tsn->tsn_qbv_conf[ram_n] = *conf;
		tsn_info("tsn port id %u ram %u is enable.", tsn_port(tsn), ram_n);
		return 0;
	}

	/* Running: the timer loads the change just before the last operating cycle. */
	TSN_TRY(jvqy_tsn_qbv_cycle_time_extension_cal(tsn, &tsn->tsn_qbv_conf[ram_n ^ 1], conf,
						      &ext));
	tsn->tsn_qbv_conf[ram_n] = *conf;
	delay = conf->admin.base_time - ext - tod - TSN_TIMER_LEAD_NS;
	hrtimer_start(&tsn->tsn_qbv_change_timer, ns_to_ktime(delay), HRTIMER_MODE_REL);
	tsn_info("tsn port id %u timer wake up in %llu ns later.", tsn_port(tsn), delay);
	return 0;
}

/* Polls change enable until the hardware has taken up the extension. */
static int jvqy_tsn_qbv_change_wait(struct jvqy_tsn_private *tsn)
{
	ktime_t deadline = ktime_add_ns(ktime_get(), TSN_CHANGE_WAIT_NS);
	bool expired = false;
	u32 change_en;

	for (;;) {
		TSN_TRY(tsn_port_change_en_get(tsn, &change_en));
		if (!change_en)
			return 0;
		if (expired)
			return -ETIMEDOUT;
		cpu_relax();
		udelay(1);
		/* One last read after the deadline. */
		expired = ktime_compare(ktime_get(), deadline) > 0;
	}
}

enum hrtimer_restart jvqy_tsn_qbv_change_timer_callback(struct hrtimer *timer)
{
	struct jvqy_tsn_private *tsn;
	struct jvqy_tsn_qbv_conf *w;
	unsigned long flags;
	u32 ram_n, ram_n_new, status, gate, port_id;
	u64 ext, tod, ab;
	int rc;

	if (!timer) {
		tsn_err_null();
		return HRTIMER_NORESTART;
	}
	tsn = container_of(timer, struct jvqy_tsn_private, tsn_qbv_change_timer);
	spin_lock_irqsave(&tsn->tsn_spin_lock, flags);
	w = kzalloc(sizeof(*w), GFP_ATOMIC);
	if (!w) {
		tsn_err_null();
		spin_unlock_irqrestore(&tsn->tsn_spin_lock, flags);
		return HRTIMER_NORESTART;
	}

	rc = jvqy_tsn_qbv_gate_status_get(tsn, &ram_n, &status);
	if (rc)
		goto fail;
	rc = jvqy_tsn_qbv_cycle_time_extension_cal(tsn, &tsn->tsn_qbv_conf[ram_n ^ 1],
						   &tsn->tsn_qbv_conf[ram_n], &ext);
	if (rc)
		goto fail;
	rc = jvqy_tsn_qbv_cycle_time_extension_set(tsn, w, ext, ram_n);
	if (rc)
		goto fail;
	rc = jvqy_tsn_qbv_change_wait(tsn);
	if (rc)
		goto fail;

	/* The extension now runs; load the admin list behind it. */
	gate = w->admin.control_list[w->admin.control_list_length - 1].gate_state;
	rc = tsn_port_real_tod_time_get(tsn, &tod);
	if (rc)
		goto fail;
	*w = tsn->tsn_qbv_conf[ram_n];
	tsn->tsn_qbv_conf[ram_n] = tsn->tsn_qbv_conf[ram_n ^ 1];
	rc = jvqy_tsn_qbv_gate_status_get(tsn, &ram_n_new, &status);
	if (rc)
		goto fail;
	rc = jvqy_tsn_qbv_change_set(tsn, w, ram_n_new);
	if (rc)
		goto fail;
	rc = tsn_port_change_gate_set(tsn, gate);
	if (rc)
		goto fail;
	tsn->tsn_qbv_conf[ram_n_new] = *w;
	ab = w->admin.base_time;
	tsn_info("tsn port id %u admin_base_time %llu real_tod_time %llu diff %llu.",
		 tsn_port(tsn), ab, tod, ab - tod);
	port_id = tsn_port(tsn);
	kfree(w);
	spin_unlock_irqrestore(&tsn->tsn_spin_lock, flags);
	tsn_info("tsn port id %u ram %u is going to change in timer.", port_id, ram_n_new);
	return HRTIMER_NORESTART;

fail:
	tsn_err_code(rc);
	kfree(w);
	spin_unlock_irqrestore(&tsn->tsn_spin_lock, flags);
	return HRTIMER_NORESTART;
}
