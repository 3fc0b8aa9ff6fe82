/*
 * Backs the port library's system wrappers in user space: heap, bounded copies, tick delays
 * converted to microseconds on the platform seam's sleep, /dev/mem mappings, and quad register
 * locks built on a mutex that polls on that clock. The bounded copies copy the smaller of count
 * and destination size, and always return 0.
 */
#include "pub_user.h"

#include "qy_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint64_t kUsPerTick = 10000;
constexpr uint64_t kPageMask = 0xFFF;
const char *const kPubFile = "pub/pub_user";

} // namespace

extern "C" {

void *PubMalloc(uint64_t uddSize) { return std::malloc(uddSize); }

void PubFree(void *pvPtr) { std::free(pvPtr); }

uint32_t Pub_S_Strncpy(char *pcDst, uint64_t uddDstSize, const char *pcSrc, uint64_t uddCount)
{
    std::strncpy(pcDst, pcSrc, std::min(uddCount, uddDstSize));
    return 0;
}

uint32_t Pub_S_Memcpy(void *pvDst, uint64_t uddDstSize, const void *pvSrc, uint64_t uddCount)
{
    std::memcpy(pvDst, pvSrc, std::min(uddCount, uddDstSize));
    return 0;
}

uint32_t Pub_S_Memset(void *pvDst, uint64_t uddDstSize, uint32_t udValue, uint64_t uddCount)
{
    // Only the low byte of udValue is used, so 0x1FF fills with 0xFF.
    std::memset(pvDst, static_cast<int>(udValue & 0xFF), std::min(uddCount, uddDstSize));
    return 0;
}

void PubTaskDelay(uint32_t udTicks)
{
    // The seam sleeps in microseconds and resumes after a signal for the time
    // left; a zero-tick delay still gives the processor away for the shortest
    // wait the seam knows.
    uint64_t uddUs = uint64_t(udTicks) * kUsPerTick;
    qyp_sleep_us(uddUs == 0 ? 1 : uddUs);
}

void PubTaskMsDelay(uint32_t udMs)
{
    // 25 ms gives 2 ticks (20 ms). 5 ms rounds down to 0 ticks and becomes 1 tick (10 ms).
    uint32_t udTicks = udMs / 10;
    PubTaskDelay(udTicks == 0 ? 1 : udTicks);
}

void PubUsDelay(uint32_t udUs) { qyp_sleep_us(udUs); }

int PubPthreadMutexLock(pthread_mutex_t *ptMutex) { return pthread_mutex_lock(ptMutex); }

int PubPthreadMutexUnlock(pthread_mutex_t *ptMutex) { return pthread_mutex_unlock(ptMutex); }

uint32_t PubP2VAddrMmap(uint64_t uddPhyAddr, uint32_t udSize, uint64_t *puddVirAddr)
{
    if (puddVirAddr == nullptr) {
        printf("Null Ptr Err! Fuc:%s,Line:%d,File:%s\n", "PubP2VAddrMmap", __LINE__, kPubFile);
        return 0xFFFFFFFFu;
    }
    std::string path = qyp_path("/dev/mem");
    int fd = ::open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0)
        return 0xFFFFFFFFu;
    // mmap needs a page-aligned offset. Physical 0x12345678 with size 0x100 maps 0x778 bytes from
    // 0x12345000 and returns the base plus 0x678.
    uint32_t udLen = static_cast<uint32_t>(uddPhyAddr & kPageMask) + udSize;
    // The descriptor is closed right after this call; the mapping outlives its descriptor.
    void *pvMap = ::mmap(nullptr, udLen, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                         static_cast<off_t>(uddPhyAddr & ~kPageMask));
    ::close(fd);
    if (pvMap == MAP_FAILED)
        return 0xFFFFFFFFu;
    *puddVirAddr = reinterpret_cast<uint64_t>(pvMap) + (uddPhyAddr & kPageMask);
    return 0;
}

uint32_t PubP2VAddrUnmap(uint64_t uddVirAddr, uint32_t udSize)
{
    // Rebuilds the page start and length the same way the mapping did, so udSize must match the
    // size that was mapped.
    void *pvStart = reinterpret_cast<void *>(uddVirAddr & ~kPageMask);
    size_t len = size_t(udSize) + (uddVirAddr & kPageMask);
    return ::munmap(pvStart, len) != 0 ? 0xFFFFFFFFu : 0;
}

}

void PubClockMutex::lock()
{
    // Each failed try sleeps 10 µs of platform time, and waiters take the mutex in no set order.
    while (!m.try_lock())
        qyp_sleep_us(10);
}

std::unique_lock<PubClockMutex> PubQuadRegLock(uint32_t udQuad)
{
    static PubClockMutex s_atQuadLock[4];
    // The array is built on the first call and shared by all callers. Quads 3 and above all map to
    // the last lock.
    return std::unique_lock<PubClockMutex>(s_atQuadLock[udQuad < 3 ? udQuad : 3]);
}
