// MAC sequence layer: the API's codes, their conversion to register codes,
// the speed/FEC and 1588 sequences and the path-delay compensation.
#pragma once

#include "rdl_mac.h"

enum E_CMDK_MAC_SPEED : uint32_t {
    // Values are not in rate order: 100G_2X (8) precedes 40G (9), and HalMacCmdkSpeedFecParamCheck
    // treats 0 to 7 as XMAC speeds and 8 to 11 as CMAC speeds. Each value indexes kCmdkToRdlSpeed,
    // so reordering needs that table changed too.
    e_CMDK_MAC_SPEED_10M = 0, e_CMDK_MAC_SPEED_100M, e_CMDK_MAC_SPEED_1G, e_CMDK_MAC_SPEED_2_5G,
    e_CMDK_MAC_SPEED_5G, e_CMDK_MAC_SPEED_10G, e_CMDK_MAC_SPEED_25G, e_CMDK_MAC_SPEED_50G,
    e_CMDK_MAC_SPEED_100G_2X, e_CMDK_MAC_SPEED_40G, e_CMDK_MAC_SPEED_100G_4X, e_CMDK_MAC_SPEED_200G,
    e_CMDK_MAC_SPEED_NUM,
};
enum E_CMDK_FEC_MODE : uint32_t {
    // Numbered exactly like E_RDL_MAC_FEC, which lets the conversions copy the value unchanged.
    e_CMDK_FEC_NONE = 0, e_CMDK_FEC_BASER, e_CMDK_FEC_RS528, e_CMDK_FEC_RS544, e_CMDK_FEC_NUM,
};
enum E_CMDK_MAC_FC_MODE : uint8_t {
    e_CMDK_MAC_FC_OFF = 0, e_CMDK_MAC_FC_PAUSE, e_CMDK_MAC_FC_PFC, e_CMDK_MAC_FC_MODE_NUM,
};
// Only the count is named; HalMacPtp1588Ctl accepts modes 0 to 3 and rejects 4 and above.
enum E_CMDK_MAC_AM_TS_MODE : uint32_t { e_CMDK_MAC_AM_TS_MODE_NUM = 4 };

struct T_CMDK_MAC_PTP1588_CTL {
    // The enables are written to the RX and TX 1588 enable fields as given, and the modes also
    // select the path-delay rows.
    uint8_t b1588RxEn;
    uint8_t b1588TxEn;
    uint32_t eAmTsRxMode;
    uint32_t eAmTsTxMode;
};

// One row of measured path delays: RX and TX per MAC column.
template <int Columns>
struct T_MAC_PATH_DELAY {
    // Lookup keys, compared exactly with values read back from the MAC: Rdl speed code, Rdl FEC
    // code and AM timestamp mode.
    uint8_t ucSpeed;
    uint8_t ucFec;
    uint8_t ucAmTsMode;
    // Signed delays; a negative one is written as its magnitude with the sign bit set.
    int32_t adRxDelay[Columns];
    int32_t adTxDelay[Columns];
};
extern const T_MAC_PATH_DELAY<10> g_xmac_path_delay_table[9];
extern const T_MAC_PATH_DELAY<4> g_cmac_path_delay_table[10];

extern "C" {

uint32_t HalCmdkMacIdToRdlMacId(uint8_t ucChipId, uint32_t udMacId);
uint32_t HalMacCmdkSpeedFecParamCheck(uint32_t udMacId, uint32_t udSpeed, uint32_t udFecMode);
uint32_t HalMacCmdkSpeedFecParamToRdl(uint32_t udSpeed, uint32_t udFecMode, uint32_t *pudRdlSpeed,
                                      uint32_t *pudRdlFecMode);
uint32_t HalMacRdlSpeedFecParamToCmdk(uint32_t udRdlSpeed, uint32_t udRdlFecMode, uint32_t *pudSpeed,
                                      uint32_t *pudFecMode);
uint32_t HalMacSpeedFecSet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udRdlSpeed, uint32_t udRdlFecMode);
uint32_t HalMacSpeedFecGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudRdlSpeed, uint32_t *pudRdlFecMode);
uint32_t HalMacPtp1588Ctl(uint8_t ucChipId, uint32_t udRdlMacId, const T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl);
uint32_t HalMacPtp1588Get(uint8_t ucChipId, uint32_t udRdlMacId, T_CMDK_MAC_PTP1588_CTL *ptPtp1588Ctl);
int32_t RdlPtpGetRxPathDelay(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udSpeed, uint32_t udFec,
                             uint32_t udAmTsMode);
int32_t RdlPtpGetTxPathDelay(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udSpeed, uint32_t udFec,
                             uint32_t udAmTsMode);
uint32_t HalMacPtpPathDelayUpdate(uint8_t ucChipId, uint32_t udRdlMacId);
uint32_t HalMacPtpsHwTimeCompSet(uint8_t ucChipId, uint32_t udRdlMacId);

}
