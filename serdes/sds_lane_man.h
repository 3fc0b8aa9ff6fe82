// The SerDes device manager: one record per lane of each chip. The register
// access reads a lane's byte order from here on every access; the lane
// manager fills the records when it configures a lane, and the debug
// commands read them.
#pragma once

#include <cstdint>

#define SDS_CHIP_NUM 1
#define SDS_LANE_NUM 10

struct T_SDS_LANE_MAN {
    uint32_t Indian;   // non-zero: the lane's registers hold their bytes reversed
    uint32_t cfgValid; // 1 once the lane is configured
    uint32_t LdCnt;    // successful firmware loads
    uint32_t CfgCnt;
    uint32_t Fg1Cnt;
    uint32_t Fg2Cnt;
    uint32_t ShutCnt;
    uint32_t Speed;    // rate code, 11 to 19
    uint32_t Fg;
    uint32_t ANLT;
    uint32_t TxFir;
    uint32_t AgcEn;
    uint32_t VgaValid;
    uint32_t Vga;
    uint32_t Cmterm;
    uint8_t CdrPhValid;
    int8_t PhMin;
    uint8_t PhMax;
    char Notes[32];
};

struct T_SDS_DEV_MAN {
    uint32_t udChipType;
    uint32_t udFwRev;
    uint32_t udCrcResult;
    T_SDS_LANE_MAN atLane[SDS_LANE_NUM];
};

extern T_SDS_DEV_MAN g_atPexaDevMan[SDS_CHIP_NUM];
