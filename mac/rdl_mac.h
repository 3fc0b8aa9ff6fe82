// MAC register-field layer: block addressing, one 32-bit register access per
// register message (module 0), the counter memories, the lane valid flags,
// the field accessors and the shows built on them.
#pragma once

#include <atomic>
#include <cstdint>

// Error code returned by MAC_PARM_CHECK and the HAL checks. The HAL functions shown return 0 on
// success, and MAC_CALL passes any other value up unchanged.
#define L2SS_PARM_ERR 0xf0000001u
// Values written to on/off control fields, for example link fault and AM insertion in
// HalMacSpeedFecSet.
#define L2SS_ENABLE 1u
#define L2SS_DISABLE 0u
// Rdl ids 0 to 9 are XMACs. This value also sizes the lane valid array and the XMAC path-delay
// columns, and it is the offset subtracted from CMAC ids.
#define RDL_XMAC_ID_NUM_MAX 10u
// Rdl ids 10 to 13 are the four CMACs, one per CMAC path-delay column. path_delay and
// HalMacPtpsHwTimeCompSet ignore ids at or above this value.
#define RDL_MAC_ID_NUM 14u
#define MAC_PHY_BASE_ADDR 0x621d000000ull
#define MAC_WIN_SIZE 0x500000u

// Rdl speed codes (XMAC field value; a CMAC stores code - 16).
enum E_RDL_MAC_SPEED : uint32_t {
    // Codes are not in rate order: 5G is 7, after 50G, and among CMAC codes 100G_2X is 19, after
    // 200G. kCmdkToRdlSpeed relies on these exact values, and the path-delay tables are keyed by
    // them.
    e_RDL_MAC_SPEED_10M = 0, e_RDL_MAC_SPEED_100M = 1, e_RDL_MAC_SPEED_1G = 2, e_RDL_MAC_SPEED_2_5G = 3,
    // HalMacSpeedFecSet enables link fault for codes above 3 (2.5G) and sets AM insertion only for
    // codes below 8.
    e_RDL_MAC_SPEED_10G = 4, e_RDL_MAC_SPEED_25G = 5, e_RDL_MAC_SPEED_50G = 6, e_RDL_MAC_SPEED_5G = 7,
    e_RDL_MAC_SPEED_40G = 16, e_RDL_MAC_SPEED_100G_4X = 17, e_RDL_MAC_SPEED_200G = 18,
    // 20 is the sentinel HalMacCmdkSpeedFecParamToRdl writes for a rejected speed; it matches no
    // table row.
    e_RDL_MAC_SPEED_100G_2X = 19, e_RDL_MAC_SPEED_UNKNOWN = 20,
};
enum E_RDL_MAC_FEC : uint32_t {
    e_RDL_MAC_FEC_NONE = 0, e_RDL_MAC_FEC_BASER = 1, e_RDL_MAC_FEC_RS528 = 2, e_RDL_MAC_FEC_RS544 = 3,
    // FEC_NUM doubles as the invalid marker written by the speed/FEC conversions.
    e_RDL_MAC_FEC_NUM = 4,
};
// Mode 3 is the one under which the CMAC path-delay rows carry TX delays.
enum E_RDL_1588_TS : uint32_t { e_RDL_1588_TS_AM_SFD = 3 };

// Lanes whose MAC may be used; shared with the port manager's threads.
extern std::atomic<uint32_t> g_udXmacLaneValidInfo[RDL_XMAC_ID_NUM_MAX];
// Atomic like the lane flags, so a single load or store needs no lock.
extern std::atomic<uint32_t> g_udMacRegPrint;
// A single 64-bit address, not one per chip or MAC. It is atomic so one thread may set it while
// others read it.
extern std::atomic<uint64_t> uddMacVirBaseAddr;

// Counter names of one direction, in the order of the API's counter record.
struct T_MAC_CNT_REG {
    uint32_t udCntId;
    // Fixed 120-byte buffer, so a name longer than 119 characters does not fit with its
    // terminator.
    char acName[120];
};
// Each of the MAC_INT_EVENT_NUM entries of gtMacIntEvent pairs a register offset and a bit mask
// with the text printed for it.
struct T_MAC_INT_EVENT {
    uint32_t udRegOff;
    uint32_t udMask;
    char acText[120];
};
// Sizes both counter-name tables and each direction of T_CMDK_MAC_CNT, so changing it changes the
// API's counter record too.
#define MAC_HW_CNT_NUM 24u
#define MAC_INT_EVENT_NUM 23u
extern const T_MAC_CNT_REG gtMacRcvRegStatic[MAC_HW_CNT_NUM];
extern const T_MAC_CNT_REG gtMacTxRegStatic[MAC_HW_CNT_NUM];
extern const T_MAC_INT_EVENT gtMacIntEvent[MAC_INT_EVENT_NUM];

extern "C" {

// Takes a full 64-bit address: HalMacPtpsHwTimeCompSet passes RdlMacGetPtpsBase plus an offset.
void MAC_WRITE_REG32(uint64_t uddAddr, uint32_t udValue);
// Returns the value alone with no status, so a failed read cannot be told apart from a register
// holding that value. MacReadReg32Checked in mac_msg.h reports the outcome instead.
uint32_t MAC_READ_REG32(uint64_t uddAddr);

void RdlChipIsInit(uint8_t ucChipId);
uint64_t RdlMacVirBaseAddrGet(uint8_t ucChipId, uint32_t udRdlMacId);
uint64_t RdlMacGetCntpBase(uint8_t ucChipId, uint32_t udRdlMacId);
// Base of one MAC's PTPS block; the hardware time compensation register sits 0x38 above it.
uint64_t RdlMacGetPtpsBase(uint8_t ucChipId, uint32_t udRdlMacId);
// Addressed by quad rather than by MAC id, unlike the other base getters.
uint64_t RdlMacGetCfgiBase(uint8_t ucChipId, uint32_t udQuad);
uint32_t RdlMacCfgiRegRead(uint8_t ucChipId, uint32_t udQuad, uint32_t udOffset);
uint32_t RdlMacCfgiRegWrite(uint8_t ucChipId, uint32_t udQuad, uint32_t udOffset, uint32_t udValue);
uint32_t RdlMacGetCntpOffset(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCntId);
// Two counter memories, each read or cleared per entry from a CNTP base. The reads return the
// 64-bit count directly, without a status.
uint64_t RdlMacCntpRam0Get(uint64_t uddCntpAddr, uint32_t udEntry);
uint64_t RdlMacCntpRam1Get(uint64_t uddCntpAddr, uint32_t udEntry);
uint32_t RdlMacCntpRam0Clr(uint64_t uddCntpAddr, uint32_t udEntry);
uint32_t RdlMacCntpRam1Clr(uint64_t uddCntpAddr, uint32_t udEntry);
uint64_t RdlMacCntpMacRegGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCntId);
uint32_t RdlMacCntpMacRegClr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCntId);
uint32_t RdlMacLaneValidInfoSet(uint8_t ucChipId, uint32_t udXmacLaneId, uint32_t udIsValid);
uint32_t RdlIsMacIdValid(uint8_t ucChipId, uint32_t udRdlMacId);

// Register fields of one MAC block.
uint32_t RdlMacSpeedSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udSpeed);
// Like the other Get accessors, it returns a status and writes the field through the pointer.
// HalMacPtpPathDelayUpdate uses this read-back, not a cached value, to pick delay rows.
uint32_t RdlMacSpeedGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudSpeed);
uint32_t RdlMacFecModeCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udFecMode);
uint32_t RdlMacFecModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudFecMode);
uint32_t RdlMacUsxgmiiSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacPauseForwardEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacPauseForwardEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacRxFlowCtrlEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacRxFlowCtrlEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacTxFlowCtrlEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacTxFlowCtrlEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacRcvFwdFcsCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacRcvFwdFcsGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacTxAddFcsCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacTxAddFcsGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacReplceSrcMacCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacReplceSrcMacGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacAddPadCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacAddPadGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacLinkFaultCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacLinkFaultGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacFarLoopBackCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacFarLoopBackGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
// HalMacSpeedFecSet turns this on for RS528 or RS544 at XMAC speeds and off for any other FEC
// there.
uint32_t RdlMacAmInsertCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacAmInsertGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacRxFlowCtrlModeSel(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacRxFlowCtrlModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacXonSendEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacXonSendEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacTxFlowCtrlModeSel(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacTxFlowCtrlModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacPfcDeadlockEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacPfcDeadlockEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacRstStatusGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudRstStatus);
uint32_t RdlMacTxEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacTxEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacRcvEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacRcvEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacStaticEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacStaticEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEnable);
uint32_t RdlMacMtuSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacMtuGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCfgVal);
uint32_t RdlMacMruSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacMruGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCfgVal);
uint32_t RdlMacTxIpgSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacTxPreambleLenSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacMacAddrSet(uint8_t ucChipId, uint32_t udRdlMacId, const uint8_t *pucAddr);
uint32_t RdlMacMacAddrGet(uint8_t ucChipId, uint32_t udRdlMacId, uint8_t *pucAddr);
uint32_t RdlMacEEEEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacEEESleepTimeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacEEEWakerTimeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacClockCycleSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udFirst, uint32_t udSecond);
uint32_t RdlMac1588TxEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588TxEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMac1588RxEnableSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588RxEnableGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
// HalMacPtpPathDelayUpdate sets these sign bits to 1 when the table delay is negative and to 0
// otherwise.
uint32_t RdlMac1588TxPathDelaySignSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588TxPathDelaySignGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMac1588RxPathDelaySignSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588RxPathDelaySignGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMac1588TxAmTsModeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588TxAmTsModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMac1588RxAmTsModeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588RxAmTsModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMac1588RxAmCntDivSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMac1588RxAmCntDivGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
// Takes the unsigned magnitude; the sign is held in the separate 1588 sign field.
uint32_t RdlMacRxPathDelaySet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacRxPathDelayGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacRxPathDelayIntGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacRxPathDelayFrgGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacTxPathDelaySet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacTxPathDelayGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacTxPathDelayIntGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacTxPathDelayFrgGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
uint32_t RdlMacPtpAmOffsetSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal);
uint32_t RdlMacPtpAmOffsetGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCtrlVal);
// udPri selects which priority's pause time is set.
uint32_t RdlMacPauseTimeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udPri, uint32_t udCfgVal);
uint32_t RdlMacPauseTimeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udPri, uint32_t *pudCfgVal);
uint32_t RdlMacPauseTimeThresholdSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacPauseTimeThresholdGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCfgVal);
uint32_t RdlMacTimeEnterDeadlockSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacTimeEnterDeadlockGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCfgVal);
uint32_t RdlMacTimeExitDeadlockSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacTimeExitDeadlockGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudCfgVal);
uint32_t RdlMacDelayTimeMinGet(uint8_t ucChipId, uint32_t udRdlMacId, uint64_t *puddTime);
uint32_t RdlMacDelayTimeMaxGet(uint8_t ucChipId, uint32_t udRdlMacId, uint64_t *puddTime);
uint32_t RdlMacDelayTimeClr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCfgVal);
uint32_t RdlMacGetModuId(uint8_t ucChipId, uint32_t udRdlMacId);
uint32_t RdlMacGetModuDate(uint8_t ucChipId, uint32_t udRdlMacId);
uint32_t RdlMacRegRead(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udOffset);
uint32_t RdlMacRegWrite(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udOffset, uint32_t udValue);
uint32_t RdlMacRegDump(uint8_t ucChipId, uint32_t udRdlMacId);
uint32_t RdlMacDelayTimeShow(uint8_t ucChipId, uint32_t udRdlMacId);
uint32_t RdlMacInfoShow(uint8_t ucChipId);
uint32_t RdlMacPtpInfoShow(uint8_t ucChipId);

// Interrupts and hardware counters.
uint32_t RdlMacIntStatusGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudStatus);
uint32_t RdlMacIntEventGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEvent);
uint32_t RdlMacIntEventClr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udMask);
uint32_t RdlMacIntStatusShow(uint8_t ucChipId, uint32_t udMacId);
uint32_t RdlMacIntEventShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udClear);
uint32_t RdlMacHwCntGet(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir, uint64_t *puddCnt);
uint32_t RdlMacHwCntClr(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir);
uint32_t RdlMacHwCntShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir, uint32_t udClear);
uint32_t RdlMacCntShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udClear);
// Unlike the other shows, it takes no chip id.
uint32_t RdlMacCntShowAll(uint32_t udClear);
uint32_t RdlMacSpeedShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udSeconds);

}

// Lane of a MAC as the shows print it: the id for an XMAC, 2 x (id - 10) for a CMAC.
inline uint32_t RdlMacLaneOf(uint32_t udRdlMacId)
{
    // CMAC ids land on even lanes: 10 gives 0 and 13 gives 6, which HalCmdkMacIdToRdlMacId maps
    // back (0x10006 to 13). Ids of 14 and above are not checked and give 8 and beyond.
    return udRdlMacId < RDL_XMAC_ID_NUM_MAX ? udRdlMacId : 2u * (udRdlMacId - RDL_XMAC_ID_NUM_MAX);
}
inline const char *RdlMacKindName(uint32_t udRdlMacId)
{
    // Any id of 10 or more is named CMAC, including ids past the last CMAC.
    return udRdlMacId < RDL_XMAC_ID_NUM_MAX ? "XMAC" : "CMAC";
}
