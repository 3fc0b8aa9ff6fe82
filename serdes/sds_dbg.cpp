// SerDes debug commands and the lane services they reach.
#include "sds_dbg.h"
#include "sds_pexa.h"

#include <cstring>
#include <string>

namespace {

constexpr double kDefaultRate = 25067520000.0;

struct rate_name {
    uint32_t code;
    double bps;
};

const rate_name kLineRates[] = {
    {11, 1250000000.0},  {12, 3125000000.0},  {13, 5156250000.0},  {14, 5312500000.0},  {15, 10312500000.0},
    {16, 10625000000.0}, {17, 25781250000.0}, {18, 26562500000.0}, {19, 53125000000.0},
};

// Returns a reference into the shared lane table with no bounds check, so callers must pass
// lane_ok first; a write through it outlives the call.
T_SDS_LANE_MAN &lane_rec(uint32_t chip, uint32_t lane) { return g_atPexaDevMan[chip].atLane[lane]; }

// Accepts chip 0 only, and only when it is also below SDS_CHIP_NUM; lane must be below
// SDS_LANE_NUM.
bool lane_ok(uint32_t chip, uint32_t lane) { return chip == 0 && chip < SDS_CHIP_NUM && lane < SDS_LANE_NUM; }

// Steps 1 to 4 of the guard; true when the command may run, the print
// level then at 0 and the old one in *saved.
bool dbg_enter(const char *fn, int line, uint32_t chip, uint32_t lane, uint32_t *saved)
{
    // Parameters are checked before locking, so a bad chip or lane returns with the mutex
    // untouched and the message prints at the caller's level.
    if (!lane_ok(chip, lane)) {
        SDS_PR(3, "[%s %d] #ERROR: Param Invalid, ChipId:%u, LaneId:%u\n", fn, line, chip, lane);
        return false;
    }
    SERDES_MUTEX_LOCK();
    // cfgValid is read under the lock; on refusal the lock is dropped before printing so no
    // message is emitted while it is held.
    if (lane_rec(chip, lane).cfgValid != 1) {
        SERDES_MUTEX_UNLOCK();
        SDS_PR(3, "[%s %d] #ERROR: Cfg Invalid, ChipId:%u, LaneId:%u\n", fn, line, chip, lane);
        return false;
    }
    *saved = SdsSetPrintLevel(0);
    // On true the mutex stays held; the caller must reach dbg_leave exactly once, or the lane
    // mutex and print level both stay changed.
    return true;
}

// Putting the caller's level back is no request for a new one: no warning,
// whatever the level (4 and above print nothing at all).
void restore_level(uint32_t saved) { g_udSdsPrntLv.store(saved); }

void dbg_leave(uint32_t saved)
{
    // The level goes back before the unlock, so a command on another thread cannot start at level
    // 0 and then have its level overwritten by this restore.
    restore_level(saved);
    SERDES_MUTEX_UNLOCK();
}

// Rate in bits per second divided by the word width: 64 for speed 19, 32 otherwise. For speed 17:
// 25781250000 / 32 = 805664062.5 Hz; for speed 19: 53125000000 / 64 = 830078125 Hz.
double expected_word_clock(uint32_t speed) { return SdsSpeedToRate(speed) / (speed == 19 ? 64.0 : 32.0); }

// A meter field of the lane summary: the count, or the time-out.
std::string meter_text(bool done, uint32_t hz) { return done ? std::to_string(hz) : "time-out"; }

// A whole guarded command: refusal value, then the work run at level 0.
#define SDS_DBG_RUN(refusal, ...)                                                                 \
    do {                                                                                          \
        uint32_t saved_;                                                                          \
        if (!dbg_enter(__func__, __LINE__, u32Chip, udLaneId, &saved_))                           \
            return refusal;                                                                       \
        __VA_ARGS__;                                                                              \
        dbg_leave(saved_);                                                                        \
    } while (0)

// A guarded command whose work yields its result.
#define SDS_DBG_RET(type, refusal, expr)                                                          \
    do {                                                                                          \
        uint32_t saved_;                                                                          \
        if (!dbg_enter(__func__, __LINE__, u32Chip, udLaneId, &saved_))                           \
            return refusal;                                                                       \
        type r_ = (expr);                                                                         \
        dbg_leave(saved_);                                                                        \
        return r_;                                                                                \
    } while (0)

// A meter that never finished answers 0xFFFFFFFF, as a refusal does: its
// last done word is no frequency. A lane of no known rate (one the shell
// marked configured) has no expected frequency: the count alone, no PPM.
uint32_t meter_cmd(uint32_t chip, uint32_t lane, sds_meter which, const char *kind)
{
    // Runs inside the caller's guard: the lock is held and the print level is 0.
    uint32_t m = 0;
    if (!sds_lane_meter(chip, lane, which, &m)) {
        SDS_PR(2, " %sMeter: time-out, the meter did not finish\n", kind);
        return 0xFFFFFFFFu;
    }
    uint32_t speed = lane_rec(chip, lane).Speed;
    if (!sds_rate_known(speed)) {
        SDS_PR(0, " %sMeter:%u HZ, no expected target (lane rate %u unknown)\n", kind, m, speed);
        return m;
    }
    // The PPM check divides by the expected word clock. For a speed 17 lane, m = 805744629 gives
    // diff = 80566.5 / 805664062.5 ≈ 1.0e-4, which prints as PPM 100.
    double expected = expected_word_clock(speed);
    double diff = (double(m) - expected) / expected;
    SDS_PR(0, " %sMeter:%u HZ, expected target:%.1f HZ, FreqDiffRate: %.2e, PPM:%.f(should be < +/-100ppm)\n", kind,
           m, expected, diff, diff * 1000000.0);
    // The returned value is the raw count even when the PPM is outside the limit printed in the
    // text; the caller gets no pass or fail.
    return m;
}

// Unlike meter_cmd, there is no expected value to compare against, so only the raw count or the
// time-out marker comes back.
uint32_t refclk_cmd(uint32_t chip, uint32_t lane)
{
    uint32_t hz = 0;
    if (sds_lane_meter(chip, lane, SDS_METER_REFCLK, &hz))
        return hz;
    SDS_PR(2, " RefclkMeter: time-out, the meter did not finish\n");
    return 0xFFFFFFFFu;
}

// The register read of the debug command; false when the guard refused.
bool dbg_reg_rd(const char *fn, int line, uint32_t u32Chip, uint32_t udLaneId, uint32_t reg, int32_t *value)
{
    // fn and line come from the caller, so a refusal names the public command. *value is written
    // only when the guard admits the call, so callers keep their own default on refusal.
    uint32_t saved;
    if (!dbg_enter(fn, line, u32Chip, udLaneId, &saved))
        return false;
    *value = hal_cpu_getLaneRegRd(u32Chip, udLaneId, reg);
    dbg_leave(saved);
    return true;
}

void maint_cmd(uint32_t chip, uint32_t lane, uint32_t enable)
{
    // Only a result of exactly -1 is reported; any other nonzero result passes silently.
    if (hal_pexa_cfgFwifMaintSet(chip, lane, enable) == -1)
        SDS_PR(2, "#ERROR: hal_pexa_cfgFwifMaintSet error\n");
}

// RX equaliser settle tail shared by the settle, no-LMS and adaptation
// commands: gearbox back configuration and the PCS signal from the result
// (none when the microcontroller left a command unanswered since `lost`).
uint32_t settle_tail(uint32_t chip, uint32_t lane, uint32_t lost, uint32_t r)
{
    // The gearbox back configuration runs before sds_adpt_end, which receives the settle result r
    // and the lost count taken before the work began.
    hal_pexa_cfgTccBackCfg(chip, lane);
    return sds_adpt_end(chip, lane, lost, r);
}

} // namespace

double SdsSpeedToRate(uint32_t rate)
{
    // Linear search over the nine entries, codes 11 to 19, each listed once.
    for (const rate_name &r : kLineRates)
        if (r.code == rate)
            return r.bps;
    SDS_PR(1, "#WARNING: SdsSpeedToRate err rate:%u\n", rate);
    // Any other code, such as 20, warns at level 1 and yields 25067520000.0. Callers that must
    // tell unknown rates apart use sds_rate_known instead.
    return kDefaultRate;
}

void sdshelp(void)
{
    static const char *const lines[] = {
        "    CmdkSerdesShowCfg u32Chip",
        "   CmdkSerdesShowRegCfg u32Chip",
        "    g_u32DbgStopSdsRxAdpt 1",
        "    SdsDbgLaneShowAllStat(UINT32 u32Chip, UINT32 udLaneId)",
        "    SdsSetPrintLevel(UINT32 udPrintLevel)",
        "   PubLogShow 2 ---- show sds log",
        "    SerdesCreateAdaptThd",
        "    SdsDbgLaneLpbk chip,lane,val(0:normal, 5:lpbk, 6:remotelp)",
        "    SdsDbgLaneLpbkAux chip,lane,val(If cfg=6:remotelp, excute this function)",
        "    SerdesCfgLaneSpdTxFir(UINT32 u32Chip, UINT32 u32Lane, UINT32 u32Spd, UINT32 TxFir)",
        "    SdsDbgLaneTxPrbsGen(UINT32 u32Chip, UINT32 udLaneId,  4,1,1)",
        "    SdsDbgLaneRxPrbsChk(UINT32 u32Chip, UINT32 udLaneId)",
        "    CmdkSerdesLaneRxFg1Fg2Bg(u32Chip, udLaneId, 0, *pStat)",
        "    SdsDbgLaneDumpUcSram(UINT32 u32Chip, UINT32 udLaneId, UINT32 chk)",
        "    SdsDbgLaneTestPrbsBer(u32Chip, udLaneId, udPmode, ubNrz, udTxGenPrbs)",
    };
    // Each entry prints at level 2, in table order, one per line.
    for (const char *l : lines)
        SDS_PR(2, "%s\n", l);
}

uint32_t dbgLaneRxAdptFg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode)
{
    // Taken before any microcontroller command is issued here, so sds_adpt_end can tell whether a
    // command in this sequence went unanswered.
    uint32_t lost = sds_fwif_lost(u32Chip, udLaneId);
    uint32_t r = hal_pexa_cfgRxdpInit(u32Chip, udLaneId, 50);
    // A nonzero init result is only warned about; equaliser mode and settle still run.
    if (r != 0)
        SDS_PR(1, "#WARNING: chip%u_lane%u hal_pexa_cfgRxdpInit return %u!\n", u32Chip, udLaneId, r);
    hal_pexa_cfgRxEqMod(u32Chip, udLaneId, mode);
    uint32_t s = hal_pexa_cfgRxEqSettle(u32Chip, udLaneId, nullptr);
    if (s != 0)
        SDS_PR(1, "#WARNING: chip%u_lane%u hal_pexa_cfgRxEqSettle return %u!\n", u32Chip, udLaneId, s);
    // Takes neither the lock nor the lane checks itself; both callers in this file invoke it
    // inside an active guard.
    return settle_tail(u32Chip, udLaneId, lost, s);
}

int32_t SdsLaneRxAdptBgStatGet(uint32_t u32Chip, uint32_t udLaneId, uint8_t *status)
{
    // No lane check or lock; the guarded caller SdsDbgLaneRxAdptBgStat supplies both.
    if (!status) {
        SDS_PR(2, "#ERROR: pMainStatus is null\n");
        return -1;
    }
    return hal_pexa_cfgFwifMaintStat(u32Chip, udLaneId, status);
}

// ---- lane services of the lane manager that the debug commands call ----

bool sds_svc_lane_ok(const char *fn, int line, uint32_t chip, uint32_t lane)
{
    // The same two checks and messages as dbg_enter, but with no lock, and the print level is left
    // alone.
    if (!lane_ok(chip, lane)) {
        SDS_PR(3, "[%s %d] #ERROR: Param Invalid, ChipId:%u, LaneId:%u\n", fn, line, chip, lane);
        return false;
    }
    // cfgValid is read here before the caller takes the mutex.
    if (lane_rec(chip, lane).cfgValid != 1) {
        SDS_PR(3, "[%s %d] #ERROR: Cfg Invalid, ChipId:%u, LaneId:%u\n", fn, line, chip, lane);
        return false;
    }
    return true;
}

int32_t CmdkSerdesLaneRxPrbsClr(uint32_t udChipId, uint32_t udLaneId)
{
    if (!sds_svc_lane_ok(__func__, __LINE__, udChipId, udLaneId))
        return -1;
    // The lock covers only the hardware call; the -1 and 0 results come from the checks above, not
    // from the clear.
    SERDES_MUTEX_LOCK();
    hal_pexa_cfgRxPrbsClr(udChipId, udLaneId);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

int32_t CmdkSerdesLaneRxPrbsChk(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudValue)
{
    // The null pointer check comes first, so a null pointer returns -1 without any lane message.
    if (!pudValue) {
        SDS_PR(2, "[%s %d] #ERROR: pudValue is NULL\n", __func__, __LINE__);
        return -1;
    }
    if (!sds_svc_lane_ok(__func__, __LINE__, udChipId, udLaneId))
        return -1;
    SERDES_MUTEX_LOCK();
    *pudValue = hal_pexa_cfgRxPrbsChk(udChipId, udLaneId);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

// ---- the commands, in source order ----

uint32_t SdsDbgLaneTxFreqMeter(uint32_t u32Chip, uint32_t udLaneId)
{
    // 0xFFFFFFFF comes back both when the guard refuses and when the meter times out.
    SDS_DBG_RET(uint32_t, 0xFFFFFFFFu, meter_cmd(u32Chip, udLaneId, SDS_METER_TX, "Tx"));
}

uint32_t SdsDbgLaneRxFreqMeter(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RET(uint32_t, 0xFFFFFFFFu, meter_cmd(u32Chip, udLaneId, SDS_METER_RX, "Rx"));
}

uint32_t SdsDbgLaneRefclkFreqMeter(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RET(uint32_t, 0xFFFFFFFFu, refclk_cmd(u32Chip, udLaneId));
}

void SdsDbgLaneTxLatch(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_cpu_getLaneTxLatch(u32Chip, udLaneId)); }
void SdsDbgLaneRxLatch(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_cpu_getLaneRxLatch(u32Chip, udLaneId)); }
void SdsDbgLaneStat(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_cpu_getLaneStat(u32Chip, udLaneId)); }

void SdsDbgLaneLpbk(uint32_t u32Chip, uint32_t udLaneId, uint32_t val)
{
    // Any val is written to the loopback; only 0 and 5 also set the PCS signal, to 0 and 3
    // respectively. Other values, such as 6, leave the PCS signal untouched and warn.
    SDS_DBG_RUN(, {
        hal_pexa_cfgLpbk(u32Chip, udLaneId, val);
        if (val == 0 || val == 5)
            hal_cpu_cfgLanePcsSignal(u32Chip, udLaneId, val == 0 ? 0 : 3);
        else
            SDS_PR(1, "#WARNING: SRDS_STATUS_CALL_INVAL\n");
    });
}

void SdsDbgLaneLpbkAux(uint32_t u32Chip, uint32_t udLaneId, uint32_t val)
{
    // The auxiliary setting is written first, then the TX and then the RX datapath are reset.
    SDS_DBG_RUN(, {
        hal_pexa_cfgLpbkAux(u32Chip, udLaneId, val);
        hal_pexa_cfgLaneTxdRst(u32Chip, udLaneId);
        hal_pexa_cfgLaneRxdRst(u32Chip, udLaneId);
    });
}

int32_t SdsDbgLaneRxAdptFg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode)
{
    // The unsigned settle outcome is cast to int32_t, so -1 is returned both on refusal and when
    // the outcome bits match it.
    SDS_DBG_RET(int32_t, -1, int32_t(dbgLaneRxAdptFg(u32Chip, udLaneId, mode)));
}

int32_t SdsDbgLaneTxPrbsGen(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable)
{
    // The TX PPM step runs only for speed code 11, with the fixed argument 11, after the pattern
    // is configured.
    SDS_DBG_RUN(-1, {
        hal_pexa_cfgTxPrbs(u32Chip, udLaneId, mode, nrz, enable);
        if (lane_rec(u32Chip, udLaneId).Speed == 11)
            hal_pexa_cfgLaneTxPpm(u32Chip, udLaneId, 11);
    });
    return 0;
}

int32_t SdsDbgLaneRxPrbsGen(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t nrz, uint32_t enable)
{
    SDS_DBG_RUN(-1, hal_pexa_cfgRxPrbs(u32Chip, udLaneId, mode, nrz, enable));
    return 0;
}

void SdsDbgLaneTxPrbsInjt(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxPrbsInjt(u32Chip, udLaneId));
}

int32_t SdsDbgLaneRxPrbsClr(uint32_t u32Chip, uint32_t udLaneId)
{
    // This command uses the service path, not the guard: the level is 0 before the lane check, so
    // refusal messages are issued at level 0, and the service takes the mutex itself.
    uint32_t saved = SdsSetPrintLevel(0);
    int32_t r = CmdkSerdesLaneRxPrbsClr(u32Chip, udLaneId);
    restore_level(saved);
    return r;
}

// A refusal answers 0xFFFFFFFF: 0 would read as "no errors".
uint32_t SdsDbgLaneRxPrbsChk(uint32_t u32Chip, uint32_t udLaneId)
{
    uint32_t value = 0;
    uint32_t saved = SdsSetPrintLevel(0);
    // value stays 0 unless the service admits the call; the -1 result is mapped to 0xFFFFFFFF
    // below.
    int32_t r = CmdkSerdesLaneRxPrbsChk(u32Chip, udLaneId, &value);
    restore_level(saved);
    if (r == -1) {
        SDS_PR(2, "[%s %d] #ERROR: RxPrbsChk FAIL\n", __func__, __LINE__);
        return 0xFFFFFFFFu;
    }
    return value;
}

void SdsDbgLaneTestPrbsBer(uint32_t u32Chip, uint32_t udLaneId, uint32_t udPmode, uint32_t ubNrz,
                           uint32_t udTxGenPrbs)
{
    // Order matters: generator and checker on, adaptation, clear, wait, read, then both off.
    // Clearing after adaptation keeps errors made while the equaliser settles out of the count.
    SDS_DBG_RUN(, {
        if (udTxGenPrbs)
            hal_pexa_cfgTxPrbs(u32Chip, udLaneId, udPmode, ubNrz, 1);
        hal_pexa_cfgRxPrbs(u32Chip, udLaneId, udPmode, ubNrz, 1);
        SDS_PR(2, "    Lane%u Prbs Err rate Check start... \n", udLaneId);
        dbgLaneRxAdptFg(u32Chip, udLaneId, ubNrz);
        hal_pexa_cfgRxPrbsClr(u32Chip, udLaneId);
        hal_pipe_dly(1000);
        uint32_t errors = hal_pexa_cfgRxPrbsChk(u32Chip, udLaneId);
        double rate = double(errors) / (SdsSpeedToRate(lane_rec(u32Chip, udLaneId).Speed) / 1000.0);
        if (udTxGenPrbs)
            hal_pexa_cfgTxPrbs(u32Chip, udLaneId, udPmode, ubNrz, 0);
        hal_pexa_cfgRxPrbs(u32Chip, udLaneId, udPmode, ubNrz, 0);
        SDS_PR(2, "    Lane%u 1ms Prbs Err num:%u, rate: %.2e \n", udLaneId, errors, rate);
    });
}

// Enables background adaptation; SdsDbgLaneRxAdptBgDis sends 0 on the same path.
void SdsDbgLaneRxAdptBg(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, maint_cmd(u32Chip, udLaneId, 1)); }

void SdsDbgLaneRegWr(uint32_t u32Chip, uint32_t udLaneId, uint32_t reg, uint32_t value)
{
    SDS_DBG_RUN(, hal_cpu_setLaneRegWr(u32Chip, udLaneId, reg, value));
}

int32_t SdsDbgLaneRegRd(uint32_t u32Chip, uint32_t udLaneId, uint32_t reg)
{
    // Stays -1 when the guard refuses, since dbg_reg_rd writes v only on success.
    int32_t v = -1;
    dbg_reg_rd(__func__, __LINE__, u32Chip, udLaneId, reg, &v);
    return v;
}

void SdsDbgLaneLevnC0(uint32_t u32Chip, uint32_t udLaneId, uint32_t level)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxLevnC0(u32Chip, udLaneId, level));
}
void SdsDbgLaneLevnCp1(uint32_t u32Chip, uint32_t udLaneId, uint32_t level)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxLevnCp1(u32Chip, udLaneId, level));
}
void SdsDbgLaneLevnCn1(uint32_t u32Chip, uint32_t udLaneId, uint32_t level)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxLevnCn1(u32Chip, udLaneId, level));
}
void SdsDbgLaneTxFirRd(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_getTxfirRd(u32Chip, udLaneId, nullptr));
}
void SdsDbgLaneReadTemp(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgFwifTempRd(u32Chip, udLaneId));
}

void SdsDbgLaneEqPrint(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        hal_pexa_getEqVerPrint(u32Chip, udLaneId);
        hal_pexa_getRxdVerPrint(u32Chip, udLaneId);
        hal_pexa_getTxdVerPrint(u32Chip, udLaneId);
        hal_pexa_getEqCompileOptsPrint(u32Chip, udLaneId);
    });
}

int32_t SdsDbgLaneResetChk(uint32_t u32Chip, uint32_t udLaneId)
{
    int32_t r = 0;
    // The macro returns -1 on refusal; otherwise r is the raw reset-check value, and only its bit
    // 0 picks between the info and warning messages.
    SDS_DBG_RUN(-1, {
        r = hal_cpu_getLaneResetChk(u32Chip, udLaneId);
        if (r & 1)
            SDS_PR(0, "#INFO: Lane%0d has been deassert!\n", int(udLaneId));
        else
            SDS_PR(1, "#WARNING: Lane%0d must be deassert!\n", int(udLaneId));
    });
    return r;
}

void SdsDbgLaneRegDump(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        hal_pexa_getPllSetStatusDump(u32Chip, udLaneId);
        hal_pexa_getTxSetStatusDump(u32Chip, udLaneId);
        hal_pexa_getRxSetStatusDump(u32Chip, udLaneId);
        hal_pexa_getConfigDump(u32Chip, udLaneId);
    });
}

void SdsDbgLaneTestDump(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_pexa_getTestDump(u32Chip, udLaneId)); }
void SdsDbgLaneAgcChk(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_getAgcPrintStat(u32Chip, udLaneId, nullptr));
}
void SdsDbgLaneCdrChk(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_getCdrPrintStat(u32Chip, udLaneId, nullptr));
}

void SdsDbgLaneLmsChk(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        hal_pexa_getLmsPrintStat(u32Chip, udLaneId);
        hal_pexa_getAdcCalData(u32Chip, udLaneId);
    });
}

void SdsDbgLaneHistBer(uint32_t u32Chip, uint32_t udLaneId, uint32_t nrz)
{
    SDS_DBG_RUN(, hal_pexa_getRxHistCalc(u32Chip, udLaneId, nrz));
}
void SdsDbgLaneHistRate(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate)
{
    SDS_DBG_RUN(, hal_pexa_getRxHistRate(u32Chip, udLaneId, rate));
}

void SdsDbgLaneItemRate(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t spare, uint32_t u32TxFir)
{
    // The TX FIR value is echoed at level 0 before the lane is reconfigured with it.
    SDS_DBG_RUN(, {
        SDS_PR(0, "    u32TxFir = %u\n", u32TxFir);
        hal_cpu_lane_cnfg(u32Chip, udLaneId, rate, spare, u32TxFir);
    });
}

void SdsDbgLaneItemFwif(uint32_t u32Chip, uint32_t udLaneId, uint32_t spare)
{
    // LdCnt is incremented under the lock only after the fwif call returns, once per command,
    // whatever that call did.
    SDS_DBG_RUN(, {
        hal_cpu_lane_fwif(u32Chip, udLaneId, spare);
        ++lane_rec(u32Chip, udLaneId).LdCnt;
    });
}

void SdsDbgLaneTxPolar(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxPolar(u32Chip, udLaneId, v));
}
void SdsDbgLaneRxPolar(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxPolar(u32Chip, udLaneId, v));
}
void SdsDbgLaneTxGray(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxGrayEna(u32Chip, udLaneId, v));
}
void SdsDbgLaneRxGray(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxGrayEna(u32Chip, udLaneId, v));
}
void SdsDbgLaneTx1d(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgTx1dEna(u32Chip, udLaneId, v));
}
void SdsDbgLaneRx1d(uint32_t u32Chip, uint32_t udLaneId, uint32_t v)
{
    SDS_DBG_RUN(, hal_pexa_cfgRx1dEna(u32Chip, udLaneId, v));
}
void SdsDbgLaneTxSrcChk(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_pexa_getTxSrc(u32Chip, udLaneId)); }
void SdsDbgLaneRxSrcChk(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_pexa_getRxSrc(u32Chip, udLaneId)); }
void SdsDbgLaneClkPtnGen(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneClkPtn(u32Chip, udLaneId));
}
void SdsDbgLaneCdrMu(uint32_t u32Chip, uint32_t udLaneId, uint32_t mu)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneCdrMu(u32Chip, udLaneId, mu));
}
void SdsDbgLaneCdrScale(uint32_t u32Chip, uint32_t udLaneId, uint32_t scale)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneCdrScale(u32Chip, udLaneId, scale));
}
void SdsDbgLaneAgcTarg(uint32_t u32Chip, uint32_t udLaneId, uint32_t target)
{
    SDS_DBG_RUN(, hal_pexa_cfgAgcTarg(u32Chip, udLaneId, target));
}
void SdsDbgLaneCfgTxSrc(uint32_t u32Chip, uint32_t udLaneId, uint32_t source)
{
    SDS_DBG_RUN(, hal_pexa_cfgTxSrc(u32Chip, udLaneId, source));
}
void SdsDbgLaneCfgRxRst(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t rx)
{
    SDS_DBG_RUN(, hal_pexa_cfgInitPwrCtl(u32Chip, udLaneId, rate, 1, 1, 1, rx));
}
void SdsDbgLaneCfgTxdRst(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneTxdRst(u32Chip, udLaneId));
}
void SdsDbgLaneCfgRxdRst(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneRxdRst(u32Chip, udLaneId));
}
void SdsDbgLaneCfgTxGboxRst(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneTxGboxRst(u32Chip, udLaneId));
}
void SdsDbgLaneRxEqCdrInlOpt(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxEqCdrInlOpt(u32Chip, udLaneId));
}
void SdsDbgLaneRxEqCdrBwOpt(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxEqCdrBwOpt(u32Chip, udLaneId));
}
void SdsDbgLaneRxEqPmvCfg(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxEqPmvCfg(u32Chip, udLaneId));
}
void SdsDbgLaneRxEqPhopt(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxEqPhopt(u32Chip, udLaneId));
}
void SdsDbgLaneFwifRdrev(uint32_t u32Chip, uint32_t udLaneId, uint32_t)
{
    SDS_DBG_RUN(, hal_pexa_cfgFwifRdrev(u32Chip, udLaneId));
}
void SdsDbgLaneFwifChkCrc(uint32_t u32Chip, uint32_t udLaneId, uint32_t)
{
    SDS_DBG_RUN(, hal_pexa_cfgFwifChkCrc(u32Chip, udLaneId));
}
void SdsDbgLaneRxEqAdcCal(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxAdcCal(u32Chip, udLaneId, nullptr));
}

void SdsDbgLaneRxEqStartup(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode, uint32_t agc, uint32_t b, uint32_t c,
                           uint32_t d)
{
    // Mode 1 takes only agc; mode 0 also takes b and the low 8 bits of c and d (c = 0x1FF passes
    // 0xFF). Any other mode changes nothing and prints an error.
    SDS_DBG_RUN(, {
        if (mode == 1)
            hal_pexa_cfgRxdpInit(u32Chip, udLaneId, agc);
        else if (mode == 0)
            hal_pexa_cfgRxdpInit50G(u32Chip, udLaneId, agc, b, c & 0xFF, d & 0xFF);
        else
            SDS_PR(2, "#ERROR: INPUT_PARAM_INVALID\n");
    });
}

void SdsDbgLaneRxEqModCfg(uint32_t u32Chip, uint32_t udLaneId, uint32_t mode)
{
    SDS_DBG_RUN(, hal_pexa_cfgRxEqMod(u32Chip, udLaneId, mode));
}

void SdsDbgLaneRxEqSettle(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        uint32_t lost = sds_fwif_lost(u32Chip, udLaneId);
        settle_tail(u32Chip, udLaneId, lost, hal_pexa_cfgRxEqSettle(u32Chip, udLaneId, nullptr));
    });
}

void SdsDbgLaneRxAdptBgDis(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, maint_cmd(u32Chip, udLaneId, 0)); }

void SdsDbgLaneRxAdptBgStat(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        uint8_t s[10] = {};
        SdsLaneRxAdptBgStatGet(u32Chip, udLaneId, s);
        static const char *const names[] = {"pll_ok", "rx_ok", "adc_cal", "eq_phopt", "eq_bwopt"};
        for (int i = 0; i < 5; ++i)
            SDS_PR(0, "#INFO: tMainStatus.%s.count %d,tMainStatus.%s.fail %d\n", names[i], s[2 * i], names[i],
                   s[2 * i + 1]);
    });
}

void SdsDbgLaneRxAdptFgNolms(uint32_t u32Chip, uint32_t udLaneId, uint32_t vga, uint32_t cmterm, uint32_t mode)
{
    SDS_DBG_RUN(, {
        uint32_t lost = sds_fwif_lost(u32Chip, udLaneId);
        settle_tail(u32Chip, udLaneId, lost, hal_pexa_cfgRxdpInitNolms(u32Chip, udLaneId, 50, vga, cmterm, mode));
    });
}

void SdsDbgLaneRxdpInitTest(uint32_t u32Chip, uint32_t udLaneId, uint32_t agc)
{
    // Unlike the adaptation commands, these test variants run only the back configuration, with no
    // lost count and no sds_adpt_end step.
    SDS_DBG_RUN(, {
        hal_pexa_cfgRxdpInit(u32Chip, udLaneId, agc);
        hal_pexa_cfgTccBackCfg(u32Chip, udLaneId);
    });
}

void SdsDbgLaneRxdpInitNolmsTest(uint32_t u32Chip, uint32_t udLaneId, uint32_t agc, uint32_t vga, uint32_t cmterm,
                                 uint32_t mode)
{
    SDS_DBG_RUN(, {
        hal_pexa_cfgRxdpInitNolms(u32Chip, udLaneId, agc, vga, cmterm, mode);
        hal_pexa_cfgTccBackCfg(u32Chip, udLaneId);
    });
}

void SdsDbgLaneCfgReset(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, {
        hal_cpu_cfgLanePor(u32Chip, udLaneId, 0);
        T_SDS_LANE_MAN &rec = lane_rec(u32Chip, udLaneId);
        rec.cfgValid = 0;
        rec.VgaValid = 0;
        ++rec.ShutCnt;
    });
}

void SdsDbgLaneCfgResetRelease(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_cpu_cfgLanePor(u32Chip, udLaneId, 1));
}

void SdsDbgLaneUcReset(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneUcRestart(u32Chip, udLaneId));
}

void SdsDbgLaneDumpUcSram(uint32_t u32Chip, uint32_t udLaneId, uint32_t chk, uint32_t spare)
{
    SDS_DBG_RUN(, hal_cpu_lane_fwifDumpSram(u32Chip, udLaneId, chk, spare));
}

// Always uses the fixed argument 11, as the TX PRBS command does for speed code 11.
void SdsDbgLaneTxppm(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_pexa_cfgLaneTxPpm(u32Chip, udLaneId, 11)); }

void SdsDbgLaneItemAnlt(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t a, uint32_t b)
{
    // a and b are truncated to their low 8 bits.
    SDS_DBG_RUN(, hal_cpu_anlt_cnfg(u32Chip, udLaneId, rate, uint8_t(a), uint8_t(b)));
}

void SdsDbgLaneAnltStatus(uint32_t u32Chip, uint32_t udLaneId) { SDS_DBG_RUN(, hal_cpu_anlt_stat(u32Chip, udLaneId)); }

void SdsDbgLaneShowAllStat(uint32_t u32Chip, uint32_t udLaneId)
{
    // Bad parameters are reported here at level 2 with a shorter message; dbg_enter still performs
    // the configured check.
    if (!lane_ok(u32Chip, udLaneId)) {
        SDS_PR(2, "Invalid param, ChipId:%u, LaneId:%u\n", u32Chip, udLaneId);
        return;
    }
    uint32_t saved;
    if (!dbg_enter(__func__, __LINE__, u32Chip, udLaneId, &saved))
        return;
    // All hardware reads and the lane record fields happen inside the guard; the summary prints
    // after dbg_leave, so it appears at the caller's restored level.
    uint32_t txPll = hal_cpu_lane_stat(u32Chip, udLaneId);
    uint32_t detect = 0, cdr = 0;
    hal_pexa_getAgcPrintStat(u32Chip, udLaneId, &detect);
    hal_pexa_getCdrPrintStat(u32Chip, udLaneId, &cdr);
    hal_pexa_getLmsPrintStat(u32Chip, udLaneId);
    hal_pexa_getAdcCalData(u32Chip, udLaneId);
    uint32_t txm = 0, rxm = 0;
    // A meter that times out is shown as "time-out" instead of its count.
    bool tx_done = sds_lane_meter(u32Chip, udLaneId, SDS_METER_TX, &txm);
    bool rx_done = sds_lane_meter(u32Chip, udLaneId, SDS_METER_RX, &rxm);
    const T_SDS_LANE_MAN &rec = lane_rec(u32Chip, udLaneId);
    // No expected frequency for a lane of no known rate.
    char expected[32] = "unknown";
    if (sds_rate_known(rec.Speed))
        snprintf(expected, sizeof expected, "%.0f", expected_word_clock(rec.Speed));
    dbg_leave(saved);
    // The temporary strings from meter_text live until the end of this full expression, so their
    // c_str() pointers stay valid for the print.
    SDS_PR(2,
           "Chip%u Lane%u Serdes Stat:\n  TxPll:     %u (1:locked, 0:not locked)\n  DetectSig: %u (1:RX signal "
           "detected, 0:RX no signal)\n  CDR lock:  %u (1:locked, 0:lost lock)\n  TxMeter:   %s (Expected value: "
           "%s)\n  RxMeter:   %s (Expected value: %s)\n  Fg1Cnt:    %u, Fg2Cnt:   %u\n",
           u32Chip, udLaneId, txPll, detect, cdr, meter_text(tx_done, txm).c_str(), expected,
           meter_text(rx_done, rxm).c_str(), expected, rec.Fg1Cnt, rec.Fg2Cnt);
}

void SdsDbgLaneRxSweep(uint32_t u32Chip, uint32_t udLaneId, uint32_t rate, uint32_t vga, uint32_t cmterm)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneRxSweep(u32Chip, udLaneId, rate, vga, cmterm));
}

void SdsDbgLaneCnt0Hist(uint32_t u32Chip, uint32_t udLaneId, uint32_t selector)
{
    // The selector is truncated to its low 8 bits.
    SDS_DBG_RUN(, hal_pexa_cfgLaneCnt0Hist(u32Chip, udLaneId, uint8_t(selector)));
}

void SdsDbgLaneCdrLockStatus(uint32_t u32Chip, uint32_t udLaneId)
{
    SDS_DBG_RUN(, hal_pexa_cfgLaneCdrLockStatus(u32Chip, udLaneId));
}

// Stops at the guard's refusal instead of printing the refusal value as
// register content.
void SdsDbgLaneShowVga(uint32_t u32Chip, uint32_t udLaneId)
{
    int32_t vga, cmterm;
    // Each read goes through its own guard; the lock is released between the two reads.
    if (!dbg_reg_rd("SdsDbgLaneRegRd", __LINE__, u32Chip, udLaneId, 0xC674, &vga))
        return;
    if (!dbg_reg_rd("SdsDbgLaneRegRd", __LINE__, u32Chip, udLaneId, 0xC672, &cmterm))
        return;
    uint32_t v = uint32_t(vga), t = uint32_t(cmterm);
    // Extracts bits 3:2 of vga and bits 10:8 of cmterm. For example, vga 0xC gives 3 and cmterm
    // 0x500 gives 5.
    SDS_PR(2, "Vga:0x%x(bit[3:2]:%u), Cmterm:0x%x(bit[10:8]:%u).\n", v, (v >> 2) & 3, t, (t >> 8) & 7);
}
