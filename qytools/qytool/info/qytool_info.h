// Card information, query and identity commands: each exchanges one fixed
// request with the card firmware (or the host driver) and prints the answer.
#pragma once

#include "qytool.h"
#include "qytool_msg.h"

#include <cstddef>
#include <cstdint>

// Payload types of the tools requests of these commands (module 39).
enum qytool_info_type : uint32_t {
    QYTOOL_REQ_LOG_GET = 1,
    QYTOOL_REQ_SN_MAC_SET = 6,
    QYTOOL_REQ_MAC_LIST = 9,
    QYTOOL_REQ_RAS_EINJ = 11,
    QYTOOL_REQ_BOARD_TYPE = 12,
    QYTOOL_REQ_LINK_INFO = 13,
    QYTOOL_REQ_SN_GET = 15,
    QYTOOL_REQ_TEMP_GET = 18,
    QYTOOL_REQ_RDMACFG_SET = 19,
    QYTOOL_REQ_RDMACFG_GET = 20,
    QYTOOL_REQ_PN_GET = 21,
};

// What became of one tools request.
enum qytool_req_outcome {
    QYTOOL_REQ_ANSWERED,      // answered with at least the bytes the command reads
    QYTOOL_REQ_NO_MSG,        // no message could be allocated: nothing was sent
    QYTOOL_REQ_SEND_FAILED,   // the send (driver, card or channel) failed with `code`
    QYTOOL_REQ_SHORT,         // answered with fewer bytes than the command reads (printed)
};
struct qytool_req_result {
    qytool_req_outcome outcome;
    int code;         // the send's result (0 unless QYTOOL_REQ_SEND_FAILED)
    uint16_t len;     // bytes of the answer received
};

// Sends one tools message (module 39, or `module`) carrying `payload` and
// waits for its answer in `reply` (cleared first); an answer shorter than
// `need` bytes is refused.
qytool_req_result qytool_tools_request(qytool_cmd_ctx *ctx, const void *payload, uint16_t payload_len, void *reply,
                                       uint16_t reply_len, uint16_t need, uint32_t module = JVQY_TOOLS_MODULE);

// Whether an answered request holds `need` bytes; a shorter answer is
// printed and turned into QYTOOL_REQ_SHORT (for fields read only after the status).
bool qytool_req_holds(qytool_req_result *r, uint16_t need);

// The same for a request that is its payload type followed by zeros.
qytool_req_result qytool_typed_request(qytool_cmd_ctx *ctx, uint32_t type, uint16_t payload_len, void *reply,
                                       uint16_t reply_len, uint16_t need);

// One operation the host driver answers itself (2 device information, 3 VF
// state, 4 phy port):
// the ioctl's result, and in *done the driver's done flag.
int qytool_driver_op(qytool_cmd_ctx *ctx, uint32_t op, const void *payload, uint16_t payload_len, void *reply,
                     uint16_t reply_len, bool *done);

// Whether ctx holds exactly one word after the device and it equals `word`.
bool qytool_one_word_is(const qytool_cmd_ctx *ctx, const char *word);

// Copies at most dst_size - 1 bytes of a text field of `field_len` bytes that
// need not be terminated, and terminates dst.
void qytool_copy_field(char *dst, size_t dst_size, const uint8_t *field, size_t field_len);

// ---- card information (einj, mac_info, board type, link) ----------------
int qytool_ras_einj_send(qytool_cmd_ctx *ctx, const uint8_t *req);
int qytool_mac_addr_get_msg(qytool_cmd_ctx *ctx, uint8_t *req);
int qytool_boardType_get_msg(qytool_cmd_ctx *ctx, char *buf, size_t size);
int qytool_dev_phyport_get(qytool_cmd_ctx *ctx, uint8_t *answer);
extern uint8_t device_phyport;

#define QYTOOL_LINK_REQ_LEN 80
#define QYTOOL_LINK_REPLY_LEN 1196
#define QYTOOL_LINK_EEPROM_MAX 128

struct qytool_link_view {
    char plug_in[8];
    char rx_los[8];
    char tx_fault[8];
    char phy_state[12];
    char speed[10];
    char width[10];
    uint8_t lanes[16];
    uint8_t eeprom_valid;
    uint8_t eeprom_page;
    uint8_t eeprom_offset;
    uint8_t eeprom_count;
    uint8_t eeprom[QYTOOL_LINK_EEPROM_MAX];
};
int qytool_linkInfo_args_parse(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *answer);
int qytool_cable_read_args_parse(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *answer);
int qytool_linkInfo_get_msg(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *answer);
void qytool_linkInfo_translate(const uint8_t *answer, qytool_link_view *view);
void qytool_linkInfo_show(qytool_cmd_ctx *ctx, const qytool_link_view *view);
void qytool_OperaInfo_show(const qytool_link_view *view);
void qytool_ethtool_show(const char *dev);
void qytool_ethtool_m_show(const char *dev);
void qytool_cableRead_Info_show(const qytool_link_view *view);
void print_module_format(const char *title);

// ---- card queries (set_vf_status, sn_info, temp_info, rdmacfg, bar_test) --
void sn_pn_get_status_handle(int8_t status);
int qytool_vf_status_args_parse(qytool_cmd_ctx *ctx, uint8_t *payload);
int qytool_vf_status_set_msg(qytool_cmd_ctx *ctx, const uint8_t *payload);
int qytool_sn_get_msg(qytool_cmd_ctx *ctx);
int qytool_temp_get_msg(qytool_cmd_ctx *ctx);
int qytool_rdmacfg_get(qytool_cmd_ctx *ctx);
int qytool_rdmacfg_set(qytool_cmd_ctx *ctx);
int qytool_bar_test_msg(qytool_cmd_ctx *ctx, int tests, int pause_ms);
int _qytool_bar_test_msg(qytool_cmd_ctx *ctx);
int convert_to_int(const char *text, int *out);
void rand_data_fill(uint8_t *buf, uint16_t len);
uint64_t sum_func(const uint8_t *buf, uint16_t len);

// ---- board type and part number -----------------------------------------
#define QY_BOARDTYPE_MAX 15
int qytool_pn_get_msg(qytool_cmd_ctx *ctx, char *buf);
int qy_boardtype_from_verpkg(const char *verpkg, char *boardtype);
int qy_boardtype_from_pn(const char *pn, char *boardtype);
int qy_boardtype_verify(const char *pkg_type, const char *card_type);
int qytool_riscv_compt_check(void);

// ---- serial number and MAC address update -------------------------------
#define QYTOOL_SN_MAC_REQ_LEN 20
int qytool_sn_mac_args_parse(qytool_cmd_ctx *ctx, uint8_t *req);
int qytool_sn_mac_addr_send_msg(qytool_cmd_ctx *ctx, uint8_t *req);
int qytool_mac_input_check(const char *text, char *digits);
void qytool_splitCharacters(const char *digits, uint8_t *out);
int qytool_is_valid_mac_addr(const uint8_t *mac);
