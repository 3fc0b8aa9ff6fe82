// The board type of a firmware package and of the card (from its part
// number), so an update built for another board can be refused.
#include "qytool_info.h"

#include <cstdio>
#include <cstring>

#define PN_REQ_LEN 20
#define PN_REPLY_LEN 33
#define PN_NO_PN_CODE 18
#define VERPKG_PREFIX "JVQY-FW-"

// Returns 0 with the part number copied into buf, 2 when the card has none (send code 18 or an
// empty string), or 1 on any other failure. Answer byte 0 is a signed status, and the text starts
// at byte 1.
int qytool_pn_get_msg(qytool_cmd_ctx *ctx, char *buf)
{
    uint8_t answer[PN_REPLY_LEN];
    qytool_req_result r = qytool_typed_request(ctx, QYTOOL_REQ_PN_GET, PN_REQ_LEN, answer, sizeof answer, 1);
    if (r.outcome == QYTOOL_REQ_NO_MSG) {
        printf("[%s][%d] malloc msg failed!\n", __func__, __LINE__);
        return 1;
    }
    // The card has no part number to give.
    if (r.outcome == QYTOOL_REQ_SEND_FAILED && r.code == PN_NO_PN_CODE)
        return 2;
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("[%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    int8_t status = int8_t(answer[0]);
    if (status != 0) {
        printf("[%s][%d] pn get failed, reps.status = %d,", __func__, __LINE__, int(status));
        sn_pn_get_status_handle(status);
        return 1;
    }
    if (!qytool_req_holds(&r, 2))
        return 1;
    if (answer[1] == '\0')
        return 2;
    qytool_copy_field(buf, QY_BOARDTYPE_MAX + 1, answer + 1, PN_REPLY_LEN - 1);
    return 0;
}

// Copies [from, to) as the board type when it fits.
static int boardtype_take(const char *from, size_t len, char *boardtype)
{
    if (len > QY_BOARDTYPE_MAX) {
        printf("[%s][%d] boardtype len is larger than %d!\n", __func__, __LINE__, QY_BOARDTYPE_MAX);
        return 1;
    }
    memcpy(boardtype, from, len);
    boardtype[len] = '\0';
    return 0;
}

// Takes the text between the first JVQY-FW- and the next '-': JVQY-FW-ABC-1.0 gives ABC. With no
// '-' after the prefix it returns 1.
int qy_boardtype_from_verpkg(const char *verpkg, char *boardtype)
{
    if (!verpkg || !boardtype) {
        printf("[%s][%d] the ptr of verpkg or boardtype is NULL!\n", __func__, __LINE__);
        return 1;
    }
    const char *start = strstr(verpkg, VERPKG_PREFIX);
    const char *end = start ? strchr(start + strlen(VERPKG_PREFIX), '-') : nullptr;
    if (!end) {
        printf("[%s][%d] '%s' is invalid format, should be 'JVQY-FW-BOARDTYPE-XXX'!\n", __func__, __LINE__, verpkg);
        return 1;
    }
    start += strlen(VERPKG_PREFIX);
    return boardtype_take(start, size_t(end - start), boardtype);
}

// Takes everything after the first blank: "123 ABC" gives ABC, and "123 A B" gives "A B".
int qy_boardtype_from_pn(const char *pn, char *boardtype)
{
    if (!pn || !boardtype) {
        printf("[%s][%d] the ptr of pn or boardtype is NULL!\n", __func__, __LINE__);
        return 1;
    }
    const char *blank = strchr(pn, ' ');
    if (!blank) {
        printf("[%s][%d] pn '%s' is invalid format, should be 'XXX BOARDTYPE'!\n", __func__, __LINE__, pn);
        return 1;
    }
    return boardtype_take(blank + 1, strlen(blank + 1), boardtype);
}

// Returns 1 only when both strings are present and equal; a null on either side gives 0.
int qy_boardtype_verify(const char *pkg_type, const char *card_type)
{
    return pkg_type && card_type && strcmp(pkg_type, card_type) == 0 ? 1 : 0;
}

int qytool_riscv_compt_check(void) { return 0; }
