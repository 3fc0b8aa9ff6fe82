/* SPDX-License-Identifier: GPL-2.0 */
/*
 * User-space stand-in for the few kernel facilities tsn_kmod uses, so the
 * module's own C sources run unchanged inside unit tests.  Everything here
 * mirrors the kernel's calling conventions; the behaviour behind it lives in
 * tsn_kshim.cpp (virtual clock, timers fired by the test, log capture,
 * allocation and user-copy failure injection, lock bookkeeping) and the
 * simulated BAR 0 (tsn_bar.h).
 */
#ifndef TSN_KSHIM_H
#define TSN_KSHIM_H

#include <errno.h>
#include <net/if.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef int32_t s32;
/* The kernel's 64-bit types are long long on every architecture, which
 * keeps "%llu" correct for both builds. */
typedef unsigned long long u64;
typedef long long s64;
typedef s64 ktime_t;
typedef unsigned int gfp_t;

#define __user
#define __iomem
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)

#define MAX_ERRNO 4095
#define IS_ERR_VALUE(x) unlikely((unsigned long)(x) >= (unsigned long)-MAX_ERRNO)

#define container_of(ptr, type, member) \
	((type *)(void *)((char *)(ptr) - offsetof(type, member)))

/* Module metadata has no meaning outside the kernel. */
#define EXPORT_SYMBOL(sym) extern int tsn_shim_export_##sym
#define EXPORT_SYMBOL_GPL(sym) extern int tsn_shim_export_gpl_##sym
#define MODULE_LICENSE(s) extern int tsn_shim_module_license
#define MODULE_DESCRIPTION(s) extern int tsn_shim_module_description
#define MODULE_PARM_DESC(name, s) extern int tsn_shim_parm_desc_##name
#define module_param(name, type, perm) \
	static inline __attribute__((unused)) int *tsn_shim_param_##name(void) { return &(name); }

/* Kernel log: the level travels as a prefix, as in the kernel. */
#define KERN_SOH "\001"
#define KERN_ERR KERN_SOH "3"
#define KERN_WARNING KERN_SOH "4"
#define KERN_INFO KERN_SOH "6"
int tsn_shim_printk(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
#define printk tsn_shim_printk

/* Allocation: GFP_KERNEL may sleep, GFP_ATOMIC may not. */
#define GFP_KERNEL 0x1u
#define GFP_ATOMIC 0x2u
void *tsn_shim_kzalloc(size_t size, gfp_t flags);
void tsn_shim_kfree(const void *p);
#define kzalloc(size, flags) tsn_shim_kzalloc((size), (flags))
#define kfree(p) tsn_shim_kfree(p)

/* Spinlocks record being held; a second take is reported, not deadlocked. */
typedef struct {
	int held;
} spinlock_t;
void tsn_shim_spin_lock_init(spinlock_t *lock);
void tsn_shim_spin_lock(spinlock_t *lock);
void tsn_shim_spin_unlock(spinlock_t *lock);
unsigned long tsn_shim_local_irq_save(void);
void tsn_shim_local_irq_restore(unsigned long flags);
#define spin_lock_init(l) tsn_shim_spin_lock_init(l)
#define spin_lock(l) tsn_shim_spin_lock(l)
#define spin_unlock(l) tsn_shim_spin_unlock(l)
#define spin_lock_irqsave(l, flags) \
	do { (flags) = tsn_shim_local_irq_save(); tsn_shim_spin_lock(l); } while (0)
#define spin_unlock_irqrestore(l, flags) \
	do { tsn_shim_spin_unlock(l); tsn_shim_local_irq_restore(flags); } while (0)

/* Monotonic time is virtual: it moves only by udelay and by the test. */
ktime_t tsn_shim_ktime_get(void);
#define ktime_get() tsn_shim_ktime_get()
static inline s64 ktime_to_ns(ktime_t kt) { return kt; }
static inline ktime_t ns_to_ktime(u64 ns) { return (ktime_t)ns; }
static inline ktime_t ktime_sub(ktime_t a, ktime_t b) { return a - b; }
static inline ktime_t ktime_add_ns(ktime_t kt, u64 ns) { return kt + (ktime_t)ns; }
static inline int ktime_compare(ktime_t a, ktime_t b)
{
	return a < b ? -1 : (a > b ? 1 : 0);
}
void tsn_shim_udelay(unsigned long usecs);
#define udelay(us) tsn_shim_udelay(us)
static inline void cpu_relax(void) {}

static inline u64 div64_u64(u64 dividend, u64 divisor) { return dividend / divisor; }

/* High-resolution timers, fired only when the test advances the clock. */
enum hrtimer_restart { HRTIMER_NORESTART, HRTIMER_RESTART };
enum hrtimer_mode { HRTIMER_MODE_ABS = 0x0, HRTIMER_MODE_REL = 0x1 };
struct hrtimer {
	enum hrtimer_restart (*function)(struct hrtimer *timer);
	ktime_t expires;
	int mode;
	int initialised;
};
void tsn_shim_hrtimer_init(struct hrtimer *timer, clockid_t clock, enum hrtimer_mode mode);
void tsn_shim_hrtimer_start(struct hrtimer *timer, ktime_t tim, enum hrtimer_mode mode);
int tsn_shim_hrtimer_cancel(struct hrtimer *timer);
int tsn_shim_hrtimer_try_to_cancel(struct hrtimer *timer);
#define hrtimer_init(t, c, m) tsn_shim_hrtimer_init((t), (c), (m))
#define hrtimer_start(t, tim, m) tsn_shim_hrtimer_start((t), (tim), (m))
#define hrtimer_cancel(t) tsn_shim_hrtimer_cancel(t)
#define hrtimer_try_to_cancel(t) tsn_shim_hrtimer_try_to_cancel(t)

/* User copies return the number of bytes not copied, as in the kernel. */
unsigned long tsn_shim_copy_from_user(void *to, const void __user *from, unsigned long n);
unsigned long tsn_shim_copy_to_user(void __user *to, const void *from, unsigned long n);
#define copy_from_user(to, from, n) tsn_shim_copy_from_user((to), (from), (n))
#define copy_to_user(to, from, n) tsn_shim_copy_to_user((to), (from), (n))

/* MMIO goes to whichever simulated region covers the address. */
u32 tsn_shim_readl(const volatile void __iomem *addr);
void tsn_shim_writel(u32 val, volatile void __iomem *addr);
#define readl(a) tsn_shim_readl(a)
#define writel(v, a) tsn_shim_writel((v), (a))

/* The host driver's net device: only the private area is used. */
struct net_device {
	void *priv;
};
static inline void *netdev_priv(const struct net_device *dev) { return dev->priv; }

#ifdef __cplusplus
}
#endif

#endif /* TSN_KSHIM_H */
