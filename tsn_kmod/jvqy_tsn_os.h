/* SPDX-License-Identifier: GPL-2.0 */
/*
 * The one place where tsn_kmod meets its environment.  Built as a module it
 * is the kernel's own headers; built for the unit tests it is a user-space
 * stand-in with the same names (platform/tsn_bar/tsn_kshim.h).
 */
#ifndef JVQY_TSN_OS_H
#define JVQY_TSN_OS_H

#ifdef __KERNEL__
#include <linux/delay.h>
#include <linux/errno.h>
#include <linux/err.h>
#include <linux/hrtimer.h>
#include <linux/if.h>
#include <linux/io.h>
#include <linux/kernel.h>
#include <linux/ktime.h>
#include <linux/math64.h>
#include <linux/module.h>
#include <linux/netdevice.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>
#include <linux/types.h>
#include <linux/uaccess.h>
#else
#include "tsn_kshim.h"
#endif

#endif /* JVQY_TSN_OS_H */
