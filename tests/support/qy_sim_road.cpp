/*
 * Prepares the process's command context to reach the simulated card without a child process: it
 * resets the clock and the simulations, installs the platform, then requires a NIC, opens the
 * sockets and registers for events.
 */
#include "qy_sim_road.h"

#include "qytool.h"
#include "qytool_event.h"
#include "qytool_msg.h"
#include "sim_card.h"
#include "sim_mts.h"
#include "sim_regs.h"
#include "vclock.h"

#include <cstdio>

bool qy_sim_road_open(const char *dev)
{
    // Static, so that ctx->dev still points at valid storage after return; longer names are cut to
    // fit IFNAMSIZ.
    static char dev_word[IFNAMSIZ];
    snprintf(dev_word, sizeof dev_word, "%s", dev);
    vclock::reset();
    sim_card_reset();
    sim_regs_reset();
    sim_mts_reset();
    sim_platform_install();

    qytool_cmd_ctx *ctx = qytool_get_cmd_ctx();
    g_cmd_context = ctx;
    ctx->dev = dev_word;
    ctx->argc = 0;
    ctx->argv = nullptr;
    // The registration below is skipped unless the device is a NIC and its socket opened.
    if (qytool_bdf_or_nic_type(ctx) != QYTOOL_DEV_NIC || jvqy_tools_socket_init(ctx, 0) != 0)
        return false;
    ctx->pid = 4242;
    return jvqy_tools_event_info_register(ctx) == 0;
}
