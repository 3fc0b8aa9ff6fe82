// What every single-lane operation of the lane layer starts with.
#pragma once

#include "hal_pcs.h"
#include "pcs_msg.h"

// Chip 0, a flagged lane, and the window's base; names the lane's quad and offset.
#define HAL_LANE_PROLOGUE(chip, lane, base)                                                                            \
    PCS_CHIP_CHECK(chip);                                                                                              \
    PCS_CALL(HalPcsLaneIndexCheck(chip, lane));                                                                        \
    uint64_t base = 0;                                                                                                 \
    PCS_CALL(HalPcsRegBaseGet(chip, &base));                                                                           \
    [[maybe_unused]] const uint32_t quad = (lane) >> 2, off = (lane)&3

// A lane reader: out-pointer, flagged lane, base, then one field function of the lane.
#define HAL_LANE_READ(name, T, rdl)                                                                                    \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex, T *pOut)                                                  \
    {                                                                                                                  \
        PCS_NULL_CHECK(pOut);                                                                                          \
        PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));                                                      \
        uint64_t base = 0;                                                                                             \
        PCS_CALL(HalPcsRegBaseGet(udChipId, &base));                                                                   \
        PCS_CALL(rdl(base, udPcsLaneIndex >> 2, udPcsLaneIndex & 3, pOut));                                            \
        return 0;                                                                                                      \
    }
