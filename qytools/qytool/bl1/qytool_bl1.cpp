/*
 * Runs the BL1 update as a state machine with two threads sharing one state. bl1_main is the
 * command's loop: every 5 ms it runs the table's handler for the current state, moving through
 * argument checks, the handshake, the flash read request, the image send and the finish.
 * bl1_recv_cb handles the card's messages: read-back chunks, which are saved to a /tmp copy and
 * compared with the new image, and the OCM and flash reports. Those messages move the state
 * through bl1_card_set. bl1_state_mu orders both sides, and bl1_step_done keeps a state set by a
 * card message from being overwritten by the step that was running meanwhile.
 */
#include "qytool_bl1.h"

#include "qy_platform.h"
#include "qytool_bar_chan.h"
#include "qytool_cmds.h"
#include "qytool_fput.h"
#include "qytool_fw_log.h"
#include "qytool_fw_pkg.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared update state; state is written under bl1_state_mu and read without it through
// bl1_fsm_get.
struct bl1_info_t {
    // The handshake answer's second word cut to a byte; the refusal value 2 never gets here
    // because it fails the update.
    uint8_t shakehands;
    // Set to 1 when a read-back chunk with flag 1 starts a new copy.
    std::atomic<uint8_t> saving;
    // Counts OCM CRC mismatches that led to a resend: mismatches one to three resend, storing 1, 2
    // and 3, and the fourth finds 3 and fails the update.
    std::atomic<uint8_t> ocm_retry;
    std::atomic<uint32_t> state;
    // Size of the new image file, 1..BL1_MAX_SIZE once argument parsing has passed.
    uint32_t input_size;
    // Byte sum of the new image's FIP region (from offset 0 to the header's offset plus size),
    // sent in the handshake.
    uint32_t input_crc;
    // Set by bl1_init; argv[0] names the image file or the version word.
    qytool_cmd_ctx *ctx;
};
bl1_info_t bl1_info;

// The new image's FIP region: what the flash copy is compared with.
std::vector<uint8_t> g_input_region;

// Per-device paths /tmp/<dev>_bl1.log and /tmp/<dev>_bl1.bin passed through qyp_path; the copy's
// path is empty when the name does not fit.
std::string bl1_logpath, bl1_global_path;
// A null pointer sends logging to stdout or stderr; bl1_exit swaps the pointer out so that later
// calls fall back to those streams.
std::atomic<FILE *> bl1_log_fp{nullptr};
// The read-back copy; written only by the poll thread, removed at the end.
int bl1_flh_fd = -1;

// State changes of the two threads: a card message handled while the command's
// thread waits for its own step to return wins over that step's "wait".
std::mutex bl1_state_mu;
// Counts the state changes made by card messages; bl1_step_done compares it with a count taken
// before a step.
uint32_t bl1_card_moves;
// When the card's last message arrived (virtual or real clock).
std::atomic<uint64_t> bl1_card_seen_ns{0};
// How long the command waits for the card in state 23 with nothing arriving.
constexpr unsigned kBl1CardSilenceS = 60;

// The format attribute makes the compiler check the variadic arguments against fmt, as it does for
// printf.
void bl1_log(bool err, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void bl1_log(bool err, const char *fmt, ...)
{
    FILE *fp = bl1_log_fp.load();
    // Logs to the log file when one is open, otherwise errors to stderr and information to stdout.
    FILE *out = fp ? fp : err ? stderr : stdout;
    va_list ap;
    va_start(ap, fmt);
    int ret = vfprintf(out, fmt, ap);
    va_end(ap);
    if (ret < 0)
        printf("fprintf err");
    fw_fflush(fp);
}

#define BL1_INFO(fmt, ...) bl1_log(false, "%s[bl1][info]%s %d " fmt, fw_get_cur_time().c_str(), __func__, __LINE__, ##__VA_ARGS__)
#define BL1_ERR(fmt, ...) bl1_log(true, "%s[bl1][err] %s %d " fmt, fw_get_cur_time().c_str(), __func__, __LINE__, ##__VA_ARGS__)

uint32_t le32(const uint8_t *p) { return qytool_convertToLittleEndian(p); }
// Stores v least significant byte first: 0x12345678 becomes 78 56 34 12.
void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Opens a file of ours in /tmp without following links: an existing regular
// file for appending, else a new one, created exclusively with mode 0600.
FILE *open_tmp_log(const std::string &path)
{
    // First tries an existing file without creating one; O_NOFOLLOW makes the open fail when the
    // last path component is a symbolic link.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Rejects anything that opened but is not a regular file, such as a FIFO or a device.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // On success fp owns fd; on failure fd is closed here so it does not leak.
    FILE *fp = fdopen(fd, "a");
    if (!fp)
        ::close(fd);
    return fp;
}

// For example, device word 0000:01:00.0 with bl1.log gives /tmp/0000:01:00.0_bl1.log before
// qyp_path; it returns an empty string when snprintf fails or would truncate at 256 bytes.
std::string tmp_path(const char *dev, const char *what)
{
    char buf[256];
    int n = snprintf(buf, sizeof buf, "/%s/%s_%s", "tmp", dev, what);
    if (n < 0 || n >= int(sizeof buf))
        return "";
    return qyp_path(buf);
}

// With a null ctx the previous bl1_logpath is reused; if the open fails, logging goes to stdout
// and stderr.
void bl1_log_init(qytool_cmd_ctx *ctx)
{
    if (ctx) {
        bl1_logpath = tmp_path(ctx->dev, "bl1.log");
        // A device word too long for the per-device name falls back to a shared log path.
        if (bl1_logpath.empty()) {
            printf("logpath create failed");
            bl1_logpath = qyp_path("/tmp/bl1.log");
        }
    }
    FILE *fp = open_tmp_log(bl1_logpath);
    if (!fp)
        printf("fopen err! try to open bl1_log_fp err !\n");
    bl1_log_fp.store(fp);
    BL1_INFO("Compilation Date: %s Time %s\n", __DATE__, __TIME__);
}

// Prints usage to stderr, releases the fd lock and exits with status 1; it never returns.
[[noreturn]] void bl1_exit_bad_args(void)
{
    int ret = fprintf(stderr, "qytool: bad command line argument(s)\nfor example: qytool bl1 bdf bl1_with_fip.bin\n"
                              "For more information run qytool -h\n");
    if (ret < 0)
        printf("err ret %d\n", ret);
    qytool_release_fd_lock();
    exit(1);
}

// The command's thread moves on from its own step only when no card message
// moved the state meanwhile.
void bl1_step_done(uint32_t from, uint32_t moves_before, uint32_t to)
{
    std::lock_guard<std::mutex> g(bl1_state_mu);
    // Both conditions are needed: the state is still the step's own and no card message was
    // counted since the snapshot.
    if (bl1_info.state.load() == from && bl1_card_moves == moves_before)
        bl1_info.state.store(to);
}
uint32_t bl1_moves(void)
{
    std::lock_guard<std::mutex> g(bl1_state_mu);
    return bl1_card_moves;
}
// Every call counts as a move, even one that stores the state already held.
void bl1_card_set(uint32_t state)
{
    std::lock_guard<std::mutex> g(bl1_state_mu);
    // A failed update stays failed whatever the card says afterwards.
    if (bl1_info.state.load() == BL1_FINI_FAIL)
        return;
    // The count and the state change together under the lock, so a bl1_step_done in progress sees
    // either both or neither.
    bl1_card_moves++;
    bl1_info.state.store(state);
}

// State 23 waits for the card's messages; a card that falls silent there
// ends the update as failed instead of keeping the command waiting for ever.
// *since: when this wait began (0: not waiting).
void bl1_wait_watch(uint32_t state, uint64_t *since)
{
    // Leaving state 23 clears the start, so the next wait gets a fresh 60 s.
    if (state != BL1_WAIT) {
        *since = 0;
        return;
    }
    uint64_t now = qyp_now_ns();
    if (*since == 0)
        *since = now;
    uint64_t last = std::max(*since, bl1_card_seen_ns.load());
    if (now - last <= uint64_t(kBl1CardSilenceS) * 1000000000u)
        return;
    BL1_ERR("no answer from the card for %u s, the BL1 update is stopped\n", kBl1CardSilenceS);
    printf("no answer from the card for %u s, the BL1 update is stopped\n", kBl1CardSilenceS);
    // Once FINI_FAIL is stored, bl1_card_set ignores later card messages, and the next tick runs
    // the finisher.
    bl1_card_set(BL1_FINI_FAIL);
}

// One request of the table; the answer's first word must be `good`.
int bl1_request(uint32_t subcmd, uint32_t size, uint32_t crc, uint16_t len_sent, uint8_t *ans, uint16_t ans_len,
                uint32_t good, uint32_t *first)
{
    uint8_t req[144] = {};
    put32(req, subcmd);
    put32(req + 8, BL1_FLASH_ADDR);
    put32(req + 12, size);
    put32(req + 16, crc);
    // Zeroing ans makes a short or missing answer read as zeros instead of bytes from an earlier
    // call.
    memset(ans, 0, ans_len);
    // got goes in as the buffer's capacity and is compared afterwards as the answer's length.
    uint16_t got = ans_len;
    int ret = bl1_bc_send_sync(req, len_sent, ans, &got);
    *first = le32(ans);
    if (ret == 0 && (got < 8 || *first != good))
        return -1;
    return ret;
}

// Takes exactly one word. The version word leads to VER_REQ; anything else is taken as the image
// path and must pass the size and FIP checks to reach SHAKE_HANDS, or the state becomes FINI_FAIL.
// A wrong word count exits through bl1_exit_bad_args.
void bl1_arg_parse(void)
{
    qytool_cmd_ctx *ctx = bl1_info.ctx;
    // A null argv[0] is replaced by an empty string so the log call and the checks never get a
    // null pointer.
    const char *word = ctx->argc > 0 && ctx->argv[0] ? ctx->argv[0] : "";
    BL1_INFO("arc =%d.argp[0] %s \n", ctx->argc, word);
    if (ctx->argc != 1 || word[0] == '\0') {
        BL1_ERR("invalid para %s\n", word);
        bl1_exit_bad_args();
    }
    if (!strcmp(word, "-v") || !strcmp(word, "--version") || !strcmp(word, "version")) {
        bl1_fsm_set(BL1_VER_REQ);
        return;
    }
    struct stat st;
    if (stat(word, &st) != 0) {
        BL1_ERR(" read File was failed ret %d\n", -1);
        bl1_fsm_set(BL1_FINI_FAIL);
        return;
    }
    // The bound is inclusive: 0x10000 bytes is accepted and 0x10001 is rejected.
    if (st.st_size < 1 || st.st_size > BL1_MAX_SIZE) {
        BL1_ERR("File size was wrong %d\n", int(st.st_size));
        bl1_fsm_set(BL1_FINI_FAIL);
        return;
    }
    bl1_info.input_size = uint32_t(st.st_size);
    // bl1_fip_chk adds to the sum instead of setting it, so it must start at zero.
    bl1_info.input_crc = 0;
    // Also fills g_input_region, which the read-back comparison uses later.
    int ret = bl1_bin_check(word, &bl1_info.input_crc, &g_input_region);
    if (ret != 0) {
        BL1_ERR("BL1 chk failed invalid bl1 bin file %d.\n", ret);
        bl1_fsm_set(BL1_FINI_FAIL);
        return;
    }
    bl1_fsm_set(BL1_SHAKE_HANDS);
}

// Sends subcommand 25 (size 96, all 144 bytes) and expects 0x99; answer bytes 4..115 are read as a
// FIP header. Its serial prints as low byte, next byte, high 16 bits: 0x00120301 gives " 1. 3.
// 12".
void bl1_do_ver_req(void)
{
    uint8_t ans[116];
    uint32_t first;
    int ret = bl1_request(25, 96, 0, 144, ans, sizeof ans, 0x99, &first);
    fip_head h{};
    if (ret != 0 || !fip_head_read(ans + 4, sizeof ans - 4, &h)) {
        // Nothing is printed from an answer that did not come.
        BL1_ERR("ver req send failed ret%d!\n", ret);
        printf("ver req send failed ret%d!\n", ret);
        bl1_fsm_set(BL1_FINI_FAIL);
        return;
    }
    // A header reaching past BL1_MAX_SIZE only brings a warning; the version is still printed.
    if (h.offset + h.size > BL1_MAX_SIZE)
        printf("mts_err: [%s][%d] bl1 fip head is invalid fip offset%lu size%lu  \n", __func__, __LINE__,
               (unsigned long)h.offset, (unsigned long)h.size);
    if (printf("==================================\n") < 0 ||
        printf("BL1 version : %2x.%2x.%4x\n", h.serial & 0xff, (h.serial >> 8) & 0xff, h.serial >> 16) < 0 ||
        printf("==================================\n") < 0)
        BL1_ERR("fprintf error!\n");
    // The finisher exits with 0 for FINI_VER and prints nothing more.
    bl1_fsm_set(BL1_FINI_VER);
}

// Sends subcommand 16 with the image's size and CRC in a 20-byte request and expects 0x90, trying
// at most three times. The answer's second word is the card's verdict: 2 refuses and fails the
// update, and any other value is kept before the move to READ_FLH.
void bl1_shake_hands_sent(void)
{
    BL1_ERR("bl1_info.input_crc 0x%x input size %u\n", bl1_info.input_crc, bl1_info.input_size);
    uint8_t ans[72];
    uint32_t first = 0;
    int ret = -1;
    // The loop ends by the break on success or by the return after the third failure.
    for (unsigned fails = 0; fails < 3;) {
        uint32_t size = bl1_info.input_size < BL1_MAX_SIZE ? bl1_info.input_size : BL1_MAX_SIZE;
        ret = bl1_request(16, size, bl1_info.input_crc, BL1_REQ_LEN, ans, sizeof ans, 0x90, &first);
        if (ret == 0)
            break;
        ++fails;
        BL1_ERR("The BL1 shake hands retry %u times failed; ret %d resp.subcmd%x\n", fails, ret, first);
        if (fails == 3) {
            BL1_ERR("The BL1 shake hands retry %u times failed; ret %d\n", fails, ret);
            bl1_fsm_set(BL1_FINI_FAIL);
            return;
        }
    }
    uint32_t verdict = le32(ans + 4);
    if (verdict == 2) {
        BL1_ERR("risc refuse to update\n");
        bl1_fsm_set(BL1_FINI_FAIL);
        return;
    }
    bl1_info.shakehands = uint8_t(verdict);
    BL1_INFO(" bl1_info.shakehands = %u \n", bl1_info.shakehands);
    qyp_sleep_us(10000);
    bl1_fsm_set(BL1_READ_FLH);
}

// Subcommand 17 asks the card to read BL1_MAX_SIZE bytes of flash; its 0x91 answer only
// acknowledges, and the data arrives later as chunks in bl1_recv_cb.
void bl1_read_from_flh_req(void)
{
    uint8_t ans[68];
    uint32_t first = 0;
    // The snapshot is taken before the first request, so chunks handled during the retries still
    // keep the state they set.
    uint32_t moves = bl1_moves();
    for (unsigned fails = 0; fails < 3;) {
        int ret = bl1_request(17, BL1_MAX_SIZE, 0, BL1_REQ_LEN, ans, sizeof ans, 0x91, &first);
        if (ret == 0) {
            bl1_step_done(BL1_READ_FLH, moves, BL1_WAIT);
            return;
        }
        ++fails;
        BL1_ERR("bl1_read_from_flh_req failed! retry %u times ; ret %d resp.subcmd%x\n", fails, ret, first);
        if (fails == 3)
            BL1_ERR("read flh cmd retry %u times failed; ret %d\n", fails, ret);
    }
    bl1_fsm_set(BL1_FINI_FAIL);
}

// Reads the whole file and sends it in chunks of at most 2000 bytes, each with a 12-byte header:
// BL1_SEND_BIN at byte 0, the flag at 4, the 16-bit index at 8 and the length at 10. Each chunk
// must be answered with 0x92. Returns 0, -6 when the file cannot be read in full, the transport's
// error, or -1.
int bl1_sync_send_bin(const char *file)
{
    BL1_INFO("f_info.name %s\n", file);
    std::vector<uint8_t> image(bl1_info.input_size, 0);
    fw_file_info fi{};
    fi.name = file;
    fi.r_size = bl1_info.input_size;
    fi.buf = image.data();
    int ret = qytool_fread(&fi);
    if (ret != 0 || fi.r_size != bl1_info.input_size) {
        BL1_ERR(" qytool_fread error ret %d \n", ret);
        return -6;
    }
    uint32_t size = bl1_info.input_size;
    // Rounds up: 4500 bytes gives 4499/2000+1 = 3 chunks of 2000, 2000 and 500; input_size is at
    // least 1, so size-1 does not wrap.
    uint32_t blks = (size - 1) / BL1_CHUNK_MAX + 1;
    BL1_INFO("blks= %d left_len=%d\n", int(blks), int(size % BL1_CHUNK_MAX));
    uint64_t start = qyp_now_ns();
    uint8_t msg[BL1_XFER_HEAD + BL1_CHUNK_MAX];
    uint8_t ans[136];
    uint32_t left = size;
    for (uint32_t i = 0; i < blks; ++i) {
        uint32_t n = left < BL1_CHUNK_MAX ? left : BL1_CHUNK_MAX;
        memset(msg, 0, BL1_XFER_HEAD);
        put32(msg, BL1_SEND_BIN);
        // The flag is chosen from the index and the bytes left before this chunk is taken off.
        msg[4] = bl1_chunk_flag(i, left);
        msg[8] = uint8_t(i);
        msg[9] = uint8_t(i >> 8);
        msg[10] = uint8_t(n);
        msg[11] = uint8_t(n >> 8);
        // size-left is the count already sent, so for the third chunk of 4500 bytes it is 4000.
        memcpy(msg + BL1_XFER_HEAD, image.data() + (size - left), n);
        memset(ans, 0, sizeof ans);
        uint16_t got = sizeof ans;
        ret = bl1_bc_send_sync(msg, uint16_t(BL1_XFER_HEAD + n), ans, &got);
        if (ret != 0 || got < 4 || le32(ans) != 0x92) {
            BL1_ERR("send failed ret%d!\n", ret);
            return ret != 0 ? ret : -1;
        }
        printProgressBar(left, size, start);
        left -= n;
        qyp_sleep_us(2000);
    }
    // The last call with 0 left draws the bar as complete.
    printProgressBar(0, size, start);
    return 0;
}

// Each of up to three attempts rereads the file and restarts from chunk 0. Success moves to WAIT
// for the card's reports, unless a report has already moved the state since the single snapshot
// taken before the attempts.
void bl1_sync_send_bin_proc(void)
{
    const char *file = bl1_info.ctx->argv[0];
    uint32_t moves = bl1_moves();
    int ret = 0;
    for (unsigned tries = 1; tries <= 3; ++tries) {
        BL1_INFO("bl1_info.ctx->argp[0] %s\n", file);
        ret = bl1_sync_send_bin(file);
        if (ret == 0) {
            bl1_step_done(BL1_SEND_BIN, moves, BL1_WAIT);
            return;
        }
        BL1_ERR("The BL1 send failed; retry %u ret %d\n", tries, ret);
    }
    BL1_ERR("The BL1 send retry %u times failed; ret %d\n", 3u, ret);
    bl1_fsm_set(BL1_FINI_FAIL);
}

// Resets the descriptor to -1 even when close fails, so a second call does nothing.
void bl1_close_copy(void)
{
    if (bl1_flh_fd >= 0 && ::close(bl1_flh_fd) != 0)
        BL1_ERR("Error in closing the file.\n");
    bl1_flh_fd = -1;
}

// Removes whatever is at the copy's path and creates it again with mode 0600. When the path is
// empty or the open fails, bl1_flh_fd stays -1, and the next chunk's write check fails the update.
void bl1_flash_saving_init(void)
{
    bl1_global_path = bl1_info.ctx ? tmp_path(bl1_info.ctx->dev, "bl1.bin") : "";
    if (bl1_global_path.empty())
        BL1_ERR("bl1path create failed\n");
    BL1_ERR("bl1path%s\n", bl1_global_path.c_str());
    struct stat st;
    // lstat also finds a dangling link, which stat would miss.
    if (lstat(bl1_global_path.c_str(), &st) == 0) {
        BL1_INFO("bl1path was not empty try to remove it %s\n", bl1_global_path.c_str());
        // A link is removed itself, never what it points to.
        if (unlink(bl1_global_path.c_str()) != 0)
            BL1_ERR("File '%s' delete failed.\n", bl1_global_path.c_str());
    }
    qyp_sleep_us(5000);
    if (bl1_global_path.empty())
        return;
    bl1_flh_fd = ::open(bl1_global_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (bl1_flh_fd < 0)
        BL1_ERR("fopen err! try to open bl1_flh_fp err !\n");
}

// Handles one read-back chunk, laid out like the send chunks. Flag 1 starts a new copy, every
// valid chunk is appended, and flag 4 closes the copy and compares its FIP region with the new
// image's. A malformed chunk or a failed write sets FINI_FAIL.
void bl1_read_flh_recv(const uint8_t *p, uint16_t len)
{
    // The chunk's length may claim no more than arrived, nor a chunk's worth.
    uint32_t n = len >= BL1_XFER_HEAD ? uint32_t(p[10] | p[11] << 8) : 0;
    bool failed = len < BL1_XFER_HEAD || n > uint32_t(len) - BL1_XFER_HEAD || n > BL1_CHUNK_MAX;
    uint8_t flag = len > 4 ? p[4] : 0;
    if (failed)
        BL1_ERR("read-back chunk of %u bytes claims %u\n", unsigned(len), n);
    // A flag of 1 arriving again discards the chunks saved so far and starts the copy afresh.
    if (!failed && flag == 1) {
        bl1_info.saving.store(1);
        bl1_close_copy();
        bl1_flash_saving_init();
    }
    // A chunk that arrives before any flag-1 chunk finds no open file and fails the update.
    if (!failed && bl1_flh_fd < 0) {
        BL1_ERR("the file wasn't opened");
        failed = true;
    }
    if (!failed && ::write(bl1_flh_fd, p + BL1_XFER_HEAD, n) != ssize_t(n)) {
        BL1_ERR("Failed to write data to file");
        bl1_close_copy();
        failed = true;
    }
    if (failed) {
        BL1_ERR("BL1 saving from flash failed.\n");
        bl1_card_set(BL1_FINI_FAIL);
        return;
    }
    if (flag != 4)
        return;
    bl1_close_copy();
    uint32_t sum = 0;
    std::vector<uint8_t> region;
    // Only the region is compared; the copy's sum is not used.
    int ret = bl1_bin_check(bl1_global_path.c_str(), &sum, &region);
    if (ret != 0)
        BL1_ERR("The BL1 in flash was damaged; a forced update of BL1 is required. ret %d\n", ret);
    // The same image only when the FIP regions agree byte for byte.
    if (ret == 0 && region == g_input_region) {
        BL1_INFO("They're the same;there's no need to updateBL1!\n");
        printf("[====They're the same;there's no need to updateBL1!]\n");
        bl1_card_set(BL1_FINI_OK);
    } else {
        BL1_INFO("There are new changes; an update to BL1 is required\n");
        // A damaged copy also leads here, so the image is sent in full; bl1_card_set keeps the
        // pending READ_FLH step from replacing this with WAIT.
        bl1_card_set(BL1_SEND_BIN);
    }
}

// Subcommand 19 carries the OCM CRCs (current at 4, source at 8): a match changes nothing and a
// mismatch resends or fails. The other report carries erase, write and read words at 4, 8 and 12
// and 16-bit values at 16..21; all zero means success.
void bl1_sts_report_recv(const uint8_t *p, uint16_t len)
{
    uint32_t sub = le32(p);
    if (sub == 19) {
        // A short report changes no state, but bl1_recv_cb has already counted it as hearing from
        // the card.
        if (len < 12) {
            BL1_ERR("OCM report of %u bytes is short\n", unsigned(len));
            return;
        }
        uint32_t cur = le32(p + 4), src = le32(p + 8);
        BL1_INFO("ocm cur crc%x src crc%x\n", cur, src);
        if (cur == src) {
            BL1_INFO("ocm chk ok\n");
            return;
        }
        uint8_t n = bl1_info.ocm_retry.load();
        if (n <= 2) {
            bl1_info.ocm_retry.store(uint8_t(n + 1));
            BL1_ERR("The ocm crc check failed try resend bl1 %u time\n", unsigned(n + 1));
            bl1_card_set(BL1_SEND_BIN);
        } else {
            BL1_ERR("try resend bl1 %u time\n", unsigned(n));
            bl1_card_set(BL1_FINI_FAIL);
        }
        return;
    }
    if (len < 22) {
        BL1_ERR("flash report of %u bytes is short\n", unsigned(len));
        return;
    }
    uint32_t es = le32(p + 4), ws = le32(p + 8), rs = le32(p + 12);
    // The three 16-bit values are read least significant byte first.
    uint16_t ev = uint16_t(p[16] | p[17] << 8), wv = uint16_t(p[18] | p[19] << 8), rv = uint16_t(p[20] | p[21] << 8);
    BL1_INFO(" BL1 flh report subcmd=%d \n", int(sub));
    BL1_INFO("erase %u  %u \n", es, unsigned(ev));
    BL1_INFO("write %u  %u \n", ws, unsigned(wv));
    BL1_INFO("read  %u  %u \n", rs, unsigned(rv));
    if (es == 0 && ws == 0 && rs == 0 && ev == 0 && wv == 0 && rv == 0) {
        bl1_card_set(BL1_FINI_OK);
    } else {
        BL1_ERR("The BL1 update was failed!\n");
        bl1_card_set(BL1_FINI_FAIL);
    }
}

// The finisher for FINI_OK, FINI_FAIL and FINI_VER removes the read-back copy, prints the result,
// closes the log and unregisters the event through bl1_exit, then exits with 1 only for FINI_FAIL.
void bl1_send_fini_proc(void)
{
    // The state is read once, so the printed message and the exit status always agree.
    uint32_t state = bl1_fsm_get();
    struct stat st;
    // The path is empty when no read-back ran, for example after a version request.
    if (!bl1_global_path.empty() && lstat(bl1_global_path.c_str(), &st) == 0) {
        BL1_INFO("try to remove flash bl1  %s\n", bl1_global_path.c_str());
        if (unlink(bl1_global_path.c_str()) != 0)
            BL1_ERR("File '%s' delete failed.\n", bl1_global_path.c_str());
    }
    if (state == BL1_FINI_OK) {
        BL1_INFO("[====The BL1 update has successfully completed!=====]\n");
        printf("[====The BL1 update has successfully completed!====]\n");
    } else if (state == BL1_FINI_FAIL) {
        BL1_ERR("[====The BL1 update encountered an error.Please retry it one more time!====]\n");
        if (printf("[====The BL1 update encountered an error.Please retry it one more time!====]\n") < 0)
            BL1_ERR("fprintf error!\n");
    }
    fflush(stdout);
    bl1_exit();
    exit(state == BL1_FINI_FAIL ? 1 : 0);
}

// bl1_main runs the handler whose row matches the current state; BL1_WAIT has no row, so while
// waiting the loop only sleeps and checks for silence.
struct bl1_fsm_cfg {
    uint32_t state;
    void (*handler)(void);
};
const bl1_fsm_cfg bl1_fsm_cfg_tbl[] = {
    {BL1_ARG_PARSE, bl1_arg_parse},       {BL1_VER_REQ, bl1_do_ver_req},
    {BL1_SHAKE_HANDS, bl1_shake_hands_sent}, {BL1_READ_FLH, bl1_read_from_flh_req},
    {BL1_SEND_BIN, bl1_sync_send_bin_proc}, {BL1_FINI_OK, bl1_send_fini_proc},
    {BL1_FINI_FAIL, bl1_send_fini_proc},  {BL1_FINI_VER, bl1_send_fini_proc},
};

} // namespace

// Unlike bl1_card_set, this neither counts a move nor refuses to leave FINI_FAIL.
void bl1_fsm_set(uint32_t state)
{
    std::lock_guard<std::mutex> g(bl1_state_mu);
    bl1_info.state.store(state);
}
uint32_t bl1_fsm_get(void) { return bl1_info.state.load(); }

// A plain byte sum added to *sum, wrapping modulo 2^32: bytes 01 FF 10 add 0x110. The caller sets
// the starting value.
void bl1_crc_chk(const uint8_t *bytes, uint32_t len, uint32_t *sum)
{
    for (uint32_t i = 0; i < len; ++i)
        *sum += bytes[i];
}

uint8_t bl1_chunk_flag(uint32_t index, uint32_t left) { return fput_chunk_flag(index, left); }

// The header must name FIP_TOC_NAME. Its offset, size and end must each be at most 0xFFFE and fit
// within len, and the payload must fit at FIP_PAYLOAD_OFFSET. The payload's byte sum must equal
// the header's sum.
int bl1_fip_chk(const uint8_t *image, size_t len, uint32_t *sum, std::vector<uint8_t> *region)
{
    fip_head h{};
    bool have = fip_head_read(image, len, &h);
    // This logs before the checks, so a header that could not be read shows its zeroed fields.
    BL1_INFO(" addr%lx size0x%lx \n", (unsigned long)h.offset, (unsigned long)h.size);
    if (!have || h.name != FIP_TOC_NAME) {
        BL1_ERR("it is not a FIP file %x\n", h.name);
        return -1;
    }
    uint64_t end = h.offset + h.size;
    if (h.size == 0 || h.size > 0xFFFE || h.offset > 0xFFFE || uint32_t(end) > 0xFFFE || end > len ||
        FIP_PAYLOAD_OFFSET + h.size > len) {
        BL1_ERR("INVALID FIP file size %ld. \n", long(h.size));
        return -1;
    }
    uint32_t payload = 0;
    bl1_crc_chk(image + FIP_PAYLOAD_OFFSET, uint32_t(h.size), &payload);
    BL1_ERR(" crc_no_fip %x orgcrc%x \n", payload, h.sum);
    int ret = 0;
    // A mismatch does not return early: *sum and *region are still filled, and the caller sees -1.
    if (payload != h.sum) {
        BL1_ERR("The crc_no_fip  %x of BL1 is invalid. origin crc%x\n", payload, h.sum);
        ret = -1;
    }
    // The sum covers bytes 0..end, header included: offset 0x1000 with size 0x800 sums 0x1800
    // bytes, and the region holds the same 0x1800.
    bl1_crc_chk(image, uint32_t(end), sum);
    if (region)
        region->assign(image, image + end);
    BL1_INFO("BL1 version : %2x.%2x.%4x\n", h.serial & 0xff, (h.serial >> 8) & 0xff, h.serial >> 16);
    return ret;
}

// Returns -2 when the file is missing or its size is outside 1..0x10000, -6 when the read fails,
// and otherwise bl1_fip_chk's result.
int bl1_bin_check(const char *path, uint32_t *sum, std::vector<uint8_t> *region)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        BL1_ERR(" read File was failed ret %d\n", -1);
        return -2;
    }
    BL1_INFO(" read File bl1_path %s size %u\n", path, unsigned(st.st_size));
    if (st.st_size == 0 || st.st_size > BL1_MAX_SIZE) {
        BL1_ERR("File size was wrong %d\n", int(st.st_size));
        return -2;
    }
    std::vector<uint8_t> image(size_t(st.st_size), 0);
    fw_file_info fi{};
    fi.name = path;
    fi.r_size = uint32_t(st.st_size);
    fi.buf = image.data();
    int ret = qytool_fread(&fi);
    if (ret != 0) {
        BL1_ERR(" qytool_fread error ret %d \n", ret);
        return -6;
    }
    // Uses fi.r_size, the count of bytes actually read, which may be less than the size stat
    // reported.
    ret = bl1_fip_chk(image.data(), fi.r_size, sum, region);
    if (ret != 0)
        BL1_ERR(" fip chk error ret %d \n", ret);
    return ret;
}

int bl1_bc_send_sync(const void *payload, uint16_t len, void *answer, uint16_t *answer_size)
{
    return qytool_barch_send_sync_at(BL1_WINDOW_OFFSET, BL1_EVENT_ID, payload, len, answer, answer_size);
}

// Every message, short or of an unknown kind, resets the silence timer before any check.
// Subcommand 17 carries read-back chunks and 19 or 20 carries reports; the rest are ignored. It
// always returns 0 and never writes an answer.
int bl1_recv_cb(const void *payload, uint16_t len, void *, uint16_t *)
{
    const auto *p = static_cast<const uint8_t *>(payload);
    bl1_card_seen_ns.store(qyp_now_ns());
    if (!p || len < 4)
        return 0;
    uint32_t sub = le32(p);
    if (sub == 17)
        bl1_read_flh_recv(p, len);
    else if (sub == 19 || sub == 20)
        bl1_sts_report_recv(p, len);
    return 0;
}

// The log opens before the callback is registered, so a registration error is returned with the
// log still open and the state not yet set.
int bl1_init(qytool_cmd_ctx *ctx)
{
    bl1_info.ctx = ctx;
    bl1_log_init(ctx);
    BL1_INFO("---phy addr is -------%lx\n", (unsigned long)pDpuPciDev.bar_phys_addr);
    BL1_INFO("---virtual addr is ---0x%lx\n", (unsigned long)pDpuPciDev.BarVirtAddr);
    BL1_INFO("---bar len is --------%lx\n", (unsigned long)pDpuPciDev.bar_len);
    BL1_INFO("---verndor is --------%04x\n", pDpuPciDev.vendor_id);
    BL1_INFO("---devid is ----------%04x\n", pDpuPciDev.device_id);
    int ret = jvqy_bar_chan_msg_recv_register(BL1_EVENT_ID, bl1_recv_cb);
    if (ret != 0)
        return ret;
    jvqy_rx_poll_tick_set(1000);
    bl1_fsm_set(BL1_ARG_PARSE);
    return 0;
}

// The log pointer is taken away before closing, so later bl1_log calls fall back to stdout and
// stderr.
void bl1_exit(void)
{
    FILE *fp = bl1_log_fp.exchange(nullptr);
    if (fp && fclose(fp) != 0)
        printf("Error in closing the file.\n");
    jvqy_bar_chan_msg_recv_unregister(BL1_EVENT_ID);
}

// Returns only when initialization fails; otherwise the process ends inside a finisher's exit.
int bl1_main(qytool_cmd_ctx *ctx)
{
    int ret = bl1_init(ctx);
    if (ret != 0) {
        BL1_ERR("bl1 bl1_init failed\n");
        return ret;
    }
    uint64_t waiting_since = 0;
    for (;;) {
        // The watch runs before the state is read, so a silence failure is handled on the same
        // tick.
        bl1_wait_watch(bl1_fsm_get(), &waiting_since);
        uint32_t state = bl1_fsm_get();
        for (const auto &row : bl1_fsm_cfg_tbl)
            if (row.state == state) {
                row.handler();
                break;
            }
        qyp_sleep_us(5000);
    }
}

// Only a PCI address device word is accepted; any other kind exits with the usage message.
int qyts_do_bl1(qytool_cmd_ctx *ctx)
{
    if (ctx->dev_kind != QYTOOL_DEV_BDF)
        bl1_exit_bad_args();
    bl1_main(ctx);
    // Only a start failure returns: the update did not run.
    printf("[====The BL1 update encountered an error.Please retry it one more time!====]\n");
    exit(1);
}
