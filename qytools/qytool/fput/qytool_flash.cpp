// flash: a few raw flash bytes read into a dump file and printed, or written
// from 32-bit words on the command line. The raw address becomes a partition
// and an offset (Taln cards by range table, Rumo cards partition 0).
#include "qytool_fput.h"

#include "qytool_cmds.h"
#include "qytool_msg.h"
#include "qytool_mts.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Every message goes to stdout with the calling function and line, so errors and output share one
// stream.
#define MTS_ERR(fmt, ...) printf("mts_err: [%s][%d]" fmt, __func__, __LINE__, ##__VA_ARGS__)
#define MTS_INFO(fmt, ...) printf("mts_info:[%s][%d]" fmt, __func__, __LINE__, ##__VA_ARGS__)

#define FLH_DUMP_DEFAULT "flash_dump.bin"
// First and last raw address of the BL1 area; on Taln cards a write that reaches into it is
// refused.
#define FLH_BL1_LOW 0x10000u
#define FLH_BL1_HIGH 0x1FFFFu

enum flh_op : uint8_t { FLH_OP_READ = 1, FLH_OP_WRITE = 2, FLH_OP_OTHER = 3 };

// Op picks dump or write in qyts_do_flash and drives the BL1 check; buf holds the bytes to write,
// sized to the request and zero-filled.
struct flh_opt_info_rec {
    uint8_t op;
    std::vector<uint8_t> buf;
};
static flh_opt_info_rec flh_opt_info;

// Rows give partition, first raw address, end address and the largest length a request may have
// there. Example: 0x50000 with 0x10 bytes lies in row 1 (0x40000 to 0xb00000), so it becomes
// partition 1, offset 0x10000.
const mtd_range_cfg taln_mtd_cfg_tbl[8] = {
    {0, 0x0, 0x40000, 0x40000},           {1, 0x40000, 0xb00000, 0x40000},
    {2, 0xb00000, 0x3300000, 0xac0000},   {3, 0x3300000, 0x3dc0000, 0x2800000},
    {4, 0x3dc0000, 0x65c0000, 0xac0000},  {5, 0x65c0000, 0x6760000, 0x2800000},
    {6, 0x6760000, 0x6860000, 0x1a0000},  {7, 0x6860000, 0x8000000, 0x100000},
};

[[noreturn]] static void mts_flash_exit_bad_args(void)
{
    fput_usage_exit("qytool flash [eth0] [r/w] [physical addr_start] [r/w len in byte] [file_name.bin] \n"
                    "[read 16 bytes from address 0x1000 output to ./dump_file.bin] [qytool flash eth0 -r 0x1000 "
                    "0x10 [empty or dumpfilename]]\n"
                    "[write 4 bytes data 0x5555aaaa to address 0x1000 ] [qytool flash eth0 -w 0x1000 0x4 "
                    "0x5555aaaa]\n"
                    "[write bin file to address 0x1000 ] [qytool flash eth0 -w 0x1000 0x10000 xxx_file.bin]\n");
}

// A whole word as an unsigned 32-bit number; false for anything else.
static bool word_u32(const char *w, int base, uint32_t *out)
{
    // Signs and leading blanks are refused because strtoul would accept them and turn "-1" into a
    // huge value.
    if (!w || !*w || *w == '-' || *w == '+' || isspace(static_cast<unsigned char>(*w)))
        return false;
    char *end = nullptr;
    errno = 0;
    // Base 0 takes 0x as hex, a leading 0 as octal and the rest as decimal; base 16 also accepts
    // an optional 0x prefix.
    unsigned long v = strtoul(w, &end, base);
    if (errno != 0 || end == w || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    *out = uint32_t(v);
    return true;
}

// The first row holding both the start and the end sum wins; the sum is taken in 64 bits so a
// start near 0xFFFFFFFF cannot wrap into a low row. A zero length never maps.
int fput_taln_map(uint32_t a, uint32_t n, uint32_t *mtd, uint32_t *offset)
{
    if (n == 0)
        return -1;
    uint64_t e = uint64_t(a) + n;
    for (const mtd_range_cfg &r : taln_mtd_cfg_tbl)
        if (r.start <= a && a < r.end && n <= r.max_len && r.start <= e && e < r.end) {
            *mtd = r.mtd;
            *offset = a - r.start;
            return 0;
        }
    MTS_ERR("try %d time to found. invalid para addr%x size%x \n", 8, a, n);
    return -1;
}

// Maps first, then refuses a write whose start, end sum or span meets the BL1 area. Example:
// 0x8000 with 0x10000 bytes ends at 0x18000, inside it, so a write fails while a read passes.
int mtd_fput_calc_mtdid(uint32_t a, uint32_t n)
{
    uint32_t mtd, off;
    if (fput_taln_map(a, n, &mtd, &off) != 0)
        return -1;
    uint64_t e = uint64_t(a) + n;
    bool touches = (a >= FLH_BL1_LOW && a <= FLH_BL1_HIGH) || (e >= FLH_BL1_LOW && e <= FLH_BL1_HIGH) ||
                   (a < FLH_BL1_LOW && e > FLH_BL1_HIGH);
    if (flh_opt_info.op == FLH_OP_WRITE && touches) {
        MTS_ERR("BL1 address area can only be read, not written to! addr%x size%u \n", a, n);
        return -1;
    }
    fput_info.mtd = mtd;
    fput_info.addr = off;
    fput_info.size = n;
    return 0;
}

// argv[1] is the raw address and argv[2] the length, both read with base 0. Taln maps through the
// range table and ends the process on failure; Rumo keeps partition 0 with the raw address as
// offset.
int mts_fput_addr_remap_check(const qytool_cmd_ctx *ctx)
{
    uint32_t a, n;
    if (!word_u32(ctx->argv[1], 0, &a) || !word_u32(ctx->argv[2], 0, &n))
        return -1;
    if (a >= FLH_ADDR_LIMIT) {
        MTS_INFO("invalid size %x addr must be less than 128M\n", a);
        return -1;
    }
    if (n > FLH_LEN_LIMIT) {
        MTS_INFO("invalid size %d\n", int(n));
        return -1;
    }
    uint16_t os = qytool_qy_os_type_get();
    if (os == QY_OS_TALN) {
        int ret = mtd_fput_calc_mtdid(a, n);
        if (ret != 0) {
            MTS_ERR("mtd calc err %d\n", ret);
            fput_exit(1);
        }
    } else if (os == QY_OS_RUMO) {
        fput_info.mtd = 0;
        fput_info.addr = a;
    } else {
        // Which partition a raw address lies in is known for these two only.
        MTS_ERR("unknown card OS type %u\n", unsigned(os));
        fput_exit(1);
    }
    fput_info.size = n;
    return 0;
}

// Context and request type are set first because the send path and event checks read them. Every
// failure here ends the process with the usage text, so a return always means success.
int mts_fput_flh_arg_parse(qytool_cmd_ctx *ctx)
{
    fput_info.ctx = ctx;
    fput_info.cmd = FPUT_REQ_TYPE_FLASH;
    const char *w0 = ctx->argc > 0 ? ctx->argv[0] : "";
    flh_opt_info.op = strcmp(w0, "-r") == 0 ? FLH_OP_READ : strcmp(w0, "-w") == 0 ? FLH_OP_WRITE : FLH_OP_OTHER;
    if (ctx->argc < 3 || flh_opt_info.op == FLH_OP_OTHER) {
        MTS_ERR("invalid r/w para %s\n", w0);
        mts_flash_exit_bad_args();
    }
    if (mts_fput_addr_remap_check(ctx) != 0) {
        MTS_ERR("invalid addr %s\n", ctx->argv[1]);
        mts_flash_exit_bad_args();
    }
    if (fput_info.size > FPUT_CHUNK_MAX) {
        MTS_ERR("invalid r/w para %x\n", fput_info.size);
        mts_flash_exit_bad_args();
    }
    flh_opt_info.buf.assign(fput_info.size, 0);
    if (flh_opt_info.op == FLH_OP_READ) {
        const char *name = ctx->argc > 3 ? ctx->argv[3] : FLH_DUMP_DEFAULT;
        size_t len = strlen(name);
        if (len == 0 || len >= FPUT_NAME_LEN) {
            MTS_ERR("invalid input lenth %ld max lenth is %d\n", long(len), FPUT_NAME_LEN - 1);
            mts_flash_exit_bad_args();
        }
        memcpy(fput_info.file, name, len + 1);
        return 0;
    }
    // One hex word per 4 bytes follows the length, stored lowest byte first: 0x5555aaaa becomes aa
    // aa 55 55. A length not divisible by 4 leaves its last bytes zero; too few words end the
    // process.
    for (uint32_t i = 0; i < fput_info.size / 4; ++i) {
        uint32_t v;
        if (3 + int(i) >= ctx->argc || !word_u32(ctx->argv[3 + i], 16, &v))
            mts_flash_exit_bad_args();
        for (int k = 0; k < 4; ++k)
            flh_opt_info.buf[i * 4 + k] = uint8_t(v >> (8 * k));
    }
    return 0;
}

int mts_flh_dump_async(uint32_t mtd, uint32_t offset, uint32_t length)
{
    // Only the header goes out; the read data comes back later as a read event, since the async
    // send drops its answer buffer.
    flash_req_head h = {FLASH_SUB_READ, mtd, offset, length, 0, uint16_t(length)};
    int ret = mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FLASH, &h, sizeof h);
    if (ret != 0)
        MTS_INFO("ERR: flh dump sync msg failed ret%d\n", ret);
    return ret;
}

int mts_flh_dump(qytool_cmd_ctx *)
{
    if (fput_info.size > FLH_LEN_LIMIT) {
        MTS_INFO("invalid size %d\n", int(fput_info.size));
        return -1;
    }
    int ret = mts_flh_dump_async(fput_info.mtd, fput_info.addr, fput_info.size);
    if (ret != 0) {
        MTS_ERR("ret err %d.\n", ret);
        fput_exit(1);
    }
    return 0;
}

// Header and data travel in one buffer, and the header repeats the length as 16 bits.
int mts_flh_write_async(uint32_t mtd, uint32_t offset, uint32_t length, const uint8_t *data)
{
    if (length > FLH_WRITE_MAX) {
        MTS_INFO("ERR: flash write lenth must be less than %d currently!\n", int(FLH_WRITE_MAX));
        return -1;
    }
    std::vector<uint8_t> body(sizeof(flash_req_head) + length);
    flash_req_head h = {FLASH_SUB_WRITE, mtd, offset, length, 0, uint16_t(length)};
    memcpy(body.data(), &h, sizeof h);
    if (length)
        memcpy(body.data() + sizeof h, data, length);
    int ret = mts_fput_ioctl_send_async(FPUT_REQ_TYPE_FLASH, body.data(), uint16_t(body.size()));
    if (ret != 0) {
        MTS_INFO("ERR: flh write msg failed ret%d \n", ret);
        return -1;
    }
    return 0;
}

int mts_flh_write(qytool_cmd_ctx *)
{
    return mts_flh_write_async(fput_info.mtd, fput_info.addr, fput_info.size, flh_opt_info.buf.data());
}

// Rows of 32 bytes, each up to eight words built with the first byte most significant. Example:
// length 0x10 gives one row of four words; bytes past the last whole word are not printed.
void mts_flh_dump_32(uint32_t address, uint32_t length, const uint8_t *data)
{
    const char *rule = "=================================================================================";
    printf("%78s\n", rule);
    printf("\raddress   0%-7s 8%-7s 16%-6s 24%-6s", "", "", "", "");
    printf(" 32%-6s 40%-6s 48%-6s 56%-4s63\n", "", "", "", "");
    for (uint32_t o = 0; o < length; o += 32) {
        printf("%08X: ", address + o);
        for (uint32_t w = o; w < o + 32 && w + 4 <= length; w += 4)
            printf("%08x ", uint32_t(data[w]) << 24 | uint32_t(data[w + 1]) << 16 | uint32_t(data[w + 2]) << 8 |
                                data[w + 3]);
        printf("\n");
    }
    printf("%78s\n", rule);
}

// Written as root into the working directory: a planted link is not followed.
int mts_flh_bin_save(const uint8_t *data, uint32_t length)
{
    // fdopen takes over fd on success, so fclose closes it; only when fdopen fails is fd closed by
    // hand.
    int fd = open(fput_info.file, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0)
            close(fd);
        MTS_INFO("invalid pointer\n");
        return -1;
    }
    int ret = 0;
    if (fwrite(data, 1, length, f) != length) {
        MTS_ERR("fwrite size %d failed!\n", int(length));
        ret = -1;
    } else {
        printf("saving %s file success !.\n", fput_info.file);
    }
    if (fclose(f) != 0) {
        MTS_ERR("Error in closing the file.\n");
        ret = -1;
    }
    return ret;
}

// An answer of any length other than the one asked ends with 1. The dump is printed at
// fput_info.addr, which is the in-partition offset on Taln and the raw address on Rumo; the exit
// status tells whether saving worked.
[[noreturn]] static void mts_fput_flh_r_recv(const uint8_t *data, uint16_t len)
{
    if (len != fput_info.size) {
        MTS_ERR("read answer of %u bytes, %u asked\n", unsigned(len), fput_info.size);
        fput_exit(1);
    }
    mts_flh_dump_32(fput_info.addr, len, data);
    fput_exit(mts_flh_bin_save(data, len) == 0 ? 0 : 1);
}

static int mts_fput_flh_w_recv(const uint8_t *data, uint16_t len)
{
    if (len == 0)
        return -1;
    uint32_t status = 0;
    // At most 4 bytes are copied so a short body is not read past; the word is in host byte order.
    memcpy(&status, data, std::min<size_t>(len, 4));
    // Only a body of at least 4 bytes whose first word is 3 ends with status 0.
    if (len < 4 || status != 3) {
        MTS_ERR("write status = %x len=%d\n", status, int(len));
        fput_exit(1);
    }
    fput_exit(0);
}

int mts_fput_flash_recv_cb(const uint8_t *event, uint16_t len)
{
    uint32_t sub;
    const uint8_t *body;
    uint16_t body_len;
    if (!fput_event_split(event, len, &sub, &body, &body_len, __func__))
        return 0;
    if (sub == FLASH_SUB_READ)
        mts_fput_flh_r_recv(body, body_len);
    if (sub == FLASH_SUB_WRITE)
        mts_fput_flh_w_recv(body, body_len);
    return 0;
}

int qyts_do_flash(qytool_cmd_ctx *ctx)
{
    if (mts_fput_flh_arg_parse(ctx) != 0) {
        MTS_ERR("arg parse err! invalid args\n");
        fput_exit(1);
    }
    // Started before the request goes out, so a card that never answers ends the process once the
    // silence limit is reached.
    fput_watch_silence();
    // The command does not finish here: the answer arrives as an event and the receive handlers
    // call fput_exit.
    int ret = flh_opt_info.op == FLH_OP_READ ? mts_flh_dump(ctx) : mts_flh_write(ctx);
    if (ret != 0)
        fput_exit(1);
    return 0;
}
