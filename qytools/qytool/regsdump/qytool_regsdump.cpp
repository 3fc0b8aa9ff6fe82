/*
 * Runs the register dump command: the words become a 220-byte request (a module, a mode of all,
 * range or indirect, and an optional .txt output path). The request is sent once with a 16-byte
 * synchronous answer, whose status only records whether the card took it. The registers themselves
 * arrive later as events through qytool_regsdump_recv. It opens the output file on the first event
 * and passes each body to the module's printer or to a hex dump, all under the shared output
 * mutex. qytool_do_gregs registers resg_dump_silence_proc before sending. When that callback runs,
 * the finisher closes the file and releases the lock, and the process ends with 1 if the request
 * failed.
 */
#include "qytool_regsdump.h"

#include "qytool_event.h"
#include "qytool_mts.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// Set by qytool_do_gregs before sending and read by each event; null keeps the output on the
// terminal.
const char *store_file_path;

namespace {

const char kUsage[] =
    "   Do registers dump.\n"
    "    Usage: qytool regsdump DEVNAME [all | vqm | np | dtp | pcsmac | rdma | sda | drs | pcie][ all | range "
    "offset/regbase len | indirect \"*********\" ] [ all | range offset/regbase len | indirect \"*********\" ] "
    "[--file output.txt] \n"
    "\n"
    "    Example:\n"
    "            qytool regsdump ens3f1 all\n"
    "            qytool regsdump ens3f1 all --file output.txt\n"
    "            qytool regsdump ens3f1 pcsmac all\n"
    "            qytool regsdump ens3f1 pcsmac all --file output.txt\n"
    "            qytool regsdump ens3f1 pcsmac range 0x100 0x100 \n"
    "            qytool regsdump ens3f1 pcsmac range 0x100 0x100 --file output.txt\n"
    "            qytool regsdump ens3f1 pcsmac indirect ******\n"
    "            qytool regsdump ens3f1 pcsmac indirect ****** --file output.txt\n"
    "\n"
    "    Note: \n"
    "            Use the --file parameter to write output to a file instead of printing to the terminal.\n"
    "            Parameter in subcmd range offset/regbase and len must be 4 aligned.\n"
    "            Use cmd like qytool regsdump ens3f1 np indirect help for indirect help\n";

// Whether the request reached the card and was taken; the silence exit
// reports it, since the dump itself only arrives as events.
std::atomic<bool> g_request_failed{false};
// The dump file is opened once, by the first dump event.
bool g_store_file_tried;

[[noreturn]] void regsdump_exit_bad_args()
{
    if (fprintf(stderr, "qytool: bad command line argument(s)\n%s", kUsage) < 0)
        printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
    qytool_release_fd_lock();
    exit(1);
}

// An unsigned number in any base, the whole word; false on any error.
bool parse_number(const char *word, unsigned long long *out)
{
    // A leading '-' is refused because strtoull would accept it and negate the value. errno
    // catches overflow, and trailing characters fail the parse.
    if (!word || !*word || *word == '-')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(word, &end, 0);
    if (errno != 0 || end == word || *end != '\0')
        return false;
    *out = v;
    return true;
}

// Copies bytes in host order, so body offsets need no alignment.
void put32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }
void put64(uint8_t *p, uint64_t v) { memcpy(p, &v, 8); }

} // namespace

// Only a name ending in a case-sensitive ".txt" passes: "out.txt" does, while "out.TXT" and a null
// path do not.
int is_valid_file_path(const char *path)
{
    size_t n = path ? strlen(path) : 0;
    if (n >= 4 && strcmp(path + n - 4, ".txt") == 0)
        return 1;
    printf("File path is illegal. It should have a .txt extension.\n");
    return 0;
}

// The first "--file" found takes the next word. With no "--file" the path is left untouched, and a
// trailing "--file" is a usage error.
void check_store_file_path(qytool_cmd_ctx *ctx, const char **path)
{
    for (int i = 0; i < ctx->argc; ++i) {
        if (strcmp(ctx->argv[i], "--file") != 0)
            continue;
        if (i + 1 >= ctx->argc)
            regsdump_exit_bad_args();
        *path = ctx->argv[i + 1];
        return;
    }
}

// Body layout: word 0 is the mode. A range puts the 64-bit start at byte 8 and the 32-bit length
// at byte 16; indirect puts text at byte 8. Only minimum word counts are checked, so a trailing
// --file and its path do not disturb the parse.
void do_gregs_args_parse(qytool_cmd_ctx *ctx, regsdump_info *req, uint8_t *body)
{
    if (ctx->argc < 1) {
        fprintf(stderr, "%s", kUsage);
        qytool_release_fd_lock();
        exit(1);
    }
    char **w = ctx->argv;
    uint32_t mod = mts_pub_mod_id_trans(w[0]);
    req->head.module_id = mod;
    if (mod == MTS_MOD_UNKNOWN) {
        printf("mts_info:[%s][%d]Unknown module name, %s.\n", __func__, __LINE__, w[0]);
        regsdump_exit_bad_args();
    }
    // The mode starts as all, so module "all" and subcommand "all" both return with it already
    // set.
    put32(body, REGSDUMP_MODE_ALL);
    if (mod == MTS_MOD_ALL)
        return;
    if (ctx->argc < 2)
        regsdump_exit_bad_args();
    const char *mode = w[1];
    if (strcmp(mode, "all") == 0)
        return;
    if (strcmp(mode, "range") == 0) {
        put32(body, REGSDUMP_MODE_RANGE);
        if (ctx->argc < 4)
            regsdump_exit_bad_args();
        unsigned long long start = 0, len = 0;
        if (!parse_number(w[2], &start)) {
            printf("mts_err: [%s][%d]Invalid regs offset/regsbase: %s\n", __func__, __LINE__, w[2]);
            exit(2);
        }
        // Both start and length must be multiples of 4: 0x102 & 3 is 2, so it is refused.
        if ((start & 3u) != 0) {
            printf("mts_err: [%s][%d]offset/regsbase 0x%lx is not 4 aligned.\n", __func__, __LINE__,
                   (unsigned long)start);
            regsdump_exit_bad_args();
        }
        // The length travels in a 32-bit word, so anything above UINT32_MAX is refused rather than
        // cut.
        if (!parse_number(w[3], &len) || len > UINT32_MAX) {
            printf("Invalid dump regs length: %s\n", w[3]);
            exit(2);
        }
        if ((len & 3u) != 0) {
            printf("mts_err: [%s][%d]dump regs length 0x%x is not 4 aligned.\n", __func__, __LINE__,
                   unsigned(len));
            regsdump_exit_bad_args();
        }
        put64(body + 8, start);
        put32(body + 16, uint32_t(len));
        return;
    }
    if (strcmp(mode, "indirect") == 0) {
        put32(body, REGSDUMP_MODE_INDIRECT);
        if (ctx->argc < 3)
            regsdump_exit_bad_args();
        // At most 199 bytes fill body[8..206]. body[207] is forced to 0, so the text is always
        // terminated even when strncpy does not terminate it.
        strncpy(reinterpret_cast<char *>(body + 8), w[2], REGSDUMP_TEXT_MAX);
        body[REGSDUMP_BODY_LEN - 1] = 0;
        return;
    }
    regsdump_exit_bad_args();
}

int qytool_regsdump_msg_send(qytool_cmd_ctx *ctx, regsdump_info *req)
{
    // Zero-filled, so a send that never wrote the answer reads a status of 0.
    std::unique_ptr<uint8_t[]> reply(new (std::nothrow) uint8_t[REGSDUMP_REPLY_LEN]());
    if (!reply) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    // body_len is 208 by now; adding the 12-byte head gives 220, the asserted size of
    // regsdump_info, so the copy stays inside req.
    const uint16_t payload_len = uint16_t(req->head.body_len + sizeof(mts_msg_head));
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(payload_len));
    if (!msg) {
        printf("qytools_err: [%s][%d] Failed to malloc regsdump req!\n", __func__, __LINE__);
        return 1;
    }
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    mts_ioctl_para_chk(msg.get());
    msg->reply = reply.get();
    msg->reply_len = REGSDUMP_REPLY_LEN;
    msg->payload_len = payload_len;
    memcpy(msg->payload, req, payload_len);
    gt_chl_txrx_stat.tx.fetch_add(1);
    uint16_t received = 0;
    int ret = jvqy_tools_send_msg_rx(ctx, msg.get(), &received);
    if (ret != 0)
        printf("mts_err: [%s][%d]jvqy_tools_send_msg failed, ret=%d!\n", __func__, __LINE__, ret);
    // The card's status word is bytes 12 to 15 of the 16-byte answer.
    uint32_t refused;
    memcpy(&refused, reply.get() + 12, 4);
    // An answer without its status word did not say the card took the request.
    if (ret == 0 && received < REGSDUMP_REPLY_LEN)
        refused = 1;
    if (refused != 0) {
        printf("mts_err: [%s][%d]regsdump sync reps error..., ret=%d!!!\n", __func__, __LINE__, ret);
        g_request_failed.store(true);
    }
    if (ret != 0)
        g_request_failed.store(true);
    // Only the send's result is returned. A refusal from a card that did answer returns 0 and
    // shows up through the flag at the final exit.
    return ret;
}

// The order matters: path check, parse, body_len, callback registration, then the send. It returns
// right after sending, leaving the dump and the end of the process to the events and the
// registered callback.
int qytool_do_gregs(qytool_cmd_ctx *ctx)
{
    const char *path = nullptr;
    check_store_file_path(ctx, &path);
    if (path && !is_valid_file_path(path)) {
        qytool_release_fd_lock();
        exit(1);
    }
    store_file_path = path;
    auto req = std::make_unique<regsdump_info>();
    // Zeroing gives unused body bytes, the range fields and the indirect terminator their 0.
    memset(req.get(), 0, sizeof *req);
    req->head.type = REGSDUMP_REQ_TYPE;
    do_gregs_args_parse(ctx, req.get(), req->body);
    req->head.body_len = REGSDUMP_BODY_LEN;
    qytool_regiser_silence_cb(resg_dump_silence_proc, 0);
    int ret = qytool_regsdump_msg_send(ctx, req.get());
    if (ret != 0)
        printf("Failed to send regsdump msg, ret = %d.\n", ret);
    return ret;
}

int hexdump_print_type_uint8(uint32_t mod_id, const uint8_t *data, uint32_t len, uint64_t base)
{
    FILE *out = store_file ? store_file : stdout;
    const char *name = mts_get_mod_name_by_mod_id(mod_id);
    if (name && fprintf(out, "****** REGSDUMP module [%s] ******\n", name) < 0) {
        printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
        return -1;
    }
    // Each row starts with base+row in hex, then 16 bytes, with blanks padding a short last row.
    // The first failed write stops the dump with -1.
    for (uint32_t row = 0; data && row < len; row += 16) {
        int ret = fprintf(out, "%02lx: ", (unsigned long)(base + row));
        for (uint32_t i = row; ret >= 0 && i < row + 16; ++i)
            ret = i < len ? fprintf(out, "%02x ", data[i]) : fprintf(out, "   ");
        if (ret >= 0)
            ret = fprintf(out, "\n");
        if (ret < 0) {
            printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
            return -1;
        }
    }
    return 0;
}

int qytool_regsdump_recv(const uint8_t *event, uint16_t len)
{
    // The event must hold at least a head. The header is copied out because event need not be
    // aligned.
    if (!event || len < sizeof(mts_msg_head)) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    mts_msg_head head;
    memcpy(&head, event, sizeof head);
    if (head.type > 100) {
        printf("invalid opt %d\n", int(head.type));
        return -1;
    }
    // The body length comes from the card: only what arrived is printed.
    if (head.body_len > len - sizeof head) {
        printf("mts_err: [%s][%d]invalid event len %u, body_len %u\n", __func__, __LINE__, unsigned(len),
               unsigned(head.body_len));
        return -1;
    }
    const uint8_t *body = event + sizeof head;
    // The lock is held to the end, so the file open, the printing and the close in
    // resg_dump_finish do not interleave.
    std::lock_guard<std::mutex> g(mts_out_mutex());
    // The open is tried only once; after a failure, every later event prints to the terminal
    // instead.
    if (store_file_path && !g_store_file_tried) {
        g_store_file_tried = true;
        // Written as root: a planted link must not redirect the dump.
        int fd = open(store_file_path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        // O_TRUNC replaces any previous dump. fdopen takes over the descriptor, which is closed
        // here only when fdopen fails.
        store_file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (!store_file) {
            if (fd >= 0)
                close(fd);
            printf("mts_info:[%s][%d]Failed to open the file %s,                     dump registers value will be "
                   "displayed in the terminal.\n",
                   __func__, __LINE__, store_file_path);
        }
    }
    // An event for module all prints nothing, though it still opens the file.
    if (head.module_id == MTS_MOD_ALL)
        return 0;
    const mts_mod_ops *ops = mts_get_dev_by_mod_id(head.module_id);
    int ret = 0;
    if (ops && ops->regsdump_cb) {
        ret = ops->regsdump_cb(head.module_id, body, head.body_len);
        if (ret != 0)
            printf("mts_err: [%s][%d]ret= %d \n", __func__, __LINE__, ret);
    } else {
        // The hex dump's result is not passed on, so ret stays 0 for the caller.
        hexdump_print_type_uint8(head.module_id, body, head.body_len, 0);
    }
    // Flushed per event, so the file or terminal holds every event already handled.
    fflush(store_file ? store_file : stdout);
    return ret;
}

bool qytool_regsdump_request_failed(void) { return g_request_failed.load(); }

// Runs on the main thread at the end of the dump.
static void resg_dump_finish(int status)
{
    // The mutex is taken and not released, so an event arriving after this waits instead of
    // writing to the closed file.
    mts_out_mutex().lock();
    // The success note appears only with a file and a zero status, without a newline, before the
    // flush below.
    if (store_file_path && status == 0)
        printf("register dump success.");
    if (store_file && fclose(store_file) != 0)
        printf("mts_err: [%s][%d]fclose failed!\n", __func__, __LINE__);
    store_file = nullptr;
    qytool_release_fd_lock();
    fflush(stdout);
}

void resg_dump_silence_proc(uint64_t)
{
    // The finisher is installed before qytool_end, which takes its status from the flag that the
    // send set.
    qytool_finisher_set(resg_dump_finish);
    // A request the card never took has dumped nothing: that is a failure.
    qytool_end(g_request_failed.load() ? 1 : 0);
}
