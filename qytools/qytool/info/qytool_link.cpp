// link: a port's module and link state, SerDes transmitter settings, the
// output of ethtool and optionally bytes of the optical module's EEPROM.
#include "qytool_cmds.h"
#include "qytool_info.h"

#include "qy_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <string>
#include <vector>

// Set by qytool_dev_phyport_get and written into request byte 10 by qytool_linkInfo_get_msg, so
// the port query must succeed before the link request is built.
uint8_t device_phyport;

// Answer offsets. Speed and width are LINK_ANS_TEXT_LEN-byte texts at bytes 5..12 and 13..20. The
// lane bytes start at 24, and the EEPROM block starts at 40 with its valid flag.
#define LINK_ANS_STATUS 0
#define LINK_ANS_PLUGGED 1
#define LINK_ANS_RX_LOS 2
#define LINK_ANS_TX_FAULT 3
#define LINK_ANS_LINK_UP 4
#define LINK_ANS_SPEED 5
#define LINK_ANS_WIDTH 13
#define LINK_ANS_TEXT_LEN 8
#define LINK_ANS_LANES 24
#define LINK_ANS_EEPROM_VALID 40
#define LINK_ANS_EEPROM_PAGE 41
// The answer's bytes past this offset are not read.
#define LINK_ANS_READ_END (LINK_ANS_EEPROM_PAGE + 3 + QYTOOL_LINK_EEPROM_MAX)

// Request bytes 11 to 14 hold the EEPROM read flag, page, offset and length. Only the cable-read
// parser fills them; otherwise they stay zero.
#define LINK_REQ_READ_EEPROM 11
#define LINK_REQ_PAGE 12
#define LINK_REQ_OFFSET 13
#define LINK_REQ_LENGTH 14

// answer must hold at least 16 bytes; it is cleared and used as the reply. Allocation failure
// (-2), a negative ioctl return and a not-done result each return 1. Only success stores answer[0]
// as the port.
int qytool_dev_phyport_get(qytool_cmd_ctx *ctx, uint8_t *answer)
{
    memset(answer, 0, 16);
    bool done;
    int ret = qytool_driver_op(ctx, JVQY_TOOLS_OP_PHY_PORT, nullptr, 0, answer, 16, &done);
    if (ret == -2) {
        printf("qytools_err: [%s][%d] malloc msg failed!\n", __func__, __LINE__);
        return 1;
    }
    if (ret < 0) {
        printf("qytools_err: [%s][%d] ioctl error, first, check if the driver of %s is qyvarane, ret=%d!\n", __func__,
               __LINE__, ctx->dev, ret);
        return 1;
    }
    if (!done) {
        printf("qytools_err: [%s][%d] dev_info_get msg ioctl to kernel failed!\n", __func__, __LINE__);
        return 1;
    }
    device_phyport = answer[0];
    return 0;
}

// Page and offset are atoi's value cut to 8 bits, so "--page 300" stores 44. A length above
// QYTOOL_LINK_EEPROM_MAX or below 0 becomes QYTOOL_LINK_EEPROM_MAX. An unknown option or a missing
// argument prints the usage and returns 1.
int qytool_cable_read_args_parse(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *)
{
    static const struct option long_opts[] = {
        {"cable", no_argument, nullptr, 'c'},  {"read", no_argument, nullptr, 'r'},
        {"page", required_argument, nullptr, 'p'}, {"offset", required_argument, nullptr, 'o'},
        {"length", required_argument, nullptr, 'l'}, {nullptr, 0, nullptr, 0},
    };
    // getopt treats its first word as the program name and may permute the
    // vector: work on a copy whose first word is the device.
    std::vector<char *> words;
    words.push_back(ctx->dev);
    for (int i = 0; i < ctx->argc; ++i)
        words.push_back(ctx->argv[i]);
    words.push_back(nullptr);
    // With glibc, optind = 0 fully restarts the scan, so no earlier getopt use in the process
    // leaks in. opterr = 0 keeps getopt silent, since the usage line is printed here instead.
    optind = 0;
    opterr = 0;
    int opt;
    // The count excludes the trailing null that terminates the vector.
    while ((opt = getopt_long(int(words.size() - 1), words.data(), "crp:o:l:", long_opts, nullptr)) != -1) {
        switch (opt) {
        // The caller has already checked that --cable and --read lead the words; here they are
        // just accepted.
        case 'c':
        case 'r':
            break;
        case 'p':
            req[LINK_REQ_PAGE] = uint8_t(atoi(optarg));
            break;
        case 'o':
            req[LINK_REQ_OFFSET] = uint8_t(atoi(optarg));
            break;
        case 'l': {
            int len = atoi(optarg);
            req[LINK_REQ_LENGTH] = uint8_t(len > QYTOOL_LINK_EEPROM_MAX || len < 0 ? QYTOOL_LINK_EEPROM_MAX : len);
            break;
        }
        default:
            if (fprintf(stderr, "Usage: qytool --cable --read --page <page> --offset <offset> --length <length>\n") < 0)
                printf("qytools_err: [%s][%d] fprintf error!\n", __func__, __LINE__);
            return 1;
        }
    }
    // The read flag is set whatever options came, so "--cable --read" alone asks for page 0,
    // offset 0 and length 0 from the zeroed request.
    req[LINK_REQ_READ_EEPROM] = 1;
    return 0;
}

// Accepts "-m", which leaves the request untouched and ignores later words. It also accepts
// "--cable --read" followed by options. Any other first word fails with 1.
int qytool_linkInfo_args_parse(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *answer)
{
    if (ctx->argc < 1 || !ctx->argv[0]) {
        printf("linkInfo_get_err: [%s][%d] the parameter of port info get is NULL!\n", __func__, __LINE__);
        return 1;
    }
    if (strcmp(ctx->argv[0], "-m") == 0)
        return 0;
    if (ctx->argc >= 2 && strcmp(ctx->argv[0], "--cable") == 0 && strcmp(ctx->argv[1], "--read") == 0)
        return qytool_cable_read_args_parse(ctx, req, answer);
    printf("linkInfo_get_err: [%s][%d] Failed to parse arguments!\n", __func__, __LINE__);
    return 1;
}

// Request layout: the type word, a zero word, the 16-bit PCIe id at 8 and the port at 10. The
// EEPROM fields at 11..14 were filled earlier by parsing. need is 1 so the status byte can be
// judged first, and a card error is reported as such rather than as a short answer.
int qytool_linkInfo_get_msg(qytool_cmd_ctx *ctx, uint8_t *req, uint8_t *answer)
{
    uint32_t type = QYTOOL_REQ_LINK_INFO, zero = 0;
    uint16_t pcie_id = uint16_t(qytool_dev_pcieid_get());
    memcpy(req, &type, 4);
    memcpy(req + 4, &zero, 4);
    memcpy(req + 8, &pcie_id, 2);
    req[10] = device_phyport;
    qytool_req_result r = qytool_tools_request(ctx, req, QYTOOL_LINK_REQ_LEN, answer, QYTOOL_LINK_REPLY_LEN, 1);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("linkInfo_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    if (answer[LINK_ANS_STATUS] != 0) {
        printf("linkInfo_get_err: [%s][%d] qytool_portInfo_get failed!\n", __func__, __LINE__);
        return 1;
    }
    // Only after a zero status must the whole answer up to LINK_ANS_READ_END be present.
    return qytool_req_holds(&r, LINK_ANS_READ_END) ? 0 : 1;
}

// field must be an array so that sizeof gives its capacity.
#define SET_TEXT(field, text) snprintf((field), sizeof(field), "%s", (text))

// An unplugged module always shows rx_los and tx_fault as "Yes" and the link as down, whatever
// bytes 2 to 4 hold. Speed and width come from the card only when the link is up.
void qytool_linkInfo_translate(const uint8_t *a, qytool_link_view *v)
{
    memset(v, 0, sizeof *v);
    if (a[LINK_ANS_PLUGGED] == 1) {
        SET_TEXT(v->plug_in, "Yes");
        SET_TEXT(v->rx_los, a[LINK_ANS_RX_LOS] ? "Yes" : "No");
        SET_TEXT(v->tx_fault, a[LINK_ANS_TX_FAULT] ? "Yes" : "No");
        if (a[LINK_ANS_LINK_UP]) {
            SET_TEXT(v->phy_state, "LinkUp");
            qytool_copy_field(v->speed, sizeof v->speed, a + LINK_ANS_SPEED, LINK_ANS_TEXT_LEN);
            qytool_copy_field(v->width, sizeof v->width, a + LINK_ANS_WIDTH, LINK_ANS_TEXT_LEN);
        } else {
            SET_TEXT(v->phy_state, "LinkDown");
            SET_TEXT(v->speed, "Unknown");
            SET_TEXT(v->width, "Unknown");
        }
    } else {
        SET_TEXT(v->plug_in, "No");
        SET_TEXT(v->rx_los, "Yes");
        SET_TEXT(v->tx_fault, "Yes");
        SET_TEXT(v->phy_state, "LinkDown");
        SET_TEXT(v->speed, "Unknown");
        SET_TEXT(v->width, "Unknown");
    }
    // The lane bytes are copied whether or not a module is plugged.
    memcpy(v->lanes, a + LINK_ANS_LANES, sizeof v->lanes);
    // The EEPROM block is taken only if the plugged byte is nonzero and the card marks it valid.
    // Otherwise the zeroed view leaves eeprom_valid and eeprom_count at 0. A plugged byte other
    // than 0 or 1 reads as unplugged above but still passes this test.
    if (a[LINK_ANS_PLUGGED] != 0) {
        v->eeprom_valid = a[LINK_ANS_EEPROM_VALID];
        if (v->eeprom_valid)
            memcpy(&v->eeprom_page, a + LINK_ANS_EEPROM_PAGE, 3 + QYTOOL_LINK_EEPROM_MAX);
    }
    // The card's count cannot reach past the 128-byte data area.
    if (v->eeprom_count > QYTOOL_LINK_EEPROM_MAX)
        v->eeprom_count = QYTOOL_LINK_EEPROM_MAX;
}

// The dash line has the same length as the title, with a blank line before the title and after the
// dashes.
void print_module_format(const char *title)
{
    printf("\n%s\n%s\n\n", title, std::string(strlen(title), '-').c_str());
}

void qytool_OperaInfo_show(const qytool_link_view *v)
{
    print_module_format("Operational Info");
    printf("%-36s: %s\n", "plug_in", v->plug_in);
    printf("%-36s: %s\n", "rx_los", v->rx_los);
    printf("%-36s: %s\n", "tx_fault", v->tx_fault);
    printf("%-36s: %s\n", "Physical state", v->phy_state);
    printf("%-36s: %s\n", "Speed", v->speed);
    printf("%-36s: %s\n", "Width", v->width);
    // The row count comes from the width text. "4X..." gives 4 rows and "2X..." gives 2. Anything
    // else, including "Unknown", gives 1. Each lane is 4 bytes in v->lanes, printed as cn2, cn1,
    // c0, cp1.
    unsigned lanes = strncmp(v->width, "4X", 2) == 0 ? 4 : strncmp(v->width, "2X", 2) == 0 ? 2 : 1;
    print_module_format("Serdes Tuning Transmitter Info");
    printf("%-36s: %-6s ,%-6s ,%-6s ,%-6s\n", "Serdes TX parameters", "cn2", "cn1", "c0", "cp1");
    for (unsigned i = 0; i < lanes; ++i) {
        const uint8_t *l = v->lanes + 4 * i;
        printf("%-2s %-31u: %-6u ,%-6u ,%-6u ,%-6u\n", "Lane", i, l[0], l[1], l[2], l[3]);
    }
}

// The captured output is printed even when the run fails. The failure line names
// qytool_ethtool_show rather than this helper.
static void ethtool_run(const char *title, const char *const argv[])
{
    print_module_format(title);
    fflush(stdout);
    std::string out;
    int rc = qyp_run_program(argv, &out);
    fputs(out.c_str(), stdout);
    if (rc != 0)
        printf("linkInfo_get_err: [%s][%d] system run failed!\n", "qytool_ethtool_show", __LINE__);
}

void qytool_ethtool_show(const char *dev)
{
    const char *const argv[] = {"ethtool", dev, nullptr};
    ethtool_run("Ethtool Info", argv);
}

void qytool_ethtool_m_show(const char *dev)
{
    const char *const argv[] = {"ethtool", "-m", dev, nullptr};
    ethtool_run("Ethtool -m Info", argv);
}

// One line per byte, numbered from eeprom_offset. For example, page 3, offset 20 and count 2 print
// page[3].Byte[20] and page[3].Byte[21].
void qytool_cableRead_Info_show(const qytool_link_view *v)
{
    print_module_format("Cable Read Info");
    for (unsigned i = 0; i < v->eeprom_count; ++i) {
        char label[40];
        snprintf(label, sizeof label, "page[%u].Byte[%u]", unsigned(v->eeprom_page), unsigned(v->eeprom_offset) + i);
        printf("%-36s: 0x%02X\n", label, v->eeprom[i]);
    }
}

// The cable bytes come last and appear only when the card marked the EEPROM block valid.
void qytool_linkInfo_show(qytool_cmd_ctx *ctx, const qytool_link_view *v)
{
    qytool_OperaInfo_show(v);
    qytool_ethtool_show(ctx->dev);
    qytool_ethtool_m_show(ctx->dev);
    if (v->eeprom_valid)
        qytool_cableRead_Info_show(v);
}

// The order is needed. Parsing fills the request's EEPROM fields, the port query sets
// device_phyport, and then the request is sent. Every path ends the process with exit, after
// releasing the fd lock.
int qytool_linkInfo_get(qytool_cmd_ctx *ctx)
{
    uint8_t req[QYTOOL_LINK_REQ_LEN] = {};
    static uint8_t answer[QYTOOL_LINK_REPLY_LEN];
    uint8_t phy[16];
    if (qytool_linkInfo_args_parse(ctx, req, answer) != 0 || qytool_dev_phyport_get(ctx, phy) != 0 ||
        qytool_linkInfo_get_msg(ctx, req, answer) != 0) {
        qytool_release_fd_lock();
        exit(1);
    }
    qytool_link_view view;
    qytool_linkInfo_translate(answer, &view);
    qytool_linkInfo_show(ctx, &view);
    qytool_release_fd_lock();
    exit(0);
}
