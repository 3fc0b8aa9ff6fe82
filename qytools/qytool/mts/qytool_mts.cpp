// The diag and stat commands: one request to the card, then the answers
// arrive as card events on the receive thread and are printed as tables; the
// silence timer ends the command once the card has gone quiet.
#include "qytool_mts.h"

#include "qytool_cmds.h"
#include "qytool_event.h"
#include "qy_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Maps command-line module names to ids. mts_pub_mod_id_trans searches it by name and
// mts_get_mod_name_by_mod_id by id; "all" maps to MTS_MOD_ALL.
const mts_mod_id_cfg mts_mod_id_cfgtbl[MTS_MOD_ID_ROWS] = {
    {"pcsmac", MTS_MOD_PCSMAC}, {"np", MTS_MOD_NP},     {"dtp", MTS_MOD_DTP},
    {"vqm", MTS_MOD_VQM},       {"rdma", MTS_MOD_RDMA}, {"sda", MTS_MOD_SDA},
    {"drs", MTS_MOD_DRS},       {"pcie", MTS_MOD_PCIE}, {"eserdes", MTS_MOD_ESERDES},
    {"all", MTS_MOD_ALL},
};

// Diag levels 0 to 3 with their printed names; a level of MTS_ERR_ROWS or above is rejected before
// the search.
const mts_err_cfg mts_err_cfgtbl[MTS_ERR_ROWS] = {
    {0, "Ok"}, {1, "Warning"}, {2, "Error"}, {3, "Emergency"},
};

// Per-module handlers, searched by mts_get_dev_by_mod_id for the first row with a matching mod_id.
// A matching row whose ops is nullptr gives no handler, just as no match does.
const qyts_opt qyts_opts[QYTS_OPTS_ROWS] = {
    {MTS_MOD_PCSMAC, &mcspcs_ops}, {MTS_MOD_NP, &np_ops},     {MTS_MOD_DTP, &dtp_ops},
    {MTS_MOD_VQM, &vqm_ops},       {MTS_MOD_RDMA, &rdma_ops}, {0, nullptr},
    {0, nullptr},                  {MTS_MOD_PCIE, &pcie_ops}, {0, nullptr},
    {MTS_MOD_NVME, &nvme_ops},     {0, nullptr},
};

// Gives each request type its fill and reply callbacks; mts_pub_entry uses the first row whose
// type matches and that has both callbacks.
const mts_cfg_row qy_mts_cfg_tbl[2] = {
    {MTS_REQ_DIAG, mts_diag_req_cb, mts_diag_reply_cb},
    {MTS_REQ_STAT, mts_dpu_stat_req_cb, mts_dpu_stat_reply_cb},
};

// Shared command state. mts_pub_args_parse fills it, mts_pub_req_fill reads its mod_id, and the
// getters below read it back.
mts_pub_info pub_info;
// Set under the output mutex in mts_pub_entry and read by the receive thread through mts_diag_out.
// mtd_pub_finish closes it and sets it back to null.
FILE *qytool_diag_fp;
// Where the register hexdump goes; when it is null the output goes to stdout.
FILE *store_file;

// Never destroyed: the silence callback ends the process while holding it.
std::mutex &mts_out_mutex(void)
{
    // Allocated on first use; the initialization of a function-local static runs only once, even
    // when threads race to it.
    static std::mutex *m = new std::mutex;
    return *m;
}

FILE *mts_diag_out(void) { return qytool_diag_fp ? qytool_diag_fp : stdout; }

int do_mts_diag(qytool_cmd_ctx *ctx)
{
    // The result of mts_pub_entry is not passed on. The exit status is set later through the
    // argument given to the silence callback.
    mts_pub_entry(ctx, MTS_REQ_DIAG);
    return 0;
}

int do_mts_dpu_stat(qytool_cmd_ctx *ctx)
{
    mts_pub_entry(ctx, MTS_REQ_STAT);
    return 0;
}

// ---- names and ids -------------------------------------------------------

uint32_t mts_pub_mod_id_trans(const char *name)
{
    // A null name matches no row, so it falls through to MTS_MOD_UNKNOWN. For example, "np"
    // returns MTS_MOD_NP.
    for (const auto &row : mts_mod_id_cfgtbl)
        if (name && strcmp(row.name, name) == 0)
            return row.id;
    printf("mts_info:[%s][%d]Unknown mod name: %s.\n", __func__, __LINE__, name ? name : "(null)");
    return MTS_MOD_UNKNOWN;
}

const char *mts_get_mod_name_by_mod_id(uint32_t id)
{
    // Ids at or above MTS_MOD_UNKNOWN are rejected with a message. An id below it that has no row
    // returns nullptr without a message.
    if (id >= MTS_MOD_UNKNOWN) {
        printf("mts_err: [%s][%d]Invalid module id, %d.\n", __func__, __LINE__, int(id));
        return nullptr;
    }
    for (const auto &row : mts_mod_id_cfgtbl)
        if (row.id == id)
            return row.name;
    return nullptr;
}

const char *mts_get_diag_level_name(uint32_t level)
{
    if (level >= MTS_ERR_ROWS) {
        printf("mts_err: [%s][%d]Invalid level, %d.\n", __func__, __LINE__, int(level));
        return nullptr;
    }
    for (const auto &row : mts_err_cfgtbl)
        if (row.level == level)
            return row.name;
    return nullptr;
}

const mts_mod_ops *mts_get_dev_by_mod_id(uint32_t id)
{
    // The last row is an end marker and is not searched.
    for (int i = 0; i < QYTS_OPTS_ROWS - 1; ++i)
        if (qyts_opts[i].mod_id == id)
            return qyts_opts[i].ops;
    return nullptr;
}

uint32_t mts_pub_info_mod_id_get(void) { return pub_info.mod_id; }

void mts_pub_info_file_name_get(char *dst)
{
    if (dst)
        snprintf(dst, sizeof pub_info.file_name, "%s", pub_info.file_name);
}

int is_4_aligned(uint64_t value) { return (value & 3u) != 0 ? 1 : 0; }

// ---- command line --------------------------------------------------------

void mts_exit_bad_args(void)
{
    int ret = fprintf(stderr, "qytool: bad command line argument(s)\n"
                              "for example: qytool diag eth0  all/np/dxge/sec/ \n"
                              "for example: qytool stat eth0  all/np/dxge/sec/ \n"
                              "For more information run qytool -h\n");
    // This path never returns to its caller, so the fd lock is released here before exit(1).
    if (ret < 0)
        printf("err ret %d\n", ret);
    qytool_release_fd_lock();
    exit(1);
}

void mts_pub_args_parse(qytool_cmd_ctx *ctx, uint32_t type)
{
    // Two forms are accepted: argv = {module} or argv = {module, "-w", file}, for example {"np",
    // "-w", "out.txt"}. Any other count ends the process through mts_exit_bad_args.
    if (ctx->argc != 1 && ctx->argc != 3) {
        printf("mts_info:[%s][%d]arc = %d.\n", __func__, __LINE__, ctx->argc);
        mts_exit_bad_args();
    }
    if (ctx->argc == 3) {
        if (strcmp(ctx->argv[1], "-w") != 0) {
            printf("mts_err: [%s][%d]invalid user cmd\n", __func__, __LINE__);
            mts_exit_bad_args();
        }
        int n = snprintf(pub_info.file_name, sizeof pub_info.file_name, "%s", ctx->argv[2]);
        // A failed or truncated copy is only reported; parsing goes on with whatever name was
        // stored.
        if (n < 0)
            printf("mts_err: [%s][%d]snprintf failed\n", __func__, __LINE__);
        else if (size_t(n) >= sizeof pub_info.file_name)
            printf("mts_err: [%s][%d]snprintf output truncated\n", __func__, __LINE__);
    }
    pub_info.ctx = ctx;
    pub_info.type = type;
    // An unknown module name stores MTS_MOD_UNKNOWN and the command still goes on.
    pub_info.mod_id = mts_pub_mod_id_trans(ctx->argv[0]);
}

// ---- the request ---------------------------------------------------------

static int mts_pub_req_fill(jvqy_tools_msg *msg, uint32_t type, uint8_t body)
{
    if (!msg || mts_ioctl_para_chk(msg) != 0) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    // The reply buffer is owned through msg->reply. The reply callback frees it, or mts_ioctl_send
    // frees it when the send fails.
    void *reply = malloc(MTS_PUB_REPLY_LEN);
    if (!reply) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    memset(reply, 0, MTS_PUB_REPLY_LEN);
    msg->reply = reply;
    msg->reply_len = MTS_PUB_REPLY_LEN;
    msg->payload_len = MTS_PUB_REQ_LEN;
    memset(msg->payload, 0, MTS_PUB_REQ_LEN);
    // The payload is the message head built from type and pub_info.mod_id, then one body byte,
    // with the rest of MTS_PUB_REQ_LEN zeroed.
    mts_msg_head head{type, pub_info.mod_id, 0, 1};
    memcpy(msg->payload, &head, sizeof head);
    msg->payload[sizeof head] = body;
    return 0;
}

// Diag sends body byte 1 and stat sends 0; the heartbeat callback fills nothing and reports
// success.
int mts_diag_req_cb(jvqy_tools_msg *msg) { return mts_pub_req_fill(msg, MTS_REQ_DIAG, 1); }
int mts_dpu_stat_req_cb(jvqy_tools_msg *msg) { return mts_pub_req_fill(msg, MTS_REQ_STAT, 0); }
int mts_heartbeat_req_cb(jvqy_tools_msg *) { return 0; }

// The synchronous answer carries nothing the command uses; it is taken and released.
static int mts_pub_reply_take(jvqy_tools_msg *msg)
{
    if (!msg || !msg->reply) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    int ret = 0;
    // A zero reply length counts as failure, but the buffer is still freed and the pointer
    // cleared.
    if (msg->reply_len == 0) {
        printf("mts_err: [%s][%d]invalid resplen %d\n", __func__, __LINE__, int(msg->reply_len));
        ret = -1;
    }
    free(msg->reply);
    msg->reply = nullptr;
    return ret;
}

int mts_diag_reply_cb(jvqy_tools_msg *msg) { return mts_pub_reply_take(msg); }
int mts_dpu_stat_reply_cb(jvqy_tools_msg *msg) { return mts_pub_reply_take(msg); }

int mts_ioctl_send(qytool_cmd_ctx *ctx, mts_req_fn req, mts_reply_fn reply)
{
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(MTS_PUB_MSG_PAYLOAD_LEN));
    if (!msg)
        return -1;
    // Only the header is zeroed here; the request callback then sets the payload and reply fields.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    if (req(msg.get()) != 0)
        return -1;
    int ret = jvqy_tools_send_msg(ctx, msg.get());
    // The reply callback is not run after a failed send, so the reply buffer is freed here
    // instead.
    if (ret != 0) {
        printf("mts_err: [%s][%d]****ret = %d ****\n", __func__, __LINE__, ret);
        free(msg->reply);
        return -1;
    }
    return reply(msg.get());
}

// Runs on the main thread at the end; the output lock stays held so that
// no late event prints into a closed file.
static void mtd_pub_finish(int)
{
    mts_out_mutex().lock();
    qytool_release_fd_lock();
    // Once the pointer is cleared, mts_diag_out would fall back to stdout.
    qytool_info_file_fclose(qytool_diag_fp);
    qytool_diag_fp = nullptr;
    fflush(stdout);
}

// The silence callback's argument is the command's exit status: a request
// that never reached the card must not end as a success.
void mtd_pub_silence_proc(uint64_t arg)
{
    // The finisher is set before qytool_end so that the finisher runs as part of ending. A nonzero
    // arg gives exit status 1.
    qytool_finisher_set(mtd_pub_finish);
    qytool_end(arg != 0 ? 1 : 0);
}

int mts_pub_entry(qytool_cmd_ctx *ctx, uint32_t type)
{
    // May end the process on bad arguments before anything is sent.
    mts_pub_args_parse(ctx, type);
    if (type == MTS_REQ_DIAG) {
        // The file is opened outside the lock, and the pointer is then set under it because the
        // receive thread reads it. If the open fails the pointer is null and diag output goes to
        // stdout.
        FILE *fp = qytool_info_file_fopen(qyp_log_dir(), "diag_info.log");
        std::lock_guard<std::mutex> g(mts_out_mutex());
        qytool_diag_fp = fp;
    }
    int ret = 0;
    for (const auto &row : qy_mts_cfg_tbl)
        if (row.type == type && row.req_cb && row.reply_cb) {
            ret = mts_ioctl_send(ctx, row.req_cb, row.reply_cb);
            break;
        }
    // The silence callback is registered even after a failed send, so the command still ends
    // through the timer, with status 1 in that case.
    qytool_regiser_silence_cb(mtd_pub_silence_proc, ret != 0 ? 1 : 0);
    // Only the low byte of ret is tested; -1 from a failed send has it set.
    if ((ret & 0xff) != 0) {
        printf("mts_info:[%s][%d]mts_pub_init failed\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}

// ---- card events ---------------------------------------------------------

// The event's head and its body as far as the body length says, once the
// body length is known to lie within what arrived.
static bool mts_event_split(const uint8_t *event, uint16_t len, mts_msg_head *head, const char *fn)
{
    if (!event || len < sizeof(mts_msg_head)) {
        printf("mts_err: [%s][%d]invalid event len %u\n", fn, __LINE__, unsigned(len));
        return false;
    }
    memcpy(head, event, sizeof *head);
    // body_len is checked against the bytes after the head. With len = sizeof head + 8, a body_len
    // of 12 is rejected.
    if (head->body_len > len - sizeof(mts_msg_head)) {
        printf("mts_err: [%s][%d]invalid event len %u, body_len %u\n", fn, __LINE__, unsigned(len),
               unsigned(head->body_len));
        return false;
    }
    return true;
}

int qyts_result_display(uint32_t mod_id, const mts_diag_result *rows, uint8_t count)
{
    if (!rows) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    // Accepts 1 to MTS_DIAG_RESULT_ROWS rows.
    if (count == 0 || count > MTS_DIAG_RESULT_ROWS) {
        printf("invalid len %d\n", int(count));
        return -1;
    }
    const char *name = mts_get_mod_name_by_mod_id(mod_id);
    if (name) {
        // Centres the name in a 40-character rule: "np" gets 19 '=' on each side.
        const int width = 40, n = int(strlen(name)), pad = (width - n) / 2;
        printf("%s%s%s\n", std::string(size_t(pad), '=').c_str(), name,
               std::string(size_t(width - pad - n), '=').c_str());
    }
    printf("\r  Function  Status  Details             \n");
    for (uint8_t i = 0; i < count; ++i) {
        const mts_diag_result &r = rows[i];
        printf("\r  %-10s", r.function);
        const char *level = mts_get_diag_level_name(r.level);
        if (level)
            printf("%-8s", level);
        // Details are printed only for rows whose level is not 0 ("Ok").
        if (r.level != 0)
            printf("%s     \n", r.details);
        else
            printf("\n");
    }
    return 0;
}

int mts_diag_recv_cb(const uint8_t *event, uint16_t len)
{
    mts_msg_head head;
    if (!mts_event_split(event, len, &head, __func__))
        return 0;
    // The body is copied before the lock is taken, so the time spent holding the lock covers only
    // handling and printing.
    auto data = std::make_unique<mts_diag_data>();
    data->mod_id = head.module_id;
    data->body.assign(event + sizeof head, event + sizeof head + head.body_len);

    std::lock_guard<std::mutex> g(mts_out_mutex());
    // An event for "all" is dropped; it returns 0 like every other failure in this handler, so the
    // dispatcher never sees an error.
    if (data->mod_id == MTS_MOD_ALL) {
        printf("mts_err: [%s][%d][ERROR]should not be here\n", __func__, __LINE__);
        return 0;
    }
    const mts_mod_ops *ops = mts_get_dev_by_mod_id(data->mod_id);
    if (!ops) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return 0;
    }
    const char *name = mts_get_mod_name_by_mod_id(data->mod_id);
    if (name)
        fprintf(mts_diag_out(), "\n========================= %s diag info ==========================\n", name);
    else
        fprintf(mts_diag_out(), "\n========================= diag info ==========================\n");
    // A module without a diag_data_cb counts as success. Result rows are printed only when
    // result_num is nonzero after the call.
    int ret = ops->diag_data_cb ? ops->diag_data_cb(data.get()) : 0;
    if (ret != 0) {
        printf("mts_err: [%s][%d]ret= %d \n", __func__, __LINE__, ret);
        return 0;
    }
    if (data->result_num != 0) {
        ret = qyts_result_display(data->mod_id, data->result.data(), data->result_num);
        if (ret != 0)
            printf("mts_err: [%s][%d]ret= %d \n", __func__, __LINE__, ret);
    }
    fflush(mts_diag_out());
    return 0;
}

// Reads four bytes in host byte order from any alignment.
static uint32_t rd32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

int qyts_stat_result_display(uint32_t, const uint8_t *body, uint32_t len)
{
    const std::string rule = "\r" + std::string(122, '=') + "\n";
    printf("%s", rule.c_str());
    printf("\rmod_id    phy_port    peer_mod_id        rx_pkt        tx_pkt        rx_err        tx_err"
           "        rxdrop        txdrop\n");
    printf("%s", rule.c_str());
    // Each row is MTS_STAT_ROW_LEN bytes; trailing bytes that do not make a whole row are not
    // shown.
    uint16_t rows = uint16_t(len / MTS_STAT_ROW_LEN);
    for (uint16_t i = 0; i < rows; ++i) {
        const uint8_t *r = body + size_t(i) * MTS_STAT_ROW_LEN;
        // Row layout as printed: 0 module id, 4 peer module id, 8 port, then the six counters at
        // 12, 16, 40, 44, 48 and 52. Bytes 20 to 39 are not shown.
        const char *mod = mts_get_mod_name_by_mod_id(rd32(r));
        const char *peer = mts_get_mod_name_by_mod_id(rd32(r + 4));
        // A row with an unknown module id stops the table, and the closing rule is not printed.
        if (!mod || !peer) {
            printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
            return -1;
        }
        printf("\r%-8s    ", mod);
        printf("%-8d    ", int(rd32(r + 8)));
        printf("%-8s          ", peer);
        for (size_t off : {12u, 16u, 40u, 44u, 48u})
            printf("%-10u    ", rd32(r + off));
        printf("%-10u\n", rd32(r + 52));
    }
    printf("%s", rule.c_str());
    return 0;
}

int mts_stat_recv_cb(const uint8_t *event, uint16_t len)
{
    mts_msg_head head;
    if (!mts_event_split(event, len, &head, __func__))
        return 0;
    // Stat output always goes to stdout, not to the diag file.
    std::vector<uint8_t> body(event + sizeof head, event + sizeof head + head.body_len);
    std::lock_guard<std::mutex> g(mts_out_mutex());
    qyts_stat_result_display(head.module_id, body.data(), uint32_t(body.size()));
    fflush(stdout);
    return 0;
}

int qytool_recv_cb(const uint8_t *data, uint16_t len)
{
    if (!data || len < 4) {
        printf("mts_info:[%s][%d]invalid pointer\n", __func__, __LINE__);
        return -1;
    }
    // The first four bytes are the event code; codes above 100 return -1, and codes up to 100
    // without a case are ignored and return 0.
    uint32_t op = rd32(data);
    if (op > 100) {
        printf("invalid opt %d\n", int(op));
        return -1;
    }
    switch (op) {
    case QYTOOL_EV_DIAG: mts_diag_recv_cb(data, len); break;
    case QYTOOL_EV_STAT: mts_stat_recv_cb(data, len); break;
    case QYTOOL_EV_REGSDUMP: qytool_regsdump_recv(data, len); break;
    case QYTOOL_EV_FWUPDATE: mts_fwupdate_recv_cb(data, len); break;
    case QYTOOL_EV_FPUT: mts_fput_recv_cb(data, len); break;
    case QYTOOL_EV_FPUT_FS: mts_fput_fs_recv_cb(data, len); break;
    case QYTOOL_EV_FLASH: mts_fput_flash_recv_cb(data, len); break;
    default: break;
    }
    return 0;
}

// ---- info files ----------------------------------------------------------

static int mkdir_if_missing(const char *path)
{
    struct stat st;
    // Any existing path counts here, whatever its type; qytool_mkdirs checks the final path
    // itself. EEXIST also covers the path appearing between the stat and the mkdir.
    if (stat(path, &st) == 0)
        return 0;
    if (mkdir(path, 0755) == 0 || errno == EEXIST)
        return 0;
    printf("log_get_err: [%s][%d] mkdir '%s' failed!\n", "qytool_mkdirs", __LINE__, path);
    return 1;
}

int qytool_mkdirs(const char *path)
{
    char buf[128];
    if (!path || !*path)
        return 1;
    // A longer path would be created cut short and then reported as made.
    if (strlen(path) >= sizeof buf) {
        printf("log_get_err: [%s][%d] mkdir '%s' failed!\n", __func__, __LINE__, path);
        return 1;
    }
    snprintf(buf, sizeof buf, "%s", path);
    // The scan starts after the first character so that the leading '/' of an absolute path is
    // never made as an empty name. For "/a/b/c" it makes "/a", then "/a/b", then "/a/b/c" after
    // the loop.
    for (char *p = buf + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = '\0';
        int ret = mkdir_if_missing(buf);
        *p = '/';
        if (ret)
            return 1;
    }
    if (mkdir_if_missing(buf))
        return 1;
    struct stat st;
    if (stat(buf, &st) != 0) {
        printf("log_get_err: [%s][%d] can not get info of '%s'!\n", __func__, __LINE__, buf);
        return 1;
    }
    // A final path that exists but is not a directory counts as failure.
    return S_ISDIR(st.st_mode) ? 0 : 1;
}

FILE *qytool_info_file_fopen(const char *dir, const char *file_name)
{
    if (qytool_mkdirs(dir) != 0) {
        printf("mts_err: [%s][%d]Failed to create dir '%s' !\n", __func__, __LINE__, dir ? dir : "");
        return nullptr;
    }
    char full[128];
    // For example, dir "/var/log/qy" gives "/var/log/qy/diag_info.log", and the whole path must be
    // under 128 bytes.
    int n = snprintf(full, sizeof full, "%s/%s", dir, file_name);
    if (n < 0 || size_t(n) >= sizeof full) {
        printf("mts_err: [%s][%d]snprintf error, create full path '%s/%s' failed!\n", __func__, __LINE__, dir,
               file_name);
        return nullptr;
    }
    // Written as root: a planted link must not redirect the file.
    int fd = open(full, O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    // With O_APPEND and "a+", every write goes to the end and existing contents are kept.
    FILE *fp = fd >= 0 ? fdopen(fd, "a+") : nullptr;
    if (!fp) {
        if (fd >= 0)
            close(fd);
        printf("mts_err: [%s][%d]Can not open file '%s'.\n", __func__, __LINE__, full);
        return nullptr;
    }
    return fp;
}

void qytool_debug_info_header(FILE *fp, const char *title)
{
    FILE *out = fp ? fp : stdout;
    char when[32];
    time_t now = time(nullptr);
    struct tm tm_now;
    int ret;
    // The timestamp is added only when time, localtime_r and strftime all succeed; otherwise the
    // header carries just the title.
    if (now != time_t(-1) && localtime_r(&now, &tm_now) &&
        strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm_now) > 0)
        ret = fprintf(out, "\n======================== %s debug info %s ========================\n", title, when);
    else
        ret = fprintf(out, "\n======================== %s debug info ========================\n", title);
    if (ret < 0)
        printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
}

void qytool_info_file_fclose(FILE *fp)
{
    if (fp && fclose(fp) != 0)
        printf("mts_err: [%s][%d]fclose failed!\n", __func__, __LINE__);
}

int hexdump_print_type_uint32(uint32_t mod_id, const uint8_t *data, uint32_t len, uint64_t base,
                              uint64_t offset)
{
    FILE *out = store_file ? store_file : stdout;
    const char *name = mts_get_mod_name_by_mod_id(mod_id);
    if (name && fprintf(out, "*****REGSDUMP MODULE [%s]*****\n", name) < 0) {
        printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
        return -1;
    }
    // One line per whole 4-byte word, with its address truncated to 32 bits. For example, base
    // 0x1000, offset 0x20 and i=4 give 0x00001024. One to three trailing bytes are skipped, and
    // null data prints only the module line.
    for (uint32_t i = 0; data && i + 4 <= len; i += 4) {
        if (fprintf(out, "0x%08x: 0x%08x\n", uint32_t(base + offset + i), rd32(data + i)) < 0) {
            printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
            return -1;
        }
    }
    return 0;
}
