// Locks of the BAR message channel: every synchronous send holds one from
// before it writes its request until it has read the reply. A soft lock is a
// mutex of this process; a hard lock is a spin-lock byte in card memory that
// other hosts' drivers and the card can honour too.
#pragma once

#include <cstdint>
#include <mutex>

#define BAR_LOCK_NUM 1120
#define BAR_HARD_LOCK_MAX 510
#define BAR_HARD_LOCK_TRIES 200

extern std::mutex lock_array[BAR_LOCK_NUM];
extern const uint8_t lock_type_tbl[4];

int bar_chan_lock(uint8_t src, uint8_t dst, uint16_t src_pcie_id, uint64_t base);
int bar_chan_unlock(uint8_t src, uint8_t dst, uint16_t src_pcie_id, uint64_t base);
uint32_t pcieid_to_lockid(uint16_t pcie_id, uint8_t dst);
uint32_t pcie_id_to_hard_lock(uint16_t pcie_id, uint8_t dst);
void bar_soft_lock(uint16_t pcie_id, uint8_t dst);
void bar_soft_unlock(uint16_t pcie_id, uint8_t dst);
int bar_hard_lock(uint16_t pcie_id, uint8_t dst, uint64_t base);
int bar_hard_unlock(uint16_t pcie_id, uint8_t dst, uint64_t base);
int jvqy_spinlock_lock(uint32_t lock_id, uint64_t spin_base, uint64_t label_base, uint16_t label);
int jvqy_spinlock_unlock(uint32_t lock_id, uint64_t spin_base, uint64_t label_base);
int bar_chan_pf_init_spinlock(uint16_t pcie_id, uint64_t base);
void bar_init_lock_arr(void);
