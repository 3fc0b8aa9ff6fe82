// Test generator runs on a lane, the CPRI mode of a lane, debug registers
// and the register dump (one table of offset ranges per module instance).
#include "hal_pcs_priv.h"

#include "pcs_msg.h"
#include "pub_user.h"
#include "rdl_pcs_test.h"

#include <iterator>

namespace {

const char *const kPcsFile = "pcs/hal_pcs";
// The link wait in HalPcsTestEthLanePktSend makes up to 1000 polls 100 us apart, so it gives up
// after roughly 100 ms plus register access time.
constexpr uint32_t kLinkPolls = 1000;
constexpr uint32_t kLinkPollUs = 100;

// Inclusive byte offsets of a run of 32-bit registers, read every 4 bytes from first to last;
// {0x48, 0x48} reads just one register.
struct dump_range {
    uint32_t first;
    uint32_t last;
};
// One heading plus the first count ranges of a list, dumped for one instance of one module; count
// may be shorter than the list.
struct dump_block {
    uint32_t module;
    uint32_t instance;
    const char *heading;   // printf format taking the instance
    const dump_range *ranges;
    size_t count;
};

const dump_range kM0[] = {{0x000, 0x078}, {0x080, 0x094}, {0x09C, 0x0B8}, {0x0C0, 0x0FC}};
const dump_range kM1[] = {{0x000, 0x070}, {0x1000, 0x1058}};
const dump_range kM2[] = {{0x0, 0xC}};
const dump_range kM3[] = {{0x00, 0x00}, {0x18, 0x20}, {0x2C, 0x34}, {0x48, 0x48}, {0x58, 0x5C}};
const dump_range kM4[] = {{0x00, 0x00}, {0x08, 0x34}};
const dump_range kM5[] = {{0x00, 0x00}, {0x08, 0x20}, {0x28, 0x38}, {0x40, 0x88}};
const dump_range kM6[] = {{0x00, 0x1C}, {0x24, 0x44}};
// Instance 0's list; instances 1 and 3 take its first two ranges, instance 2 its first six.
const dump_range kM7[] = {{0x000, 0x034}, {0x03C, 0x058}, {0x200, 0x204}, {0x20C, 0x218},
                          {0x220, 0x224}, {0x230, 0x244}, {0x400, 0x4C4}};
const dump_range kM8[] = {{0x200, 0x20C}, {0x214, 0x224}};
const dump_range kM9[] = {{0x00, 0x2C}};
const dump_range kM10[] = {{0x00, 0x5C}};

#define DUMP(m, inst, heading, ranges) {m, inst, heading, ranges, std::size(ranges)}
#define DUMP_N(m, inst, heading, ranges, n) {m, inst, heading, ranges, n}

// HalPcsDbgRegDump scans this table in order and prints every entry whose module matches, so a
// module with four instances prints four blocks; module 8 lists only instances 0 and 2.
const dump_block kDump[] = {
    DUMP(0, 0, "------ MODULE_PCS_CRM_4X \n", kM0),
    DUMP(1, 0, "------ MODULE_PCS_TEST \n", kM1),
    DUMP(2, 0, "------ MODULE_QETH_8B10B_RX \n", kM2),
    DUMP(3, 0, "------ MODULE_PCS_CRM_POST4X \n", kM3),
    DUMP(4, 0, "------ MODULE_AM_DECT_4X \n", kM4),
    DUMP(5, 0, "------ MODULE_SL6466_RX %u\n", kM5), DUMP(5, 1, "------ MODULE_SL6466_RX %u\n", kM5),
    DUMP(5, 2, "------ MODULE_SL6466_RX %u\n", kM5), DUMP(5, 3, "------ MODULE_SL6466_RX %u\n", kM5),
    DUMP(6, 0, "------ MODULE_SL6466_TX %u\n", kM6), DUMP(6, 1, "------ MODULE_SL6466_TX %u\n", kM6),
    DUMP(6, 2, "------ MODULE_SL6466_TX %u\n", kM6), DUMP(6, 3, "------ MODULE_SL6466_TX %u\n", kM6),
    DUMP(7, 0, "------ MODULE_RX_ML_RSFEC_CSR %u\n", kM7),
    DUMP_N(7, 1, "------ MODULE_RX_ML_RSFEC_CSR %u\n", kM7, 2),
    DUMP_N(7, 2, "------ MODULE_RX_ML_RSFEC_CSR %u\n", kM7, 6),
    DUMP_N(7, 3, "------ MODULE_RX_ML_RSFEC_CSR %u\n", kM7, 2),
    DUMP(8, 0, "------ MODULE_TX_ML_RSFEC_CSR %u\n", kM8), DUMP(8, 2, "------ MODULE_TX_ML_RSFEC_CSR %u\n", kM8),
    DUMP(9, 0, "------ MODULE_ETH_8B10B_RX %u\n", kM9), DUMP(9, 1, "------ MODULE_ETH_8B10B_RX %u\n", kM9),
    DUMP(9, 2, "------ MODULE_ETH_8B10B_RX %u\n", kM9), DUMP(9, 3, "------ MODULE_ETH_8B10B_RX %u\n", kM9),
    DUMP(10, 0, "------ MODULE_ETH_8B10B_TX %u\n", kM10), DUMP(10, 1, "------ MODULE_ETH_8B10B_TX %u\n", kM10),
    DUMP(10, 2, "------ MODULE_ETH_8B10B_TX %u\n", kM10), DUMP(10, 3, "------ MODULE_ETH_8B10B_TX %u\n", kM10),
};

#undef DUMP
#undef DUMP_N

// Module ids 0 through 10 appear in kDump; HalPcsDbgRegDump refuses any id at or above this.
constexpr uint32_t kDumpModuleNum = 11;

} // namespace


extern "C" {

// Writes the all-zero generator setting, calls HalPcsLaneDisable, clears self reset, enables test
// config and test mode, loads the packet parameters, pulses the path enables, calls
// HalPcsLaneEnable and waits for link. The 1,1,0 generator setting is written only after link is
// seen. A lane that never links returns -1 with test mode still configured and the lane enabled.
int32_t HalPcsTestEthLanePktSend(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udLaneOffId, uint64_t uddData,
                                 uint32_t udPktNum, uint32_t udDataMode)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    (void)RdlPcsGlobalFlagSet(base, quad, 1);
    PCS_CALL(RdlPcsSetTestTxRxPktGen(base, quad, 0, 0, 0));
    uint32_t n = 0;
    // The same n from HalPcsLaneNeedOptNumGet goes to both HalPcsLaneDisable and HalPcsLaneEnable,
    // so the two calls match.
    PCS_CALL(HalPcsLaneNeedOptNumGet(udChipId, udPcsLaneIndex, &n));
    PCS_CALL(HalPcsLaneDisable(udChipId, udPcsLaneIndex, n));
    PCS_CALL(RdlPcsSetSelfResetEn(base, quad, off, 0, 0));
    PCS_CALL(RdlPcsSetTestTxRxCfgEn(base, quad, 1, 1));
    PCS_CALL(RdlPcsSetTestMode(base, quad, 1, off));
    PCS_CALL(RdlPcsSetTestPktDataMode(base, quad, udLaneOffId, uddData, udPktNum, udDataMode));
    // Writing 0,0 before 1,1 gives the path enables a low-to-high change on every run, even when
    // they were already 1.
    PCS_CALL(RdlPcsSetTestTxRxPathEn(base, quad, 0, 0));
    PCS_CALL(RdlPcsSetTestTxRxPathEn(base, quad, 1, 1));
    PCS_CALL(HalPcsLaneEnable(udChipId, udPcsLaneIndex, n));
    for (uint32_t i = 0; i < kLinkPolls; ++i) {
        PubUsDelay(kLinkPollUs);
        uint32_t up = 0;
        PCS_CALL(RdlPcsLaneLinkStatusGet(base, quad, off, &up));
        if (up == 1) {
            PCS_CALL(RdlPcsSetTestTxRxPktGen(base, quad, 1, 1, 0));
            return 0;
        }
    }
    return -1;
}

// If the generator-done flag reads anything other than 1, the 0,0,1 generator setting is written
// before the lane offset leaves test mode. The result is whatever RdlPcsSetTestMode returns.
int32_t HalPcsLaneTestTxModeSwitchToNormal(uint32_t udChipId, uint32_t udPcsLaneIndex)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    (void)RdlPcsGlobalFlagSet(base, quad, 1);
    uint32_t done = 0;
    PCS_CALL(RdlPcsGetTestTxPktGenDone(base, quad, &done));
    // An unbraced if works here because PCS_CALL expands to a single do-while statement.
    if (done != 1)
        PCS_CALL(RdlPcsSetTestTxRxPktGen(base, quad, 0, 0, 1));
    return RdlPcsSetTestMode(base, quad, 0, off);
}

// With udClear equal to 1 the quad's test counters are cleared and nothing is read, so ptInfo may
// be null in that case. Any other value needs ptInfo, and the first failed read returns with
// earlier fields already filled.
int32_t HalPcsLaneTestRxPktInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udClear,
                                   T_PCS_TEST_PKT_INFO *ptInfo)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    (void)off;
    if (udClear == 1)
        return RdlPcsTestCntClear(base, quad);
    PCS_NULL_CHECK(ptInfo);
    PCS_CALL(RdlPcsGetTestRxTotalPktCnt(base, quad, &ptInfo->uddRxTotalPktCnt));
    PCS_CALL(RdlPcsGetTestTxPktGenDone(base, quad, &ptInfo->udIsTxPktGenDone));
    PCS_CALL(RdlPcsGetTestTxOrRxTotalByte(base, quad, 0, &ptInfo->uddTxTotalBytes));
    PCS_CALL(RdlPcsGetTestTxOrRxTotalByte(base, quad, 1, &ptInfo->uddRxTotalBytes));
    PCS_CALL(RdlPcsGetTestTxOrRxGoodPktCnt(base, quad, 0, &ptInfo->uddTxGoodPktCnt));
    PCS_CALL(RdlPcsGetTestTxOrRxGoodPktCnt(base, quad, 1, &ptInfo->uddRxGoodPktCnt));
    PCS_CALL(RdlPcsGetTestPtnPrbs31CheckErrCnt(base, quad, &ptInfo->udPrbs31CheckErrCnt));
    PCS_CALL(RdlPcsGetTestRxAbovebytePktCnt(base, quad, &ptInfo->uddRxAbovebytePktCnt));
    PCS_CALL(RdlPcsGetTestRxErrPktCnt(base, quad, &ptInfo->uddRxErrPktCnt));
    PCS_CALL(RdlPcsGetTestRxGoodByte(base, quad, &ptInfo->uddRxGoodByte));
    PCS_CALL(RdlPcsGetTestRxLess64bytePktCnt(base, quad, &ptInfo->uddRxLess64bytePktCnt));
    PCS_CALL(RdlPcsGetTestRxNormalbytePktCnt(base, quad, &ptInfo->uddRxNormalbytePktCnt));
    PCS_CALL(RdlPcsGetTestRxErr8b10b(base, quad, &ptInfo->udIsRxErr8b10b));
    return 0;
}

// Since t starts zeroed, a successful clear (udClear 1) prints every counter as 0 rather than the
// values from before the clear.
int32_t HalPcsLaneTestRxPktInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udClear)
{
    T_PCS_TEST_PKT_INFO t{};
    PCS_CALL(HalPcsLaneTestRxPktInfoGet(udChipId, udPcsLaneIndex, udClear, &t));
    printf("udIsTxPktGenDone:%u\n\n", t.udIsTxPktGenDone);
    const std::pair<const char *, uint64_t> lines[] = {
        {"uddTxTotalBytes:%llu\n", t.uddTxTotalBytes},
        {"uddTxGoodPktCnt:%llu\n\n", t.uddTxGoodPktCnt},
        {"uddRxTotalBytes:%llu\n", t.uddRxTotalBytes},
        {"uddRxGoodByte:%llu\n", t.uddRxGoodByte},
        {"uddRxTotalPktCnt:%llu\n", t.uddRxTotalPktCnt},
        {"uddRxGoodPktCnt:%llu\n", t.uddRxGoodPktCnt},
        {"uddRxNormalbytePktCnt:%llu\n", t.uddRxNormalbytePktCnt},
        {"uddRxLess64bytePktCnt:%llu\n", t.uddRxLess64bytePktCnt},
        {"uddRxAbovebytePktCnt(len>max len):%llu\n", t.uddRxAbovebytePktCnt},
        {"uddRxErrPktCnt:%llu\n\n", t.uddRxErrPktCnt},
    };
    for (auto [fmt, value] : lines)
        printf(fmt, static_cast<unsigned long long>(value));
    printf("udIsRxErr8b10b:%u\n", t.udIsRxErr8b10b);
    printf("udPrbs31CheckErrCnt:%u\n", t.udPrbs31CheckErrCnt);
    return 0;
}

// Writes 1 only when the quad's port mode is not 4, HalPcsLaneIs2x reports 0, and bit 2 of the
// lane's mode code is set. For example, code 6 gives 1 and code 3 gives 0. Every other case writes
// 0.
int32_t HalPcsLaneEthCpriModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCpri)
{
    PCS_CHIP_CHECK(udChipId);
    PCS_CALL(HalPcsLaneIndexCheck(udChipId, udPcsLaneIndex));
    PCS_NULL_CHECK(pudCpri);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    uint32_t quad = udPcsLaneIndex >> 2, off = udPcsLaneIndex & 3, m = 0, code = 0;
    uint8_t x = 0;
    PCS_CALL(HalPcsPortModeGet(udChipId, quad, &m));
    PCS_CALL(HalPcsLaneIs2x(m, off, &x));
    if (m != 4 && x == 0) {
        PCS_CALL(RdlPcsLaneEthCpriModeGet(base, quad, off, &code));
        if (code & 4) {
            *pudCpri = 1;
            return 0;
        }
    }
    *pudCpri = 0;
    return 0;
}

// The register value itself is returned, so a failed prologue check's -1 comes back as 0xFFFFFFFF,
// the same as a register reading all ones.
uint32_t HalPcsDbgRegRead(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udModuleID, uint32_t udRegOff)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    return RdlPcsDbgRegRead(base, quad, off, udModuleID, udRegOff);
}

int32_t HalPcsDbgRegWrite(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udModuleID, uint32_t udRegOff,
                          uint32_t udRegVal)
{
    HAL_LANE_PROLOGUE(udChipId, udPcsLaneIndex, base);
    PCS_CALL(RdlPcsDbgRegWrite(base, quad, off, udModuleID, udRegOff, udRegVal));
    return 0;
}

// Passes udEcpcsId as the quad and each entry's instance as the lane offset. The title line prints
// before the module id is checked, so an id of 11 or more prints it and then returns -1. Module 7
// instance 1 prints 14 registers from 0x000 to 0x034, then 8 registers from 0x03C to 0x058.
int32_t HalPcsDbgRegDump(uint32_t udChipId, uint32_t udEcpcsId, uint32_t udModuleID)
{
    PCS_CHIP_CHECK(udChipId);
    uint64_t base = 0;
    PCS_CALL(HalPcsRegBaseGet(udChipId, &base));
    printf("Ecpcs%u reg dump:\n", udEcpcsId);
    if (udModuleID >= kDumpModuleNum)
        return -1;
    for (const dump_block &b : kDump) {
        if (b.module != udModuleID)
            continue;
        printf(b.heading, b.instance);
        for (size_t r = 0; r < b.count; ++r)
            for (uint32_t o = b.ranges[r].first; o <= b.ranges[r].last; o += 4)
                printf("0x%03x: 0x%08x\n", o, RdlPcsDbgRegRead(base, udEcpcsId, b.instance, udModuleID, o));
    }
    return 0;
}

// Dumps modules 0 through 8 in order; modules 9 and 10 can be dumped only through
// HalPcsDbgRegDump. Each dump's return code is dropped, so this returns 0 even when the chip id is
// refused.
int32_t HalPcsDbgRegDumpAll(uint32_t udChipId, uint32_t udEcpcsId)
{
    for (uint32_t m = 0; m <= 8; ++m)
        (void)HalPcsDbgRegDump(udChipId, udEcpcsId, m);
    return 0;
}

}
