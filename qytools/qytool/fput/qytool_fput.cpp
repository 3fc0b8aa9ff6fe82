// fput: a local file into a flash partition (the card erases the range on
// the setup request, takes the data chunks after its "ready" event and
// answers the check with its own byte sum) or into the card's file system
// (handshake with the MD5 text, chunks, end request with the byte sum).
#include "qytool_fput.h"

#include "qytool_cmds.h"
#include "qytool_fw_log.h"
#include "qytool_fw_pkg.h"
#include "qytool_msg.h"
#include "qytool_mts.h"

#include "qy_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#define MTS_ERR(fmt, ...) printf("mts_err: [%s][%d]" fmt, __func__, __LINE__, ##__VA_ARGS__)
#define MTS_INFO(fmt, ...) printf("mts_info:[%s][%d]" fmt, __func__, __LINE__, ##__VA_ARGS__)

// Bytes read from the front of a bl1 file for the image check before anything is sent.
#define FPUT_BL1_CHECK_LEN 0x10000u
// Ticks of the 5-second silence timer after which a transfer counts as lost.
#define FPUT_SILENT_TICKS 12

// Shared by both commands and the receive handlers: ctx must be set before any event is accepted,
// and mtd, addr, size, crc and fs_size carry the request between the main and receive threads.
fput_info_rec fput_info;

// Rows name a partition, its mtd number, start address and erase length; lookup is by exact name
// and the first match wins.
const fput_part_cfg fput_info_taln[FPUT_TALN_ROWS] = {
    {"board_cfg0", 1, 0x220000, 0x80000},       {"board_cfg1", 3, 0x220000, 0x80000},
    {"ras_cfg0", 1, 0x2a0000, 0x10000},         {"ras_cfg1", 1, 0x2a0000, 0x10000},
    {"ddr_cfg0", 1, 0x2b0000, 0x100000},        {"ddr_cfg1", 3, 0x2b0000, 0x100000},
    {"opensbi0", 1, 0xf0000, 0x100000},         {"opensbi1", 3, 0xf0000, 0x100000},
    {"oprom0", 1, 0x460000, 0x460000},          {"oprom1", 3, 0x460000, 0x460000},
    {"pcie_serdes0", 1, 0x1f0000, 0x20000},     {"pcie_serdes1", 3, 0x1f0000, 0x20000},
    {"startup_flag0", 1, 0x210000, 0x10000},    {"startup_flag1", 3, 0x210000, 0x10000},
    {"seg0_version1", 0, 0x20000, 0x2fe0000},   {"seg1_version2", 1, 0x0, 0x3000000},
    {"seg2_0_specspara", 2, 0x0, 0x200000},     {"seg2_1_rdma", 2, 0x280000, 0x280000},
    {"seg2_specsparav2", 2, 0x0, 0x500000},     {"seg3_rawwritelog", 3, 0x0, 0x100000},
    {"seg4_rvlog", 4, 0x0, 0x1a00000},          {"before_bl1", 0, 0x0, 0x10000},
    {"bl1_ver_token", 0, 0x0, 0x20000},         {"ver_token", 0, 0x0, 0x1000},
    {"bl1", 0, 0x10000, 0x10000},               {"scp0", 1, 0x10000, 0xe0000},
    {"scp1", 3, 0x10000, 0xe0000},              {"uimage0", 2, 0x0, 0x1e00000},
    {"uimage1", 4, 0x0, 0x1e00000},             {"uboot0", 1, 0x8c0000, 0x200000},
    {"uboot1", 3, 0x8c0000, 0x200000},          {"taln_log", 7, 0x0, 0x17a0000},
};

// Used by mts_fput_part_find for every OS type other than Taln; all rows but four sit in partition
// 0.
const fput_part_cfg fput_info_rumo[FPUT_RUMO_ROWS] = {
    {"board_cfg0", 0, 0x260000, 0x80000},       {"board_cfg1", 0, 0x3520000, 0x80000},
    {"ras_cfg0", 0, 0x2e0000, 0x10000},         {"ras_cfg1", 0, 0x35a0000, 0x10000},
    {"pcie_serdes0", 1, 0x230000, 0x20000},     {"pcie_serdes1", 3, 0x34f0000, 0x20000},
    {"startup_flag0", 1, 0x250000, 0x10000},    {"startup_flag1", 3, 0x3520000, 0x10000},
    {"zephyr0", 0, 0x900000, 0x600000},         {"zephyr1", 0, 0x3bc0000, 0x600000},
    {"oprom0", 0, 0x4a0000, 0x460000},          {"oprom1", 0, 0x3760000, 0x460000},
    {"seg0_version1", 0, 0x20000, 0x2fe0000},   {"seg1_version2", 0, 0x3000000, 0x3000000},
    {"seg2_specsparav2", 0, 0x6000000, 0x500000}, {"seg2_0_specspara", 0, 0x6000000, 0x200000},
    {"seg2_1_rdma", 0, 0x6280000, 0x280000},    {"before_bl1", 0, 0x0, 0x10000},
    {"bl1_ver_token", 0, 0x0, 0x20000},         {"ver_token", 0, 0x0, 0x1000},
    {"bl1", 0, 0x10000, 0x10000},               {"scp0", 0, 0x50000, 0xe0000},
    {"scp1", 0, 0x3310000, 0xe0000},            {"littlefs0", 0, 0xf00000, 0x2400000},
    {"littlefs1", 0, 0x41c0000, 0x2400000},     {"seg3_rawwritelog", 0, 0x6500000, 0x100000},
    {"seg4_rvlog", 0, 0x6600000, 0x1a00000},
};

// The file's bytes, read once before the card is touched and kept until the
// process ends: what is sent is what was checked. Never destroyed, so the
// process may end while a receive thread is between two chunks.
static std::vector<uint8_t> &g_fput_data = *new std::vector<uint8_t>;
// Held by each sender for its whole chunk loop and by fput_finish, so the end of the process waits
// for a sender to stop and release the data.
static std::mutex &g_fput_data_lock = *new std::mutex;
// Set while the host itself sends data chunks: the card is not asked
// anything then, so its silence means nothing.
static std::atomic<bool> g_fput_sending{false};

// Called, if set, with the exit status while fput_finish holds the data lock.
void (*fput_exit_hook)(int status);

// Runs on the main thread at the end: a sender on the receive thread stops
// at its next chunk once the end is asked for, and lets go of the data.
static void fput_finish(int status)
{
    std::lock_guard<std::mutex> g(g_fput_data_lock);
    if (fput_exit_hook)
        fput_exit_hook(status);
    fflush(stdout);
    fw_log_close();
    qytool_release_fd_lock();
}

[[noreturn]] void fput_exit(int status)
{
    // Registered on every call before the end is asked for, so every path that ends the command
    // gets the same cleanup.
    qytool_finisher_set(fput_finish);
    qytool_end(status);
}

[[noreturn]] void fput_usage_exit(const char *usage)
{
    // Usage goes to stderr; if that write fails the error is noted on stdout. The status is always
    // 1.
    int ret = fprintf(stderr, "%s", usage);
    if (ret < 0)
        printf("err ret %d\n", ret);
    fput_exit(1);
}

[[noreturn]] static void fput_exit_bad_args(void)
{
    fput_usage_exit("qytool: bad command line argument(s)\n"
                    "for example: qytool fput enp1s0f2 board_cfg0/board_cfg1 board_cfg.bin\n"
                    "for example: qytool fput enp1s0f2 scp_0/scp_1 scp_ramfw_with_fip.bin\n"
                    "For more information run qytool -h\n");
}

// Returns a pointer into the static table, or nullptr when no row has the name.
const fput_part_cfg *mts_fput_part_find(const char *name, uint16_t os_type)
{
    const fput_part_cfg *rows = os_type == QY_OS_TALN ? fput_info_taln : fput_info_rumo;
    size_t n = os_type == QY_OS_TALN ? FPUT_TALN_ROWS : FPUT_RUMO_ROWS;
    for (size_t i = 0; i < n; ++i)
        if (strcmp(rows[i].name, name) == 0)
            return &rows[i];
    return nullptr;
}

// -1 for a null or empty word, 1 when it holds a slash (taken as a card path), 0 otherwise (taken
// as a partition name).
int mts_is_filename(const char *word)
{
    if (!word || !*word)
        return -1;
    return strchr(word, '/') ? 1 : 0;
}

// Builds one tools message: a head counted as 16 bytes of payload, then the body, so a 24-byte
// body gives a payload of 40. answer's capacity is *answer_size, which shrinks to the reply length
// when that is smaller.
int mts_fput_ioctl_send(uint32_t type, const void *body, uint16_t body_len, void *answer, uint16_t *answer_size)
{
    // Checked in 32 bits so body_len + 16 cannot wrap the 16-bit payload length.
    if (uint32_t(body_len) + 16 > 0xffffu) {
        MTS_INFO("invalid pointer\n");
        return -1;
    }
    uint16_t payload_len = uint16_t(body_len + 16);
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(payload_len));
    if (!msg) {
        MTS_INFO("invalid pointer\n");
        return -1;
    }
    // Zeroed before the check and the field fills, so unset fields go out as 0.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN + payload_len);
    mts_ioctl_para_chk(msg.get());
    msg->module = JVQY_TOOLS_MODULE;
    mts_msg_head head = {type, mts_pub_info_mod_id_get(), 0, payload_len};
    memcpy(msg->payload, &head, sizeof head);
    if (body_len)
        memcpy(msg->payload + sizeof head, body, body_len);
    msg->payload_len = payload_len;
    msg->reply = answer;
    msg->reply_len = *answer_size;
    int ret = jvqy_tools_send_msg(fput_info.ctx, msg.get());
    if (ret != 0) {
        MTS_ERR("****ret = %d ****\n", ret);
        return -1;
    }
    if (msg->reply_len < *answer_size)
        *answer_size = msg->reply_len;
    return 0;
}

// A scratch answer buffer is dropped after the send: only the status is returned, and the card's
// real answer comes as an event.
int mts_fput_ioctl_send_async(uint32_t type, const void *body, uint16_t body_len)
{
    std::vector<uint8_t> answer(FPUT_ANSWER_LEN);
    uint16_t size = FPUT_ANSWER_LEN;
    return mts_fput_ioctl_send(type, body, body_len, answer.data(), &size);
}

// Opens a regular file for reading; -1 after the message.
static FILE *fput_open(const char *path, struct stat *st, const char *fn)
{
    // The e mode letter is the glibc close-on-exec flag, so programs started by this process do
    // not inherit the descriptor.
    FILE *f = fopen(path, "rbe");
    if (!f) {
        printf("mts_err: [%s][%d]fopen err%s", fn, __LINE__, path);
        return nullptr;
    }
    // Only a regular file whose size fits 32 bits is accepted; callers store the size as uint32_t.
    if (fstat(fileno(f), st) != 0 || !S_ISREG(st->st_mode) || uint64_t(st->st_size) > UINT32_MAX) {
        printf("mts_err: [%s][%d]fstat %s failed", fn, __LINE__, path);
        printf("mts_err: [%s][%d]err_handle\n", fn, __LINE__);
        fclose(f);
        return nullptr;
    }
    return f;
}

int mts_read_file_size(const char *path, uint32_t *size)
{
    struct stat st;
    FILE *f = fput_open(path, &st, __func__);
    if (!f)
        return -1;
    *size = uint32_t(st.st_size);
    if (fclose(f) != 0) {
        MTS_ERR("Error in closing the file.\n");
        return -1;
    }
    return 0;
}

int mts_file_read(const char *path, std::vector<uint8_t> *out)
{
    struct stat st;
    FILE *f = fput_open(path, &st, __func__);
    if (!f)
        return -1;
    // Sized from fstat; an empty file gives an empty vector and success, while a short read fails.
    out->assign(size_t(st.st_size), 0);
    if (!out->empty() && fread(out->data(), 1, out->size(), f) != out->size()) {
        MTS_ERR("fread failed\n");
        MTS_ERR("err_handle\n");
        fclose(f);
        return -1;
    }
    if (fclose(f) != 0) {
        MTS_ERR("Error in closing the file.\n");
        return -1;
    }
    return 0;
}

const char *mts_split_filename(const char *path)
{
    // A path ending in a slash gives an empty name.
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// md5sum runs with an argument vector, "--" before the name: a name that
// starts with "-" stays a file name. Only a clean digest line is taken.
int mts_compute_md5(const char *file, char *text, size_t text_len)
{
    const char *argv[] = {"md5sum", "--", file, nullptr};
    std::string out;
    int ret = qyp_run_program(argv, &out);
    if (ret != 0) {
        MTS_ERR("md5sum failed, ret %d\n", ret);
        return -1;
    }
    // md5sum prints 32 hex digits, a space and the name, so at least 34 bytes with a space at
    // index 32 are required; the caller's buffer must hold 32 digits and the NUL.
    if (out.size() < 34 || out[32] != ' ' || text_len < 33) {
        MTS_ERR("fgets failed");
        return -1;
    }
    // Only lowercase hex digits are taken, as md5sum prints them.
    for (size_t i = 0; i < 32; ++i)
        if (!isxdigit(static_cast<unsigned char>(out[i])) || isupper(static_cast<unsigned char>(out[i]))) {
            MTS_ERR("fgets failed");
            return -1;
        }
    memcpy(text, out.data(), 32);
    text[32] = '\0';
    return 0;
}

// Adds each byte to *sum, wrapping at 2^32; only the low 16 bits of len are used, so 0x12345 sums
// 0x2345 bytes.
void qy_fput_crc_chk(const uint8_t *bytes, uint32_t len, uint32_t *sum)
{
    uint32_t s = *sum;
    for (uint32_t i = 0; i < (len & 0xffffu); ++i)
        s += bytes[i];
    *sum = s;
}

void printProgressBar(uint32_t left, uint32_t total, uint64_t start_ns)
{
    // Example: total 4000 with 2000 left gives 50% and 25 of 50 marks. A total of 0 shows 100%,
    // and 100% ends the line.
    int p = total ? int(uint64_t(total - left) * 100 / total) : 100;
    int w = p * 50 / 100;
    uint64_t secs = (qyp_now_ns() - start_ns) / 1000000000u;
    printf("\r[%.*s%*s] %d%% | Elapsed Time: %02d:%02d\r", w,
           "==================================================", 50 - w, "", p, int(secs / 60), int(secs % 60));
    if (p == 100)
        printf("\n");
    if (fflush(stdout) != 0)
        MTS_ERR(" error fflush failed\n");
}

uint8_t fput_chunk_flag(uint32_t index, uint32_t remaining)
{
    // Index 0 always gives 1, even for a one-chunk file; later a remainder under FPUT_CHUNK_MAX
    // gives 4 and anything else 2.
    if (index == 0)
        return 1;
    return remaining <= FPUT_CHUNK_MAX - 1 ? 4 : 2;
}

uint16_t fput_next_seq(void)
{
    // Counts from 1 and wraps to 0 after 65535; the atomic keeps the count right across threads.
    static std::atomic<uint16_t> seq{0};
    return uint16_t(seq.fetch_add(1) + 1);
}

static void fput_chunk_pause(void)
{
    // Taln cards get 5 ms between chunks, every other type 10 ms.
    qyp_sleep_us(qytool_qy_os_type_get() == QY_OS_TALN ? 5000 : 10000);
}

// Sends the data in chunks of at most 2000 bytes; `send` builds and sends one.
template <typename Send>
static int fput_send_chunks(const std::vector<uint8_t> &data, Send send)
{
    // send gets the chunk index, its bytes, its length, its offset and the bytes left before it;
    // its first non-zero result stops the loop. Example: 4500 bytes in chunks of 2000 go as 2000,
    // 2000 and 500 at offsets 0, 2000 and 4000.
    uint32_t size = uint32_t(data.size());
    uint32_t remaining = size;
    uint64_t start = qyp_now_ns();
    // Marks the sending period for the silence timer and clears it on every return, early ones
    // included.
    struct sending_mark {
        sending_mark() { g_fput_sending.store(true); }
        ~sending_mark() { g_fput_sending.store(false); }
    } mark;
    for (uint32_t i = 0; remaining != 0; ++i) {
        // The command has already been given up: nothing more is sent.
        if (qytool_end_requested())
            return -1;
        uint32_t n = remaining < FPUT_CHUNK_MAX ? remaining : FPUT_CHUNK_MAX;
        int ret = send(i, data.data() + (size - remaining), n, size - remaining, remaining);
        if (ret != 0)
            return ret;
        // Drawn before remaining drops, so the first chunk shows 0%; the call after the loop shows
        // 100%.
        printProgressBar(remaining, size, start);
        remaining -= n;
        fput_chunk_pause();
    }
    printProgressBar(0, size, start);
    return 0;
}

static uint32_t byte_sum(const std::vector<uint8_t> &data)
{
    uint32_t sum = 0;
    // Summed in FPUT_CHUNK_MAX steps because qy_fput_crc_chk uses only the low 16 bits of its
    // length.
    for (size_t off = 0; off < data.size(); off += FPUT_CHUNK_MAX)
        qy_fput_crc_chk(data.data() + off, uint32_t(std::min<size_t>(FPUT_CHUNK_MAX, data.size() - off)), &sum);
    return sum;
}

// ---- silence -------------------------------------------------------------

static std::atomic<uint32_t> g_silent_ticks;
// Receive count seen at the last tick; g_silent_ticks counts ticks in a row with no change.
static std::atomic<uint32_t> g_silent_seen_rx;

// Silence counts only while the command waits for the card: while the host
// sends its chunks the card has nothing to say.
static void fput_silence(uint64_t)
{
    // A changed receive count or an active send resets the count. Example: at 5 s per tick, the
    // twelfth quiet tick in a row ends the process with 1 after about 60 s.
    uint32_t rx = gt_chl_txrx_stat.rx.load();
    if (g_silent_seen_rx.exchange(rx) != rx || g_fput_sending.load()) {
        g_silent_ticks.store(0);
        return;
    }
    if (g_silent_ticks.fetch_add(1) + 1 >= FPUT_SILENT_TICKS) {
        MTS_ERR("no answer from the card for %d s, the transfer is lost\n", FPUT_SILENT_TICKS * 5);
        fput_exit(1);
    }
}

void fput_watch_silence(void)
{
    // Taken before the callback is registered, so the first tick compares against the current
    // count.
    g_silent_seen_rx.store(gt_chl_txrx_stat.rx.load());
    qytool_regiser_silence_cb(fput_silence, 0);
}

// Checks that a command is running and that the head and its declared body length fit the event;
// bytes after the declared body are ignored. The head's module_id is handed back, and the callers
// use it as the subcommand.
bool fput_event_split(const uint8_t *event, uint16_t len, uint32_t *module_id, const uint8_t **body,
                      uint16_t *body_len, const char *fn)
{
    // An event of a put or flash command that this process is not running
    // (a stray or late card event) has no command to answer: it is dropped.
    if (!fput_info.ctx) {
        printf("mts_err: [%s][%d]no file put or flash command is running, event dropped\n", fn, __LINE__);
        return false;
    }
    mts_msg_head head;
    if (!event || len < sizeof head) {
        printf("mts_err: [%s][%d]invalid event len %u\n", fn, __LINE__, unsigned(len));
        return false;
    }
    memcpy(&head, event, sizeof head);
    // len minus the head size cannot underflow after the check above.
    if (head.body_len > len - sizeof head) {
        printf("mts_err: [%s][%d]event body of %u bytes, %u arrived\n", fn, __LINE__, unsigned(head.body_len),
               unsigned(len - sizeof head));
        return false;
    }
    *module_id = head.module_id;
    *body = event + sizeof head;
    *body_len = head.body_len;
    return true;
}

// ---- flash mode ----------------------------------------------------------

static const fput_part_cfg *mts_fput_rawdata_arg_parse(qytool_cmd_ctx *ctx)
{
    // Exactly two words: the partition name and the local file.
    if (ctx->argc != 2)
        fput_exit_bad_args();
    const char *file = ctx->argv[1];
    size_t len = strlen(file);
    if (len >= FPUT_NAME_LEN) {
        MTS_ERR("invalid input lenth %ld max lenth is %d\n", long(len), FPUT_NAME_LEN - 1);
        fput_exit_bad_args();
    }
    memcpy(fput_info.file, file, len + 1);
    // Not null in this flow, since mts_fput_mode_parse already found the same name.
    const fput_part_cfg *row = mts_fput_part_find(ctx->argv[0], qytool_qy_os_type_get());
    // A bl1 image has its first 0x10000 bytes checked by fw_fip_chk before anything is sent; a
    // file that fails ends with the usage text.
    if (strcmp(ctx->argv[0], "bl1") == 0) {
        std::vector<uint8_t> head(FPUT_BL1_CHECK_LEN);
        fw_file_info f_info{};
        f_info.fseek_offset = 0;
        f_info.r_size = FPUT_BL1_CHECK_LEN;
        f_info.name = fput_info.file;
        f_info.buf = head.data();
        if (qytool_fread(&f_info) != 0 || fw_fip_chk(&f_info) != 0) {
            MTS_ERR("invalid bl1_file type\n");
            fput_exit_bad_args();
        }
    }
    return row;
}

// Everything that can be known before the card erases: the file is read, its
// size fits the partition and is not 0.
static int mts_setup_risc_flash(const fput_part_cfg *row)
{
    std::vector<uint8_t> data;
    if (mts_file_read(fput_info.file, &data) != 0) {
        MTS_ERR("failed to read %s, ret=%d\n", fput_info.file, -1);
        return -1;
    }
    uint32_t size = uint32_t(data.size());
    // Example: a 0x90000-byte board_cfg0 file exceeds its 0x80000 erase length and is refused.
    if (size > row->erase_len) {
        MTS_INFO("File size: %u is large than erase_len %u \n", size, row->erase_len);
        return -1;
    }
    if (size == 0) {
        MTS_ERR("File size is 0\n");
        return -1;
    }
    MTS_INFO(" mtd%d addr 0x%x size 0x%x \n", int(row->mtd), row->addr, size);
    fput_info.mtd = row->mtd;
    fput_info.addr = row->addr;
    fput_info.size = size;
    {
        // Stored under the lock because the receive thread sends these bytes once the card reports
        // it is ready.
        std::lock_guard<std::mutex> g(g_fput_data_lock);
        g_fput_data = std::move(data);
    }
    MTS_INFO("cmd =%d addr=0x%4x size=%d \n", int(FLASH_SUB_SETUP), row->addr, int(size));
    // The setup request names the range and file size with no body; the card answers with an
    // event.
    flash_req_head req = {FLASH_SUB_SETUP, row->mtd, row->addr, size, 0, 0};
    if (mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FLASH, &req, sizeof req) != 0)
        return -1;
    MTS_INFO("after \n");
    return 0;
}

static int mts_fput_to_flash(const fput_part_cfg *row)
{
    if (mts_setup_risc_flash(row) != 0) {
        MTS_INFO("fail to erase\n");
        return -1;
    }
    return 0;
}

int mts_data_put_to_flash(const uint8_t *data, uint32_t n, uint32_t mtd, uint32_t addr)
{
    std::vector<uint8_t> body(sizeof(flash_req_head) + n);
    // Each chunk gets a fresh sequence number, and both length fields carry the chunk length.
    flash_req_head h = {FLASH_SUB_DATA, mtd, addr, n, fput_next_seq(), uint16_t(n)};
    memcpy(body.data(), &h, sizeof h);
    memcpy(body.data() + sizeof h, data, n);
    return mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FLASH, body.data(), uint16_t(body.size()));
}

static int mts_send_bin_to_risc(void)
{
    // Runs on the receive thread and holds the lock for the whole transfer, so fput_finish waits
    // until sending stops.
    std::lock_guard<std::mutex> g(g_fput_data_lock);
    if (g_fput_data.empty()) {
        MTS_ERR("File size is 0\n");
        return -2;
    }
    uint32_t mtd = fput_info.mtd, addr = fput_info.addr;
    int ret = fput_send_chunks(g_fput_data, [&](uint32_t, const uint8_t *p, uint32_t n, uint32_t sent, uint32_t) {
        // Each chunk goes to the partition address plus its offset.
        int r = mts_data_put_to_flash(p, n, mtd, addr + sent);
        if (r != 0)
            MTS_ERR(" put_to_flash ret=%d addr = 0x%x\n", r, addr + sent);
        return r;
    });
    // The sum is stored only after every chunk went out; the check request sends it later.
    if (ret == 0)
        fput_info.crc.store(byte_sum(g_fput_data));
    return ret;
}

int mts_check_fput_result(uint32_t sum)
{
    uint8_t body[sizeof(flash_req_head) + 4];
    flash_req_head h = {FLASH_SUB_CHECK, fput_info.mtd, fput_info.addr, fput_info.size, 0, 4};
    memcpy(body, &h, sizeof h);
    // The host sum goes as a 4-byte body after the header.
    memcpy(body + sizeof h, &sum, 4);
    int ret = mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FLASH, body, sizeof body);
    if (ret != 0) {
        MTS_ERR("failed ret =%d\n", ret);
        return -1;
    }
    return 0;
}

int mts_fput_recv_cb(const uint8_t *event, uint16_t len)
{
    uint32_t module_id;
    const uint8_t *body;
    uint16_t body_len;
    if (!fput_event_split(event, len, &module_id, &body, &body_len, __func__) || body_len < 2)
        return 0;
    // body[0] is the event kind and body[1] its status; kind 1 drives the transfer, kind 2 carries
    // the check answer, and other combinations are ignored.
    uint8_t kind = body[0], status = body[1];
    MTS_INFO("data_len%d cmd%d \n", int(len), int(kind));
    if (kind == 1 && status == 1) {
        int ret = mts_send_bin_to_risc();
        if (ret != 0) {
            MTS_ERR(" fput send bin failed! %d \n", ret);
            fput_exit(1);
        }
    } else if (kind == 1 && status == 3) {
        int ret = mts_check_fput_result(fput_info.crc.load());
        if (ret != 0) {
            MTS_ERR(" fput check failed! %d \n", ret);
            fput_exit(1);
        }
    } else if (kind == 1 && (status == 2 || status == 4)) {
        MTS_ERR(" fput failed! \n");
        fput_exit(1);
    } else if (kind == 2) {
        // The check answer needs 20 bytes; the words at offsets 12 and 16 are compared, equal
        // ending with 0 and different with 255.
        if (body_len < 20) {
            MTS_ERR("check answer of %u bytes\n", unsigned(body_len));
            fput_exit(1);
        }
        uint32_t org, cur;
        memcpy(&org, body + 12, 4);
        memcpy(&cur, body + 16, 4);
        if (org == cur)
            fput_exit(0);
        MTS_ERR(" fput failed! orgcrc=%x curcrc=%x\n", org, cur);
        fput_exit(255);
    }
    return 0;
}

// ---- file-system mode ----------------------------------------------------

// The path fits both the handshake and the data step, the local file (the
// path's base name) is read and its size is at least 2, before any request.
static int mts_fput_fs_prepare(const char *path)
{
    size_t plen = strlen(path);
    // -1 for an empty or too long path, -2 above FPUT_FS_PATH_MAX.
    if (plen == 0 || plen >= FPUT_FS_PATH_LEN) {
        MTS_INFO(" filename %s should less than 512byte\n", path);
        return -1;
    }
    if (plen > FPUT_FS_PATH_MAX) {
        MTS_ERR("The file name %s exceeds 256 characters.\n", path);
        return -2;
    }
    // The local file is the base name of the card path, read from the working directory; a path
    // ending in a slash has no name and fails.
    const char *local = mts_split_filename(path);
    std::vector<uint8_t> data;
    if (!*local || mts_file_read(local, &data) != 0) {
        MTS_ERR("failed to read %s, ret=%d\n", local, -1);
        return -1;
    }
    // A file of 0 or 1 byte returns -2.
    if (data.size() <= 1) {
        MTS_ERR("File size was wrong %d\n", int(data.size()));
        return -2;
    }
    fput_info.fs_size.store(uint32_t(data.size()));
    // The sum goes into the end request, which the receive thread sends as
    // soon as the card has every chunk: it is known before the first one.
    fput_info.crc.store(byte_sum(data));
    std::lock_guard<std::mutex> g(g_fput_data_lock);
    g_fput_data = std::move(data);
    return 0;
}

// Size, MD5 text of the local file and card path go in one synchronous request;
// mts_fput_fs_prepare must have run first for the size and the path length.
int mts_fput_fs_shake_hand(const char *path)
{
    fs_handshake hs;
    memset(&hs, 0, sizeof hs);
    hs.subcmd = FS_SUB_SHAKE;
    hs.size = fput_info.fs_size.load();
    if (mts_compute_md5(mts_split_filename(path), hs.md5, sizeof hs.md5) != 0) {
        MTS_INFO("mts_compute_md5 failed\n");
        return -1;
    }
    memcpy(hs.path, path, strlen(path) + 1);
    uint8_t answer[FPUT_FS_SHAKE_ANSWER_LEN] = {};
    uint16_t size = sizeof answer;
    int ret = mts_fput_ioctl_send(FPUT_REQ_TYPE_FS, &hs, sizeof hs, answer, &size);
    if (ret != 0)
        return ret;
    // The answer must reach 20 bytes; the word at offset 16 is the authorisation, and 0 stops the
    // transfer.
    if (size < 20) {
        MTS_ERR("handshake answer of %u bytes\n", unsigned(size));
        return -1;
    }
    memcpy(&fput_info.auth, answer + 16, 4);
    if (fput_info.auth == 0) {
        MTS_INFO("ahthcentificate failed refuse to sent file \n");
        return -1;
    }
    return 0;
}

int mts_fput_fs_sent(void)
{
    std::lock_guard<std::mutex> g(g_fput_data_lock);
    // Runs on the calling thread while answers come as events; each chunk header carries the
    // fput_chunk_flag value, the index cut to 16 bits and the length.
    return fput_send_chunks(g_fput_data, [](uint32_t i, const uint8_t *p, uint32_t n, uint32_t, uint32_t left) {
        std::vector<uint8_t> body(sizeof(xfer_chunk_head) + n);
        xfer_chunk_head h = {FS_SUB_DATA, fput_chunk_flag(i, left), {0, 0, 0}, uint16_t(i), uint16_t(n)};
        memcpy(body.data(), &h, sizeof h);
        memcpy(body.data() + sizeof h, p, n);
        int r = mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FS, body.data(), uint16_t(body.size()));
        if (r != 0)
            MTS_ERR(" tx by bar chan err\n");
        return r;
    });
}

int mts_fput_end_req_sent_sync(void)
{
    // 21 words with only the first four set: subcommand, 1, the host sum and the file size.
    uint32_t body[21] = {FS_SUB_END, 1, fput_info.crc.load(), fput_info.fs_size.load()};
    return mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FS, body, sizeof body);
}

static int mts_fput_to_fs(qytool_cmd_ctx *ctx)
{
    const char *path = ctx->argv[0];
    // Prepare, handshake and send run in order on the calling thread; a failure before sending
    // returns its code and nothing more goes to the card.
    int ret = mts_fput_fs_prepare(path);
    if (ret == 0)
        ret = mts_fput_fs_shake_hand(path);
    if (ret != 0) {
        MTS_ERR(" fput shake_hand failed! %d \n", ret);
        return ret;
    }
    return mts_fput_fs_sent();
}

int mts_fput_fs_recv_cb(const uint8_t *event, uint16_t len)
{
    uint32_t sub;
    const uint8_t *body;
    uint16_t body_len;
    if (!fput_event_split(event, len, &sub, &body, &body_len, __func__))
        return 0;
    if (sub == FS_SUB_DATA) {
        if (body_len < 1)
            return 0;
        uint8_t status = body[0];
        // Status 2, 4 or 6 ends with 1, status 5 sends the end request, and any other status is
        // left alone.
        if (status == 2 || status == 4 || status == 6) {
            MTS_ERR("fput fs failed %u\n", unsigned(status));
            fput_exit(1);
        }
        if (status == 5 && mts_fput_end_req_sent_sync() != 0) {
            MTS_ERR("failed ret =%d\n", -1);
            fput_exit(1);
        }
    } else if (sub == FS_SUB_END) {
        // An end answer of 4 bytes or fewer fails, showing its first byte; otherwise at least 12
        // bytes are needed and the third word must equal the host sum for status 0.
        if (body_len <= 4) {
            MTS_ERR("fput fs failed ! status %u\n", unsigned(body_len ? body[0] : 0));
            fput_exit(1);
        }
        uint32_t w[3] = {};
        memcpy(w, body, std::min<size_t>(body_len, sizeof w));
        if (body_len < 12 || w[2] != fput_info.crc.load()) {
            MTS_INFO("fput fs failed ! resp_len=%u subcmd%u check_type%u crc%x  origin crc %x\n",
                     unsigned(body_len), w[0], w[1], w[2], fput_info.crc.load());
            fput_exit(1);
        }
        fput_exit(0);
    }
    return 0;
}

// ---- the command ---------------------------------------------------------

static int mts_fput_mode_parse(qytool_cmd_ctx *ctx, int *mode)
{
    fput_info.ctx = ctx;
    // The request type is flash for both modes.
    fput_info.cmd = FPUT_REQ_TYPE_FLASH;
    if (ctx->argc < 1)
        fput_exit_bad_args();
    const char *w = ctx->argv[0];
    // A word with a slash selects file-system mode, a known partition name selects flash mode, and
    // anything else returns -1.
    int kind = mts_is_filename(w);
    if (kind == 1) {
        *mode = 2;
        return 0;
    }
    if (kind == 0 && mts_fput_part_find(w, qytool_qy_os_type_get())) {
        *mode = 1;
        return 0;
    }
    MTS_INFO("unknown type name: %s.\n", w);
    return -1;
}

int mts_do_fput(qytool_cmd_ctx *ctx)
{
    int mode = 0;
    int ret = mts_fput_mode_parse(ctx, &mode);
    // In flash mode this returns once the setup request is sent; the rest runs from card events.
    if (ret == 0 && mode == 1) {
        const fput_part_cfg *row = mts_fput_rawdata_arg_parse(ctx);
        ret = mts_fput_to_flash(row);
    } else if (ret == 0) {
        ret = mts_fput_to_fs(ctx);
    }
    if (ret != 0)
        MTS_ERR("failed ret %d.\n", ret);
    return ret;
}

int qyts_do_fput(qytool_cmd_ctx *ctx)
{
    // Started before any request so the finisher has a log to close.
    fw_log_init(nullptr);
    // The card's answers come as events: the process waits for them past
    // the shell, and gives up when the card falls silent.
    fput_watch_silence();
    if (mts_do_fput(ctx) != 0)
        fput_exit(1);
    return 0;
}
