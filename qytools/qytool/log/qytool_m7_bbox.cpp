// M7 black boxes: up to five regions, each the reason of a past reset and a
// 32 KiB log ring, cut into one text file per used region.
#include "qytool_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Reads a black box image and writes one text file per used region into the image's directory.
// m7_black_box_get finds that directory, then for each of the five regions in turn opens the
// source again and hands it to m7_region. m7_region reads the 16-byte reset record at the region's
// start and skips the region if it is marked empty. Otherwise it writes the record as labelled hex
// values, reads the ring head that follows, and copies the logged bytes oldest first, then a
// delimiter. A ring head that fails its check is replaced by an empty one.
#define M7_REGIONS 5
// Region n starts at n * 0xC000 bytes, so region 4 starts at 0x30000.
#define M7_REGION_STRIDE 0xC000L
#define M7_INFO_LEN 16
#define M7_HEAD_LEN 16
#define M7_RING_LEN 32768
#define M7_PATH_MAX 512
#define M7_OUT_PATH_MAX 1024
// A region whose first word reads as this value is skipped, and no file is made for it.
#define M7_EMPTY_COUNT 0xFFFFFFFFu
#define M7_BLOCK 16

static const char DELIMITER_FLASH[] = "\r\n##############################FLASH##############################\r\n";

// The first 16 bytes of a region, read straight into this struct in host byte order.
struct black_box_info {
    uint32_t count;
    uint32_t reset_cause;
    uint32_t reset_type;
    uint32_t ras_reset_type;
};

// Ring head: read and write are byte offsets into the 32 KiB ring that follows it, and wrap tells
// a full ring from an empty one when the two offsets are equal.
struct log_cache_t {
    char magic[4];
    uint32_t read;
    uint32_t write;
    uint8_t wrap;
    uint8_t rsv[3];
};
static_assert(sizeof(log_cache_t) == M7_HEAD_LEN, "ring head layout");

static void err_info(void) { printf("Error info: %s\n", strerror(errno)); }

static bool check_head_legal(const log_cache_t *h)
{
    // A head is accepted only with this magic and both offsets below 32768.
    if (memcmp(h->magic, "omur", 4) != 0 || h->read >= M7_RING_LEN || h->write >= M7_RING_LEN)
        return false;
    // If write is before read the head is rejected, so the region is then handled as empty.
    long diff = long(h->write) - long(h->read);
    return diff >= 0 && diff <= M7_RING_LEN;
}

// 0 empty or invalid, 1 full, 2 partly filled.
static int buffer_status(const log_cache_t *h)
{
    // For example, read=100 and write=612 give 2.
    if (h->read != h->write)
        return 2;
    return h->wrap == 1 ? 1 : 0;
}

// The number of bytes to copy: 32768 for a full ring, write - read (512 in the example above) for
// a partly filled one, else 0.
static long data_length_get(const log_cache_t *h)
{
    switch (buffer_status(h)) {
    case 1: return M7_RING_LEN;
    case 2: return long(h->write) - long(h->read);
    default: return 0;
    }
}

// Copies `len` bytes from the source's position; the region's bytes only,
// so nothing of the ring beyond them reaches the output. The end of a
// truncated source ends the copy.
static int zlog_dump(FILE *src, FILE *dst, long len)
{
    char block[M7_BLOCK];
    while (len > 0) {
        // The copy goes in 16-byte blocks with a shorter last block, so len 40 reads 16, 16 and 8
        // bytes.
        size_t want = size_t(len < M7_BLOCK ? len : M7_BLOCK);
        size_t got = fread(block, 1, want, src);
        if (got == 0) {
            if (ferror(src)) {
                printf("Failed to dump, fread.");
                err_info();
                return -1;
            }
            return 0;
        }
        if (fwrite(block, 1, got, dst) != got) {
            printf("Failed to dump, fwrite.");
            err_info();
            return -1;
        }
        len -= long(got);
    }
    return 0;
}

int zlog_dump_start(FILE *src, FILE *dst, long end)
{
    // Copies from the current position up to the absolute offset end. If end is at or before that
    // position nothing is copied, and if ftell fails the result is -1.
    long pos = ftell(src);
    if (pos < 0)
        return -1;
    return end > pos ? zlog_dump(src, dst, end - pos) : 0;
}

static bool seek_to(FILE *fp, const char *path, long off)
{
    if (fseek(fp, off, SEEK_SET) == 0)
        return true;
    printf("Failed to fseek the m7 black box source file:%s, 0x%lx.\n", path, off);
    err_info();
    return false;
}

static bool write_info(FILE *out, const char *target, const black_box_info &info)
{
    // Labels and values are paired by index; each value is printed as hex followed by a space.
    static const char *const labels[] = {"bbox_cnt:", "reset_cause:", "reset_type:", "ras_reset_type:"};
    const uint32_t values[] = {info.count, info.reset_cause, info.reset_type, info.ras_reset_type};
    for (int i = 0; i < 4; ++i) {
        if (fwrite(labels[i], strlen(labels[i]) + 1, 1, out) != 1) {
            printf("Failed to fwrite the m7 black box target file:%s, item.\n", target);
            err_info();
            return false;
        }
        if (fprintf(out, "0x%x ", values[i]) < 0) {
            printf("Failed to fprintf the m7 black box target file:%s, item\n", target);
            err_info();
            return false;
        }
    }
    if (fwrite(DELIMITER_FLASH, sizeof DELIMITER_FLASH, 1, out) != 1) {
        printf("Failed to fwrite the m7 black box target file:%s, DELIMITER_FLASH.\n", target);
        err_info();
        return false;
    }
    return true;
}

// One region; 1 when it is empty (skipped), 0 done, -1 failure.
static int m7_region(FILE *src, const char *path, const char *dir, int region)
{
    // A static buffer, so the path stays only until the next call and the function is not
    // reentrant.
    static char target[M7_OUT_PATH_MAX];
    // Region 2, for example, starts at 0x18000.
    long start = long(region) * M7_REGION_STRIDE;
    if (!seek_to(src, path, start))
        return -1;
    black_box_info info;
    // After this read the position is start+16, which is where the ring head is later read without
    // a seek.
    if (fread(&info, sizeof info, 1, src) != 1) {
        printf("Failed to fread the m7 black box source file:%s struct black_box_info\n", path);
        err_info();
        return -1;
    }
    if (info.count == M7_EMPTY_COUNT)
        return 1;
    // With dir "/var/log/" and count 7 the name is "/var/log/scp_bbox_cnt_7". Two regions with the
    // same count write the same file, and O_TRUNC lets the later one replace the earlier.
    int n = snprintf(target, sizeof target, "%s%s_%u", dir, "scp_bbox_cnt", info.count);
    if (n < 0 || n >= int(sizeof target)) {
        printf("Failed to snprintf the m7 black box target path:%s\n", dir);
        return -1;
    }
    // O_NOFOLLOW makes the open fail if the target is a symbolic link.
    int fd = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        if (fd >= 0)
            close(fd);
        printf("Failed to open the m7 black box target file:%s\n", target);
        err_info();
        return -1;
    }
    // ret stays -1 unless a branch below sets it; the empty first branch, taken when write_info
    // fails, leaves it at -1.
    int ret = -1;
    log_cache_t head;
    // The ring begins after the record and the head, at start+32.
    long ring = start + M7_INFO_LEN + M7_HEAD_LEN;
    if (!write_info(out, target, info)) {
    } else if (fread(&head, sizeof head, 1, src) != 1) {
        printf("Failed to fread the m7 black box source file:%s, struct log_cache_t.\n", path);
        err_info();
    } else {
        // The replacement head has read=write=0 and wrap=0, so its length is 0 and the file keeps
        // only the reset reason.
        if (!check_head_legal(&head)) {
            memset(&head, 0, sizeof head);
            memcpy(head.magic, "omur", 4);
        }
        long len = data_length_get(&head);
        if (len == 0) {
            // An empty ring leaves this region's file with its reset reason
            // only; the regions after it are still read.
            printf("There is no log in region 0x%x\n", info.count);
            ret = 0;
        } else if (buffer_status(&head) == 2) {
            // A partly filled ring is one span running from read to write.
            ret = seek_to(src, path, ring + long(head.read)) ? zlog_dump(src, out, len) : -1;
        } else {
            // A full ring is copied oldest first. With read=write=1000 and wrap=1 that is 31768
            // bytes from ring+1000 to the end, then 1000 bytes from the ring's start.
            ret = seek_to(src, path, ring + long(head.read)) ? zlog_dump(src, out, M7_RING_LEN - long(head.read)) : -1;
            if (ret == 0)
                ret = seek_to(src, path, ring) ? zlog_dump(src, out, long(head.write)) : -1;
        }
        // The closing delimiter is written only after a copy that succeeded.
        if (ret != 0)
            printf("zlog_dump failed.\n");
        else if (fwrite(DELIMITER_FLASH, sizeof DELIMITER_FLASH, 1, out) != 1) {
            printf("Failed to fwrite the m7 black box target file:%s, DELIMITER_FLASH.\n", target);
            err_info();
            ret = -1;
        }
    }
    // The file is always closed, but a close error is reported only when nothing failed earlier,
    // so the first error message is the one kept.
    if (fclose(out) != 0 && ret == 0) {
        printf("Failed to closing the m7 black box target file:%s.\n", target);
        err_info();
        ret = -1;
    }
    return ret;
}

int m7_black_box_get(const char *path)
{
    if (!path) {
        printf("Input m7 black box path is NULL.");
        printf("\n");
        return -1;
    }
    // The path must fit the buffer together with its terminating zero.
    if (strlen(path) >= M7_PATH_MAX) {
        printf("The length of the input m7 black box path (0x%lx) exceeds the allocated path buffer size (0x%lx).\n",
               (unsigned long)strlen(path), (unsigned long)M7_PATH_MAX);
        return -1;
    }
    char dir[M7_PATH_MAX];
    // The copy is cut after its last slash, so "/data/m7.bin" gives "/data/". A path with no
    // slash, such as "m7.bin", is rejected.
    snprintf(dir, sizeof dir, "%s", path);
    char *slash = strrchr(dir, '/');
    if (!slash) {
        printf("Input m7_black_box_path:%s fail\n", path);
        return -1;
    }
    slash[1] = '\0';
    for (int region = 0; region < M7_REGIONS; ++region) {
        // The source is opened again for each region and closed right after it; the "e" mode flag
        // is the glibc close-on-exec option.
        FILE *src = fopen(path, "rbe");
        if (!src) {
            printf("Failed to open the m7 black box source file:%s\n", path);
            err_info();
            return -1;
        }
        int ret = m7_region(src, path, dir, region);
        fclose(src);
        // The first region that fails ends the run. An empty region returns 1 and the loop goes
        // on.
        if (ret < 0)
            return -1;
    }
    return 0;
}
