/*
 * Implements the Cmdk MAC API over the Hal and Rdl layers. Most per-MAC calls convert the caller's
 * MAC id to an Rdl id with HalCmdkMacIdToRdlMacId and check it with RdlIsMacIdValid. They then
 * read or write one setting at a time through Rdl or Hal calls, each wrapped in MAC_CALL, while
 * bad arguments go to MAC_PARM_CHECK. The counter calls skip the validity check and discard the
 * Rdl results. The register window's virtual base is stored by CmdkMacRegInit and read back by
 * CmdkMacRegInfo and CmdkMacRegDeInit. CmdkMacFlowCtrlShow turns each valid Rdl id back into an
 * API id and prints one flow-control row per MAC through CmdkMacFlowCtrlGet.
 */
#include "cmdk_mac.h"
#include "mac_msg.h"
#include "pub_user.h"

namespace {

// Flow-control mode names for the show table, indexed by the mode value that fc_mode_of returns.
const char *const kFcModeName[e_CMDK_MAC_FC_MODE_NUM] = {"--", "PAUSE", "PFC"};

// Turns a hardware mode and enable pair back into the API mode. A disabled pair reads as off
// whatever its mode, mode 1 reads as PAUSE and any other mode as PFC. So (1,0) gives OFF and (0,1)
// gives PFC, which matches what CmdkMacFlowCtrlSet writes for each mode.
uint8_t fc_mode_of(uint32_t udFcMode, uint32_t udFcEnable)
{
    if (udFcEnable == 0)
        return e_CMDK_MAC_FC_OFF;
    return udFcMode == 1 ? e_CMDK_MAC_FC_PAUSE : e_CMDK_MAC_FC_PFC;
}

} // namespace

// The API id to the Rdl id, refusing MACs whose lane is not marked valid.
#define CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId)                                                                  \
    uint32_t udRdlMacId = HalCmdkMacIdToRdlMacId(ucChipId, udMacId);                                                   \
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udRdlMacId))

extern "C" {

// Outputs are filled only when the window is mapped (base nonzero) and both pointers are given.
// Otherwise they are left untouched, yet 0 is still returned, so the return does not show whether
// anything was written.
uint32_t CmdkMacRegInfo(uint64_t *puddBase, uint32_t *pudSize)
{
    uint64_t uddBase = uddMacVirBaseAddr.load();
    if (uddBase != 0 && puddBase != nullptr && pudSize != nullptr) {
        *puddBase = uddBase;
        *pudSize = MAC_WIN_SIZE;
    }
    return 0;
}

// The chip id is unused, so one window serves every chip. The virtual base is published only after
// the mapping succeeds; on failure the earlier base stays and the mapping error is returned.
uint32_t CmdkMacRegInit(uint32_t)
{
    uint64_t uddVirt = 0;
    uint32_t ret = PubP2VAddrMmap(MAC_PHY_BASE_ADDR, MAC_WIN_SIZE, &uddVirt);
    if (ret != 0) {
        printf("CmdkMacRegInit: PubP2VAddrMmap error");
        return ret;
    }
    uddMacVirBaseAddr.store(uddVirt);
    return 0;
}

uint32_t CmdkMacRegDeInit(uint32_t)
{
    // The base unmapped is whatever CmdkMacRegInit last stored, and the unmap result is returned
    // as is.
    uint32_t ret = PubP2VAddrUnmap(uddMacVirBaseAddr.load(), MAC_WIN_SIZE);
    if (ret != 0)
        printf("CmdkMacRegDeInit: PubP2VAddrUnmap error");
    return ret;
}

uint32_t CmdkMacSpeedFecSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udSpeed, uint32_t udFecMode)
{
    // Steps run in order: the id check, then the speed and FEC check against the API MAC id, then
    // conversion to Rdl values before the Hal set.
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    MAC_PARM_CHECK(HalMacCmdkSpeedFecParamCheck(udMacId, udSpeed, udFecMode));
    uint32_t udRdlSpeed = 0, udRdlFecMode = 0;
    MAC_CALL(HalMacCmdkSpeedFecParamToRdl(udSpeed, udFecMode, &udRdlSpeed, &udRdlFecMode));
    MAC_CALL(HalMacSpeedFecSet(ucChipId, udRdlMacId, udRdlSpeed, udRdlFecMode));
    return 0;
}

uint32_t CmdkMacSpeedFecGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudSpeed, uint32_t *pudFecMode)
{
    // Null outputs are refused before the id is looked at. Results go through locals and reach the
    // outputs only after both conversions.
    MAC_PARM_CHECK(NULL == pudSpeed);
    MAC_PARM_CHECK(NULL == pudFecMode);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udRdlSpeed = 0, udRdlFecMode = 0, udCmdkSpeed = 0, udCmdkFecMode = 0;
    MAC_CALL(HalMacSpeedFecGet(ucChipId, udRdlMacId, &udRdlSpeed, &udRdlFecMode));
    MAC_CALL(HalMacRdlSpeedFecParamToCmdk(udRdlSpeed, udRdlFecMode, &udCmdkSpeed, &udCmdkFecMode));
    *pudSpeed = udCmdkSpeed;
    *pudFecMode = udCmdkFecMode;
    return 0;
}

uint32_t CmdkMacEnableSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udEnable)
{
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    if (udEnable != 0) {
        // Enabling turns on the static enable before tx and rx; disabling leaves the static enable
        // as it was.
        MAC_CALL(RdlMacStaticEnableSet(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacTxEnableSet(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacRcvEnableSet(ucChipId, udRdlMacId, 1));
    } else {
        // Statistics stay on so that counters survive a disable.
        MAC_CALL(RdlMacTxEnableSet(ucChipId, udRdlMacId, 0));
        MAC_CALL(RdlMacRcvEnableSet(ucChipId, udRdlMacId, 0));
    }
    return 0;
}

uint32_t CmdkMacEnableGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudEnable)
{
    MAC_PARM_CHECK(NULL == pudEnable);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udTxEnable = 0, udRxEnable = 0;
    MAC_CALL(RdlMacTxEnableGet(ucChipId, udRdlMacId, &udTxEnable));
    MAC_CALL(RdlMacRcvEnableGet(ucChipId, udRdlMacId, &udRxEnable));
    *pudEnable = (udTxEnable && udRxEnable) ? 1 : 0;
    return 0;
}

uint32_t CmdkMacFlowCtrlSet(uint8_t ucChipId, uint32_t udMacId, const T_CMDK_MAC_FLOW_CTL *ptFlowCtl)
{
    MAC_PARM_CHECK(NULL == ptFlowCtl);
    // Modes at or above e_CMDK_MAC_FC_MODE_NUM are refused, so each switch's default case handles
    // only the off mode.
    MAC_PARM_CHECK(e_CMDK_MAC_FC_MODE_NUM <= ptFlowCtl->ucRxFcMode);
    MAC_PARM_CHECK(e_CMDK_MAC_FC_MODE_NUM <= ptFlowCtl->ucTxFcMode);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);

    // Rx and tx are programmed alike, mode select before enable: PAUSE selects 1, PFC selects 0,
    // and off selects 1 with the enable cleared.
    switch (ptFlowCtl->ucRxFcMode) {
    case e_CMDK_MAC_FC_PAUSE:
        MAC_CALL(RdlMacRxFlowCtrlModeSel(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacRxFlowCtrlEnableSet(ucChipId, udRdlMacId, 1));
        break;
    case e_CMDK_MAC_FC_PFC:
        MAC_CALL(RdlMacRxFlowCtrlModeSel(ucChipId, udRdlMacId, 0));
        MAC_CALL(RdlMacRxFlowCtrlEnableSet(ucChipId, udRdlMacId, 1));
        break;
    default:
        MAC_CALL(RdlMacRxFlowCtrlModeSel(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacRxFlowCtrlEnableSet(ucChipId, udRdlMacId, 0));
        break;
    }
    switch (ptFlowCtl->ucTxFcMode) {
    case e_CMDK_MAC_FC_PAUSE:
        MAC_CALL(RdlMacTxFlowCtrlModeSel(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacTxFlowCtrlEnableSet(ucChipId, udRdlMacId, 1));
        break;
    case e_CMDK_MAC_FC_PFC:
        MAC_CALL(RdlMacTxFlowCtrlModeSel(ucChipId, udRdlMacId, 0));
        MAC_CALL(RdlMacTxFlowCtrlEnableSet(ucChipId, udRdlMacId, 1));
        break;
    default:
        MAC_CALL(RdlMacTxFlowCtrlModeSel(ucChipId, udRdlMacId, 1));
        MAC_CALL(RdlMacTxFlowCtrlEnableSet(ucChipId, udRdlMacId, 0));
        break;
    }
    // All eight per-priority pause times are written, even when flow control is off in both
    // directions.
    for (uint32_t udPri = 0; udPri < 8; ++udPri)
        MAC_CALL(RdlMacPauseTimeSet(ucChipId, udRdlMacId, udPri, ptFlowCtl->usPauseTime[udPri]));
    MAC_CALL(RdlMacXonSendEnableSet(ucChipId, udRdlMacId, ptFlowCtl->ucSendXon));
    MAC_CALL(RdlMacPfcDeadlockEnableSet(ucChipId, udRdlMacId, ptFlowCtl->ucAvoidDeadLock));
    MAC_CALL(RdlMacPauseForwardEnableSet(ucChipId, udRdlMacId, ptFlowCtl->ucFwdPauseFrame));
    MAC_CALL(RdlMacPauseTimeThresholdSet(ucChipId, udRdlMacId, ptFlowCtl->usPauseThresholdTime));
    MAC_CALL(RdlMacTimeEnterDeadlockSet(ucChipId, udRdlMacId, ptFlowCtl->udTimeEnterDeadlock));
    MAC_CALL(RdlMacTimeExitDeadlockSet(ucChipId, udRdlMacId, ptFlowCtl->udTimeExitDeadlock));
    return 0;
}

uint32_t CmdkMacFlowCtrlGet(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_FLOW_CTL *ptFlowCtl)
{
    MAC_PARM_CHECK(NULL == ptFlowCtl);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    // The same mode and enable locals are reused for tx, so rx must be decoded before the tx reads
    // overwrite them.
    uint32_t udFcMode = 0, udFcEnable = 0, udCtrlVal = 0;
    MAC_CALL(RdlMacRxFlowCtrlModeGet(ucChipId, udRdlMacId, &udFcMode));
    MAC_CALL(RdlMacRxFlowCtrlEnableGet(ucChipId, udRdlMacId, &udFcEnable));
    ptFlowCtl->ucRxFcMode = fc_mode_of(udFcMode, udFcEnable);
    MAC_CALL(RdlMacTxFlowCtrlModeGet(ucChipId, udRdlMacId, &udFcMode));
    MAC_CALL(RdlMacTxFlowCtrlEnableGet(ucChipId, udRdlMacId, &udFcEnable));
    ptFlowCtl->ucTxFcMode = fc_mode_of(udFcMode, udFcEnable);
    for (uint32_t udPri = 0; udPri < 8; ++udPri) {
        MAC_CALL(RdlMacPauseTimeGet(ucChipId, udRdlMacId, udPri, &udCtrlVal));
        // Read-backs are cut to the field's width: a pause time of 0x12345 is stored as 0x2345.
        ptFlowCtl->usPauseTime[udPri] = static_cast<uint16_t>(udCtrlVal);
    }
    MAC_CALL(RdlMacXonSendEnableGet(ucChipId, udRdlMacId, &udCtrlVal));
    // The 8-bit flags keep only the low byte of what was read.
    ptFlowCtl->ucSendXon = static_cast<uint8_t>(udCtrlVal);
    MAC_CALL(RdlMacPfcDeadlockEnableGet(ucChipId, udRdlMacId, &udCtrlVal));
    ptFlowCtl->ucAvoidDeadLock = static_cast<uint8_t>(udCtrlVal);
    MAC_CALL(RdlMacPauseForwardEnableGet(ucChipId, udRdlMacId, &udCtrlVal));
    ptFlowCtl->ucFwdPauseFrame = static_cast<uint8_t>(udCtrlVal);
    MAC_CALL(RdlMacPauseTimeThresholdGet(ucChipId, udRdlMacId, &udCtrlVal));
    ptFlowCtl->usPauseThresholdTime = static_cast<uint16_t>(udCtrlVal);
    MAC_CALL(RdlMacTimeEnterDeadlockGet(ucChipId, udRdlMacId, &udCtrlVal));
    ptFlowCtl->udTimeEnterDeadlock = udCtrlVal;
    MAC_CALL(RdlMacTimeExitDeadlockGet(ucChipId, udRdlMacId, &udCtrlVal));
    ptFlowCtl->udTimeExitDeadlock = udCtrlVal;
    return 0;
}

uint32_t CmdkMacMaxFrameSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udMru, uint32_t udMtu)
{
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    // MRU is written before MTU, and neither is range-checked here; the values pass to Rdl as
    // given.
    MAC_CALL(RdlMacMruSet(ucChipId, udRdlMacId, udMru));
    MAC_CALL(RdlMacMtuSet(ucChipId, udRdlMacId, udMtu));
    return 0;
}

uint32_t CmdkMacMaxFrameGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudMru, uint32_t *pudMtu)
{
    MAC_PARM_CHECK(NULL == pudMru || NULL == pudMtu);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udCfgVal = 0;
    MAC_CALL(RdlMacMruGet(ucChipId, udRdlMacId, &udCfgVal));
    *pudMru = udCfgVal;
    MAC_CALL(RdlMacMtuGet(ucChipId, udRdlMacId, &udCfgVal));
    *pudMtu = udCfgVal;
    return 0;
}

uint32_t CmdkMacPtp1588Ctl(uint8_t ucChipId, uint32_t udMacId, const T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl)
{
    MAC_PARM_CHECK(NULL == ptPtp1588Ctl);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    MAC_CALL(HalMacPtp1588Ctl(ucChipId, udRdlMacId, ptPtp1588Ctl));
    return 0;
}

uint32_t CmdkMacPtp1588Get(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl)
{
    MAC_PARM_CHECK(NULL == ptPtp1588Ctl);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    MAC_CALL(HalMacPtp1588Get(ucChipId, udRdlMacId, ptPtp1588Ctl));
    return 0;
}

uint32_t CmdkMacDelayTimeGet(uint8_t ucChipId, uint32_t udMacId, uint64_t *puddMinTime, uint64_t *puddMaxTime)
{
    MAC_PARM_CHECK(NULL == puddMinTime);
    MAC_PARM_CHECK(NULL == puddMaxTime);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    // The Rdl calls write straight into the caller's outputs.
    MAC_CALL(RdlMacDelayTimeMinGet(ucChipId, udRdlMacId, puddMinTime));
    MAC_CALL(RdlMacDelayTimeMaxGet(ucChipId, udRdlMacId, puddMaxTime));
    return 0;
}

uint32_t CmdkMacDelayTimeClr(uint8_t ucChipId, uint32_t udMacId)
{
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    MAC_CALL(RdlMacDelayTimeClr(ucChipId, udRdlMacId, 0x3));
    return 0;
}

uint32_t CmdkMacReplaceSmacSet(uint8_t ucChipId, uint32_t udMacId, const uint8_t *pucMacAddr)
{
    MAC_PARM_CHECK(NULL == pucMacAddr);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    // Only the address is written; the replace enable, which CmdkMacReplaceSmacGet reads, is not
    // changed here.
    MAC_CALL(RdlMacMacAddrSet(ucChipId, udRdlMacId, pucMacAddr));
    return 0;
}

uint32_t CmdkMacReplaceSmacGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudEnable, uint64_t *puddMacAddr)
{
    MAC_PARM_CHECK(NULL == pudEnable || NULL == puddMacAddr);
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udCfgVal = 0;
    uint8_t aucMacAddr[6] = {};
    MAC_CALL(RdlMacReplceSrcMacGet(ucChipId, udRdlMacId, &udCfgVal));
    *pudEnable = udCfgVal;
    MAC_CALL(RdlMacMacAddrGet(ucChipId, udRdlMacId, aucMacAddr));
    uint64_t uddAddr = 0;
    // The bytes are packed with aucMacAddr[5] highest: {0x00,0x11,0x22,0x33,0x44,0x55} gives
    // 0x554433221100.
    for (int i = 5; i >= 0; --i)
        uddAddr = (uddAddr << 8) | aucMacAddr[i];
    *puddMacAddr = uddAddr;
    return 0;
}

uint32_t CmdkMacIntStatusGet(uint8_t ucChipId, uint32_t udMacId)
{
    // The status word itself is the return value, not an error code.
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udStatus = 0;
    MAC_CALL(RdlMacIntStatusGet(ucChipId, udRdlMacId, &udStatus));
    return udStatus;
}

uint32_t CmdkMacIntEventGet(uint8_t ucChipId, uint32_t udMacId)
{
    CMDK_MAC_CHECK(ucChipId, udMacId, udRdlMacId);
    uint32_t udEvent = 0;
    MAC_CALL(RdlMacIntEventGet(ucChipId, udRdlMacId, &udEvent));
    return udEvent;
}

uint32_t CmdkMacCntGet(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_CNT *ptMacCnt)
{
    MAC_PARM_CHECK(NULL == ptMacCnt);
    // Block 0 fills the rx counters and block 1 the tx counters. There is no id validity check,
    // the Rdl results are discarded, and 0 is always returned.
    uint32_t udRdlMacId = HalCmdkMacIdToRdlMacId(ucChipId, udMacId);
    (void)RdlMacHwCntGet(ucChipId, udRdlMacId, 0, ptMacCnt->auddRxCnt);
    (void)RdlMacHwCntGet(ucChipId, udRdlMacId, 1, ptMacCnt->auddTxCnt);
    return 0;
}

uint32_t CmdkMacCntClr(uint8_t ucChipId, uint32_t udMacId)
{
    // Clears both rx (0) and tx (1) counters with no id check, and always returns 0.
    uint32_t udRdlMacId = HalCmdkMacIdToRdlMacId(ucChipId, udMacId);
    (void)RdlMacHwCntClr(ucChipId, udRdlMacId, 0);
    (void)RdlMacHwCntClr(ucChipId, udRdlMacId, 1);
    return 0;
}

uint32_t CmdkMacCntShow(uint8_t ucChipId, uint32_t udMacId)
{
    return RdlMacCntShow(ucChipId, HalCmdkMacIdToRdlMacId(ucChipId, udMacId), 0);
}

uint32_t CmdkMacCntShowAll(uint8_t) { return RdlMacCntShowAll(0); }

// Clears through the same Rdl routine the show-all uses, passing 1 where the show passes 0; the
// chip id is unused.
uint32_t CmdkMacCntClrAll(uint8_t) { return RdlMacCntShowAll(1); }

// The three reports print in this order, their results are ignored, and 0 is always returned.
uint32_t CmdkMacShow(uint8_t ucChipId)
{
    (void)RdlMacInfoShow(ucChipId);
    (void)RdlMacPtpInfoShow(ucChipId);
    (void)CmdkMacFlowCtrlShow(ucChipId);
    return 0;
}

uint32_t CmdkMacFlowCtrlShow(uint8_t ucChipId)
{
    printf("Type  MacId |\tRxMode\tTxMode\tSendXon\tFwd\tDeadLock\t\t\t\tPauseTime\t\t\tTimeThrd\tTimeEnterDL"
           "\tTimeExitDL\t\n");
    // A rule of 163 dashes sits under the header.
    for (int i = 0; i < 163; ++i)
        putchar('-');
    putchar('\n');
    for (uint32_t udRdlId = 0; udRdlId < RDL_MAC_ID_NUM; ++udRdlId) {
        if (!RdlIsMacIdValid(ucChipId, udRdlId))
            continue;
        // Rebuilds the API id: Rdl ids below RDL_XMAC_ID_NUM_MAX are used as they are, and any
        // other id becomes 0x10000 with its lane in the low bits. So lane 2 gives 0x10002, which
        // CmdkMacFlowCtrlGet maps back and which prints as CMAC 02.
        uint32_t udMacId = udRdlId < RDL_XMAC_ID_NUM_MAX ? udRdlId : 0x10000u | RdlMacLaneOf(udRdlId);
        T_CMDK_MAC_FLOW_CTL tFlowCtl{};
        MAC_CALL(CmdkMacFlowCtrlGet(ucChipId, udMacId, &tFlowCtl));
        const uint16_t *p = tFlowCtl.usPauseTime;
        // Bit 0x10000 chooses the type label and the low 16 bits give the printed id; both mode
        // names index kFcModeName with modes read back through fc_mode_of.
        printf("%s   %02u   |\t%s\t%s\t%u\t%u\t%u\t\t%5u|%5u|%5u|%5u|%5u|%5u|%5u|%5u\t\t%u\t\t%10u\t%10u\n",
               (udMacId & 0x10000u) ? "CMAC" : "XMAC", udMacId & 0xFFFFu, kFcModeName[tFlowCtl.ucRxFcMode],
               kFcModeName[tFlowCtl.ucTxFcMode], tFlowCtl.ucSendXon, tFlowCtl.ucFwdPauseFrame,
               tFlowCtl.ucAvoidDeadLock, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
               tFlowCtl.usPauseThresholdTime, tFlowCtl.udTimeEnterDeadlock, tFlowCtl.udTimeExitDeadlock);
    }
    return 0;
}

}
