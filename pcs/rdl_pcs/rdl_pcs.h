// PCS lane record and shows, and the 8b/10b auto-negotiation fields.
#pragma once

#include "rdl_pcs_crm.h"

struct T_PCS_LANE_INFO {
    // The only member that identifies a lane; RdlPcsLaneInfoGet takes no lane or quad argument of
    // its own besides the base address and this record.
    uint32_t udLaneIndex;
    uint32_t udTxPathEn;
    uint32_t udRxPathEn;
    uint32_t udTxCfgEn;
    uint32_t udRxCfgEn;
    uint32_t udPortMode;
    uint32_t udCpriEthMode;
    uint32_t udFecMode;
    uint32_t ud4xSpeed;
    // The four loopback members are separate flags; RdlPcsLaneLoopBackSet in the register layer
    // clears all four and then sets at most one, so after it succeeds at most one of them is
    // nonzero.
    uint32_t udLocalLoop;
    uint32_t udGearLoop;
    uint32_t udLlLoop;
    uint32_t udRemoteLoop;
    uint32_t udLinkStatus;
};

extern "C" {

// The auto-negotiation calls address one lane by the triple the register layer uses: virtual base,
// quad id udEcpcsId and lane offset udLaneOffId within that quad.
int32_t RdlPcsLaneAnEnable(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udEnable);
int32_t RdlPcsLaneTxControlGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue);
int32_t RdlPcsLaneAnEnableStatGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                  uint8_t *pucEnabled);
int32_t RdlPcsLaneLocalBasePageSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t udPage);
int32_t RdlPcsLaneLocalBasePageGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                   uint32_t *pudPage);
int32_t RdlPcsLanePartnerBasePageGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint32_t *pudPage);
int32_t RdlPcsLaneE8b10bTxStatusGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                    uint32_t *pudValue);
int32_t RdlPcsLaneAnRestartSet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint8_t ucRestart);
int32_t RdlPcsAnExpansionGet(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId, uint32_t *pudValue);
int32_t RdlPcs1000basexForceComplete(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId,
                                     uint8_t ucForce);
int32_t RdlPcsLaneInfoGet(uint64_t uddBaseVirAddr, T_PCS_LANE_INFO *ptInfo);
// RdlPcsInfoShow and RdlPcsLaneLinkStatusShow take one lane index, whereas RdlPcsLaneSdsStatusShow
// takes only a quad id and RdlPcsLaneAmpAlarmEventInfoShow the quad and lane-offset pair.
int32_t RdlPcsInfoShow(uint64_t uddBaseVirAddr, uint32_t udPcsLaneIndex);
int32_t RdlPcsLaneLinkStatusShow(uint64_t uddBaseVirAddr, uint32_t udPcsLaneIndex);
int32_t RdlPcsLaneSdsStatusShow(uint64_t uddBaseVirAddr, uint32_t udEcpcsId);
int32_t RdlPcsLaneAmpAlarmEventInfoShow(uint64_t uddBaseVirAddr, uint32_t udEcpcsId, uint32_t udLaneOffId);

}
