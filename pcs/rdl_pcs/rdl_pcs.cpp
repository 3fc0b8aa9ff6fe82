// Lane record, lane table row and the bit-by-bit shows; auto-negotiation fields.
#include "rdl_pcs.h"

#include "pcs_msg.h"
#include "pub_user.h"

namespace {

const char *const kPcsFile = "pcs/rdl_pcs";

// Offsets of the auto-negotiation registers within a lane's MODULE_ETH_8B10B_TX block, added by
// an_reg; they are 4 bytes apart, one 32-bit register each.
constexpr uint32_t kAnTxControl = 0x00;
constexpr uint32_t kAnTxStatus = 0x04;
constexpr uint32_t kAnLocalPage = 0x08;
constexpr uint32_t kAnPartnerPage = 0x0C;
constexpr uint32_t kAnRestart = 0x10;
constexpr uint32_t kAnExpansion = 0x14;
// RdlPcsLaneAnRestartSet checks the link word up to 10 times, 10 ms apart (about 100 ms), and
// returns 0 whether or not it sees link.
constexpr uint32_t kAnPollRounds = 10;
constexpr uint32_t kAnPollMs = 10;

// Indexed by the raw port mode once RdlPcsInfoShow has checked it is below 8; a lane outside its
// pair prints 1X instead.
const char *const kPortModeName[8] = {"1X", "2X", "2X", "2X", "4X", "1XRsv2", "1XRsv3", "1XRsv4"};
const char *const kFecName[4] = {"ByPass", "Baser", "Rs528", "Rs544"};
const char *const kSpeed4xName[4] = {"200G", "100G", "40G", "100Grsv"};
// Indexed by the lane's CPRI/Ethernet mode code 0 to 7. Codes with bit 2 set (4 to 7) are the Cpri
// entries, the bit HalPcsLaneEthCpriModeGet tests.
const char *const kCpriEthName[8] = {"50G",       "5G/10G/25G",   "1G-2.5G",   "1G-2.5Grsv",
                                     "Cpri6466B", "Cpri6466Brsv", "Cpri8B10B", "Cpri8B10Brsv"};

// Label for each bit of the lane link status word, indexed by bit number.
const char *const kLinkBitName[32] = {
    "BIT0:pcs link up:", "BIT1:pcs link up latch_high:", "BIT2:pcs link up latch_low:", "BIT3:rsv:",
    "BIT4:pcs rx error:", "BIT5:pcs rx error latch_high:", "BIT6:rsv:", "BIT7:rsv:", "BIT8:pma data match:",
    "BIT9:rsv:", "BIT10:rsv:", "BIT11:rsv:", "BIT12:tx heart beat stop:", "BIT13:tx heart beat stop latch:",
    "BIT14:rsv:", "BIT15:rsv:", "BIT16:rx heart beat stop:", "BIT17:rx heart beat stop latch:", "BIT18:rsv:",
    "BIT19:rsv:", "BIT20:tx gearfifo overflow:", "BIT21:tx gearfifo overflow latch:",
    "BIT22:tx gearfifo underflow:", "BIT23:tx gearfifo underflow latch:", "BIT24:tx_cpri_duration_err",
    "BIT25:tx_cpri_duration_err_latch", "BIT26:rx gearfifo overflow:", "BIT27:rx gearfifo overflow latch:",
    "BIT28:tx_external_rst:", "BIT29:tx_external_rst_latch:", "BIT30:rx_signal_ok_low:",
    "BIT31:rx_signal_ok_low_latch:"};

// Rows are the active, latch-high and latch-low serdes status registers of a quad; label k covers
// bits k, k+8, k+16 and k+24, one byte per lane.
const char *const kSdsBitName[3][6] = {
    {"BIT0:pll lock:", "BIT1:cdr lock:", "BIT2:signal detect:", "BIT3:tx ready:", "BIT4:rx ready:",
     "BIT5:signal ok:"},
    {"BIT0:pll lock latch high:", "BIT1:cdr lock latch high:", "BIT2:signal detect latch high:",
     "BIT3:tx ready latch high:", "BIT4:rx ready latch high:", "BIT5:signal ok latch high:"},
    {"BIT0:pll lock latch low:", "BIT1:cdr lock latch low:", "BIT2:signal detect latch low:",
     "BIT3:tx ready latch low:", "BIT4:rx ready latch low:", "BIT5:signal ok latch low:"}};

// Row 0 labels the alarm event register and row 1 its latch; label k is bit k within the lane's
// byte.
const char *const kAmpBitName[2][6] = {
    {"BIT0:Signal Out of step event:", "BIT1:Codeword error event:", "BIT2:rx gearfifo underflow event:",
     "BIT3:MAC High frame error rate event:", "BIT4:serdes CDR LOCK Signal inversion event:",
     "BIT5:serdes RX READY Signal inversion event:"},
    {"BIT0:Signal Out of step event latch:", "BIT1:Codeword error event latch:",
     "BIT2:rx gearfifo underflow event latch:", "BIT3:MAC High frame error rate event latch:",
     "BIT4:serdes CDR LOCK Signal inversion event latch:", "BIT5:serdes RX READY Signal inversion event latch:"}};

// Address of a register in the lane's MODULE_ETH_8B10B_TX block. There is no range check here, so
// callers check the lane first.
uint64_t an_reg(uint64_t base, uint32_t quad, uint32_t lane, uint32_t off)
{
    return RdlPcsModuleAddr(base, quad, lane, MODULE_ETH_8B10B_TX) + off;
}

uint32_t bit_of(uint32_t word, uint32_t bit) { return (word >> bit) & 1; }

// One auto-negotiation register of a lane, masked.
int32_t an_get(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, uint32_t off, uint32_t mask,
               uint32_t *out)
{
    // Takes the public getter's __func__ and __LINE__ so the check messages name that getter. The
    // mask keeps only the low 16 bits for the page and tx control getters; the tx status getter
    // passes all ones.
    if (lane >= PCS_LANE_OFF_NUM) {
        printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(lane), int(PCS_LANE_OFF_NUM), func, line, kPcsFile);
        return -1;
    }
    if (out == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile);
        return -1;
    }
    *out = RdlPcsReadReg32(an_reg(base, quad, lane, off)) & mask;
    return 0;
}

// 2-lane pair membership of a lane offset under a port mode.
bool in_2x(uint32_t mode, uint32_t off) { return (mode == 1 && off <= 1) || mode == 3 || (mode == 2 && off >= 2); }

} // namespace

// Lane offsets 0 to PCS_LANE_OFF_NUM-1 pass; any other offset prints and returns -1.
#define PCS_AN_LANE_CHECK(lane) PCS_RANGE_CHECK(lane, PCS_LANE_OFF_NUM)

extern "C" {

// Read-modify-write of bit 4 only, using the low bit of udEnable: 0x1200 with udEnable 1 becomes
// 0x1210, and udEnable 2 clears the bit. A failed checked read returns its code before anything is
// written; the result of the write itself is ignored.
int32_t RdlPcsLaneAnEnable(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udEnable)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    uint64_t addr = an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnTxControl);
    uint32_t value = 0;
    int32_t ret = RdlPcsReadReg32Checked(addr, &value);
    if (ret != 0) {
        PCS_ERR_PRINT(ret);
        return ret;
    }
    (void)RdlPcsWriteReg32(addr, (value & ~0x10u) | ((udEnable & 1) << 4));
    return 0;
}

int32_t RdlPcsLaneTxControlGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue)
{
    return an_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnTxControl, 0xFFFF, pudValue);
}

int32_t RdlPcsLaneAnEnableStatGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                  uint8_t *pucEnabled)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    PCS_NULL_CHECK(pucEnabled);
    *pucEnabled = static_cast<uint8_t>(
        bit_of(RdlPcsReadReg32(an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnTxControl)), 4));
    return 0;
}

// Only the low 16 bits are written, so a page of 0x12345 stores 0x2345.
int32_t RdlPcsLaneLocalBasePageSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udPage)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    (void)RdlPcsWriteReg32(an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnLocalPage), udPage & 0xFFFF);
    return 0;
}

int32_t RdlPcsLaneLocalBasePageGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                   uint32_t *pudPage)
{
    return an_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnLocalPage, 0xFFFF, pudPage);
}

int32_t RdlPcsLanePartnerBasePageGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint32_t *pudPage)
{
    return an_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnPartnerPage, 0xFFFF, pudPage);
}

int32_t RdlPcsLaneE8b10bTxStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                    uint32_t *pudValue)
{
    return an_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnTxStatus, 0xFFFFFFFFu, pudValue);
}

// Sets bit 0 to the low bit of ucRestart, keeps the other low 16 bits and clears the upper 16,
// then waits for link. The BEFORE print comes ahead of the error check, so a failed read prints 0.
// A printed loop count of 10 means link never came up.
int32_t RdlPcsLaneAnRestartSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint8_t ucRestart)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    uint64_t addr = an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnRestart);
    uint32_t value = 0;
    int32_t ret = RdlPcsReadReg32Checked(addr, &value);
    printf("%s:BEFORE udEth8b10bAnRestart = 0x%x\n", __func__, value);
    if (ret != 0) {
        PCS_ERR_PRINT(ret);
        return ret;
    }
    (void)RdlPcsWriteReg32(addr, ((value & ~1u) | (ucRestart & 1)) & 0xFFFF);
    printf("%s:AFTER udEth8b10bAnRestart = 0x%x\n", __func__, RdlPcsReadReg32(addr));

    // The lane's link word sits in the lane-0 MODULE_PCS_CRM_4X block at 0x050 plus 4 per lane
    // offset, so offset 2 reads 0x058.
    uint64_t link = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X) + 0x050 + 4ull * udLaneOffId;
    uint32_t loop = 0, linkValue = 0;
    for (; loop < kAnPollRounds; ++loop) {
        PubTaskMsDelay(kAnPollMs);
        // The wait ends early when bit 0 is set or a read fails; after a failed read, linkValue
        // keeps its last value.
        if (RdlPcsReadReg32Checked(link, &linkValue) != 0 || (linkValue & 1))
            break;
    }
    printf("%s:udLoop =%d, udLinkStatusRegVal=0x%x\n", __func__, int(loop), linkValue);
    return 0;
}

int32_t RdlPcsAnExpansionGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    PCS_NULL_CHECK(pudValue);
    *pudValue = RdlPcsReadReg32(an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnExpansion));
    printf("%s:pudE8b10bANExpansion = 0x%x\n", __func__, *pudValue);
    return 0;
}

// Sets bit 3 of the expansion register to the low bit of ucForce and leaves the other bits. The
// before value is printed ahead of the read-error check, so a failed read shows 0.
int32_t RdlPcs1000basexForceComplete(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint8_t ucForce)
{
    PCS_AN_LANE_CHECK(udLaneOffId);
    uint64_t addr = an_reg(uddBaseVirAddr, udEcpcsId, udLaneOffId, kAnExpansion);
    uint32_t value = 0;
    int32_t ret = RdlPcsReadReg32Checked(addr, &value);
    printf("%s:reg udEth8b10bAnExpansion = 0x%llx\n", __func__, static_cast<unsigned long long>(addr));
    printf("%s:before udEth8b10bAnExpansion = 0x%x\n", __func__, value);
    if (ret != 0) {
        PCS_ERR_PRINT(ret);
        return ret;
    }
    (void)RdlPcsWriteReg32(addr, (value & ~0x8u) | ((ucForce & 1u) << 3));
    printf("%s:after udEth8b10bAnExpansion = 0x%x\n", __func__, RdlPcsReadReg32(addr));
    return 0;
}

// The caller fills udLaneIndex, which is split into quad and lane offset; 13 gives quad 3, offset
// 1. The getters run in order, and the first failure returns its code, leaving the later fields as
// they were.
int32_t RdlPcsLaneInfoGet(uint64_t uddBaseVirAddr, T_PCS_LANE_INFO *ptInfo)
{
    PCS_NULL_CHECK(ptInfo);
    uint32_t q = ptInfo->udLaneIndex >> 2, l = ptInfo->udLaneIndex & 3;
    uint64_t b = uddBaseVirAddr;
    PCS_CALL(RdlPcsLaneFecModeGet(b, q, l, &ptInfo->udFecMode));
    PCS_CALL(RdlPcsLanePortModeGet(b, q, &ptInfo->udPortMode));
    PCS_CALL(RdlPcsLaneEthCpriModeGet(b, q, l, &ptInfo->udCpriEthMode));
    PCS_CALL(RdlPcsLane4xSpeedGet(b, q, &ptInfo->ud4xSpeed));
    PCS_CALL(RdlPcsLanePathEnGet(b, q, l, &ptInfo->udTxPathEn, &ptInfo->udRxPathEn));
    PCS_CALL(RdlPcsTxRxCfgEnGet(b, q, l, &ptInfo->udTxCfgEn, &ptInfo->udRxCfgEn));
    PCS_CALL(RdlPcsLaneLinkStatusRegGet(b, q, l, &ptInfo->udLinkStatus));
    PCS_CALL(RdlPcsLaneLocalLoopGet(b, q, l, &ptInfo->udLocalLoop));
    PCS_CALL(RdlPcsLaneGearLoopGet(b, q, l, &ptInfo->udGearLoop));
    PCS_CALL(RdlPcsLaneLlLoopGet(b, q, l, &ptInfo->udLlLoop));
    PCS_CALL(RdlPcsLaneRemoteLoopGet(b, q, l, &ptInfo->udRemoteLoop));
    return 0;
}

// Prints one table row for the lane. A failed range check returns -1 partway through, after the
// earlier columns have already been printed.
int32_t RdlPcsInfoShow(uint64_t uddBaseVirAddr, uint32_t udPcsLaneIndex)
{
    T_PCS_LANE_INFO t{};
    t.udLaneIndex = udPcsLaneIndex;
    PCS_CALL(RdlPcsLaneInfoGet(uddBaseVirAddr, &t));
    PCS_RANGE_CHECK(t.udPortMode, 8u);
    PCS_RANGE_CHECK(t.udFecMode, 4u);
    uint32_t off = udPcsLaneIndex & 3;
    printf("%6d", int(t.udLaneIndex));
    printf("%12d/%7d", int(t.udTxPathEn), int(t.udRxPathEn));
    printf("%12d/%7d", int(t.udTxCfgEn), int(t.udRxCfgEn));
    // Mode 1 pairs offsets 0 and 1, and mode 2 pairs offsets 2 and 3. So mode 2 at offset 1 prints
    // 1X, and since in_2x is false it falls through to the CPRI/Ethernet name.
    bool outsidePair = (t.udPortMode == 1 && off >= 2) || (t.udPortMode == 2 && off <= 1);
    printf("%12s", outsidePair ? "1X" : kPortModeName[t.udPortMode]);
    printf("%12s", kFecName[t.udFecMode]);
    // Mode 4 shows the 4X speed, a lane inside a 2-lane pair shows a fixed 100G, and every other
    // lane shows its CPRI/Ethernet mode name.
    if (t.udPortMode == 4) {
        PCS_RANGE_CHECK(t.ud4xSpeed, 4u);
        printf("%12s", kSpeed4xName[t.ud4xSpeed]);
    } else if (in_2x(t.udPortMode, off)) {
        printf("        100G");
    } else {
        PCS_RANGE_CHECK(t.udCpriEthMode, 8u);
        printf("%12s", kCpriEthName[t.udCpriEthMode]);
    }
    printf("%12d", int(t.udLocalLoop));
    printf("%6d", int(t.udLlLoop));
    printf("%6d", int(t.udGearLoop));
    printf("%6d", int(t.udRemoteLoop));
    printf("    0x%8x\n", t.udLinkStatus);
    return 0;
}

int32_t RdlPcsLaneLinkStatusShow(uint64_t uddBaseVirAddr, uint32_t udPcsLaneIndex)
{
    uint32_t value = 0;
    PCS_CALL(RdlPcsLaneLinkStatusRegGet(uddBaseVirAddr, udPcsLaneIndex >> 2, udPcsLaneIndex & 3, &value));
    printf("LaneIndex:%u,LinkStatus:0x%x\n", udPcsLaneIndex, value);
    for (uint32_t bit = 0; bit < 32; ++bit)
        printf("%-40s:%d\n", kLinkBitName[bit], int(bit_of(value, bit)));
    return 0;
}

int32_t RdlPcsLaneSdsStatusShow(uint64_t uddBaseVirAddr, uint32_t udEcpcsId)
{
    uint32_t regs[3] = {};
    PCS_CALL(RdlPcsLaneSdsStatusActRegGet(uddBaseVirAddr, udEcpcsId, &regs[0]));
    PCS_CALL(RdlPcsLaneSdsStatusHighRegGet(uddBaseVirAddr, udEcpcsId, &regs[1]));
    PCS_CALL(RdlPcsLaneSdsStatusLowRegGet(uddBaseVirAddr, udEcpcsId, &regs[2]));
    printf("udEcpcsId:%u,SdsStatus Active:0x%x, Latch High:0x%x, Latch Low:0x%x\n", udEcpcsId, regs[0], regs[1],
           regs[2]);
    // A quad's four lanes are numbered from udEcpcsId*4, and lane j's bit k is bit k+8*j. So for
    // quad 1, the cdr lock of lane 6 is bit 17.
    uint32_t first = udEcpcsId * 4;
    printf("                            Lane%-16u Lane%-16u Lane%-16u Lane%-16u\n", first, first + 1, first + 2,
           first + 3);
    for (int group = 0; group < 3; ++group)
        for (uint32_t k = 0; k < 6; ++k)
            printf("%-30s %-20d%-20d%-20d%-20d\n", kSdsBitName[group][k], int(bit_of(regs[group], k)),
                   int(bit_of(regs[group], k + 8)), int(bit_of(regs[group], k + 16)),
                   int(bit_of(regs[group], k + 24)));
    return 0;
}

// Prints the six event bits and the six latched bits of one lane offset; offset 2 reads bits 16 to
// 21, so its codeword error is bit 17. Each event line is followed by a blank line.
int32_t RdlPcsLaneAmpAlarmEventInfoShow(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId)
{
    // The offset picks a byte; one past the word would shift out of it.
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    uint32_t event = 0, latch = 0;
    PCS_CALL(RdlPcsAmpAlarmEventRegGet(uddBaseVirAddr, udEcpcsId, &event));
    PCS_CALL(RdlPcsAmpAlarmEventLatchRegGet(uddBaseVirAddr, udEcpcsId, &latch));
    printf("udEcpcsId:%u,udLaneOffId:%u,AmpAlarmEvent Active:0x%x, Latch High:0x%x\n", udEcpcsId, udLaneOffId, event,
           latch);
    for (uint32_t k = 0; k < 6; ++k)
        printf("%-30s %-20d\n\n", kAmpBitName[0][k], int(bit_of(event, 8 * udLaneOffId + k)));
    for (uint32_t k = 0; k < 6; ++k)
        printf("%-30s %-20d\n", kAmpBitName[1][k], int(bit_of(latch, 8 * udLaneOffId + k)));
    return 0;
}

}
