// The management OS's black-box record (Rumo and Taln layouts) and the CPU
// and heap summary derived from it. Records are copied from the BAR first;
// every field is read from that copy within its length.
#include "qytool_rv_bbox.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Offsets of one layout; the two OSs keep records of one design.
struct rec_layout {
    const char *os;               // "rumo" or "taln"
    // Byte offsets in the record: the thread table, the per-CPU OS-state blocks with their block
    // stride and entry stride, the thread- and IRQ-schedule areas, then the chip-version block.
    size_t threads, os_state, os_block, os_entry, thread_sched, irq_sched, eco;
    // The success flag, the first of the reset words indexed by kResetRows, and the reset count.
    size_t succ, reset_words, reset_count;
    bool u32_counts;              // Taln keeps the three counts as u32
    size_t counts_off;            // first of the six byte counts
};

// Rumo offsets are derived as follows. os_state 712 = 72 + 32 thread entries of 20 bytes. os_entry
// 268 = 4 for the CPU rate + 32 samples of 8 + two heap words. os_block 5364 = 4 + 20 * 268, and
// thread_sched 22168 = 712 + 4 * 5364. irq_sched and eco each follow 4 * 488 = 1952 bytes later.
// The record ends at reset_count + 4 = 26500.
const rec_layout kRumo = {"rumo", 72, 712, 5364, 268, 22168, 24120, 26072, 26456, 26460, 26496, false, 20};
// Taln offsets are derived the same way with 24-byte samples. os_entry 776 = 4 + 32 * 24 + 4,
// os_block is 15524, thread_sched is 720 + 4 * 15524 = 62816, and the record ends at reset_count +
// 4 = 67148. Taln's counts start at 28, after three u32 words from 16; Rumo's start at 20, after
// three bytes and one skipped byte.
const rec_layout kTaln = {"taln", 80, 720, 15524, 776, 62816, 64768, 66720, 67104, 67108, 67144, true, 28};

constexpr int kCpus = 4, kThreads = 32, kEntries = 20, kSchedEntries = 20;
// Each schedule block is a u32 position, 4 bytes that are not read, then 20 entries of 24 bytes: 8
// + 480 = 488.
constexpr size_t kSchedBlock = 488;

// Bounds-checked reader over a copied record. A field that would run past len reads as 0 or as an
// empty string, so a short or empty copy prints zeros instead of reading beyond the copy.
struct rec {
    const uint8_t *p;
    size_t len;
    uint32_t u32(size_t off) const
    {
        uint32_t v = 0;
        if (off + 4 <= len)
            memcpy(&v, p + off, 4);
        return v;
    }
    uint64_t u64(size_t off) const
    {
        uint64_t v = 0;
        if (off + 8 <= len)
            memcpy(&v, p + off, 8);
        return v;
    }
    uint8_t u8(size_t off) const { return off < len ? p[off] : 0; }
    // A name field of up to n bytes, terminated at its first zero.
    std::string text(size_t off, size_t n) const
    {
        if (off >= len)
            return {};
        // The length is cut to the bytes left in the record, so a name missing its zero still
        // stops at len.
        n = std::min(n, len - off);
        const char *s = reinterpret_cast<const char *>(p + off);
        return std::string(s, strnlen(s, n));
    }
};

const char *kRule = "=============================> %s <=========================================\n";

// Prints each CPU's schedule block: the position, then 20 entries of three u32 words and a u64
// time at +16.
void print_sched(const rec &r, size_t base, const char *title)
{
    for (int cpu = 0; cpu < kCpus; ++cpu) {
        size_t b = base + size_t(cpu) * kSchedBlock;
        printf("********************CPU %d******************\n", cpu);
        printf("current position: %u\n", r.u32(b));
        printf("%s\n", title);
        for (int i = 0; i < kSchedEntries; ++i) {
            size_t e = b + 8 + size_t(i) * 24;
            printf("[%d] %u--%u--%u--%lu\n", i, r.u32(e), r.u32(e + 4), r.u32(e + 8), (unsigned long)r.u64(e + 16));
        }
    }
}

// One line of the reset report: the word at L.reset_words + 4 * word is tested against mask.
struct reset_row {
    const char *name;
    int word;
    uint32_t mask;       // any of these bits; 0: the word equals 0x46570001
};
// Word 4 is compared whole. Word 1 with mask 7 reports yes when any of its bits 0 to 2 is set. The
// rows of words 1, 2 and 3 each print a blank tagged line before them.
const reset_row kResetRows[] = {
    {"RESET_I_RST_N        ", 4, 0},   {"RESET_WS1_LOCAL      ", 0, 1u << 8}, {"RESET_EFUSE          ", 0, 1u << 6},
    {"RESET_PERI           ", 0, 1u << 5}, {"RESET_HSMCORE        ", 0, 1u << 4},
    {"RESET_DP_PWRUP_GATHER", 0, 1u << 3}, {"RESET_WS1_GLOBAL     ", 0, 1u << 2},
    {"RESET_DP_DIE_DEST    ", 0, 1u << 1}, {"RESET_I_MCU_RST_N    ", 0, 1u << 0},
    {"RESET_NOT_ALLOWED_1  ", 1, 7u},      {"RESET_DP_DIE_MIDDLE  ", 2, 1u << 7},
    {"RESET_DP_DIE_SOURCE  ", 3, 1u << 3},
};

// Prints a whole record when it starts with 0xABCDABCD. L selects the offsets and whether the
// counts are u32 (Taln) or bytes (Rumo); fn only names the caller in the notice.
void print_record(const rec &r, const rec_layout &L, const char *fn)
{
    if (r.u32(0) != 0xABCDABCDu) {
        printf("[%s, %d]There is no %s_bbox_data.\n", fn, __LINE__, L.os);
        return;
    }
    printf(kRule, "head_info");
    printf("init_flag: 0x%08x\n", r.u32(0));
    printf("bbox_data_bytes: %u\n", r.u32(4));
    printf("bbx_version: %u\n", r.u32(8));
    printf("parse_head_bytes: %u\n", r.u32(12));
    if (L.u32_counts) {
        printf("cpu_num: %u\n", r.u32(16));
        printf("max_thread_num: %u\n", r.u32(20));
        printf("max_info_num: %u\n", r.u32(24));
    } else {
        printf("cpu_num: %d\n", r.u8(16));
        printf("max_thread_num: %d\n", r.u8(17));
        printf("max_info_num: %d\n", r.u8(18));
    }
    const char *counts[] = {"thread_tb_total_bytes", "os_stat_total_bytes", "thread_sched_total_bytes",
                            "irq_sched_total_bytes", "version_info_bytes", "reset_info_bytes"};
    for (size_t i = 0; i < 6; ++i)
        printf("%s: %u\n", counts[i], r.u32(L.counts_off + 4 * i));

    printf(kRule, "thread_info");
    printf("   thread_id  thread_name\n");
    for (int i = 0; i < kThreads; ++i) {
        size_t e = L.threads + size_t(i) * 20;
        printf("[%d] 0x%08x       %s\n", i, r.u32(e), r.text(e + 4, 16).c_str());
    }

    printf(kRule, "OS_state_info");
    bool taln = L.u32_counts;
    // Per CPU there is a u32 position, then 20 entries. Each entry holds the CPU rate, 32
    // per-thread samples and then the heap rate.
    for (int cpu = 0; cpu < kCpus; ++cpu) {
        size_t b = L.os_state + size_t(cpu) * L.os_block;
        printf("********************CPU %d******************\n", cpu);
        printf("current position: %u\n", r.u32(b));
        for (int i = 0; i < kEntries; ++i) {
            size_t e = b + 4 + size_t(i) * L.os_entry;
            // A Taln sample is 24 bytes: ID at +0, a 16-byte name at +4 and the stack rate at +20.
            // A Rumo sample is 8 bytes: ID at +0 and the rate at +4.
            size_t sample = taln ? 24 : 8;
            printf("  OS State Info %d:\n", i);
            printf("    CPU Rate: %u\n", r.u32(e));
            printf("    Stack Rate:");
            printf("\n        thread id:");
            for (int t = 0; t < kThreads; ++t)
                printf(taln ? "%u  " : "0x%08x  ", r.u32(e + 4 + size_t(t) * sample));
            if (taln) {
                printf("\n        thread name:");
                for (int t = 0; t < kThreads; ++t)
                    printf("%s, ", r.text(e + 4 + size_t(t) * sample + 4, 16).c_str());
            }
            printf("\n        stack rate:");
            for (int t = 0; t < kThreads; ++t)
                printf("%u    ", r.u32(e + 4 + size_t(t) * sample + (taln ? 20 : 4)));
            printf("\n    Heap Rate: %u\n", r.u32(e + 4 + kThreads * sample));
        }
    }

    printf(kRule, "irq_sched_info");
    print_sched(r, L.irq_sched, "[n] IRQ--Count--Flag(In/Out)--Time");
    printf(kRule, "thread_sched_info");
    print_sched(r, L.thread_sched, "[n] ID--Count--Flag(In/Out)--Time");

    printf("=============================> eco_chipversion <===========================================\n");
    uint32_t eco = r.u32(L.eco);
    printf("eco_chipversion mhuram value: 0x%08x\n", eco);
    printf("%s\n", eco == 0xAAAA0002u                        ? "chip version with eco"
                   : (eco == 0xAAAA0000u || eco == 0xAAAA0001u) ? "chip version no eco"
                                                               : "Invalid chip version!!!!!");
    printf(kRule, taln ? "current_partirion" : "current_partition");
    printf("current_partirion: 0x%08x\n", r.u32(L.eco + 4));
    printf("=============================> pll_freq_scene <============================================\n");
    // Any value other than 1 or 2 prints the 1.5 GHz line.
    uint32_t pll = r.u32(L.eco + 8);
    printf("riscv pll_freq_scene: 0x%08x\n", pll);
    printf("%s\n", pll == 1   ? "riscv pll frequency: 900MHz (450MHz)."
                   : pll == 2 ? "riscv pll frequency: 1.2GHz (600MHz)."
                              : "riscv pll frequency: 1.5GHz (750MHz).");
    printf("=============================> QY_version_num <============================================\n");
    // The version and the flash name are 32-byte fields at eco + 12 and eco + 44.
    printf("QY_version_num: %s\n", r.text(L.eco + 12, 32).c_str());
    printf("=============================> QY_flash_name <============================================\n");
    printf("QY_flash_name: %s\n", r.text(L.eco + 44, 32).c_str());
    printf("=============================> QY_reset_info <============================================\n");
    printf("riscv_succ_flag:%d\n", int(r.u32(L.succ)));
    printf("riscv_reset_count:%d\n", int(r.u32(L.reset_count)));
    printf("[QY1_CRG] -------------\n");
    printf("[QY1_CRG] reset record info:\n");
    for (const reset_row &row : kResetRows) {
        uint32_t w = r.u32(L.reset_words + 4 * size_t(row.word));
        bool yes = row.mask == 0 ? w == 0x46570001u : (w & row.mask) != 0;
        if (row.word == 1 || row.word == 2 || row.word == 3)
            printf("[QY1_CRG] \n");
        printf("[QY1_CRG]   %s %s\n", row.name, yes ? "yes" : "no");
    }
    printf("[QY1_CRG] -------------\n");
}

// The record of one OS copied out of the BAR; empty when it does not fit.
std::vector<uint8_t> copy_record(uint64_t off, size_t len)
{
    std::vector<uint8_t> buf(len, 0);
    if (!bb_copy(off, buf.data(), len)) {
        printf("[%s, %d]The black-box record at 0x%lx lies outside BAR 0.\n", __func__, __LINE__,
               (unsigned long)off);
        // The buffer is cleared rather than returned half filled; callers treat an empty copy as
        // no record.
        buf.clear();
    }
    return buf;
}

// Taln's record: in place, or on the EP4 function two 64 KiB card pages.
std::vector<uint8_t> taln_record(int kind)
{
    if (kind != BB_KIND_EP4)
        return copy_record(BB_TALN_REC_OFF, BB_TALN_REC_LEN);
    printf("[%s, %d]This is qy ep4 pf(only for pyxl).\n", __func__, __LINE__);
    // The card pages at 0x200000 and 0x300000 are placed back to back, so a record offset past
    // 65536 falls in the second page. For example, eco at 66720 is byte 1184 of card 0x300000. The
    // 128 KiB buffer is longer than the 67148-byte record.
    std::vector<uint8_t> buf(128 * 1024, 0);
    if (!bb_copy_card(kind, 0x200000, buf.data(), 65536) || !bb_copy_card(kind, 0x300000, buf.data() + 65536, 65536)) {
        printf("[%s, %d]The black-box record lies outside BAR 0.\n", __func__, __LINE__);
        buf.clear();
    }
    return buf;
}

} // namespace

// Public wrappers that decode an already copied record of the given length with the matching
// layout.
void print_rumo_bbox_data(const uint8_t *p, size_t len) { print_record(rec{p, len}, kRumo, __func__); }
void print_taln_bbox_data(const uint8_t *p, size_t len) { print_record(rec{p, len}, kTaln, __func__); }

// Copies the Rumo record from BAR 0x110000; returns -1 when it does not fit the mapping.
int print_rumo_riscv_bbox_data(int, char **)
{
    std::vector<uint8_t> buf = copy_record(BB_RUMO_REC_OFF, BB_RUMO_REC_LEN);
    if (buf.empty())
        return -1;
    print_rumo_bbox_data(buf.data(), buf.size());
    return 0;
}

// Reads the Taln record from BAR 0x200000, or through the EP4 window on that function.
int print_taln_riscv_bbox_data(int, char **)
{
    std::vector<uint8_t> buf = taln_record(check_network_card_device_type());
    if (buf.empty())
        return -1;
    print_taln_bbox_data(buf.data(), buf.size());
    return 0;
}

// Status summary from a Taln record: each CPU's latest CPU rate and cpu0's latest heap rate.
void print_taln_status_info(const uint8_t *p, size_t len)
{
    if (!p || len == 0) {
        printf("[%s, %d]Bbox_data is null.\n", __func__, __LINE__);
        return;
    }
    rec r{p, len};
    if (r.u32(0) != 0xABCDABCDu) {
        printf("[%s, %d]There is no taln_status information.\n", __func__, __LINE__);
        return;
    }
    // Taln's position names the next entry to write: the latest is the one before.
    auto latest = [](uint32_t pos) { return pos == 0 ? 19u : pos - 1; };
    printf("============CPU RATE============\n");
    for (int cpu = 0; cpu < kCpus; ++cpu) {
        size_t b = kTaln.os_state + size_t(cpu) * kTaln.os_block;
        uint32_t pos = r.u32(b);
        // Positions up to 20 pass, and 20 maps to entry 19 just as 0 does. For position 5 the rate
        // is read from entry 4, at b + 4 + 4 * 776.
        if (pos > 20) {
            printf("[%s, %d]The cpu%d current position is error.\n", __func__, __LINE__, cpu);
            return;
        }
        printf("cpu%d rate: %u%%\n", cpu, r.u32(b + 4 + latest(pos) * kTaln.os_entry));
    }
    printf("============HEAP RATE============\n");
    uint32_t p0 = r.u32(kTaln.os_state);
    if (p0 > 20) {
        printf("[%s, %d]The cpu0 current position is error.\n", __func__, __LINE__);
        return;
    }
    // The heap rate follows the CPU rate and 32 samples of 24 bytes, 772 bytes into the entry.
    printf("heap rate(ddr): %u%%\n", r.u32(kTaln.os_state + 4 + latest(p0) * kTaln.os_entry + 4 + kThreads * 24));
}

// A failed copy leaves an empty buffer, which print_taln_status_info reports as null.
void show_taln_status(void)
{
    std::vector<uint8_t> buf = taln_record(check_network_card_device_type());
    print_taln_status_info(buf.data(), buf.size());
}

// Rumo's position is used as the latest entry itself, so only 0 to 19 pass. An empty copy reads 0
// at offset 0 and so fails the marker test.
void show_rumo_status(void)
{
    std::vector<uint8_t> buf = copy_record(BB_RUMO_REC_OFF, BB_RUMO_REC_LEN);
    rec r{buf.data(), buf.size()};
    if (r.u32(0) != 0xABCDABCDu) {
        printf("[%s, %d]There is no rumo_status information.\n", __func__, __LINE__);
        return;
    }
    printf("============CPU RATE============\n");
    for (int cpu = 0; cpu < kCpus; ++cpu) {
        size_t b = kRumo.os_state + size_t(cpu) * kRumo.os_block;
        uint32_t pos = r.u32(b);
        if (pos > 19) {
            printf("[%s, %d]The cpu%d current position is error.\n", __func__, __LINE__, cpu);
            return;
        }
        printf("cpu%d rate: %u%%\n", cpu, r.u32(b + 4 + pos * kRumo.os_entry));
    }
    printf("============HEAP RATE============\n");
    uint32_t p0 = r.u32(kRumo.os_state);
    if (p0 > 19) {
        printf("[%s, %d]The cpu0 current position is error.\n", __func__, __LINE__);
        return;
    }
    // Two heap words follow the 32 samples of 8 bytes: l2d at entry + 260 and ocm at entry + 264.
    size_t e = kRumo.os_state + 4 + p0 * kRumo.os_entry;
    printf("heap rate(l2d): %u%%\n", r.u32(e + 4 + kThreads * 8));
    printf("heap rate(ocm): %u%%\n", r.u32(e + 8 + kThreads * 8));
}
