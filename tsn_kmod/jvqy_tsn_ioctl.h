/* SPDX-License-Identifier: GPL-2.0 */
/*
 * Handlers of the TSN ioctl commands.  Each runs with tsn_spin_lock held and
 * interrupts off, checks the message length itself and works on the
 * message's data in place.
 */
#ifndef JVQY_TSN_IOCTL_H
#define JVQY_TSN_IOCTL_H

#include "jvqy_tsn.h"

#ifdef __cplusplus
extern "C" {
#endif

int jvqy_tsn_port_id_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);
int jvqy_tsn_port_id_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);
int jvqy_tsn_timer_id_set(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);
int jvqy_tsn_timer_id_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);
int jvqy_tsn_qbv_status_get(struct jvqy_tsn_private *tsn, struct jvqy_tsn_msg *msg);

#ifdef __cplusplus
}
#endif

#endif /* JVQY_TSN_IOCTL_H */
