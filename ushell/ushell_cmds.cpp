// The shell's command table. Rows are read in this order for lookup,
// completion and the help list, so a new row goes at its place in the order:
//   help, -h, SerdesLaneCfgValid, RdlMacLaneValidInfoSet, HalPcsLaneValidInfoSet,
//   dbg_spm_port_valid_set, CmdkMacShow, CmdkPcsInfoShow, CmdkMacCntShowAll,
//   CmdkMacCntClrAll, spm_port_mac_stats_get_tiny, spm_port_flow_ctrl_get_tiny,
//   RdlMacIntStatusShow, CmdkPcsLaneSdsStatusShow, HalPcsEthLaneSerdesFreqShow,
//   SdsDbgLaneShowAllStat, SdsDbgLaneHistRate, SdsDbgLaneHistBer,
//   SdsDbgLaneRegDump, SdsDbgLaneTxFreqMeter, SdsDbgLaneRxFreqMeter,
//   CmdkPcsEthLaneDebugInfoShow.
// A port-library row is one line, {"Name", qyspm_call<Target>}: the target's
// parameter list gives the word count and the widths (ushell_call.h).
#include <iterator>

#include "cmdk_mac.h"
#include "cmdk_pcs.h"
#include "sds_dbg.h"
#include "sds_lane_man.h"
#include "spm.h"
#include "ushell.h"
#include "ushell_call.h"

const spm_command spm_command_array[] = {
    {"help", print_help_info},
    {"-h", print_help_info},
    {"SerdesLaneCfgValid", qyspm_call<SerdesLaneCfgValid>},
    {"RdlMacLaneValidInfoSet", qyspm_call<RdlMacLaneValidInfoSet>},
    {"HalPcsLaneValidInfoSet", qyspm_call<HalPcsLaneValidInfoSet>},
    {"dbg_spm_port_valid_set", qyspm_call<qytool_dbg_spm_port_valid_set>},
    {"CmdkMacShow", qyspm_call<CmdkMacShow>},
    {"CmdkPcsInfoShow", qyspm_call<CmdkPcsInfoShow>},
    {"CmdkMacCntShowAll", qyspm_call<CmdkMacCntShowAll>},
    {"CmdkMacCntClrAll", qyspm_call<CmdkMacCntClrAll>},
    {"spm_port_mac_stats_get_tiny", qyspm_call<spm_port_mac_stats_get_tiny>},
    {"spm_port_flow_ctrl_get_tiny", qyspm_call<spm_port_flow_ctrl_get_tiny>},
    {"RdlMacIntStatusShow", qyspm_call<RdlMacIntStatusShow>},
    {"CmdkPcsLaneSdsStatusShow", qyspm_call<CmdkPcsLaneSdsStatusShow>},
    {"HalPcsEthLaneSerdesFreqShow", qyspm_call<HalPcsEthLaneSerdesFreqShow>},
    {"SdsDbgLaneShowAllStat", qyspm_call<SdsDbgLaneShowAllStat>},
    {"SdsDbgLaneHistRate", qyspm_call<SdsDbgLaneHistRate>},
    {"SdsDbgLaneHistBer", qyspm_call<SdsDbgLaneHistBer>},
    {"SdsDbgLaneRegDump", qyspm_call<SdsDbgLaneRegDump>},
    {"SdsDbgLaneTxFreqMeter", qyspm_call<SdsDbgLaneTxFreqMeter>},
    {"SdsDbgLaneRxFreqMeter", qyspm_call<SdsDbgLaneRxFreqMeter>},
    {"CmdkPcsEthLaneDebugInfoShow", qyspm_call<CmdkPcsEthLaneDebugInfoShow>},
};

const std::size_t spm_command_array_len = std::size(spm_command_array);

// The configuration table of the SerDes lanes has a handler but no row: the
// shell does not offer it.
int qyspm_CmdkSerdesShowCfg(char **words, int count) { return qyspm_call<CmdkSerdesShowCfg>(words, count); }
