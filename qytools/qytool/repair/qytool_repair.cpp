// The repair command: fix program first (unless an image transfer was cut
// short while it ran), then the whole-flash image piece by piece.
#include "qytool_repair.h"

#include "qytool_cmds.h"
#include "qytool_pci.h"
#include "qytool_settings.h"

#include "qy_platform.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The boot ROM's BAR 0 as mapped by the repair scan.
uint8_t *g_l2d;
// Length of the mapped BAR 0; the fix program's fit check compares against it.
uint64_t g_l2d_len;

// Each word access is a single 32-bit atomic load or store at a byte offset into the window; off
// must be 4-aligned and inside g_l2d_len. Loads acquire and stores release, so data copied before
// a stat word is written is visible before that word.
uint32_t l2d_read(uint32_t off)
{
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(g_l2d + off)).load(std::memory_order_acquire);
}

void l2d_write(uint32_t off, uint32_t v)
{
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(g_l2d + off)).store(v, std::memory_order_release);
}

// Waits for a stat word; false (after a message) when it never comes.
bool l2d_wait(uint32_t off, uint32_t want)
{
    // The wait is counted in nanoseconds in 64 bits, since seconds times 1e9 would overflow 32
    // bits for more than 4 seconds.
    uint64_t limit = uint64_t(QYTOOL_REPAIR_STAT_WAIT_S) * 1000000000u;
    uint64_t start = qyp_now_ns();
    for (;;) {
        uint32_t v = l2d_read(off);
        if (v == want)
            return true;
        if (qyp_now_ns() - start > limit) {
            printf("[firmware_repair] Timed out after %us waiting for the stat word at 0x%x to be %#x (now is "
                   "0x%08x)!\n",
                   QYTOOL_REPAIR_STAT_WAIT_S, off, want, v);
            return false;
        }
        // Polls at a fixed interval; the message on a timeout shows the last value seen.
        qyp_sleep_us(QYTOOL_REPAIR_STAT_POLL_US);
    }
}

// A read-only mapping of a whole file, released on every path.
struct file_map {
    // The fields start as holding nothing, so the destructor releases exactly what map got before
    // any failure.
    int fd = -1;
    void *addr = MAP_FAILED;
    size_t len = 0;
    ~file_map()
    {
        if (addr != MAP_FAILED)
            munmap(addr, len);
        if (fd >= 0)
            close(fd);
    }
    const uint8_t *bytes() const { return static_cast<const uint8_t *>(addr); }
    // Maps the first size bytes of path; false after the message (the image
    // and the fix program name their open failures differently).
    bool map(const char *path, uint32_t size, bool image)
    {
        fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (image)
                printf("open files %s failed, %d\n", path, fd);
            else
                printf("open %d files failed!\n", fd);
            return false;
        }
        // Maps size bytes, as measured by get_file_size, read-only and private. len is set first
        // so the destructor unmaps the same length.
        len = size;
        addr = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (addr == MAP_FAILED) {
            printf("mmap failed, file_buff:%p!\n", addr);
            return false;
        }
        return true;
    }
};

void print_guide(void)
{
    printf("  V1.0.1\n"
           "  About this tool:\n"
           "  1. This tool sends fixram.bin to the boot ROM through its L2D memory, and then the whole-flash\n"
           "     image, which the fix program writes to flash.\n"
           "  2. The boot ROM is a PCIe endpoint, listed as a \"Smart Card\" device; its address may be one of\n"
           "     18:00.0, af:00.0, b1:00.0 or ca:00.0. Confirm it first with \"lspci -nn | grep 8030\".\n"
           "  3. If it is not found, check its ids with \"lspci -vs <bdf_number>\" and change the id settings\n"
           "     \"FW_PCI_VENDOR_ID_BRASKO\" and \"FW_PCI_DEVICE_ID_DPU\" before rebuilding the tool.\n"
           "  4. Before running this tool, execute \"setpci -s <bdf_number> 4.w=0x146\" to enable access to\n"
           "     the device.\n"
           "  5. If the boot ROM does not answer correctly, the tool waits for it and gives up after %u s.\n"
           "  -----------------------------------------------------------------------------\n\n",
           QYTOOL_REPAIR_STAT_WAIT_S);
}

// The fix-program phase; -1 when the program cannot be used or the boot ROM does not answer.
int push_fixram(uint64_t phys)
{
    // Runs the handshake on the stat word: wait for 1, write 2, wait for 3, then copy the program
    // to L2D_FIXRAM_DATA along with its size and offset. Next it writes 4, waits for 5, clears the
    // first 32 bytes and writes the end value. Any timeout returns -1, with the program's mapping
    // released.
    const char *name = REPAIR_FIXRAM_FILE;
    printf("\n==== Addr to write is: 0x%lx\n", (unsigned long)phys);
    uint32_t size;
    if (get_file_size(name, &size) != 0)
        return -1;
    printf("==== Length of the fixram file to write is: %dBytes (~%dkB)\n", int(size), int((size + 1023) / 1024));
    printf("==== ( filename: \"%s\" )\n", name);
    // Summed in 64 bits, so offset plus size cannot wrap past the window length.
    if (uint64_t(L2D_FIXRAM_DATA) + size > g_l2d_len) {
        printf("[firmware_repair] %s of %u bytes does not fit in the boot ROM's window of 0x%lx bytes!\n", name,
               size, (unsigned long)g_l2d_len);
        return -1;
    }
    file_map fm;
    if (!fm.map(name, size, false))
        return -1;
    printf("==== Waiting for fixram_stat from L2D to be: %d (now is 0x%08x)...\n", 1, l2d_read(L2D_FIXRAM_STAT));
    if (!l2d_wait(L2D_FIXRAM_STAT, 1))
        return -1;
    printf("Got fixram_stat=%d, writing %d to L2D.\n\n", 1, 2);
    l2d_write(L2D_FIXRAM_STAT, 2);
    printf("==== Waiting for fixram_stat from L2D to be: %d...\n", 3);
    if (!l2d_wait(L2D_FIXRAM_STAT, 3))
        return -1;
    printf("Got fixram_stat=%d.\n\n", 3);
    printf("==== Writing fixram data to L2D...");
    // Data, size and offset are all written before stat 4, whose release store publishes them
    // together.
    usr_memcpy(g_l2d + L2D_FIXRAM_DATA, fm.bytes(), size);
    l2d_write(L2D_SIZE, size);
    l2d_write(L2D_OFFSET, L2D_FIXRAM_DATA);
    printf("==== Done.\n");
    printf("==== Writing %d to L2D...\n\n", 4);
    l2d_write(L2D_FIXRAM_STAT, 4);
    printf("==== Waiting for fixram_stat from L2D to ITCM: %d...\n", 5);
    if (!l2d_wait(L2D_FIXRAM_STAT, 5))
        return -1;
    printf("Got fixram_stat=%d. PCIe fixing finished successfully!!\n\n", 5);
    // Offsets 0 to 28: the first eight words are zeroed.
    for (uint32_t off = 0; off < 32; off += 4)
        l2d_write(off, 0);
    l2d_write(L2D_FIXRAM_STAT, L2D_FIXRAM_END);
    return 0;
}

// One piece into the buffer, announced and handed over.
bool push_piece(const uint8_t *src, uint32_t len, uint32_t src_addr, uint32_t flash, uint32_t announced, int index)
{
    // For each piece: wait for image stat 1, copy len bytes into the piece buffer, and write the
    // flash address, announced length and source address. Writing stat 2 then hands the piece
    // over. It does not wait for the piece to be taken; the next call's wait for 1, or the
    // caller's, does that.
    printf("==== Waiting for fixram_stat from L2D to be: %#x...\n", 1u);
    if (!l2d_wait(L2D_IMAGE_STAT, 1))
        return false;
    printf("Got fixram_stat=%#x.\n\n", l2d_read(L2D_IMAGE_STAT));
    printf("==== Writing fixram data to L2D...");
    usr_memcpy(g_l2d + REPAIR_PIECE_BUF, src, len);
    l2d_write(L2D_PIECE_FLASH, flash);
    l2d_write(L2D_PIECE_LEN, announced);
    l2d_write(L2D_PIECE_SRC, src_addr);
    printf("==== Writing %#x to L2D...\n\n", 2u);
    l2d_write(L2D_IMAGE_STAT, 2);
    printf("Got fixram_stat=%#x. flash bin tran %d finished successfully!!\n\n", l2d_read(L2D_IMAGE_STAT), index);
    return true;
}

} // namespace

// Rounds up in 64 bits so a size near UINT32_MAX cannot overflow: a size of two pieces plus one
// byte gives 3.
uint32_t repair_piece_count(uint32_t size) { return uint32_t((uint64_t(size) + REPAIR_PIECE_LEN - 1) / REPAIR_PIECE_LEN); }

// Full pieces until the last, which takes the rest: for a size of 2 pieces plus 100 bytes, piece 2
// is 100 bytes and piece 3 is 0.
uint32_t repair_piece_len(uint32_t size, uint32_t i)
{
    uint64_t start = uint64_t(i) * REPAIR_PIECE_LEN;
    if (start >= size)
        return 0;
    return uint32_t(size - start < REPAIR_PIECE_LEN ? size - start : REPAIR_PIECE_LEN);
}

// Copies byte by byte, so each window byte is written by a single one-byte atomic store.
void usr_memcpy(void *dst, const void *src, size_t count)
{
    auto *d = static_cast<uint8_t *>(dst);
    const auto *s = static_cast<const uint8_t *>(src);
    // The stat word written after the copy (a release store) publishes it.
    for (size_t i = 0; i < count; ++i)
        std::atomic_ref<uint8_t>(d[i]).store(s[i], std::memory_order_relaxed);
}

int get_file_size(const char *path, uint32_t *size)
{
    // "e" opens with close-on-exec, a glibc mode letter; the size comes from seeking to the end.
    FILE *f = fopen(path, "rbe");
    if (!f) {
        printf("[firmware_repair] Fail to open %s file!\n", path);
        return -1;
    }
    long len = -1;
    if (fseek(f, 0, SEEK_END) != 0 || (len = ftell(f)) < 0) {
        printf("[firmware_repair] Fail to fseek %s file!\n", path);
        fclose(f);
        return -1;
    }
    fclose(f);
    // Sizes travel in 32-bit window words.
    if (len == 0 || uint64_t(len) > UINT32_MAX) {
        printf("[firmware_repair] Fail to get %s file size!\n", path);
        return -1;
    }
    *size = uint32_t(len);
    return 0;
}

// Refuses an image under REPAIR_IMAGE_MIN, maps it, and writes the busy marker before any piece. A
// run cut short therefore leaves the marker set, and fw_repair then skips the fix program. The
// head goes first, to flash 0, then the window words, then every piece. The done marker is written
// only after the last piece is taken.
int update_flash_bin(const char *image_path)
{
    printf("Start update flash bin...");
    uint32_t size;
    if (get_file_size(image_path, &size) != 0)
        return -1;
    printf("==== Length of the flah bin file to write is: %dBytes (%dMB)\n", int(size),
           int((uint64_t(size) + (1u << 20) - 1) >> 20));
    printf("==== ( filename: \"%s\" )\n", image_path);
    if (size < REPAIR_IMAGE_MIN) {
        printf("err, the file is not a whole flash bin");
        return -1;
    }
    file_map fm;
    if (!fm.map(image_path, size, true))
        return -1;
    l2d_write(L2D_MARKER, L2D_MARKER_BUSY);

    // The head: flash bytes 0 to 0xFFFF.
    if (!push_piece(fm.bytes(), REPAIR_HEAD_LEN, REPAIR_PIECE_BUF, 0, REPAIR_HEAD_LEN, 0) ||
        !l2d_wait(L2D_IMAGE_STAT, 1))
        return -1;

    // Written after the head was taken (stat back to 1): the overall flash start and image size,
    // then the first piece's address with no length yet.
    l2d_write(L2D_OFFSET, REPAIR_FLASH_START);
    l2d_write(L2D_SIZE, size);
    l2d_write(L2D_PIECE_FLASH, REPAIR_FLASH_START);
    l2d_write(L2D_PIECE_LEN, 0);
    // flash advances by the previous piece's announced length. Piece 0 goes to REPAIR_FLASH_START
    // announcing len - REPAIR_FLASH_START, so piece 1 lands at one piece length and piece 2 at
    // two. Each image offset i*REPAIR_PIECE_LEN thus reaches the same flash offset.
    uint32_t flash = REPAIR_FLASH_START, announced = 0;
    for (uint32_t i = 0; i < repair_piece_count(size); ++i) {
        uint32_t len = repair_piece_len(size, i);
        flash += announced;
        // Piece 0 starts at image offset 0; its first 128 KiB (the head and
        // the area after it) are skipped through the source address.
        announced = i == 0 ? len - REPAIR_FLASH_START : len;
        uint32_t src = i == 0 ? REPAIR_PIECE_BUF + REPAIR_FLASH_START : REPAIR_PIECE_BUF;
        // The image offset is formed in 64 bits before being added to the mapping.
        if (!push_piece(fm.bytes() + uint64_t(i) * REPAIR_PIECE_LEN, len, src, flash, announced, int(i)))
            return -1;
    }
    // The final wait for 1 confirms the last piece was taken before the marker says done.
    if (!l2d_wait(L2D_IMAGE_STAT, 1))
        return -1;
    l2d_write(L2D_MARKER, L2D_MARKER_DONE);
    printf("==== Done.\n");
    return 0;
}

// Scans, then uses only the first listed device, which must carry the boot ROM ids and a mapped
// BAR 0 of at least REPAIR_BAR_MIN. The fix program runs only when the marker is not busy, and the
// image follows only after it succeeded.
int fw_repair(const char *image_path)
{
    print_guide();
    fw_repair_pci_scan();
    const DpuFwPciDev &dev = dpuFwPciDevList[0];
    if (g_dpuFwNum == 0 || dev.vendor_id != QYTOOL_BOOTROM_VENDOR_ID || dev.device_id != QYTOOL_BOOTROM_DEVICE_ID) {
        printf("Device (vendor_id=0x%04x, device_id=0x%04x) not found.\n", QYTOOL_BOOTROM_VENDOR_ID,
               QYTOOL_BOOTROM_DEVICE_ID);
        return -1;
    }
    // Every window access stays inside the mapping: the piece buffer with a
    // whole piece must fit.
    if (!dev.BarVirtAddr[0] || dev.bar_len[0] < REPAIR_BAR_MIN) {
        printf("[firmware_repair] BAR 0 of %s maps 0x%lx bytes, at least 0x%x are needed!\n", dev.name,
               (unsigned long)(dev.BarVirtAddr[0] ? dev.bar_len[0] : 0), REPAIR_BAR_MIN);
        firmware_repair_pci_dev_munmap();
        return -1;
    }
    g_l2d = reinterpret_cast<uint8_t *>(uintptr_t(dev.BarVirtAddr[0]));
    g_l2d_len = dev.bar_len[0];
    int ret = 0;
    if (l2d_read(L2D_MARKER) != L2D_MARKER_BUSY)
        ret = push_fixram(dev.bar_phys_addr[0]);
    if (ret == 0)
        ret = update_flash_bin(image_path);
    firmware_repair_pci_dev_munmap();
    // Cleared after the unmap so no later access uses the released window.
    g_l2d = nullptr;
    return ret;
}

int do_fw_repair(qytool_cmd_ctx *ctx)
{
    if (ctx->argc < 1 || !ctx->argv[0])
        exit_bad_args();
    // The image path is the first word; any failure becomes exit status 1.
    return fw_repair(ctx->argv[0]) == 0 ? 0 : 1;
}
