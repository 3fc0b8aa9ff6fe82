// Argument parsers shared by the commands.
#include "qytool.h"
#include "qytool_msg.h"

#include "qy_platform.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

// Every failure ends the process through exit_bad_args: a null string, ERANGE, no digits, trailing
// characters, or a value outside [min, max]. With base 0, '0x10' gives 16 and '010' gives 8, while
// '12abc' stops at 'a' and is rejected.
long get_int_range(const char *str, int base, long min, long max)
{
    if (!str)
        exit_bad_args();
    char *end = nullptr;
    errno = 0;
    long v = strtol(str, &end, base);
    if (errno != 0 || end == str || *end != '\0' || v < min || v > max)
        exit_bad_args();
    return v;
}

// strtoul accepts a leading '-' and negates the value, so '-1' becomes ULONG_MAX. That passes only
// when max is ~0ul and is rejected for the smaller limits.
unsigned long get_uint_range(const char *str, int base, unsigned long max)
{
    if (!str)
        exit_bad_args();
    char *end = nullptr;
    errno = 0;
    unsigned long v = strtoul(str, &end, base);
    if (errno != 0 || end == str || *end != '\0' || v > max)
        exit_bad_args();
    return v;
}

uint32_t get_u32(const char *str, int base) { return uint32_t(get_uint_range(str, base, 0xFFFFFFFFul)); }

int get_int(const char *str, int base) { return int(get_int_range(str, base, INT32_MIN, INT32_MAX)); }

static uint32_t parse_on_off(const char *word)
{
    if (strcmp(word, "on") == 0)
        return 1;
    if (strcmp(word, "off") == 0)
        return 0;
    exit_bad_args();
}

// Walks ctx->argv for words equal to an option name and skips every other word. A matched name
// takes the next word as its value, even if that word is itself an option name, and a name at the
// end exits. Types 1 to 7 store on/off, int32, u8, u16, u32, u64 and byte-swapped u16. Type 8
// stores an IPv4 address in network order, 9 a strdup copy the caller owns, and 10 flag bits.
void parse_generic_cmdline(qytool_cmd_ctx *ctx, int *changed, const generic_cmdline_option *opts, int nopts)
{
    for (int i = 0; i < ctx->argc; ++i) {
        const generic_cmdline_option *opt = nullptr;
        for (int k = 0; k < nopts && !opt; ++k)
            if (ctx->argv[i] && strcmp(opts[k].name, ctx->argv[i]) == 0)
                opt = &opts[k];
        if (!opt)
            continue;
        *changed = 1;
        if (opt->type != 10 && opt->seen)
            *opt->seen = 1;
        if (++i >= ctx->argc)
            exit_bad_args();
        const char *val = ctx->argv[i];
        switch (opt->type) {
        case 1:
            *static_cast<uint32_t *>(opt->value) = parse_on_off(val);
            break;
        case 2:
            *static_cast<int32_t *>(opt->value) = int32_t(get_int_range(val, 0, INT32_MIN, INT32_MAX));
            break;
        case 3:
            *static_cast<uint8_t *>(opt->value) = uint8_t(get_uint_range(val, 0, 0xFF));
            break;
        case 4:
            *static_cast<uint16_t *>(opt->value) = uint16_t(get_uint_range(val, 0, 0xFFFF));
            break;
        case 5:
            *static_cast<uint32_t *>(opt->value) = uint32_t(get_uint_range(val, 0, 0xFFFFFFFFul));
            break;
        case 6:
            *static_cast<uint64_t *>(opt->value) = uint64_t(get_uint_range(val, 0, ~0ul));
            break;
        case 7:
            *static_cast<uint16_t *>(opt->value) = cpu_to_be16(uint16_t(get_uint_range(val, 0, 0xFFFF)));
            break;
        case 8:
            if (inet_pton(AF_INET, val, opt->value) != 1)
                exit_bad_args();
            break;
        case 9: {
            char *copy = strdup(val);
            if (!copy)
                exit_bad_args();
            *static_cast<char **>(opt->value) = copy;
            break;
        }
        // With flag_bits 0x4, 'on' sets bit 2 in both *seen and the value, while 'off' sets it
        // only in *seen. The value's bits are only ever set, so the caller must start them at
        // zero.
        case 10: {
            if (!opt->seen)
                exit_bad_args();
            uint32_t on = parse_on_off(val);
            *opt->seen |= opt->flag_bits;
            if (on)
                *static_cast<uint32_t *>(opt->value) |= opt->flag_bits;
            break;
        }
        default:
            exit_bad_args();
        }
    }
}

// Reads digits from the right, digit i going to nibble i%8 of word i/8. For example, '0x1F3' with
// nbits 40 gives 2 words, 3 digits and bitmap[0] = 0x1F3. The length limit counts whole words, so
// bits past nbits in the last word can be set. On a bad digit it returns -1 with the bitmap
// cleared and already holding the digits to the right of it.
int parse_hex_u32_bitmap(const char *hex, unsigned nbits, uint32_t *bitmap)
{
    size_t len = strlen(hex);
    if (len > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) {
        hex += 2;
        len -= 2;
    }
    unsigned words = (nbits + 31) / 32;
    if (len > size_t(words) * 8)
        return -1;
    memset(bitmap, 0, words * sizeof(uint32_t));
    for (size_t i = 0; i < len; ++i) {
        char c = hex[len - 1 - i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            return -1;
        bitmap[i / 8] |= d << (4 * (i % 8));
    }
    return 0;
}

// Swaps the two bytes on any host, so 0x1234 becomes 0x3412.
uint16_t cpu_to_be16(uint16_t v) { return uint16_t((v << 8) | (v >> 8)); }

// A release beginning A.B.C gives (A<<16)+(B<<8)+C, so 3.2.1 yields 0x030201. With only A.B the
// patch is 0, and fewer than two numbers returns -1.
int linux_version_code(void)
{
    struct utsname u;
    if (uname(&u) != 0)
        return -1;
    unsigned major = 0, minor = 0, patch = 0;
    int n = sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
    if (n < 2)
        return -1;
    if (n < 3)
        patch = 0;
    return int((major << 16) + (minor << 8) + patch);
}

// Only ifr_data is changed; the rest of ctx->ifr is used as it stands. ifr_data still points at
// cmd after the call.
int send_ioctl(qytool_cmd_ctx *ctx, void *cmd)
{
    ctx->ifr.ifr_data = static_cast<char *>(cmd);
    return qyp_ioctl(ctx->ioctl_fd, 0x8946 /* SIOCETHTOOL */, &ctx->ifr);
}

int qy_send_ioctl(qytool_cmd_ctx *ctx, void *msg)
{
    ctx->ifr.ifr_data = static_cast<char *>(msg);
    return qyp_ioctl(ctx->ioctl_fd, QYTOOL_PRIV_IOCTL, &ctx->ifr);
}

int do_gset(qytool_cmd_ctx *) { return 0; }
