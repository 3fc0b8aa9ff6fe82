// PCS API by lane (0 to 9) and by quad: what the port manager and the shell call.
#pragma once

#include "hal_pcs.h"

// Defined in cmdk_pcs.cpp: the advertised base pages that the two autonegotiation enablers send.
extern const uint32_t gudAdvBasePage1000basex;
extern const uint32_t gudAdvBasePageSgmii;

extern "C" {

// Must run before any call that reaches registers, since it records the mapped base they use;
// CmdkPcsRegDeInit undoes it.
int32_t CmdkPcsRegInit(uint32_t udChipId);
int32_t CmdkPcsRegDeInit(uint32_t udChipId);
// udPcsLaneIndex is the port's first lane; a config with udEnable 0 returns 0 without configuring
// anything.
int32_t CmdkPcsEthLaneInit(uint32_t udChipId, uint32_t udPcsLaneIndex, const T_CMDK_PCS_LANE_CFG *ptCfg);
// udEcpcsId is a quad, covering lanes 4 * udEcpcsId to 4 * udEcpcsId + 3.
int32_t CmdkPcsPortModeSet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t ePortMode);
int32_t CmdkPcsPortModeGet(uint32_t udChipId, uint32_t udEcpcsId, uint32_t *pudPortMode);
// These seven act on every lane of the port that starts at udPcsLaneIndex.
int32_t CmdkPcsLaneEnable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneDisable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneRxPathRst(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneFlowTokenEnable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneFlowTokenDisable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLanePathEnEnable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLanePathEnDisable(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneLinkStatusGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudUp);
// The loopback and FEC setters reprogram the whole port that starts at the lane; their getters
// read one lane.
int32_t CmdkPcsLaneLoopBackSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t ePcsLoopMode);
int32_t CmdkPcsLaneLoopBackGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudMode);
// FEC codes 0 to 3 are accepted.
int32_t CmdkPcsLaneFecModeSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t eFecMode);
int32_t CmdkPcsLaneFecModeGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudFecMode);
int32_t CmdkPcsDebugInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_LANE_DEBUG_INFO *ptInfo);
// The count comes from the BASE-R or RS counter matching the lane's FEC mode, and is 0 without
// FEC.
int32_t CmdkPcsLaneRxFecCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount);
int32_t CmdkPcsLaneRxFecUnCorrectedCntGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudCount);
int32_t CmdkPcsInfoShow(uint32_t udChipId);
int32_t CmdkPcsEthLaneDebugInfoShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneLinkStatusShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
// Takes a quad, checked at its first lane.
int32_t CmdkPcsLaneSdsStatusShow(uint32_t udChipId, uint32_t udEcpcsId);
// Only the low 8 bits of udMask are used.
int32_t CmdkPcsAmpAlarmMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask);
int32_t CmdkPcsLaneSdsStatusActInfoGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_SDS_STATUS_INFO *ptInfo);
int32_t CmdkPcsLaneIndexCheck(uint32_t udChipId, uint32_t udPcsLaneIndex);
// Both autonegotiation enablers wait 20 ms before returning.
int32_t CmdkPcsAn1000basexEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable);
int32_t CmdkPcsAnSgmiiEnable(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable);
int32_t CmdkPcsAn1000basexGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult);
int32_t CmdkPcsAn1000baseShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsAn1000basexForceComplete(uint32_t udChipId, uint32_t udPcsLaneIndex);
// With autonegotiation off, only bEnable is written.
int32_t CmdkPcsAnGet(uint32_t udChipId, uint32_t udPcsLaneIndex, T_PCS_AN_RESULT *ptResult);
// The interrupt calls act on one lane.
int32_t CmdkPcsLaneIntrEventGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudEvent);
int32_t CmdkPcsLaneIntrEventShow(uint32_t udChipId, uint32_t udPcsLaneIndex);
int32_t CmdkPcsLaneIntrEventClr(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask);
int32_t CmdkPcsLaneIntrMaskSet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udMask);
int32_t CmdkPcsLaneIntrMaskGet(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t *pudMask);
// Shell form of CmdkPcsEthLaneInit, taking the config fields as separate arguments.
int32_t DbgCmdkPcsEthLaneInit(uint32_t udChipId, uint32_t udPcsLaneIndex, uint32_t udEnable, uint32_t udSpeedMode,
                              uint32_t udFecMode);

}
