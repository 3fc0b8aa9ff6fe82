// MAC block addressing, register access and the counter memories.
#include "rdl_mac.h"
#include "mac_msg.h"
#include "qytool_regs.h"

// One flag per lane id below RDL_XMAC_ID_NUM_MAX, stored by RdlMacLaneValidInfoSet and read by
// RdlIsMacIdValid through RdlMacLaneOf; a zero flag makes the MAC id report invalid.
std::atomic<uint32_t> g_udXmacLaneValidInfo[RDL_XMAC_ID_NUM_MAX];
// When nonzero, every read through MacReadReg32Checked prints its physical address and value;
// writes are never printed.
std::atomic<uint32_t> g_udMacRegPrint{0};
// Virtual base of the MAC window. Every address getter below adds it, and the read trace subtracts
// it again and adds MAC_PHY_BASE_ADDR to show the physical address.
std::atomic<uint64_t> uddMacVirBaseAddr{0};

namespace {

constexpr uint32_t kMacRegModule = 0;      // "pcsmac"
// Each quad owns a 1 << 21 = 0x200000 byte window, so quad 2 starts 0x400000 past the base.
constexpr uint32_t kQuadShift = 21;
// Offsets of the counter, configuration and PTP blocks inside a quad's window.
constexpr uint64_t kCntpOff = 0x10000;
constexpr uint64_t kCfgiOff = 0x20000;
constexpr uint64_t kPtpsOff = 0x34000;
// Wide MACs sit after the four narrow slots (0x0000 to 0x3000), at 0x4000 and 0x5000.
constexpr uint64_t kCmacOff = 0x4000;
// Counter ids below kRam1FirstId live in RAM0, 0x1000 into the counter block, and the rest in RAM1
// at 0xB000; both use 8-byte entries.
constexpr uint64_t kRam0Off = 0x1000;
constexpr uint64_t kRam1Off = 0xB000;
constexpr uint32_t kRam1FirstId = 0x5000;

// Narrow ids pack four per quad and wide ids two per quad, counted from RDL_XMAC_ID_NUM_MAX;
// narrow id 6 gives quad 1, and so does RDL_XMAC_ID_NUM_MAX + 3.
uint32_t mac_quad(uint32_t udRdlMacId)
{
    return udRdlMacId < RDL_XMAC_ID_NUM_MAX ? udRdlMacId >> 2 : (udRdlMacId - RDL_XMAC_ID_NUM_MAX) >> 1;
}

// Reads the high word first, then the low word, and keeps the entry's width.
uint64_t cntp_ram_get(uint64_t uddEntry, uint32_t udHighMask)
{
    uint64_t uddHigh = MAC_READ_REG32(uddEntry + 4) & udHighMask;
    uint64_t uddLow = MAC_READ_REG32(uddEntry);
    return (uddHigh << 32) | uddLow;
}

// Zeroes the low word, then the high word, of one 8-byte counter entry.
void cntp_ram_clr(uint64_t uddEntry)
{
    MAC_WRITE_REG32(uddEntry, 0);
    MAC_WRITE_REG32(uddEntry + 4, 0);
}

} // namespace

// A failed read stores 0 into *pudValue and returns the tool's nonzero status, so callers that
// must tell a failure from a zero register use this instead of MAC_READ_REG32.
int MacReadReg32Checked(uint64_t uddAddr, uint32_t *pudValue)
{
    uint32_t udValue = 0;
    int ret = qytool_read_reg(kMacRegModule, uddAddr, &udValue);
    *pudValue = ret == 0 ? udValue : 0;
    if (g_udMacRegPrint.load() != 0)
        printf("[mac|read  ] RegAddr %llx, r %x\n",
               static_cast<unsigned long long>(uddAddr - uddMacVirBaseAddr.load() + MAC_PHY_BASE_ADDR), *pudValue);
    return ret;
}

extern "C" {

// The write status is dropped, so a failed write goes unnoticed here.
void MAC_WRITE_REG32(uint64_t uddAddr, uint32_t udValue)
{
    (void)qytool_write_reg(kMacRegModule, uddAddr, &udValue);
}

uint32_t MAC_READ_REG32(uint64_t uddAddr)
{
    uint32_t udValue = 0;
    (void)MacReadReg32Checked(uddAddr, &udValue);
    return udValue;
}

void RdlChipIsInit(uint8_t) {}

// Narrow id 5 is quad 1, slot 1, giving base + 0x200000 + 0x1000; wide id RDL_XMAC_ID_NUM_MAX + 3
// is quad 1, slot 1, giving base + 0x200000 + 0x5000. The chip id is ignored.
uint64_t RdlMacVirBaseAddrGet(uint8_t, uint32_t udRdlMacId)
{
    uint32_t udQuad, udSlotOff;
    if (udRdlMacId < RDL_XMAC_ID_NUM_MAX) {
        udQuad = udRdlMacId >> 2;
        udSlotOff = (udRdlMacId & 3) << 12;
    } else {
        uint32_t udJ = udRdlMacId - RDL_XMAC_ID_NUM_MAX;
        udQuad = udJ >> 1;
        udSlotOff = ((udJ & 1) << 12) + static_cast<uint32_t>(kCmacOff);
    }
    return uddMacVirBaseAddr.load() + static_cast<uint32_t>(udQuad << kQuadShift) + udSlotOff;
}

// All MACs that map to the same quad share one counter block and get the same address.
uint64_t RdlMacGetCntpBase(uint8_t, uint32_t udRdlMacId)
{
    return uddMacVirBaseAddr.load() + static_cast<uint32_t>(mac_quad(udRdlMacId) << kQuadShift) + kCntpOff;
}

uint64_t RdlMacGetPtpsBase(uint8_t, uint32_t udRdlMacId)
{
    return uddMacVirBaseAddr.load() + static_cast<uint32_t>(mac_quad(udRdlMacId) << kQuadShift) + kPtpsOff;
}

// Takes a quad index directly, unlike the getters above, which take a MAC id.
uint64_t RdlMacGetCfgiBase(uint8_t, uint32_t udQuad)
{
    return uddMacVirBaseAddr.load() + static_cast<uint32_t>(udQuad << kQuadShift) + kCfgiOff;
}

uint32_t RdlMacCfgiRegRead(uint8_t ucChipId, uint32_t udQuad, uint32_t udOffset)
{
    return MAC_READ_REG32(RdlMacGetCfgiBase(ucChipId, udQuad) + udOffset);
}

uint32_t RdlMacCfgiRegWrite(uint8_t ucChipId, uint32_t udQuad, uint32_t udOffset, uint32_t udValue)
{
    MAC_WRITE_REG32(RdlMacGetCfgiBase(ucChipId, udQuad) + udOffset, udValue);
    return 0;
}

// Returns an entry index, not a byte offset. In RAM0 the narrow slots start at 51, 95, 139 and 183
// and the wide slots at 227 and 271, so narrow id 2 with counter 3 gives 3 + 51 + 88 = 142. In
// RAM1 the index is the counter id minus 0x5000, plus 4 per narrow slot (0, 4, 8, 12), or plus 16
// or 20 for the wide slots.
uint32_t RdlMacGetCntpOffset(uint8_t, uint32_t udRdlMacId, uint32_t udCntId)
{
    bool bXmac = udRdlMacId < RDL_XMAC_ID_NUM_MAX;
    if (udCntId < kRam1FirstId)
        return bXmac ? udCntId + 51 + 44 * (udRdlMacId & 3) : udCntId + 227 + 44 * (udRdlMacId & 1);
    uint32_t udByteId = udCntId - kRam1FirstId;
    return bXmac ? udByteId + 4 * (udRdlMacId & 3) : udByteId + 4 * ((udRdlMacId & 1) + 4);
}

// Entry 142 is read at 0x1000 + 8 * 142 = 0x1470 past the counter base; the 0xFFFF high mask gives
// a 48-bit count.
uint64_t RdlMacCntpRam0Get(uint64_t uddCntpAddr, uint32_t udEntry)
{
    return cntp_ram_get(uddCntpAddr + kRam0Off + 8ull * udEntry, 0xFFFF);
}

// The 0xFFFFFF high mask gives a 56-bit count.
uint64_t RdlMacCntpRam1Get(uint64_t uddCntpAddr, uint32_t udEntry)
{
    return cntp_ram_get(uddCntpAddr + kRam1Off + 8ull * udEntry, 0xFFFFFF);
}

uint32_t RdlMacCntpRam0Clr(uint64_t uddCntpAddr, uint32_t udEntry)
{
    cntp_ram_clr(uddCntpAddr + kRam0Off + 8ull * udEntry);
    return 0;
}

uint32_t RdlMacCntpRam1Clr(uint64_t uddCntpAddr, uint32_t udEntry)
{
    cntp_ram_clr(uddCntpAddr + kRam1Off + 8ull * udEntry);
    return 0;
}

// Picks RAM0 or RAM1 with the same kRam1FirstId threshold that RdlMacGetCntpOffset used to build
// the entry.
uint64_t RdlMacCntpMacRegGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCntId)
{
    uint64_t uddCntp = RdlMacGetCntpBase(ucChipId, udRdlMacId);
    uint32_t udEntry = RdlMacGetCntpOffset(ucChipId, udRdlMacId, udCntId);
    return udCntId < kRam1FirstId ? RdlMacCntpRam0Get(uddCntp, udEntry) : RdlMacCntpRam1Get(uddCntp, udEntry);
}

uint32_t RdlMacCntpMacRegClr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udCntId)
{
    uint64_t uddCntp = RdlMacGetCntpBase(ucChipId, udRdlMacId);
    uint32_t udEntry = RdlMacGetCntpOffset(ucChipId, udRdlMacId, udCntId);
    return udCntId < kRam1FirstId ? RdlMacCntpRam0Clr(uddCntp, udEntry) : RdlMacCntpRam1Clr(uddCntp, udEntry);
}

uint32_t RdlMacLaneValidInfoSet(uint8_t, uint32_t udXmacLaneId, uint32_t udIsValid)
{
    // The check guards the store, which indexes an array of RDL_XMAC_ID_NUM_MAX flags.
    MAC_PARM_CHECK(RDL_XMAC_ID_NUM_MAX <= udXmacLaneId);
    g_udXmacLaneValidInfo[udXmacLaneId].store(udIsValid);
    return 0;
}

// Only the four wide MACs 10 to 13 exist (lanes 0, 2, 4 and 6); id 14 and
// above would alias lanes 8 and up, which have no wide MAC.
uint32_t RdlIsMacIdValid(uint8_t, uint32_t udRdlMacId)
{
    // Ids at or past RDL_MAC_ID_NUM report 0, as does any id whose lane flag was never set.
    if (udRdlMacId >= RDL_MAC_ID_NUM)
        return 0;
    return g_udXmacLaneValidInfo[RdlMacLaneOf(udRdlMacId)].load();
}

}
