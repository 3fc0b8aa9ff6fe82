// Shared by the OAM module's source files.
#ifndef DPP_OAM_INTERNAL_H
#define DPP_OAM_INTERNAL_H

#include "dpp_module_comm.h"
#include "dpp_oam.h"

// The module's name in traces.
#define DPP_OAM_PATH "dpp/source/dev/module/oam/dpp_oam"

#endif
