// eeupdate: writes the card's serial number or one of its MAC addresses.
#include "qytool_cmds.h"
#include "qytool_info.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Byte offsets in the request: type at 0 (set in qytool_sn_mac_addr_send_msg), kind at REQ_KIND,
// data at REQ_DATA, and the NIC index at REQ_NIC. A MAC at 8 fills bytes 8 to 13 and the index
// takes 14 and 15, while a serial number fills bytes 8 to 19.
#define SN_LEN 12
#define MAC_DIGITS 12
// 12 hex digits plus 5 colons.
#define MAC_TEXT_COLONS 17
#define MAC_NIC_MAX 10
#define REQ_KIND 4
#define REQ_DATA 8
#define REQ_NIC 14

// A null word never matches. Any word with the prefix matches, so 'snx=...' counts as an sn word.
static bool word_starts(const char *word, const char *prefix)
{
    return word && strncmp(word, prefix, strlen(prefix)) == 0;
}

// '00:11:22:33:44:55' has length 17, colons at 2, 5, 8, 11 and 14, and yields '001122334455'. A
// 12-character text is copied as is. digits must hold 13 bytes. A colon in any other place leaves
// fewer than 12 digits, and the hex check then fails on the zero padding.
int qytool_mac_input_check(const char *text, char *digits)
{
    size_t len = strlen(text);
    if (len != MAC_DIGITS && len != MAC_TEXT_COLONS) {
        printf("sn_mac_addr_send_err: [%s][%d] mac addr format len is %d, not equal to %d or %d, error!\n", __func__,
               __LINE__, int(len), MAC_DIGITS, MAC_TEXT_COLONS);
        printf("sn_mac_addr_send_err: [%s][%d] mac addr format should be xxxxxxxxxxxx or xx:xx:xx:xx:xx:xx\n",
               __func__, __LINE__);
        return 1;
    }
    if (len == MAC_TEXT_COLONS) {
        for (size_t pos = 2; pos < len; pos += 3) {
            if (text[pos] != ':') {
                printf("sn_mac_addr_send_err: [%s][%d] mac addr format should be xx:xx:xx:xx:xx:xx\n", __func__,
                       __LINE__);
                return 1;
            }
        }
    }
    memset(digits, 0, MAC_DIGITS + 1);
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == ':')
            continue;
        if (n == MAC_DIGITS) {
            printf("sn_mac_addr_send_err: [%s][%d] mac addr exceeds 12 hex characters, error!\n", __func__, __LINE__);
            return 1;
        }
        digits[n++] = text[i];
    }
    for (size_t i = 0; i < MAC_DIGITS; ++i) {
        if (!isxdigit(static_cast<unsigned char>(digits[i]))) {
            printf("sn_mac_addr_send_err: [%s][%d] mac addr is not valid hex numbers, error!\n", __func__, __LINE__);
            return 1;
        }
    }
    return 0;
}

// Only meaningful for a hex digit, which qytool_mac_input_check has already ensured.
static uint8_t hex_value(char c)
{
    return uint8_t(isdigit(static_cast<unsigned char>(c)) ? c - '0' : tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// Packs digit pairs into bytes, so '0A1b' gives 0x0A and 0x1B. It stops at a NUL, and out needs
// room for 6 bytes.
void qytool_splitCharacters(const char *digits, uint8_t *out)
{
    for (size_t i = 0; i + 1 < MAC_DIGITS + 1 && digits[i] && digits[i + 1]; i += 2)
        out[i / 2] = uint8_t(hex_value(digits[i]) << 4 | hex_value(digits[i + 1]));
}

// Returns 1 for all-zero bytes or a set low bit in the first byte, so 01:.. is rejected and 02:..
// accepted.
int qytool_is_valid_mac_addr(const uint8_t *mac)
{
    static const uint8_t zero[6] = {};
    if (memcmp(mac, zero, 6) == 0) {
        printf("sn_mac_addr_send_err: [%s][%d] Error, mac addr is all zero, invaild!\n", __func__, __LINE__);
        return 1;
    }
    if (mac[0] & 1) {
        printf("sn_mac_addr_send_err: [%s][%d] Error, mac addr is Multicast or Broadcast, invaild!\n", __func__,
               __LINE__);
        return 1;
    }
    return 0;
}

// The NIC index: decimal digits only, no larger than the last MAC slot.
// (A plain conversion would wrap 65542 to 6 and -1 to 65535.)
static int nic_index_parse(const char *text, uint16_t *nic)
{
    // '12' is rejected once v reaches 12, '007' gives 7, and an empty text is rejected.
    unsigned long v = 0;
    bool bad = !*text;
    for (const char *p = text; *p && !bad; ++p) {
        if (*p < '0' || *p > '9')
            bad = true;
        else if ((v = v * 10 + unsigned(*p - '0')) >= MAC_NIC_MAX)
            bad = true;
    }
    if (bad) {
        printf("sn_mac_addr_send_err: [%s][%d] the max mac addr nums is %d, the range of nic should be 0~9!\n",
               __func__, __LINE__, MAC_NIC_MAX);
        return 1;
    }
    *nic = uint16_t(v);
    return 0;
}

// The kind is written before the NIC word is checked, so a failed call can leave it in req; the
// caller then exits without sending.
static int mac_args_parse(const char *mac_word, const char *nic_word, uint8_t *req)
{
    const char *eq = strchr(mac_word, '=');
    if (!eq) {
        printf("sn_mac_addr_send_err: [%s][%d] mac info format error, please check, should be mac= nic= \n",
               "qytool_sn_mac_args_parse", __LINE__);
        return 1;
    }
    char digits[MAC_DIGITS + 1];
    if (qytool_mac_input_check(eq + 1, digits) != 0)
        return 1;
    if (strlen(digits) != MAC_DIGITS) {
        printf("sn_mac_addr_send_err: [%s][%d] strlen(mac_addr) != %d, error!\n", "qytool_sn_mac_args_parse",
               __LINE__, MAC_DIGITS);
        return 1;
    }
    uint8_t mac[6] = {};
    qytool_splitCharacters(digits, mac);
    if (qytool_is_valid_mac_addr(mac) != 0)
        return 1;
    // Kind 1 marks a MAC request and 0 a serial-number request. Both are copied in host byte
    // order.
    uint32_t kind = 1;
    memcpy(req + REQ_KIND, &kind, 4);
    const char *nic_eq = strchr(nic_word, '=');
    if (!nic_eq) {
        printf("sn_mac_addr_send_err: [%s][%d] the second para not nic=, please check!\n", "qytool_sn_mac_args_parse",
               __LINE__);
        return 1;
    }
    uint16_t nic;
    if (nic_index_parse(nic_eq + 1, &nic) != 0)
        return 1;
    memcpy(req + REQ_DATA, mac, 6);
    memcpy(req + REQ_NIC, &nic, 2);
    return 0;
}

// Accepts exactly one word starting with sn, or exactly two starting with mac and nic. For
// 'sn=QY0123456789', the 12 characters are copied to req+8 with no terminating NUL. Any other
// layout prints the usage line and returns 1.
int qytool_sn_mac_args_parse(qytool_cmd_ctx *ctx, uint8_t *req)
{
    if (ctx->argc < 1 || !ctx->argv[0]) {
        printf("sn_mac_addr_send_err: [%s][%d] the parameter of mac or sn addr is NULL\n", __func__, __LINE__);
        return 1;
    }
    if (ctx->argc == 1 && word_starts(ctx->argv[0], "sn")) {
        const char *eq = strchr(ctx->argv[0], '=');
        if (!eq) {
            printf("sn_mac_addr_send_err: [%s][%d] sn info format error, please check, should be sn= \n", __func__,
                   __LINE__);
            return 1;
        }
        if (strlen(eq + 1) != SN_LEN) {
            printf("sn_mac_addr_send_err: [%s][%d] strlen(sn) != %d, error!\n", __func__, __LINE__, SN_LEN);
            return 1;
        }
        uint32_t kind = 0;
        memcpy(req + REQ_KIND, &kind, 4);
        memcpy(req + REQ_DATA, eq + 1, SN_LEN);
        return 0;
    }
    if (ctx->argc == 2 && word_starts(ctx->argv[0], "mac") && word_starts(ctx->argv[1], "nic"))
        return mac_args_parse(ctx->argv[0], ctx->argv[1], req);
    printf("sn_mac_addr_send_err: [%s][%d] error, the parameter of sn or mac send should be (qytool eeupdate %s "
           "mac= nic=0 | sn=), please check!\n",
           __func__, __LINE__, ctx->dev);
    printf("sn_mac_addr_send_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
    return 1;
}

// Sends QYTOOL_SN_MAC_REQ_LEN bytes and expects a one-byte status. Only an answered request with
// status 0 succeeds, and every other outcome returns 1. A nonzero status is printed as signed.
int qytool_sn_mac_addr_send_msg(qytool_cmd_ctx *ctx, uint8_t *req)
{
    uint32_t type = QYTOOL_REQ_SN_MAC_SET;
    memcpy(req, &type, 4);
    uint8_t status = 0;
    qytool_req_result r = qytool_tools_request(ctx, req, QYTOOL_SN_MAC_REQ_LEN, &status, 1, 1);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("sn_mac_addr_send_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    if (status != 0) {
        printf("sn_mac_addr_send_err: [%s][%d] sn or mac addr send failed, sn_mac_send_reps.status = %d!\n", __func__,
               __LINE__, int(int8_t(status)));
        return 1;
    }
    printf("sn_mac_addr_send_info: [%s][%d] sn or mac addr send success.\n", __func__, __LINE__);
    return 0;
}

// Always exits, with 0 on success and 1 otherwise, so for eeupdate qytool_init never returns and
// the shell is never reached.
int qytool_sn_mac_addr_send(qytool_cmd_ctx *ctx)
{
    uint8_t req[QYTOOL_SN_MAC_REQ_LEN] = {};
    int ret = qytool_sn_mac_args_parse(ctx, req);
    if (ret == 0)
        ret = qytool_sn_mac_addr_send_msg(ctx, req);
    qytool_release_fd_lock();
    exit(ret == 0 ? 0 : 1);
}
