// PCS lane layer: lane numbering and valid flags, port modes and the lane
// count of an operation, lane parameters, multi-lane operations, lane
// configuration, status, measurements and shows.
#pragma once

#include "hal_pcs_base.h"
#include "rdl_pcs.h"

// Lane indices run from 0 to PCS_LANE_NUM - 1 and index g_udPcsLaneValidInfo; the lane code splits
// an index into quad = index >> 2 and offset = index & 3, so lane 9 is quad 2, offset 1.
#define PCS_LANE_NUM 10u

// Only the count is named; port modes are passed as plain uint32_t to HalPcsPortModeSet,
// HalPcsPortModeGet and HalPcsLaneIs2x.
enum E_CMDK_PCS_PORT_MODE : uint32_t { e_PCS_PORT_MODE_NUM = 5 };
// Modes take the values 0 to 4 in the order listed; e_PCS_LOOP_NUM, equal to 5, is a count and not
// a mode.
enum E_CMDK_PCS_LOOP_BACK_MODE : uint32_t {
    e_PCS_LOOP_DISABLE = 0, e_PCS_LOOP_LOCAL, e_PCS_LOOP_LL, e_PCS_LOOP_PRE_GEAR, e_PCS_LOOP_REMOTE,
    e_PCS_LOOP_NUM,
};
// Speeds take the values 0 to 8 in the order listed, e.g. e_PCS_SPEED_25G is 3, and
// e_PCS_SPEED_NUM is 9, a count rather than a speed; the value travels as a plain uint32_t in
// T_CMDK_PCS_LANE_CFG::eSpeedMode.
enum E_CMDK_PCS_ETH_SPEED_MODE : uint32_t {
    e_PCS_SPEED_1G_2_5G = 0, e_PCS_SPEED_5G, e_PCS_SPEED_10G, e_PCS_SPEED_25G, e_PCS_SPEED_50G,
    e_PCS_SPEED_4X40G, e_PCS_SPEED_4X100G, e_PCS_SPEED_4X200G, e_PCS_SPEED_2X100G, e_PCS_SPEED_NUM,
};

// Caller-level lane request; HalPcsLaneParamValidCheck reads it through a const pointer together
// with a lane index and writes the T_PCS_LANE_CFG_PARAM that HalPcsLaneCfg then takes, so the
// check comes before the configuration.
struct T_CMDK_PCS_LANE_CFG {
    uint32_t udEnable;
    uint32_t eSpeedMode;
    uint32_t eFecMode;
};

struct T_PCS_LANE_CFG_PARAM {
    uint32_t udPcsLaneIndex;
    uint32_t udCpriEthMode;
    uint32_t udFecMode;
    uint32_t ud4xSpeed;
    uint32_t udGearWidth;
    uint32_t udRsv;
    uint32_t udRxBerTimer;
};

struct T_PCS_LANE_DEBUG_INFO {
    uint32_t udAlignStatus;
    uint32_t udFecCorrectedCnt;
    uint32_t udFecUnCorrectedCnt;
    uint32_t udLinkStatus;
};

// Lanes that may be used; shared with the port manager's threads.
extern std::atomic<uint32_t> g_udPcsLaneValidInfo[PCS_LANE_NUM];
extern const uint32_t g_dpu_cnt_window;

extern "C" {

// Calls here return an int32_t status, the shown ones 0 on success, and hand results back through
// pointer arguments.
int32_t HalPcsLaneMaxNumGet(uint32_t udChipId, uint32_t *pudNum);
int32_t HalPcsLaneValidInfoSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udValid);
int32_t HalPcsLaneIndexCheck(uint32_t udChipId, uint32_t udPcsLaneIndex);
// Setters below take udPcsLaneOptNum alongside udPcsLaneIndex, while the matching getters such as
// HalPcsLaneLoopBackGet and HalPcsLaneFecModeGet take a single lane index only.
int32_t HalPcsLaneNeedOptNumGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudNum);
int32_t HalPcsLaneIs2x(uint32_t udPortMode, uint32_t udLaneOffId, uint8_t *pucIs2x);
int32_t HalPcsLaneLoopBackSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum, uint32_t udMode);
int32_t HalPcsLaneLoopBackGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudMode);
int32_t HalPcsGearfifoWidthAdapt(uint32_t udFirst, uint32_t udSecond, uint32_t *pudCode);
int32_t HalPcsLaneParamValidCheck(uint32_t udChipId, uint32_t udPcsLaneIndex, const T_CMDK_PCS_LANE_CFG *ptCfg,
                                  T_PCS_LANE_CFG_PARAM *ptParam);

// Port mode is set and read per udEcpcsId rather than per lane, as are HalPcsLaneSdsStatusShow and
// the register dumps; the other calls address a lane or a run of lanes.
int32_t HalPcsPortModeSet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t udPortMode);
int32_t HalPcsPortModeGet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t *pudPortMode);
int32_t HalPcsLaneFecModeSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum,
                             uint32_t udFecMode);
int32_t HalPcsLaneFecModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudFecMode);
int32_t HalPcsPcsLinkStatusGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudUp);
int32_t HalPcsLaneCfg(uint32_t udChipId, const T_PCS_LANE_CFG_PARAM *ptParam);
int32_t HalPcsSetTxRxPathEn(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum, uint32_t udTxEn,
                            uint32_t udRxEn);
int32_t HalPcsLaneEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsLaneDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsLaneRstDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsLaneRxPathRst(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsLaneFlowTokenEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsLaneFlowTokenDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum);
int32_t HalPcsAmpAlarmMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t ucMask);
int32_t HalPcsEthLaneRxSerdesFreqGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint64_t *puddCount);
int32_t HalPcsEthLaneTxSerdesFreqGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint64_t *puddCount);
int32_t HalPcsEthLaneSerdesFreqShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsLaneSdsStatusActInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_SDS_STATUS_INFO *ptInfo);
int32_t HalPcsDebugInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_LANE_DEBUG_INFO *ptInfo);
int32_t HalPcsLaneRxFecCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount);
int32_t HalPcsLaneRxFecUnCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount);
int32_t HalPcsInfoShow(uint32_t udChipId);
int32_t HalPcsLaneLinkStatusShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsLaneSdsStatusShow(uint32_t udChipId, uint32_t udEcpcsId);
int32_t HalPcsLaneAmpAlarmEventInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsHelp(void);

}

// Auto-negotiation (1000BASE-X, SGMII) and lane interrupts.
struct T_PCS_AN_RESULT {
    // bEnable is filled by both AN getters; bLocked, from interrupt status bit 4, is filled by
    // HalPcsAnSgmiiGet only when AN is enabled; neither getter writes ucMode, which
    // HalPcsAnModeGet reads separately.
    uint8_t bEnable;
    uint8_t ucMode;
    uint8_t bLocked;
    // bAnComplete is bit 2 of the 8b/10b TX status in both modes; in 1000BASE-X the duplex and
    // pause flags come from TX status bits 3 to 6, while SGMII takes full duplex from partner page
    // bit 12, sets half duplex to its inverse and leaves the pause flags untouched.
    uint8_t bAnComplete;
    uint8_t bHalfDuplex;
    uint8_t bFullDuplex;
    uint8_t bPauseRx;
    uint8_t bPauseTx;
    // ucLink and udSpeed are set only by HalPcsAnSgmiiGet, from partner page bit 15 and from bits
    // 10-11 mapped 0, 1, 2, 3 to 10, 100, 1000 and 0; start from a zeroed struct so untouched
    // fields read 0.
    uint8_t ucLink;
    uint32_t udSpeed;
};

// Bits of the per-lane interrupt status word: bit 4 lock, bit 5 restart acknowledge, bit 6 base
// page received; HalPcsIntStaClr takes them as a mask, e.g. 0x10 for the lock bit alone.
#define PCS_INT_AN_LOCK 0x10u
#define PCS_INT_AN_RESTART_ACK 0x20u
#define PCS_INT_AN_PAGE_RX 0x40u

extern "C" {

int32_t HalPcsAnEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udAdvBasePage, uint32_t udEnable);
int32_t HalPcsIntStaAnLockGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucLocked);
int32_t HalPcsAn1000basexGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult);
int32_t HalPcsAnSgmiiGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult);
int32_t HalPcsAnEnableGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucEnable);
int32_t HalPcsAnModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucMode);
int32_t HalPcsAnShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsAn1000basexForceComplete(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsAn1000basexResult(uint32_t udChipId, uint32_t udPcsLaneIndex);
// Except HalPcsIntStaShow, which prints, the interrupt calls here are thin wrappers over the
// matching register calls, adding only chip, lane and null checks.
int32_t HalPcsIntStaGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudStatus);
int32_t HalPcsIntStaShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsIntStaClr(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask);
int32_t HalPcsIntMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask);
int32_t HalPcsIntMaskGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudMask);
int32_t HalPcsIntSoftEn(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udValue);
int32_t HalPcsIntSoftSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udValue);

}

// Test generator runs, CPRI mode of a lane, raw debug registers and dumps.
struct T_PCS_TEST_PKT_INFO {
    uint64_t uddRxTotalPktCnt;
    uint64_t uddTxTotalBytes;
    uint64_t uddRxTotalBytes;
    uint64_t uddTxGoodPktCnt;
    uint64_t uddRxGoodPktCnt;
    uint64_t uddRxAbovebytePktCnt;
    uint64_t uddRxErrPktCnt;
    uint64_t uddRxGoodByte;
    uint64_t uddRxLess64bytePktCnt;
    uint64_t uddRxNormalbytePktCnt;
    uint32_t udIsTxPktGenDone;
    uint32_t udIsRxErr8b10b;
    uint32_t udPrbs31CheckErrCnt;
};

extern "C" {

int32_t HalPcsTestEthLanePktSend(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udLaneOffId, uint64_t uddData,
                                 uint32_t udPktNum, uint32_t udDataMode);
int32_t HalPcsLaneTestTxModeSwitchToNormal(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t HalPcsLaneTestRxPktInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udClear,
                                   T_PCS_TEST_PKT_INFO *ptInfo);
int32_t HalPcsLaneTestRxPktInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udClear);
int32_t HalPcsLaneEthCpriModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCpri);
// Returns the register value itself rather than a status; the write counterpart returns int32_t.
uint32_t HalPcsDbgRegRead(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udModuleID, uint32_t udRegOff);
int32_t HalPcsDbgRegWrite(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udModuleID, uint32_t udRegOff,
                          uint32_t udRegVal);
int32_t HalPcsDbgRegDump(uint32_t udChipId, uint32_t udEcpcsId, uint32_t udModuleID);
int32_t HalPcsDbgRegDumpAll(uint32_t udChipId, uint32_t udEcpcsId);

}
