// Auto-negotiation of the 8b/10b lanes and the per-lane interrupt words.
#include "hal_pcs_priv.h"

#include "pcs_msg.h"
#include "pub_user.h"

namespace {

const char *const kPcsFile = "pcs/hal_pcs";
// Each wait in HalPcsAnEnable polls up to kAnWaitRounds times kAnWaitMs, about 100 ms, and a
// timeout is not reported as an error; the same 10 ms is the force-complete pulse width.
constexpr uint32_t kAnWaitRounds = 10;
constexpr uint32_t kAnWaitMs = 10;

// Returns bit `bit` of word as 0 or 1, e.g. bit8(0x34, 4) is 1 because 0x34 has bits 2, 4 and 5
// set.
uint8_t bit8(uint32_t word, uint32_t bit) { return static_cast<uint8_t>((word >> bit) & 1); }

} // namespace


extern "C" {

int32_t HalPcsAnEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udAdvBasePage, uint32_t udEnable)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    // Restart is requested only when enabling; disabling just clears the enable and then waits for
    // the acknowledge bit to read 0.
    PCS_CALL(RdlPcsLaneAnEnable(base, quad, off, udEnable));
    if (udEnable == 1)
        PCS_CALL(RdlPcsLaneAnRestartSet(base, quad, off, 1));

    uint32_t loop = 0, status = 0;
    for (; loop < kAnWaitRounds; ++loop) {
        PubTaskMsDelay(kAnWaitMs);
        PCS_CALL(RdlPcsIntStaGet(base, quad, off, &status));
        // Waits for restart-acknowledge bit 5 to equal udEnable, so any udEnable other than 0 or 1
        // never matches and the loop runs all ten rounds; only a match clears the acknowledge bit.
        if (((status >> 5) & 1) == udEnable) {
            printf("%s:restart udEnable=%d, udLoop=%d, udIntStat=0x%x\n", __func__, int(udEnable), int(loop), status);
            PCS_CALL(RdlPcsIntStaClr(base, quad, off, PCS_INT_AN_RESTART_ACK));
            break;
        }
    }
    // loop equals kAnWaitRounds here when the acknowledge never arrived, and the sequence carries
    // on regardless.
    printf("%s:restart udLoop=%d, udIntStat=0x%x\n", __func__, int(loop), status);
    // Lock and page-received are cleared before the advertisement is written so that a
    // page-received bit left from an earlier exchange cannot end the next poll at once.
    PCS_CALL(RdlPcsIntStaClr(base, quad, off, PCS_INT_AN_LOCK));
    PCS_CALL(RdlPcsIntStaClr(base, quad, off, PCS_INT_AN_PAGE_RX));
    PCS_CALL(RdlPcsLaneLocalBasePageSet(base, quad, off, udAdvBasePage));
    printf("%s:udAdvBasePage = 0x%x\n", __func__, udAdvBasePage);

    for (loop = 0; loop < kAnWaitRounds; ++loop) {
        PubTaskMsDelay(kAnWaitMs);
        PCS_CALL(RdlPcsIntStaGet(base, quad, off, &status));
        if (status & PCS_INT_AN_PAGE_RX)
            break;
    }
    printf("%s:page_rx udLoop =%d, udIntStat=0x%x\n", __func__, int(loop), status);
    uint32_t partner = 0;
    // The partner page is read and printed whether or not a page arrived, and the function returns
    // 0 even after both waits time out.
    PCS_CALL(RdlPcsLanePartnerBasePageGet(base, quad, off, &partner));
    printf("%s:udPartnerBasePage = 0x%x\n", __func__, partner);
    return 0;
}

int32_t HalPcsIntStaAnLockGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucLocked)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_NULL_CHECK(pucLocked);
    uint32_t status = 0;
    // This read does not clear the lock bit; HalPcsAnEnable and HalPcsAn1000basexForceComplete
    // clear it with RdlPcsIntStaClr.
    PCS_CALL(RdlPcsIntStaGet(base, quad, off, &status));
    *pucLocked = bit8(status, 4);
    return 0;
}

int32_t HalPcsAn1000basexGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_NULL_CHECK(ptResult);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    // Lane 6 gives quad 1, offset 2; HalPcsIntStaAnLockGet repeats the chip and lane checks on its
    // own.
    uint32_t quad = udPcsLaneIndex >> 2, off = udPcsLaneIndex & 3, tx = 0;
    PCS_CALL(HalPcsIntStaAnLockGet(udChipId, udPcsLaneIndex, &ptResult->bLocked));
    PCS_CALL(RdlPcsLaneAnEnableStatGet(base, quad, off, &ptResult->bEnable));
    PCS_CALL(RdlPcsLaneE8b10bTxStatusGet(base, quad, off, &tx));
    // With TX status 0x34 this yields complete 1, half duplex 0, full duplex 1, pause RX 1 and
    // pause TX 0; bLocked is filled even when AN is disabled.
    ptResult->bAnComplete = bit8(tx, 2);
    ptResult->bFullDuplex = bit8(tx, 4);
    ptResult->bHalfDuplex = bit8(tx, 3);
    ptResult->bPauseRx = bit8(tx, 5);
    ptResult->bPauseTx = bit8(tx, 6);
    return 0;
}

int32_t HalPcsAnSgmiiGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_NULL_CHECK(ptResult);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t quad = udPcsLaneIndex >> 2, off = udPcsLaneIndex & 3, tx = 0, page = 0;
    PCS_CALL(RdlPcsLaneAnEnableStatGet(base, quad, off, &ptResult->bEnable));
    // With AN off only bEnable is written and the rest of ptResult keeps whatever the caller put
    // there.
    if (ptResult->bEnable == 0)
        return 0;
    PCS_CALL(HalPcsIntStaAnLockGet(udChipId, udPcsLaneIndex, &ptResult->bLocked));
    PCS_CALL(RdlPcsLaneE8b10bTxStatusGet(base, quad, off, &tx));
    ptResult->bAnComplete = bit8(tx, 2);
    PCS_CALL(RdlPcsLanePartnerBasePageGet(base, quad, off, &page));
    ptResult->ucLink = bit8(page, 15);
    ptResult->bFullDuplex = bit8(page, 12);
    ptResult->bHalfDuplex = static_cast<uint8_t>(!ptResult->bFullDuplex);
    static const uint32_t speeds[4] = {10, 100, 1000, 0};
    // Partner page 0x9800 gives link 1, full duplex 1 and speed code 2, so 1000; code 3 maps to 0.
    ptResult->udSpeed = speeds[(page >> 10) & 3];
    return 0;
}

int32_t HalPcsAnEnableGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucEnable)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_NULL_CHECK(pucEnable);
    PCS_CALL(RdlPcsLaneAnEnableStatGet(base, quad, off, pucEnable));
    return 0;
}

int32_t HalPcsAnModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint8_t *pucMode)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_NULL_CHECK(pucMode);
    uint32_t page = 0;
    // Mode is bit 0 of the local base page, the word HalPcsAnEnable writes from udAdvBasePage.
    PCS_CALL(RdlPcsLaneLocalBasePageGet(base, quad, off, &page));
    *pucMode = bit8(page, 0);
    return 0;
}

// rf1 and rf2 are the base page's remote-fault bits 12 and 13.
int32_t HalPcsAnShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    uint8_t locked = 0, enable = 0;
    uint32_t local = 0, partner = 0, tx = 0;
    PCS_CALL(HalPcsIntStaAnLockGet(udChipId, udPcsLaneIndex, &locked));
    PCS_CALL(RdlPcsLaneAnEnableStatGet(base, quad, off, &enable));
    PCS_CALL(RdlPcsLaneLocalBasePageGet(base, quad, off, &local));
    PCS_CALL(RdlPcsLanePartnerBasePageGet(base, quad, off, &partner));
    PCS_CALL(RdlPcsLaneE8b10bTxStatusGet(base, quad, off, &tx));
    // The legend says which word holds the result: in 1000BASE-X the TX status, in SGMII the
    // partner base page.
    printf("1000basex - udAnTxStat ; sgmii - udPartnerBasePage \n");
    printf("AN(1000basex/sgmii): udAdvBasePage=0x%x;udPartnerBasePage=0x%x;udAnTxStat=0x%x;bEnable=%d;bLocked=%d\n",
           local, partner, tx, enable, locked);
    printf("udLocalAbiGet: fd=%d; hd=%d; rf1=%d; rf2=%d \n", bit8(local, 5), bit8(local, 6), bit8(local, 12),
           bit8(local, 13));
    printf("udRemoteAbi:   fd=%d; hd=%d; rf1=%d; rf2=%d \n", bit8(partner, 5), bit8(partner, 6), bit8(partner, 12),
           bit8(partner, 13));
    printf("udAnTxStat:      fd=%d; hd=%d; ptx=%d; prx=%d \n", bit8(tx, 4), bit8(tx, 3), bit8(tx, 5), bit8(tx, 6));
    // Bit 12 shown here as duplex is the same bit printed as rf1 above, and speed is the raw 0-3
    // code, not the value HalPcsAnSgmiiGet maps it to.
    printf("udPartnerBasePage: duplex=%d; speed=0x%x; link=%d \n", bit8(partner, 12), (partner >> 10) & 3,
           bit8(partner, 15));
    printf("\n");
    return 0;
}

int32_t HalPcsAn1000basexForceComplete(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    // Pulses the force-complete control high for 10 ms and back low, then clears the lock bit so
    // later reads of PCS_INT_AN_LOCK reflect only events after the pulse.
    PCS_CALL(RdlPcs1000basexForceComplete(base, quad, off, 1));
    PubTaskMsDelay(kAnWaitMs);
    PCS_CALL(RdlPcs1000basexForceComplete(base, quad, off, 0));
    PCS_CALL(RdlPcsIntStaClr(base, quad, off, PCS_INT_AN_LOCK));
    return 0;
}

int32_t HalPcsAn1000basexResult(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    // Errors are discarded: r starts zeroed, so a failed read prints all zeros, and the function
    // returns 0 either way.
    T_PCS_AN_RESULT r{};
    (void)HalPcsAn1000basexGet(udChipId, udPcsLaneIndex, &r);
    printf("%s:tAnResult bEnable=%d; bLocked=%d; bAnComplete=0x%x; bFullDuplex=0x%x; bHalfDuplex=0x%x; "
           "bPauseRx=0x%x; bPauseTx=0x%x; \n",
           "HalPcsAn1000basexResult", r.bEnable, r.bLocked, r.bAnComplete, r.bFullDuplex, r.bHalfDuplex, r.bPauseRx,
           r.bPauseTx);
    return 0;
}

// Both macros rely on HAL_LANE_PROLOGUE declaring base, quad and off for the lane; the getter adds
// a null check on its out pointer, the setter passes udValue straight through.
#define HAL_INT_GET(name, rdl)                                                                                         \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudValue)                                       \
    {                                                                                                                  \
        HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);                                                                   \
        PCS_NULL_CHECK(pudValue);                                                                                      \
        PCS_CALL(rdl(base, quad, off, pudValue));                                                                      \
        return 0;                                                                                                      \
    }
#define HAL_INT_SET(name, rdl)                                                                                         \
    int32_t name(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udValue)                                         \
    {                                                                                                                  \
        HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);                                                                   \
        PCS_CALL(rdl(base, quad, off, udValue));                                                                       \
        return 0;                                                                                                      \
    }

// HalPcsIntStaClr takes a bit mask such as PCS_INT_AN_LOCK, the way HalPcsAnEnable uses it.
HAL_INT_GET(HalPcsIntStaGet, RdlPcsIntStaGet)
HAL_INT_SET(HalPcsIntStaClr, RdlPcsIntStaClr)
HAL_INT_SET(HalPcsIntMaskSet, RdlPcsIntMaskSet)
HAL_INT_GET(HalPcsIntMaskGet, RdlPcsIntMaskGet)
HAL_INT_SET(HalPcsIntSoftEn, RdlPcsIntSoftEn)
HAL_INT_SET(HalPcsIntSoftSet, RdlPcsIntSoftSet)

int32_t HalPcsIntStaShow(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    uint32_t status = 0;
    PCS_CALL(HalPcsIntStaGet(udChipId, udPcsLaneIndex, &status));
    // The status is printed in hex without a 0x prefix.
    printf("[pcs int] chip %u, lane %u, int %x\n", udChipId, udPcsLaneIndex, status);
    return 0;
}

}
