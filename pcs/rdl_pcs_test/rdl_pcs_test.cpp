// Test block fields. The wide counters are rows of one table (low register,
// high register, width of the high part) read by one body.
#include "rdl_pcs_test.h"

#include "pcs_msg.h"

namespace {

// File tag printed in the null-pointer messages of wide_get and bit0_get, beside the caller's
// function name and line.
const char *const kPcsFile = "pcs/rdl_pcs_test";
constexpr uint32_t kPktHighMask = 0x3FFF;     // 46-bit packet counts
constexpr uint32_t kByteHighMask = 0xFFFFF;   // 52-bit byte counts
// Packet count meaning no limit: when given this value, RdlPcsSetTestPktDataMode leaves the count
// field and bit 8 clear.
constexpr uint32_t kPktNumAll = 0x20000;

// The test block is addressed with lane offset 0. Each register is reached by adding its offset to
// register 0 of the MODULE_PCS_TEST module.
uint64_t test_reg(uint64_t base, uint32_t quad, uint32_t off)
{
    return RdlPcsModuleAddr(base, quad, 0, MODULE_PCS_TEST) + off;
}

// One wide counter: the offsets of its low and high registers and the mask kept from the high
// register. All ten rows are also listed, low and high, in RdlPcsTestCntClear.
struct wide_counter {
    uint32_t low;
    uint32_t high;
    uint32_t mask;
};
const wide_counter kRxTotalPkt = {0x100C, 0x1010, kPktHighMask};
const wide_counter kTxGoodPkt = {0x030, 0x034, kPktHighMask};
const wide_counter kRxGoodPkt = {0x1014, 0x1018, kPktHighMask};
const wide_counter kRxErrPkt = {0x101C, 0x1020, kPktHighMask};
const wide_counter kTxTotalByte = {0x038, 0x03C, kByteHighMask};
const wide_counter kRxTotalByte = {0x1024, 0x1028, kByteHighMask};
const wide_counter kRxGoodByte = {0x102C, 0x1030, kByteHighMask};
const wide_counter kRxLess64 = {0x1034, 0x1038, kPktHighMask};
const wide_counter kRxNormal = {0x103C, 0x1040, kPktHighMask};
const wide_counter kRxAbove = {0x1044, 0x1048, kPktHighMask};

// Low register first, then high.
int32_t wide_get(const char *func, int line, uint64_t base, uint32_t quad, const wide_counter &c, uint64_t *out)
{
    // A null output returns -1 before any register is read.
    if (out == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile);
        return -1;
    }
    // The low word is widened to 64 bits and the masked high word is shifted above it. For low
    // 0xFFFFFFFF and high 0x12345 with the packet mask, high becomes 0x2345 and the count
    // 0x2345FFFFFFFF.
    uint64_t low = RdlPcsReadReg32(test_reg(base, quad, c.low));
    uint64_t high = RdlPcsReadReg32(test_reg(base, quad, c.high)) & c.mask;
    *out = (high << 32) | low;
    return 0;
}

// Reads one test register and keeps the bits of mask: 1 for the single-bit flags, 0xFFFFFFFF for
// the whole PRBS31 error count. A null output returns -1 with no read.
int32_t bit0_get(const char *func, int line, uint64_t base, uint32_t quad, uint32_t off, uint32_t *out, uint32_t mask)
{
    if (out == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile);
        return -1;
    }
    *out = RdlPcsReadReg32(test_reg(base, quad, off)) & mask;
    return 0;
}

} // namespace

// Each use defines one exported getter. Inside it, __func__ is that getter's name and __LINE__ is
// the line of the macro use, so messages name the public entry point.
#define PCS_TEST_WIDE_GET(name, counter)                                                                               \
    int32_t name(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t *puddCount)                                     \
    {                                                                                                                  \
        return wide_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, counter, puddCount);                            \
    }

extern "C" {

int32_t RdlPcsSetTestMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udEnable, uint32_t udLaneOffId)
{
    uint64_t addr = test_reg(uddBaseVirAddr, udEcpcsId, 0x004);
    // Clears bits 0 and 4-5 under the quad's lock, then sets the enable at bit 0 and the lane at
    // bits 4-5, keeping the rest of register 0x004. For example, enable 1 with lane 2 sets 0x21.
    PCS_CALL(RdlPcsRegRmw(udEcpcsId, addr, 0x31, (udEnable & 1) | ((udLaneOffId & 3) << 4)));
    return 0;
}

int32_t RdlPcsSetTestCpriMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udMode)
{
    PCS_RANGE_CHECK(udMode, 16u);
    // Read-modify-write of bits 8-10 of the same register that RdlPcsSetTestMode changes, so
    // neither call undoes the other's field.
    PCS_CALL(RdlPcsRegRmw(udEcpcsId, test_reg(uddBaseVirAddr, udEcpcsId, 0x004), 0x700, udMode << 8));
    return 0;
}

int32_t RdlPcsSetTestPktDataMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint64_t uddData,
                                 uint32_t udPktNum, uint32_t udDataMode)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    PCS_RANGE_CHECK(udPktNum, kPktNumAll + 1);
    // Mode goes at bit 4 and lane in the low bits. A limited count adds the count at bit 12 and
    // sets bit 8, so lane 1, mode 2 and 5 packets give 0x21 | 0x5000 | 0x100 = 0x5121.
    uint32_t ctrl = (udDataMode << 4) | udLaneOffId;
    if (udPktNum != kPktNumAll)
        ctrl |= (udPktNum << 12) | (1u << 8);
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x008), ctrl);
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x00C), static_cast<uint32_t>(uddData));
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x010), static_cast<uint32_t>(uddData >> 32) & 0x3FFF);
    return 0;
}

int32_t RdlPcsSetTestEthPara(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint64_t uddPara1, uint64_t uddPara2,
                             uint32_t udCode)
{
    PCS_RANGE_CHECK(udCode, 16u);
    // Each parameter is split into its low 32 bits and the 16 bits above them. For example,
    // uddPara1 0x000123456789ABCD puts 0x6789ABCD at 0x014 and 0x2345 at 0x018; the code goes
    // last, to 0x024.
    const std::pair<uint32_t, uint32_t> words[] = {
        {0x014, static_cast<uint32_t>(uddPara1)}, {0x018, static_cast<uint32_t>(uddPara1 >> 32) & 0xFFFF},
        {0x01C, static_cast<uint32_t>(uddPara2)}, {0x020, static_cast<uint32_t>(uddPara2 >> 32) & 0xFFFF},
        {0x024, udCode}};
    for (auto [off, value] : words)
        (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, off), value);
    return 0;
}

// The receive control is written to 0x1004 before register 0x028, which takes the transmit start
// at bit 0 and the stop at bit 4.
int32_t RdlPcsSetTestTxRxPktGen(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxStart, uint32_t udRxCtrl,
                                uint32_t udStop)
{
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x1004), udRxCtrl);
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x028), (udStop << 4) | udTxStart);
    return 0;
}

int32_t RdlPcsSetTestRxMaxLen(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLBL)
{
    // Lengths from 1518 to 1600 inclusive are written as given. Any other length prints a message
    // and returns -1 with nothing written.
    if (udLBL < 1518 || udLBL > 1600) {
        printf("[%s] [%d] Param Invalid, udLBL:%u Should be [1518,1600]\n", __func__, __LINE__, udLBL);
        return -1;
    }
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x1008), udLBL);
    return 0;
}

int32_t RdlPcsSetTestPatternType(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLow, uint32_t udTestPtnType,
                                 uint32_t udInitPrbs, uint32_t udSqrPeriod)
{
    PCS_RANGE_CHECK(udTestPtnType, 3u);
    // Seeds are checked only for the type that uses them: at most 0x1FF for type 1, and below
    // 0x80000000 for type 2.
    if ((udTestPtnType == 1 && udInitPrbs > 0x1FF) || (udTestPtnType == 2 && udInitPrbs >= 0x80000000u)) {
        printf("[%s] [%d] Param Invalid, udTestPtnType:%u udInitPrbs:0x%x\n", __func__, __LINE__, udTestPtnType,
               udInitPrbs);
        return -1;
    }
    // The square period is checked for every type, even when a PRBS seed is what gets written.
    if (udSqrPeriod < 4 || udSqrPeriod > 11) {
        printf("[%s] [%d] Param Invalid, udSqrPeriod:%u Should be [4,11]\n", __func__, __LINE__, udSqrPeriod);
        return -1;
    }
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x044), (udTestPtnType << 4) | udLow);
    // One register per type, indexed by the type, so the type check above must keep it below 3.
    // Type 0 writes the period to 0x050, type 1 its seed to 0x048, type 2 its seed to 0x04C.
    const uint32_t offs[3] = {0x050, 0x048, 0x04C};
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, offs[udTestPtnType]),
                           udTestPtnType == 0 ? udSqrPeriod : udInitPrbs);
    return 0;
}

int32_t RdlPcsSetRemoteEfifoThreshold(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udFirst,
                                      uint32_t udSecond, uint32_t udThird)
{
    // Three byte-wide thresholds are packed into 0x054 at bits 0, 8 and 16; for example, 0x10,
    // 0x20 and 0x30 give 0x302010.
    PCS_RANGE_CHECK(udFirst, 256u);
    PCS_RANGE_CHECK(udSecond, 256u);
    PCS_RANGE_CHECK(udThird, 256u);
    (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, 0x054), udFirst | (udSecond << 8) | (udThird << 16));
    return 0;
}

int32_t RdlPcsGetTestTxPktGenDone(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudDone)
{
    return bit0_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, 0x02C, pudDone, 1);
}

int32_t RdlPcsGetTestRxErr8b10b(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudFlag)
{
    return bit0_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, 0x104C, pudFlag, 1);
}

int32_t RdlPcsGetTestPtnPrbs31CheckErrCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudCount)
{
    return bit0_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, 0x1050, pudCount, 0xFFFFFFFFu);
}

PCS_TEST_WIDE_GET(RdlPcsGetTestRxTotalPktCnt, kRxTotalPkt)
PCS_TEST_WIDE_GET(RdlPcsGetTestRxErrPktCnt, kRxErrPkt)
PCS_TEST_WIDE_GET(RdlPcsGetTestRxGoodByte, kRxGoodByte)
PCS_TEST_WIDE_GET(RdlPcsGetTestRxLess64bytePktCnt, kRxLess64)
PCS_TEST_WIDE_GET(RdlPcsGetTestRxNormalbytePktCnt, kRxNormal)
PCS_TEST_WIDE_GET(RdlPcsGetTestRxAbovebytePktCnt, kRxAbove)

int32_t RdlPcsGetTestTxOrRxGoodPktCnt(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udDir,
                                      uint64_t *puddCount)
{
    // A udDir of 0 selects the transmit counter, and any other value the receive one.
    return wide_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udDir == 0 ? kTxGoodPkt : kRxGoodPkt, puddCount);
}

int32_t RdlPcsGetTestTxOrRxTotalByte(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udDir,
                                     uint64_t *puddCount)
{
    return wide_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udDir == 0 ? kTxTotalByte : kRxTotalByte,
                    puddCount);
}

int32_t RdlPcsTestCntClear(uint64_t uddBaseVirAddr, uint32_t udEcpcsId)
{
    // The twenty offsets are the low and high registers of the ten wide counters, each cleared to
    // 0. The PRBS31 error count at 0x1050 and the done flag at 0x02C are not cleared.
    const uint32_t offs[] = {0x100C, 0x1010, 0x038,  0x03C,  0x1024, 0x1028, 0x030,  0x1014, 0x034,  0x1018,
                             0x1044, 0x1048, 0x101C, 0x1020, 0x102C, 0x1030, 0x1034, 0x1038, 0x103C, 0x1040};
    for (uint32_t off : offs)
        (void)RdlPcsWriteReg32(test_reg(uddBaseVirAddr, udEcpcsId, off), 0);
    return 0;
}

}
