// Locks of the BAR message channel.
#include "qytool_bar_lock.h"

#include "qy_platform.h"
#include "qytool_bar_chan.h"

#include <cstdio>

// Takes and releases the lock that guards one sender's use of a sub-channel. bar_chan_lock picks
// the kind of lock from lock_type_tbl by the two ends. A soft lock is one of lock_array's mutexes,
// chosen by pcieid_to_lockid. A hard lock is a byte in card memory, chosen by pcie_id_to_hard_lock
// and claimed by jvqy_spinlock_lock, which also writes an owner label. bar_chan_unlock needs the
// same ends, PCIe id and base, or it reaches a different lock.
std::mutex lock_array[BAR_LOCK_NUM];
// By (row of the source end) x 2 + (column of the destination end): 0 soft,
// anything else hard. No card of this toolkit offers the spin-lock area.
const uint8_t lock_type_tbl[4] = {0, 0, 0, 0};

namespace {

struct pcie_fields {
    uint32_t g, f, v;
    bool flag;
};

// The fields come from fixed bits: g from bits 12 to 14, f from bits 8 to 10, v from the low byte
// and flag from bit 11. For example, 0x1203 gives g 1, f 2, v 3 and flag false.
pcie_fields split_pcie_id(uint16_t id)
{
    return {(id >> 12) & 0x7u, (id >> 8) & 0x7u, id & 0xffu, (id & 0x800u) != 0};
}

// Spin-lock and owner-label areas of a destination end, relative to the base.
void hard_lock_area(uint8_t dst, uint64_t base, uint64_t *spin, uint64_t *label)
{
    *spin = base + (dst == BAR_END_CARD ? 0x2000 : 0x1000);
    *label = base + (dst == BAR_END_CARD ? 0x3800 : 0x2800);
}

// The lock table entry of an end pair, or -1 when no such channel exists.
int lock_type(uint8_t src, uint8_t dst)
{
    uint8_t row = bar_msg_row_index_trans(src), col = bar_msg_col_index_trans(dst);
    if (row == 0xff || col == 0xff)
        return -1;
    return lock_type_tbl[row * 2 + col];
}

} // namespace

void bar_init_lock_arr(void) {}

// A host end gets 1088 + g×8 + f. A card end gets g×8 + f when flag is set, else 32 + g×256 + f×32
// + v, so 0x1203 gives 32+256+64+3 = 355. Any id past the last mutex becomes 0, so such senders
// share mutex 0.
uint32_t pcieid_to_lockid(uint16_t pcie_id, uint8_t dst)
{
    pcie_fields p = split_pcie_id(pcie_id);
    uint32_t id = 0;
    if (dst == BAR_END_HOST)
        id = 1088 + p.g * 8 + p.f;
    else if (dst == BAR_END_CARD)
        id = p.flag ? p.g * 8 + p.f : 32 + p.g * 256 + p.f * 32 + p.v;
    return id > BAR_LOCK_NUM - 1 ? 0 : id;
}

// The byte is 40 + g×8 + f towards the host and g×8 + f towards the card, so 0x1203 towards the
// card takes byte 10.
uint32_t pcie_id_to_hard_lock(uint16_t pcie_id, uint8_t dst)
{
    pcie_fields p = split_pcie_id(pcie_id);
    uint32_t id = 0;
    if (dst == BAR_END_HOST)
        id = 40 + p.g * 8 + p.f;
    else if (dst == BAR_END_CARD)
        id = p.g * 8 + p.f;
    return id > BAR_HARD_LOCK_MAX ? 0 : id;
}

void bar_soft_lock(uint16_t pcie_id, uint8_t dst) { lock_array[pcieid_to_lockid(pcie_id, dst)].lock(); }
void bar_soft_unlock(uint16_t pcie_id, uint8_t dst) { lock_array[pcieid_to_lockid(pcie_id, dst)].unlock(); }

int jvqy_spinlock_lock(uint32_t lock_id, uint64_t spin_base, uint64_t label_base, uint16_t label)
{
    uint8_t val = 0xff;
    // A zero byte counts as free, and the owner label is written at once. Otherwise the loop makes
    // up to 200 reads 1 ms apart, about 200 ms in all, before returning -1.
    for (int tries = 0; tries < BAR_HARD_LOCK_TRIES; ++tries) {
        if (bc_readb(spin_base + lock_id, &val) != 0)
            break;   // outside the BAR: never obtainable
        if (val == 0) {
            bc_writew(label_base + 2ull * lock_id, label);
            return 0;
        }
        qyp_sleep_us(1000);
    }
    printf("\033[31mmsg_chan_err: [%s][%d]spl val: 0x%x lock_id:%u.\n\033[m\n", __func__, __LINE__, val, lock_id);
    return -1;
}

int jvqy_spinlock_unlock(uint32_t lock_id, uint64_t spin_base, uint64_t label_base)
{
    // The label is cleared before the byte reads free, so a new owner's label is never wiped
    // afterwards.
    bc_writew(label_base + 2ull * lock_id, 0);
    bc_writeb(spin_base + lock_id, 0);
    return 0;
}

int bar_hard_lock(uint16_t pcie_id, uint8_t dst, uint64_t base)
{
    uint64_t spin, label;
    hard_lock_area(dst, base, &spin, &label);
    return jvqy_spinlock_lock(pcie_id_to_hard_lock(pcie_id, dst), spin, label, uint16_t(pcie_id | 0x8000u));
}

int bar_hard_unlock(uint16_t pcie_id, uint8_t dst, uint64_t base)
{
    uint64_t spin, label;
    hard_lock_area(dst, base, &spin, &label);
    return jvqy_spinlock_unlock(pcie_id_to_hard_lock(pcie_id, dst), spin, label);
}

int bar_chan_lock(uint8_t src, uint8_t dst, uint16_t src_pcie_id, uint64_t base)
{
    int type = lock_type(src, dst);
    if (type < 0) {
        printf("\033[31mmsg_chan_err: [%s][%d]lock ERR: chan doesn't exist.\n\033[m\n", __func__, __LINE__);
        return BAR_CHAN_NO_CHAN;
    }
    if (type == 0) {
        bar_soft_lock(src_pcie_id, dst);
        return 0;
    }
    return bar_hard_lock(src_pcie_id, dst, base);
}

int bar_chan_unlock(uint8_t src, uint8_t dst, uint16_t src_pcie_id, uint64_t base)
{
    int type = lock_type(src, dst);
    if (type < 0) {
        printf("\033[31mmsg_chan_err: [%s][%d]unlock ERR: chan doesn't exist.\n\033[m\n", __func__, __LINE__);
        return BAR_CHAN_NO_CHAN;
    }
    if (type == 0)
        bar_soft_unlock(src_pcie_id, dst);
    else
        bar_hard_unlock(src_pcie_id, dst, base);
    return 0;
}

int bar_chan_pf_init_spinlock(uint16_t pcie_id, uint64_t base)
{
    for (uint8_t dst : {uint8_t(BAR_END_CARD), uint8_t(BAR_END_HOST)})
        jvqy_spinlock_unlock(pcie_id_to_hard_lock(pcie_id, dst), base + 0x4000, base + 0x5800);
    return 0;
}
