// The SerDes device manager: one record per lane of each chip. The register
// access reads a lane's byte order from here on every access; the lane
// manager fills the records when it configures a lane.
#pragma once

#include <cstdint>

#define SDS_CHIP_NUM 1
#define SDS_LANE_NUM 10

struct T_SDS_LANE_MAN {
    uint32_t Indian;   // non-zero: the lane's registers hold their bytes reversed
};

struct T_SDS_DEV_MAN {
    uint32_t udChipType;
    uint32_t udFwRev;
    uint32_t udCrcResult;
    T_SDS_LANE_MAN atLane[SDS_LANE_NUM];
};

extern T_SDS_DEV_MAN g_atPexaDevMan[SDS_CHIP_NUM];
