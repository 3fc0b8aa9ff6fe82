// PCS lane layer. Every multi-lane operation runs one frame (lane checks,
// offset rule, same-quad rule, global flag) around its own register steps.
#include "hal_pcs_priv.h"
#include "pub_user.h"

#include <functional>

// One flag per PCS lane, set by HalPcsLaneValidInfoSet. HalPcsLaneIndexCheck fails for any lane
// whose flag is 0, so lanes must be flagged before any other call can use them.
std::atomic<uint32_t> g_udPcsLaneValidInfo[PCS_LANE_NUM];
// Written to the quad's counter window register before each serdes frequency read.
const uint32_t g_dpu_cnt_window = 100000000;

namespace {

const char *const kPcsFile = "pcs/hal_pcs";
// Maps a gear FIFO width code to a width in bits, so code 4 means 32 bits;
// HalPcsEthLaneSerdesFreqShow scales its counts by this.
const uint32_t kGearWidthBits[8] = {8, 10, 16, 20, 32, 40, 64, 80};
// Value that HalPcsLaneCfg writes through RdlPcsSetTxgearRleft for every lane it configures.
constexpr uint32_t kTxGearRleft = 26;

using lane_op = std::function<int32_t(uint64_t base, uint32_t quad, uint32_t off, uint32_t n)>;

// When the frame writes the quad's global flag: before the same-quad rule
// (most members) or after it (loopback and FEC).
enum class flag_at { before_quad_rule, after_quad_rule };

// multi_lane discards the status and keeps only the base.
int32_t base_get(uint32_t chip, uint64_t *base) { return HalPcsRegBaseGet(chip, base); }

// Each multi-lane HalPcs* member passes its own name and line for the messages, the caller's lane
// count n, an optional value with its exclusive bound, and the step to run once the checks pass.
// The step receives the base, the quad, the first lane offset and the possibly reduced n.
int32_t multi_lane(const char *func, int line, uint32_t chip, uint32_t lane, uint32_t n, uint32_t value,
                   uint32_t bound, flag_at when, const lane_op &op)
{
    // Only chip 0 is accepted.
    if (chip >= 1) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(chip), 1, func, line, kPcsFile);
        return -1;
    }
    // Checks the last lane using the caller's n, before any clamp below, so lane 0 with n = 4
    // needs lane 3 flagged.
    int32_t ret = HalPcsLaneIndexCheck(chip, lane + n - 1);
    if (ret != 0) {
        printf("%s Error,Line:%d,Ret:0x%x\n", func, line, static_cast<uint32_t>(ret));
        return ret;
    }
    // A bound of 0 turns the value check off; loopback and FEC pass their mode counts here.
    if (bound != 0 && value >= bound) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(value), int(bound), func, line, kPcsFile);
        return -1;
    }
    uint64_t base = 0;
    uint32_t quad = lane >> 2, off = lane & 3;
    if (when == flag_at::before_quad_rule)
        (void)base_get(chip, &base);
    // An odd offset cannot head a multi-lane port: lane 3 asked for n = 2 gets a warning and runs
    // with n = 1.
    if ((off == 1 || off == 3) && n != 1) {
        printf("Warning! udLaneOffId is not 0/2(PcsLaneIndex:%u), udPcsLaneOptNum(%u) should be 1!\n", lane, n);
        n = 1;
    }
    // In this mode the flag is already written even when the quad rule below rejects the call.
    if (when == flag_at::before_quad_rule)
        (void)RdlPcsGlobalFlagSet(base, quad, 1);
    // Lane 2 with n = 4 ends at lane 5, in quad 1, so it fails; an even offset o passes only while
    // o + n stays within 4.
    if (((lane + n - 1) >> 2) != quad) {
        printf("[%s] [%d] Param Invalid, udPcsLaneIndex:%u,udPcsLaneOptNum:%u\n", func, line, lane, n);
        return -1;
    }
    if (when == flag_at::after_quad_rule) {
        (void)base_get(chip, &base);
        (void)RdlPcsGlobalFlagSet(base, quad, 1);
    }
    // The step runs once for the whole span; steps that work lane by lane loop through each_lane.
    ret = op(base, quad, off, n);
    if (ret != 0)
        printf("%s Error,Line:%d,Ret:0x%x\n", func, line, static_cast<uint32_t>(ret));
    return ret;
}

// Runs a per-lane step for each lane offset of the operation, stopping at the first failure.
int32_t each_lane(uint32_t off, uint32_t n, const std::function<int32_t(uint32_t)> &step)
{
    // Offsets wrap at 4, but multi_lane has already kept the span inside the quad, so offset 2
    // with n = 2 visits 2 and 3.
    for (uint32_t i = 0; i < n; ++i) {
        int32_t ret = step((off + i) & 3);
        if (ret != 0)
            return ret;
    }
    return 0;
}


// FEC counter of the lane's FEC mode (BASE-R or RS); 0 without FEC.
int32_t fec_count(const char *func, int line, uint32_t chip, uint32_t lane, uint32_t *out, bool corrected)
{
    // Only chip 0 is accepted and the out-pointer must be set; every later failure falls through
    // to the single error print.
    if (chip >= 1) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(chip), 1, func, line, kPcsFile);
        return -1;
    }
    if (out == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile);
        return -1;
    }
    int32_t ret = HalPcsLaneIndexCheck(chip, lane);
    uint64_t base = 0;
    uint32_t fec = 0;
    if (ret == 0)
        ret = HalPcsRegBaseGet(chip, &base);
    if (ret == 0)
        ret = RdlPcsLaneFecModeGet(base, lane >> 2, lane & 3, &fec);
    if (ret == 0) {
        // Code 1 reads the BASE-R counters, codes 2 and 3 read the RS counters, and any other code
        // writes 0 as the count.
        if (fec == 1)
            ret = corrected ? RdlPcsLaneRxBrFecCorrectedCntGet(base, lane >> 2, lane & 3, out)
                            : RdlPcsLaneRxBrFecUnCorrectedCntGet(base, lane >> 2, lane & 3, out);
        else if (fec == 2 || fec == 3)
            ret = corrected ? RdlPcsLaneRxRsFecCorrectedCntGet(base, lane >> 2, lane & 3, out)
                            : RdlPcsLaneRxRsFecUnCorrectedCntGet(base, lane >> 2, lane & 3, out);
        else
            *out = 0;
    }
    if (ret != 0)
        printf("%s Error,Line:%d,Ret:0x%x\n", func, line, static_cast<uint32_t>(ret));
    return ret;
}

// Flags the quad, writes g_dpu_cnt_window as its count window, then reads the lane's rx or tx
// counter; the flag and window writes have their status discarded.
int32_t serdes_freq(const char *func, int line, uint32_t chip, uint32_t lane, uint64_t *count, bool rx)
{
    if (chip >= 1) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(chip), 1, func, line, kPcsFile);
        return -1;
    }
    if (count == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile);
        return -1;
    }
    int32_t ret = HalPcsLaneIndexCheck(chip, lane);
    uint64_t base = 0;
    if (ret == 0)
        ret = HalPcsRegBaseGet(chip, &base);
    if (ret == 0) {
        (void)RdlPcsGlobalFlagSet(base, lane >> 2, 1);
        (void)RdlPcsLaneCntWindowSet(base, lane >> 2, g_dpu_cnt_window);
        ret = rx ? RdlPcsEthLaneRxSerdesFreqGet(base, lane >> 2, lane & 3, count)
                 : RdlPcsEthLaneTxSerdesFreqGet(base, lane >> 2, lane & 3, count);
    }
    if (ret != 0)
        printf("%s Error,Line:%d,Ret:0x%x\n", func, line, static_cast<uint32_t>(ret));
    return ret;
}

} // namespace

extern "C" {

// Always reports PCS_LANE_NUM for a chip that passes the check.
int32_t HalPcsLaneMaxNumGet(uint32_t udChipId, uint32_t *pudNum)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_NULL_CHECK(pudNum);
    *pudNum = PCS_LANE_NUM;
    return 0;
}

// Only stores the flag; no register is touched.
int32_t HalPcsLaneValidInfoSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udValid)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_RANGE_CHECK(udPcsLaneIndex, PCS_LANE_NUM);
    g_udPcsLaneValidInfo[udPcsLaneIndex].store(udValid);
    return 0;
}

// An index past the lane count prints a message and fails, while an unflagged lane fails with -1
// and prints nothing.
int32_t HalPcsLaneIndexCheck(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    uint32_t udPcsLaneMaxNum = 0;
    PCS_CALL(HalPcsLaneMaxNumGet(udChipId, &udPcsLaneMaxNum));
    if (udPcsLaneIndex >= udPcsLaneMaxNum) {
        printf("[%s] [%d] Param Invalid, udLanIndex:%u >= udPcsLaneMaxNum:%u\n", __func__, __LINE__, udPcsLaneIndex,
               udPcsLaneMaxNum);
        return -1;
    }
    return g_udPcsLaneValidInfo[udPcsLaneIndex].load() != 0 ? 0 : -1;
}

// Counts the lanes of the port that starts here from the quad's port mode. Offset 0 spans 2 lanes
// in modes 1 and 3 and 4 lanes in mode 4, offset 2 spans 2 in modes 2 and 3, and anything else is
// 1. Lane 4 in mode 4 returns 4 and then needs lanes 4 to 7 flagged.
int32_t HalPcsLaneNeedOptNumGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudNum)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_NULL_CHECK(pudNum);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t mode = 0;
    PCS_CALL(RdlPcsLanePortModeGet(base, udPcsLaneIndex >> 2, &mode));
    uint32_t off = udPcsLaneIndex & 3, n = 1;
    if (off == 0 && (mode == 1 || mode == 3))
        n = 2;
    else if (off == 0 && mode == 4)
        n = 4;
    else if (off == 2 && (mode == 2 || mode == 3))
        n = 2;
    *pudNum = n;
    // The count is stored before this check, so it is already written even when a later lane of
    // the port is unflagged.
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex + n - 1));
    return 0;
}

// Reports whether the lane offset belongs to a two-lane port: offsets 0 and 1 in mode 1, offsets 2
// and 3 in mode 2, every offset in mode 3, and none otherwise.
int32_t HalPcsLaneIs2x(uint32_t udPortMode, uint32_t udLaneOffId, uint8_t *pucIs2x)
{
    PCS_NULL_CHECK(pucIs2x);
    *pucIs2x = ((udPortMode == 1 && udLaneOffId <= 1) || udPortMode == 3 || (udPortMode == 2 && udLaneOffId >= 2))
                   ? 1
                   : 0;
    return 0;
}

// The loopback mode is checked against e_PCS_LOOP_NUM, and the flag is set only after the lane
// span has passed the quad rule.
int32_t HalPcsLaneLoopBackSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum, uint32_t udMode)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, udMode, e_PCS_LOOP_NUM,
                      flag_at::after_quad_rule, [udMode](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          return each_lane(off, n, [&](uint32_t l) { return RdlPcsLaneLoopBackSet(base, quad, l, udMode); });
                      });
}

HAL_LANE_READ(HalPcsLaneLoopBackGet, uint32_t, RdlPcsLaneLoopBackGet)

int32_t HalPcsGearfifoWidthAdapt(uint32_t udFirst, uint32_t udSecond, uint32_t *pudCode)
{
    PCS_NULL_CHECK(pudCode);
    // Writes 3 only when first is 0 and second is at most 3, or when first is 2; otherwise
    // *pudCode keeps its old value.
    if ((udFirst == 0 && udSecond <= 3) || udFirst == 2)
        *pudCode = 3;
    return 0;
}

// Validates the requested speed and FEC against the quad's port mode and the lane's position, then
// fills the lane-config fields that the speed row sets.
int32_t HalPcsLaneParamValidCheck(uint32_t udChipId, uint32_t udPcsLaneIndex, const T_CMDK_PCS_LANE_CFG *ptCfg,
                                  T_PCS_LANE_CFG_PARAM *ptParam)
{
    PCS_NULL_CHECK(ptCfg);
    PCS_NULL_CHECK(ptParam);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    uint32_t m = 0;
    uint8_t x = 0;
    PCS_CALL(HalPcsPortModeGet(udChipId, udPcsLaneIndex >> 2, &m));
    PCS_CALL(HalPcsLaneIs2x(m, udPcsLaneIndex & 3, &x));
    uint32_t off = udPcsLaneIndex & 3, fec = ptCfg->eFecMode;

    struct speed_row {
        int port;          // 0: single lane (m != 4 and not 2x), 4: m == 4, 2: x == 1
        uint32_t needLanes; // lanes that must be flagged after this one (3 or 1); 0 none
        uint32_t fecMask;  // FEC codes accepted (bit per code)
        int cpri;          // -1: not set
        uint32_t gear, speed4x, ber;
    };
    // Rows are indexed by eSpeedMode. Row 6, for example, needs quad mode 4, offset 0 and the
    // three lanes after it flagged; it accepts FEC mask 0xD (codes 0, 2 and 3, not 1), leaves the
    // CPRI mode alone, and sets gear 4 and 4x speed 1.
    static const speed_row rows[e_PCS_SPEED_NUM] = {
        {0, 0, 0xF, 2, 4, 0, 0},      {0, 0, 0xF, 1, 4, 0, 9765},  {0, 0, 0xF, 1, 4, 0, 19531},
        {0, 0, 0xF, 1, 4, 0, 390652}, {0, 0, 0x8, 0, 6, 0, 1562500}, {4, 3, 0x3, -1, 4, 2, 0},
        {4, 3, 0xD, -1, 4, 1, 0},     {4, 3, 0x8, -1, 6, 0, 0},    {2, 1, 0x8, -1, 6, 0, 0},
    };
    if (ptCfg->eSpeedMode >= e_PCS_SPEED_NUM) {
        printf("[%s] [%d] Param Invalid, eSpeedMode:%u\n", __func__, __LINE__, ptCfg->eSpeedMode);
        return -1;
    }
    const speed_row &r = rows[ptCfg->eSpeedMode];
    // Port 0 rows need a lane that is neither in a 4x quad nor part of a 2x port; port 4 rows need
    // quad mode 4; port 2 rows need a 2x lane.
    bool portOk = r.port == 0 ? (m != 4 && x == 0) : r.port == 4 ? m == 4 : x == 1;
    if (!portOk) {
        printf("[%s] [%d] Param Invalid, ePortMode1x2x4x:%u\n", __func__, __LINE__, m);
        return -1;
    }
    if (r.needLanes != 0) {
        // A 4x port must start at offset 0 and a 2x port at offset 0 or 2, and the lane needLanes
        // past this one must be flagged; for row 8, lane 6 needs lane 7.
        bool offOk = r.port == 4 ? off == 0 : (off == 0 || off == 2);
        if (!offOk || HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex + r.needLanes) != 0) {
            printf("[%s] [%d] Param Invalid, udPcsLaneIndex:%u\n", __func__, __LINE__, udPcsLaneIndex);
            return -1;
        }
    }
    // The range test comes first, so the shift never exceeds 3; row 4, with mask 0x8, accepts only
    // FEC code 3.
    if (fec >= 4 || ((r.fecMask >> fec) & 1) == 0) {
        printf("[%s] [%d] Param Invalid, eFecMode:%u\n", __func__, __LINE__, fec);
        return -1;
    }
    // Fields a row leaves unset keep the values already in ptParam; CmdkPcsEthLaneInit passes a
    // zeroed one.
    if (r.cpri >= 0)
        ptParam->udCpriEthMode = static_cast<uint32_t>(r.cpri);
    ptParam->udGearWidth = r.gear;
    if (r.port == 4)
        ptParam->ud4xSpeed = r.speed4x;
    if (r.ber != 0)
        ptParam->udRxBerTimer = r.ber;
    return 0;
}

// udEcpcsId is a quad. The flag is written before the mode range check, and the lane check is left
// to the command layer.
int32_t HalPcsPortModeSet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t udPortMode)
{
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    (void)RdlPcsGlobalFlagSet(base, udEcpcsId, 1);
    if (udPortMode >= e_PCS_PORT_MODE_NUM) {
        printf("[%s] [%d] Param Invalid, ePortMode1x2x4x:%u\n", __func__, __LINE__, udPortMode);
        return -1;
    }
    PCS_CALL(RdlPcsSetPortMode(base, udEcpcsId, udPortMode, 0));
    return 0;
}

// Mode values above 4 come back as 0, so a raw 7 reads as 0.
int32_t HalPcsPortModeGet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t *pudPortMode)
{
    PCS_NULL_CHECK(pudPortMode);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t mode = 0;
    PCS_CALL(RdlPcsLanePortModeGet(base, udEcpcsId, &mode));
    *pudPortMode = mode <= 4 ? mode : 0;
    return 0;
}

// FEC codes at or above 4 are rejected before any register is written.
int32_t HalPcsLaneFecModeSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum, uint32_t udFecMode)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, udFecMode, 4,
                      flag_at::after_quad_rule, [udFecMode](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          return each_lane(off, n, [&](uint32_t l) { return RdlPcsLaneFecModeSet(base, quad, l, udFecMode); });
                      });
}

HAL_LANE_READ(HalPcsLaneFecModeGet, uint32_t, RdlPcsLaneFecModeGet)

HAL_LANE_READ(HalPcsPcsLinkStatusGet, uint32_t, RdlPcsLaneLinkStatusGet)

int32_t HalPcsLaneCfg(uint32_t udChipId, const T_PCS_LANE_CFG_PARAM *ptParam)
{
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    // Handles one lane; the caller steps the lane index.
    uint32_t lane = ptParam->udPcsLaneIndex, quad = lane >> 2, o = lane & 3;
    (void)RdlPcsGlobalFlagSet(base, quad, 1);
    {
        // The port-mode word is the quad's: read and rewritten as one step.
        auto tQuadLock = PubQuadRegLock(quad);
        uint32_t mode = 0;
        PCS_CALL(RdlPcsLanePortModeGet(base, quad, &mode));
        // Only offset 0 rewrites the quad's port mode, writing back the mode just read together
        // with ptParam->ud4xSpeed.
        if (o == 0)
            PCS_CALL(RdlPcsSetPortMode(base, quad, mode, ptParam->ud4xSpeed));
    }
    // The writes below are per lane offset, except the test cfg enable, which takes no offset and
    // is set again on each configured lane.
    PCS_CALL(RdlPcsSetCpriEthMod(base, quad, o, ptParam->udCpriEthMode));
    PCS_CALL(RdlPcsLaneFecModeSet(base, quad, o, ptParam->udFecMode));
    PCS_CALL(RdlPcsGearfifoWidthSet(base, quad, o, ptParam->udGearWidth));
    PCS_CALL(RdlPcsSetTxgearRleft(base, quad, o, kTxGearRleft));
    PCS_CALL(RdlPcsSetSelfResetMask(base, quad, o, 7, 7));
    PCS_CALL(RdlPcsSetSelfResetEn(base, quad, o, 0, 0));
    PCS_CALL(RdlPcsSetTestTxRxCfgEn(base, quad, 1, 1));
    PCS_CALL(RdlPcsSetTxRxCfgEn(base, quad, o, 1, 1));
    return 0;
}

// Hands the whole span to one register call instead of looping per lane.
int32_t HalPcsSetTxRxPathEn(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum, uint32_t udTxEn,
                            uint32_t udRxEn)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [=](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          return RdlPcsSetTxRxPathEn(base, quad, off, n, udTxEn, udRxEn);
                      });
}

// Paths go on before flow tokens; HalPcsLaneDisable does the reverse, turning tokens off before
// paths.
int32_t HalPcsLaneEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          int32_t ret = RdlPcsSetTxRxPathEn(base, quad, off, n, 1, 1);
                          return ret != 0 ? ret
                                          : each_lane(off, n, [&](uint32_t l) { return RdlPcsSetFlowTokenEn(base, quad, l, 1); });
                      });
}

int32_t HalPcsLaneDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          int32_t ret = each_lane(off, n, [&](uint32_t l) { return RdlPcsSetFlowTokenEn(base, quad, l, 0); });
                          return ret != 0 ? ret : RdlPcsSetTxRxPathEn(base, quad, off, n, 0, 0);
                      });
}

// Clears the flow tokens, paths and cfg enables of the span, then the test path and test cfg
// enables, which take no lane offset; each step runs only if the one before it succeeded.
int32_t HalPcsLaneRstDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          int32_t ret = each_lane(off, n, [&](uint32_t l) { return RdlPcsSetFlowTokenEn(base, quad, l, 0); });
                          if (ret == 0)
                              ret = RdlPcsSetTxRxPathEn(base, quad, off, n, 0, 0);
                          if (ret == 0)
                              ret = each_lane(off, n, [&](uint32_t l) { return RdlPcsSetTxRxCfgEn(base, quad, l, 0, 0); });
                          if (ret == 0)
                              ret = RdlPcsSetTestTxRxPathEn(base, quad, 0, 0);
                          if (ret == 0)
                              ret = RdlPcsSetTestTxRxCfgEn(base, quad, 0, 0);
                          return ret;
                      });
}

// Turns the rx path of the span off and back on, leaving tx alone.
int32_t HalPcsLaneRxPathRst(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          int32_t ret = RdlPcsSetRxPathEn(base, quad, off, n, 0);
                          return ret != 0 ? ret : RdlPcsSetRxPathEn(base, quad, off, n, 1);
                      });
}

int32_t HalPcsLaneFlowTokenEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          return each_lane(off, n, [&](uint32_t l) { return RdlPcsSetFlowTokenEn(base, quad, l, 1); });
                      });
}

int32_t HalPcsLaneFlowTokenDisable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udPcsLaneOptNum)
{
    return multi_lane(__func__, __LINE__, udChipId, udPcsLaneIndex, udPcsLaneOptNum, 0, 0, flag_at::before_quad_rule,
                      [](uint64_t base, uint32_t quad, uint32_t off, uint32_t n) {
                          return each_lane(off, n, [&](uint32_t l) { return RdlPcsSetFlowTokenEn(base, quad, l, 0); });
                      });
}

int32_t HalPcsAmpAlarmMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t ucMask)
{
    // HAL_LANE_PROLOGUE supplies the base, quad and off used below.
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    (void)RdlPcsGlobalFlagSet(base, quad, 1);
    PCS_CALL(RdlPcsAmpAlarmMaskSet(base, quad, off, ucMask));
    return 0;
}

int32_t HalPcsEthLaneRxSerdesFreqGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint64_t *puddCount)
{
    return serdes_freq(__func__, __LINE__, udChipId, udPcsLaneIndex, puddCount, true);
}

int32_t HalPcsEthLaneTxSerdesFreqGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint64_t *puddCount)
{
    return serdes_freq(__func__, __LINE__, udChipId, udPcsLaneIndex, puddCount, false);
}

// Reads the tx and rx counts and scales both by the tx gear width. A count of 10,000,000 with
// width code 4 (32 bits) prints as 320 M and 320000 K. A tx/rx width mismatch only warns.
int32_t HalPcsEthLaneSerdesFreqShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    uint64_t t = 0, r = 0, base = 0;
    PCS_CALL(HalPcsEthLaneTxSerdesFreqGet(udChipId, udPcsLaneIndex, &t));
    PCS_CALL(HalPcsEthLaneRxSerdesFreqGet(udChipId, udPcsLaneIndex, &r));
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t c = 0, d = 0;
    PCS_CALL(RdlPcsGearfifoWidthGet(base, udPcsLaneIndex >> 2, udPcsLaneIndex & 3, &c, &d));
    if (c != d)
        printf("[%s] [%d],error! udPcsTxGearFifoWidthReg:%u != udPcsRxGearFifoWidthReg:%u\n", __func__, __LINE__, c,
               d);
    // Codes 8 and above would index past kGearWidthBits.
    if (c >= 8) {
        printf("[%s] [%d] error!, udPcsTxGearFifoWidthReg:%u should < 8\n", __func__, __LINE__, c);
        return -1;
    }
    uint64_t w = kGearWidthBits[c];
    printf("GearFifoWidthReg:%u GearFifoWidth:%u\n", c, static_cast<uint32_t>(w));
    printf("uddPcsTxSerdesFreq Reg:%llu(%llu M   %llu K)\n", static_cast<unsigned long long>(t),
           static_cast<unsigned long long>(t * w / 1000000), static_cast<unsigned long long>(t * w / 1000));
    printf("uddPcsRxSerdesFreq Reg:%llu(%llu M   %llu K)\n", static_cast<unsigned long long>(r),
           static_cast<unsigned long long>(r * w / 1000000), static_cast<unsigned long long>(r * w / 1000));
    return 0;
}

int32_t HalPcsLaneSdsStatusActInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_SDS_STATUS_INFO *ptInfo)
{
    // The pointer is checked before the lane prologue.
    PCS_NULL_CHECK(ptInfo);
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_CALL(RdlPcsLaneSdsStatusActInfoGet(base, udPcsLaneIndex >> 2, udPcsLaneIndex & 3, ptInfo));
    return 0;
}

int32_t HalPcsDebugInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_LANE_DEBUG_INFO *ptInfo)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_NULL_CHECK(ptInfo);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t quad = udPcsLaneIndex >> 2, lo = udPcsLaneIndex & 3, m = 0, f = 0;
    uint8_t x = 0;
    PCS_CALL(HalPcsPortModeGet(udChipId, quad, &m));
    PCS_CALL(RdlPcsLaneFecModeGet(base, quad, lo, &f));
    PCS_CALL(HalPcsLaneIs2x(m, lo, &x));
    // A multi-lane port is read at its first lane.
    uint32_t o = lo;
    // A 2x lane at offset 3 is read at offset 2, and any lane of a mode-4 quad at offset 0; the
    // FEC mode itself comes from the lane's own offset.
    if (m == 4)
        o = 0;
    if (x == 1)
        o = lo <= 1 ? 0 : 2;
    // RS FEC (codes 2 and 3) reads the RS align status, a multi-lane port without RS reads the
    // other align status, and a single lane without RS reports 1.
    bool rs = f == 2 || f == 3;
    if (rs)
        PCS_CALL(RdlPcsLaneRxRsFecAlignStatusGet(base, quad, o, &ptInfo->udAlignStatus));
    else if (m == 4 || x == 1)
        PCS_CALL(RdlPcsLaneRxNotRsFecAlignStatusGet(base, quad, o, &ptInfo->udAlignStatus));
    else
        ptInfo->udAlignStatus = 1;
    // The FEC counters follow the same code split as fec_count, read at the port's first lane.
    if (f == 1) {
        PCS_CALL(RdlPcsLaneRxBrFecCorrectedCntGet(base, quad, o, &ptInfo->udFecCorrectedCnt));
        PCS_CALL(RdlPcsLaneRxBrFecUnCorrectedCntGet(base, quad, o, &ptInfo->udFecUnCorrectedCnt));
    } else if (rs) {
        PCS_CALL(RdlPcsLaneRxRsFecCorrectedCntGet(base, quad, o, &ptInfo->udFecCorrectedCnt));
        PCS_CALL(RdlPcsLaneRxRsFecUnCorrectedCntGet(base, quad, o, &ptInfo->udFecUnCorrectedCnt));
    } else {
        ptInfo->udFecCorrectedCnt = 0;
        ptInfo->udFecUnCorrectedCnt = 0;
    }
    PCS_CALL(RdlPcsLaneLinkStatusRegGet(base, quad, o, &ptInfo->udLinkStatus));
    return 0;
}

// Both FEC counter readers share fec_count and differ only in the corrected flag.
int32_t HalPcsLaneRxFecCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount)
{
    return fec_count(__func__, __LINE__, udChipId, udPcsLaneIndex, pudCount, true);
}

int32_t HalPcsLaneRxFecUnCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount)
{
    return fec_count(__func__, __LINE__, udChipId, udPcsLaneIndex, pudCount, false);
}

int32_t HalPcsInfoShow(uint32_t udChipId)
{
    uint32_t num = 0;
    PCS_CALL(HalPcsLaneMaxNumGet(udChipId, &num));
    PCS_CHIP_CHECK(udChipId);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    printf("%6s%20s%20s%12s%12s%12s%32s%12s\n", "Lane", "TxPathEn/RxPathEn", "TxCfgEn/RxCfgEn", "PortMode", "FecMode",
           "Speed", "Loop(local/LL/PreGear/Remote)", "LinkStatus");
    // Lanes that fail HalPcsLaneIndexCheck are skipped silently, so only flagged lanes get a row.
    for (uint32_t lane = 0; lane < num; ++lane) {
        if (HalPcsLaneIndexCheck(udChipId, lane) != 0)
            continue;
        PCS_CALL(RdlPcsInfoShow(base, lane));
    }
    return 0;
}

int32_t HalPcsLaneLinkStatusShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_CALL(RdlPcsLaneLinkStatusShow(base, udPcsLaneIndex));
    return 0;
}

// Takes a quad, validated through its first lane, 4 * udEcpcsId.
int32_t HalPcsLaneSdsStatusShow(uint32_t udChipId, uint32_t udEcpcsId)
{
    HAL_LANE_PROLOGUE(udChipId, udEcpcsId * 4, base);
    PCS_CALL(RdlPcsLaneSdsStatusShow(base, udEcpcsId));
    return 0;
}

int32_t HalPcsLaneAmpAlarmEventInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_CALL(RdlPcsLaneAmpAlarmEventInfoShow(base, udPcsLaneIndex >> 2, udPcsLaneIndex & 3));
    return 0;
}

int32_t HalPcsHelp(void)
{
    static const char *const lines[] = {
        "CmdkPcsInfoShow(UINT32 udChipId) ",
        "CmdkPcsEthLaneDebugInfoShow(UINT32 udChipId,UINT32 udPcsLaneIndex) ",
        "CmdkPcsLaneLinkStatusShow(UINT32 udChipId,UINT32 udPcsLaneIndex) ",
        "CmdkPcsLaneSdsStatusShow(UINT32 udChipId,UINT32 udEcpcsId) ",
        // One line of the help, in two pieces of source.
        ("CmdkPcsLaneLoopBackSet(UINT32 udChipId,UINT32 udPcsLaneIndex,E_CMDK_PCS_LOOP_BACK_MODE ePcsLoopMode) "
         "0:disable 1:local 2:LL 3:preGear 4:remote "),
        "HalPcsEthLaneSerdesFreqShow(UINT32 udChipId,UINT32 udPcsLaneIndex) ",
        "HalPcsLaneAmpAlarmEventInfoShow(UINT32 udChipId,UINT32 udPcsLaneIndex)",
        "HalPcsDbgRegRead(UINT32 udChipId,UINT32 udPcsLaneIndex,UINT32 udModuleID,UINT32 udRegOff) ",
        "HalPcsDbgRegWrite(UINT32 udChipId,UINT32 udPcsLaneIndex,UINT32 udModuleID,UINT32 udRegOff,UINT32 udRegVal) ",
        "E_CMDK_PCS_ETH_SPEED_MODE 0:1G/2.5G 1:5G 2:10G 3:25G 4:50G 5:4x40G 6:4X100g 7:4X200G 8:2X100G",
        "HalPcsAnShow(UINT32 udChipId, UINT32 udPcsLaneIndex)",
    };
    // Prints one usage line per entry, including the code tables for the loopback and speed modes.
    for (const char *line : lines)
        printf("%s\n", line);
    return 0;
}

}
