/*
 * Exposes the PCS API by checking the chip id, the lane's validity and any out-pointer, then
 * handing the work to the HalPcs* lane layer. CmdkPcsRegInit maps the PCS physical window and
 * records it with HalPcsRegBaseSet. The lane layer reads that base back through HalPcsRegBaseGet,
 * and CmdkPcsRegDeInit unmaps it, so init comes first and deinit last. Calls that act on a whole
 * port ask HalPcsLaneNeedOptNumGet how many lanes start at the given lane, and pass that count
 * down. Changing loopback or FEC disables those lanes first and turns their paths back on
 * afterwards, while the macros stamp out the one-call wrappers.
 */
#include "cmdk_pcs.h"

#include "pcs_msg.h"
#include "pub_user.h"

// Advertised base page that CmdkPcsAn1000basexEnable hands to HalPcsAnEnable; CmdkPcsAnSgmiiEnable
// uses the SGMII page below the same way.
const uint32_t gudAdvBasePage1000basex = 0x20;
const uint32_t gudAdvBasePageSgmii = 0x1801;

namespace {

const char *const kPcsFile = "pcs/cmdk_pcs";
// Size of the mapped PCS window; map and unmap must use the same value.
constexpr uint32_t kPcsWinSize = 0x500000;
// Wait after every autonegotiation enable or disable before the call returns.
constexpr uint32_t kAnSettleMs = 20;


} // namespace

// The port that starts at a lane: chip, lane flag and lane count.
#define CMDK_LANES(chip, lane, n)                                                                                      \
    PCS_CHIP_CHECK(chip);                                                                                              \
    PCS_CALL(HalPcsLaneIndexCheck(chip, lane));                                                                        \
    uint32_t n = 0;                                                                                                    \
    PCS_CALL(HalPcsLaneNeedOptNumGet(chip, lane, &n))

// Chip and lane checks only; unlike CMDK_LANES it never reads the port mode, so it suits calls
// that act on one lane.
#define CMDK_LANE(chip, lane)                                                                                          \
    PCS_CHIP_CHECK(chip);                                                                                              \
    PCS_CALL(HalPcsLaneIndexCheck(chip, lane))

// A lane reader: chip, flagged lane, out-pointer, then the lane layer's reader.
#define CMDK_LANE_READ(name, T, hal)                                                                                   \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex, T *pOut)                                                  \
    {                                                                                                                  \
        CMDK_LANE(udChipId, udPcsLaneIndex);                                                                           \
        PCS_NULL_CHECK(pOut);                                                                                          \
        PCS_CALL(hal(udChipId, udPcsLaneIndex, pOut));                                                                 \
        return 0;                                                                                                      \
    }

// A show or action on one flagged lane.
#define CMDK_LANE_CALL(name, hal)                                                                                      \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex)                                                           \
    {                                                                                                                  \
        CMDK_LANE(udChipId, udPcsLaneIndex);                                                                           \
        PCS_CALL(hal(udChipId, udPcsLaneIndex));                                                                       \
        return 0;                                                                                                      \
    }

// A word written to, or read from, one flagged lane (the layer below checks the pointer).
#define CMDK_LANE_WORD(name, T, hal)                                                                                   \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex, T udWord)                                                 \
    {                                                                                                                  \
        CMDK_LANE(udChipId, udPcsLaneIndex);                                                                           \
        PCS_CALL(hal(udChipId, udPcsLaneIndex, udWord));                                                               \
        return 0;                                                                                                      \
    }

// An operation on every lane of the port that starts at the lane.
#define CMDK_PORT_OP(name, call)                                                                                       \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex)                                                           \
    {                                                                                                                  \
        CMDK_LANES(udChipId, udPcsLaneIndex, n);                                                                       \
        PCS_CALL(call);                                                                                                \
        return 0;                                                                                                      \
    }

extern "C" {

// Maps PCS_PHY_BASE_ADDR into this process and records both addresses for the chip; every later
// call that needs registers fetches the mapping through HalPcsRegBaseGet, so this runs before
// them.
int32_t CmdkPcsRegInit(uint32_t udChipId)
{
    uint64_t virt = 0;
    PCS_CALL(static_cast<int32_t>(PubP2VAddrMmap(PCS_PHY_BASE_ADDR, kPcsWinSize, &virt)));
    PCS_CALL(HalPcsRegBaseSet(udChipId, PCS_PHY_BASE_ADDR, virt, kPcsWinSize));
    return 0;
}

// Unmaps whatever base CmdkPcsRegInit recorded, using the same window size; the recorded base
// itself is not cleared here.
int32_t CmdkPcsRegDeInit(uint32_t udChipId)
{
    uint64_t virt = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &virt));
    PCS_CALL(static_cast<int32_t>(PubP2VAddrUnmap(virt, kPcsWinSize)));
    return 0;
}

int32_t CmdkPcsEthLaneInit(uint32_t udChipId, uint32_t udPcsLaneIndex, const T_CMDK_PCS_LANE_CFG *ptCfg)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_NULL_CHECK(ptCfg);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    // A disabled config returns success without checking the FEC or touching any register.
    if (ptCfg->udEnable == 0)
        return 0;
    // FEC codes 0 to 3 pass here; HalPcsLaneParamValidCheck then narrows them per speed.
    PCS_RANGE_CHECK(ptCfg->eFecMode, 4u);
    T_PCS_LANE_CFG_PARAM param{};
    param.udPcsLaneIndex = udPcsLaneIndex;
    param.udFecMode = ptCfg->eFecMode;
    // Fills the gear width and, where the speed row sets them, the CPRI mode, 4x speed and BER
    // timer; fields it leaves alone stay zero from the value-initialised param.
    PCS_CALL(HalPcsLaneParamValidCheck(udChipId, udPcsLaneIndex, ptCfg, &param));
    uint32_t n = 0;
    PCS_CALL(HalPcsLaneNeedOptNumGet(udChipId, param.udPcsLaneIndex, &n));
    // The lane count n comes from the quad's port mode, for example 4 for the first lane of a quad
    // in mode 4; all n lanes are quiesced before any of them is configured.
    PCS_CALL(HalPcsLaneRstDisable(udChipId, param.udPcsLaneIndex, n));
    // HalPcsLaneCfg configures one lane per call, so the same param is reused with its lane index
    // stepped from the first lane to the last.
    for (uint32_t i = 0; i < n; ++i) {
        PCS_CALL(HalPcsLaneCfg(udChipId, &param));
        ++param.udPcsLaneIndex;
    }
    PCS_CALL(HalPcsSetTxRxPathEn(udChipId, udPcsLaneIndex, n, 1, 1));
    // HalPcsLaneRstDisable already rejected a lane span that leaves its quad, so every lane
    // configured here shares this quad.
    uint32_t quad = udPcsLaneIndex >> 2;
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    PCS_CALL(RdlPcsGlobalFlagSet(base, quad, 1));
    // The BER timer is written per lane offset: first lane 4 with n = 4 writes offsets 0 to 3 of
    // quad 1. Speed rows without a timer leave it 0, and 0 is what gets written.
    for (uint32_t i = 0; i < n; ++i)
        PCS_CALL(RdlPcsLaneRxBerTimerSet(base, quad, (udPcsLaneIndex + i) & 3, param.udRxBerTimer));
    return 0;
}

// udEcpcsId names a quad, and its first lane, 4 * udEcpcsId, must be valid, so quad 2 is checked
// at lane 8.
int32_t CmdkPcsPortModeSet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t ePortMode)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_RANGE_CHECK(ePortMode, e_PCS_PORT_MODE_NUM);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udEcpcsId * 4));
    PCS_CALL(HalPcsPortModeSet(udChipId, udEcpcsId, ePortMode));
    return 0;
}

int32_t CmdkPcsPortModeGet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t *pudPortMode)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udEcpcsId * 4));
    PCS_NULL_CHECK(pudPortMode);
    PCS_CALL(HalPcsPortModeGet(udChipId, udEcpcsId, pudPortMode));
    return 0;
}

// Each of these checks the head lane, asks how many lanes its port spans, then applies the
// lane-layer call to all of them; the two PathEn forms set both tx and rx to 1 or both to 0.
CMDK_PORT_OP(CmdkPcsLaneEnable, HalPcsLaneEnable(udChipId, udPcsLaneIndex, n))
CMDK_PORT_OP(CmdkPcsLaneDisable, HalPcsLaneDisable(udChipId, udPcsLaneIndex, n))
CMDK_PORT_OP(CmdkPcsLaneRxPathRst, HalPcsLaneRxPathRst(udChipId, udPcsLaneIndex, n))
CMDK_PORT_OP(CmdkPcsLaneFlowTokenEnable, HalPcsLaneFlowTokenEnable(udChipId, udPcsLaneIndex, n))
CMDK_PORT_OP(CmdkPcsLaneFlowTokenDisable, HalPcsLaneFlowTokenDisable(udChipId, udPcsLaneIndex, n))
CMDK_PORT_OP(CmdkPcsLanePathEnEnable, HalPcsSetTxRxPathEn(udChipId, udPcsLaneIndex, n, 1, 1))
CMDK_PORT_OP(CmdkPcsLanePathEnDisable, HalPcsSetTxRxPathEn(udChipId, udPcsLaneIndex, n, 0, 0))

int32_t CmdkPcsLaneLinkStatusGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudUp)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_NULL_CHECK(pudUp);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_CALL(HalPcsPcsLinkStatusGet(udChipId, udPcsLaneIndex, pudUp));
    return 0;
}

// The whole port is disabled around the change and then fully re-enabled, paths and flow tokens
// alike.
int32_t CmdkPcsLaneLoopBackSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t ePcsLoopMode)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_RANGE_CHECK(ePcsLoopMode, e_PCS_LOOP_NUM);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    uint32_t n = 0;
    PCS_CALL(HalPcsLaneNeedOptNumGet(udChipId, udPcsLaneIndex, &n));
    PCS_CALL(HalPcsLaneDisable(udChipId, udPcsLaneIndex, n));
    PCS_CALL(HalPcsLaneLoopBackSet(udChipId, udPcsLaneIndex, n, ePcsLoopMode));
    PCS_CALL(HalPcsLaneEnable(udChipId, udPcsLaneIndex, n));
    return 0;
}

// Reads the loopback mode of this one lane, without expanding to the port.
CMDK_LANE_READ(CmdkPcsLaneLoopBackGet, uint32_t, HalPcsLaneLoopBackGet)

int32_t CmdkPcsLaneFecModeSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t eFecMode)
{
    // Same disable-first order as loopback, but only the tx and rx paths are turned back on; the
    // flow tokens cleared by the disable stay off until CmdkPcsLaneEnable or
    // CmdkPcsLaneFlowTokenEnable.
    PCS_CHIP_CHECK(udChipId);
    PCS_RANGE_CHECK(eFecMode, 4u);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    uint32_t n = 0;
    PCS_CALL(HalPcsLaneNeedOptNumGet(udChipId, udPcsLaneIndex, &n));
    PCS_CALL(HalPcsLaneDisable(udChipId, udPcsLaneIndex, n));
    PCS_CALL(HalPcsLaneFecModeSet(udChipId, udPcsLaneIndex, n, eFecMode));
    PCS_CALL(HalPcsSetTxRxPathEn(udChipId, udPcsLaneIndex, n, 1, 1));
    return 0;
}

// The FEC readers below act on one lane; the counters read 0 when the lane runs without FEC.
CMDK_LANE_READ(CmdkPcsLaneFecModeGet, uint32_t, HalPcsLaneFecModeGet)

CMDK_LANE_READ(CmdkPcsDebugInfoGet, T_PCS_LANE_DEBUG_INFO, HalPcsDebugInfoGet)

CMDK_LANE_READ(CmdkPcsLaneRxFecCorrectedCntGet, uint32_t, HalPcsLaneRxFecCorrectedCntGet)

CMDK_LANE_READ(CmdkPcsLaneRxFecUnCorrectedCntGet, uint32_t, HalPcsLaneRxFecUnCorrectedCntGet)

int32_t CmdkPcsInfoShow(uint32_t udChipId)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsInfoShow(udChipId));
    return 0;
}

// The chip and lane checks happen inside CmdkPcsDebugInfoGet. For a multi-lane port the fields
// come from the port's first lane.
int32_t CmdkPcsEthLaneDebugInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    T_PCS_LANE_DEBUG_INFO t{};
    PCS_CALL(CmdkPcsDebugInfoGet(udChipId, udPcsLaneIndex, &t));
    printf("AlignStatus:0x%x\n", t.udAlignStatus);
    printf("FecCorrectedCnt:%u\n", t.udFecCorrectedCnt);
    printf("FecUnCorrectedCnt:%u\n", t.udFecUnCorrectedCnt);
    printf("LinkStatus:0x%x\n", t.udLinkStatus);
    return 0;
}

// Link status shown for one lane only.
CMDK_LANE_CALL(CmdkPcsLaneLinkStatusShow, HalPcsLaneLinkStatusShow)

int32_t CmdkPcsLaneSdsStatusShow(uint32_t udChipId, uint32_t udEcpcsId)
{
    // Takes a quad and validates it at its first lane, as CmdkPcsPortModeSet does.
    CMDK_LANE(udChipId, udEcpcsId * 4);
    PCS_CALL(HalPcsLaneSdsStatusShow(udChipId, udEcpcsId));
    return 0;
}

int32_t CmdkPcsAmpAlarmMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask)
{
    CMDK_LANE(udChipId, udPcsLaneIndex);
    // Only the low 8 bits reach the hardware: 0x1FF is sent as 0xFF.
    PCS_CALL(HalPcsAmpAlarmMaskSet(udChipId, udPcsLaneIndex, static_cast<uint8_t>(udMask & 0xFF)));
    return 0;
}

CMDK_LANE_READ(CmdkPcsLaneSdsStatusActInfoGet, T_PCS_SDS_STATUS_INFO, HalPcsLaneSdsStatusActInfoGet)

int32_t CmdkPcsLaneIndexCheck(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    // Returns 0 for a chip that passes the check and a lane that is in range and flagged valid.
    CMDK_LANE(udChipId, udPcsLaneIndex);
    return 0;
}

// udEnable goes straight to HalPcsAnEnable, and the 20 ms wait follows both enabling and
// disabling.
int32_t CmdkPcsAn1000basexEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable)
{
    CMDK_LANE(udChipId, udPcsLaneIndex);
    PCS_CALL(HalPcsAnEnable(udChipId, udPcsLaneIndex, gudAdvBasePage1000basex, udEnable));
    PubTaskMsDelay(kAnSettleMs);
    return 0;
}

// Same as the 1000BASE-X form; only the advertised base page differs.
int32_t CmdkPcsAnSgmiiEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable)
{
    CMDK_LANE(udChipId, udPcsLaneIndex);
    PCS_CALL(HalPcsAnEnable(udChipId, udPcsLaneIndex, gudAdvBasePageSgmii, udEnable));
    PubTaskMsDelay(kAnSettleMs);
    return 0;
}

int32_t CmdkPcsAn1000basexGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_NULL_CHECK(ptResult);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_CALL(HalPcsAn1000basexGet(udChipId, udPcsLaneIndex, ptResult));
    return 0;
}

CMDK_LANE_CALL(CmdkPcsAn1000baseShow, HalPcsAnShow)

CMDK_LANE_CALL(CmdkPcsAn1000basexForceComplete, HalPcsAn1000basexForceComplete)

int32_t CmdkPcsAnGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_NULL_CHECK(ptResult);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    uint8_t enable = 0, mode = 0;
    PCS_CALL(HalPcsAnEnableGet(udChipId, udPcsLaneIndex, &enable));
    // Any value other than 1 counts as off; in that case only bEnable is written and the other
    // result fields keep what the caller had.
    if (enable != 1) {
        ptResult->bEnable = 0;
        return 0;
    }
    ptResult->bEnable = 1;
    PCS_CALL(HalPcsAnModeGet(udChipId, udPcsLaneIndex, &mode));
    // Mode 1 is read as SGMII and any other value as 1000BASE-X; the matching reader fills the
    // rest of the result.
    if (mode == 1) {
        ptResult->ucMode = 1;
        PCS_CALL(HalPcsAnSgmiiGet(udChipId, udPcsLaneIndex, ptResult));
    } else {
        ptResult->ucMode = 0;
        PCS_CALL(HalPcsAn1000basexGet(udChipId, udPcsLaneIndex, ptResult));
    }
    return 0;
}

// For the event and mask readers the pointer itself is passed down as the word.
CMDK_LANE_WORD(CmdkPcsLaneIntrEventGet, uint32_t *, HalPcsIntStaGet)

CMDK_LANE_CALL(CmdkPcsLaneIntrEventShow, HalPcsIntStaShow)

CMDK_LANE_WORD(CmdkPcsLaneIntrEventClr, uint32_t, HalPcsIntStaClr)

CMDK_LANE_WORD(CmdkPcsLaneIntrMaskSet, uint32_t, HalPcsIntMaskSet)

CMDK_LANE_WORD(CmdkPcsLaneIntrMaskGet, uint32_t *, HalPcsIntMaskGet)

int32_t DbgCmdkPcsEthLaneInit(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable, uint32_t udSpeedMode,
                              uint32_t udFecMode)
{
    // Loose shell arguments become a config in member order: enable, speed mode, FEC mode.
    T_CMDK_PCS_LANE_CFG cfg{udEnable, udSpeedMode, udFecMode};
    return CmdkPcsEthLaneInit(udChipId, udPcsLaneIndex, &cfg);
}

}
