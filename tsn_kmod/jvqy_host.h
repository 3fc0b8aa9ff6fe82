/* SPDX-License-Identifier: GPL-2.0 */
/*
 * The host NIC driver's records as far as tsn_kmod reads them.  The driver
 * owns these; only the members used here are described.
 */
#ifndef JVQY_HOST_H
#define JVQY_HOST_H

#include "jvqy_tsn_os.h"

struct jvqy_tsn_private;

enum qy_coredev_type {
	QY_COREDEV_PF = 0,
	QY_COREDEV_VF = 1,
	QY_COREDEV_SF = 2,
	QY_COREDEV_MPF = 3,
};

struct qy_core_dev {
	int coredev_type;		/* enum qy_coredev_type */
	struct qy_core_dev *parent;	/* core device above this one */
	void *priv;			/* for a PF: struct jvqy_pf_device */
};

#define JVQY_PF_BAR_NUM 6

struct jvqy_pf_device {
	void __iomem *pci_ioremap_addr[JVQY_PF_BAR_NUM];	/* [0] is BAR 0 */
	struct jvqy_tsn_private *tsn;
};

struct jvqy_en_device {
	struct qy_core_dev *parent;	/* the net device's core device */
};

/* Private area of the host driver's net devices. */
struct jvqy_en_priv {
	struct jvqy_en_device edev;
};

#endif /* JVQY_HOST_H */
