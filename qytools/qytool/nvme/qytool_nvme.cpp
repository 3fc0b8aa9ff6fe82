/*
 * Dispatches the nvme sub-commands by name through nvme_cmd and implements help and the register
 * commands. A single register is read or written with one hardware message, and only inside the
 * window. The whole window, or a range above 128 bytes, goes out as one register dump request
 * instead. That handler returns QYNVME_WAIT_DUMP, so qynvme_process_cmd returns rather than exits.
 * The card's data then arrives through qynvme_regsdump_cb, and the silence callback installs
 * qynvme_dump_finish and ends the process through qytool_end. g_dump_name keeps alive the name
 * that store_file_path points at for that whole wait.
 */
#include "qytool_nvme.h"

#include "qytool_mts.h"
#include "qytool_regs.h"
#include "qytool_regsdump.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

// Matched against argv[0] by qynvme_process_cmd; the first row with an equal name runs, so names
// must stay unique.
const qynvme_cmd_row nvme_cmd[QYNVME_CMD_ROWS] = {
    {"help", qynvme_process_help}, {"health", qynvme_process_health}, {"cnt", qynvme_process_cnt},
    {"mod", qynvme_process_mod},   {"reg", qynvme_process_reg},       {"cap", qynvme_process_datacap},
    {"rtt", qynvme_process_rtt},
};

namespace {

// The dump file's name lives as long as the process waits for the dump.
std::string g_dump_name;

// Prints a "Command | Info" table: the command column is padded to width (only 40 gives 40, any
// other width gives 50), and the separator has width dashes in that column and dashes after the
// bar.
void print_help_table(int width, int dashes, const char *const (*rows)[2], size_t n)
{
    // The format must be a literal per width because the padding is part of the format string, not
    // an argument.
    printf(width == 40 ? "%-40s| %s\n" : "%-50s| %s\n", "Command", "Info");
    std::string sep(size_t(width), '-'), tail(size_t(dashes), '-');
    printf(width == 40 ? "%-40s|-%s\n" : "%-50s|-%s\n", sep.c_str(), tail.c_str());
    for (size_t i = 0; i < n; ++i)
        printf(width == 40 ? "%-40s| %s\n" : "%-50s| %s\n", rows[i][0], rows[i][1]);
}

void qynvme_reg_help()
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> reg help", "print the reg function index and descriptions"},
        {"qytool nvme <device> reg read all", "read all register values into a file (takes time)"},
        {"qytool nvme <device> reg read <base_address>", "read the register at an address"},
        {"qytool nvme <device> reg read <base_address> <len>",
         "read len bytes of registers from an address; a len above 128 writes a file"},
        {"qytool nvme <device> reg write <base_address> <value>", "write the register at an address"},
    };
    printf("Register operations\n");
    printf("usage: reg [param]\n");
    printf("[param] supports the following:\n");
    // Width 50 fits the longest reg usage line; 29 dashes underline the Info column.
    print_help_table(50, 29, rows, sizeof rows / sizeof rows[0]);
}

// Accepts only 4-byte-aligned addresses in the half-open range [QYNVME_WIN_START, QYNVME_WIN_END),
// so the last register is at QYNVME_WIN_END - 4.
bool in_window(uint64_t addr) { return addr >= QYNVME_WIN_START && addr < QYNVME_WIN_END && (addr & 3u) == 0; }

// "%d-%02d-%02d_%02d-%02d-%02d-nvme-reg.txt" from the local time.
bool dump_file_name()
{
    // A failed time() or localtime_r leaves store_file_path untouched and the caller gives up
    // before sending any dump.
    time_t now = time(nullptr);
    struct tm tm_now;
    if (now == time_t(-1) || !localtime_r(&now, &tm_now))
        return false;
    char name[64];
    snprintf(name, sizeof name, "%d-%02d-%02d_%02d-%02d-%02d-nvme-reg.txt", tm_now.tm_year + 1900, tm_now.tm_mon + 1,
             tm_now.tm_mday, tm_now.tm_hour, tm_now.tm_min, tm_now.tm_sec);
    g_dump_name = name;
    // store_file_path borrows g_dump_name's buffer, which stays valid until the next call
    // reassigns the string.
    store_file_path = g_dump_name.c_str();
    return true;
}

int send_dump(qytool_cmd_ctx *ctx, uint32_t mode, uint64_t addr, uint32_t len)
{
    auto req = std::make_unique<regsdump_info>();
    // The body is zeroed so that bytes 4..7 and anything after byte 19 go out as zero.
    memset(req.get(), 0, sizeof *req);
    req->head.type = REGSDUMP_REQ_TYPE;
    req->head.module_id = QYNVME_MOD_ID;
    req->head.body_len = REGSDUMP_BODY_LEN;
    // Body layout: mode at byte 0 (0 for the whole window, 1 for a range), start address at byte
    // 8, byte length at byte 16.
    memcpy(req->body, &mode, 4);
    memcpy(req->body + 8, &addr, 8);
    memcpy(req->body + 16, &len, 4);
    // The silence callback is registered before sending so that it is in place when the card's
    // replies end.
    qytool_regiser_silence_cb(qynvme_resg_dump_silence_proc, 0);
    int ret = qytool_regsdump_msg_send(ctx, req.get());
    if (ret != 0) {
        printf("Failed to send register dump message, ret = %d.\n", ret);
        return 1;
    }
    // Not an error code: it tells qynvme_process_cmd to return and keep the process alive for the
    // dump events.
    return QYNVME_WAIT_DUMP;
}

} // namespace

// strtoull with base 16 also accepts a leading 0x; an out-of-range value sets ERANGE, so anything
// above 64 bits is rejected.
bool qynvme_parse_hex(const char *word, uint64_t *out)
{
    // Signs are refused because strtoull would otherwise negate the value and wrap it.
    if (!word || !*word || *word == '-' || *word == '+')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(word, &end, 16);
    if (errno != 0 || end == word || *end != '\0')
        return false;
    *out = v;
    return true;
}

// One whole register of the window into *value (0x1FFFFFFF when it could not
// be read); 0, or non-zero when the address lies outside or the read failed.
static int read_window_word(uint64_t addr, uint32_t *value)
{
    *value = QYNVME_BAD_VALUE;
    if (!in_window(addr)) {
        printf("error physical_addr!!!\n");
        return 1;
    }
    // The result of the message send is returned as is; *value keeps QYNVME_BAD_VALUE unless the
    // send fills it.
    return qytool_hwread_msg_send(g_cmd_context, QYNVME_MOD_ID, addr, value);
}

// Returns bits high_bit..low_bit of the register, shifted down. Example: value 0xABCD, high 7, low
// 4: keep 0xFF gives 0xCD, clearing below bit 4 gives 0xC0, and the shift gives 0xC.
uint32_t qynvme_read_reg(uint64_t addr, uint32_t high_bit, uint32_t low_bit)
{
    uint32_t value;
    // An address outside the window yields QYNVME_BAD_VALUE unmasked; a failed read inside the
    // window goes on to mask whatever value holds.
    if (read_window_word(addr, &value) != 0 && !in_window(addr))
        return QYNVME_BAD_VALUE;
    // Widened so that high bit 31 and low bit 0 need no shift by 32.
    uint64_t keep = high_bit >= 31 ? 0xFFFFFFFFull : ((1ull << (high_bit + 1)) - 1);
    uint64_t v = uint64_t(value) & keep;
    // A low bit above 31 leaves no bits of a 32-bit register, and a 64-bit shift by it would be
    // undefined.
    if (low_bit > 31)
        return 0;
    v &= ~((1ull << low_bit) - 1);
    return uint32_t(v >> low_bit);
}

int qynvme_write_reg(uint64_t addr, uint32_t value)
{
    if (!in_window(addr)) {
        printf("error physical_addr!!!\n");
        return 1;
    }
    return qytool_hwwrite_msg_send(g_cmd_context, QYNVME_MOD_ID, addr, &value);
}

// Mode 0 ignores address and length; the whole window is dumped.
int qynvme_reg_dump_all(qytool_cmd_ctx *ctx) { return send_dump(ctx, 0, 0, 0); }

int qynvme_reg_dump_range(qytool_cmd_ctx *ctx, uint64_t addr, uint32_t len)
{
    // Only the start is checked here; the range itself is not checked against the window.
    if ((addr & 3u) != 0) {
        printf("mts_err: [%s][%d]Dump regs address 0x%lx is not 4 aligned.\n", __func__, __LINE__,
               (unsigned long)addr);
        return 1;
    }
    return send_dump(ctx, 1, addr, len);
}

int qynvme_hexdump_print(uint64_t start, const uint8_t *words, uint32_t count)
{
    // store_file, when set, receives the dump; otherwise the lines go to the terminal.
    FILE *out = store_file ? store_file : stdout;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t w;
        memcpy(&w, words + 4 * size_t(i), 4);
        // One line per 4-byte word, with addresses stepping by 4 from start; the first failed
        // write stops the print with -1.
        if (fprintf(out, "0x%lx: 0x%08x\n", (unsigned long)(start + 4ull * i), w) < 0) {
            printf("mts_err: [%s][%d]fprintf error!\n", __func__, __LINE__);
            return -1;
        }
    }
    return 0;
}

// A dump event's payload is 8 bytes of start address, then 4 bytes of byte count, then 4 more
// header bytes, and the words from byte 16.
int qynvme_regsdump_cb(uint32_t, const uint8_t *data, uint32_t len)
{
    if (!data)
        return -1;
    // A payload too short for the header is ignored without error, so the dump goes on.
    if (len < 16)
        return 0;
    uint64_t start;
    uint32_t bytes;
    memcpy(&start, data, 8);
    memcpy(&bytes, data + 8, 4);
    // The card's byte count is trusted only as far as the body goes.
    uint32_t words = std::min(bytes, len - 16) / 4;
    return qynvme_hexdump_print(start, data + 16, words);
}

// Runs on the main thread at the end of the dump.
static void qynvme_dump_finish(int)
{
    // Takes the shared output lock so that no other output interleaves with the closing messages.
    mts_out_mutex().lock();
    if (store_file_path)
        printf("FILE %s will be closed.\n", store_file_path);
    if (store_file && fclose(store_file) != 0)
        printf("mts_err: [%s][%d]fclose failed!\n", __func__, __LINE__);
    // Cleared so that a later qynvme_hexdump_print falls back to stdout instead of a closed
    // stream.
    store_file = nullptr;
    fflush(stdout);
}

void qynvme_resg_dump_silence_proc(uint64_t)
{
    // The finisher must be set before qytool_end, which ends the run and makes it call
    // qynvme_dump_finish.
    qytool_finisher_set(qynvme_dump_finish);
    // A dump the card refused has dumped nothing.
    qytool_end(qytool_regsdump_request_failed() ? 1 : 0);
}

int qynvme_process_help(qytool_cmd_ctx *)
{
    static const char *const rows[][2] = {
        {"qytool nvme <device> help", "print the function index and descriptions"},
        {"qytool nvme <device> info", "basic accelerator information"},
        {"qytool nvme <device> spec", "the accelerator's specs (capabilities and limits)"},
        {"qytool nvme <device> health", "health information"},
        {"qytool nvme <device> pfmc", "performance information"},
        {"qytool nvme <device> cfg", "configuration information"},
        {"qytool nvme <device> cnt", "link statistics counters"},
        {"qytool nvme <device> sts", "CQE status anomalies"},
        {"qytool nvme <device> err", "reported exception information"},
        {"qytool nvme <device> cap", "data capture"},
        {"qytool nvme <device> rtt", "latency statistics"},
        {"qytool nvme <device> spt", "space information statistics"},
        {"qytool nvme <device> reg", "register operations"},
        {"qytool nvme <device> mod", "maintenance functions of each module"},
    };
    printf("tool version: V24.09.a\n");
    printf("usage: command [parameters]\n");
    print_help_table(40, 28, rows, sizeof rows / sizeof rows[0]);
    return 0;
}

// argv[0] is "reg"; at most three more words: the verb, the address, and a length or value.
int qynvme_process_reg(qytool_cmd_ctx *ctx)
{
    int n = ctx->argc;
    char **w = ctx->argv;
    if (n > 4) {
        printf("Error: Too many parameters.\n");
        return 1;
    }
    if (n == 1 || strcmp(w[1], "help") == 0) {
        qynvme_reg_help();
        return 0;
    }
    // "read all" needs only its first three words; a fourth is ignored.
    if (strcmp(w[1], "read") == 0 && n >= 3 && strcmp(w[2], "all") == 0) {
        if (!dump_file_name())
            return 1;
        return qynvme_reg_dump_all(ctx);
    }
    uint64_t addr = 0, arg = 1;
    // The address must be exactly 12 characters of hex, such as 0x6215001000, so a bare 10-digit
    // address is refused.
    bool addr_ok = n >= 3 && strlen(w[2]) == 12 && qynvme_parse_hex(w[2], &addr);
    if (strcmp(w[1], "read") == 0 && addr_ok && (n < 4 || qynvme_parse_hex(w[3], &arg))) {
        // arg is a byte count that defaults to 1. Example: 0x10 reads offsets 0, 4, 8 and 12; 1 to
        // 4 read one register; 0 reads nothing and succeeds.
        if (arg <= 0x80) {
            // Every register is printed; one that could not be read fails the command.
            int failed = 0;
            for (uint64_t off = 0; off < arg; off += 4) {
                uint32_t value;
                failed |= read_window_word(addr + off, &value) != 0;
                printf("0x%lx: 0x%08x\n", (unsigned long)(addr + off), value);
            }
            return failed;
        }
        // The dump message carries the length in 32 bits, so a larger count is refused instead of
        // truncated.
        if (arg > UINT32_MAX) {
            printf("Incorrect command format or undefined command.\n");
            return 1;
        }
        if (!dump_file_name())
            return 1;
        return qynvme_reg_dump_range(ctx, addr, uint32_t(arg));
    }
    // Only an exact four-word write with a value that fits 32 bits reaches the hardware.
    if (strcmp(w[1], "write") == 0 && n == 4 && addr_ok && qynvme_parse_hex(w[3], &arg) && arg <= UINT32_MAX) {
        return qynvme_write_reg(addr, uint32_t(arg)) == 0 ? 0 : 1;
    }
    printf("Incorrect command format or undefined command.\n");
    return 1;
}

// argv[0] is the sub-command; every path except a pending register dump ends the process here.
int qynvme_process_cmd(qytool_cmd_ctx *ctx)
{
    if (ctx->argc < 1) {
        qynvme_process_help(ctx);
        // With no sub-command the help is shown and the run counts as failed.
        exit(1);
    }
    for (const auto &row : nvme_cmd) {
        if (strcmp(row.name, ctx->argv[0]) != 0)
            continue;
        int ret = row.handler(ctx);
        if (ret == QYNVME_WAIT_DUMP)
            return 0;
        // Flushed before exit so that buffered output is not lost.
        fflush(stdout);
        // A sub-command that failed does not end as a success.
        exit(ret == 0 ? 0 : 1);
    }
    printf("Error: '%s' Unknown command.\n", ctx->argv[0]);
    exit(1);
}

// A null text prints as blanks, keeping the column width.
void fmt_print_string(const char *text, int width) { printf("%-*s", width, text ? text : ""); }

void fmt_print_value(uint32_t value, int width)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08x", value);
    printf("%-*s", width, buf);
}

// The title sits between two bars of n '=' characters each, so the line is 2n plus the title's
// length wide.
void fmt_print_sheet(const char *title, int n)
{
    std::string bar(size_t(n), '=');
    printf("%s%s%s\n", bar.c_str(), title, bar.c_str());
}
