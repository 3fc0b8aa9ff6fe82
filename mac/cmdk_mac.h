// MAC API by Cmdk MAC id (the lane for an XMAC, 0x10000 | lane for a CMAC):
// the only MAC interface the port manager and the shell use.
#pragma once

#include "hal_mac.h"

// Flow-control settings that CmdkMacFlowCtrlSet takes whole and CmdkMacFlowCtrlGet fills. The
// pause times are held as eight 16-bit entries, and the deadlock enter and exit times as 32-bit
// values.
struct T_CMDK_MAC_FLOW_CTL {
    uint8_t ucRxFcMode;
    uint8_t ucTxFcMode;
    uint8_t ucSendXon;
    uint8_t ucFwdPauseFrame;
    uint8_t ucAvoidDeadLock;
    uint16_t usPauseThresholdTime;
    uint16_t usPauseTime[8];
    uint32_t udTimeEnterDeadlock;
    uint32_t udTimeExitDeadlock;
};

// Counter snapshot filled by CmdkMacCntGet: MAC_HW_CNT_NUM (24) 64-bit values per direction, in
// the same order as the names in gtMacRcvRegStatic and gtMacTxRegStatic, so resizing
// MAC_HW_CNT_NUM changes the layout of this record.
struct T_CMDK_MAC_CNT {
    uint64_t auddRxCnt[MAC_HW_CNT_NUM];
    uint64_t auddTxCnt[MAC_HW_CNT_NUM];
};

extern "C" {

uint32_t CmdkMacRegInfo(uint64_t *puddBase, uint32_t *pudSize);
uint32_t CmdkMacRegInit(uint32_t udChipId);
uint32_t CmdkMacRegDeInit(uint32_t udChipId);
// udMacId is a Cmdk id, not an Rdl id: an XMAC passes its lane and a CMAC passes 0x10000 | lane.
// CMAC lane 4 is 0x10004, which HalCmdkMacIdToRdlMacId turns into Rdl id (4 >> 1) + 10 = 12.
uint32_t CmdkMacSpeedFecSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udSpeed, uint32_t udFecMode);
uint32_t CmdkMacSpeedFecGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudSpeed, uint32_t *pudFecMode);
uint32_t CmdkMacEnableSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udEnable);
uint32_t CmdkMacEnableGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudEnable);
uint32_t CmdkMacFlowCtrlSet(uint8_t ucChipId, uint32_t udMacId, const T_CMDK_MAC_FLOW_CTL *ptFlowCtl);
uint32_t CmdkMacFlowCtrlGet(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_FLOW_CTL *ptFlowCtl);
uint32_t CmdkMacMaxFrameSet(uint8_t ucChipId, uint32_t udMacId, uint32_t udMru, uint32_t udMtu);
uint32_t CmdkMacMaxFrameGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudMru, uint32_t *pudMtu);
uint32_t CmdkMacPtp1588Ctl(uint8_t ucChipId, uint32_t udMacId, const T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl);
uint32_t CmdkMacPtp1588Get(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl);
uint32_t CmdkMacDelayTimeGet(uint8_t ucChipId, uint32_t udMacId, uint64_t *puddMinTime, uint64_t *puddMaxTime);
uint32_t CmdkMacDelayTimeClr(uint8_t ucChipId, uint32_t udMacId);
uint32_t CmdkMacReplaceSmacSet(uint8_t ucChipId, uint32_t udMacId, const uint8_t *pucMacAddr);
uint32_t CmdkMacReplaceSmacGet(uint8_t ucChipId, uint32_t udMacId, uint32_t *pudEnable, uint64_t *puddMacAddr);
uint32_t CmdkMacIntStatusGet(uint8_t ucChipId, uint32_t udMacId);
uint32_t CmdkMacIntEventGet(uint8_t ucChipId, uint32_t udMacId);
uint32_t CmdkMacCntGet(uint8_t ucChipId, uint32_t udMacId, T_CMDK_MAC_CNT *ptMacCnt);
uint32_t CmdkMacCntClr(uint8_t ucChipId, uint32_t udMacId);
uint32_t CmdkMacCntShow(uint8_t ucChipId, uint32_t udMacId);
uint32_t CmdkMacCntShowAll(uint8_t ucChipId);
uint32_t CmdkMacCntClrAll(uint8_t ucChipId);
uint32_t CmdkMacShow(uint8_t ucChipId);
uint32_t CmdkMacFlowCtrlShow(uint8_t ucChipId);

}
