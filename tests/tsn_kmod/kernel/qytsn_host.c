// SPDX-License-Identifier: GPL-2.0
/*
 * A small host NIC driver for testing tsn_kmod in a real kernel.  It plays
 * the card's host driver: a PF core device whose BAR 0 is ordinary memory, a
 * net device whose private ioctl goes to jvqy_en_tsn_func, and a kernel
 * thread on its own CPU that acts as the card's TSN block (time of day and
 * the gate machine) on that memory.  The init cases run at load; the exit
 * runs at unload.  Lines beginning "qytsn_host:" report to the test.
 */
#include <linux/etherdevice.h>
#include <linux/kthread.h>
#include <linux/module.h>
#include <linux/netdevice.h>
#include <linux/vmalloc.h>

#include "jvqy_tsn.h"
#include "jvqy_tsn_reg.h"

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Test host driver calling tsn_kmod");

#define HOST_BAR_SIZE	(TSN_PORT_WINDOW_BASE + 4 * TSN_PORT_WINDOW_SIZE)
#define HOST_PORTS	4
#define HOST_TIMERS	4

static u32 *host_bar;
static struct jvqy_pf_device host_pf;
static struct qy_core_dev host_pf_core = { .coredev_type = QY_COREDEV_PF, .priv = &host_pf };
static struct qy_core_dev host_vf_core = { .coredev_type = QY_COREDEV_VF, .parent = &host_pf_core };
/* The net device's own core device; its parent is the PF. */
static struct qy_core_dev host_en_core = { .coredev_type = QY_COREDEV_PF, .parent = &host_pf_core };
static struct net_device *host_netdev;
static struct task_struct *host_hw;

static u32 hw_get(u32 off)
{
	return READ_ONCE(host_bar[off / 4]);
}

static void hw_set(u32 off, u32 v)
{
	WRITE_ONCE(host_bar[off / 4], v);
}

/* Every timer of the card runs on the kernel's monotonic clock here. */
static void hw_tod_update(void)
{
	u64 now = ktime_get_ns();
	u32 ns;
	u64 sec = div_u64_rem(now, NSEC_PER_SEC, &ns);
	int t;

	for (t = 0; t < HOST_TIMERS; t++) {
		hw_set(TSN_TOD_BASE + TSN_TOD_NS(t), ns);
		hw_set(TSN_TOD_BASE + TSN_TOD_SEC_L(t), (u32)sec);
		hw_set(TSN_TOD_BASE + TSN_TOD_SEC_H(t), (u32)(sec >> 32));
	}
}

/*
 * The gate machine of one port: a loaded schedule (init finish) starts at its
 * base time in the idle RAM; a change (change enable) on a running port
 * switches RAMs at the base time; enable 0 stops the port.  Status register:
 * bits 0-1 the RAM code (1: RAM 0 runs, 2: RAM 1 runs), bits 2-5 the status.
 */
static void hw_port_step(u32 port)
{
	u32 base = TSN_PORT_WINDOW_BASE + port * TSN_PORT_WINDOW_SIZE;
	u32 st = hw_get(base + TSN_PORT_STATUS);
	u32 code = st & 3, status = (st >> 2) & 0xF, run;
	u64 start;

	if (hw_get(base + TSN_PORT_ENABLE) != 1) {
		if (status)
			hw_set(base + TSN_PORT_STATUS, code);
		return;
	}
	if (code == 3)
		return;
	start = (u64)hw_get(base + TSN_PORT_BASE_TIME_H) << 32 | hw_get(base + TSN_PORT_BASE_TIME_L);
	if (ktime_get_ns() < start)
		return;
	run = code == 1 ? 2 : 1;
	if (status == 0 && hw_get(base + TSN_PORT_INIT_FINISH) == 1) {
		hw_set(base + TSN_PORT_STATUS, run | 3 << 2);
		hw_set(base + TSN_PORT_INIT_FINISH, 0);
	} else if (status >= 3 && status <= 8 && hw_get(base + TSN_PORT_CHANGE_EN) == 1) {
		hw_set(base + TSN_PORT_STATUS, run | status << 2);
		hw_set(base + TSN_PORT_CHANGE_EN, 0);
	}
}

static int hw_thread(void *unused)
{
	u32 p;

	while (!kthread_should_stop()) {
		hw_tod_update();
		for (p = 0; p < HOST_PORTS; p++)
			hw_port_step(p);
		usleep_range(10, 20);
	}
	return 0;
}

static int host_siocdevprivate(struct net_device *dev, struct ifreq *ifr, void __user *data, int cmd)
{
	return jvqy_en_tsn_func(dev, ifr);
}

static const struct net_device_ops host_netdev_ops = {
	.ndo_siocdevprivate = host_siocdevprivate,
};

static bool host_init_cases(void)
{
	struct qy_core_dev bare_pf = { .coredev_type = QY_COREDEV_PF };
	int null_rc, vf_rc, bare_rc, pf_rc;

	null_rc = jvqy_tsn_init(NULL);
	vf_rc = jvqy_tsn_init(&host_vf_core);
	bare_rc = jvqy_tsn_init(&bare_pf);
	pf_rc = jvqy_tsn_init(&host_pf_core);
	pr_info("qytsn_host: init null %d vf %d pf-without-record %d pf %d state %s\n", null_rc, vf_rc,
		bare_rc, pf_rc, host_pf.tsn ? "set" : "none");
	return null_rc == -EINVAL && vf_rc == 0 && bare_rc == -EINVAL && pf_rc == 0 && host_pf.tsn;
}

static int __init host_init(void)
{
	struct jvqy_en_priv *priv;
	int cpu, rc = -EINVAL;

	host_bar = vzalloc(HOST_BAR_SIZE);
	if (!host_bar)
		return -ENOMEM;
	host_pf.pci_ioremap_addr[0] = (void __iomem *)host_bar;
	hw_tod_update();
	if (!host_init_cases())
		goto fail_bar;
	/* A VF has no state to free; a null device is refused with a log line. */
	jvqy_tsn_exit(&host_vf_core);
	jvqy_tsn_exit(NULL);

	host_netdev = alloc_etherdev(sizeof(*priv));
	if (!host_netdev)
		goto fail_tsn;
	priv = netdev_priv(host_netdev);
	priv->edev.parent = &host_en_core;
	host_netdev->netdev_ops = &host_netdev_ops;
	strscpy(host_netdev->name, "qytsn0", IFNAMSIZ);
	eth_hw_addr_random(host_netdev);
	rc = register_netdev(host_netdev);
	if (rc)
		goto fail_netdev;

	/* The card works beside the host: on the last CPU, away from the test. */
	cpu = num_online_cpus() - 1;
	host_hw = kthread_create(hw_thread, NULL, "qytsn_hw");
	if (IS_ERR(host_hw)) {
		rc = PTR_ERR(host_hw);
		goto fail_register;
	}
	kthread_bind(host_hw, cpu);
	wake_up_process(host_hw);
	pr_info("qytsn_host: ready, card on cpu %d\n", cpu);
	return 0;

fail_register:
	unregister_netdev(host_netdev);
fail_netdev:
	free_netdev(host_netdev);
fail_tsn:
	jvqy_tsn_exit(&host_pf_core);
fail_bar:
	vfree(host_bar);
	pr_info("qytsn_host: init checks failed\n");
	return rc;
}

static void __exit host_exit(void)
{
	unregister_netdev(host_netdev);
	free_netdev(host_netdev);
	/* With a schedule running and possibly the change timer armed. */
	jvqy_tsn_exit(&host_pf_core);
	pr_info("qytsn_host: exit state %s\n", host_pf.tsn ? "left" : "freed");
	kthread_stop(host_hw);
	vfree(host_bar);
}

module_init(host_init);
module_exit(host_exit);
