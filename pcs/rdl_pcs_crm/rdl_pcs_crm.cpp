// PCS register access and register fields. The fields are one table; each
// named function is a row run through one of the generic bodies below.
#include "rdl_pcs_crm.h"

#include "hal_pcs_base.h"
#include "pcs_msg.h"
#include "port_settings.h"
#include "pub_user.h"
#include "qytool_regs.h"

// Counts every address RdlPcsRegAddrIsOk rejects, zero included; fetch_add gives each concurrent
// caller its own count for the message.
std::atomic<uint32_t> g_udRdlPcsRegAddrErrCnt{0};
// Loaded on every checked read, so it can be switched at run time; when nonzero each read prints
// its physical address and value.
std::atomic<uint32_t> g_udPcsRegPrint{0};

namespace {

const char *const kPcsFile = "pcs/rdl_pcs_crm";
constexpr uint32_t kPcsRegModule = 0;   // "pcsmac"
// A quad's registers start at base + (quad << 21), so quad 3 starts 0x600000 bytes in.
constexpr uint32_t kQuadShift = 21;
// Per-lane modules repeat every 0x4000 bytes, one copy per lane offset.
constexpr uint32_t kLaneStride = 0x4000;
constexpr uint32_t kWhole = 32;
// Time serdes_freq waits between starting and reading a clock count, in microseconds (two
// seconds).
constexpr uint32_t kFreqWaitUs = 2000000;

// Register 0 of each module: quad-wide modules, then per-lane ones.
struct pcs_module {
    // Byte offset of the module from its quad's base.
    uint32_t off;
    // When true, RdlPcsModuleAddr adds lane offset times kLaneStride; when false the lane argument
    // is ignored.
    bool perLane;
};
const pcs_module kModules[MODULE_PCS_NUM] = {
    {0x00000, false}, {0x10000, false}, {0x18000, false}, {0x80000, false}, {0x88000, false},
    {0x20000, true},  {0x22000, true},  {0x30000, true},  {0x32000, true},  {0x40000, true},
    {0x42000, true},  {0x50000, true},  {0x52000, true},
};

// One register field. perLane fields take a lane offset below 4: the
// register moves by regStep and the field by laneStep per lane offset.
struct pcs_field {
    // Index into kModules, so it must be below MODULE_PCS_NUM.
    uint32_t mod;
    uint32_t off;
    // Bytes the register moves per lane offset; 0 for fields that share one register across lanes.
    uint8_t regStep;
    uint8_t shift;
    // Bits the field moves per lane offset; the lane-0 position is shift.
    uint8_t laneStep;
    // Field width in bits; kWhole means the whole register, which fld_set writes without reading
    // first.
    uint8_t width;
    bool perLane;
};

// Each id indexes kFields, so the order here must match the order of that table's rows; P_NUM
// sizes it.
enum pcs_field_id : uint32_t {
    P_PORT_MODE, P_SPEED_4X, P_FEC, P_CPRI, P_TX_PATH, P_RX_PATH, P_TX_CFG, P_RX_CFG, P_LOOP_LOCAL, P_LOOP_LL,
    P_LOOP_REMOTE, P_LOOP_GEAR, P_GEAR_TX, P_GEAR_RX, P_SDS_ACT, P_SDS_LOW, P_SDS_HIGH, P_LINK, P_AMP_MASK,
    P_AMP_EVENT, P_AMP_LATCH, P_INT_STA, P_INT_MASK, P_INT_SOFT_EN, P_INT_SOFT_SET, P_TXGEAR, P_FLOW_TOKEN,
    P_CNT_WINDOW, P_BER_TIMER, P_BR_CORR, P_BR_UNCORR, P_RS_ALIGN, P_RS_CORR, P_RS_UNCORR, P_NOTRS_ALIGN,
    P_NUM
};

// Quad-wide field: no lane movement and no lane check.
#define QUAD_FIELD(mod, off, shift, width) {mod, off, 0, shift, 0, width, false}
#define LANE_FIELD(mod, off, shift, step, width) {mod, off, 0, shift, step, width, true}
// Whole-register field that is lane checked and moves regStep bytes per lane offset.
#define LANE_WORD(mod, off, regStep) {mod, off, regStep, 0, 0, kWhole, true}

const pcs_field kFields[P_NUM] = {
    /* P_PORT_MODE    */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x004, 0, 3),
    /* P_SPEED_4X     */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x004, 4, 2),
    /* P_FEC          */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x008, 0, 8, 2),
    /* P_CPRI         */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x00C, 0, 8, 3),
    /* P_TX_PATH      */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x010, 0, 1, 1),
    /* P_RX_PATH      */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x010, 4, 1, 1),
    /* P_TX_CFG       */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x014, 0, 1, 1),
    /* P_RX_CFG       */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x014, 4, 1, 1),
    /* P_LOOP_LOCAL   */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x018, 0, 1, 1),
    /* P_LOOP_LL      */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x01C, 0, 1, 1),
    /* P_LOOP_REMOTE  */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x020, 0, 1, 1),
    /* P_LOOP_GEAR    */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x024, 0, 1, 1),
    /* P_GEAR_TX      */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x028, 0, 8, 3),
    /* P_GEAR_RX      */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x028, 4, 8, 3),
    /* P_SDS_ACT      */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x040, 0, kWhole),
    /* P_SDS_LOW      */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x044, 0, kWhole),
    /* P_SDS_HIGH     */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x048, 0, kWhole),
    /* P_LINK         */ LANE_WORD(MODULE_PCS_CRM_4X, 0x050, 4),
    /* P_AMP_MASK     */ LANE_FIELD(MODULE_PCS_CRM_4X, 0x0A4, 0, 8, 8),
    /* P_AMP_EVENT    */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x0B4, 0, kWhole),
    /* P_AMP_LATCH    */ QUAD_FIELD(MODULE_PCS_CRM_4X, 0x0B8, 0, kWhole),
    /* P_INT_STA      */ LANE_WORD(MODULE_PCS_CRM_4X, 0x0C0, 4),
    /* P_INT_MASK     */ LANE_WORD(MODULE_PCS_CRM_4X, 0x0D0, 4),
    /* P_INT_SOFT_EN  */ LANE_WORD(MODULE_PCS_CRM_4X, 0x0E0, 4),
    /* P_INT_SOFT_SET */ LANE_WORD(MODULE_PCS_CRM_4X, 0x0F0, 4),
    /* P_TXGEAR       */ LANE_FIELD(MODULE_PCS_CRM_POST4X, 0x01C, 0, 8, 7),
    /* P_FLOW_TOKEN   */ LANE_FIELD(MODULE_PCS_CRM_POST4X, 0x020, 0, 1, 1),
    /* P_CNT_WINDOW   */ QUAD_FIELD(MODULE_PCS_CRM_POST4X, 0x030, 0, kWhole),
    /* P_BER_TIMER    */ LANE_WORD(MODULE_SL6466_RX, 0x01C, 0),
    /* P_BR_CORR      */ LANE_WORD(MODULE_SL6466_RX, 0x054, 0),
    /* P_BR_UNCORR    */ LANE_WORD(MODULE_SL6466_RX, 0x058, 0),
    /* P_RS_ALIGN     */ LANE_WORD(MODULE_RX_ML_RSFEC_CSR, 0x00C, 0),
    /* P_RS_CORR      */ LANE_WORD(MODULE_RX_ML_RSFEC_CSR, 0x014, 0),
    /* P_RS_UNCORR    */ LANE_WORD(MODULE_RX_ML_RSFEC_CSR, 0x018, 0),
    /* P_NOTRS_ALIGN  */ LANE_WORD(MODULE_RX_ML_RSFEC_CSR, 0x400, 0),
};

#undef QUAD_FIELD
#undef LANE_FIELD
#undef LANE_WORD

// Width 32 is handled apart because 1u << 32 is undefined; width 3 gives 0x7.
uint32_t mask_of(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

void range_err(const char *func, int line, uint32_t value, uint32_t bound)
{
    printf(" ID %d <= %d check Err! Fuc:%s,Line:%d,File:%s\n", int(value), int(bound), func, line, kPcsFile);
}

void null_err(const char *func, int line) { printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", func, line, kPcsFile); }

void call_err(const char *func, int line, int32_t ret)
{
    printf("%s Error,Line:%d,Ret:0x%x\n", func, line, static_cast<uint32_t>(ret));
}

// For P_LINK (offset 0x050, regStep 4) lane 2 gives module address + 0x058.
uint64_t field_addr(uint64_t base, uint32_t quad, uint32_t lane, const pcs_field &f)
{
    return RdlPcsModuleAddr(base, quad, lane, f.mod) + f.off + uint64_t(f.regStep) * lane;
}

// For P_FEC (shift 0, laneStep 8) lane 3 gives bit 24, so with width 2 the field is mask 0x3 <<
// 24.
uint32_t field_shift(const pcs_field &f, uint32_t lane) { return f.shift + f.laneStep * lane; }

// Bits outside mask are dropped before the write, so a caller may pass an unmasked value.
int32_t reg_rmw(const char *func, int line, uint32_t quad, uint64_t addr, uint32_t mask, uint32_t bits)
{
    int32_t ret = RdlPcsRegRmw(quad, addr, mask, bits & mask);
    if (ret != 0)
        call_err(func, line, ret);
    return ret;
}

// Only perLane fields check the lane; quad fields are called with lane 0. Narrow fields go through
// a locked read-modify-write, so neighbouring lanes' bits survive.
int32_t fld_set(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, const pcs_field &f,
                uint32_t value)
{
    if (f.perLane && lane >= PCS_LANE_OFF_NUM) {
        range_err(func, line, lane, PCS_LANE_OFF_NUM);
        return -1;
    }
    uint64_t addr = field_addr(base, quad, lane, f);
    if (f.width == kWhole) {
        (void)RdlPcsWriteReg32(addr, value);
        return 0;
    }
    uint32_t shift = field_shift(f, lane);
    // Value bits above the width are cut by the mask in reg_rmw; for P_CPRI lane 1, value 5
    // becomes bits 0x500 under mask 0x700.
    return reg_rmw(func, line, quad, addr, mask_of(f.width) << shift, value << shift);
}

// Reads the field's register, shifts the field down and masks it; for P_FEC lane 2 a register of
// 0x00030000 yields 3.
int32_t fld_get(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, const pcs_field &f,
                uint32_t *out)
{
    if (f.perLane && lane >= PCS_LANE_OFF_NUM) {
        range_err(func, line, lane, PCS_LANE_OFF_NUM);
        return -1;
    }
    if (out == nullptr) {
        null_err(func, line);
        return -1;
    }
    *out = (RdlPcsReadReg32(field_addr(base, quad, lane, f)) >> field_shift(f, lane)) & mask_of(f.width);
    return 0;
}

// Two fields read together (TX and RX of one register).
int32_t fld_get2(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, const pcs_field &a,
                 const pcs_field &b, uint32_t *outA, uint32_t *outB)
{
    // The lane is checked for every pair, since both fields here are per-lane.
    if (lane >= PCS_LANE_OFF_NUM) {
        range_err(func, line, lane, PCS_LANE_OFF_NUM);
        return -1;
    }
    if (outA == nullptr || outB == nullptr) {
        null_err(func, line);
        return -1;
    }
    // Only a's address is computed, so b must lie in the same register; one read keeps the two
    // values from the same instant.
    uint32_t value = RdlPcsReadReg32(field_addr(base, quad, lane, a));
    *outA = (value >> field_shift(a, lane)) & mask_of(a.width);
    *outB = (value >> field_shift(b, lane)) & mask_of(b.width);
    return 0;
}

// Path enables of 1, 2 or 4 lanes: the lane bits of TX (bit l) and RX (bit l + 4).
int32_t path_en(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, uint32_t n, bool withTx,
                uint32_t tx, uint32_t rx)
{
    if (lane >= PCS_LANE_OFF_NUM) {
        range_err(func, line, lane, PCS_LANE_OFF_NUM);
        return -1;
    }
    if (n != 1 && n != 2 && n != 4) {
        printf("[%s] [%d] Param Invalid, udPcsLaneOptNum:%u\n", func, line, n);
        return -1;
    }
    // Two lanes must start at offset 0 or 2 and four lanes at 0, so the lane bits never run past
    // bit 3.
    if ((n == 2 && lane != 0 && lane != 2) || (n == 4 && lane != 0)) {
        printf("[%s] [%d] Param Invalid, udPcsLaneOptNum:%u,udLaneOffId:%u\n", func, line, n, lane);
        return -1;
    }
    // Two lanes from offset 2 give lanes 0xC and RX mask 0xC0; with TX the mask is 0xCC, and tx 1,
    // rx 0 gives bits 0x0C.
    uint32_t lanes = ((1u << n) - 1) << lane;
    uint32_t mask = lanes << 4;
    uint32_t bits = rx & 1 ? mask : 0;
    if (withTx) {
        mask |= lanes;
        bits |= tx & 1 ? lanes : 0;
    }
    // P_TX_PATH has regStep 0, so every lane writes the same register at offset 0x010 of the 4x
    // module.
    return reg_rmw(func, line, quad, field_addr(base, quad, lane, kFields[P_TX_PATH]), mask, bits);
}

// Serdes clock count of one direction over the window the caller wrote.
int32_t serdes_freq(const char *func, int line, uint64_t base, uint32_t quad, uint32_t lane, bool rx,
                    uint64_t *count)
{
    if (lane >= PCS_LANE_OFF_NUM) {
        range_err(func, line, lane, PCS_LANE_OFF_NUM);
        return -1;
    }
    if (count == nullptr) {
        null_err(func, line);
        return -1;
    }
    uint64_t post = RdlPcsModuleAddr(base, quad, lane, MODULE_PCS_CRM_POST4X);
    // The source select in register 0x02C is per direction: RX writes the lane offset into bits
    // 20-23, TX writes lane offset + 8 into bits 16-19.
    int32_t ret = rx ? reg_rmw(func, line, quad, post + 0x02C, 0xFu << 20, lane << 20)
                     : reg_rmw(func, line, quad, post + 0x02C, 0xFu << 16, (lane + 8) << 16);
    if (ret == 0)
        ret = reg_rmw(func, line, quad, post + 0x034, 1, 1);
    if (ret != 0)
        return ret;
    PubUsDelay(kFreqWaitUs);
    uint32_t control = RdlPcsReadReg32(post + 0x034);
    // Bit 4 set means the count has finished; otherwise -1 is returned without reading the count.
    if ((control & 0x10) == 0) {
        printf("[%s] [%d] BIT4 is not 1,the measure is not over! udCntControlVal:%u\n", func, line, control);
        return -1;
    }
    // Read again so the low bits taken below come from a read after the done check.
    control = RdlPcsReadReg32(post + 0x034);
    uint64_t high = RdlPcsReadReg32(post + (rx ? 0x058 : 0x048));
    // The low six bits sit in the control register (bits 24-29 for RX, 16-21 for TX); the high
    // part is a whole register. High 5 and low 3 give 5 * 64 + 3 = 323.
    uint64_t low = (control >> (rx ? 24 : 16)) & 0x3F;
    // Start bit cleared before the result is stored; a failed clear leaves *count unwritten.
    ret = reg_rmw(func, line, quad, post + 0x034, 1, 0);
    if (ret != 0)
        return ret;
    *count = (high << 6) + low;
    return 0;
}

} // namespace

// udModuleID must be below MODULE_PCS_NUM, since kModules is indexed unchecked; the debug entry
// points check it. Quad 1, lane 2, table row 5 (0x20000, per lane) give base + 0x200000 + 0x20000
// + 0x8000.
uint64_t RdlPcsModuleAddr(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID)
{
    // The shift is done and kept in 32 bits before it is added to the base.
    uint64_t quad = uddBaseVirAddr + static_cast<uint32_t>(udEcpcsId << kQuadShift);
    const pcs_module &m = kModules[udModuleID];
    return quad + m.off + (m.perLane ? uint64_t(udLaneOffId) * kLaneStride : 0);
}

// On a rejected address the value stays 0xFFFFFFFF and -1 returns; on a failed tool read the value
// is 0 and the tool's code returns.
int32_t RdlPcsReadReg32Checked(uint64_t uddAddr, uint32_t *pudValue)
{
    *pudValue = 0xFFFFFFFFu;
    if (RdlPcsRegAddrIsOk(uddAddr) != 0)
        return -1;
    uint32_t value = 0;
    int ret = qytool_read_reg(kPcsRegModule, uddAddr, &value);
    *pudValue = ret == 0 ? value : 0;
    // The printed address is turned back from the mapped window to the physical address space.
    if (g_udPcsRegPrint.load() != 0)
        printf("[pcs|read  ] RegAddr %llx, r %x\n",
               static_cast<unsigned long long>(uddAddr - g_tPcsRegBase.uddVirtBase + PCS_PHY_BASE_ADDR), *pudValue);
    return ret;
}

int32_t RdlPcsRegRmw(uint32_t udEcpcsId, uint64_t uddAddr, uint32_t udClear, uint32_t udBits)
{
    // The quad lock is held by this object for the whole read and write, so two read-modify-writes
    // on one quad cannot lose each other's bits.
    auto tQuadLock = PubQuadRegLock(udEcpcsId);
    uint32_t value = 0;
    // A failed read stops the update; the write's result is not checked, so success means only
    // that the read worked.
    int32_t ret = RdlPcsReadReg32Checked(uddAddr, &value);
    if (ret != 0)
        return ret;
    (void)RdlPcsWriteReg32(uddAddr, (value & ~udClear) | udBits);
    return 0;
}

extern "C" {

uint32_t RdlPcsReadReg32(uint64_t uddAddr)
{
    uint32_t value = 0;
    // The error is printed only for a rejected address, the one case that leaves -1 with
    // 0xFFFFFFFF; a failed tool read returns 0 silently.
    if (RdlPcsReadReg32Checked(uddAddr, &value) == -1 && value == 0xFFFFFFFFu)
        PCS_ERR_PRINT(-1);
    return value;
}

int32_t RdlPcsWriteReg32(uint64_t uddAddr, uint32_t udValue)
{
    if (RdlPcsRegAddrIsOk(uddAddr) != 0) {
        PCS_ERR_PRINT(-1);
        return -1;
    }
    return qytool_write_reg(kPcsRegModule, uddAddr, &udValue);
}

// A register is accepted only when all four of its bytes lie in the window.
int32_t RdlPcsRegAddrIsOk(uint64_t uddPcsRegAddr)
{
    // With base 0x1000 and size 0x100, 0x10FC passes (0xFC <= 0xFC) and 0x10FD fails; size >= 4
    // keeps size - 4 from wrapping.
    if (uddPcsRegAddr != 0) {
        uint64_t base = g_tPcsRegBase.uddVirtBase;
        uint64_t size = g_tPcsRegBase.udSize;
        if (uddPcsRegAddr >= base && size >= 4 && uddPcsRegAddr - base <= size - 4)
            return 0;
    }
    uint32_t count = g_udRdlPcsRegAddrErrCnt.fetch_add(1) + 1;
    printf("[%s] [%d] Param Invalid, uddPcsRegAddr:0x%llx err!,g_udRdlPcsRegAddrErrCnt:%u\n", __func__, __LINE__,
           static_cast<unsigned long long>(uddPcsRegAddr), count);
    // A zero address is counted and printed but does not dump the window.
    if (uddPcsRegAddr != 0)
        RdlPcsRegInfoShow();
    return -1;
}

// The chip id printed is always 0, matching RdlPcsChipIdGet.
int32_t RdlPcsRegInfoShow(void)
{
    printf("ChipID:%u,PcsRegBaseAddr:0x%llx,PcsRegSize:0x%x\n", 0u,
           static_cast<unsigned long long>(g_tPcsRegBase.uddVirtBase), g_tPcsRegBase.udSize);
    return 0;
}

int32_t RdlPcsChipIdGet(uint64_t uddBaseVirAddr, uint32_t *pudChipId)
{
    PCS_NULL_CHECK(pudChipId);
    // Only the one mapped base is accepted, and it always maps to chip 0.
    if (g_tPcsRegBase.uddVirtBase != uddBaseVirAddr) {
        printf("[%s] [%d] Param Invalid, uddBaseVirAddr:0x%llx don't match any Chip\n", __func__, __LINE__,
               static_cast<unsigned long long>(uddBaseVirAddr));
        return -1;
    }
    *pudChipId = 0;
    return 0;
}

int32_t RdlPcsGlobalFlagSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udEnable)
{
    uint32_t value = udEnable != 0 ? PCS_GLOBAL_FLAG_VALUE : 0;
    uint64_t quad = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X);
    // Offsets are from the 4x module's lane-0 address; every write's result is ignored and 0 is
    // returned.
    const uint32_t offsets[] = {0x0, 0x80000, 0x10000, 0x11000};
    for (uint32_t off : offsets)
        (void)RdlPcsWriteReg32(quad + off, value);
    return 0;
}

uint32_t RdlPcsDbgRegRead(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID,
                          uint32_t udRegOff)
{
    // Returns 0 for a bad module, which a caller cannot tell from a register that reads 0.
    if (udModuleID >= MODULE_PCS_NUM) {
        printf("udModuleID %u error\n", udModuleID);
        return 0;
    }
    return RdlPcsReadReg32(RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, udLaneOffId, udModuleID) + udRegOff);
}

int32_t RdlPcsDbgRegWrite(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udModuleID,
                          uint32_t udRegOff, uint32_t udRegVal)
{
    if (udModuleID >= MODULE_PCS_NUM) {
        printf("udModuleID %u error\n", udModuleID);
        return -1;
    }
    (void)RdlPcsWriteReg32(RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, udLaneOffId, udModuleID) + udRegOff, udRegVal);
    return 0;
}

// Each macro use below defines one extern "C" accessor; the QUAD forms pass lane 0, the LANE forms
// pass the caller's lane to fld_get or fld_set.
#define PCS_QUAD_GET(name, fld)                                                                                        \
    int32_t name(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t *pudValue)                                      \
    {                                                                                                                  \
        return fld_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, 0, kFields[fld], pudValue);                      \
    }
#define PCS_QUAD_SET(name, fld)                                                                                        \
    int32_t name(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udValue)                                        \
    {                                                                                                                  \
        return fld_set(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, 0, kFields[fld], udValue);                       \
    }
#define PCS_LANE_GET(name, fld)                                                                                        \
    int32_t name(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue)                \
    {                                                                                                                  \
        return fld_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[fld], pudValue);            \
    }
#define PCS_LANE_SET(name, fld)                                                                                        \
    int32_t name(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udValue)                  \
    {                                                                                                                  \
        return fld_set(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[fld], udValue);             \
    }

// RdlPcsGetPortMode and RdlPcsLanePortModeGet read the same field. RdlPcsIntStaClr writes its
// value as a whole word to the status register with no read.
PCS_QUAD_GET(RdlPcsGetPortMode, P_PORT_MODE)
PCS_QUAD_GET(RdlPcsLanePortModeGet, P_PORT_MODE)
PCS_QUAD_GET(RdlPcsLane4xSpeedGet, P_SPEED_4X)
PCS_LANE_SET(RdlPcsLaneFecModeSet, P_FEC)
PCS_LANE_GET(RdlPcsLaneFecModeGet, P_FEC)
PCS_LANE_SET(RdlPcsSetCpriEthMod, P_CPRI)
PCS_LANE_GET(RdlPcsLaneEthCpriModeGet, P_CPRI)
PCS_LANE_GET(RdlPcsLaneLocalLoopGet, P_LOOP_LOCAL)
PCS_LANE_GET(RdlPcsLaneLlLoopGet, P_LOOP_LL)
PCS_LANE_GET(RdlPcsLaneRemoteLoopGet, P_LOOP_REMOTE)
PCS_LANE_GET(RdlPcsLaneGearLoopGet, P_LOOP_GEAR)
PCS_QUAD_GET(RdlPcsLaneSdsStatusActRegGet, P_SDS_ACT)
PCS_QUAD_GET(RdlPcsLaneSdsStatusLowRegGet, P_SDS_LOW)
PCS_QUAD_GET(RdlPcsLaneSdsStatusHighRegGet, P_SDS_HIGH)
PCS_LANE_GET(RdlPcsLaneLinkStatusRegGet, P_LINK)
PCS_LANE_SET(RdlPcsAmpAlarmMaskSet, P_AMP_MASK)
PCS_QUAD_GET(RdlPcsAmpAlarmEventRegGet, P_AMP_EVENT)
PCS_QUAD_GET(RdlPcsAmpAlarmEventLatchRegGet, P_AMP_LATCH)
PCS_LANE_GET(RdlPcsIntStaGet, P_INT_STA)
PCS_LANE_SET(RdlPcsIntStaClr, P_INT_STA)
PCS_LANE_SET(RdlPcsIntMaskSet, P_INT_MASK)
PCS_LANE_GET(RdlPcsIntMaskGet, P_INT_MASK)
PCS_LANE_SET(RdlPcsIntSoftEn, P_INT_SOFT_EN)
PCS_LANE_SET(RdlPcsIntSoftSet, P_INT_SOFT_SET)
PCS_LANE_SET(RdlPcsSetTxgearRleft, P_TXGEAR)
PCS_LANE_SET(RdlPcsSetFlowTokenEn, P_FLOW_TOKEN)
PCS_QUAD_SET(RdlPcsLaneCntWindowSet, P_CNT_WINDOW)
PCS_LANE_SET(RdlPcsLaneRxBerTimerSet, P_BER_TIMER)
PCS_LANE_GET(RdlPcsLaneRxBrFecCorrectedCntGet, P_BR_CORR)
PCS_LANE_GET(RdlPcsLaneRxBrFecUnCorrectedCntGet, P_BR_UNCORR)
PCS_LANE_GET(RdlPcsLaneRxRsFecAlignStatusGet, P_RS_ALIGN)
PCS_LANE_GET(RdlPcsLaneRxRsFecCorrectedCntGet, P_RS_CORR)
PCS_LANE_GET(RdlPcsLaneRxRsFecUnCorrectedCntGet, P_RS_UNCORR)
PCS_LANE_GET(RdlPcsLaneRxNotRsFecAlignStatusGet, P_NOTRS_ALIGN)

int32_t RdlPcsSetPortMode(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udPortMode, uint32_t ud4xSpeed)
{
    // The whole register at 0x004 is written, so its other bits become 0; the inputs are not
    // masked, so a port mode above 7 reaches bit 3 and up.
    uint64_t addr = field_addr(uddBaseVirAddr, udEcpcsId, 0, kFields[P_PORT_MODE]);
    (void)RdlPcsWriteReg32(addr, (ud4xSpeed << 4) | udPortMode);
    return 0;
}

int32_t RdlPcsSetTxRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                            uint32_t udPcsLaneOptNum, uint32_t udTxEn, uint32_t udRxEn)
{
    // TX bits are lane bits 0-3 and RX bits 4-7 of register 0x010.
    return path_en(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, udPcsLaneOptNum, true, udTxEn, udRxEn);
}

int32_t RdlPcsSetRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udPcsLaneOptNum,
                          uint32_t udRxEn)
{
    // RX only, so the TX bits keep their current value.
    return path_en(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, udPcsLaneOptNum, false, 0, udRxEn);
}

int32_t RdlPcsLanePathEnGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxEn,
                            uint32_t *pudRxEn)
{
    // TX is bit l and RX bit l + 4 of one register, read in one access.
    return fld_get2(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[P_TX_PATH],
                    kFields[P_RX_PATH], pudTxEn, pudRxEn);
}

int32_t RdlPcsSetTxRxCfgEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udTxEn,
                           uint32_t udRxEn)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    // Lane 2 gives mask 0x44; tx 1 and rx 0 give bits 0x04.
    uint32_t mask = (1u << udLaneOffId) | (1u << (udLaneOffId + 4));
    uint32_t bits = ((udTxEn & 1) << udLaneOffId) | ((udRxEn & 1) << (udLaneOffId + 4));
    uint64_t addr = field_addr(uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[P_TX_CFG]);
    return reg_rmw(__func__, __LINE__, udEcpcsId, addr, mask, bits);
}

int32_t RdlPcsTxRxCfgEnGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxEn,
                           uint32_t *pudRxEn)
{
    return fld_get2(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[P_TX_CFG], kFields[P_RX_CFG],
                    pudTxEn, pudRxEn);
}

int32_t RdlPcsLaneLoopBackSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMode)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    PCS_RANGE_CHECK(udMode, 5u);
    // Cleared in the order local, LL, pre-gearbox, remote; mode m's register by index.
    const pcs_field_id clearOrder[] = {P_LOOP_LOCAL, P_LOOP_LL, P_LOOP_GEAR, P_LOOP_REMOTE};
    const pcs_field_id byMode[] = {P_LOOP_LOCAL, P_LOOP_LL, P_LOOP_GEAR, P_LOOP_REMOTE};
    // All four registers are cleared before one is set, so after success at most one loopback is
    // on; mode 0 leaves all four cleared.
    for (pcs_field_id id : clearOrder)
        PCS_CALL(fld_set(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[id], 0));
    if (udMode != 0)
        PCS_CALL(fld_set(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[byMode[udMode - 1]], 1));
    return 0;
}

int32_t RdlPcsLaneLoopBackGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudMode)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    PCS_NULL_CHECK(pudMode);
    // The first set bit in the order local, pre-gearbox, LL, remote names the mode.
    const std::pair<pcs_field_id, uint32_t> order[] = {
        {P_LOOP_LOCAL, 1}, {P_LOOP_GEAR, 3}, {P_LOOP_LL, 2}, {P_LOOP_REMOTE, 4}};
    uint32_t mode = 0;
    // All four bits are read, but when more than one is set the first in this order decides the
    // mode.
    for (auto [id, m] : order) {
        uint32_t bit = 0;
        PCS_CALL(fld_get(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[id], &bit));
        if (bit != 0 && mode == 0)
            mode = m;
    }
    *pudMode = mode;
    return 0;
}

int32_t RdlPcsGearfifoWidthSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udCode)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    uint32_t shift = 8 * udLaneOffId;
    uint64_t addr = field_addr(uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[P_GEAR_TX]);
    // The same 3-bit code goes to TX (bits 8l to 8l+2) and RX (bits 8l+4 to 8l+6); lane 1 with
    // code 5 gives mask 0x7700 and bits 0x5500.
    return reg_rmw(__func__, __LINE__, udEcpcsId, addr, 0x77u << shift, (((udCode & 7) << 4) | (udCode & 7)) << shift);
}

int32_t RdlPcsGearfifoWidthGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudTxCode,
                               uint32_t *pudRxCode)
{
    return fld_get2(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, kFields[P_GEAR_TX],
                    kFields[P_GEAR_RX], pudTxCode, pudRxCode);
}

int32_t RdlPcsSetTestTxRxPathEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxEn, uint32_t udRxEn)
{
    // TX enable is bit 0 and RX bit 4 of register 0x030; the read-modify-write result is dropped
    // and 0 is returned.
    uint64_t addr = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X) + 0x030;
    (void)reg_rmw(__func__, __LINE__, udEcpcsId, addr, 0x11, (udTxEn & 1) | ((udRxEn & 1) << 4));
    return 0;
}

int32_t RdlPcsSetTestTxRxCfgEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udTxEn, uint32_t udRxEn)
{
    // Same layout as the test path enables, at register 0x034.
    uint64_t addr = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X) + 0x034;
    (void)reg_rmw(__func__, __LINE__, udEcpcsId, addr, 0x11, (udTxEn & 1) | ((udRxEn & 1) << 4));
    return 0;
}

// The lane offset picks a byte of the register, so it is checked like
// every other lane offset rather than shifting past the word.
int32_t RdlPcsLaneSdsStatusActInfoGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                      T_PCS_SDS_STATUS_INFO *ptInfo)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    PCS_NULL_CHECK(ptInfo);
    // Lane 2 takes bits 16-23 of the register; bits 0-5 of that byte fill the six flags in the
    // order listed, and bits 6-7 are unused.
    uint32_t byte = (RdlPcsReadReg32(field_addr(uddBaseVirAddr, udEcpcsId, 0, kFields[P_SDS_ACT])) >>
                     (8 * udLaneOffId)) & 0xFF;
    uint32_t *flags[] = {&ptInfo->udPllLock, &ptInfo->udCdrLock, &ptInfo->udSignalDetect,
                         &ptInfo->udTxReady, &ptInfo->udRxReady, &ptInfo->udSignalOk};
    for (uint32_t bit = 0; bit < 6; ++bit)
        *flags[bit] = (byte >> bit) & 1;
    return 0;
}

int32_t RdlPcsLaneLinkStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudUp)
{
    PCS_NULL_CHECK(pudUp);
    uint32_t value = 0;
    PCS_CALL(RdlPcsLaneLinkStatusRegGet(uddBaseVirAddr, udEcpcsId, udLaneOffId, &value));   // latched value
    // The second read gives the current value; the lane counts as up only when the whole word
    // equals 3.
    PCS_CALL(RdlPcsLaneLinkStatusRegGet(uddBaseVirAddr, udEcpcsId, udLaneOffId, &value));
    *pudUp = value == 3 ? 1 : 0;
    return 0;
}

int32_t RdlPcsSetSelfResetMask(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udMaskA,
                               uint32_t udMaskB)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    uint32_t l = udLaneOffId;
    // The six bits run every 4 bits from l + 8; the mask covers all six, so each call rewrites all
    // of this lane's bits.
    uint32_t mask = 0x111111u << (l + 8);   // bits l+8, l+12, ..., l+28
    // Mask A bits 0, 1, 2 go to l+8, l+24, l+28; mask B bit 0 goes to both l+12 and l+16, and bit
    // 1 to l+20.
    uint32_t bits = ((udMaskA & 1) << (l + 8)) | (((udMaskA >> 1) & 1) << (l + 24)) |
                    (((udMaskA >> 2) & 1) << (l + 28)) | ((udMaskB & 1) << (l + 12)) | ((udMaskB & 1) << (l + 16)) |
                    (((udMaskB >> 1) & 1) << (l + 20));
    uint64_t addr = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X) + 0x090;
    PCS_CALL(reg_rmw(__func__, __LINE__, udEcpcsId, addr, mask, bits));
    (void)RdlPcsReadReg32(addr);   // the hardware wants the mask read back once
    return 0;
}

int32_t RdlPcsSetSelfResetEn(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udFirst,
                             uint32_t udSecond)
{
    PCS_RANGE_CHECK(udLaneOffId, PCS_LANE_OFF_NUM);
    uint32_t l = udLaneOffId;
    uint64_t addr = RdlPcsModuleAddr(uddBaseVirAddr, udEcpcsId, 0, MODULE_PCS_CRM_4X) + 0x094;
    // udFirst goes to bit l + 16 and udSecond to bit l + 12 of register 0x094; only these two bits
    // of the lane change.
    return reg_rmw(__func__, __LINE__, udEcpcsId, addr, (1u << (l + 16)) | (1u << (l + 12)),
                   ((udFirst & 1) << (l + 16)) | ((udSecond & 1) << (l + 12)));
}

int32_t RdlPcsEthLaneRxSerdesFreqGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint64_t *puddCount)
{
    // The measurement takes about two seconds because serdes_freq waits kFreqWaitUs before
    // reading.
    return serdes_freq(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, true, puddCount);
}

int32_t RdlPcsEthLaneTxSerdesFreqGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint64_t *puddCount)
{
    return serdes_freq(__func__, __LINE__, uddBaseVirAddr, udEcpcsId, udLaneOffId, false, puddCount);
}

}
