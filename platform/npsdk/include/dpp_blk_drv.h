// Drivers of the other NP blocks that the diagnostics call (PKTRX, ISU, TSN
// ports, PTP time of day, TM, TRPG and the PBU driver's own routines). Each
// block's functions are the rows of its table file under platform/npsdk/fakes/.
#ifndef DPP_BLK_DRV_H
#define DPP_BLK_DRV_H

#include "npsdk_fake_row.h"
#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NPF_DECL(name, store, nidx, words, ...) u32 name(__VA_ARGS__);
#define NP_FAKE_GET NPF_DECL
#define NP_FAKE_SET NPF_DECL
#define NP_FAKE_GET_WORD NPF_DECL
#define NP_FAKE_MARK NPF_DECL
#define NP_FAKE_CALL NPF_DECL
#define NP_FAKE_CUSTOM NPF_DECL
#include "../fakes/blocks.inc"
#undef NP_FAKE_GET
#undef NP_FAKE_SET
#undef NP_FAKE_GET_WORD
#undef NP_FAKE_MARK
#undef NP_FAKE_CALL
#undef NP_FAKE_CUSTOM
#undef NPF_DECL

#ifdef __cplusplus
}
#endif

#endif
