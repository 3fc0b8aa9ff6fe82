// The port library reaches the operating system only through these wrappers.
// Delays run on the platform seam's clock (virtual time under the simulated
// card) and /dev/mem is opened through the seam's path prefix, so tests never
// touch the real device.
#pragma once

#include <cstdint>
#include <mutex>
#include <pthread.h>

extern "C" {

void *PubMalloc(uint64_t uddSize);
void PubFree(void *pvPtr);
uint32_t Pub_S_Strncpy(char *pcDst, uint64_t uddDstSize, const char *pcSrc, uint64_t uddCount);
uint32_t Pub_S_Memcpy(void *pvDst, uint64_t uddDstSize, const void *pvSrc, uint64_t uddCount);
uint32_t Pub_S_Memset(void *pvDst, uint64_t uddDstSize, uint32_t udValue, uint64_t uddCount);

// One tick is 10 ms.
void PubTaskDelay(uint32_t udTicks);
// Whole ticks: milliseconds / 10, at least one.
void PubTaskMsDelay(uint32_t udMs);
void PubUsDelay(uint32_t udUs);

int PubPthreadMutexLock(pthread_mutex_t *ptMutex);
int PubPthreadMutexUnlock(pthread_mutex_t *ptMutex);

// 0 or 0xFFFFFFFF (-1).
uint32_t PubP2VAddrMmap(uint64_t uddPhyAddr, uint32_t udSize, uint64_t *puddVirAddr);
uint32_t PubP2VAddrUnmap(uint64_t uddVirAddr, uint32_t udSize);

}

// A mutex whose waiters sleep on the platform clock between tries: under the
// simulated card virtual time keeps moving while a thread waits, even when
// the holder itself waits on that clock.
struct PubClockMutex {
    std::mutex m;
    void lock();
    bool try_lock() { return m.try_lock(); }
    void unlock() { m.unlock(); }
};

// The lock of one quad of lanes (quads above 2 share one). The ports of a quad
// share MAC and PCS registers and each port has a thread of its own: the
// register layers hold it around every read-modify-write of such a register,
// so one port never writes back another's bits as they were before its change.
std::unique_lock<PubClockMutex> PubQuadRegLock(uint32_t udQuad);
