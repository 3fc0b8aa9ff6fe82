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

// ---- the lane manager (CmdkSerdes): configuration, adaptation, services ----

#include <atomic>

// A lane configuration handed to CmdkSerdesLaneCfg; the caller owns it.
struct T_SDS_LANE_CFG {
    uint32_t Indian;
    uint32_t Speed;    // rate code 11 (ETH_1250P0) to 19 (ETH_53125P0)
    uint32_t Fg;       // non-zero: receive adaptation after bring-up
    uint32_t ANLT;     // non-zero: the rate step is left to link training
    uint32_t TxFir;    // Cn1 15:8, C0 23:16, Cp1 31:24
    uint32_t AgcEn;    // low byte 40..60 sets the AGC target
    const char *Notes;
};

#define SDS_ETH_1250P0 11u
#define SDS_ETH_53125P0 19u
#define SDS_SPEED_DESC_NUM 20
#define SDS_ALL_SPEED_CFG_NUM 9

extern const char g_acSpeedDescInfo[SDS_SPEED_DESC_NUM][32];
extern T_SDS_LANE_CFG g_tSdsAllSpeedCfg[SDS_ALL_SPEED_CFG_NUM];

// The SyncE recovery-clock parameter register, mapped by CmdkSerdesRegInit
// (or pointed at a buffer by a test). Null: every recovery-clock operation
// answers -1 and touches nothing.
extern std::atomic<uint64_t> g_uddPeriSdsVirAddr;

int32_t CmdkSerdesRegInit(uint32_t udChipId);
int32_t CmdkSerdesRegInfo(uint64_t *puddBase, uint32_t *pudSize);
int32_t CmdkSerdesRegDeInit(uint32_t udChipId);

int32_t CmdkSerdesLaneCfg(uint32_t udChipId, uint32_t udLaneId, const T_SDS_LANE_CFG *ptCfg);
int32_t CmdkSerdesLaneRxFg1Fg2(uint32_t udChipId, uint32_t udLaneId, uint32_t mode, uint32_t *pudStatus);
int32_t CmdkSerdesLaneCfgVga(uint32_t udChipId, uint32_t udLaneId, uint32_t vga, uint32_t cmterm);
int32_t CmdkSerdesLaneCfgCdrPh(uint32_t udChipId, uint32_t udLaneId, int8_t phMin, uint8_t phMax);
int32_t CmdkSerdesLaneShutdown(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneGetState(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudState);
int32_t CmdkSerdesLaneRstOK(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudOk);
int32_t CmdkSerdesLaneCfgValid(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneNeedFg(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneNeedAnlt(uint32_t udChipId, uint32_t udLaneId);
int32_t SerdesLaneCfgValid(uint32_t udChipId, uint32_t udLaneId);
// Copies the lane record into *ptOut.
int32_t CmdkSerdesLaneGetInfo(uint32_t udChipId, uint32_t udLaneId, T_SDS_LANE_MAN *ptOut);
int32_t CmdkSerdesGetFwInfo(uint32_t udChipId, uint32_t pudOut[3]);
int32_t CmdkSerdesShowRegCfg(uint32_t udChipId);

int32_t CmdkSerdesLaneGetRxStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudStat);
int32_t CmdkSerdesLaneGetCdrStatus(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudStat);
int32_t CmdkSerdesLaneLpbk(uint32_t udChipId, uint32_t udLaneId, int32_t mode);
int32_t CmdkSerdesLaneReCfgTxParam(uint32_t udChipId, uint32_t udLaneId, uint32_t txfir);
int32_t CmdkSerdesLaneGetTxParam(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudTxFir);
int32_t CmdkSerdesLaneTxRxPrbsSet(uint32_t udChipId, uint32_t udLaneId, uint32_t pattern, uint8_t enable);
int32_t CmdkSerdesLaneSetMaint(uint32_t udChipId, uint32_t udLaneId, uint32_t enable);
int32_t CmdkSerdesLaneGetTxFreqMeter(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneGetRxFreqMeter(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneObsClkMuxCfg(uint32_t udChipId, uint32_t udLaneId, uint32_t sel);
int32_t CmdkSerdesLanekObsClkGateCfg(uint32_t udChipId, uint32_t udLaneId, uint32_t enable);
int32_t CmdkSerdesAnltStart(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesGetAnltStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudOut);
int32_t SerdesCfgLaneSpdTxFir(uint32_t udChipId, uint32_t udLaneId, uint32_t udSpdIdx, uint32_t txfir);

int32_t CmdkSerdesRecoveryClkOutGateEnable(uint32_t udChipId, uint32_t enable);
int32_t CmdkSerdesRecoveryClkBypassMuxSel(uint32_t udChipId, uint32_t sel);
int32_t CmdkSerdesRecoveryClkMuxSel(uint32_t udChipId, uint32_t sel);
int32_t CmdkSerdesRecoveryClkMuxGet(uint32_t udChipId, uint32_t *pudSel);
int32_t CmdkSerdesRecoveryClkDivParaCfg(uint32_t udChipId, uint32_t div);
int32_t CmdkSerdesRecoveryClkCfgShow(uint32_t udChipId);

// Status views that run the debug commands.
int32_t CmdkSerdesLaneRxAdptFg(uint32_t udChipId, uint32_t udLaneId, uint32_t mode);
int32_t CmdkSerdesLaneGetMaintStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudOpen);
void CmdkSerdesLaneShowAllStat(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesShowCfg(uint32_t udChipId);
