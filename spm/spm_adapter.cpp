// The bring-up adapter between panel ports and the drivers: lane counts and
// MAC ids by port mode, the format tables, the MAC reconfiguration bracket,
// the ordered bring-up of one port, SerDes shutdown and adaptation, the
// clock and reset attributes and the SerDes tuning rows.
#include "pub_user.h"
#include "qy_platform.h"
#include "spm_internal.h"
#include "spm_settings.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// When nonzero, every clock and reset attribute write is skipped and reports success.
std::atomic<uint32_t> is_clkrst_bypass{0};

// ---- clock and reset attributes ----

namespace {

// An attribute file under SPM_CLKRST_ATTR_DIR, with the highest id that file accepts.
struct clkrst_attr {
    const char *file;
    uint32_t id_max;
};

// Writes the text "id value" to the attribute file and retries writes interrupted by a signal. An
// id above id_max, a value other than 0 or 1, an open failure or a short write returns -1.
// Example: id 3 with value 1 writes the three bytes "3 1".
int clkrst_write(const clkrst_attr &a, uint32_t id, uint32_t value)
{
    if (is_clkrst_bypass.load() != 0)
        return 0;
    if (id > a.id_max || value > 1)
        return -1;
    std::string path = qyp_path((std::string(SPM_CLKRST_ATTR_DIR) + a.file).c_str());
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        printf("open file %s error!\n", path.c_str());
        return -1;
    }
    char text[32];
    int len = snprintf(text, sizeof text, "%u %u", id, value);
    ssize_t n;
    do {
        n = ::write(fd, text, size_t(len));
    } while (n < 0 && errno == EINTR);
    if (n != len) {
        printf("write file %s error\n", path.c_str());
        ::close(fd);
        return -1;
    }
    ::close(fd);
    return 0;
}

} // namespace

// The MAC attribute takes one id per lane, 0..9. The other three take ids 0..2, and the bring-up
// passes the PCS one a quad number.
int CmdkMacClkRst(uint32_t id, uint32_t value) { return clkrst_write({"spm_clkrst_mac", 9}, id, value); }
int CmdkPcsClkRst(uint32_t id, uint32_t value) { return clkrst_write({"spm_clkrst_pcs", 2}, id, value); }
int CmdkPcs800ClkRst(uint32_t id, uint32_t value) { return clkrst_write({"spm_pcs800_clk", 2}, id, value); }
int CmdkMac1000ClkRst(uint32_t id, uint32_t value) { return clkrst_write({"spm_mac1000_clk", 2}, id, value); }

// Rows are keyed by SerDes speed codes 11, 15, 17 and 19. Lane configs with codes 12 or 13 find no
// row here, so their tSdsPara keeps whatever the caller put there.
T_SDS_PARA g_serdes_para_tlb[SPM_SERDES_PARA_NUM] = {
    {11, 0, 0xF4480000, 0, 2, 7, 0, -24, 24},
    {15, 1, 0xF822FE00, 0, 2, 7, 0, -24, 24},
    {17, 1, 0x003EFC00, 0, 3, 7, 0, -24, 24},
    {19, 1, 0x0049FB00, 0, 3, 5, 1, -10, 3},
};

// Replaces a whole existing row and cannot add one. An unknown speed returns -1 and the table
// keeps its four rows.
int serdes_para_modify(uint32_t speed, uint8_t TxFirEn, uint32_t TxFir, uint8_t VgaEn, uint32_t Vgae, uint32_t Cmterm,
                       uint8_t CdrPhEn, int8_t PhMin, int8_t PhMax)
{
    for (T_SDS_PARA &row : g_serdes_para_tlb) {
        if (row.Speed == speed) {
            row = {speed, TxFirEn, TxFir, VgaEn, Vgae, Cmterm, CdrPhEn, PhMin, PhMax};
            return 0;
        }
    }
    SPM_ERR("not support speed %u\n", speed);
    return -1;
}

int serdes_para_show(void)
{
    printf("Speed\tTxFirEn\tTxFir\tVgaEn\tVgae\tCmterm\tCdrPhEn\tPhMin\tPhMax\n");
    for (const T_SDS_PARA &r : g_serdes_para_tlb)
        printf("%u\t%u\t0x%08x\t%u\t%u\t%u\t%u\t%hhd\t%hhd\n", r.Speed, r.TxFirEn, r.TxFir, r.VgaEn, r.Vgae, r.Cmterm,
               r.CdrPhEn, r.PhMin, r.PhMax);
    return 0;
}

// ---- tables ----

const spm_speed_row g_speed_tbl[12] = {
    {0x1, 0, 0},   {0x2, 0, 1},   {0x4, 0, 2},   {0x8, 0, 3},   {0x10, 1, 4},  {0x20, 2, 5},
    {0x40, 3, 6},  {0x80, 4, 7},  {0x100, 8, 8}, {0x200, 5, 9}, {0x400, 6, 10}, {0x800, 7, 11},
};
const spm_fec_row g_fec_tbl[4] = {{0x1, 0, 0}, {0x2, 1, 1}, {0x4, 2, 2}, {0x8, 3, 3}};
// Each row's pause bit and its pair of mode values are distinct from every other row's, so the
// scans in both directions find at most one match.
const spm_fc_row g_fc_tbl[7] = {{0x1, 0, 0},  {0x2, 1, 0},  {0x4, 0, 1}, {0x8, 1, 1},
                                {0x20, 2, 0}, {0x40, 0, 2}, {0x10, 2, 2}};

// Rows differ only in speed code, FIR word and label; the other fields are the same in every row.
#define SPM_SDS_ROW(notes, speed, fir) {0, speed, 1, 0, fir, 0xFF, notes}
// speed_fec_spm_to_cmdk_format indexes this table by udMacSpeed, so row order must follow the MAC
// speed codes.
const T_SDS_LANE_CFG g_serdes_tbl[12] = {
    SPM_SDS_ROW("10M", 11, 0x003A0000),     SPM_SDS_ROW("100M", 11, 0x003A0000),
    SPM_SDS_ROW("1G", 11, 0x003A0000),      SPM_SDS_ROW("2.5G", 12, 0x003A0000),
    SPM_SDS_ROW("5G", 13, 0x00460000),      SPM_SDS_ROW("10G", 15, 0x00460000),
    SPM_SDS_ROW("25G", 17, 0x003EFC00),     SPM_SDS_ROW("50G", 19, 0x0049FB00),
    SPM_SDS_ROW("100G_2X", 19, 0x0049FB00), SPM_SDS_ROW("40G_4X", 15, 0x00460000),
    SPM_SDS_ROW("100G_4X", 17, 0x003EFC00), SPM_SDS_ROW("200G_4X", 19, 0x0049FB00),
};
#undef SPM_SDS_ROW

namespace {

// Lane count of the port that starts at a lane offset, by port mode (0: refused).
constexpr uint8_t kLaneNum[5][4] = {{1, 1, 1, 1}, {2, 0, 1, 1}, {1, 1, 2, 0}, {2, 0, 2, 0}, {4, 0, 0, 0}};
// 1 where the lane offset belongs to a wide MAC, by port mode.
constexpr uint8_t kWideMac[5][4] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};

// The third quad holds only lanes 8 and 9 and has no wide MAC: the id
// 0x10000 | lane would name another block (or none), whatever mode its
// port-mode register holds.
uint32_t quad_lanes(uint32_t q) { return q == 2 ? 2 : 4; }
bool quad_has_wide_mac(uint32_t q) { return q != 2; }
// The lanes a port that starts at `lane` can have in its quad.
uint32_t lanes_left_in_quad(uint32_t lane)
{
    // Example: lane 9 is offset 1 of quad 2, which has two lanes, leaving 1. Lane 8 leaves 2, and
    // lane 6 leaves 2.
    uint32_t have = quad_lanes(lane >> 2), off = lane & 3;
    return off < have ? have - off : 0;
}

uint32_t quad_mode(uint32_t phyport, int32_t *ret)
{
    // Starts at 5, outside the modes 0..4 the tables cover. The driver's result goes to *ret for
    // the caller to check.
    uint32_t mode = 5;
    *ret = CmdkPcsPortModeGet(0, phyport >> 2, &mode);
    return mode;
}

} // namespace

// Only the lane's offset in its quad is used. Example: lane 5 in mode 1 reads column 1, which is
// 0, so it is refused as the second lane of a two-lane port. Modes 5 and up are refused.
int laneid_to_lane_num(uint32_t lane, uint32_t port_mode, uint32_t *count)
{
    if (port_mode >= 5 || count == nullptr || kLaneNum[port_mode][lane & 3] == 0)
        return -1;
    *count = kLaneNum[port_mode][lane & 3];
    return 0;
}

int laneid_to_macid(uint32_t lane, uint32_t port_mode, uint32_t *mac_id)
{
    if (mac_id == nullptr)
        return -1;
    // Modes 5 and up count as wide. Example: lane 2 in mode 2 gives 0x10002, and lane 2 in mode 1
    // gives 2.
    bool wide = port_mode >= 5 || kWideMac[port_mode][lane & 3];
    *mac_id = wide ? (0x10000u | lane) : lane;
    return 0;
}

// Returns -1 when the mode read fails or when the lane starts no port in that mode. Example: lane
// 8 in mode 4 gets 4 from the table, which is then cut to 2.
int phyport_to_lane_num(uint32_t phyport, uint32_t *count)
{
    int32_t r = 0;
    uint32_t mode = quad_mode(phyport, &r);
    if (r != 0) {
        SPM_ERR("ret %u\n", uint32_t(r));
        return -1;
    }
    if (laneid_to_lane_num(phyport, mode, count) != 0) {
        SPM_ERR("ret %u\n", uint32_t(-1));
        return -1;
    }
    // A four-lane mode of the third quad names lanes 10 and 11, which do not exist.
    *count = std::min(*count, lanes_left_in_quad(phyport));
    return 0;
}

int phyport_to_macid(uint32_t phyport, uint32_t *mac_id)
{
    int32_t r = 0;
    uint32_t mode = quad_mode(phyport, &r);
    if (r != 0) {
        SPM_ERR("ret %u\n", uint32_t(r));
        return -1;
    }
    if (laneid_to_macid(phyport, mode, mac_id) != 0)
        return -1;
    // Whatever multi-lane mode the third quad holds, its ports run on their lanes' own MACs.
    if (!quad_has_wide_mac(phyport >> 2))
        *mac_id = phyport;
    return 0;
}

namespace {

// The PCS driver counts a port's lanes from its quad's mode register. On the
// third quad a four-lane mode would have it cover lanes 10 and 11, which it
// refuses; there the lane layer is handed the lanes the quad has. 0: the
// driver's own count holds (a full quad holds every port its modes describe).
uint32_t pcs_lanes_bounded(uint32_t lane)
{
    uint32_t left = lanes_left_in_quad(lane), mode = 5, n = 0;
    // Four-lane quads, failed mode reads, refused lanes and counts that fit all give 0, so the
    // driver's single-port call is used.
    if (lane >= SPM_LANE_NUM || quad_lanes(lane >> 2) == 4 || CmdkPcsPortModeGet(0, lane >> 2, &mode) != 0 ||
        laneid_to_lane_num(lane, mode, &n) != 0 || n <= left)
        return 0;
    return left;
}

// The driver's single-port call and its twin that takes an explicit lane count; pcs_port_run picks
// one.
struct pcs_port_op {
    int32_t (*cmdk)(uint32_t chip, uint32_t lane);
    int32_t (*hal)(uint32_t chip, uint32_t lane, uint32_t n);
};

int32_t pcs_port_run(const pcs_port_op &op, uint32_t lane)
{
    uint32_t n = pcs_lanes_bounded(lane);
    // Example: lane 8 in mode 4 counts 4 against 2 left, so hal runs with n = 2. Lane 8 in mode 0
    // counts 1, so cmdk runs.
    return n == 0 ? op.cmdk(0, lane) : op.hal(0, lane, n);
}

} // namespace

int32_t spm_pcs_lane_disable(uint32_t lane) { return pcs_port_run({CmdkPcsLaneDisable, HalPcsLaneDisable}, lane); }
int32_t spm_pcs_lane_enable(uint32_t lane) { return pcs_port_run({CmdkPcsLaneEnable, HalPcsLaneEnable}, lane); }
int32_t spm_pcs_rx_path_rst(uint32_t lane) { return pcs_port_run({CmdkPcsLaneRxPathRst, HalPcsLaneRxPathRst}, lane); }

int32_t spm_pcs_loopback_set(uint32_t lane, uint32_t mode)
{
    // Loopback modes at or beyond e_PCS_LOOP_NUM always go to the driver's own call, which then
    // judges them.
    uint32_t n = mode < e_PCS_LOOP_NUM ? pcs_lanes_bounded(lane) : 0;
    if (n == 0)
        return CmdkPcsLaneLoopBackSet(0, lane, mode);
    // The driver's own order: the lanes off, the loopback, the lanes on.
    int32_t r = HalPcsLaneDisable(0, lane, n);
    if (r == 0)
        r = HalPcsLaneLoopBackSet(0, lane, n, mode);
    if (r == 0)
        r = HalPcsLaneEnable(0, lane, n);
    return r;
}

bool spm_mac_of(const char *fn, int line, uint32_t phyport, uint32_t *mac_id)
{
    if (phyport_to_macid(phyport, mac_id) != 0) {
        printf("spm: [ERROR] [%s][%d] phyport_to_macid error, phyport %u, ret %u\n", fn, line, phyport, uint32_t(-1));
        return false;
    }
    return true;
}

// Takes the row whose pause bit equals spm_pause. Zero, or a value with several bits set, matches
// no row and returns -1.
int fc_cfg_spm_to_cmdk_format(uint8_t spm_pause, T_CMDK_MAC_FLOW_CTL *mac_flow_ctl)
{
    if (mac_flow_ctl == nullptr) {
        SPM_PARM_ERR("mac_flow_ctl == NULL");
        return -1;
    }
    for (const spm_fc_row &r : g_fc_tbl) {
        if (r.spm_pause == spm_pause) {
            mac_flow_ctl->ucRxFcMode = uint8_t(r.rx_mode);
            mac_flow_ctl->ucTxFcMode = uint8_t(r.tx_mode);
            return 0;
        }
    }
    SPM_ERR("para error, spm_pause 0x%x\n", spm_pause);
    return -1;
}

int fc_cfg_cmdk_to_spm_format(const T_CMDK_MAC_FLOW_CTL *mac_flow_ctl, uint8_t *spm_pause)
{
    if (spm_pause == nullptr) {
        SPM_PARM_ERR("spm_pause == NULL");
        return -1;
    }
    if (mac_flow_ctl == nullptr) {
        SPM_PARM_ERR("mac_flow_ctl == NULL");
        return -1;
    }
    for (const spm_fc_row &r : g_fc_tbl) {
        // Both modes must match the same row; a pair not in the table returns -1 and leaves
        // *spm_pause untouched.
        if (r.rx_mode == mac_flow_ctl->ucRxFcMode && r.tx_mode == mac_flow_ctl->ucTxFcMode) {
            *spm_pause = uint8_t(r.spm_pause);
            return 0;
        }
    }
    SPM_ERR("para error, RxFcMode 0x%x, TxFcMode 0x%x\n", mac_flow_ctl->ucRxFcMode, mac_flow_ctl->ucTxFcMode);
    return -1;
}

int fec_cfg_cmdk_to_spm_format(uint32_t mac_fec, uint8_t *spm_fec)
{
    if (spm_fec == nullptr) {
        SPM_PARM_ERR("spm_fec == NULL");
        return -1;
    }
    for (const spm_fec_row &r : g_fec_tbl) {
        if (r.mac_fec == mac_fec) {
            *spm_fec = r.spm_fec;
            return 0;
        }
    }
    SPM_ERR("para error, mac_fec 0x%x\n", mac_fec);
    return -1;
}

int speed_cfg_cmdk_to_spm_format(uint32_t mac_speed, uint32_t *spm_speed)
{
    if (spm_speed == nullptr) {
        SPM_PARM_ERR("spm_speed == NULL");
        return -1;
    }
    for (const spm_speed_row &r : g_speed_tbl) {
        if (r.mac_speed == mac_speed) {
            *spm_speed = r.spm_speed;
            return 0;
        }
    }
    SPM_ERR("para error, mac_speed 0x%x\n", mac_speed);
    return -1;
}

namespace {

// Whether a speed fits the lane's place in the port mode.
bool speed_fits(uint32_t lane, uint32_t mode, uint32_t speed)
{
    // Four-lane speeds need mode 4 at offset 0. 100G over two lanes needs the start of a two-lane
    // port: offset 0 in mode 1, offset 2 in mode 2, or either in mode 3. Any other speed needs a
    // one-lane position: all of mode 0, offsets 2 and 3 of mode 1, or offsets 0 and 1 of mode 2.
    // Example: lane 6 (offset 2) at 25G fits mode 1 but not mode 2.
    uint32_t off = lane & 3;
    if (speed == SPM_SPEED_40G_4X || speed == SPM_SPEED_100G_4X || speed == SPM_SPEED_200G_4X)
        return mode == 4 && off == 0;
    if (speed == SPM_SPEED_100G_2X)
        return (mode == 1 && off == 0) || (mode == 2 && off == 2) || (mode == 3 && (off == 0 || off == 2));
    return mode == 0 || (mode == 1 && off >= 2) || (mode == 2 && off <= 1);
}

} // namespace

// Checks lane and mode, then fit, then speed, then FEC. ePortMode is written before the speed
// lookup, so a later failure can leave cfg partly filled.
int speed_fec_spm_to_cmdk_format(uint32_t lane, uint32_t speed, uint32_t fec, uint32_t port_mode,
                                 T_CMDK_PORT_CFG *cfg)
{
    if (cfg == nullptr) {
        SPM_PARM_ERR("ptCfg == NULL");
        return -1;
    }
    if (lane >= SPM_LANE_NUM || port_mode >= 5) {
        SPM_ERR("para err: lane %u, portmode %u\n", lane, port_mode);
        return -1;
    }
    if (!speed_fits(lane, port_mode, speed)) {
        SPM_ERR("para err, lane %u portmode %u speed %x\n", lane, port_mode, speed);
        return -1;
    }
    cfg->ePortMode = port_mode;
    const spm_speed_row *sr = nullptr;
    for (const spm_speed_row &r : g_speed_tbl)
        if (r.spm_speed == speed)
            sr = &r;
    if (sr == nullptr) {
        SPM_ERR("not support speed 0x%x\n", speed);
        return -1;
    }
    cfg->tPcsLaneCfg.eSpeedMode = sr->pcs_speed;
    cfg->udMacSpeed = sr->mac_speed;
    const spm_fec_row *fr = nullptr;
    for (const spm_fec_row &r : g_fec_tbl)
        if (r.spm_fec == fec)
            fr = &r;
    if (fr == nullptr) {
        SPM_ERR("not support fec 0x%x\n", fec);
        return -1;
    }
    cfg->tPcsLaneCfg.eFecMode = fr->pcs_fec;
    cfg->udMacFec = fr->mac_fec;
    cfg->tPcsLaneCfg.udEnable = 1;
    // The SerDes lane row is picked by MAC speed code. The tuning row whose Speed equals that
    // row's SerDes code is then copied; if none matches, tSdsPara is left as it was.
    cfg->tSdsLaneCfg = g_serdes_tbl[cfg->udMacSpeed];
    for (const T_SDS_PARA &p : g_serdes_para_tlb)
        if (p.Speed == cfg->tSdsLaneCfg.Speed)
            cfg->tSdsPara = p;
    return 0;
}

namespace {

// Steps 1 and 2 of both bracket halves: the port's MAC id and lane count.
int bracket_port(const char *fn, int line, uint32_t phyport, uint32_t *mac_id, uint32_t *n)
{
    // Phyports 10 and up are refused before any driver call. Errors are logged under the caller's
    // function and line.
    if (phyport >= SPM_LANE_NUM) {
        printf("spm: [ERROR] [%s][%d] phyport %u error\n", fn, line, phyport);
        return -1;
    }
    if (!spm_mac_of(fn, line, phyport, mac_id))
        return -1;
    if (phyport_to_lane_num(phyport, n) != 0) {
        printf("spm: [ERROR] [%s][%d] phyport_to_lane_num error, phyport %u, ret %u\n", fn, line, phyport,
               uint32_t(-1));
        return -1;
    }
    return 0;
}

// Writes one clock/reset value to every lane of a port.
int mac_clkrst_lanes(uint32_t first, uint32_t n, uint32_t value)
{
    // Stops at the first lane that fails, so earlier lanes keep the new value.
    for (uint32_t i = 0; i < n; ++i) {
        int r = CmdkMacClkRst(first + i, value);
        if (r != 0)
            return r;
    }
    return 0;
}

} // namespace

// Opens a bracket around a MAC change. It saves the MAC enable if asked, disables the MAC, holds
// each lane's MAC clock and reset at 0, then disables and re-enables the PCS port. mac_cfg_step2
// closes the bracket. Any failure returns -1 at once, and steps already done stay done.
int mac_cfg_step1(uint32_t phyport, uint32_t *saved_enable)
{
    uint32_t mac = 0, n = 0;
    if (bracket_port(__func__, __LINE__, phyport, &mac, &n) != 0)
        return -1;
    if (saved_enable != nullptr) {
        uint32_t r = CmdkMacEnableGet(0, mac, saved_enable);
        if (r != 0) {
            SPM_ERR("CmdkMacEnableGet error, phyport %u, ret %u\n", phyport, r);
            return -1;
        }
    }
    uint32_t r = CmdkMacEnableSet(0, mac, 0);
    if (r != 0) {
        SPM_ERR("CmdkMacEnableSet error, phyport %u, ret %u\n", phyport, r);
        return -1;
    }
    int c = mac_clkrst_lanes(phyport, n, 0);
    if (c != 0) {
        SPM_ERR("CmdkMacClkRst error, phyport %u, ret %u\n", phyport, uint32_t(c));
        return -1;
    }
    int32_t p = spm_pcs_lane_disable(phyport);
    if (p != 0) {
        SPM_ERR("CmdkPcsLaneDisable error, phyport %u, ret %u\n", phyport, uint32_t(p));
        return -1;
    }
    p = spm_pcs_lane_enable(phyport);
    if (p != 0) {
        SPM_ERR("CmdkPcsLaneEnable error, phyport %u, ret %u\n", phyport, uint32_t(p));
        return -1;
    }
    return 0;
}

// Releases each lane's clock and reset to 1 before enabling the MAC with the given value, normally
// the one step1 saved. The lane count and MAC id are read again, so the quad's mode must not
// change between the two halves.
int mac_cfg_step2(uint32_t phyport, uint32_t enable)
{
    uint32_t mac = 0, n = 0;
    if (bracket_port(__func__, __LINE__, phyport, &mac, &n) != 0)
        return -1;
    int c = mac_clkrst_lanes(phyport, n, 1);
    if (c != 0) {
        SPM_ERR("CmdkMacClkRst error, phyport %u, ret %u\n", phyport, uint32_t(c));
        return -1;
    }
    uint32_t r = CmdkMacEnableSet(0, mac, enable);
    if (r != 0) {
        SPM_ERR("CmdkMacEnableSet error, phyport %u, ret %u\n", phyport, r);
        return -1;
    }
    return 0;
}

namespace {


// Steps 6 and 7 of the bring-up: every step must pass.
bool port_reset_steps(uint32_t lane, uint32_t n, uint32_t mac, bool mode_chg, const T_CMDK_PORT_CFG *c)
{
    uint32_t q = lane >> 2;
    // With the mode kept, only this port's lane MACs, its own MAC id and its lanes' clock and
    // reset are cycled; the quad's PCS clock and mode are untouched.
    if (!mode_chg) {
        for (uint32_t i = 0; i < n; ++i)
            if (CmdkMacEnableSet(0, lane + i, 0) != 0)
                return false;
        if (CmdkMacEnableSet(0, mac, 0) != 0 || mac_clkrst_lanes(lane, n, 0) != 0)
            return false;
        PubUsDelay(1);
        return spm_pcs_lane_disable(lane) == 0 && mac_clkrst_lanes(lane, n, 1) == 0;
    }
    // With a mode change, every lane MAC of the quad and the quad's wide MAC are stopped, and all
    // lanes are held in reset. Unless bypassed, the quad's PCS clock is pulsed, and only then is
    // the new mode written. Here lane is the quad's first lane, as cmdk_port_cfg requires.
    uint32_t first = q * 4, count = quad_lanes(q);
    for (uint32_t j = first; j < first + count; ++j)
        if (CmdkMacEnableSet(0, j, 0) != 0)
            return false;
    if (quad_has_wide_mac(q) && CmdkMacEnableSet(0, 0x10000u | lane, 0) != 0)
        return false;
    if (mac_clkrst_lanes(first, count, 0) != 0)
        return false;
    if (g_pcs800m_bypass.load() == 0) {
        if (CmdkPcsClkRst(q, 0) != 0)
            return false;
        PubUsDelay(1);
        if (CmdkPcsClkRst(q, 1) != 0)
            return false;
    }
    if (CmdkPcsPortModeSet(0, q, c->ePortMode) != 0)
        return false;
    PubUsDelay(1);
    return spm_pcs_lane_disable(lane) == 0 && mac_clkrst_lanes(first, count, 1) == 0;
}

void port_sds_steps(uint32_t l, const T_CMDK_PORT_CFG *c)
{
    // Unless SerDes is bypassed, the lane is configured, a zero state is only logged, and the TX
    // FIR word is applied if enabled. VGA and CDR phase limits apply even under bypass. None of
    // these driver results reach the caller.
    const T_SDS_PARA &p = c->tSdsPara;
    if (g_serdes_bypass.load() == 0) {
        CmdkSerdesLaneCfg(0, l, &c->tSdsLaneCfg);
        uint32_t state = 0;
        CmdkSerdesLaneGetState(0, l, &state);
        if (state == 0)
            SPM_ERR("CmdkSerdesLaneGetState: %u\n", state);
        if (p.TxFirEn)
            CmdkSerdesLaneReCfgTxParam(0, l, p.TxFir);
    }
    if (p.VgaEn)
        CmdkSerdesLaneCfgVga(0, l, p.Vgae, p.Cmterm);
    if (p.CdrPhEn)
        CmdkSerdesLaneCfgCdrPh(0, l, p.PhMin, uint8_t(p.PhMax));
    CmdkSerdesLaneObsClkMuxCfg(0, l, 2);
    CmdkSerdesLanekObsClkGateCfg(0, l, 1);
}

} // namespace

// Brings up the port that starts at lane, in this order: checks, loopback off, the reset steps,
// the SerDes steps on each lane, PCS init, MAC speed and FEC, frame length, flow control, PTP,
// flow token, MAC enable, and finally the requested loopback.
int cmdk_port_cfg(uint32_t lane, const T_CMDK_PORT_CFG *ptCfg)
{
    if (ptCfg == nullptr) {
        SPM_PARM_ERR("ptCfg == NULL");
        return -1;
    }
    if (lane >= SPM_LANE_NUM) {
        SPM_ERR("error, lane %u\n", lane);
        return -1;
    }
    uint32_t cur = 5;
    if (CmdkPcsPortModeGet(0, lane >> 2, &cur) != 0) {
        SPM_ERR("CmdkPcsPortModeGet error\n");
        return -1;
    }
    bool mode_chg = ptCfg->ePortMode != cur;
    // A mode change rewrites the whole quad, so it must start at offset 0. Example: lane 5 asking
    // for mode 4 while the quad is in mode 0 is refused.
    if (mode_chg && (lane & 3) != 0) {
        SPM_ERR("para err, lane %u chg portmode from %u to %u\n", lane, cur, ptCfg->ePortMode);
        return -1;
    }
    uint32_t mac = 0, n = 0;
    if (laneid_to_macid(lane, ptCfg->ePortMode, &mac) != 0) {
        SPM_ERR("lane_to_macid error\n");
        return -1;
    }
    if (laneid_to_lane_num(lane, ptCfg->ePortMode, &n) != 0) {
        SPM_ERR("phyport_to_lane_num error\n");
        return -1;
    }
    // A mode whose port would run past the quad's last lane (four lanes on
    // the third quad) cannot be built, and would leave the quad in it.
    if (n > lanes_left_in_quad(lane)) {
        SPM_ERR("para err: lane %u, portmode %u\n", lane, ptCfg->ePortMode);
        return -1;
    }
    // Loopback is cleared first so the reset and SerDes steps run on the real path. The requested
    // loopback is set again only after the MAC is enabled.
    if (spm_pcs_loopback_set(lane, 0) != 0) {
        SPM_ERR("CmdkPcsLaneLoopBackSet error\n");
        return -1;
    }
    bool ok = port_reset_steps(lane, n, mac, mode_chg, ptCfg);
    if (ok) {
        for (uint32_t i = 0; i < n && lane + i < SPM_LANE_NUM; ++i)
            port_sds_steps(lane + i, ptCfg);
        // Stops at the first driver call that fails; the calls after it do not run.
        ok = CmdkPcsEthLaneInit(0, lane, &ptCfg->tPcsLaneCfg) == 0 &&
             CmdkMacSpeedFecSet(0, mac, ptCfg->udMacSpeed, ptCfg->udMacFec) == 0 &&
             CmdkMacMaxFrameSet(0, mac, ptCfg->udMaxFrame, ptCfg->udMaxFrame) == 0 &&
             CmdkMacFlowCtrlSet(0, mac, &ptCfg->tFlowCtl) == 0 && CmdkMacPtp1588Ctl(0, mac, &ptCfg->tPtp1588) == 0 &&
             CmdkPcsLaneFlowTokenEnable(0, lane) == 0 && CmdkMacEnableSet(0, mac, 1) == 0;
    }
    if (!ok) {
        SPM_ERR("error, lane %u\n", lane);
        return -1;
    }
    if (ptCfg->ePcsLoopBack != 0 && spm_pcs_loopback_set(lane, ptCfg->ePcsLoopBack) != 0) {
        SPM_ERR("CmdkPcsLaneLoopBackSet error\n");
        return -1;
    }
    return 0;
}

// Prints microseconds as seconds with six decimals: 2500000 us prints 2.500000 s.
void spm_print_exec_time(const char *fn, int line, uint32_t phyport, uint64_t start_us)
{
    uint64_t us = spm_time_us() - start_us;
    printf("spm: [INFO]  [%s][%d] phyport %u, exec time: %d.%06d s\n", fn, line, phyport, int(us / 1000000),
           int(us % 1000000));
}

// Builds a full config from speed, FEC and mode. It keeps the port's current loopback, flow
// control, frame length and PTP settings, read from the drivers, and hands the config to
// cmdk_port_cfg.
int spm_port_cfg_tiny(uint32_t phyport, uint32_t speed, uint32_t fec, uint32_t port_mode)
{
    uint64_t start = spm_time_us();
    SPM_TRACE("phyport %u, udSpeed 0x%03x, udFec 0x%x, udPortMode %u\n", phyport, speed, fec, port_mode);
    T_CMDK_PORT_CFG cfg{};
    if (speed_fec_spm_to_cmdk_format(phyport, speed, fec, port_mode, &cfg) != 0) {
        SPM_ERR("error, udLane %u, udSpeed 0x%x, udFec 0x%x, udPortMode %u\n", phyport, speed, fec, port_mode);
        return -1;
    }
    int32_t p = CmdkPcsLaneLoopBackGet(0, phyport, &cfg.ePcsLoopBack);
    if (p != 0) {
        SPM_ERR("CmdkPcsLaneLoopBackGet error, udLane %u, ret %u\n", phyport, uint32_t(p));
        return -1;
    }
    uint32_t mac = 0;
    if (phyport_to_macid(phyport, &mac) != 0) {
        SPM_ERR("phyport_to_macid error, udLane %u, ret %u\n", phyport, uint32_t(-1));
        return -1;
    }
    uint32_t r = CmdkMacFlowCtrlGet(0, mac, &cfg.tFlowCtl);
    if (r != 0) {
        SPM_ERR("CmdkMacFlowCtrlGet error, udMacId %u, ret %u\n", mac, r);
        return -1;
    }
    uint32_t mtu = 0;
    r = CmdkMacMaxFrameGet(0, mac, &cfg.udMaxFrame, &mtu);
    if (r != 0) {
        SPM_ERR("CmdkMacMaxFrameGet error, udMacId %u, ret %u\n", mac, r);
        return -1;
    }
    r = CmdkMacPtp1588Get(0, mac, &cfg.tPtp1588);
    if (r != 0) {
        SPM_ERR("CmdkMacPtp1588Get error, udMacId %u, ret %u\n", mac, r);
        return -1;
    }
    // MAC speed codes 8 and up take the second time-stamp mode pair from the port record.
    const uint8_t *ts = spm_port(phyport).tstamp_mode[cfg.udMacSpeed >= 8 ? 1 : 0];
    cfg.tPtp1588.eAmTsRxMode = ts[0];
    cfg.tPtp1588.eAmTsTxMode = ts[1];
    uint32_t cur = 5;
    if (CmdkPcsPortModeGet(0, phyport >> 2, &cur) != 0) {
        SPM_ERR("error, udLane %u, udSpeed 0x%x, udFec 0x%x, udPortMode %u\n", phyport, speed, fec, port_mode);
        return -1;
    }
    // For a mode change on a port not at its quad's start, the quad's first lane is configured
    // first with the same cfg, because cmdk_port_cfg changes modes only from offset 0. A failure
    // there is only logged, and the port's own call still runs.
    if (cur != port_mode && (phyport & 3) != 0 && cmdk_port_cfg(phyport & ~3u, &cfg) != 0)
        SPM_ERR("error, udLane %u, udSpeed 0x%x, udFec 0x%x, udPortMode %u\n", phyport, speed, fec, port_mode);
    if (cmdk_port_cfg(phyport, &cfg) != 0) {
        SPM_ERR("error, udLane %u, udSpeed 0x%x, udFec 0x%x, udPortMode %u\n", phyport, speed, fec, port_mode);
        return -1;
    }
    if (g_dbg_print.load() != 0)
        spm_print_exec_time(__func__, __LINE__, phyport, start);
    return 0;
}

int cmdk_port_sds_shutdown(uint32_t phyport)
{
    uint32_t n = 0;
    if (phyport_to_lane_num(phyport, &n) != 0)
        return -1;
    int r = 0;
    // Every lane is tried and the results are ORed, so a nonzero result says some lane failed but
    // not which one.
    for (uint32_t i = 0; i < n && phyport + i < SPM_LANE_NUM; ++i)
        r |= CmdkSerdesLaneShutdown(0, phyport + i);
    return r;
}

void cmdk_port_sds_rx_adapt(uint32_t lane)
{
    uint32_t ok = 0, status = 0;
    // The PCS receive path is reset only when CmdkSerdesLaneNeedFg is nonzero, the lane reports
    // reset OK as 1, and the fg1/fg2 status reads 0. Any failed query skips the reset.
    if (CmdkSerdesLaneNeedFg(0, lane) != 0 && CmdkSerdesLaneRstOK(0, lane, &ok) == 0 && ok == 1 &&
        CmdkSerdesLaneRxFg1Fg2(0, lane, 0, &status) == 0 && status == 0)
        spm_pcs_rx_path_rst(lane);
}

void spm_port_sds_rx_adapt(uint32_t phyport)
{
    uint64_t start = spm_time_us();
    uint32_t n = 0;
    if (phyport_to_lane_num(phyport, &n) != 0)
        return;
    // Each lane is passed to the PCS reset on its own, so a multi-lane port can get several
    // receive-path resets.
    for (uint32_t i = 0; i < n && phyport + i < SPM_LANE_NUM; ++i)
        cmdk_port_sds_rx_adapt(phyport + i);
    if (g_dbg_print.load() != 0)
        spm_print_exec_time(__func__, __LINE__, phyport, start);
}

int spm_reg_init(void)
{
    // Initialises the PCS, MAC and SerDes registers of chip 0, in that order. Driver results are
    // not checked, and 0 is always returned.
    CmdkPcsRegInit(0);
    CmdkMacRegInit(0);
    CmdkSerdesRegInit(0);
    return 0;
}

int spm_reg_deinit(void)
{
    // Deinitialises in the same order as spm_reg_init and always returns 0.
    CmdkPcsRegDeInit(0);
    CmdkMacRegDeInit(0);
    CmdkSerdesRegDeInit(0);
    return 0;
}
