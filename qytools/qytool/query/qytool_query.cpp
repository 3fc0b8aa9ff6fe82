// Card queries: virtual-function state, serial number, chip temperature,
// RDMA configuration items and the message-channel exercise.
#include "qytool_cmds.h"
#include "qytool_info.h"

#include "qy_platform.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implements the card query commands. Each qytool_* entry point checks its arguments and hands a
// fixed-size request to one of three senders: qytool_driver_op, qytool_typed_request or
// qytool_tools_request. Its _msg helper checks the outcome and the signed status byte at
// answer[0], prints the result and returns 0 or 1. That value becomes the process exit status
// through query_exit, so no entry point returns to its caller.
#define VF_STATUS_LEN 8
#define SN_REQ_LEN 20
#define SN_REPLY_LEN 29
#define SN_LEN 12
#define TEMP_REQ_LEN 20
#define TEMP_REPLY_LEN 24
#define TEMP_TRIES 3
#define TEMP_PLAUSIBLE_MAX 150
#define RDMACFG_REQ_LEN 52
#define RDMACFG_TEXT_MAX 32
#define RDMACFG_GET_REPLY_LEN 49
#define RDMACFG_SET_REPLY_LEN 17
#define BAR_TEST_MODULE 5
#define BAR_TEST_MAX 2036

// Every entry point leaves through here, so the fd lock is released on both success and failure
// before the process ends.
[[noreturn]] static void query_exit(int status)
{
    qytool_release_fd_lock();
    exit(status);
}

// ---- set_vf_status -------------------------------------------------------

static int word_index(const char *word, const char *const *names, int n)
{
    for (int i = 0; i < n; ++i)
        if (strcmp(word, names[i]) == 0)
            return i;
    return -1;
}

// Accepts only the form "--mode <all_vf|vf2_max> --status <auto|enable|disable>", so argc must be
// at least 4; arguments after the fourth are ignored. For example, "--mode vf2_max --status
// disable" yields the words {1, 2}.
int qytool_vf_status_args_parse(qytool_cmd_ctx *ctx, uint8_t *payload)
{
    static const char *const modes[] = {"all_vf", "vf2_max"};
    static const char *const states[] = {"auto", "enable", "disable"};
    if (ctx->argc < 1) {
        printf("qytool_set_vf_status_err: [%s][%d] the parameter of port info get is NULL!\n", __func__, __LINE__);
        return 1;
    }
    if (ctx->argc <= 3) {
        printf("qytool_set_vf_status_err: [%s][%d] Insufficient arguments!\n", __func__, __LINE__);
        return 1;
    }
    if (strcmp(ctx->argv[0], "--mode") != 0 || strcmp(ctx->argv[2], "--status") != 0) {
        printf("qytool_set_vf_status_err: [%s][%d] Failed to parse arguments!\n", __func__, __LINE__);
        return 1;
    }
    int mode = word_index(ctx->argv[1], modes, 2);
    if (mode < 0) {
        printf("qytool_set_vf_status_err: [%s][%d] Invalid mode value!\n", __func__, __LINE__);
        return 1;
    }
    int status = word_index(ctx->argv[3], states, 3);
    if (status < 0) {
        printf("qytool_set_vf_status_err: [%s][%d] Invalid status value!\n", __func__, __LINE__);
        return 1;
    }
    // The two indexes fill the 8-byte payload as 32-bit words in host byte order;
    // qytool_vf_status_set_msg reads them back the same way.
    uint32_t words[2] = {uint32_t(mode), uint32_t(status)};
    memcpy(payload, words, sizeof words);
    return 0;
}

int qytool_vf_status_set_msg(qytool_cmd_ctx *ctx, const uint8_t *payload)
{
    uint32_t words[2];
    memcpy(words, payload, sizeof words);
    printf("qytool_set_vf_status_info: [%s][%d] mode %d, vf_status %d\n", __func__, __LINE__, int(words[0]),
           int(words[1]));
    bool done;
    // This exchange sends the payload and expects no answer. Here -2 is reported as an allocation
    // failure, and any other negative value as an ioctl error. Only when done is set is the
    // request treated as accepted by the kernel.
    int ret = qytool_driver_op(ctx, JVQY_TOOLS_OP_VF_STATUS, payload, VF_STATUS_LEN, nullptr, 0, &done);
    if (ret == -2) {
        printf("qytool_set_vf_status_err: [%s][%d] malloc msg failed!\n", __func__, __LINE__);
        return 1;
    }
    if (ret < 0) {
        printf("qytool_set_vf_status_err: [%s][%d] ioctl error, first, check if the driver of %s is qyvarane, "
               "ret=%d!\n",
               __func__, __LINE__, ctx->dev, ret);
        return 1;
    }
    if (done) {
        printf("qytool_set_vf_status_info: [%s][%d] qytool_vf_status_set_msg msg ioctl to kernel success.\n",
               __func__, __LINE__);
        return 0;
    }
    printf("qytool_set_vf_status_err: [%s][%d] qytool_vf_status_set_msg msg ioctl to kernel failed!\n", __func__,
           __LINE__);
    return 1;
}

int qytool_set_vf_status(qytool_cmd_ctx *ctx)
{
    printf("qytool_set_vf_status_info: [%s][%d] is called!\n", __func__, __LINE__);
    for (int i = 0; i < ctx->argc; ++i)
        printf("qytool_set_vf_status_info: [%s][%d] argp[%d]: %s\n", __func__, __LINE__, i, ctx->argv[i]);
    // Zeroed so that a failed parse leaves no stack bytes in the buffer.
    uint8_t payload[VF_STATUS_LEN] = {};
    if (qytool_vf_status_args_parse(ctx, payload) != 0)
        query_exit(1);
    query_exit(qytool_vf_status_set_msg(ctx, payload));
}

// ---- sn_info -------------------------------------------------------------

void sn_pn_get_status_handle(int8_t status)
{
    // Indexed by the negated status minus one: -1 selects the first text and -10 the last. A zero,
    // a positive status or one below -10 prints " Other error!". For example, status -5 gives idx
    // 4, " No vpd info, please burn SN first!".
    static const char *const texts[] = {
        " VPD get failed from JSON!",   " VPD initialize failed from flash!", " SN length error!",
        " SN data error!",              " No vpd info, please burn SN first!", " FLASH get deveice error!",
        " FALSH read error!",           " FALSH write error!",                " PN length error!",
        " PN data error!",
    };
    int idx = -int(status) - 1;
    printf("%s\n", idx >= 0 && idx < int(sizeof texts / sizeof texts[0]) ? texts[idx] : " Other error!");
}

int qytool_sn_get_msg(qytool_cmd_ctx *ctx)
{
    uint8_t answer[SN_REPLY_LEN];
    qytool_req_result r = qytool_typed_request(ctx, QYTOOL_REQ_SN_GET, SN_REQ_LEN, answer, sizeof answer, 1);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("sn_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    // The status is read as signed, so firmware error codes arrive as negative values for
    // sn_pn_get_status_handle.
    int8_t status = int8_t(answer[0]);
    if (status != 0) {
        printf("sn_get_err: [%s][%d] sn get failed, reps.status = %d,", __func__, __LINE__, int(status));
        sn_pn_get_status_handle(status);
        return 1;
    }
    // The answer must cover the status byte plus the 12 SN bytes. Those bytes are printed one by
    // one with putchar, so the SN needs no terminator.
    if (!qytool_req_holds(&r, 1 + SN_LEN))
        return 1;
    printf("sn=");
    for (int i = 0; i < SN_LEN; ++i)
        putchar(answer[1 + i]);
    printf("\n");
    return 0;
}

int qytool_sn_get(qytool_cmd_ctx *ctx)
{
    if (!qytool_one_word_is(ctx, "sn_info")) {
        printf("sn_get_err: [%s][%d] error, the parameter of sn_get should be (qytool sn_info %s sn_info), please "
               "check!\n",
               __func__, __LINE__, ctx->dev);
        printf("sn_get_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
        query_exit(1);
    }
    query_exit(qytool_sn_get_msg(ctx));
}

// ---- temp_info -----------------------------------------------------------

int qytool_temp_get_msg(qytool_cmd_ctx *ctx)
{
    int32_t temp = 0;
    // Allows up to three attempts. A missing message aborts at once. A send failure, an unanswered
    // request, a nonzero status, a short answer or an implausible reading each moves on to the
    // next attempt. The final error line shows the last value read, or 0 if none was.
    for (int tries = 0; tries < TEMP_TRIES; ++tries) {
        uint8_t answer[TEMP_REPLY_LEN];
        qytool_req_result r = qytool_typed_request(ctx, QYTOOL_REQ_TEMP_GET, TEMP_REQ_LEN, answer, sizeof answer, 1);
        if (r.outcome == QYTOOL_REQ_NO_MSG)
            return 1;
        if (r.outcome == QYTOOL_REQ_SEND_FAILED) {
            printf("temp_get_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
            continue;
        }
        if (r.outcome != QYTOOL_REQ_ANSWERED)
            continue;
        int8_t status = int8_t(answer[0]);
        if (status != 0) {
            printf("temp_get_err: [%s][%d] temp get failed, temp_get_reps.status = %d!\n", __func__, __LINE__,
                   int(status));
            continue;
        }
        // The 8 bytes are the status area up to offset 4 plus the 4-byte temperature at offsets 4
        // to 7.
        if (!qytool_req_holds(&r, 8))
            continue;
        memcpy(&temp, answer + 4, 4);
        // Only an upper bound applies: a reading of 151 is retried, while a negative reading is
        // printed as valid.
        if (temp > TEMP_PLAUSIBLE_MAX)
            continue;
        printf("current chip temperature: %d (degree centigrade) \n", int(temp));
        return 0;
    }
    printf("temp_get_err: [%s][%d] err chip temperature: %d (degree centigrade)!!\n", __func__, __LINE__, int(temp));
    return 1;
}

int qytool_temp_get(qytool_cmd_ctx *ctx)
{
    if (!qytool_one_word_is(ctx, "chip_temp")) {
        printf("temp_get_err: [%s][%d] error, the parameter of temp_get should be (qytool temp_info %s chip_temp)\n",
               __func__, __LINE__, ctx->dev);
        printf("temp_get_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
        query_exit(1);
    }
    query_exit(qytool_temp_get_msg(ctx));
}

// ---- rdmacfg -------------------------------------------------------------

// One rdmacfg exchange: the text after the type, the answer's status.
static int rdmacfg_send(qytool_cmd_ctx *ctx, uint32_t type, const char *text, uint8_t *answer, uint16_t answer_len,
                        const char *too_long)
{
    // The text must be shorter than 32 bytes. After the 4-byte type it then fits in the 52-byte
    // request, and the zero fill of req ends it. too_long is a printf format that receives the
    // limit.
    if (strlen(text) >= RDMACFG_TEXT_MAX) {
        printf(too_long, RDMACFG_TEXT_MAX);
        return 1;
    }
    // Reads argv[1] without a check; qytool_rdmacfg calls this only when argc is exactly 2.
    printf("[info]: %s %s\n", ctx->argv[0], ctx->argv[1]);
    uint8_t req[RDMACFG_REQ_LEN] = {};
    memcpy(req, &type, 4);
    memcpy(req + 4, text, strlen(text));
    qytool_req_result r = qytool_tools_request(ctx, req, sizeof req, answer, answer_len, 1);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("[error]: ioctl failed to send message, ret=%d!\n", r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    if (int8_t(answer[0]) != 0) {
        printf("[error]: firmware error, status=%d!\n", int(int8_t(answer[0])));
        return 1;
    }
    return 0;
}

int qytool_rdmacfg_get(qytool_cmd_ctx *ctx)
{
    uint8_t answer[RDMACFG_GET_REPLY_LEN];
    if (rdmacfg_send(ctx, QYTOOL_REQ_RDMACFG_GET, ctx->argv[1], answer, sizeof answer,
                     "[error]: item name is too long! (>= %d)") != 0)
        return 1;
    char value[RDMACFG_TEXT_MAX];
    // The value is the rest of the answer after the status byte, copied with the 32-byte value
    // buffer as the bound.
    qytool_copy_field(value, sizeof value, answer + 1, sizeof answer - 1);
    printf("[info]: return ok, \"%s\"\n", value);
    return 0;
}

int qytool_rdmacfg_set(qytool_cmd_ctx *ctx)
{
    uint8_t answer[RDMACFG_SET_REPLY_LEN];
    if (rdmacfg_send(ctx, QYTOOL_REQ_RDMACFG_SET, ctx->argv[1], answer, sizeof answer,
                     "[error]: command is too long! (>= %d)") != 0)
        return 1;
    printf("[info]: return ok\n");
    return 0;
}

int qytool_rdmacfg(qytool_cmd_ctx *ctx)
{
    // Only "get <item>" or "set <command>" with exactly two arguments is accepted; any other form
    // prints "command error" and exits with status 1.
    if (ctx->argc == 2 && strcmp(ctx->argv[0], "get") == 0)
        query_exit(qytool_rdmacfg_get(ctx));
    if (ctx->argc == 2 && strcmp(ctx->argv[0], "set") == 0)
        query_exit(qytool_rdmacfg_set(ctx));
    printf("command error");
    printf("\n");
    query_exit(1);
}

// ---- bar_test ------------------------------------------------------------

int convert_to_int(const char *text, int *out)
{
    // Accepts only plain decimal digits: a sign, a space, an empty string or null fails. Overflow
    // is checked after each digit, so "2147483647" passes and "2147483648" fails. Zero is valid,
    // so a test count of 0 runs no exchanges.
    if (!text || !*text)
        return -1;
    long long v = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            return -1;
    }
    *out = int(v);
    return 0;
}

void rand_data_fill(uint8_t *buf, uint16_t len)
{
    for (uint16_t i = 0; i < len; ++i)
        buf[i] = uint8_t(rand());
}

uint64_t sum_func(const uint8_t *buf, uint16_t len)
{
    uint64_t sum = 0;
    for (uint16_t i = 0; i < len; ++i)
        sum += buf[i];
    return sum;
}

int _qytool_bar_test_msg(qytool_cmd_ctx *ctx)
{
    // rand() % 2036 ranges from 0 to 2035, so the payload length n is between 1 and 2036 bytes.
    // Only those n bytes are filled and sent.
    uint16_t n = uint16_t(rand() % BAR_TEST_MAX + 1);
    uint8_t payload[BAR_TEST_MAX];
    rand_data_fill(payload, n);
    uint32_t answer = 0;
    // The card answers with one 32-bit word, and the request goes to module BAR_TEST_MODULE.
    qytool_req_result r = qytool_tools_request(ctx, payload, n, &answer, sizeof answer, sizeof answer, BAR_TEST_MODULE);
    if (r.outcome == QYTOOL_REQ_SEND_FAILED)
        printf("bar_test_err: [%s][%d] jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, r.code);
    if (r.outcome != QYTOOL_REQ_ANSWERED)
        return 1;
    // Both sums are cut to 16 bits before comparing. For example, 2036 bytes of 0xFF sum to 519180
    // (0x7EC0C), so the card must answer with 0xEC0C in its low 16 bits.
    uint16_t local = uint16_t(sum_func(payload, n)), card = uint16_t(answer);
    if (local != card) {
        printf("bar_test_err: [%s][%d] local sum: 0x%x, but riscv caled sum: 0x%x.\n", __func__, __LINE__,
               unsigned(local), unsigned(card));
        return 1;
    }
    return 0;
}

int qytool_bar_test_msg(qytool_cmd_ctx *ctx, int tests, int pause_ms)
{
    // Stops at the first failed exchange. Test numbers in the messages count from 0. A pause
    // follows every success, including the last one.
    for (int i = 0; i < tests; ++i) {
        if (_qytool_bar_test_msg(ctx) != 0) {
            printf("bar_test_info: [%s][%d] %dth test failed, will exit!!.\n", __func__, __LINE__, i);
            return 1;
        }
        printf("bar_test_info: [%s][%d] %dth test success.\n", __func__, __LINE__, i);
        // The product is widened to 64 bits first, so a large pause in milliseconds cannot
        // overflow when converted to microseconds.
        qyp_sleep_us(uint64_t(pause_ms) * 1000u);
    }
    return 0;
}

int qytool_bar_test(qytool_cmd_ctx *ctx)
{
    if (ctx->argc != 2) {
        printf("bar_test_err: [%s][%d] error, the parameter of bar_test should be (qytool bar_test %s ), please "
               "check!\n",
               __func__, __LINE__, ctx->dev);
        printf("bar_test_info: [%s][%d] For more information run qytool -h\n", __func__, __LINE__);
        query_exit(1);
    }
    int tests, pause_ms;
    // The first argument is the number of exchanges and the second is the pause between them in
    // milliseconds. Either one failing to parse exits with status 1 and prints nothing.
    if (convert_to_int(ctx->argv[0], &tests) != 0 || convert_to_int(ctx->argv[1], &pause_ms) != 0)
        query_exit(1);
    query_exit(qytool_bar_test_msg(ctx, tests, pause_ms));
}
