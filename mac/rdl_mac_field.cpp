// The register fields of one MAC block, as one table: each accessor is a row
// and one of three generic bodies (checked read-modify-write, whole-word
// write, masked read). The dump and the shows read through the same rows.
#include "rdl_mac.h"
#include "mac_msg.h"
#include "pub_user.h"

#include <iterator>

namespace {

// Offsets inside one MAC block; reg_addr adds them to the MAC's virtual base. Width kWhole makes a
// setter write the whole word without reading it, and limit kNoLimit turns the setter's range
// check off.
constexpr uint32_t kRegPortCtrl = 0x040;
constexpr uint32_t kRegPortEn = 0x044;
constexpr uint32_t kRegFrameLen = 0x054;
constexpr uint32_t kReg1588Ctrl = 0x0C0;
constexpr uint32_t kRegRxDelay = 0x0D0;
constexpr uint32_t kRegTxDelay = 0x0D4;
constexpr uint32_t kRegPauseTime = 0x0E0;
constexpr uint32_t kRegSmacLow = 0x060;
constexpr uint32_t kRegSmacHigh = 0x064;
constexpr uint32_t kWhole = 32;
constexpr uint32_t kNoLimit = 0;

// These strings are never evaluated; parm_err only prints them as the text of a failed check, so
// editing them changes messages only.
const char *const kEnableCheck = "(udCtrlVal != L2SS_ENABLE)&&(udCtrlVal != L2SS_DISABLE)";
const char *const kNullCtrl = "NULL == pudCtrlVal";
const char *const kNullEnable = "NULL == pudEnable";
const char *const kNullCfg = "NULL == pudCfgVal";

// One register field. A field of width 32 is written as the whole word
// without reading it first. A setter refuses values at or above limit
// (0: no check); xshift and cshift place the field in an XMAC or a CMAC.
struct mac_field {
    uint32_t off;
    // One of xshift or cshift is chosen per call by is_cmac. They differ only for the receive and
    // transmit flow-control mode, XON and PFC deadlock rows, which sit one bit lower in a CMAC.
    uint8_t xshift;
    uint8_t cshift;
    // fld_get uses width for its mask as well. In every width-32 row the shift is 0, so a get
    // returns the whole word.
    uint8_t width;
    // The limit is exclusive: EN_BIT rows use 2, so only 0 and 1 pass, and F_MTU uses 16384, so
    // 16383 passes and 16384 is refused.
    uint32_t limit;
    // setCheck is printed only on a range failure. It is null only in rows whose limit is
    // kNoLimit, where that print never happens.
    const char *setCheck;
    const char *getNull;
};

// kFields is indexed by these values, so a row must be inserted at the same position as its id;
// F_NUM sizes the array.
enum mac_field_id : uint32_t {
    F_PAUSE_FWD, F_RX_FC_EN, F_TX_FC_EN, F_RCV_FWD_FCS, F_TX_ADD_FCS, F_REPLACE_SMAC, F_ADD_PAD, F_LINK_FAULT,
    F_FAR_LOOP, F_AM_INSERT, F_RX_FC_MODE, F_XON, F_TX_FC_MODE, F_PFC_DL, F_USXGMII,
    F_RST_STATUS, F_TX_EN, F_RX_EN, F_STAT_EN,
    F_MTU, F_MRU, F_TX_IPG, F_PREAMBLE, F_EEE_EN, F_EEE_SLEEP, F_EEE_WAKE, F_CLK0, F_CLK1,
    F_1588_TX_EN, F_1588_RX_EN, F_1588_TX_SIGN, F_1588_RX_SIGN, F_1588_TX_AM, F_1588_RX_AM, F_1588_AM_DIV,
    F_RX_DELAY, F_RX_DELAY_INT, F_RX_DELAY_FRG, F_TX_DELAY, F_TX_DELAY_INT, F_TX_DELAY_FRG,
    F_PTP_AM_OFF, F_PAUSE_THR, F_DL_ENTER, F_DL_EXIT, F_DELAY_CLR,
    F_NUM
};

// EN_BIT is one bit with limit 2 and the enable check text. PLAIN is a whole word at bit 0 with no
// range check, written without a read.
#define EN_BIT(off, xs, cs, nul) {off, xs, cs, 1, 2, kEnableCheck, nul}
#define PLAIN(off, nul) {off, 0, 0, kWhole, kNoLimit, nullptr, nul}

// F_MTU and F_MRU share offset 0x054, at bits 0 and 16 with 14 bits each. F_RX_DELAY covers bits 0
// to 15, of which F_RX_DELAY_INT reads bits 4 to 15 and F_RX_DELAY_FRG reads bits 0 to 3; the
// transmit delay rows mirror this. F_TX_IPG, F_PREAMBLE and F_EEE_EN are range-checked but still
// written as whole words. F_RST_STATUS, a 2-bit field, is only read.
const mac_field kFields[F_NUM] = {
    /* F_PAUSE_FWD     */ EN_BIT(kRegPortCtrl, 4, 4, kNullCtrl),
    /* F_RX_FC_EN      */ EN_BIT(kRegPortCtrl, 5, 5, kNullCtrl),
    /* F_TX_FC_EN      */ EN_BIT(kRegPortCtrl, 6, 6, kNullCtrl),
    /* F_RCV_FWD_FCS   */ EN_BIT(kRegPortCtrl, 7, 7, kNullCtrl),
    /* F_TX_ADD_FCS    */ EN_BIT(kRegPortCtrl, 8, 8, kNullCtrl),
    /* F_REPLACE_SMAC  */ EN_BIT(kRegPortCtrl, 9, 9, kNullCtrl),
    /* F_ADD_PAD       */ EN_BIT(kRegPortCtrl, 10, 10, kNullCtrl),
    /* F_LINK_FAULT    */ EN_BIT(kRegPortCtrl, 11, 11, kNullEnable),
    /* F_FAR_LOOP      */ EN_BIT(kRegPortCtrl, 12, 12, kNullCtrl),
    /* F_AM_INSERT     */ EN_BIT(kRegPortCtrl, 13, 13, kNullCtrl),
    /* F_RX_FC_MODE    */ EN_BIT(kRegPortCtrl, 16, 15, kNullCtrl),
    /* F_XON           */ EN_BIT(kRegPortCtrl, 17, 16, kNullEnable),
    /* F_TX_FC_MODE    */ EN_BIT(kRegPortCtrl, 18, 17, kNullCtrl),
    /* F_PFC_DL        */ EN_BIT(kRegPortCtrl, 19, 18, kNullEnable),
    /* F_USXGMII       */ {kRegPortCtrl, 3, 3, 1, kNoLimit, nullptr, kNullCtrl},
    /* F_RST_STATUS    */ {kRegPortEn, 0, 0, 2, kNoLimit, nullptr, "NULL == pudRstStatus"},
    /* F_TX_EN         */ EN_BIT(kRegPortEn, 2, 2, kNullEnable),
    /* F_RX_EN         */ EN_BIT(kRegPortEn, 3, 3, kNullEnable),
    /* F_STAT_EN       */ EN_BIT(kRegPortEn, 4, 4, kNullEnable),
    /* F_MTU           */ {kRegFrameLen, 0, 0, 14, 1u << 14, "udCfgVal > BITWIDTH14", kNullCfg},
    /* F_MRU           */ {kRegFrameLen, 16, 16, 14, 1u << 14, "udCfgVal > BITWIDTH14", kNullCfg},
    /* F_TX_IPG        */ {0x058, 0, 0, kWhole, 256, "udCfgVal > BITWIDTH8", kNullCfg},
    /* F_PREAMBLE      */ {0x05C, 0, 0, kWhole, 32, "udCfgVal > BITWIDTH5", kNullCfg},
    /* F_EEE_EN        */ {0x080, 0, 0, kWhole, 2, kEnableCheck, kNullCtrl},
    /* F_EEE_SLEEP     */ PLAIN(0x090, kNullCfg),
    /* F_EEE_WAKE      */ PLAIN(0x094, kNullCfg),
    /* F_CLK0          */ PLAIN(0x0A0, kNullCfg),
    /* F_CLK1          */ PLAIN(0x0A4, kNullCfg),
    /* F_1588_TX_EN    */ EN_BIT(kReg1588Ctrl, 0, 0, kNullCtrl),
    /* F_1588_RX_EN    */ EN_BIT(kReg1588Ctrl, 1, 1, kNullCtrl),
    /* F_1588_TX_SIGN  */ EN_BIT(kReg1588Ctrl, 2, 2, kNullCtrl),
    /* F_1588_RX_SIGN  */ EN_BIT(kReg1588Ctrl, 3, 3, kNullCtrl),
    /* F_1588_TX_AM    */ {kReg1588Ctrl, 4, 4, 2, 4, "e_RDL_1588_TS_AM_SFD < udCtrlVal", kNullCtrl},
    /* F_1588_RX_AM    */ {kReg1588Ctrl, 6, 6, 2, 4, "e_RDL_1588_TS_AM_SFD < udCtrlVal", kNullCtrl},
    /* F_1588_AM_DIV   */ {kReg1588Ctrl, 8, 8, 2, 4, "0x3 < udCtrlVal", kNullCtrl},
    /* F_RX_DELAY      */ {kRegRxDelay, 0, 0, 16, 0xFFFF, "udCtrlVal >= BITWIDTH16", kNullCtrl},
    /* F_RX_DELAY_INT  */ {kRegRxDelay, 4, 4, 12, kNoLimit, nullptr, kNullCtrl},
    /* F_RX_DELAY_FRG  */ {kRegRxDelay, 0, 0, 4, kNoLimit, nullptr, kNullCtrl},
    /* F_TX_DELAY      */ {kRegTxDelay, 0, 0, 16, 0xFFFF, "udCtrlVal >= BITWIDTH16", kNullCtrl},
    /* F_TX_DELAY_INT  */ {kRegTxDelay, 4, 4, 12, kNoLimit, nullptr, kNullCtrl},
    /* F_TX_DELAY_FRG  */ {kRegTxDelay, 0, 0, 4, kNoLimit, nullptr, kNullCtrl},
    /* F_PTP_AM_OFF    */ PLAIN(0x0D8, kNullCtrl),
    /* F_PAUSE_THR     */ {0x0F0, 0, 0, 16, 0x10000, "udCfgVal > BITWIDTH16", kNullCfg},
    /* F_DL_ENTER      */ PLAIN(0x0F4, kNullCfg),
    /* F_DL_EXIT       */ PLAIN(0x0F8, kNullCfg),
    /* F_DELAY_CLR     */ PLAIN(0x110, kNullCfg),
};

#undef EN_BIT
#undef PLAIN

// The offsets the register dump prints, in order.
const uint32_t kDumpOffsets[] = {0x000, 0x008, 0x00C, 0x010, 0x014, 0x018, 0x01C, 0x040, 0x044,
                                 0x050, 0x054, 0x058, 0x05C, 0x060, 0x064, 0x080, 0x090, 0x094,
                                 0x0A0, 0x0A4, 0x0C0, 0x0D0, 0x0D4, 0x0D8, 0x0E0, 0x0E4, 0x0E8,
                                 0x0EC, 0x0F0, 0x0F4, 0x0F8, 0x100, 0x104, 0x108, 0x10C, 0x110};

// Ids at or above RDL_XMAC_ID_NUM_MAX are CMACs. This choice selects cshift and the CMAC speed and
// FEC encodings.
bool is_cmac(uint32_t udRdlMacId) { return udRdlMacId >= RDL_XMAC_ID_NUM_MAX; }

// Width 32 is handled apart because shifting 1u by 32 is undefined in C++. For example, width 14
// gives 0x3FFF.
uint32_t field_mask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

void parm_err(const char *func, int line, const char *text)
{
    printf("[%s-%d] Parm Check Error, [%s]\n", func, line, text);
}

// The address is RdlMacVirBaseAddrGet plus the offset; every accessor in this file goes through
// it.
uint64_t reg_addr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udOff)
{
    return RdlMacVirBaseAddrGet(ucChipId, udRdlMacId) + udOff;
}

// Read-modify-write of a field under the lock of the MAC's quad; nothing is
// written when the read failed.
uint32_t field_rmw(const char *func, int line, uint32_t udRdlMacId, uint64_t uddRegAddr, uint32_t udShift,
                   uint32_t udWidth, uint32_t udValue)
{
    // The quad is lane >> 2, so lanes 4 to 7 use quad 1. The returned object lives until the
    // function returns, which covers both the read and the write.
    auto tQuadLock = PubQuadRegLock(RdlMacLaneOf(udRdlMacId) >> 2);
    uint32_t udRegVal = 0;
    int ret = MacReadReg32Checked(uddRegAddr, &udRegVal);
    if (ret != 0) {
        printf("[%s-%d] Func Call Error, [Call %s, Ret:0x%x]\n", func, line,
               "qytool_read_reg(0, uddRegAddr, &udRegVal)", static_cast<uint32_t>(ret));
        return static_cast<uint32_t>(ret);
    }
    // The value is shifted into place and masked, so extra high bits are cut off. For example,
    // shift 14 and width 2 give mask 0xC000, old word 0x0001 with value 3 becomes 0xC001, and
    // value 5 stores 1.
    uint32_t udMask = field_mask(udWidth) << udShift;
    udRegVal = (udRegVal & ~udMask) | ((udValue << udShift) & udMask);
    MAC_WRITE_REG32(uddRegAddr, udRegVal);
    return 0;
}

uint32_t fld_set(const char *func, int line, uint8_t ucChipId, uint32_t udRdlMacId, const mac_field &f,
                 uint32_t udValue)
{
    // Range-check failures print the row's setCheck text and return L2SS_PARM_ERR before any
    // register access.
    if (f.limit != kNoLimit && udValue >= f.limit) {
        parm_err(func, line, f.setCheck);
        return L2SS_PARM_ERR;
    }
    uint64_t uddAddr = reg_addr(ucChipId, udRdlMacId, f.off);
    // A whole-word write takes no lock and reads nothing, so every bit of that word is replaced by
    // udValue.
    if (f.width == kWhole) {
        MAC_WRITE_REG32(uddAddr, udValue);
        return 0;
    }
    // Partial fields go through the locked read-modify-write, using the shift for this MAC's kind.
    return field_rmw(func, line, udRdlMacId, uddAddr, is_cmac(udRdlMacId) ? f.cshift : f.xshift, f.width, udValue);
}

uint32_t fld_get(const char *func, int line, uint8_t ucChipId, uint32_t udRdlMacId, const mac_field &f,
                 uint32_t *pudValue)
{
    // Only the getter's null text is printed here; the register is not read.
    if (pudValue == nullptr) {
        parm_err(func, line, f.getNull);
        return L2SS_PARM_ERR;
    }
    // The read takes no lock, and the field comes back right-aligned. For example, F_MRU on an
    // XMAC with word 0x05DC0040 gives (0x05DC0040 >> 16) & 0x3FFF = 1500.
    uint32_t udRegVal = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, f.off));
    *pudValue = (udRegVal >> (is_cmac(udRdlMacId) ? f.cshift : f.xshift)) & field_mask(f.width);
    return 0;
}

// A priority's pause time: 16 bits in the word of its pair.
mac_field pause_field(uint32_t udPri)
{
    // Two priorities share each word. Priority 0 uses bits 0 to 15 of 0x0E0, priority 1 uses bits
    // 16 to 31 of 0x0E0, and priority 5 uses 0x0E8 with shift 16. The row is built per call and
    // accepts values 0 to 0xFFFF.
    return {kRegPauseTime + 4 * (udPri >> 1), static_cast<uint8_t>(16 * (udPri & 1)),
            static_cast<uint8_t>(16 * (udPri & 1)), 16, 0x10000, "BITWIDTH16 < udCfgVal", kNullCfg};
}

uint32_t delay_get64(const char *func, int line, uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udLowOff,
                     uint64_t *puddTime)
{
    if (puddTime == nullptr) {
        parm_err(func, line, "NULL == puddTime");
        return L2SS_PARM_ERR;
    }
    // The low word is at udLowOff and the high word at udLowOff + 4; they are read as two separate
    // accesses.
    uint64_t uddLow = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, udLowOff));
    uint64_t uddHigh = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, udLowOff + 4));
    *puddTime = (uddHigh << 32) | uddLow;
    return 0;
}

// Indexed by the speed code from RdlMacSpeedGet, with dashes for codes that have no name. The info
// show checks the size before indexing.
const char *const kInfoSpeedName[20] = {" 10M", "100M", "  1G", "2.5G", "10G", "25G", "50G", "5G", "-", "-",
                                        "-",    "-",    "-",    "-",    "-",   "-",   "40G", "100G_4x",
                                        "200G", "100G_2x"};
// Twenty-one entries, so udSpeed % 21 in the PTP show always lands inside the table.
const char *const kPtpSpeedName[21] = {"10M", "100M", "1G", "2.5G", "10G", "25G", "50G", "5G", "--", "--", "--",
                                       "--",  "--",   "--", "--",   "--",  "40G", "100G", "200G", "100Gx2", "--"};
// Indexed by FEC code: the info show checks against e_RDL_MAC_FEC_NUM first, and the PTP show
// masks with 3.
const char *const kFecName[4] = {"--", "BRFEC", "RS528", "RS544"};
// AM timestamp mode names; codes 0 and 1 both print SFD.
const char *const kAmModeName[4] = {"SFD", "SFD", "AM", "AM+SFD"};

void print_rule(int count)
{
    for (int i = 0; i < count; ++i)
        putchar('-');
    putchar('\n');
}

} // namespace

// __func__ and __LINE__ expand inside the generated function, so a failure message names the
// public accessor, such as RdlMacMtuSet.
#define MAC_FIELD_SET(name, fld)                                                                                       \
    uint32_t name(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udValue)                                             \
    {                                                                                                                  \
        return fld_set(__func__, __LINE__, ucChipId, udRdlMacId, kFields[fld], udValue);                               \
    }
#define MAC_FIELD_GET(name, fld)                                                                                       \
    uint32_t name(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudValue)                                           \
    {                                                                                                                  \
        return fld_get(__func__, __LINE__, ucChipId, udRdlMacId, kFields[fld], pudValue);                              \
    }
// Emits the setter and the getter for one row back to back.
#define MAC_FIELD_RW(setName, getName, fld) MAC_FIELD_SET(setName, fld) MAC_FIELD_GET(getName, fld)

extern "C" {

// Each line defines C-linkage accessors over one kFields row. Rows that are only read or only
// written use MAC_FIELD_GET or MAC_FIELD_SET alone.
MAC_FIELD_RW(RdlMacPauseForwardEnableSet, RdlMacPauseForwardEnableGet, F_PAUSE_FWD)
MAC_FIELD_RW(RdlMacRxFlowCtrlEnableSet, RdlMacRxFlowCtrlEnableGet, F_RX_FC_EN)
MAC_FIELD_RW(RdlMacTxFlowCtrlEnableSet, RdlMacTxFlowCtrlEnableGet, F_TX_FC_EN)
MAC_FIELD_RW(RdlMacRcvFwdFcsCtrl, RdlMacRcvFwdFcsGet, F_RCV_FWD_FCS)
MAC_FIELD_RW(RdlMacTxAddFcsCtrl, RdlMacTxAddFcsGet, F_TX_ADD_FCS)
MAC_FIELD_RW(RdlMacReplceSrcMacCtrl, RdlMacReplceSrcMacGet, F_REPLACE_SMAC)
MAC_FIELD_RW(RdlMacAddPadCtrl, RdlMacAddPadGet, F_ADD_PAD)
MAC_FIELD_RW(RdlMacLinkFaultCtrl, RdlMacLinkFaultGet, F_LINK_FAULT)
MAC_FIELD_RW(RdlMacFarLoopBackCtrl, RdlMacFarLoopBackGet, F_FAR_LOOP)
MAC_FIELD_RW(RdlMacAmInsertCtrl, RdlMacAmInsertGet, F_AM_INSERT)
MAC_FIELD_RW(RdlMacRxFlowCtrlModeSel, RdlMacRxFlowCtrlModeGet, F_RX_FC_MODE)
MAC_FIELD_RW(RdlMacXonSendEnableSet, RdlMacXonSendEnableGet, F_XON)
MAC_FIELD_RW(RdlMacTxFlowCtrlModeSel, RdlMacTxFlowCtrlModeGet, F_TX_FC_MODE)
MAC_FIELD_RW(RdlMacPfcDeadlockEnableSet, RdlMacPfcDeadlockEnableGet, F_PFC_DL)
MAC_FIELD_GET(RdlMacRstStatusGet, F_RST_STATUS)
MAC_FIELD_RW(RdlMacTxEnableSet, RdlMacTxEnableGet, F_TX_EN)
MAC_FIELD_RW(RdlMacRcvEnableSet, RdlMacRcvEnableGet, F_RX_EN)
MAC_FIELD_RW(RdlMacStaticEnableSet, RdlMacStaticEnableGet, F_STAT_EN)
MAC_FIELD_RW(RdlMacMtuSet, RdlMacMtuGet, F_MTU)
MAC_FIELD_RW(RdlMacMruSet, RdlMacMruGet, F_MRU)
MAC_FIELD_SET(RdlMacTxIpgSet, F_TX_IPG)
MAC_FIELD_SET(RdlMacTxPreambleLenSet, F_PREAMBLE)
MAC_FIELD_SET(RdlMacEEEEnableSet, F_EEE_EN)
MAC_FIELD_SET(RdlMacEEESleepTimeSet, F_EEE_SLEEP)
MAC_FIELD_SET(RdlMacEEEWakerTimeSet, F_EEE_WAKE)
MAC_FIELD_RW(RdlMac1588TxEnableSet, RdlMac1588TxEnableGet, F_1588_TX_EN)
MAC_FIELD_RW(RdlMac1588RxEnableSet, RdlMac1588RxEnableGet, F_1588_RX_EN)
MAC_FIELD_RW(RdlMac1588TxPathDelaySignSet, RdlMac1588TxPathDelaySignGet, F_1588_TX_SIGN)
MAC_FIELD_RW(RdlMac1588RxPathDelaySignSet, RdlMac1588RxPathDelaySignGet, F_1588_RX_SIGN)
MAC_FIELD_RW(RdlMac1588TxAmTsModeSet, RdlMac1588TxAmTsModeGet, F_1588_TX_AM)
MAC_FIELD_RW(RdlMac1588RxAmTsModeSet, RdlMac1588RxAmTsModeGet, F_1588_RX_AM)
MAC_FIELD_RW(RdlMac1588RxAmCntDivSet, RdlMac1588RxAmCntDivGet, F_1588_AM_DIV)
MAC_FIELD_RW(RdlMacRxPathDelaySet, RdlMacRxPathDelayGet, F_RX_DELAY)
MAC_FIELD_GET(RdlMacRxPathDelayIntGet, F_RX_DELAY_INT)
MAC_FIELD_GET(RdlMacRxPathDelayFrgGet, F_RX_DELAY_FRG)
MAC_FIELD_RW(RdlMacTxPathDelaySet, RdlMacTxPathDelayGet, F_TX_DELAY)
MAC_FIELD_GET(RdlMacTxPathDelayIntGet, F_TX_DELAY_INT)
MAC_FIELD_GET(RdlMacTxPathDelayFrgGet, F_TX_DELAY_FRG)
MAC_FIELD_RW(RdlMacPtpAmOffsetSet, RdlMacPtpAmOffsetGet, F_PTP_AM_OFF)
MAC_FIELD_RW(RdlMacPauseTimeThresholdSet, RdlMacPauseTimeThresholdGet, F_PAUSE_THR)
MAC_FIELD_RW(RdlMacTimeEnterDeadlockSet, RdlMacTimeEnterDeadlockGet, F_DL_ENTER)
MAC_FIELD_RW(RdlMacTimeExitDeadlockSet, RdlMacTimeExitDeadlockGet, F_DL_EXIT)
MAC_FIELD_SET(RdlMacDelayTimeClr, F_DELAY_CLR)

uint32_t RdlMacUsxgmiiSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCtrlVal)
{
    // Any non-zero value becomes 1, because this row has no range check.
    return fld_set(__func__, __LINE__, ucChipId, udRdlMacId, kFields[F_USXGMII], udCtrlVal != 0 ? 1 : 0);
}

uint32_t RdlMacClockCycleSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udFirst, uint32_t udSecond)
{
    // Two whole-word writes, F_CLK0 then F_CLK1; the returned code is the result of the second
    // write only.
    fld_set(__func__, __LINE__, ucChipId, udRdlMacId, kFields[F_CLK0], udFirst);
    return fld_set(__func__, __LINE__, ucChipId, udRdlMacId, kFields[F_CLK1], udSecond);
}

uint32_t RdlMacPauseTimeSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udPri, uint32_t udCfgVal)
{
    // The row comes from pause_field; the priority is not range-checked here.
    return fld_set(__func__, __LINE__, ucChipId, udRdlMacId, pause_field(udPri), udCfgVal);
}

uint32_t RdlMacPauseTimeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udPri, uint32_t *pudCfgVal)
{
    return fld_get(__func__, __LINE__, ucChipId, udRdlMacId, pause_field(udPri), pudCfgVal);
}

// The speed field: three bits of an XMAC; a CMAC keeps code - 16 in two bits.
uint32_t RdlMacSpeedSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udSpeed)
{
    // A CMAC stores udSpeed - e_RDL_MAC_SPEED_40G in bits 0 and 1, and an XMAC stores the code
    // itself in bits 0 to 2. Wider values are cut by the mask, so e_RDL_MAC_SPEED_40G + 2 stores
    // 2.
    uint64_t uddAddr = reg_addr(ucChipId, udRdlMacId, kRegPortCtrl);
    if (is_cmac(udRdlMacId))
        return field_rmw(__func__, __LINE__, udRdlMacId, uddAddr, 0, 2, udSpeed - e_RDL_MAC_SPEED_40G);
    return field_rmw(__func__, __LINE__, udRdlMacId, uddAddr, 0, 3, udSpeed);
}

uint32_t RdlMacSpeedGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudSpeed)
{
    MAC_PARM_CHECK(NULL == pudSpeed);
    // This inverts RdlMacSpeedSet: a CMAC adds e_RDL_MAC_SPEED_40G back to bits 0 and 1.
    uint32_t udRegVal = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, kRegPortCtrl));
    *pudSpeed = is_cmac(udRdlMacId) ? (udRegVal & 3) + e_RDL_MAC_SPEED_40G : udRegVal & 7;
    return 0;
}

uint32_t RdlMacFecModeCtrl(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udFecMode)
{
    MAC_PARM_CHECK(e_RDL_MAC_FEC_NUM <= udFecMode);
    uint64_t uddAddr = reg_addr(ucChipId, udRdlMacId, kRegPortCtrl);
    // An XMAC keeps the 2-bit FEC code directly at bits 14 and 15.
    if (!is_cmac(udRdlMacId))
        return field_rmw(__func__, __LINE__, udRdlMacId, uddAddr, 14, 2, udFecMode);

    // A CMAC has one bit at 14 whose meaning depends on the current speed, so the speed must be
    // set before the FEC mode. At 40G, none stores 0 and BASE-R stores 1. At 100G_4X, none stores
    // 0 and RS528 stores 1. At 100G_2X or 200G, only RS544 is accepted, stored as 0; every other
    // pair is refused.
    uint32_t udSpeed = 0;
    MAC_CALL(RdlMacSpeedGet(ucChipId, udRdlMacId, &udSpeed));
    uint32_t udBit;
    if ((udSpeed == e_RDL_MAC_SPEED_40G || udSpeed == e_RDL_MAC_SPEED_100G_4X) && udFecMode == e_RDL_MAC_FEC_NONE)
        udBit = 0;
    else if ((udSpeed == e_RDL_MAC_SPEED_100G_2X || udSpeed == e_RDL_MAC_SPEED_200G) &&
             udFecMode == e_RDL_MAC_FEC_RS544)
        udBit = 0;
    else if (udSpeed == e_RDL_MAC_SPEED_40G && udFecMode == e_RDL_MAC_FEC_BASER)
        udBit = 1;
    else if (udSpeed == e_RDL_MAC_SPEED_100G_4X && udFecMode == e_RDL_MAC_FEC_RS528)
        udBit = 1;
    else {
        printf("[%s-%d] mac speed %u, fec mode %u, error", __func__, __LINE__, udSpeed, udFecMode);
        return L2SS_PARM_ERR;
    }
    return field_rmw(__func__, __LINE__, udRdlMacId, uddAddr, 14, 1, udBit);
}

uint32_t RdlMacFecModeGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudFecMode)
{
    MAC_PARM_CHECK(NULL == pudFecMode);
    uint32_t udRegVal = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, kRegPortCtrl));
    if (!is_cmac(udRdlMacId)) {
        *pudFecMode = (udRegVal >> 14) & 3;
        return 0;
    }
    // Decoding mirrors the set rules. 100G_2X and 200G report RS544 whatever the bit holds.
    uint32_t udBit = (udRegVal >> 14) & 1;
    switch ((udRegVal & 3) + e_RDL_MAC_SPEED_40G) {
    case e_RDL_MAC_SPEED_40G: *pudFecMode = udBit ? e_RDL_MAC_FEC_BASER : e_RDL_MAC_FEC_NONE; break;
    case e_RDL_MAC_SPEED_100G_4X: *pudFecMode = udBit ? e_RDL_MAC_FEC_RS528 : e_RDL_MAC_FEC_NONE; break;
    default: *pudFecMode = e_RDL_MAC_FEC_RS544; break;
    }
    return 0;
}

uint32_t RdlMacMacAddrSet(uint8_t ucChipId, uint32_t udRdlMacId, const uint8_t *pucAddr)
{
    MAC_PARM_CHECK(pucAddr == NULL);
    // Bytes 0 to 3 go big-endian into the low register, and bytes 4 and 5 into the top half of the
    // high register, whose lower 16 bits are written as 0. For example, 00:11:22:33:44:55 writes
    // 0x00112233 and 0x44550000.
    uint32_t udLow = (uint32_t(pucAddr[0]) << 24) | (uint32_t(pucAddr[1]) << 16) | (uint32_t(pucAddr[2]) << 8) |
                     pucAddr[3];
    uint32_t udHigh = (uint32_t(pucAddr[4]) << 24) | (uint32_t(pucAddr[5]) << 16);
    MAC_WRITE_REG32(reg_addr(ucChipId, udRdlMacId, kRegSmacLow), udLow);
    MAC_WRITE_REG32(reg_addr(ucChipId, udRdlMacId, kRegSmacHigh), udHigh);
    return 0;
}

uint32_t RdlMacMacAddrGet(uint8_t ucChipId, uint32_t udRdlMacId, uint8_t *pucAddr)
{
    MAC_PARM_CHECK(NULL == pucAddr);
    uint32_t udLow = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, kRegSmacLow));
    uint32_t udHigh = MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, kRegSmacHigh));
    // Unpacks in the same byte order that RdlMacMacAddrSet packs.
    for (int i = 0; i < 4; ++i)
        pucAddr[i] = static_cast<uint8_t>(udLow >> (24 - 8 * i));
    pucAddr[4] = static_cast<uint8_t>(udHigh >> 24);
    pucAddr[5] = static_cast<uint8_t>(udHigh >> 16);
    return 0;
}

uint32_t RdlMacDelayTimeMinGet(uint8_t ucChipId, uint32_t udRdlMacId, uint64_t *puddTime)
{
    // The minimum is read from offsets 0x100 and 0x104, and the maximum from 0x108 and 0x10C.
    return delay_get64(__func__, __LINE__, ucChipId, udRdlMacId, 0x100, puddTime);
}

uint32_t RdlMacDelayTimeMaxGet(uint8_t ucChipId, uint32_t udRdlMacId, uint64_t *puddTime)
{
    return delay_get64(__func__, __LINE__, ucChipId, udRdlMacId, 0x108, puddTime);
}

uint32_t RdlMacGetModuId(uint8_t ucChipId, uint32_t udRdlMacId)
{
    return MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, 0x000));
}

uint32_t RdlMacGetModuDate(uint8_t ucChipId, uint32_t udRdlMacId)
{
    return MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, 0x00C));
}

// These raw accessors are also what the interrupt code uses for offsets 0x010 and 0x014.
uint32_t RdlMacRegRead(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udOffset)
{
    return MAC_READ_REG32(reg_addr(ucChipId, udRdlMacId, udOffset));
}

uint32_t RdlMacRegWrite(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udOffset, uint32_t udValue)
{
    MAC_WRITE_REG32(reg_addr(ucChipId, udRdlMacId, udOffset), udValue);
    return 0;
}

// Prints each offset in kDumpOffsets in order through RdlMacRegRead.
uint32_t RdlMacRegDump(uint8_t ucChipId, uint32_t udRdlMacId)
{
    printf("mac%u reg dump:\n", udRdlMacId);
    for (uint32_t udOff : kDumpOffsets)
        printf("0x%03x: 0x%08x\n", udOff, RdlMacRegRead(ucChipId, udRdlMacId, udOff));
    return 0;
}

uint32_t RdlMacDelayTimeShow(uint8_t ucChipId, uint32_t udRdlMacId)
{
    uint64_t uddMin = 0, uddMax = 0;
    (void)RdlMacDelayTimeMinGet(ucChipId, udRdlMacId, &uddMin);
    (void)RdlMacDelayTimeMaxGet(ucChipId, udRdlMacId, &uddMax);
    // The integer part is the bits above 16, and the low 16 bits are divided by 65535. For
    // example, 0x28000 prints about 2.500008.
    printf("Delay Min: 0x%llx(%f)\n", static_cast<unsigned long long>(uddMin),
           double(uddMin >> 16) + double(uddMin & 0xFFFF) / 65535.0);
    printf("Delay Max: 0x%llx(%f)\n", static_cast<unsigned long long>(uddMax),
           double(uddMax >> 16) + double(uddMax & 0xFFFF) / 65535.0);
    return 0;
}

uint32_t RdlMacInfoShow(uint8_t ucChipId)
{
    printf("Type  MacId |\ten(rx,tx)\tspeed\tfec\tloop\tstatic\tcrc(rx,tx)\tadd_pad\tlink_fault\tmru\tmtu\trep_smac"
           "\tsmac\t\trstbit\n");
    print_rule(159);
    for (uint32_t udRdlMacId = 0; udRdlMacId < RDL_MAC_ID_NUM; ++udRdlMacId) {
        if (!RdlIsMacIdValid(ucChipId, udRdlMacId))
            continue;
        uint32_t udRxEn = 0, udTxEn = 0, udStat = 0, udRst = 0, udSpeed = 0, udFec = 0;
        (void)RdlMacRcvEnableGet(ucChipId, udRdlMacId, &udRxEn);
        (void)RdlMacTxEnableGet(ucChipId, udRdlMacId, &udTxEn);
        (void)RdlMacStaticEnableGet(ucChipId, udRdlMacId, &udStat);
        (void)RdlMacRstStatusGet(ucChipId, udRdlMacId, &udRst);
        (void)RdlMacSpeedGet(ucChipId, udRdlMacId, &udSpeed);
        // A failed or out-of-range FEC read skips the row, since the code indexes kFecName.
        if (RdlMacFecModeGet(ucChipId, udRdlMacId, &udFec) != 0 || udFec >= e_RDL_MAC_FEC_NUM) {
            printf("udFec range error, udFec: %u\n", udFec);
            continue;
        }
        uint32_t udLoop = 0, udFwdFcs = 0, udAddFcs = 0, udPad = 0, udFault = 0, udMru = 0, udMtu = 0, udRep = 0;
        uint8_t aucAddr[6] = {};
        (void)RdlMacFarLoopBackGet(ucChipId, udRdlMacId, &udLoop);
        (void)RdlMacRcvFwdFcsGet(ucChipId, udRdlMacId, &udFwdFcs);
        (void)RdlMacTxAddFcsGet(ucChipId, udRdlMacId, &udAddFcs);
        (void)RdlMacAddPadGet(ucChipId, udRdlMacId, &udPad);
        (void)RdlMacLinkFaultGet(ucChipId, udRdlMacId, &udFault);
        (void)RdlMacMruGet(ucChipId, udRdlMacId, &udMru);
        (void)RdlMacMtuGet(ucChipId, udRdlMacId, &udMtu);
        (void)RdlMacReplceSrcMacGet(ucChipId, udRdlMacId, &udRep);
        (void)RdlMacMacAddrGet(ucChipId, udRdlMacId, aucAddr);
        // Codes beyond the table print "-".
        const char *pcSpeed = udSpeed < std::size(kInfoSpeedName) ? kInfoSpeedName[udSpeed] : "-";
        printf("%s   %02u   |\t   %d,%d\t\t%5s\t%5s\t%u\t%u\t   %d,%d\t\t%u\t%u\t\t%u\t%u\t%u\t%02x:%02x:%02x:%02x:%02x:%02x"
               "\t%u\n",
               RdlMacKindName(udRdlMacId), RdlMacLaneOf(udRdlMacId), int(udRxEn), int(udTxEn), pcSpeed,
               kFecName[udFec], udLoop, udStat, int(udFwdFcs), int(udAddFcs), udPad, udFault, udMru, udMtu, udRep,
               aucAddr[0], aucAddr[1], aucAddr[2], aucAddr[3], aucAddr[4], aucAddr[5], udRst);
    }
    return 0;
}

uint32_t RdlMacPtpInfoShow(uint8_t ucChipId)
{
    printf("Type  MacId |\tSpeed\tFecMod\tRxTsEn\tTxTsEn\tRxTsType\tTxTsType\tAmInsert\tTxDly\t\tRxDly\n");
    print_rule(116);
    for (uint32_t udRdlMacId = 0; udRdlMacId < RDL_MAC_ID_NUM; ++udRdlMacId) {
        if (!RdlIsMacIdValid(ucChipId, udRdlMacId))
            continue;
        uint32_t udSpeed, udFecId, udRxEn, udTxEn, udRxMode, udTxMode, udAmInsert;
        uint32_t udTxSign, udTxDelay, udTxInt, udTxFrg, udRxSign, udRxDelay, udRxInt, udRxFrg;
        MAC_CALL(RdlMacSpeedGet(ucChipId, udRdlMacId, &udSpeed));
        MAC_CALL(RdlMacFecModeGet(ucChipId, udRdlMacId, &udFecId));
        MAC_CALL(RdlMac1588RxEnableGet(ucChipId, udRdlMacId, &udRxEn));
        MAC_CALL(RdlMac1588TxEnableGet(ucChipId, udRdlMacId, &udTxEn));
        MAC_CALL(RdlMac1588RxAmTsModeGet(ucChipId, udRdlMacId, &udRxMode));
        MAC_CALL(RdlMac1588TxAmTsModeGet(ucChipId, udRdlMacId, &udTxMode));
        MAC_CALL(RdlMacAmInsertGet(ucChipId, udRdlMacId, &udAmInsert));
        MAC_CALL(RdlMac1588TxPathDelaySignGet(ucChipId, udRdlMacId, &udTxSign));
        MAC_CALL(RdlMacTxPathDelayGet(ucChipId, udRdlMacId, &udTxDelay));
        MAC_CALL(RdlMacTxPathDelayIntGet(ucChipId, udRdlMacId, &udTxInt));
        MAC_CALL(RdlMacTxPathDelayFrgGet(ucChipId, udRdlMacId, &udTxFrg));
        MAC_CALL(RdlMac1588RxPathDelaySignGet(ucChipId, udRdlMacId, &udRxSign));
        MAC_CALL(RdlMacRxPathDelayGet(ucChipId, udRdlMacId, &udRxDelay));
        MAC_CALL(RdlMacRxPathDelayIntGet(ucChipId, udRdlMacId, &udRxInt));
        MAC_CALL(RdlMacRxPathDelayFrgGet(ucChipId, udRdlMacId, &udRxFrg));
        // The fraction field counts sixteenths printed as value times 625 in four digits: 8 prints
        // as .5000 and 1 as .0625. A set sign bit prints "-". The modulo and the masks keep every
        // table index in range.
        printf("%s   %02u   |\t%6s\t%6s\t%u\t%u\t%6s\t\t%6s\t\t%u\t%s%4u(%4u.%04u)\t%s%4u(%4u.%04u)\n",
               RdlMacKindName(udRdlMacId), RdlMacLaneOf(udRdlMacId), kPtpSpeedName[udSpeed % 21],
               kFecName[udFecId & 3], udRxEn, udTxEn, kAmModeName[udRxMode & 3], kAmModeName[udTxMode & 3],
               udAmInsert, udTxSign ? "-" : "+", udTxDelay, udTxInt, udTxFrg * 625, udRxSign ? "-" : "+",
               udRxDelay, udRxInt, udRxFrg * 625);
    }
    return 0;
}

}
