// SerDes debug commands: one plain function per manual step on a lane, each
// behind one guard (chip 0, lane 0 to 9, lane configured; print level 0 for
// the command's duration, restored afterwards).
#pragma once

#include <cstdint>

// Prints the command reminder list at level 2; needs no lane and no guard.
void sdshelp(void);
// Maps a speed code from 11 to 19 to bits per second; any other code warns and returns the default
// rate.
double SdsSpeedToRate(uint32_t rate);
// Runs init, equaliser mode and settle, then the shared tail. It takes no lock and does no checks,
// so callers must already hold the guard.
uint32_t dbgLaneRxAdptFg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode);
// Returns -1 for a null status; otherwise returns the hardware result. No lane check and no lock.
int32_t SdsLaneRxAdptBgStatGet(uint32_t u32Chip, uint32_t udLaneId, uint8_t *status);

// Returns the measured TX word clock in Hz, or 0xFFFFFFFF on refusal or meter time-out.
uint32_t SdsDbgLaneTxFreqMeter(uint32_t u32Chip, uint32_t udLaneId);
uint32_t SdsDbgLaneRxFreqMeter(uint32_t u32Chip, uint32_t udLaneId);
// Same refusal and time-out value as the TX and RX meters, but with no PPM comparison.
uint32_t SdsDbgLaneRefclkFreqMeter(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneTxLatch(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxLatch(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneStat(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneLpbk(uint32_t u32Chip, uint32_t udLaneId, uint32_t val);
void SdsDbgLaneLpbkAux(uint32_t u32Chip, uint32_t udLaneId, uint32_t val);
// Returns the adaptation outcome as int32_t, or -1 when refused.
int32_t SdsDbgLaneRxAdptFg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode);
// Returns 0 after the work, or -1 when refused. Speed code 11 also gets the TX PPM step.
int32_t SdsDbgLaneTxPrbsGen(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable);
int32_t SdsDbgLaneRxPrbsGen(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable);
void SdsDbgLaneTxPrbsInjt(uint32_t u32Chip, uint32_t udLaneId);
// Goes through the lane service, which locks on its own; returns its 0 or -1.
int32_t SdsDbgLaneRxPrbsClr(uint32_t u32Chip, uint32_t udLaneId);
// Returns the error count, or 0xFFFFFFFF when refused, so a refusal never reads as zero errors.
uint32_t SdsDbgLaneRxPrbsChk(uint32_t u32Chip, uint32_t udLaneId);
// Measures PRBS errors in one wait after adaptation. The TX generator is driven only when
// udTxGenPrbs is nonzero.
void SdsDbgLaneTestPrbsBer(uint32_t u32Chip, uint32_t udLaneId, uint32_t udPmode, uint32_t ubNrz,
                           uint32_t udTxGenPrbs);
void SdsDbgLaneRxAdptBg(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRegWr(uint32_t u32Chip, uint32_t udLaneId, uint32_t reg, uint32_t value);
// Returns the register value, or -1 when the guard refuses.
int32_t SdsDbgLaneRegRd(uint32_t u32Chip, uint32_t udLaneId, uint32_t reg);
void SdsDbgLaneLevnC0(uint32_t u32Chip, uint32_t udLaneId, uint32_t level);
void SdsDbgLaneLevnCp1(uint32_t u32Chip, uint32_t udLaneId, uint32_t level);
void SdsDbgLaneLevnCn1(uint32_t u32Chip, uint32_t udLaneId, uint32_t level);
void SdsDbgLaneTxFirRd(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneReadTemp(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneEqPrint(uint32_t u32Chip, uint32_t udLaneId);
// Returns the raw reset-check value, or -1 when refused; bit 0 set means deasserted.
int32_t SdsDbgLaneResetChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRegDump(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneTestDump(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneAgcChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneCdrChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneLmsChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneHistBer(uint32_t u32Chip, uint32_t udLaneId, uint32_t nrz);
void SdsDbgLaneHistRate(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate);
void SdsDbgLaneItemRate(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t spare, uint32_t u32TxFir);
void SdsDbgLaneItemFwif(uint32_t u32Chip, uint32_t udLaneId, uint32_t spare);
void SdsDbgLaneTxPolar(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneRxPolar(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneTxGray(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneRxGray(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneTx1d(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneRx1d(uint32_t u32Chip, uint32_t udLaneId, uint32_t value);
void SdsDbgLaneTxSrcChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxSrcChk(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneClkPtnGen(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneCdrMu(uint32_t u32Chip, uint32_t udLaneId, uint32_t mu);
void SdsDbgLaneCdrScale(uint32_t u32Chip, uint32_t udLaneId, uint32_t scale);
void SdsDbgLaneAgcTarg(uint32_t u32Chip, uint32_t udLaneId, uint32_t target);
void SdsDbgLaneCfgTxSrc(uint32_t u32Chip, uint32_t udLaneId, uint32_t source);
void SdsDbgLaneCfgRxRst(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t rx);
void SdsDbgLaneCfgTxdRst(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneCfgRxdRst(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneCfgTxGboxRst(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxEqCdrInlOpt(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxEqCdrBwOpt(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxEqPmvCfg(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxEqPhopt(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneFwifRdrev(uint32_t u32Chip, uint32_t udLaneId, uint32_t spare);
void SdsDbgLaneFwifChkCrc(uint32_t u32Chip, uint32_t udLaneId, uint32_t spare);
void SdsDbgLaneRxEqAdcCal(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxEqStartup(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t agc, uint32_t b, uint32_t c,
                           uint32_t d);
void SdsDbgLaneRxEqModCfg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode);
void SdsDbgLaneRxEqSettle(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxAdptBgDis(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxAdptBgStat(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxAdptFgNolms(uint32_t u32Chip, uint32_t udLaneId, uint32_t vga, uint32_t cmterm, uint32_t mode);
void SdsDbgLaneRxdpInitTest(uint32_t u32Chip, uint32_t udLaneId, uint32_t agc);
void SdsDbgLaneRxdpInitNolmsTest(uint32_t u32Chip, uint32_t udLaneId, uint32_t agc, uint32_t vga, uint32_t cmterm,
                                 uint32_t mode);
// Clears cfgValid, so later guarded commands on this lane are refused.
void SdsDbgLaneCfgReset(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneCfgResetRelease(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneUcReset(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneDumpUcSram(uint32_t u32Chip, uint32_t udLaneId, uint32_t chk, uint32_t spare);
void SdsDbgLaneTxppm(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneItemAnlt(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t a, uint32_t b);
void SdsDbgLaneAnltStatus(uint32_t u32Chip, uint32_t udLaneId);
// Prints a one-screen lane summary at level 2, after releasing the guard.
void SdsDbgLaneShowAllStat(uint32_t u32Chip, uint32_t udLaneId);
void SdsDbgLaneRxSweep(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t vga, uint32_t cmterm);
void SdsDbgLaneCnt0Hist(uint32_t u32Chip, uint32_t udLaneId, uint32_t selector);
void SdsDbgLaneCdrLockStatus(uint32_t u32Chip, uint32_t udLaneId);
// Prints two bit fields read through the register read path, and stops at the first refusal.
void SdsDbgLaneShowVga(uint32_t u32Chip, uint32_t udLaneId);
