// The SerDes IP layer (hal_pexa_): the lane microcontroller's firmware
// interface and mailbox, rates and PLL parameters, TX/RX start-up and RX
// equalisation, PRBS and loopback, maintenance and TX FIR, dumps and status
// prints, histogram and BER, AN/LT, tuning and eye sweeps; the numeric
// estimators; the lane glue sequences (hal_cpu_) the debug commands run.
// The IP-layer operations test neither chip nor lane: callers do.
#pragma once

#include "sds_reg.h"

#include <cstdint>

// ---- firmware image and mailbox ----
#define SDS_FW_CODE_WORDS 16827u
extern const uint32_t (&fw_code)[SDS_FW_CODE_WORDS];
extern const bool g_sdsFwCodeIsPlaceholder;

#define SDS_FW_REV 0xFA82u
#define SDS_FW_CRC_OK 0xF3u
#define SDS_FW_CRC_PARAM 0x8375u

#define SDS_REG_SRAM 0x400000u
#define SDS_REG_UC_RESET 0x430100u
#define SDS_REG_RESULT 0x4301C0u
#define SDS_REG_PARAM_VALID 0x4301ECu
#define SDS_REG_PARAM 0x4301F0u
#define SDS_REG_UC_CTRL 0x430404u
#define SDS_REG_CMD 0x43041Cu
#define SDS_REG_STATUS 0x43042Cu
#define SDS_REG_CMD_RESULT 0x430430u

// Field helpers: value masked to its field, then one read-modify-write.
inline uint32_t sds_field_mask(uint32_t hi, uint32_t lo) { return uint32_t(((uint64_t(1) << (hi - lo + 1)) - 1) << lo); }
void sds_fld_wr(uint32_t chip, uint32_t lane, uint32_t off, uint32_t hi, uint32_t lo, uint32_t value);
uint32_t sds_fld_rd(uint32_t chip, uint32_t lane, uint32_t off, uint32_t hi, uint32_t lo);
int32_t sds_sext(uint32_t value, uint32_t width);   // fold: above 2^(w-1) subtract 2^w

void hal_pexa_cfgFwifRestart(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLaneUcRestart(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgFwifLoadPre(uint32_t udChipId, uint32_t udLaneId);
int32_t hal_pexa_cfgFwifLoad(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgFwifRdrev(uint32_t udChipId, uint32_t udLaneId);
int32_t hal_pexa_cfgFwifChkCrc(uint32_t udChipId, uint32_t udLaneId);
int32_t hal_pexa_cfgFwSramChk(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgFwifDumpSram(uint32_t udChipId, uint32_t udLaneId, uint32_t compare);
uint32_t hal_pexa_cfgFwifSendCmd(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, uint32_t timeout_us);
void hal_pexa_cfgFwifWriteParams(uint32_t udChipId, uint32_t udLaneId, const uint8_t *bytes, uint32_t count);
void hal_pexa_cfgFwifReadResults(uint32_t udChipId, uint32_t udLaneId, uint8_t *bytes, uint32_t count);
void hal_pexa_cfgFwifEcho(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, const uint8_t *params,
                          uint8_t *results, uint32_t count);
// Non-zero when the lane's last mailbox command went unanswered: never
// acknowledged, or still executing when its wait ended. Its result register
// then holds an older command's answer.
#define SDS_FWIF_OK 0u
#define SDS_FWIF_NO_ACK 1u
#define SDS_FWIF_NOT_DONE 2u
uint32_t hal_pexa_getFwifError(uint32_t udChipId, uint32_t udLaneId);
// Unanswered commands of the lane so far: a sequence that compares the count
// before and after knows whether any of its commands went unanswered.
uint32_t sds_fwif_lost(uint32_t chip, uint32_t lane);
// True, with the message naming the build setting, when the built image is
// the placeholder and the lane is a real card's.
bool sds_fw_image_refused(uint32_t chip, uint32_t lane);

// ---- rates, PLL parameters, data sources ----
struct T_SDS_RATE_PARA {
    uint8_t divhs, divls, divls_plus, df, mode;
};
// The Ethernet rate codes 11 to 19; no other code has a PLL set or a line rate.
inline bool sds_rate_known(uint32_t rate) { return rate >= 11 && rate <= 19; }
uint32_t hal_pexa_getEncodTyp(uint32_t rate);
uint32_t hal_pexa_getRateTyp(uint32_t rate);
void hal_pexa_getRatePara(uint32_t rate, T_SDS_RATE_PARA *para);
uint32_t hal_pexa_cfgInitRatePp(uint32_t udChipId, uint32_t udLaneId, uint32_t opcode, const uint8_t block[9]);
void hal_pexa_cfgInitRate(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t powerup);
void hal_pexa_cfgInitPwrCtl(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t powerup, uint32_t pll,
                            uint32_t tx, uint32_t rx);
void hal_pexa_cfgTxSrc(uint32_t udChipId, uint32_t udLaneId, uint32_t source);
uint32_t hal_pexa_cfgRxSrc(uint32_t udChipId, uint32_t udLaneId, uint32_t source);
void hal_pexa_cfgFuncMode(uint32_t udChipId, uint32_t udLaneId, uint32_t mode);
void hal_pexa_getTxSrc(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getRxSrc(uint32_t udChipId, uint32_t udLaneId);

// ---- lane datapath controls ----
void hal_pexa_cfgTxPolar(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgRxPolar(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgTxGrayEna(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgRxGrayEna(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgTx1dEna(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgRx1dEna(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_pexa_cfgLaneClkPtn(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLaneTxdRst(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLaneRxdRst(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLaneTxGboxRst(uint32_t udChipId, uint32_t udLaneId);

// ---- TX/RX start-up and RX equalisation ----
#define SDS_RXEQ_BLOCK_LEN 16
uint32_t hal_pexa_getPllStatus(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgTxdpInit(uint32_t udChipId, uint32_t udLaneId, uint32_t encoding, uint32_t txfir);
void hal_pexa_cfgRxAdcCal(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block);
uint32_t hal_pexa_cfgRxEqStartup(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block);
uint32_t hal_pexa_cfgRxdpInit(uint32_t udChipId, uint32_t udLaneId, uint32_t agc);
uint32_t hal_pexa_cfgRxdpInit50G(uint32_t udChipId, uint32_t udLaneId, uint32_t agc, uint32_t lms_err_thr,
                                 uint32_t ph_min, uint32_t ph_max);
uint32_t hal_pexa_cfgRxdpInitNolms(uint32_t udChipId, uint32_t udLaneId, uint32_t agc, uint32_t vga,
                                   uint32_t cmterm, uint32_t mode);
void hal_pexa_cfgRxEqParams(uint32_t udChipId, uint32_t udLaneId, const uint8_t *in, uint8_t *out);
void hal_pexa_cfgRxEqMod(uint32_t udChipId, uint32_t udLaneId, uint32_t encoding);
int32_t hal_pexa_getCdrPhRd(uint32_t udChipId, uint32_t udLaneId, uint32_t override_, uint8_t *pucPhMin,
                            uint8_t *pucPhMax);
uint32_t hal_pexa_cfgRxEqSettle(uint32_t udChipId, uint32_t udLaneId, const uint8_t *block);
void hal_pexa_getRxAbnPrint(uint32_t udChipId, uint32_t udLaneId, uint32_t code);

// ---- PRBS, error injection, loopback, gearbox ----
void hal_pexa_cfgTxPrbs(uint32_t udChipId, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable);
void hal_pexa_cfgRxPrbs(uint32_t udChipId, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable);
void hal_pexa_cfgTxPrbsInjt(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgRxPrbsClr(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_pexa_cfgRxPrbsChk(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLpbk(uint32_t udChipId, uint32_t udLaneId, uint32_t mode);
void hal_pexa_cfgLpbkAux(uint32_t udChipId, uint32_t udLaneId, uint32_t mode);
uint32_t hal_pexa_cfgTccSwitch(uint32_t udChipId, uint32_t udLaneId, uint32_t nrz);
void hal_pexa_cfgTccBackCfg(uint32_t udChipId, uint32_t udLaneId);

// ---- maintenance, uC pause, TX FIR, temperature, versions ----
int32_t hal_pexa_cfgFwifMaintSet(uint32_t udChipId, uint32_t udLaneId, uint32_t enable);
int32_t hal_pexa_cfgFwifMaintStat(uint32_t udChipId, uint32_t udLaneId, uint8_t *status);
void hal_pexa_cfgFwifUcPause(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgFwifUcResume(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgTxFirReg(uint32_t udChipId, uint32_t udLaneId, uint32_t packed);
void hal_pexa_cfgTxLevnC0(uint32_t udChipId, uint32_t udLaneId, uint32_t tap);
void hal_pexa_cfgTxLevnCn1(uint32_t udChipId, uint32_t udLaneId, uint32_t tap);
void hal_pexa_cfgTxLevnCp1(uint32_t udChipId, uint32_t udLaneId, uint32_t tap);
void hal_pexa_getTxfirRd(uint32_t udChipId, uint32_t udLaneId, uint32_t *packed);
double hal_pexa_tempFromRaw(uint32_t raw);
void hal_pexa_cfgFwifTempRd(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getEqVerPrint(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getRxdVerPrint(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getTxdVerPrint(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getEqCompileOptsPrint(uint32_t udChipId, uint32_t udLaneId);

// ---- dumps and status prints ----
struct fdgain_d_t {
    float GF0;
    float GFN;
    double ratio;
};
extern fdgain_d_t fdgain_d;
void hal_pexa_getPllSetStatusDump(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getTxSetStatusDump(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getRxSetStatusDump(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getConfigDump(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getTestDump(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getAgcPrintStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *signal);
void hal_pexa_getCdrPrintStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *locked);
void hal_pexa_getLmsPrintStat(uint32_t udChipId, uint32_t udLaneId);
float hal_pexa_getIv2ppm(uint32_t udChipId, uint32_t udLaneId, float intg);
void hal_pexa_getHffePrint(uint32_t udChipId, uint32_t udLaneId, int16_t taps[20]);
void hal_pexa_getHffePrintMimo(uint32_t udChipId, uint32_t udLaneId, int16_t taps[20]);
void hal_pexa_getHdfePrint(uint32_t udChipId, uint32_t udLaneId, int16_t *tap);
void hal_pexa_setFdgain(const int16_t *taps, uint16_t count);
double hal_pexa_getErrsum(uint32_t udChipId, uint32_t udLaneId);

// ---- histogram and BER ----
#define SDS_HIST_BINS 128u
#define SDS_HIST_MAX_PASSES 100000u
void hal_pexa_cfgHist(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgHistClr(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_pexa_getHistRead(uint32_t udChipId, uint32_t udLaneId, uint32_t bin);
void hal_pexa_getHistCalcBer(uint32_t udChipId, uint32_t udLaneId, double *bins, uint32_t count,
                             const double thresholds[3], double *ber, double target);
void hal_pexa_getRxHistCalcBer(uint32_t udChipId, uint32_t udLaneId, uint32_t nrz, double *bins, double *ber,
                               double target);
void hal_pexa_getRxHistCalc(uint32_t udChipId, uint32_t udLaneId, uint32_t nrz);
void hal_pexa_getRxHistRate(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);

// ---- estimators ----
int32_t pfit(const double *x, const double *y, uint32_t n, uint32_t order, double *coef);
void hist_est_ber(double *bins, int32_t n, const double thresholds[3], double *ber, double total);
float conv_config(int16_t offset, const int16_t *counters, int32_t n, int32_t mode);
void gain_est(uint8_t mode, uint16_t code);
double e2h(int32_t level, int32_t shift);
uint16_t count1(uint64_t value);
double hal_pexa_setLintrp(double x, double x1, double y1, double x2, double y2);

// ---- AN/LT ----
void hal_pexa_cfgAnControl(uint32_t udChipId, uint32_t udLaneId, uint32_t a, uint32_t b, uint32_t c);
void hal_pexa_cfgLtControl(uint32_t udChipId, uint32_t udLaneId, uint32_t a, uint32_t b, uint32_t c);
void hal_pexa_cfgAnltParams(uint32_t udChipId, uint32_t udLaneId, const uint8_t in[18], uint8_t out[18]);
void hal_pexa_cfgAnltParams_2(uint32_t udChipId, uint32_t udLaneId, const uint8_t in[6]);
void hal_pexa_cfgAnltAbility(uint32_t udChipId, uint32_t udLaneId, uint32_t an_en, const uint32_t *ability,
                             const uint8_t *next_page, uint32_t lt_en, const uint8_t *seed, uint32_t seed_count,
                             uint8_t optA, uint8_t optB);
void hal_pexa_cfgAnltAbInit(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint8_t optA, uint8_t optB);
void hal_pexa_cfgDeignateMaster(uint32_t udChipId, uint32_t udLaneId, uint8_t b0, uint8_t b1, uint8_t count,
                                const uint8_t *data);
uint32_t hal_pexa_cfgDeignateSlave(uint32_t udChipId, uint32_t udLaneId, uint8_t b0, uint8_t b1, uint8_t b11);
uint32_t hal_pexa_cfgStartRing(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgAnltStart(uint32_t udChipId, uint32_t udLaneId, uint32_t an, uint32_t lt);
uint32_t hal_pexa_getAnStatus(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_pexa_getLtStatus(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_getAnltStatus(uint32_t udChipId, uint32_t udLaneId, uint32_t an, uint32_t lt);
uint32_t hal_pexa_getAnltResults(uint32_t udChipId, uint32_t udLaneId);

// ---- ADC calibration, CDR/AGC/PPM tuning ----
uint16_t hal_pexa_getAfeIlvcfgRd(uint32_t udChipId, uint32_t udLaneId, uint8_t entry, uint8_t bank, uint8_t ignored,
                                 uint8_t offset);
int hal_pexa_cmpOffsetctlRd(uint32_t udChipId, uint32_t udLaneId, uint8_t index);
void hal_pexa_getAdcCalData(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgLaneCdrMu(uint32_t udChipId, uint32_t udLaneId, uint32_t mu);
void hal_pexa_cfgLaneCdrScale(uint32_t udChipId, uint32_t udLaneId, uint32_t scale);
void hal_pexa_cfgAgcTarg(uint32_t udChipId, uint32_t udLaneId, uint32_t target);
void hal_pexa_cfgLaneTxPpm(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);
void hal_pexa_cfgRxEqPhopt(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgRxEqCdrInlOpt(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgRxEqCdrBwOpt(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_cfgRxEqPmvCfg(uint32_t udChipId, uint32_t udLaneId);

// ---- VGA, CDR lock, eye sweeps ----
struct T_SDS_VGAE_PARAMS {
    uint32_t rxbiasvgae, rxbiasvgao, rxrlvvgae, rxrlvvgao, Cmterm;
};
extern uint32_t g_u32SdsCdrLimit;
extern uint32_t g_SdsPrintHistFlg;
void hal_pexa_cfgLaneRxSweep(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t vga, uint32_t cmterm);
int32_t hal_pexa_getVgaeRd(uint32_t udChipId, uint32_t udLaneId, T_SDS_VGAE_PARAMS *out);
uint32_t hal_pexa_cfgLaneCdrLockStatus(uint32_t udChipId, uint32_t udLaneId);
int hal_pexa_cfgLaneCnt0Hist(uint32_t udChipId, uint32_t udLaneId, uint8_t selector);
int hal_pexa_recnt0histnrz(uint32_t udChipId, uint32_t udLaneId);
int sds_hist_count_zeros(const uint32_t bins[SDS_HIST_BINS], bool verbose);
void hal_pexa_histoptpropmu(uint32_t udChipId, uint32_t udLaneId);
void hal_pexa_histoptdfe(uint32_t udChipId, uint32_t udLaneId);

// ---- lane glue sequences ----
#define SDS_GLUE_RESET_DONE 3u
void hal_cpu_cfgLaneFuncMode(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_cpu_cfgLaneRefclk(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);
void hal_cpu_cfgLaneDivclk(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);
void hal_cpu_lane_refsel(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);
int32_t hal_cpu_cfgLanePor(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
int32_t hal_cpu_getLaneResetChk(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_cfgLaneDevCtl(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_cpu_cfgLanePcsSignal(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_cpu_cfgLaneClkObsGateEn(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_cpu_cfgLaneClkObsMux(uint32_t udChipId, uint32_t udLaneId, uint32_t value);
void hal_cpu_setLaneRegWr(uint32_t udChipId, uint32_t udLaneId, uint32_t reg, uint32_t value);
int32_t hal_cpu_getLaneRegRd(uint32_t udChipId, uint32_t udLaneId, uint32_t reg);
// One measurement of a meter; false when its done bit never rose (the
// time-out), *hz then the last done word.
enum sds_meter { SDS_METER_REFCLK, SDS_METER_TX, SDS_METER_RX };
bool sds_lane_meter(uint32_t chip, uint32_t lane, sds_meter which, uint32_t *hz);
uint32_t hal_cpu_cfgLaneTxFreqMeter(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_cpu_cfgLaneRxFreqMeter(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_cpu_cfgLaneRefclkFreqMeter(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_getLaneRxLatch(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_getLaneTxLatch(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_getLaneStat(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_getCodeVersion(void);
int32_t hal_cpu_lane_fwif(uint32_t udChipId, uint32_t udLaneId, uint32_t rate);
int32_t hal_cpu_lane_fwifDumpSram(uint32_t udChipId, uint32_t udLaneId, uint32_t compare, uint32_t spare);
void hal_cpu_lane_cnfg(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t spare, uint32_t txfir);
void hal_cpu_lane_rxrst(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t rx);
uint32_t hal_cpu_lane_stat(uint32_t udChipId, uint32_t udLaneId);
// Adaptation step failures of the lane itself, beside the IP layer's codes:
// the lane is held in reset, or its microcontroller left a command
// unanswered. Neither touches the PCS signals.
#define SDS_ADPT_IN_RESET 0xFEu
#define SDS_ADPT_NO_ANSWER 0xFFu
// The end of an adaptation whose commands began when the lane's unanswered
// count was `lost`: SDS_ADPT_NO_ANSWER and no PCS signal written when a
// command went unanswered since (the verdict is then unknown), else the
// signals valid (3) for a result of 0 or not (0), and the result.
uint32_t sds_adpt_end(uint32_t chip, uint32_t lane, uint32_t lost, uint32_t r);
uint32_t hal_cpu_lane_fg1(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t vga, uint32_t cmterm);
uint32_t hal_cpu_lane_fg2(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint32_t agc, uint8_t ph_min,
                          uint8_t ph_max);
void hal_cpu_anlt_cnfg(uint32_t udChipId, uint32_t udLaneId, uint32_t rate, uint8_t p1, uint8_t p2);
void hal_cpu_anlt_start(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_cpu_anlt_stat(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_cfgDeignateMode(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_cfgBundleStart(uint32_t udChipId, uint32_t udLaneId);
void hal_cpu_getBundleStatus(uint32_t udChipId, uint32_t udLaneId);
uint32_t hal_cpu_getBundleResult(uint32_t udChipId, uint32_t udLaneId);

// ---- lane services the debug commands reach ----
// The refusal of a lane service: an invalid lane or one not configured, each
// with its "[function line] #ERROR: " line.
bool sds_svc_lane_ok(const char *fn, int line, uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneRxPrbsClr(uint32_t udChipId, uint32_t udLaneId);
int32_t CmdkSerdesLaneRxPrbsChk(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudValue);

// One line printed when the print level is at most `max` (0: level 0 only).
#define SDS_PR(max, ...)                                                                          \
    do {                                                                                          \
        if (g_udSdsPrntLv.load() <= (max))                                                        \
            printf(__VA_ARGS__);                                                                  \
    } while (0)
