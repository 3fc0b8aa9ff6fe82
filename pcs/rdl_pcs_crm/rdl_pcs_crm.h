// PCS register-field layer: register access through the recorded window,
// the register modules of a quad, the global flag and one function per field.
#pragma once

#include <atomic>
#include <cstdint>

#define PCS_PHY_BASE_ADDR 0x621d100000ull
// Lane offsets run from 0 to 3: the test block's packet-data setter rejects lane offsets against
// this bound, and its mode setter keeps only the low two bits of the lane.
#define PCS_LANE_OFF_NUM 4u

// Module ids are the udModuleID argument of RdlPcsModuleAddr and of the debug register calls. The
// test block reaches its registers through MODULE_PCS_TEST with lane offset 0.
enum E_PCS_MODULE : uint32_t {
    MODULE_PCS_CRM_4X = 0,
    MODULE_PCS_TEST = 1,
    MODULE_QETH_8B10B_RX = 2,
    MODULE_PCS_CRM_POST4X = 3,
    MODULE_AM_DECT_4X = 4,
    MODULE_SL6466_RX = 5,
    MODULE_SL6466_TX = 6,
    MODULE_RX_ML_RSFEC_CSR = 7,
    MODULE_TX_ML_RSFEC_CSR = 8,
    MODULE_ETH_8B10B_RX = 9,
    MODULE_ETH_8B10B_TX = 10,
    MODULE_PCS_DBG_11 = 11,
    MODULE_PCS_DBG_12 = 12,
    // MODULE_PCS_NUM equals the count of module ids before it, 0 through 12, so a new module goes
    // before it and this value moves up by one.
    MODULE_PCS_NUM = 13,
};

// Status of one lane, one field per signal, filled by RdlPcsLaneSdsStatusActInfoGet for the lane
// it is given. RdlPcsLaneSdsStatusActRegGet instead gives the quad's whole register unsplit.
struct T_PCS_SDS_STATUS_INFO {
    uint32_t udPllLock;
    uint32_t udCdrLock;
    uint32_t udSignalDetect;
    uint32_t udTxReady;
    uint32_t udRxReady;
    uint32_t udSignalOk;
};

// Both counters are std::atomic, so loads, stores and increments from different threads do not
// tear and need no lock.
extern std::atomic<uint32_t> g_udRdlPcsRegAddrErrCnt;
extern std::atomic<uint32_t> g_udPcsRegPrint;

// Address of register 0 of a module of a quad (lane offset for per-lane modules).
uint64_t RdlPcsModuleAddr(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID);
// A read that reports whether it reached the register: 0, -1 for a refused
// address, or the register message's failure code (value 0 then).
int32_t RdlPcsReadReg32Checked(uint64_t uddAddr, uint32_t *pudValue);
// (register & ~clear) | bits under the quad's lock (PubQuadRegLock); a read that
// did not reach the register writes nothing and gives its code.
int32_t RdlPcsRegRmw(uint32_t udEcpcsId, uint64_t uddAddr, uint32_t udClear, uint32_t udBits);

extern "C" {

// Gives only the value, with no status. A caller that must know whether the read reached the
// register uses RdlPcsReadReg32Checked, which reports that in its return code.
uint32_t RdlPcsReadReg32(uint64_t uddAddr);
// Writes a whole register. To change some bits of a register whose other bits other callers set,
// use RdlPcsRegRmw, which holds the quad's lock from the read to the write.
int32_t RdlPcsWriteReg32(uint64_t uddAddr, uint32_t udValue);
int32_t RdlPcsRegAddrIsOk(uint64_t uddPcsRegAddr);
int32_t RdlPcsRegInfoShow(void);
int32_t RdlPcsChipIdGet(uint64_t uddBaseVirAddr, uint32_t *pudChipId);
int32_t RdlPcsGlobalFlagSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udEnable);
// Takes the same base, quad, lane offset and module id as RdlPcsModuleAddr plus a register offset,
// so any register of any module can be reached by coordinates rather than by address.
uint32_t RdlPcsDbgRegRead(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID,
                          uint32_t udRegOff);
int32_t RdlPcsDbgRegWrite(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID,
                          uint32_t udRegOff, uint32_t udRegVal);

// Port mode and 4x speed are set together by one call per quad. RdlPcsGetPortMode,
// RdlPcsLanePortModeGet and RdlPcsLane4xSpeedGet each read back one value.
int32_t RdlPcsSetPortMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udPortMode, uint32_t ud4xSpeed);
int32_t RdlPcsGetPortMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudPortMode);
int32_t RdlPcsLanePortModeGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudPortMode);
int32_t RdlPcsLane4xSpeedGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudSpeed);
int32_t RdlPcsLaneFecModeSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udFecMode);
int32_t RdlPcsLaneFecModeGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudFecMode);
int32_t RdlPcsSetCpriEthMod(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMode);
int32_t RdlPcsLaneEthCpriModeGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudMode);
// The TxRx setter takes both enables at once, while RdlPcsSetRxPathEn takes only the receive
// enable. Both carry udPcsLaneOptNum beside the lane offset, and RdlPcsLanePathEnGet reads both
// enables of one lane back.
int32_t RdlPcsSetTxRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                            uint32_t udPcsLaneOptNum, uint32_t udTxEn, uint32_t udRxEn);
int32_t RdlPcsSetRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udPcsLaneOptNum,
                          uint32_t udRxEn);
int32_t RdlPcsLanePathEnGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxEn,
                            uint32_t *pudRxEn);
int32_t RdlPcsSetTxRxCfgEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udTxEn,
                           uint32_t udRxEn);
int32_t RdlPcsTxRxCfgEnGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxEn,
                           uint32_t *pudRxEn);
// Each loopback getter gives one bit for one lane. RdlPcsLaneLoopBackSet and RdlPcsLaneLoopBackGet
// handle the lane's loopback as a single mode value.
int32_t RdlPcsLaneLocalLoopGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudBit);
int32_t RdlPcsLaneLlLoopGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudBit);
int32_t RdlPcsLaneRemoteLoopGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudBit);
int32_t RdlPcsLaneGearLoopGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudBit);
int32_t RdlPcsLaneLoopBackSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMode);
int32_t RdlPcsLaneLoopBackGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudMode);
// The setter takes one code, while the getter gives separate transmit and receive codes.
int32_t RdlPcsGearfifoWidthSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udCode);
int32_t RdlPcsGearfifoWidthGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxCode,
                               uint32_t *pudRxCode);
int32_t RdlPcsSetTestTxRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxEn, uint32_t udRxEn);
int32_t RdlPcsSetTestTxRxCfgEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxEn, uint32_t udRxEn);
// Getters named with RegGet give a whole register value through the pointer.
// RdlPcsLaneSdsStatusActInfoGet and RdlPcsLaneLinkStatusGet give one lane's values split out.
int32_t RdlPcsLaneSdsStatusActRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue);
int32_t RdlPcsLaneSdsStatusActInfoGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                      T_PCS_SDS_STATUS_INFO *ptInfo);
int32_t RdlPcsLaneSdsStatusLowRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue);
int32_t RdlPcsLaneSdsStatusHighRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue);
int32_t RdlPcsLaneLinkStatusRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                   uint32_t *pudValue);
int32_t RdlPcsLaneLinkStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudUp);
int32_t RdlPcsSetSelfResetMask(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMaskA,
                               uint32_t udMaskB);
int32_t RdlPcsSetSelfResetEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udFirst,
                             uint32_t udSecond);
int32_t RdlPcsAmpAlarmMaskSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMask);
int32_t RdlPcsAmpAlarmEventRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue);
int32_t RdlPcsAmpAlarmEventLatchRegGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue);
// Interrupt status is read with RdlPcsIntStaGet and cleared with RdlPcsIntStaClr, which takes a
// value. The mask and soft-interrupt calls take the same quad and lane coordinates.
int32_t RdlPcsIntStaGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue);
int32_t RdlPcsIntStaClr(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue);
int32_t RdlPcsIntMaskSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue);
int32_t RdlPcsIntMaskGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue);
int32_t RdlPcsIntSoftEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue);
int32_t RdlPcsIntSoftSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue);
int32_t RdlPcsSetTxgearRleft(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue);
int32_t RdlPcsSetFlowTokenEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udEnable);
int32_t RdlPcsLaneCntWindowSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udWindow);
// Both frequency getters give a 64-bit count for one lane, while the FEC counters below are 32
// bits wide.
int32_t RdlPcsEthLaneRxSerdesFreqGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint64_t *puddCount);
int32_t RdlPcsEthLaneTxSerdesFreqGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint64_t *puddCount);
int32_t RdlPcsLaneRxBerTimerSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udCount);
// The BR and RS FEC getters each give one 32-bit value for one lane. The two align-status getters
// fill the same kind of pointer.
int32_t RdlPcsLaneRxBrFecCorrectedCntGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                         uint32_t *pudValue);
int32_t RdlPcsLaneRxBrFecUnCorrectedCntGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                           uint32_t *pudValue);
int32_t RdlPcsLaneRxRsFecAlignStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                        uint32_t *pudValue);
int32_t RdlPcsLaneRxRsFecCorrectedCntGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                         uint32_t *pudValue);
int32_t RdlPcsLaneRxRsFecUnCorrectedCntGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                           uint32_t *pudValue);
int32_t RdlPcsLaneRxNotRsFecAlignStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                           uint32_t *pudValue);

}
