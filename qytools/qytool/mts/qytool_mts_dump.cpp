// Register-dump printers of the engine modules: each reads its module's dump
// body (little-endian, offsets from the start of the body) and prints the
// registers to the dump file or the terminal. No printer reads past the body.
#include "qytool_mts.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the 4 bytes with memcpy, so any offset can be read whether or not it is aligned. The
// value comes out in host byte order.
uint32_t rd32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint64_t rd64(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// A null store_file sends the dump to standard output.
FILE *dump_out() { return store_file ? store_file : stdout; }

// A negative fprintf result is reported on standard output with the caller's function and line.
// Callers stop printing when this returns true.
bool write_failed(int ret, const char *fn, int line)
{
    if (ret >= 0)
        return false;
    printf("mts_err: [%s][%d]fprintf error!\n", fn, line);
    return true;
}

// Bodies of the form {u64 base; u32 byte length; 4 bytes; words from 16}:
// the words the length names that the body really holds.
struct dump64 {
    uint64_t base;
    uint32_t length;
    uint32_t words;   // whole words within the body
};

// Returns false only for a null body or one under 16 bytes; callers then return -1 for null and 0
// for short. An over-long length is only reported, and parsing still goes on. Example: len 100
// with length 200 prints the message, and words becomes min(200, 84) / 4 = 21.
bool dump64_parse(const uint8_t *data, uint32_t len, dump64 *d, const char *fatal_fmt, const char *fn, int line)
{
    if (!data || len < 16)
        return false;
    d->base = rd64(data);
    d->length = rd32(data + 8);
    if (d->length >= len)
        printf(fatal_fmt, fn, line, d->length, len);
    // Trailing bytes that do not fill a word are dropped. Example: length 10 gives 2 words.
    d->words = std::min<uint32_t>(d->length, len - 16) / 4;
    return true;
}

} // namespace

// The body is 24-byte entries, each with a u64 address at 0 and a u32 value at 16. The count is
// read from byte 8, which lies inside entry 0, and is clamped to the entries the body holds.
// Example: len 100 with count 10 prints min(10, 4) = 4 entries. A failed header write still
// returns 0.
int dtp_print_type_uint32(uint32_t, const uint8_t *data, uint32_t len)
{
    if (!data) {
        printf("valid intput_data");
        return -1;
    }
    FILE *out = dump_out();
    if (write_failed(fprintf(out, "*****REGSDUMP MODULE [dtp]*****\n"), __func__, __LINE__))
        return 0;
    const uint32_t entry = 24;
    if (len < entry)
        return 0;
    uint32_t count = std::min<uint32_t>(rd32(data + 8), len / entry);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *e = data + size_t(i) * entry;
        if (write_failed(fprintf(out, "0x%08lx: 0x%08x     \n", (unsigned long)rd64(e), rd32(e + 16)), __func__,
                         __LINE__))
            break;
    }
    return 0;
}

int dtp_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len)
{
    return dtp_print_type_uint32(mod_id, data, len);
}

// The body is {u32 offset, u32 word count, words from byte 8}. The count is widened to 64 bits
// before being multiplied by 4, so a large count cannot wrap. Example: count 10 with len 30 gives
// 40 bytes wanted, 22 held, so 22 are printed. A body under 8 bytes hands the printer an empty
// range.
int np_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len)
{
    if (!data) {
        printf("mts_err: [%s][%d]np regs dump input_data is NULL\n", __func__, __LINE__);
        return -1;
    }
    if (len < 8)
        return hexdump_print_type_uint32(mod_id, data, 0, 0, 0);
    uint64_t bytes = uint64_t(rd32(data + 4)) * 4;
    uint32_t have = len - 8;
    return hexdump_print_type_uint32(mod_id, data + 8, uint32_t(std::min<uint64_t>(bytes, have)), 0, rd32(data));
}

// The body is {u32 offset at 0, u32 byte length at 8, data from 12}. Here the length is in bytes,
// not words as in np, and it is clamped to the bytes after the header.
int vqm_regsdump_cb(uint32_t mod_id, const uint8_t *data, uint32_t len)
{
    if (!data) {
        printf("mts_err: [%s][%d]vqm dump reg input_data is NULL\n", __func__, __LINE__);
        return -1;
    }
    if (len < 12)
        return hexdump_print_type_uint32(mod_id, data, 0, 0, 0);
    uint32_t bytes = rd32(data + 8);
    return hexdump_print_type_uint32(mod_id, data + 12, std::min<uint32_t>(bytes, len - 12), 0, rd32(data));
}

// Always prints under MTS_MOD_PCSMAC, whatever module id is passed in. The dump's base is given as
// the printer's offset.
int macpcs_regsdump_cb(uint32_t, const uint8_t *data, uint32_t len)
{
    dump64 d;
    if (!dump64_parse(data, len, &d, "mts_err: [%s][%d]FATAL ERROR: length = %u, datalen =%u\n", __func__,
                      __LINE__))
        return data ? 0 : -1;
    return hexdump_print_type_uint32(MTS_MOD_PCSMAC, data + 16, d.words * 4, 0, d.base);
}

// Prints each word as base + 4*i. Example: base 0x1000 prints words at 0x1000, 0x1004 and so on. A
// failed write, whether of the header or of a word, ends printing, and the negative fprintf result
// is returned.
int pcie_regsdump_cb(uint32_t, const uint8_t *data, uint32_t len)
{
    dump64 d;
    if (!dump64_parse(data, len, &d, "mts_err: [%s][%d]length = %u, datalen =%u\n", __func__, __LINE__))
        return data ? 0 : -1;
    FILE *out = dump_out();
    int ret = fprintf(out, "*****REGSDUMP MODULE [pcie]*****\n");
    if (write_failed(ret, __func__, __LINE__))
        return ret;
    for (uint32_t i = 0; i < d.words; ++i) {
        ret = fprintf(out, "0x%016lx: 0x%08x\n", (unsigned long)(d.base + 4ull * i), rd32(data + 16 + 4 * size_t(i)));
        if (write_failed(ret, __func__, __LINE__))
            break;
    }
    return ret < 0 ? ret : 0;
}

// Words go 16 to a line, and the last word always ends its line. Example: n = 20 gives a line of
// 16 and a line of 4. With n = 0 only the header is printed. The function returns 0 even when a
// write fails.
int rdma_hexdump_print_type_reg(uint64_t base, const uint8_t *words, uint32_t n)
{
    FILE *out = dump_out();
    if (write_failed(fprintf(out, "%#lx %d:\n", (unsigned long)base, int(n)), __func__, __LINE__))
        return 0;
    for (uint32_t i = 0; i < n; ++i) {
        const char *sep = (i + 1 == n || (i + 1) % 16 == 0) ? "\n" : " ";
        if (write_failed(fprintf(out, "%08x%s", rd32(words + 4 * size_t(i)), sep), __func__, __LINE__))
            break;
    }
    return 0;
}

int rdma_regsdump_cb(uint32_t, const uint8_t *data, uint32_t len)
{
    if (!data)
        return -1;
    if (len < 16)
        return 0;
    uint64_t base = rd64(data);
    uint32_t bytes = rd32(data + 8);
    // Takes the least of the length's words, 480, and the whole words after the 16-byte header.
    // Example: a length of 4000 gives 1000 words, capped at 480.
    uint32_t n = std::min<uint32_t>({bytes / 4, 480u, (len - 16) / 4});
    return rdma_hexdump_print_type_reg(base, data + 16, n);
}
