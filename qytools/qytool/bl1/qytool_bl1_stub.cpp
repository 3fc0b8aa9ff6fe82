/*
 * Without BL1 support, the command reports that it is not available.
 */
#include "qytool_cmds.h"
int qyts_do_bl1(qytool_cmd_ctx *) { qytool_cmd_not_available("bl1"); }
