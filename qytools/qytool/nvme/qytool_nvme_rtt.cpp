// nvme rtt and cap: the accelerator's latency histograms per queue, and the
// data capture configuration sent to the card firmware.
#include "qytool_nvme.h"

#include "qytool_msg.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The threshold words sit at kThresholds, four bytes apart. Each counter bank holds six bucket
// pages 0x1000 apart, and within a page queue q's 32-bit count is at 4 x q.
constexpr uint64_t kThresholds = 0x6216E00000ull;
constexpr uint64_t kBankTotal = 0x6216E51000ull;
// The four stage banks are 0x10000 apart. The initiator table reads all four; the target table
// reads only the first three.
constexpr uint64_t kBankStage[4] = {0x6216E01000ull, 0x6216E11000ull, 0x6216E21000ull, 0x6216E31000ull};
// Queue ids 0 to 1023 are accepted; 1024 and above are refused before any register is touched.
constexpr uint32_t kQueues = 1024;

// Column titles in table order: the total column first, then one per stage bank. The target set
// below has one stage fewer.
const char *const kIniNames[5] = {"ini total", "s1: ini read sqe from host", "s2: sqe to rdma", "s3:tgt",
                                  "s4:cqe to host"};
const char *const kTgtNames[4] = {"total", "s1: sqe to host", "s2: ssd", "s3:cqe to rdma"};

// Prints the rtt usage table; it is also printed after every refused command line.
void qynvme_rtt_help()
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> rtt help", "print the nvme_rtt function index and descriptions"},
        {"qytool nvme <device> rtt ini config <nof_qid_start> <nof_qid_end> [options]",
         "enable latency measurement of the initiator queues nof_qid_start to nof_qid_end, then start the test"},
        {"qytool nvme <device> rtt tgt config <nof_qid_start> <nof_qid_end> [options]",
         "the same for the target queues"},
        {"    config [options]", "keep: keep the previous configuration, no reconfiguration"},
        {"qytool nvme <device> rtt ini show <nof_qid_start> <nof_qid_end>",
         "after the test, print the latency measurements of the initiator queues in the range"},
        {"qytool nvme <device> rtt tgt show <nof_qid_start> <nof_qid_end>",
         "the same for the target queues"},
    };
    printf("NVMe latency analysis\n");
    printf("usage: rtt [param]\n");
    printf("[param] supports the following:\n");
    printf("%-76s| %s\n", "Command", "Info");
    // The dash run is as wide as the padded command column, so the separator lines up with the '|'
    // of each row.
    printf("%-76s|-%s\n", std::string(76, '-').c_str(), std::string(29, '-').c_str());
    for (const auto &r : rows)
        printf("%-76s| %s\n", r[0], r[1]);
    printf("\n");
    printf("Example:\n");
    printf("qytool nvme <device> rtt ini config 0 8\n");
    printf("enter the five ts values, then start the traffic and run the workload\n");
    printf("qytool nvme <device> rtt ini show 0 8\n");
}

// Prints the capture usage table, laid out the same way but with a 60-character command column.
void qynvme_datacap_help()
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> cap help", "print the capture function index and descriptions"},
        {"qytool nvme <device> cap <input_path>", "run the capture (give the input.txt file)"},
        {"qytool fget <device> <cap_ram0/cap_ram1> <output_path>",
         "after the capture, fetch the capture result file from the card"},
        {"qytool fget <device> cap_err <output_path>", "after the capture, fetch the capture log file from the card"},
    };
    printf("Data capture operations\n");
    printf("usage: qytool nvme <device> cap [param]\n");
    printf("[param] supports the following:\n");
    printf("%-60s| %s\n", "Command", "Info");
    printf("%-60s|-%s\n", std::string(60, '-').c_str(), std::string(29, '-').c_str());
    for (const auto &r : rows)
        printf("%-60s| %s\n", r[0], r[1]);
}

// A queue id word: decimal, whole; anything else is out of range.
uint32_t queue_id(const char *word)
{
    // errno is cleared first because strtoul only sets it on overflow. The leading '-' test is
    // needed because strtoul accepts a sign and would turn "-3" into a huge value. So "12" gives
    // 12, while "12a" and "-3" give UINT32_MAX.
    errno = 0;
    char *end = nullptr;
    unsigned long v = strtoul(word, &end, 10);
    if (errno != 0 || end == word || *end != '\0' || *word == '-' || v > 0xFFFFFFFFul)
        return UINT32_MAX;
    return uint32_t(v);
}

// Reads one threshold from standard input; false at the end of input.
bool ask_threshold(int k, uint16_t *out)
{
    // Repeats the prompt until a line parses as 0 to 65535. The buffer takes 63 characters; the
    // rest of a longer line is drained so it is not taken as the next answer.
    for (;;) {
        printf("Please input ts%d:\n", k);
        fflush(stdout);
        char line[64];
        if (!fgets(line, sizeof line, stdin))
            return false;
        bool whole = strchr(line, '\n') != nullptr;
        char *end = nullptr;
        errno = 0;
        unsigned long v = strtoul(line, &end, 10);
        // Fails on a value past 65535, on text without leading digits, or on a leading '-'. Text
        // after the digits is ignored, so "12abc" reads as 12.
        bool ok = end != line && errno == 0 && v <= 0xFFFF && line[0] != '-';
        if (!whole) {   // discard the rest of an overlong line
            int c;
            while ((c = getchar()) != '\n' && c != EOF) {
            }
        }
        if (ok) {
            *out = uint16_t(v);
            return true;
        }
        printf("Input error. Please try again.\n");
    }
}

// Bucket 0 lies below ts1, buckets 1 to 4 lie between neighbouring thresholds, and bucket 5 is
// open-ended. With ts = {10,20,50,100,500}, bucket 2 reads "20~50us". snprintf cuts a label longer
// than 14 characters.
std::string bucket_label(int b, const uint64_t ts[5])
{
    char buf[15];
    if (b == 0)
        snprintf(buf, sizeof buf, "0~%dus", int(ts[0]));
    else if (b < 5)
        snprintf(buf, sizeof buf, "%d~%dus", int(ts[b - 1]), int(ts[b]));
    else
        snprintf(buf, sizeof buf, "%d~infi", int(ts[4]));
    return buf;
}

// Percentage of a column's total; an all-zero column shows 0.00% instead of dividing by zero.
double share(uint32_t v, uint64_t sum) { return sum == 0 ? 0.0 : 100.0 * double(v) / double(sum); }

} // namespace

// Prints one initiator queue as six buckets by five columns (the total bank and four stage banks).
// All 30 counters are read first, so each column's sum is known before any percentage is printed.
void print_rtt_ini(uint16_t q, const uint64_t ts[5])
{
    const char *border = "+--------------+---------------------+-------------------------------+---------------------+"
                         "---------------------+---------------------+";
    printf("%s\n", border);
    printf("| nof_qid : %-4u%s|\n", unsigned(q), std::string(119, ' ').c_str());
    printf("%s\n", border);
    printf("| %-12s | %-19s | %-29s | %-19s | %-19s | %-19s |\n", "time", kIniNames[0], kIniNames[1], kIniNames[2],
           kIniNames[3], kIniNames[4]);
    printf("%s\n", border);
    uint32_t c[6][5];
    uint64_t sum[5] = {};
    for (int b = 0; b < 6; ++b) {
        // The address is bank + bucket x 0x1000 + 4 x queue, and the whole 32-bit word is read.
        c[b][0] = qynvme_read_reg(kBankTotal + uint64_t(b) * 0x1000 + 4ull * q, 31, 0);
        for (int s = 0; s < 4; ++s)
            c[b][s + 1] = qynvme_read_reg(kBankStage[s] + uint64_t(b) * 0x1000 + 4ull * q, 31, 0);
        for (int k = 0; k < 5; ++k)
            sum[k] += c[b][k];
    }
    for (int b = 0; b < 6; ++b)
        printf("| %-12s | 0x%-8x(%6.2f%%) | 0x%-18x(%6.2f%%) | 0x%-8x(%6.2f%%) | 0x%-8x(%6.2f%%) | 0x%-8x(%6.2f%%) |\n",
               bucket_label(b, ts).c_str(), c[b][0], share(c[b][0], sum[0]), c[b][1], share(c[b][1], sum[1]), c[b][2],
               share(c[b][2], sum[2]), c[b][3], share(c[b][3], sum[3]), c[b][4], share(c[b][4], sum[4]));
    printf("%s\n\n", border);
}

// Target counterpart of print_rtt_ini. It has the same bucket rows but only four columns: the
// total bank and the first three stage banks.
void print_rtt_tgt(uint16_t q, const uint64_t ts[5])
{
    const char *border = "+--------------+---------------------+---------------------+---------------------+"
                         "---------------------+";
    printf("%s\n", border);
    printf("| nof_qid : %-4u%s|\n", unsigned(q), std::string(87, ' ').c_str());
    printf("%s\n", border);
    printf("| %-12s | %-19s | %-19s | %-19s | %-19s |\n", "time", kTgtNames[0], kTgtNames[1], kTgtNames[2],
           kTgtNames[3]);
    printf("%s\n", border);
    uint32_t c[6][4];
    uint64_t sum[4] = {};
    for (int b = 0; b < 6; ++b) {
        c[b][0] = qynvme_read_reg(kBankTotal + uint64_t(b) * 0x1000 + 4ull * q, 31, 0);
        for (int s = 0; s < 3; ++s)
            c[b][s + 1] = qynvme_read_reg(kBankStage[s] + uint64_t(b) * 0x1000 + 4ull * q, 31, 0);
        for (int k = 0; k < 4; ++k)
            sum[k] += c[b][k];
    }
    for (int b = 0; b < 6; ++b)
        printf("| %-12s | 0x%-8x(%6.2f%%) | 0x%-8x(%6.2f%%) | 0x%-8x(%6.2f%%) | 0x%-8x(%6.2f%%) |\n",
               bucket_label(b, ts).c_str(), c[b][0], share(c[b][0], sum[0]), c[b][1], share(c[b][1], sum[1]), c[b][2],
               share(c[b][2], sum[2]), c[b][3], share(c[b][3], sum[3]));
    printf("%s\n\n\n", border);
}

// Clears the counters of each queue in the range. Unless keep was asked, it then prompts for ts1
// to ts5 and writes them. The counters are cleared even with keep.
int config_rtt(bool set_thresholds, uint16_t first, uint16_t last)
{
    // Writing 102 pages upward from the first stage bank zeroes this queue's word in every bucket
    // page of all four stage banks (offsets 0x0 to 0x35000) and of the total bank (0x50000 to
    // 0x55000). All of these lie within 0x65000 of kBankStage[0].
    for (uint32_t q = first; q <= last; ++q)
        for (uint64_t k = 0; k <= 101; ++k)
            qynvme_write_reg(kBankStage[0] + 4ull * q + k * 0x1000, 0);
    if (set_thresholds) {
        uint16_t ts[5];
        for (int k = 1; k <= 5; ++k) {
            // The prompt would otherwise ask for ever once input has ended.
            if (!ask_threshold(k, &ts[k - 1])) {
                printf("Input ended before ts%d was given.\n", k);
                return 1;
            }
        }
        // Thresholds are stored as ts x 1000 / 128, truncated, so ts = 10 gives 78. The product
        // fits in 32 bits because ts is at most 65535.
        for (int k = 0; k < 5; ++k)
            qynvme_write_reg(kThresholds + 4ull * uint64_t(k), uint32_t(ts[k]) * 1000u / 128u);
    } else {
        printf("This test session continues with the previous configuration without changes made.\n");
    }
    printf("OK, now you can start your test.\n");
    return 0;
}

// Reads the thresholds back, then prints one table per queue from first to last inclusive, as
// initiator or target.
int show_rtt(bool target, uint16_t first, uint16_t last)
{
    uint64_t ts[5];
    for (int k = 0; k < 5; ++k) {
        uint64_t reg = qynvme_read_reg(kThresholds + 4ull * uint64_t(k), 31, 0);
        // Inverse of the config scaling, rounded up: register 78 gives (9984 + 999) / 1000 = 10,
        // so a threshold entered as 10 prints as 10 again.
        ts[k] = (reg * 128 + 999) / 1000;
    }
    for (uint32_t q = first; q <= last; ++q) {
        if (target)
            print_rtt_tgt(uint16_t(q), ts);
        else
            print_rtt_ini(uint16_t(q), ts);
    }
    return 0;
}

// Expects argv as rtt, module (ini or tgt), command (show or config), first queue, last queue and
// an optional sixth word. Every refusal prints its reason and the help table and returns 1.
int qynvme_process_rtt(qytool_cmd_ctx *ctx)
{
    int n = ctx->argc;
    char **w = ctx->argv;
    auto refuse = [](const char *msg) {
        printf("%s\n", msg);
        qynvme_rtt_help();
        return 1;
    };
    // More than six words are refused outright. Help is handled before the minimum-count check, so
    // a two-word "rtt help" succeeds.
    if (n >= 7)
        return refuse("Invalid params number!");
    if (n == 1 || strcmp(w[1], "help") == 0) {
        qynvme_rtt_help();
        return 0;
    }
    // Five words are the minimum: module, command and both queue ids after the first.
    if (n <= 4)
        return refuse("param num error!");
    bool target = strcmp(w[1], "tgt") == 0;
    if (!target && strcmp(w[1], "ini") != 0)
        return refuse("Invalid module type!");
    bool show = strcmp(w[2], "show") == 0;
    if (!show && strcmp(w[2], "config") != 0)
        return refuse("Unknown cmd!");
    // Checked before narrowing, so 65536 is not taken as queue 0.
    uint32_t first = queue_id(w[3]), last = queue_id(w[4]);
    // A reversed range is refused as well; first equal to last selects a single queue.
    if (first >= kQueues || last >= kQueues || last < first) {
        // A word that did not parse prints as 0. This line has no newline, so refuse's message
        // follows on the same line.
        printf("nof_qid_start:%u, nof_qid_end:%u", first == UINT32_MAX ? 0 : first, last == UINT32_MAX ? 0 : last);
        return refuse("Invalid nof qid!");
    }
    if (show)
        return show_rtt(target, uint16_t(first), uint16_t(last));
    // Only a sixth word equal to keep skips the prompts; any other sixth word reconfigures.
    bool keep = n == 6 && strcmp(w[5], "keep") == 0;
    return config_rtt(!keep, uint16_t(first), uint16_t(last));
}

// ---- cap --------------------------------------------------------------------

#define QYNVME_CAP_TYPE 16
// Size of the capture text field, terminator included.
#define QYNVME_CAP_TEXT 2000

// Capture request: the message head followed by the NUL-terminated capture text. The whole struct
// is copied as the message payload.
struct datacap_info {
    mts_msg_head head;
    char buf[QYNVME_CAP_TEXT];
};
// Pins the request at 2012 bytes, the size later sent as payload_len.
static_assert(sizeof(datacap_info) == 2012, "capture request layout");

// Reads the capture text; false when the file cannot be opened.
bool qytool_nvme_datacap_args_parse(qytool_cmd_ctx *, const char *path, char *text)
{
    // Reads the file in pieces of at most 199 characters and skips pieces starting with '///'.
    // Each piece loses its newline and is appended, so lines are joined end to end. text stays
    // terminated after every piece.
    FILE *fp = fopen(path, "re");
    if (!fp) {
        printf("ERROR: Unable to open file: %s\n", path);
        return false;
    }
    size_t len = 0;
    bool too_long = false;
    char piece[200];
    while (fgets(piece, sizeof piece, fp)) {
        if (strncmp(piece, "///", 3) == 0)
            continue;
        size_t n = strlen(piece);
        if (n && piece[n - 1] == '\n')
            piece[--n] = '\0';
        // The text field holds 2000 bytes with its terminator.
        if (len + n >= QYNVME_CAP_TEXT) {
            too_long = true;
            // Only what still fits is kept: with len 1990 and a 20-character piece, 9 bytes are
            // copied and len reaches 1999. Later pieces then copy nothing.
            n = QYNVME_CAP_TEXT - 1 - len;
        }
        memcpy(text + len, piece, n);
        len += n;
        text[len] = '\0';
    }
    if (too_long)
        printf("ERROR: file's data longer than %d characters, cut\n", QYNVME_CAP_TEXT - 1);
    // A length that is not a multiple of 8 is reported, but true is still returned, so the caller
    // sends the text anyway. The echo of the text is skipped in that case.
    if (len % 8 != 0) {
        printf("ERROR: file's data not aligned\n");
        fclose(fp);
        return true;
    }
    printf("data_u8: %s\n", text);
    printf("strlen(data_u8): %lu\n", (unsigned long)len);
    if (fclose(fp) != 0)
        printf("ERROR: cant fclose file_input\n");
    return true;
}

// Sends the request as one message with a zeroed 16-byte reply buffer. On acceptance the process
// exits with status 0 and the function never returns, so a caller only ever sees 1.
int qytool_nvme_datacap_send_msg(qytool_cmd_ctx *ctx, datacap_info *req)
{
    std::unique_ptr<uint8_t[]> reply(new (std::nothrow) uint8_t[16]());
    if (!reply) {
        printf("mts_err: [%s][%d]Failed to alloc reps.\n", __func__, __LINE__);
        return 1;
    }
    // The type is set on the caller's request before the request is copied into the message.
    req->head.type = QYNVME_CAP_TYPE;
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(sizeof *req));
    if (!msg) {
        printf("mts_err: [%s][%d]Failed to alloc reqmsg.\n", __func__, __LINE__);
        return 1;
    }
    // Only the message header is zeroed before mts_ioctl_para_chk; the payload is filled by the
    // copy below.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    mts_ioctl_para_chk(msg.get());
    msg->reply = reply.get();
    msg->reply_len = 16;
    msg->payload_len = sizeof *req;
    memcpy(msg->payload, req, sizeof *req);
    printf(" datacap_info->buf: %s\n", req->buf);
    uint16_t received = 0;
    int ret = jvqy_tools_send_msg_rx(ctx, msg.get(), &received);
    if (ret != 0) {
        printf("mts_err: [%s][%d]jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, ret);
        return 1;
    }
    uint32_t status;
    // The status is the fourth 32-bit word of the reply. It is copied out with memcpy because the
    // byte buffer need not be aligned for a uint32_t.
    memcpy(&status, reply.get() + 12, 4);
    // An answer without its status word is no acceptance.
    if (received < 16 || status != 0) {
        printf("mts_err: [%s][%d]datacap send failed!\n", __func__, __LINE__);
        return 1;
    }
    printf("mts_info:[%s][%d]datacap send success.\n", __func__, __LINE__);
    fflush(stdout);
    exit(0);
}

// No argument, or help, prints the help table; otherwise argv[1] is the capture file path.
int qynvme_process_datacap(qytool_cmd_ctx *ctx)
{
    if (ctx->argc == 1 || strcmp(ctx->argv[1], "help") == 0) {
        qynvme_datacap_help();
        return 0;
    }
    // Value-initialized, so the head and the unused bytes of the text start zeroed.
    auto req = std::unique_ptr<datacap_info>(new (std::nothrow) datacap_info());
    if (!req) {
        printf("mts_err: [%s][%d]Failed to alloc mem got datacap_info.\n", __func__, __LINE__);
        return 1;
    }
    // A file that cannot be read gives nothing to capture: nothing is sent.
    if (!qytool_nvme_datacap_args_parse(ctx, ctx->argv[1], req->buf))
        return 1;
    // body_len always announces the full text field, whatever the length of the text.
    req->head.body_len = QYNVME_CAP_TEXT;
    int ret = qytool_nvme_datacap_send_msg(ctx, req.get());
    if (ret != 0)
        printf("Failed to send datacap msg, ret = %d.\n", ret);
    return ret;
}
