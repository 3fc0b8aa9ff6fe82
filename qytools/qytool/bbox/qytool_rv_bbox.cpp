/*
 * Reads the crash and trace data that the card's management OSs (Rumo, Taln) and its SCP leave in
 * card memory, through BAR 0 of a PCI function. Each command entry first maps the function named
 * by argv[0] with map_device, which fills g_dev and g_bb. check_network_card_device_type then
 * picks the layout from a magic word at BAR offset 0x100000, or else from the device ID. Reads go
 * through bb_copy, which checks the range against the mapped length, or through bb_copy_card,
 * which on the EP4 function splits a card address into 64 KiB pages placed 1 MiB apart in the BAR.
 * The printers copy a region out first and then decode it from that local copy.
 */
#include "qytool_rv_bbox.h"

#include "qytool_pci.h"
#include "qytool_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

// The mapped BAR 0 view, read only through bb_copy. Its base stays null until map_device succeeds,
// so any read before that fails.
bb_view g_bb;

namespace {

// Filled by riscv_black_box_pci_scan. Its device_id also decides the EP4 kind, and print_mapping
// prints its addresses.
RiscvBbPciDev g_dev;

// Card-memory offsets of each region, used as BAR offsets except where bb_copy_card takes the EP4
// path. The NP box is 1024 bytes, and the Rumo log ring keeps a 12-byte header before its 16384
// data bytes.
constexpr uint64_t kNpBox = 0x1C00, kNpBoxLen = 1024;
constexpr uint64_t kRumoRing = 0x100000, kRumoRingData = 16384;
// The SCP ring has a 16-byte header and 16384 data bytes; kazm keeps its ring at the second base.
constexpr uint64_t kScpRing = 0x3E0000, kScpRingKazm = 0x10B000, kScpData = 16384;
// The IRQ storm, IRQ trace and thread-schedule areas each hold four per-CPU blocks placed 1024
// bytes apart.
constexpr uint64_t kIrqStorm = 0x11D000, kIrqTrace = 0x11E000, kThreadSched = 0x11F000;
// dump_os may read any part of the 0x6E0000-byte Rumo data region that starts at kRumoData.
constexpr uint64_t kRumoData = 0x120000, kRumoDataLen = 0x6E0000;
// The Taln console ring keeps its position words at +4 and +8 and its text from +12, with at most
// kConsoleCap text bytes.
constexpr uint64_t kConsole = 0x140000, kConsoleCap = 0x7FFF4;

// Device IDs whose function counts as EP4 when neither OS magic is found.
const uint16_t kEp4Ids[8] = QYTOOL_EP4_PF_DEVICE_IDS;

void show_cmd_help()
{
    static const char *const lines[] = {
        "eg: qytool prt_rv_bb 0000:84:00.1 taln pstore",
        "    qytool prt_rv_bb 0000:84:00.1 taln bbox_data",
        "    qytool prt_rv_bb 0000:84:00.1 rumo zlog 0x4000",
        "    qytool prt_rv_bb 0000:84:00.1 rumo thread_sched",
        "    qytool prt_rv_bb 0000:84:00.1 rumo bbox_data",
        "    qytool prt_rv_bb 0000:84:00.1 rumo irq_storm",
        "    qytool prt_rv_bb 0000:84:00.1 rumo irq_trace",
        "    qytool prt_rv_bb 0000:84:00.1 rumo dump_os 0x0 0x100",
        "    qytool prt_rv_bb 0000:84:00.1 scp bbox_log [vorq/kazm/pyxl]",
    };
    for (const char *l : lines)
        printf("%s\n", l);
}

// Reads a whole word as hex; base 16 in strtoull also accepts an 0x prefix. An empty word, a
// leading minus, trailing characters or overflow (ERANGE) give false and leave *out untouched.
bool parse_hex(const char *w, uint64_t *out)
{
    if (!w || !*w || *w == '-')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(w, &end, 16);
    if (errno != 0 || end == w || *end != '\0')
        return false;
    *out = v;
    return true;
}

// Returns 0 when the four bytes lie outside the mapping, so a failed read looks to callers like a
// zero word.
uint32_t bar_u32(uint64_t off)
{
    uint32_t v = 0;
    bb_copy(off, &v, 4);
    return v;
}

// One byte of card text: a zero prints nothing.
void put_text_byte(uint8_t c)
{
    if (c)
        putchar(c);
}

// zlog: argv[3] is the byte count in hex, at most 16384. The 12-byte header holds the oldest
// byte's position as a u16 at +4 and a wrap flag at +8. Bytes are printed in ring order from that
// position until the count is reached.
int print_rumo_riscv_black_box(int argc, char **argv)
{
    if (argc > 4 || argc < 4) {
        show_cmd_help();
        return -1;
    }
    uint64_t size = 0;
    if (!parse_hex(argv[3], &size)) {
        show_cmd_help();
        return -1;
    }
    if (size > kRumoRingData) {
        printf("Rumo Riscv black box log size is only %d!\n", int(kRumoRingData));
        return -1;
    }
    uint8_t head[12];
    std::vector<uint8_t> data(kRumoRingData);
    // The header and the whole ring are copied up front, so the printing below only indexes the
    // local copy.
    if (!bb_copy(kRumoRing, head, sizeof head) || !bb_copy(kRumoRing + 12, data.data(), data.size())) {
        printf("Rumo Riscv black box log lies outside BAR 0!\n");
        return -1;
    }
    uint16_t start;
    memcpy(&start, head + 4, 2);
    uint8_t wrap = head[8];
    // Only 0 (not yet wrapped) and 1 (wrapped) are valid wrap flags.
    if (wrap > 1) {
        printf("Rumo Riscv black box log save failed!\n");
        return -1;
    }
    // A start position past the ring cannot be where the oldest byte is.
    if (start >= kRumoRingData) {
        printf("Rumo Riscv black box log position %u is outside the ring!\n", unsigned(start));
        return -1;
    }
    // Unwrapped, the ring holds only the bytes from start to its end, so the count is cut there.
    if (wrap == 0) {
        uint64_t n = std::min<uint64_t>(size, kRumoRingData - start);
        for (uint64_t i = 0; i < n; ++i)
            put_text_byte(data[start + i]);
    } else {
        // Wrapped example: with start 16000 and size 0x4000, first is 384, so 384 bytes print from
        // 16000 and then 16000 bytes from 0. With size 0x10 only 16 bytes print, from 16000.
        uint64_t first = kRumoRingData - start;
        if (first > size) {
            for (uint64_t i = 0; i < size; ++i)
                put_text_byte(data[start + i]);
        } else {
            for (uint64_t i = 0; i < first; ++i)
                put_text_byte(data[start + i]);
            for (uint64_t i = 0; i < size - first; ++i)
                put_text_byte(data[i]);
        }
    }
    printf("\n");
    return 0;
}

// thread_sched takes no extra word. It prints each CPU's 1024-byte text block, drops zero bytes,
// and shows other control bytes and bytes above 127 as two spaces. A failed copy returns -1 after
// the headers already printed.
int print_rumo_riscv_thread_sched(int argc, char **)
{
    if (argc != 3) {
        show_cmd_help();
        return -1;
    }
    printf("====[TRACE THREADS START]====\n");
    for (int cpu = 0; cpu < 4; ++cpu) {
        printf("\n===>thread_sched in CPU: %d\n", cpu);
        std::vector<uint8_t> buf(1025, 0);
        if (!bb_copy(kThreadSched + 1024ull * uint64_t(cpu), buf.data(), 1024))
            return -1;
        for (size_t i = 0; i < 1024; ++i) {
            uint8_t c = buf[i];
            if (c == 0)
                continue;
            if ((c < 32 || c > 127) && c != '\n')
                printf("  ");
            else
                putchar(c);
        }
        printf("\n");
    }
    printf("====[TRACE THREADS END]====\n");
    return 0;
}

// Shared by irq_storm and irq_trace. Each CPU has a table of 20 entries of 24 bytes at base + 1024
// * cpu: a u32 ID at +0, a u32 count at +4 and a u64 time at +16; bytes 8 to 15 are not read.
// Entries with a zero count are skipped, and storm picks the output format and the help line.
int print_irq_tables(int argc, uint64_t base, const char *title, const char *cpu_line, bool storm)
{
    if (argc != 3) {
        show_cmd_help();
        return -1;
    }
    printf("%s\n", title);
    if (storm)
        printf("Help: Bottom for the newest.\n");
    for (unsigned cpu = 0; cpu < 4; ++cpu) {
        printf(cpu_line, cpu);
        uint8_t table[20 * 24];
        if (!bb_copy(base + 1024ull * cpu, table, sizeof table))
            return -1;
        for (int k = 1; k <= 20; ++k) {
            int i = k % 20;   // entries 1 to 19, then 0
            uint32_t id, count;
            uint64_t time;
            memcpy(&id, table + 24 * i, 4);
            memcpy(&count, table + 24 * i + 4, 4);
            memcpy(&time, table + 24 * i + 16, 8);
            if (count == 0)
                continue;
            if (storm)
                printf("[%lu] IRQ Storm ID: %u Count: %u cpu%d\n", (unsigned long)time, id, count, int(cpu));
            else
                printf("IRQ:%u,  Count:%u,  Time:%lu\n", id, count, (unsigned long)time);
        }
    }
    return 0;
}

int print_rumo_riscv_irq_storm(int argc, char **)
{
    return print_irq_tables(argc, kIrqStorm, "\n===== IRQ STORM =====", "\nCPU %u IRQ Storm:\n", true);
}

int print_rumo_riscv_irq_trace(int argc, char **)
{
    return print_irq_tables(argc, kIrqTrace, "\n===== IRQ TRACE =====", "\nCPU %u IRQs:\n", false);
}

// Prints one hex-dump row: the offset cut to 32 bits (enough for the 0x6E0000 region), the bytes
// in hex, then the printable bytes. Zeros are dropped, and other bytes show as two spaces only on
// the last row.
void dump_line(uint64_t off, const uint8_t *b, size_t n, bool last)
{
    printf("0x%08x: ", unsigned(off));
    for (size_t i = 0; i < n; ++i)
        printf("%02x", b[i]);
    printf("   |    ");
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = b[i];
        if (c == 0)
            continue;
        if (c >= 32 && c <= 127)
            putchar(c);
        else if (last)
            printf("  ");
    }
    printf("\n");
}

// dump_os: argv[3] and argv[4] are the hex offset and length within the Rumo data region.
int dump_rumo_os(int argc, char **argv)
{
    uint64_t off = 0, len = 0;
    if (argc != 5 || !parse_hex(argv[3], &off) || !parse_hex(argv[4], &len)) {
        show_cmd_help();
        return -1;
    }
    // Checked without the sum wrapping: an offset near 2^64 is refused too.
    if (off > kRumoDataLen || len > kRumoDataLen - off) {
        printf("Rumo Riscv data region size is only %d!\n", int(kRumoDataLen));
        return -1;
    }
    std::vector<uint8_t> buf(len);
    if (len && !bb_copy(kRumoData + off, buf.data(), len)) {
        printf("Rumo Riscv data region lies outside BAR 0!\n");
        return -1;
    }
    // Full rows are printed while more than 16 bytes remain, so the final 1 to 16 bytes always
    // form the last row. A length of 0x20 gives one full row, then 16 bytes as the last row; a
    // zero length prints only the newline.
    uint64_t i = 0;
    for (; len - i > 16; i += 16)
        dump_line(off + i, buf.data() + i, 16, false);
    if (i < len)
        dump_line(off + i, buf.data() + i, size_t(len - i), true);
    printf("\n");
    return 0;
}

// np copies the 1024-byte box 4 bytes at a time. A mark word at +0 (either of two values) shows
// the box is filled. The version follows at +4, then five FLR records from +8, three host-reset
// records from +48 and log text from +72.
int print_riscv_np_bbox_data(int, char **)
{
    uint8_t box[kNpBoxLen + 1] = {};
    for (uint64_t o = 0; o < kNpBoxLen; o += 4)
        if (!bb_copy(kNpBox + o, box + o, 4))
            return -1;
    uint32_t mark, version;
    memcpy(&mark, box, 4);
    memcpy(&version, box + 4, 4);
    // Without a known mark the command still returns 0; only the mark and a notice print.
    if (mark != 0xF1F2F3F4u && mark != 0xF5F6F7F8u) {
        printf("bbox_info.header.mark: 0x%08x\n", mark);
        printf("[%s, %d]There is no np_bbox_data.\n", "print_np_bbox_data", __LINE__);
        return 0;
    }
    // An 8-byte record holds a u16 vport or endpoint number, then second, minute, hour, day, month
    // counted from 0 and year counted from 1900 in bytes 2 to 7. If all six time bytes are zero,
    // the slot is unused.
    auto record = [&](size_t off, bool flr) {
        const uint8_t *r = box + off;
        if (!(r[2] | r[3] | r[4] | r[5] | r[6] | r[7]))
            return;
        uint16_t id;
        memcpy(&id, r, 2);
        if (flr)
            printf("[%04u-%02u-%02u %02u:%02u:%02u] vport: 0x%04x flr event record\n", r[7] + 1900u, r[6] + 1u, r[5],
                   r[4], r[3], r[2], id);
        else
            printf("[%04u-%02u-%02u %02u:%02u:%02u] ep_no: %u host reset event record\n", r[7] + 1900u, r[6] + 1u,
                   r[5], r[4], r[3], r[2], id);
    };
    printf("=============================> head info <==============================================\n");
    printf("version: 0x%08x\n", version);
    printf("=============================> flr event info <=========================================\n");
    for (size_t i = 0; i < 5; ++i)
        record(8 + 8 * i, true);
    printf("=============================> reset event info <=======================================\n");
    for (size_t i = 0; i < 3; ++i)
        record(48 + 8 * i, false);
    printf("=============================> log info <===============================================\n");
    printf("%s\n", reinterpret_cast<const char *>(box + 72));   // box[1024] keeps it terminated
    printf("=============================> end <====================================================\n");
    return 0;
}

// Taln console: on EP4 the ring is read through the card window, and card 0x100000 must first show
// the Taln magic. On other functions the position words are read straight from the BAR.
int print_taln_black_box(int, char **)
{
    int kind = check_network_card_device_type();
    uint32_t start = 0, size = 0;
    if (kind == BB_KIND_EP4) {
        printf("[%s, %d]This is qy ep4 pf(only for pyxl).\n", __func__, __LINE__);
        uint32_t sig = 0;
        if (!bb_copy_card(kind, 0x100000, &sig, 4) || sig != BB_TALN_MAGIC) {
            printf("[%s, %d]The device has no pstore information.\n", __func__, __LINE__);
            return -1;
        }
        if (!bb_copy_card(kind, kConsole + 4, &start, 4) || !bb_copy_card(kind, kConsole + 8, &size, 4))
            return -1;
    } else {
        start = bar_u32(kConsole + 4);
        size = bar_u32(kConsole + 8);
    }
    // Positions past the ring make it empty; nothing past it is read.
    if (start > kConsoleCap || size > kConsoleCap) {
        printf("\n");
        return 0;
    }
    // Copies n text bytes from ring position from and prints each nonzero byte; returns false when
    // the copy leaves the mapping.
    auto put = [&](uint64_t from, uint64_t n) {
        std::vector<uint8_t> buf(n);
        if (n && !bb_copy_card(kind, kConsole + 12 + from, buf.data(), n))
            return false;
        for (uint8_t c : buf)
            put_text_byte(c);
        return true;
    };
    bool ok;
    // When the two words are equal, only bytes 0 to start print. Otherwise the tail from start
    // prints first, then the head from 0. Off EP4 the tail runs to the ring's capacity: start
    // 0x100 gives 0x7FFF4 - 0x100 bytes. On EP4 the tail runs up to size, and is empty when size
    // is not above start.
    if (start == size) {
        ok = put(0, start);
    } else {
        uint64_t tail = kind == BB_KIND_EP4 ? (size > start ? size - start : 0) : kConsoleCap - start;
        ok = put(start, tail) && put(0, start);
    }
    printf("\n");
    return ok ? 0 : -1;
}

// scp bbox_log: argv[3] kazm moves to the second ring base, and pyxl reads the default base
// through the EP4 window. Any other word, or none, reads the default base from the BAR. The header
// holds the magic at +0, the read and write positions at +4 and +8 and a full flag at +12; data
// starts at +16.
int print_scp_black_box(int argc, char **argv)
{
    int kind = BB_KIND_UNKNOWN;
    uint64_t base = kScpRing;
    if (argc >= 4 && strcmp(argv[3], "kazm") == 0)
        base = kScpRingKazm;
    else if (argc >= 4 && strcmp(argv[3], "pyxl") == 0)
        kind = BB_KIND_EP4;
    uint8_t head[16];
    if (!bb_copy_card(kind, base, head, sizeof head)) {
        printf("[%s, %d]No valid scp zlog content! magic: 0x%0x\n", __func__, __LINE__, 0u);
        return -1;
    }
    uint32_t magic, rd, wr;
    memcpy(&magic, head, 4);
    memcpy(&rd, head + 4, 4);
    memcpy(&wr, head + 8, 4);
    if (magic != BB_RUMO_MAGIC) {
        printf("[%s, %d]No valid scp zlog content! magic: 0x%0x\n", __func__, __LINE__, magic);
        return -1;
    }
    // Positions outside the ring, or a write position behind the read position, print nothing and
    // still return 0.
    if (rd >= kScpData || wr >= kScpData || wr < rd)
        return 0;
    // Equal positions mean an empty ring, or a full one when the flag byte is 1. Because wr stays
    // below 16384, the first branch below is taken only for a full ring: for rd 100 it copies
    // 16284 bytes from 100, then 100 bytes from 0.
    uint64_t length = wr != rd ? wr - rd : (head[12] == 1 ? kScpData : 0);
    // The buffer is larger than the ring, so the copied text stays zero-terminated; printf stops
    // at its first zero byte.
    static char text[16396];
    memset(text, 0, sizeof text);
    std::vector<uint8_t> ring(kScpData);
    if (length && !bb_copy_card(kind, base + 16, ring.data(), ring.size()))
        return -1;
    if (length >= kScpData - rd) {
        memcpy(text, ring.data() + rd, kScpData - rd);
        memcpy(text + (kScpData - rd), ring.data(), length + rd - kScpData);
    } else {
        memcpy(text, ring.data() + rd, length);
    }
    if (length)
        printf("%s\n", text);
    return 0;
}

// Rumo subcommands by name. Each gets the full argc and argv, so its own arguments start at
// argv[3].
struct sub_cmd {
    const char *name;
    int (*fn)(int, char **);
};
const sub_cmd kRumoCmds[] = {
    {"zlog", print_rumo_riscv_black_box},     {"thread_sched", print_rumo_riscv_thread_sched},
    {"bbox_data", print_rumo_riscv_bbox_data}, {"irq_storm", print_rumo_riscv_irq_storm},
    {"irq_trace", print_rumo_riscv_irq_trace}, {"dump_os", dump_rumo_os},
    {"np", print_riscv_np_bbox_data},
};

// Fills g_dev from the PCI address and points g_bb at its mapped BAR 0, which all later reads use.
bool map_device(const char *bdf)
{
    if (riscv_black_box_pci_scan(bdf, &g_dev) != 0) {
        printf("riscv_black_box_pci_scan is failed.\n");
        return false;
    }
    g_bb.base = reinterpret_cast<const uint8_t *>(uintptr_t(g_dev.BarVirtAddr));
    g_bb.len = g_dev.bar_len;
    return true;
}

// alt_first only changes the format of the physical address: without or with a 0x prefix.
void print_mapping(bool alt_first)
{
    printf(alt_first ? "---phy addr is -------%lx\n" : "---phy addr is -------%#lx\n",
           (unsigned long)g_dev.bar_phys_addr);
    printf("---virtual addr is ---%p\n", reinterpret_cast<const void *>(g_bb.base));
    printf("---bar len is --------%lx\n", (unsigned long)g_bb.len);
    printf("---vendor is --------%04x\n", g_dev.vendor_id);
    printf("---devid is ----------%04x\n", g_dev.device_id);
}

} // namespace

// The range check is written so that off plus n cannot wrap. With a 0x800000-byte BAR, off
// 0x7FFFF0 and n 32 fail, because 32 exceeds the 16 bytes left.
bool bb_copy(uint64_t off, void *dst, size_t n)
{
    if (!g_bb.base || off > g_bb.len || n > g_bb.len - off)
        return false;
    memcpy(dst, g_bb.base + off, n);
    return true;
}

// Converts a card address to a BAR offset on EP4 by moving the 64 KiB page number up 4 bits. Card
// 0x200000 maps to BAR 0x2000000, and card 0x12345678 to 0x123405678. bb_ep4_card_addr undoes this
// for offsets whose bits 16 to 19 are zero.
uint64_t bb_ep4_offset(uint64_t a) { return ((a >> 16) << 20) + (a & 0xFFFFu); }
uint64_t bb_ep4_card_addr(uint64_t o) { return ((o >> 4) & 0x0FFFFFFFFFFF0000ull) + (o & 0xFFFFu); }

// Off EP4 the address is used unchanged as a BAR offset.
bool bb_copy_card(int kind, uint64_t addr, void *dst, size_t n)
{
    if (kind != BB_KIND_EP4)
        return bb_copy(addr, dst, n);
    // Each 64 KiB page of card memory starts its own 1 MiB slot of the BAR.
    auto *out = static_cast<uint8_t *>(dst);
    while (n) {
        // Each chunk stops at a 64 KiB page end. For addr 0x10FFF0 and n 32, 16 bytes are copied
        // from BAR 0x100FFF0, then 16 from 0x1100000. A failed chunk returns false, with the
        // earlier chunks already written to dst.
        size_t in_page = size_t(0x10000u - (addr & 0xFFFFu));
        size_t k = std::min(n, in_page);
        if (!bb_copy(bb_ep4_offset(addr), out, k))
            return false;
        out += k;
        addr += k;
        n -= k;
    }
    return true;
}

int check_is_qy_ep4_pf(uint16_t device_id)
{
    for (uint16_t id : kEp4Ids)
        if (id == device_id)
            return 1;
    return 0;
}

// The OS magic at BAR 0x100000 takes precedence over the device ID. An unreadable word reads as 0
// and so falls through to the ID check. Only an unknown result prints the magic.
int check_network_card_device_type(void)
{
    uint32_t magic = bar_u32(BB_OS_MAGIC_OFF);
    if (magic == BB_TALN_MAGIC)
        return BB_KIND_TALN;
    if (magic == BB_RUMO_MAGIC)
        return BB_KIND_RUMO;
    if (check_is_qy_ep4_pf(g_dev.device_id))
        return BB_KIND_EP4;
    printf("magic_num: 0x%04x\n", magic);
    return BB_KIND_UNKNOWN;
}

// prt_rv_bb: argv[0] is the PCI address, argv[1] the OS (rumo, taln or scp) and argv[2] the
// subcommand. At least three words are needed. The device is mapped and its mapping printed before
// the OS name is checked.
int qytool_print_riscv_bb(qytool_cmd_ctx *ctx)
{
    int argc = ctx->argc;
    char **argv = ctx->argv;
    if (argc <= 2) {
        show_cmd_help();
        return 1;
    }
    if (!map_device(argv[0]))
        return 1;
    print_mapping(false);
    const char *os = argv[1], *sub = argv[2];
    // Rumo subcommands require the Rumo magic. A name not in kRumoCmds prints nothing further and
    // returns 0.
    if (strcmp(os, "rumo") == 0) {
        if (check_network_card_device_type() != BB_KIND_RUMO) {
            printf("[%s, %d]The device isn't kazm.\n", __func__, __LINE__);
            return 1;
        }
        for (const sub_cmd &c : kRumoCmds) {
            if (strcmp(c.name, sub) != 0)
                continue;
            if (c.fn(argc, argv) != 0) {
                printf("[%s,%d] failed!\n", __func__, __LINE__);
                return 1;
            }
            return 0;
        }
        return 0;
    }
    // Taln accepts the Taln magic or an EP4 function. np prints the NP box. Any other subcommand
    // prints the console ring, after the black-box record when the subcommand is bbox_data.
    if (strcmp(os, "taln") == 0) {
        int kind = check_network_card_device_type();
        if (kind != BB_KIND_TALN && kind != BB_KIND_EP4) {
            printf("[%s, %d]The device isn't vorq or pyxl.\n", __func__, __LINE__);
            return 1;
        }
        if (strcmp(sub, "bbox_data") == 0 && print_taln_riscv_bbox_data(argc, argv) != 0) {
            printf("[%s,%d] failed!\n", __func__, __LINE__);
            return 1;
        }
        int ret = strcmp(sub, "np") == 0 ? print_riscv_np_bbox_data(argc, argv) : print_taln_black_box(argc, argv);
        if (ret != 0) {
            printf("[%s,%d] failed!\n", __func__, __LINE__);
            return 1;
        }
        return 0;
    }
    // scp checks no card kind. Only bbox_log does anything; any other subcommand returns 0.
    if (strcmp(os, "scp") == 0) {
        if (strcmp(sub, "bbox_log") == 0 && print_scp_black_box(argc, argv) != 0) {
            printf("[%s,%d] Failed!\n", __func__, __LINE__);
            return 1;
        }
        return 0;
    }
    printf("only support select: <taln> or <rumo>.\n");
    return 1;
}

// show_os_status needs only the PCI address. Taln and EP4 functions get the Taln summary, Rumo
// gets the Rumo one, and an unknown kind returns 1.
int qytool_show_os_status(qytool_cmd_ctx *ctx)
{
    if (ctx->argc < 1) {
        show_cmd_help();
        return 1;
    }
    if (!map_device(ctx->argv[0]))
        return 1;
    print_mapping(true);
    int kind = check_network_card_device_type();
    if (kind == BB_KIND_TALN || kind == BB_KIND_EP4) {
        show_taln_status();
    } else if (kind == BB_KIND_RUMO) {
        show_rumo_status();
    } else {
        printf("[%s, %d] failed\n", "show_os_status", __LINE__);
        return 1;
    }
    return 0;
}
