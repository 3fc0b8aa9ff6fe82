/*
 * Converts the API's MAC ids, speed codes and FEC codes to register-layer codes, and runs the
 * register sequences for speed/FEC and for 1588 timestamping on one MAC. PTP path delays come from
 * two const tables, a ten-column one for XMACs and a four-column one for CMACs, searched by speed,
 * FEC and AM timestamp mode. HalMacSpeedFecSet and HalMacPtp1588Ctl both finish by calling
 * HalMacPtpPathDelayUpdate, which reads those settings back from the MAC, so they must be written
 * first. Each register step runs through MAC_CALL, so the first failure returns its code and
 * leaves earlier writes in place.
 */
#include "hal_mac.h"
#include "mac_msg.h"

// XALL gives all ten XMAC columns one delay. XEO alternates two values, so even Rdl ids take the
// first value and odd ids the second.
#define XALL(v) {v, v, v, v, v, v, v, v, v, v}
#define XEO(even, odd) {even, odd, even, odd, even, odd, even, odd, even, odd}
#define CALL4(v) {v, v, v, v}

// Rows are keyed by Rdl speed code, Rdl FEC code and AM timestamp mode. For example {5, 2, 0, ...}
// is 25G with RS528 in mode 0, where XMAC 3 (odd) gets RX -6011 and TX 2134. A combination with no
// row yields a delay of 0.
const T_MAC_PATH_DELAY<10> g_xmac_path_delay_table[9] = {
    {2, 0, 0, XALL(-14100), XALL(34956)},
    {3, 0, 0, XALL(-5738), XALL(14256)},
    {7, 0, 0, XALL(-3963), XALL(3256)},
    {4, 0, 0, XALL(-2040), XALL(2076)},
    {4, 1, 0, XALL(-5740), XALL(2126)},
    {5, 0, 0, XALL(-896), XALL(1358)},
    {5, 1, 0, XALL(-2806), XALL(1392)},
    {5, 2, 0, XEO(-5965, -6011), XEO(2182, 2134)},
    {6, 3, 0, XEO(-4573, -4621), XEO(1418, 1376)},
};

// CMAC rows use the full codes 16 to 19 and are indexed by Rdl id minus 10. Mode 0 rows carry only
// RX delays and mode 3 rows only TX delays, so the other direction reads 0.
const T_MAC_PATH_DELAY<4> g_cmac_path_delay_table[10] = {
    {16, 0, 0, CALL4(-1985), CALL4(0)}, {17, 0, 0, CALL4(-1379), CALL4(0)}, {17, 2, 0, CALL4(-3250), CALL4(0)},
    {19, 3, 0, CALL4(-3352), CALL4(0)}, {18, 3, 0, CALL4(-3059), CALL4(0)}, {16, 0, 3, CALL4(0), CALL4(690)},
    {17, 0, 3, CALL4(0), CALL4(228)},   {17, 2, 3, CALL4(0), CALL4(228)},   {19, 3, 3, CALL4(0), CALL4(127)},
    {18, 3, 3, CALL4(0), CALL4(127)},
};

#undef XALL
#undef XEO
#undef CALL4

namespace {

// API speed code -> Rdl speed code.
const uint32_t kCmdkToRdlSpeed[e_CMDK_MAC_SPEED_NUM] = {0, 1, 2, 3, 7, 4, 5, 6, 19, 16, 17, 18};
// Indexed by lane >> 2: lanes 0 to 3 take 199, 4 to 7 take 202, and 8 to 11 take 206. The largest
// lane reached is 9 (XMAC 9), so three entries cover every id below 14.
const uint32_t kPtpsHwTimeComp[3] = {199, 202, 206};
constexpr uint32_t kPtpsHwTimeCompOff = 0x38;
constexpr uint32_t kCmacIdFlag = 0x0001;

// Scans rows in order and returns the first whose speed, FEC and mode all match. udCol is used
// unchecked, so the caller must keep it below N.
template <int N, int R>
int32_t path_delay_lookup(const T_MAC_PATH_DELAY<N> (&tbl)[R], uint32_t udCol, uint32_t udSpeed, uint32_t udFec,
                          uint32_t udMode, bool bRx)
{
    for (const auto &row : tbl)
        if (row.ucSpeed == udSpeed && row.ucFec == udFec && row.ucAmTsMode == udMode)
            return bRx ? row.adRxDelay[udCol] : row.adTxDelay[udCol];
    return 0;
}

int32_t path_delay(uint32_t udRdlMacId, uint32_t udSpeed, uint32_t udFec, uint32_t udMode, bool bRx)
{
    // Rdl ids 0 to 9 index the XMAC table directly and 10 to 13 the CMAC table at id - 10 (12
    // becomes column 2); larger ids get 0.
    if (udRdlMacId < RDL_XMAC_ID_NUM_MAX)
        return path_delay_lookup(g_xmac_path_delay_table, udRdlMacId, udSpeed, udFec, udMode, bRx);
    if (udRdlMacId < RDL_MAC_ID_NUM)
        return path_delay_lookup(g_cmac_path_delay_table, udRdlMacId - RDL_XMAC_ID_NUM_MAX, udSpeed, udFec, udMode,
                                 bRx);
    return 0;
}

} // namespace

extern "C" {

// The chip id is unused. An upper half of 0 passes the XMAC lane through unchecked, while 1 halves
// the CMAC lane and adds 10. So 0x10006 gives 13, and odd 0x10005 gives the same 12 as 0x10004.
// Any other upper half returns 0xFFFFFFFF.
uint32_t HalCmdkMacIdToRdlMacId(uint8_t, uint32_t udMacId)
{
    uint32_t udKind = udMacId >> 16;
    if (udKind == kCmacIdFlag)
        return ((udMacId & 0xFFFF) >> 1) + RDL_XMAC_ID_NUM_MAX;
    if (udKind == 0)
        return udMacId;
    return 0xFFFFFFFFu;
}

uint32_t HalMacCmdkSpeedFecParamCheck(uint32_t udMacId, uint32_t udSpeed, uint32_t udFecMode)
{
    if (udSpeed >= e_CMDK_MAC_SPEED_NUM || udFecMode >= e_CMDK_FEC_NUM)
        return L2SS_PARM_ERR;
    uint32_t udKind = udMacId >> 16;
    // XMAC ids may not exceed 50G, and CMAC ids must be 100G_2X (8) or above, which relies on the
    // enum listing CMAC speeds last. An upper half other than 0 or 1 skips this check.
    if ((udKind == 0 && udSpeed > e_CMDK_MAC_SPEED_50G) || (udKind == kCmacIdFlag && udSpeed < e_CMDK_MAC_SPEED_100G_2X))
        return L2SS_PARM_ERR;
    switch (udSpeed) {
    case e_CMDK_MAC_SPEED_100G_2X:
    case e_CMDK_MAC_SPEED_200G: return udFecMode == e_CMDK_FEC_RS544 ? 0 : L2SS_PARM_ERR;
    case e_CMDK_MAC_SPEED_40G: return udFecMode <= e_CMDK_FEC_BASER ? 0 : L2SS_PARM_ERR;
    case e_CMDK_MAC_SPEED_100G_4X:
        return (udFecMode == e_CMDK_FEC_NONE || udFecMode == e_CMDK_FEC_RS528) ? 0 : L2SS_PARM_ERR;
    case e_CMDK_MAC_SPEED_10M:
    case e_CMDK_MAC_SPEED_100M:
    case e_CMDK_MAC_SPEED_1G:
    case e_CMDK_MAC_SPEED_2_5G: return udFecMode == e_CMDK_FEC_NONE ? 0 : L2SS_PARM_ERR;
    default: return 0;
    }
}

uint32_t HalMacCmdkSpeedFecParamToRdl(uint32_t udSpeed, uint32_t udFecMode, uint32_t *pudRdlSpeed,
                                      uint32_t *pudRdlFecMode)
{
    MAC_PARM_CHECK(NULL == pudRdlSpeed || NULL == pudRdlFecMode);
    // Out-of-range codes still write the UNKNOWN and FEC_NUM sentinels, so the outputs hold no
    // leftover values. FEC needs no table because both enums number NONE to RS544 as 0 to 3.
    if (udSpeed >= e_CMDK_MAC_SPEED_NUM || udFecMode >= e_CMDK_FEC_NUM) {
        *pudRdlSpeed = e_RDL_MAC_SPEED_UNKNOWN;
        *pudRdlFecMode = e_RDL_MAC_FEC_NUM;
        return L2SS_PARM_ERR;
    }
    *pudRdlSpeed = kCmdkToRdlSpeed[udSpeed];
    *pudRdlFecMode = udFecMode;
    return 0;
}

uint32_t HalMacRdlSpeedFecParamToCmdk(uint32_t udRdlSpeed, uint32_t udRdlFecMode, uint32_t *pudSpeed,
                                      uint32_t *pudFecMode)
{
    MAC_PARM_CHECK(NULL == pudSpeed || NULL == pudFecMode);
    uint32_t udSpeed = e_CMDK_MAC_SPEED_NUM;
    // Reverse lookup over kCmdkToRdlSpeed. Its values are distinct, so at most one index matches,
    // e.g. Rdl 19 gives Cmdk 8 (100G_2X). The speed output is kept even when the FEC check then
    // fails.
    for (uint32_t i = 0; i < e_CMDK_MAC_SPEED_NUM; ++i)
        if (kCmdkToRdlSpeed[i] == udRdlSpeed)
            udSpeed = i;
    if (udSpeed == e_CMDK_MAC_SPEED_NUM) {
        *pudSpeed = e_CMDK_MAC_SPEED_NUM;
        *pudFecMode = e_CMDK_FEC_NUM;
        return L2SS_PARM_ERR;
    }
    *pudSpeed = udSpeed;
    if (udRdlFecMode >= e_RDL_MAC_FEC_NUM) {
        *pudFecMode = e_CMDK_FEC_NUM;
        return L2SS_PARM_ERR;
    }
    *pudFecMode = udRdlFecMode;
    return 0;
}

uint32_t HalMacSpeedFecSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udRdlSpeed, uint32_t udRdlFecMode)
{
    MAC_CALL(RdlMacSpeedSet(ucChipId, udRdlMacId, udRdlSpeed));
    MAC_CALL(RdlMacFecModeCtrl(ucChipId, udRdlMacId, udRdlFecMode));
    // Link fault is turned on above Rdl 2.5G (code 3), which includes 5G (code 7) and every CMAC
    // code. At lower speeds it is left as it was.
    if (udRdlSpeed > e_RDL_MAC_SPEED_2_5G)
        MAC_CALL(RdlMacLinkFaultCtrl(ucChipId, udRdlMacId, L2SS_ENABLE));
    // Only XMAC codes (below 8) set AM insertion: on for RS528 or RS544, off otherwise. CMAC codes
    // 16 to 19 leave it untouched.
    if (udRdlSpeed < 8) {
        if (udRdlFecMode == e_RDL_MAC_FEC_RS528 || udRdlFecMode == e_RDL_MAC_FEC_RS544)
            MAC_CALL(RdlMacAmInsertCtrl(ucChipId, udRdlMacId, L2SS_ENABLE));
        else
            MAC_CALL(RdlMacAmInsertCtrl(ucChipId, udRdlMacId, L2SS_DISABLE));
    }
    MAC_CALL(RdlMacTxAddFcsCtrl(ucChipId, udRdlMacId, L2SS_ENABLE));
    MAC_CALL(RdlMacRcvFwdFcsCtrl(ucChipId, udRdlMacId, L2SS_DISABLE));
    MAC_CALL(RdlMacAddPadCtrl(ucChipId, udRdlMacId, L2SS_ENABLE));
    MAC_CALL(HalMacPtpPathDelayUpdate(ucChipId, udRdlMacId));
    return 0;
}

uint32_t HalMacSpeedFecGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudRdlSpeed, uint32_t *pudRdlFecMode)
{
    MAC_CALL(RdlMacSpeedGet(ucChipId, udRdlMacId, pudRdlSpeed));
    MAC_CALL(RdlMacFecModeGet(ucChipId, udRdlMacId, pudRdlFecMode));
    return 0;
}

uint32_t HalMacPtp1588Ctl(uint8_t ucChipId, uint32_t udRdlMacId, const T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl)
{
    MAC_PARM_CHECK(NULL == ptPtp1588Ctl);
    MAC_PARM_CHECK(e_CMDK_MAC_AM_TS_MODE_NUM <= ptPtp1588Ctl->eAmTsRxMode);
    MAC_PARM_CHECK(e_CMDK_MAC_AM_TS_MODE_NUM <= ptPtp1588Ctl->eAmTsTxMode);
    MAC_CALL(RdlMac1588RxEnableSet(ucChipId, udRdlMacId, ptPtp1588Ctl->b1588RxEn));
    MAC_CALL(RdlMac1588TxEnableSet(ucChipId, udRdlMacId, ptPtp1588Ctl->b1588TxEn));
    MAC_CALL(RdlMac1588RxAmTsModeSet(ucChipId, udRdlMacId, ptPtp1588Ctl->eAmTsRxMode));
    MAC_CALL(RdlMac1588TxAmTsModeSet(ucChipId, udRdlMacId, ptPtp1588Ctl->eAmTsTxMode));
    uint32_t udRdlFecMode = 0;
    MAC_CALL(RdlMacFecModeGet(ucChipId, udRdlMacId, &udRdlFecMode));
    MAC_CALL(HalMacPtpPathDelayUpdate(ucChipId, udRdlMacId));
    MAC_CALL(HalMacPtpsHwTimeCompSet(ucChipId, udRdlMacId));
    return 0;
}

uint32_t HalMacPtp1588Get(uint8_t ucChipId, uint32_t udRdlMacId, T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl)
{
    MAC_PARM_CHECK(NULL == ptPtp1588Ctl);
    uint32_t udRegVal = 0;
    MAC_CALL(RdlMac1588RxEnableGet(ucChipId, udRdlMacId, &udRegVal));
    ptPtp1588Ctl->b1588RxEn = static_cast<uint8_t>(udRegVal);
    MAC_CALL(RdlMac1588TxEnableGet(ucChipId, udRdlMacId, &udRegVal));
    ptPtp1588Ctl->b1588TxEn = static_cast<uint8_t>(udRegVal);
    MAC_CALL(RdlMac1588RxAmTsModeGet(ucChipId, udRdlMacId, &udRegVal));
    ptPtp1588Ctl->eAmTsRxMode = udRegVal;
    MAC_CALL(RdlMac1588TxAmTsModeGet(ucChipId, udRdlMacId, &udRegVal));
    ptPtp1588Ctl->eAmTsTxMode = udRegVal;
    return 0;
}

int32_t RdlPtpGetRxPathDelay(uint8_t, uint32_t udRdlMacId, uint32_t udSpeed, uint32_t udFec, uint32_t udAmTsMode)
{
    return path_delay(udRdlMacId, udSpeed, udFec, udAmTsMode, true);
}

int32_t RdlPtpGetTxPathDelay(uint8_t, uint32_t udRdlMacId, uint32_t udSpeed, uint32_t udFec, uint32_t udAmTsMode)
{
    return path_delay(udRdlMacId, udSpeed, udFec, udAmTsMode, false);
}

uint32_t HalMacPtpPathDelayUpdate(uint8_t ucChipId, uint32_t udRdlMacId)
{
    uint32_t udSpeed = 0, udFec = 0, udRxTsMode = 0, udTxTsMode = 0;
    MAC_CALL(RdlMacSpeedGet(ucChipId, udRdlMacId, &udSpeed));
    MAC_CALL(RdlMacFecModeGet(ucChipId, udRdlMacId, &udFec));
    MAC_CALL(RdlMac1588RxAmTsModeGet(ucChipId, udRdlMacId, &udRxTsMode));
    MAC_CALL(RdlMac1588TxAmTsModeGet(ucChipId, udRdlMacId, &udTxTsMode));
    int32_t dRxDelay = RdlPtpGetRxPathDelay(ucChipId, udRdlMacId, udSpeed, udFec, udRxTsMode);
    int32_t dTxDelay = RdlPtpGetTxPathDelay(ucChipId, udRdlMacId, udSpeed, udFec, udTxTsMode);
    // The delay registers take a magnitude plus a separate sign bit, so RX -6011 sets sign 1 and
    // writes 6011. A failed sign write is ignored, while a failed magnitude write ends the update.
    if (dRxDelay < 0) {
        (void)RdlMac1588RxPathDelaySignSet(ucChipId, udRdlMacId, 1);
        MAC_CALL(RdlMacRxPathDelaySet(ucChipId, udRdlMacId, -dRxDelay));
    } else {
        (void)RdlMac1588RxPathDelaySignSet(ucChipId, udRdlMacId, 0);
        MAC_CALL(RdlMacRxPathDelaySet(ucChipId, udRdlMacId, dRxDelay));
    }
    if (dTxDelay < 0) {
        (void)RdlMac1588TxPathDelaySignSet(ucChipId, udRdlMacId, 1);
        MAC_CALL(RdlMacTxPathDelaySet(ucChipId, udRdlMacId, -dTxDelay));
    } else {
        (void)RdlMac1588TxPathDelaySignSet(ucChipId, udRdlMacId, 0);
        MAC_CALL(RdlMacTxPathDelaySet(ucChipId, udRdlMacId, dTxDelay));
    }
    return 0;
}

uint32_t HalMacPtpsHwTimeCompSet(uint8_t ucChipId, uint32_t udRdlMacId)
{
    // Ids 14 and up return success without writing anything.
    if (udRdlMacId >= RDL_MAC_ID_NUM)
        return 0;
    uint32_t udLane = RdlMacLaneOf(udRdlMacId);
    // Writes the PTPS block directly at offset 0x38. CMAC 12 has lane 4, so it gets
    // kPtpsHwTimeComp[1] = 202.
    MAC_WRITE_REG32(RdlMacGetPtpsBase(ucChipId, udRdlMacId) + kPtpsHwTimeCompOff, kPtpsHwTimeComp[udLane >> 2]);
    return 0;
}

}
