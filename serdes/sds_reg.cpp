// SerDes register access and the register bridge to the card firmware.
#include "sds_reg.h"

#include "qytool_regs.h"
#include "qy_platform.h"

T_SDS_DEV_MAN g_atPexaDevMan[SDS_CHIP_NUM];
uint64_t g_au64SerdesRegBaseVa[SDS_CHIP_NUM];
std::atomic<uint32_t> g_udSdsPrntLv{SDS_PRINT_LEVEL_DEFAULT};

// Callers validate chip and lane; an index outside the tables still must
// not read past them: it gets base 0 and native byte order.
static bool sds_lane_in_range(uint32_t udChipId, uint32_t udLaneId)
{
    return udChipId < SDS_CHIP_NUM && udLaneId < SDS_LANE_NUM;
}

static bool sds_lane_swapped(uint32_t udChipId, uint32_t udLaneId)
{
    return sds_lane_in_range(udChipId, udLaneId) && g_atPexaDevMan[udChipId].atLane[udLaneId].Indian != 0;
}

uint32_t SdsByteSwap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint64_t SdsLaneRegBaseVa(uint32_t udChipId, uint32_t udLaneId)
{
    uint64_t base = udChipId < SDS_CHIP_NUM ? g_au64SerdesRegBaseVa[udChipId] : 0;
    return base + uint32_t(udLaneId << SDS_LANE_WINDOW_SHIFT);
}

// One read message; the result says whether the card answered.
static int sds_bridge_read(uint64_t uddAddr, uint32_t *value)
{
    *value = 0;
    return qytool_read_reg(SDS_REG_MODULE_ID, uddAddr, value);
}

uint32_t HAL_SERDES_READ32(uint64_t uddAddr)
{
    uint32_t value;
    sds_bridge_read(uddAddr, &value);
    return value;
}

void HAL_SERDES_WRITE32(uint64_t uddAddr, uint32_t udValue)
{
    qytool_write_reg(SDS_REG_MODULE_ID, uddAddr, &udValue);
}

uint32_t hal_pipe_rd(uint64_t uddAddr) { return HAL_SERDES_READ32(uddAddr); }
void hal_pipe_wr(uint64_t uddAddr, uint32_t udValue) { HAL_SERDES_WRITE32(uddAddr, udValue); }

// A read-modify-write whose read failed writes nothing: the failed read
// yields 0, and writing that back would clear every bit outside the mask.
static void sds_bridge_rmw(uint64_t uddAddr, uint32_t udValue, uint32_t udMask, bool swapped)
{
    uint32_t old;
    if (sds_bridge_read(uddAddr, &old) != 0)
        return;
    if (swapped)
        old = SdsByteSwap32(old);
    uint32_t v = (old & ~udMask) | udValue;
    HAL_SERDES_WRITE32(uddAddr, swapped ? SdsByteSwap32(v) : v);
}

void hal_pipe_rmw(uint64_t uddAddr, uint32_t udValue, uint32_t udMask)
{
    sds_bridge_rmw(uddAddr, udValue, udMask, false);
}

void hal_pipe_dly(uint32_t udUs) { qyp_sleep_us(udUs); }

uint32_t SdsRegRd(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset)
{
    uint32_t v = HAL_SERDES_READ32(SdsLaneRegBaseVa(udChipId, udLaneId) + udOffset);
    return sds_lane_swapped(udChipId, udLaneId) ? SdsByteSwap32(v) : v;
}

void SdsRegWr(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset, uint32_t udValue)
{
    if (sds_lane_swapped(udChipId, udLaneId))
        udValue = SdsByteSwap32(udValue);
    HAL_SERDES_WRITE32(SdsLaneRegBaseVa(udChipId, udLaneId) + udOffset, udValue);
}

void SdsRegRMW(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset, uint32_t udValue, uint32_t udMask)
{
    sds_bridge_rmw(SdsLaneRegBaseVa(udChipId, udLaneId) + udOffset, udValue, udMask,
                   sds_lane_swapped(udChipId, udLaneId));
}

uint32_t SdsSetPrintLevel(uint32_t udLevel)
{
    uint32_t old = g_udSdsPrntLv.load();
    if (udLevel > 2 && old < 3)
        printf("error Print Level should be smaller than %u\n", 3u);
    g_udSdsPrntLv.store(udLevel);
    return old;
}
