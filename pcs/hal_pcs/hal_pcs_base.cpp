/*
 * Keeps the register window of the single supported chip in the global g_tPcsRegBase.
 * HalPcsRegBaseSet records the physical base, virtual base and size and marks the window valid.
 * HalPcsRegBaseGet hands back whatever virtual base was stored, so Set must run before Get returns
 * a usable address.
 */
#include "hal_pcs_base.h"

#include <cstdio>

// The program drives one chip.
static constexpr uint32_t kPcsChipNum = 1;
static const char *const kHalPcsFile = "pcs/hal_pcs";

T_PCS_REG_BASE g_tPcsRegBase;

int32_t HalPcsRegBaseSet(uint32_t udChipId, uint64_t uddPhyBase, uint64_t uddVirtBase, uint32_t udSize)
{
    // Only chip 0 passes, since kPcsChipNum is 1; any other id prints and returns -1 without
    // touching the window.
    if (udChipId >= kPcsChipNum) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", (int)udChipId, (int)kPcsChipNum,
               __func__, __LINE__, kHalPcsFile);
        return -1;
    }
    g_tPcsRegBase.uddPhyBase = uddPhyBase;
    g_tPcsRegBase.uddVirtBase = uddVirtBase;
    g_tPcsRegBase.udSize = udSize;
    g_tPcsRegBase.udValid = 1;
    return 0;
}

int32_t HalPcsRegBaseGet(uint32_t udChipId, uint64_t *puddVirtBase)
{
    if (udChipId >= kPcsChipNum) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", (int)udChipId, (int)kPcsChipNum,
               __func__, __LINE__, kHalPcsFile);
        return -1;
    }
    if (puddVirtBase == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", __func__, __LINE__, kHalPcsFile);
        return -1;
    }
    *puddVirtBase = g_tPcsRegBase.uddVirtBase;
    return 0;
}
