// The PCS register window: every PCS register address is an offset from the
// recorded virtual base and is checked against the recorded size.
#pragma once

#include <cstdint>

struct T_PCS_REG_BASE {
    uint32_t udValid;
    uint32_t udSize;
    uint64_t uddVirtBase;
    uint64_t uddPhyBase;
};

extern T_PCS_REG_BASE g_tPcsRegBase;

int32_t HalPcsRegBaseSet(uint32_t udChipId, uint64_t uddPhyBase, uint64_t uddVirtBase, uint32_t udSize);
int32_t HalPcsRegBaseGet(uint32_t udChipId, uint64_t *puddVirtBase);
