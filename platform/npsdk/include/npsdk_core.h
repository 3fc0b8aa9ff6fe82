// Everything an NP module calls of the SDK core.
#ifndef NPSDK_CORE_H
#define NPSDK_CORE_H

#include "dpp_crc.h"
#include "dpp_dev.h"
#include "dpp_ppu.h"
#include "dpp_reg.h"
#include "dpp_se_lpm.h"
#include "npsdk_types.h"
#include "plix_comm.h"
#include "plix_comm_container.h"

#endif
