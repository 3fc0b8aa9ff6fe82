// The SerDes lane manager: lane records, lane bring-up (firmware, rate, PLL
// wait), receive adaptation with per-lane overrides, shutdown, the per-lane
// services the port manager and the debug commands use, and the SyncE
// recovery-clock register.
#include "pub_user.h"
#include "sds_dbg.h"
#include "sds_pexa.h"
#include "sds_settings.h"

#include <cstring>
#include <mutex>

// Indexed by speed code, with entry 0 for anything unknown; rate codes 11..19 land on the ETH
// entries, e.g. 15 gives "ETH_10312P5  ". Names are padded to 13 characters for the tables.
const char g_acSpeedDescInfo[SDS_SPEED_DESC_NUM][32] = {
    "INVALID      ", "CPRI_614P4   ", "CPRI_1228P8  ", "CPRI_2457P6  ", "CPRI_3072P0  ",
    "CPRI_4915P2  ", "CPRI_6144P0  ", "CPRI_9830P4  ", "CPRI_10137P6 ", "CPRI_12165P12",
    "CPRI_24330P24", "ETH_1250P0   ", "ETH_3125P0   ", "ETH_5156P25  ", "ETH_5312P5   ",
    "ETH_10312P5  ", "ETH_10625P0  ", "ETH_25781P25 ", "ETH_26562P5  ", "ETH_53125P0  ",
};

namespace {

// One byte per tap: cp1 in bits 31..24, c0 in 23..16, cn1 in 15..8, bits 7..0 zero. txfir(0xFD,
// 0x46, 0xF5) is 0xF546FD00, and CmdkSerdesLaneReCfgTxParam unpacks the same bytes.
constexpr uint32_t txfir(uint32_t cn1, uint32_t c0, uint32_t cp1) { return cp1 << 24 | c0 << 16 | cn1 << 8; }

} // namespace

// Indexed by SerdesCfgLaneSpdTxFir's speed index: 0..4 are the 1g, 5g, 10g, 25g and 50g rows its
// message names, and 5..8 are the other rates. Each entry goes by pointer to CmdkSerdesLaneCfg,
// which copies its fields into the lane record.
T_SDS_LANE_CFG g_tSdsAllSpeedCfg[SDS_ALL_SPEED_CFG_NUM] = {
    {0, 11, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "1250P0"},
    {0, 13, 1, 0, txfir(0xFD, 0x46, 0xF5), 0xFF, "5156P25"},
    {0, 15, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "10312P5"},
    {0, 17, 1, 0, txfir(0xFC, 0x3E, 0x00), 0xFF, "25781P25"},
    {0, 19, 1, 0, txfir(0xFB, 0x49, 0x00), 0xFF, "53125P0"},
    {0, 12, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "3125P0"},
    {0, 14, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "5312P5"},
    {0, 16, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "10625P0"},
    {0, 18, 1, 0, txfir(0x00, 0x3A, 0x00), 0xFF, "26562P5"},
};

// Mapped address of the recovery-clock register; 0 means unmapped, and every recovery-clock access
// checks for it first.
std::atomic<uint64_t> g_uddPeriSdsVirAddr{0};

namespace {

// The PLL state is polled up to 200 times, each after a 1000 delay, with the lane lock held.
constexpr uint32_t kPllWaitMax = 200;
// Per-port threads change the shared recovery-clock register: one
// read-modify-write at a time, or two ports would lose each other's field.
std::mutex g_recovery_clk_mu;

bool lane_ok(uint32_t chip, uint32_t lane) { return chip < SDS_CHIP_NUM && lane < SDS_LANE_NUM; }
// No range check here; callers go through lane_ok or maint_frame_ok first.
T_SDS_LANE_MAN &rec(uint32_t chip, uint32_t lane) { return g_atPexaDevMan[chip].atLane[lane]; }

// The common frame: a valid lane (and result pointer), the lock hooks, a
// configured lane; fn runs only then. -1 otherwise, without a message.
template <typename F> int32_t lane_frame(uint32_t chip, uint32_t lane, const void *out, F &&fn)
{
    // fn runs with the lock held and its value is returned; the lock is released on both the
    // unconfigured path and the normal path.
    if (!lane_ok(chip, lane) || out == nullptr)
        return -1;
    SERDES_MUTEX_LOCK();
    if (rec(chip, lane).cfgValid != 1) {
        SERDES_MUTEX_UNLOCK();
        return -1;
    }
    int32_t r = fn(rec(chip, lane));
    SERDES_MUTEX_UNLOCK();
    return r;
}
template <typename F> int32_t lane_frame(uint32_t chip, uint32_t lane, F &&fn)
{
    // The form without a result passes the address of a static, so the null check always passes.
    static const int any = 0;
    return lane_frame(chip, lane, &any, fn);
}

// The maintenance operations' refusals: a parameter error below level 3, an
// unconfigured lane only at level 0.
bool maint_frame_ok(uint32_t chip, uint32_t lane, bool args_ok)
{
    // Only chip 0 is accepted on this path.
    if (chip != 0 || lane >= SDS_LANE_NUM || !args_ok) {
        SDS_PR(2, "#ERROR: param error\n");
        return false;
    }
    if (rec(chip, lane).cfgValid != 1) {
        SDS_PR(0, "#ERROR: cfgVaild isn't 1\n");
        return false;
    }
    return true;
}

// One read-modify-write of a field of the recovery-clock register.
int32_t recovery_clk_field(const char *name, uint32_t hi, uint32_t lo, uint32_t value)
{
    // The value is shifted to lo and masked, so extra high bits are dropped: MuxSel (19..16) given
    // 0x12 writes 2. The print comes after the lock is released.
    uint64_t va = g_uddPeriSdsVirAddr.load();
    if (va == 0)
        return -1;
    uint32_t mask = sds_field_mask(hi, lo);
    {
        std::lock_guard<std::mutex> g(g_recovery_clk_mu);
        volatile uint32_t *reg = reinterpret_cast<volatile uint32_t *>(va);
        uint32_t v = *reg;
        *reg = (v & ~mask) | ((value << lo) & mask);
    }
    SDS_PR(2, "%s %u\n", name, value);
    return 0;
}

bool recovery_clk_read(uint32_t *value)
{
    uint64_t va = g_uddPeriSdsVirAddr.load();
    if (va == 0)
        return false;
    // Holding the lock keeps a read from landing between another port's read and write.
    std::lock_guard<std::mutex> g(g_recovery_clk_mu);
    *value = *reinterpret_cast<volatile uint32_t *>(va);
    return true;
}

} // namespace

int32_t CmdkSerdesRegInit(uint32_t udChipId)
{
    // An out-of-range chip id falls back to chip 0. A failed mapping stores 0, the value DeInit
    // skips, and the return value reports the recovery-clock mapping.
    SERDES_MUTEX_LOCK();
    uint64_t va = 0;
    uint32_t chip = udChipId < SDS_CHIP_NUM ? udChipId : 0;
    if (PubP2VAddrMmap(SDS_REG_WINDOW_PHY_ADDR, SDS_REG_WINDOW_SIZE, &va) != 0) {
        SDS_PR(2, "PubP2VAddrMmap SDS_ADDR_BASE FAILED. pa:0x%llx, size:0x%x\n",
               static_cast<unsigned long long>(SDS_REG_WINDOW_PHY_ADDR), SDS_REG_WINDOW_SIZE);
        va = 0;
    }
    g_au64SerdesRegBaseVa[chip] = va;
    uint64_t clk = 0;
    uint32_t r = PubP2VAddrMmap(SDS_RECOVERY_CLK_PHY_ADDR, SDS_RECOVERY_CLK_SIZE, &clk);
    if (r != 0) {
        SDS_PR(2, "PubP2VAddrMmap HAL_SERDES_RECOVERY_CLK_PARA FAILED. pa:0x%llx, size:0x%x\n",
               static_cast<unsigned long long>(SDS_RECOVERY_CLK_PHY_ADDR), SDS_RECOVERY_CLK_SIZE);
        clk = 0;
    }
    g_uddPeriSdsVirAddr.store(clk);
    SERDES_MUTEX_UNLOCK();
    return r == 0 ? 0 : -1;
}

int32_t CmdkSerdesRegInfo(uint64_t *puddBase, uint32_t *pudSize)
{
    // Always reports chip 0's window.
    if (!puddBase || !pudSize)
        return -1;
    *puddBase = g_au64SerdesRegBaseVa[0];
    *pudSize = SDS_REG_WINDOW_SIZE;
    return 0;
}

int32_t CmdkSerdesRegDeInit(uint32_t udChipId)
{
    uint32_t chip = udChipId < SDS_CHIP_NUM ? udChipId : 0;
    // Zero bases are skipped. A recovery clock that was never mapped makes r nonzero, so the call
    // prints the error and returns -1.
    if (g_au64SerdesRegBaseVa[chip] != 0 && PubP2VAddrUnmap(g_au64SerdesRegBaseVa[chip], SDS_REG_WINDOW_SIZE) != 0)
        SDS_PR(2, "PubP2VAddrUnmap error\n");
    uint64_t clk = g_uddPeriSdsVirAddr.load();
    uint32_t r = clk == 0 ? 0xFFFFFFFFu : PubP2VAddrUnmap(clk, SDS_RECOVERY_CLK_SIZE);
    if (r != 0)
        SDS_PR(2, "PubP2VAddrUnmap error\n");
    return r == 0 ? 0 : -1;
}

int32_t CmdkSerdesLaneCfg(uint32_t udChipId, uint32_t udLaneId, const T_SDS_LANE_CFG *ptCfg)
{
    if (!lane_ok(udChipId, udLaneId) || ptCfg == nullptr) {
        SDS_PR(2, "CmdkSerdesLaneCfg Invalid para. chip:%u, lane:%u\n", udChipId, udLaneId);
        return -1;
    }
    // The image check runs before the lock is taken, so a refused image never touches the record.
    if (sds_fw_image_refused(udChipId, udLaneId))
        return -1;
    SERDES_MUTEX_LOCK();
    T_SDS_DEV_MAN &dev = g_atPexaDevMan[udChipId];
    // Device fields are set from constants, not read from the chip.
    dev.udChipType = 0;
    dev.udFwRev = SDS_FW_REV;
    dev.udCrcResult = SDS_FW_CRC_OK;
    T_SDS_LANE_MAN &l = dev.atLane[udLaneId];
    l.Indian = ptCfg->Indian;
    l.Speed = ptCfg->Speed;
    l.Fg = ptCfg->Fg;
    l.ANLT = ptCfg->ANLT;
    l.TxFir = ptCfg->TxFir;
    l.AgcEn = ptCfg->AgcEn;
    // A new configuration clears the VGA and CDR phase overrides, so ones set for an earlier speed
    // do not carry over.
    l.CdrPhValid = 0;
    l.PhMin = 0;
    l.PhMax = 0;
    l.VgaValid = 0;
    l.Vga = 0;
    l.Cmterm = 0;
    memset(l.Notes, 0, sizeof l.Notes);
    // The memset plus a copy of at most size-1 characters keeps Notes terminated.
    if (ptCfg->Notes)
        Pub_S_Strncpy(l.Notes, sizeof l.Notes - 1, ptCfg->Notes, sizeof l.Notes - 1);
    hal_cpu_cfgLaneFuncMode(udChipId, udLaneId, 1);
    hal_pipe_dly(10);
    if (hal_cpu_lane_fwif(udChipId, udLaneId, l.Speed) != 0) {
        SDS_PR(2, "serdes lane%u FW load FAILED.\n", udLaneId);
        SERDES_MUTEX_UNLOCK();
        return -1;
    }
    // LdCnt counts successful firmware loads only.
    ++l.LdCnt;
    hal_pipe_dly(1000);
    // AN/LT lanes skip the rate configuration; they are set up through hal_cpu_anlt_cnfg.
    if (l.ANLT == 0)
        hal_cpu_lane_cnfg(udChipId, udLaneId, l.Speed, 0, l.TxFir);
    // The lane is marked valid before the PLL wait and stays valid if the wait fails, so a -1 here
    // still leaves a lane the other services accept.
    l.cfgValid = 1;
    ++l.CfgCnt;
    uint32_t state = 0;
    // State 1 is locked. A lane in reset reports 0, which keeps the loop going until all 200 tries
    // run out.
    for (uint32_t n = 0; n < kPllWaitMax; ++n) {
        hal_pipe_dly(1000);
        state = hal_cpu_lane_stat(udChipId, udLaneId);
        if (state == 1)
            break;
    }
    SDS_PR(0, "serdes lane%u Cfg spd_%u, pll stat:%u(1:locked, 0:lock fail).\n", udLaneId, l.Speed, state);
    SERDES_MUTEX_UNLOCK();
    return state == 1 ? 0 : -1;
}

int32_t CmdkSerdesLaneRxFg1Fg2(uint32_t udChipId, uint32_t udLaneId, uint32_t, uint32_t *pudStatus)
{
    return lane_frame(udChipId, udLaneId, pudStatus, [&](T_SDS_LANE_MAN &l) -> int32_t {
        // 0xFFFFFFFF in both means no override, which makes fg1 skip the sweep.
        uint32_t vga = l.VgaValid == 1 ? l.Vga : 0xFFFFFFFFu;
        uint32_t cmterm = l.VgaValid == 1 ? l.Cmterm : 0xFFFFFFFFu;
        // The counters rise on every attempt, failed or not.
        ++l.Fg1Cnt;
        uint32_t r = hal_cpu_lane_fg1(udChipId, udLaneId, l.Speed, vga, cmterm);
        // fg1 failure codes fill the low byte and fg2 codes are shifted by 8, so fg2 code 2
        // reports 0x200. fg2 does not run after an fg1 failure.
        if (r != 0) {
            *pudStatus = r;
            SDS_PR(1, "  SERDES lane%u fg1 error\n", udLaneId);
            return -1;
        }
        // Default CDR phase window: min 0xE8 (-24 as the signed PhMin holds it), and max 4 for
        // rate type 3 or 24 otherwise. A CmdkSerdesLaneCfgCdrPh override replaces both.
        uint8_t ph_min = 0xE8;
        uint8_t ph_max = hal_pexa_getRateTyp(l.Speed) == 3 ? 4 : 24;
        if (l.CdrPhValid == 1) {
            ph_min = uint8_t(l.PhMin);
            ph_max = l.PhMax;
        }
        ++l.Fg2Cnt;
        r = hal_cpu_lane_fg2(udChipId, udLaneId, l.Speed, l.AgcEn, ph_min, ph_max);
        if (r != 0) {
            *pudStatus = r << 8;
            SDS_PR(1, "  SERDES lane%u fg2 error\n", udLaneId);
            return -1;
        }
        *pudStatus = 0;
        return 0;
    });
}

int32_t CmdkSerdesLaneCfgVga(uint32_t udChipId, uint32_t udLaneId, uint32_t vga, uint32_t cmterm)
{
    // The checks match the fields being fed: vga fills 2-bit fields and cmterm a 3-bit one, of
    // which only 4..7 are accepted. The values take effect on the next fg1, not here.
    if (udChipId != 0 || udLaneId >= SDS_LANE_NUM || vga > 3 || cmterm < 4 || cmterm > 7) {
        SDS_PR(2, "%s para err. %u %u %u %u\n", "CmdkSerdesLaneCfgVga", udChipId, udLaneId, vga, cmterm);
        return -1;
    }
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &l) {
        l.Vga = vga;
        l.Cmterm = cmterm;
        l.VgaValid = 1;
        return 0;
    });
}

int32_t CmdkSerdesLaneCfgCdrPh(uint32_t udChipId, uint32_t udLaneId, int8_t phMin, uint8_t phMax)
{
    if (udChipId != 0 || udLaneId >= SDS_LANE_NUM) {
        SDS_PR(2, "%s para err. %u %u %u %u\n", "CmdkSerdesLaneCfgCdrPh", udChipId, udLaneId, uint32_t(uint8_t(phMin)),
               uint32_t(phMax));
        return -1;
    }
    // Stored only; used by the next CmdkSerdesLaneRxFg1Fg2 and kept until the next
    // CmdkSerdesLaneCfg.
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &l) {
        l.PhMin = phMin;
        l.PhMax = phMax;
        l.CdrPhValid = 1;
        return 0;
    });
}

int32_t CmdkSerdesLaneShutdown(uint32_t udChipId, uint32_t udLaneId)
{
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &l) {
        // Reset goes low before the record turns invalid. The VGA override is dropped, the CDR
        // phase override is kept, and ShutCnt keeps the lane listed in CmdkSerdesShowCfg.
        hal_cpu_cfgLanePor(udChipId, udLaneId, 0);
        l.cfgValid = 0;
        l.VgaValid = 0;
        ++l.ShutCnt;
        return 0;
    });
}

int32_t CmdkSerdesLaneGetState(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudState)
{
    return lane_frame(udChipId, udLaneId, pudState, [&](T_SDS_LANE_MAN &) {
        *pudState = hal_cpu_lane_stat(udChipId, udLaneId);
        return 0;
    });
}

int32_t CmdkSerdesLaneRstOK(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudOk)
{
    return lane_frame(udChipId, udLaneId, pudOk, [&](T_SDS_LANE_MAN &) {
        *pudOk = uint32_t(hal_cpu_getLaneResetChk(udChipId, udLaneId));
        return 0;
    });
}

int32_t CmdkSerdesLaneCfgValid(uint32_t udChipId, uint32_t udLaneId)
{
    // These three read the record without the lock and return 0 for an out-of-range lane.
    return lane_ok(udChipId, udLaneId) ? int32_t(rec(udChipId, udLaneId).cfgValid) : 0;
}

int32_t CmdkSerdesLaneNeedFg(uint32_t udChipId, uint32_t udLaneId)
{
    return lane_ok(udChipId, udLaneId) ? int32_t(rec(udChipId, udLaneId).Fg) : 0;
}

int32_t CmdkSerdesLaneNeedAnlt(uint32_t udChipId, uint32_t udLaneId)
{
    return lane_ok(udChipId, udLaneId) ? int32_t(rec(udChipId, udLaneId).ANLT) : 0;
}

int32_t SerdesLaneCfgValid(uint32_t udChipId, uint32_t udLaneId)
{
    // Marks the record valid without loading or configuring anything; out-of-range lanes are
    // ignored, and 0 comes back in every case.
    if (lane_ok(udChipId, udLaneId))
        rec(udChipId, udLaneId).cfgValid = 1;
    return 0;
}

int32_t CmdkSerdesLaneGetInfo(uint32_t udChipId, uint32_t udLaneId, T_SDS_LANE_MAN *ptOut)
{
    if (!lane_ok(udChipId, udLaneId) || ptOut == nullptr)
        return -1;
    SERDES_MUTEX_LOCK();
    *ptOut = rec(udChipId, udLaneId);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

int32_t CmdkSerdesGetFwInfo(uint32_t udChipId, uint32_t pudOut[3])
{
    if (udChipId >= SDS_CHIP_NUM || pudOut == nullptr)
        return -1;
    const T_SDS_DEV_MAN &dev = g_atPexaDevMan[udChipId];
    // These words come from the last CmdkSerdesLaneCfg on the chip, not from the hardware.
    pudOut[0] = dev.udChipType;
    pudOut[1] = dev.udFwRev;
    pudOut[2] = dev.udCrcResult;
    return 0;
}

int32_t CmdkSerdesShowRegCfg(uint32_t udChipId)
{
    if (udChipId != 0)
        return -1;
    SDS_PR(2, "Vga: rxbiasvgae|rxbiasvgao|rxrlvvgae|rxrlvvgao\n");
    SDS_PR(2, "ChipId  LaneId  Speed          txFir       Vga        Cmterm  PhMin  PhMax  Notes\n");
    for (uint32_t lane = 0; lane < SDS_LANE_NUM; ++lane) {
        const T_SDS_LANE_MAN &l = rec(udChipId, lane);
        // Only configured lanes are listed; their tx FIR, VGA and CDR phase columns are read from
        // the hardware, not from the record.
        if (l.cfgValid == 0)
            continue;
        uint32_t nrz = hal_pexa_getEncodTyp(l.Speed);
        uint32_t fir = 0;
        hal_pexa_getTxfirRd(udChipId, lane, &fir);
        T_SDS_VGAE_PARAMS v{};
        hal_pexa_getVgaeRd(udChipId, lane, &v);
        uint8_t ph_min = 0, ph_max = 0;
        hal_pexa_getCdrPhRd(udChipId, lane, nrz, &ph_min, &ph_max);
        // Speed codes beyond the table print as the INVALID entry.
        const char *name = l.Speed < SDS_SPEED_DESC_NUM ? g_acSpeedDescInfo[l.Speed] : g_acSpeedDescInfo[0];
        SDS_PR(2, "%-6u  %-6u  %s  0x%08x  %u|%u|%u|%u    %u       ", udChipId, lane, name, fir, v.rxbiasvgae,
               v.rxbiasvgao, v.rxrlvvgae, v.rxrlvvgao, v.Cmterm);
        // NRZ lanes print dashes in the CDR phase columns.
        if (nrz)
            SDS_PR(2, "-      -      %s\n", l.Notes);
        else
            SDS_PR(2, "%-6d %-6u %s\n", int(int8_t(ph_min)), uint32_t(ph_max), l.Notes);
    }
    return 0;
}

int32_t CmdkSerdesLaneGetRxStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudStat)
{
    return lane_frame(udChipId, udLaneId, pudStat, [&](T_SDS_LANE_MAN &) {
        uint32_t signal = 0, cdr = 0;
        hal_pexa_getAgcPrintStat(udChipId, udLaneId, &signal);
        hal_pexa_getCdrPrintStat(udChipId, udLaneId, &cdr);
        *pudStat = (signal & 1) | (cdr & 1) << 1;
        return 0;
    });
}

int32_t CmdkSerdesLaneGetCdrStatus(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudStat)
{
    return lane_frame(udChipId, udLaneId, pudStat, [&](T_SDS_LANE_MAN &) {
        *pudStat = hal_pexa_cfgLaneCdrLockStatus(udChipId, udLaneId);
        return 0;
    });
}

int32_t CmdkSerdesLaneLpbk(uint32_t udChipId, uint32_t udLaneId, int32_t mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &) {
        // Mode 1 sets loopback 5 and raises the PCS signals to 3; mode 0 writes 0 to both.
        hal_pexa_cfgLpbk(udChipId, udLaneId, mode == 1 ? 5 : 0);
        hal_cpu_cfgLanePcsSignal(udChipId, udLaneId, mode == 1 ? 3 : 0);
        return 0;
    });
}

int32_t CmdkSerdesLaneReCfgTxParam(uint32_t udChipId, uint32_t udLaneId, uint32_t txfir)
{
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &l) {
        // Unpacks the txfir() layout: 0xF546FD00 gives cn1 0xFD, c0 0x46 and cp1 0xF5. The record
        // is updated after the hardware.
        hal_pexa_cfgTxLevnCn1(udChipId, udLaneId, (txfir >> 8) & 0xFF);
        hal_pexa_cfgTxLevnC0(udChipId, udLaneId, (txfir >> 16) & 0xFF);
        hal_pexa_cfgTxLevnCp1(udChipId, udLaneId, (txfir >> 24) & 0xFF);
        l.TxFir = txfir;
        return 0;
    });
}

int32_t CmdkSerdesLaneGetTxParam(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudTxFir)
{
    if (!lane_ok(udChipId, udLaneId)) {
        SDS_PR(0, "[%s %d] #ERROR: u32Chip or udLaneId INVALID\n", __func__, __LINE__);
        return -1;
    }
    // Validity is checked before the lock; only the read itself runs under it.
    if (rec(udChipId, udLaneId).cfgValid != 1) {
        SDS_PR(0, "[%s %d] #ERROR: udLaneId Cfg Invalid\n", __func__, __LINE__);
        return -1;
    }
    if (pudTxFir == nullptr)
        return -1;
    SERDES_MUTEX_LOCK();
    hal_pexa_getTxfirRd(udChipId, udLaneId, pudTxFir);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

int32_t CmdkSerdesLaneTxRxPrbsSet(uint32_t udChipId, uint32_t udLaneId, uint32_t pattern, uint8_t enable)
{
    if (!sds_svc_lane_ok(__func__, __LINE__, udChipId, udLaneId))
        return -1;
    SERDES_MUTEX_LOCK();
    T_SDS_LANE_MAN &l = rec(udChipId, udLaneId);
    uint32_t en = enable != 0 ? 1 : 0;
    uint32_t nrz = hal_pexa_getEncodTyp(l.Speed);
    hal_pexa_cfgTxPrbs(udChipId, udLaneId, pattern, nrz, en);
    // At 1250P0, the transmit ppm setting is applied again after the transmit pattern change.
    if (l.Speed == SDS_ETH_1250P0)
        hal_pexa_cfgLaneTxPpm(udChipId, udLaneId, SDS_ETH_1250P0);
    hal_pexa_cfgRxPrbs(udChipId, udLaneId, pattern, nrz, en);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

int32_t CmdkSerdesLaneSetMaint(uint32_t udChipId, uint32_t udLaneId, uint32_t enable)
{
    // enable must be 0 or 1.
    if (!maint_frame_ok(udChipId, udLaneId, enable <= 1))
        return -1;
    SERDES_MUTEX_LOCK();
    int32_t r = hal_pexa_cfgFwifMaintSet(udChipId, udLaneId, enable);
    SERDES_MUTEX_UNLOCK();
    return r;
}

namespace {

// A meter that never finished has no frequency to give: its last done word
// would read as one.
int32_t lane_meter(uint32_t chip, uint32_t lane, sds_meter which)
{
    return lane_frame(chip, lane, [&](T_SDS_LANE_MAN &) {
        uint32_t hz = 0;
        return sds_lane_meter(chip, lane, which, &hz) ? int32_t(hz) : -1;
    });
}

} // namespace

int32_t CmdkSerdesLaneGetTxFreqMeter(uint32_t udChipId, uint32_t udLaneId)
{
    return lane_meter(udChipId, udLaneId, SDS_METER_TX);
}

int32_t CmdkSerdesLaneGetRxFreqMeter(uint32_t udChipId, uint32_t udLaneId)
{
    return lane_meter(udChipId, udLaneId, SDS_METER_RX);
}

int32_t CmdkSerdesLaneObsClkMuxCfg(uint32_t udChipId, uint32_t udLaneId, uint32_t sel)
{
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &) {
        hal_cpu_cfgLaneClkObsMux(udChipId, udLaneId, sel);
        return 0;
    });
}

int32_t CmdkSerdesLanekObsClkGateCfg(uint32_t udChipId, uint32_t udLaneId, uint32_t enable)
{
    return lane_frame(udChipId, udLaneId, [&](T_SDS_LANE_MAN &) {
        hal_cpu_cfgLaneClkObsGateEn(udChipId, udLaneId, enable);
        return 0;
    });
}

int32_t CmdkSerdesAnltStart(uint32_t, uint32_t) { return 0; }
int32_t CmdkSerdesGetAnltStat(uint32_t, uint32_t, uint32_t *) { return 0; }

int32_t SerdesCfgLaneSpdTxFir(uint32_t udChipId, uint32_t udLaneId, uint32_t udSpdIdx, uint32_t txfir)
{
    if (udSpdIdx >= SDS_ALL_SPEED_CFG_NUM || udLaneId >= SDS_LANE_NUM) {
        printf("u32Spd=%u or Lane=%u is invalid.(0:1g, 1:5g, 2:10g, 3:25g, 4:50g)\n", udSpdIdx, udLaneId);
        return -1;
    }
    // The table entry keeps the new txfir, so later calls for the same index start from it.
    g_tSdsAllSpeedCfg[udSpdIdx].TxFir = txfir;
    int32_t r = CmdkSerdesLaneCfg(udChipId, udLaneId, &g_tSdsAllSpeedCfg[udSpdIdx]);
    PubTaskMsDelay(10);
    uint32_t state = 0;
    // The PLL state is only printed; the result is the one from CmdkSerdesLaneCfg.
    CmdkSerdesLaneGetState(udChipId, udLaneId, &state);
    SDS_PR(0, "serdes lane%u TX PLL LOCK stat:%u(1:lock ok, 0:lock fail).\n", udLaneId, state);
    return r;
}

int32_t CmdkSerdesRecoveryClkOutGateEnable(uint32_t, uint32_t enable)
{
    return recovery_clk_field("CmdkSerdesRecoveryClkOutGateEnable", 21, 21, enable);
}

int32_t CmdkSerdesRecoveryClkBypassMuxSel(uint32_t, uint32_t sel)
{
    return recovery_clk_field("CmdkSerdesRecoveryClkBypassMuxSel", 20, 20, sel);
}

int32_t CmdkSerdesRecoveryClkMuxSel(uint32_t, uint32_t sel)
{
    // Four-bit field: values above 15 lose their high bits.
    return recovery_clk_field("CmdkSerdesRecoveryClkMuxSel", 19, 16, sel);
}

int32_t CmdkSerdesRecoveryClkDivParaCfg(uint32_t, uint32_t div)
{
    return recovery_clk_field("CmdkSerdesRecoveryClkDivParaCfg", 15, 0, div);
}

int32_t CmdkSerdesRecoveryClkMuxGet(uint32_t, uint32_t *pudSel)
{
    uint32_t v = 0;
    if (pudSel == nullptr || !recovery_clk_read(&v))
        return -1;
    *pudSel = (v >> 16) & 0xF;
    return 0;
}

int32_t CmdkSerdesRecoveryClkCfgShow(uint32_t)
{
    uint32_t v = 0;
    if (!recovery_clk_read(&v))
        return -1;
    SDS_PR(2, "Recovery Clk Cfg: 0x%x\n", v);
    SDS_PR(2, "OutGateEnable: %u\n", (v >> 21) & 1);
    SDS_PR(2, "BypassMuxSel : %u\n", (v >> 20) & 1);
    SDS_PR(2, "MuxSel       : %u\n", (v >> 16) & 0xF);
    SDS_PR(2, "DivParaCfg   : %u\n", v & 0xFFFF);
    return 0;
}

// ---- status views through the debug commands ----

int32_t CmdkSerdesLaneRxAdptFg(uint32_t udChipId, uint32_t udLaneId, uint32_t mode)
{
    if (!sds_svc_lane_ok(__func__, __LINE__, udChipId, udLaneId))
        return -1;
    SERDES_MUTEX_LOCK();
    dbgLaneRxAdptFg(udChipId, udLaneId, mode);
    SERDES_MUTEX_UNLOCK();
    return 0;
}

int32_t CmdkSerdesLaneGetMaintStat(uint32_t udChipId, uint32_t udLaneId, uint32_t *pudOpen)
{
    if (!maint_frame_ok(udChipId, udLaneId, pudOpen != nullptr))
        return -1;
    SERDES_MUTEX_LOCK();
    uint8_t status[10] = {};
    if (SdsLaneRxAdptBgStatGet(udChipId, udLaneId, status) == -1) {
        SDS_PR(2, "#ERROR: SdsLaneRxAdptBgStatGet error\n");
        SERDES_MUTEX_UNLOCK();
        return -1;
    }
    uint8_t any = 0;
    // Any nonzero byte among the ten reports open.
    for (uint8_t b : status)
        any |= b;
    *pudOpen = any != 0 ? 1 : 0;
    SERDES_MUTEX_UNLOCK();
    return 0;
}

void CmdkSerdesLaneShowAllStat(uint32_t udChipId, uint32_t udLaneId) { SdsDbgLaneShowAllStat(udChipId, udLaneId); }

int32_t CmdkSerdesShowCfg(uint32_t udChipId)
{
    if (udChipId != 0)
        return -1;
    const T_SDS_DEV_MAN &dev = g_atPexaDevMan[udChipId];
    // The firmware revision and CRC shown are the constants, not the chip fields.
    SDS_PR(2, " CHIP_%u(type:%u) SERDES(fwver:%u, crc:0x%x) CFG INFO:\n", udChipId, dev.udChipType, SDS_FW_REV,
           SDS_FW_CRC_OK);
    SDS_PR(2, "    LanId V Indian LdCnt CfgCnt ShutCnt Speed         Fg ANLT TxFir      AgcEn VGA(V) Cmterm  Notes "
              "               Ph(Min/Max|V)    Bg(0:Down|1:Open)\n");
    for (uint32_t lane = 0; lane < SDS_LANE_NUM; ++lane) {
        const T_SDS_LANE_MAN &l = dev.atLane[lane];
        // Lanes never configured and never shut down are skipped.
        if (l.cfgValid == 0 && l.ShutCnt == 0)
            continue;
        uint32_t bg = 0;
        // CmdkSerdesLaneGetMaintStat takes the lock for each lane, and this function does not hold
        // it. A refusal shows as 0.
        if (CmdkSerdesLaneGetMaintStat(udChipId, lane, &bg) != 0)
            bg = 0;
        const char *name = l.Speed < SDS_SPEED_DESC_NUM ? g_acSpeedDescInfo[l.Speed] : g_acSpeedDescInfo[0];
        SDS_PR(2,
               "    %02u    %u %u      %02u    %02u     %02u      %s %u  %u    0x%08x %03u   %u(%u)   %u      %-18s  "
               " %d/%u|%u        %d\n",
               lane, l.cfgValid, l.Indian, l.LdCnt, l.CfgCnt, l.ShutCnt, name, l.Fg, l.ANLT, l.TxFir, l.AgcEn, l.Vga,
               l.VgaValid, l.Cmterm, l.Notes, int(l.PhMin), uint32_t(l.PhMax), uint32_t(l.CdrPhValid), int(bg));
    }
    return 0;
}
