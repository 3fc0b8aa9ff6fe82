/* SPDX-License-Identifier: GPL-2.0 */
/*
 * Log lines of tsn_kmod: "[jvqy_tsn][function][line] message".  A failing
 * step is reported by each caller on the way out, so one failure leaves a
 * chain of lines, innermost first.
 */
#ifndef JVQY_TSN_LOG_H
#define JVQY_TSN_LOG_H

#include "jvqy_tsn_os.h"

#define JVQY_TSN_LOG_TAG "jvqy_tsn"

#define tsn_log_at(level, func, line, fmt, ...) \
	printk(level "[%s][%s][%d] " fmt "\n", JVQY_TSN_LOG_TAG, func, line, ##__VA_ARGS__)

#define tsn_err(fmt, ...) tsn_log_at(KERN_ERR, __func__, __LINE__, fmt, ##__VA_ARGS__)
#define tsn_info(fmt, ...) tsn_log_at(KERN_INFO, __func__, __LINE__, fmt, ##__VA_ARGS__)

#define tsn_err_null() tsn_err("[Error: POINT NULL] !")
#define tsn_err_code(rc) tsn_err("[ErrorCode: %d] !", (rc))
#define tsn_err_max(val, max) \
	tsn_err("[Error: VALUE %u INVALID] [MAX %u] !", (u32)(val), (u32)(max))
#define tsn_err_equal(val, eq) \
	tsn_err("[Error: VALUE %u INVALID] [EQUAL %u] !", (u32)(val), (u32)(eq))

/* Runs one step; a failure is logged here and handed to the caller. */
#define TSN_TRY(expr)                          \
	do {                                   \
		int __tsn_rc = (expr);         \
		if (__tsn_rc) {                \
			tsn_err_code(__tsn_rc); \
			return __tsn_rc;       \
		}                              \
	} while (0)

/* Refuses a value above max: logged here, -EINVAL to the caller. */
#define TSN_CHECK_MAX(val, max)                        \
	do {                                           \
		if ((val) > (max)) {                   \
			tsn_err_max((val), (max));     \
			return -EINVAL;                \
		}                                      \
	} while (0)

#endif /* JVQY_TSN_LOG_H */
