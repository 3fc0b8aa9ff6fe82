// SerDes register access: lane addressing and byte order over the register
// bridge, which turns every 32-bit access into one register message to the
// card firmware (register module 8, "eserdes"). All SerDes layers reach the
// hardware only through these operations, and wait only through hal_pipe_dly.
#pragma once

#include "sds_lane_man.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#define SDS_REG_MODULE_ID 8             // "eserdes"
#define SDS_LANE_WINDOW_SHIFT 18        // lane windows are 0x40000 bytes apart
#define SDS_IP_REG_BASE 0x400000u       // SerDes IP register n at 0x400000 + 4 n
#define SDS_REG_WINDOW_SIZE 0x800000u
#define SDS_PRINT_LEVEL_DEFAULT 2

extern uint64_t g_au64SerdesRegBaseVa[SDS_CHIP_NUM];
extern std::atomic<uint32_t> g_udSdsPrntLv;

uint64_t SdsLaneRegBaseVa(uint32_t udChipId, uint32_t udLaneId);
uint32_t SdsRegRd(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset);
void SdsRegWr(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset, uint32_t udValue);
void SdsRegRMW(uint32_t udChipId, uint32_t udLaneId, uint32_t udOffset, uint32_t udValue, uint32_t udMask);

uint32_t HAL_SERDES_READ32(uint64_t uddAddr);
void HAL_SERDES_WRITE32(uint64_t uddAddr, uint32_t udValue);
uint32_t hal_pipe_rd(uint64_t uddAddr);
void hal_pipe_wr(uint64_t uddAddr, uint32_t udValue);
void hal_pipe_rmw(uint64_t uddAddr, uint32_t udValue, uint32_t udMask);
void hal_pipe_dly(uint32_t udUs);

uint32_t SdsSetPrintLevel(uint32_t udLevel);
uint32_t SdsByteSwap32(uint32_t udValue);

// Lock hooks around lane operations. They exclude nothing: one lane is kept
// in one thread by its callers.
inline void SERDES_MUTEX_LOCK(void) {}
inline void SERDES_MUTEX_UNLOCK(void) {}

// Prints of the SerDes layers by kind, each under its print level.
#define SDS_PRINT_INFO(fmt, ...)                                                                  \
    do {                                                                                          \
        if (g_udSdsPrntLv.load() == 0)                                                            \
            printf("#INFO: " fmt, ##__VA_ARGS__);                                                 \
    } while (0)
#define SDS_PRINT_WARN(fmt, ...)                                                                  \
    do {                                                                                          \
        if (g_udSdsPrntLv.load() < 2)                                                             \
            printf("#WARNING: " fmt, ##__VA_ARGS__);                                              \
    } while (0)
#define SDS_PRINT_ERR(fmt, ...)                                                                   \
    do {                                                                                          \
        if (g_udSdsPrntLv.load() < 3)                                                             \
            printf("#ERROR: " fmt, ##__VA_ARGS__);                                                \
    } while (0)
#define SDS_PRINT_PARM_ERR(fmt, ...)                                                              \
    do {                                                                                          \
        if (g_udSdsPrntLv.load() < 4)                                                             \
            printf("[%s %d] #ERROR: " fmt, __func__, __LINE__, ##__VA_ARGS__);                    \
    } while (0)
