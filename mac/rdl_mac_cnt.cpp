// MAC interrupts and hardware counters, and their shows.
#include "rdl_mac.h"
#include "mac_msg.h"
#include "pub_user.h"

// Each row holds the event register offset, one mask bit and the text printed when that bit is
// set. int_bits_print also applies these rows to the status value from offset 0x010, so status
// bits get these same texts. Only bits 0 to 22 are described, so a set bit above 0x400000 prints
// no line.
const T_MAC_INT_EVENT gtMacIntEvent[MAC_INT_EVENT_NUM] = {
    {0x014, 0x1, "bit0 :rx&tx byte count overflow."},
    {0x014, 0x2, "bit1 :rx&tx error frame count overflow."},
    {0x014, 0x4, "bit2 :transmit frame count overflow."},
    {0x014, 0x8, "bit3 :receive frame count overflow."},
    {0x014, 0x10, "bit4 :transmit LPI."},
    {0x014, 0x20, "bit5 :receive LPI."},
    {0x014, 0x40, "bit6 :transmit packet fifo full."},
    {0x014, 0x80, "bit7 :transmit packet fifo empty."},
    {0x014, 0x100, "bit8 :transmit packet fifo underflow."},
    {0x014, 0x200, "bit9 :receive packet fifo full."},
    {0x014, 0x400, "bit10:receive packet fifo empty."},
    {0x014, 0x800, "bit11:receive packet fifo overflow."},
    {0x014, 0x1000, "bit12:link interruption fault(cmac rsv)."},
    {0x014, 0x2000, "bit13:remote fault."},
    {0x014, 0x4000, "bit14:local fault."},
    {0x014, 0x8000, "bit15:pri0 pfc deadlock."},
    {0x014, 0x10000, "bit16:pri1 pfc deadlock."},
    {0x014, 0x20000, "bit17:pri2 pfc deadlock."},
    {0x014, 0x40000, "bit18:pri3 pfc deadlock."},
    {0x014, 0x80000, "bit19:pri4 pfc deadlock."},
    {0x014, 0x100000, "bit20:pri5 pfc deadlock."},
    {0x014, 0x200000, "bit21:pri6 pfc deadlock."},
    {0x014, 0x400000, "bit22:pri7 pfc deadlock."},
};

// Each receive row pairs a counter id for RdlMacCntpMacRegGet and RdlMacCntpMacRegClr with the
// name shown beside a non-zero value. Position i means the same kind of counter as position i of
// the transmit table; for example, both hold the error frame counter at position 19.
// RdlMacSpeedShow reads ids 0 and 0x5000 directly, so changing them here must be matched there.
const T_MAC_CNT_REG gtMacRcvRegStatic[MAC_HW_CNT_NUM] = {
    {0, "Receive_Total_Frames_Counter"},          {1, "Receive_Pause_Frames_Counter"},
    {2, "Receive_Unicast_Frames_Counter"},        {3, "Receive_Multicast_Frames_Counter"},
    {4, "Receive_Broadcast_Frames_Counter"},      {5, "Receive_VLAN_Frames_Counter"},
    {6, "Receive_64_Bytes_Frames_Counter"},       {7, "Receive_65_127_Bytes_Frames_Counter"},
    {8, "Receive_128_255_Bytes_Frames_Counter"},  {9, "Receive_256_511_Bytes_Frames_Counter"},
    {10, "Receive_512_1023_Bytes_Frames_Counter"}, {11, "Receive_1024_1518_Bytes_Frames_Counter"},
    {12, "Receive_1519_max_Bytes_Frames_Counter"}, {13, "Receive_Undersized_Frames_Counter"},
    {14, "Receive_Oversized_Frames_Counter"},     {15, "Receive_Fragment_Frames_Counte"},
    {16, "Receive_Jabber_Frames_Counter"},        {17, "Receive_Control_Frames_Counter"},
    {18, "Receive_EEE_Frames_Counter"},           {38, "Receive_Error_Frames_Counter"},
    {39, "Receive_FCS_Error_Frames_Counter"},     {40, "Receive_Dropped_Frames_Counter"},
    {0x5000, "Receive_Total_Frame_Bytes_Counter"}, {0x5001, "Receive_Good_Bytes_Counter"},
};

// Transmit ids follow the receive layout row for row. The frame and byte totals, ids 19 and
// 0x5002, are also read directly by RdlMacSpeedShow.
const T_MAC_CNT_REG gtMacTxRegStatic[MAC_HW_CNT_NUM] = {
    {19, "Transmit_Total_Frames_Counter"},          {20, "Transmit_Pause_Frames_Counter"},
    {21, "Transmit_Unicast_Frames_Counter"},        {22, "Transmit_Multicast_Frames_Counter"},
    {23, "Transmit_Broadcast_Frames_Counter"},      {24, "Transmit_VLAN_Frames_Counter"},
    {25, "Transmit_64_Bytes_Frames_Counter"},       {26, "Transmit_65_127_Bytes_Frames_Counter"},
    {27, "Transmit_128_255_Bytes_Frames_Counter"},  {28, "Transmit_256_511_Bytes_Frames_Counter"},
    {29, "Transmit_512_1023_Bytes_Frames_Counter"}, {30, "Transmit_1024_1518_Bytes_Frames_Counter"},
    {31, "Transmit_1519_max_Bytes_Frames_Counter"}, {32, "Transmit_Undersized_Frames_Counter"},
    {33, "Transmit_Oversized_Frames_Counter"},      {34, "Transmit_Fragment_Frames_Counter"},
    {35, "Transmit_Jabber_Frames_Counter"},         {36, "Transmit_Control_Frames_Counter"},
    {37, "Transmit_EEE_Frames_Counter"},            {41, "Transmit_Error_Frames_Counter"},
    {42, "Transmit_FCS_Error_Frames_Counter"},      {43, "Transmit_Dropped_Frames_Counter"},
    {0x5002, "Transmit_Total_Frame_Bytes_Counter"}, {0x5003, "Transmit_Good_Bytes_Counter"},
};

namespace {

// Offsets inside one MAC block; RdlMacRegRead and RdlMacRegWrite add them to that MAC's base
// address. 0x014 matches the offset column of gtMacIntEvent.
constexpr uint32_t kRegIntStatus = 0x010;
constexpr uint32_t kRegIntEvent = 0x014;

// Direction 0 selects the receive table; any other value, not only 1, selects the transmit table.
const T_MAC_CNT_REG *cnt_table(uint32_t udDir) { return udDir == 0 ? gtMacRcvRegStatic : gtMacTxRegStatic; }

// The value line, then one line per described bit, or the "none" line.
void int_bits_print(uint32_t udMacId, uint32_t udValue, const char *pcKind, const char *pcNone)
{
    printf("Xmac[%d] %s Value: 0x%08x\n", int(udMacId), pcKind, udValue);
    if (udValue == 0) {
        printf("Xmac[%d] %s\n", int(udMacId), pcNone);
        return;
    }
    // Lines print in table order, low bit first. For example, 0x6000 prints the remote fault line
    // and then the local fault line.
    for (const T_MAC_INT_EVENT &row : gtMacIntEvent)
        if (udValue & row.udMask)
            printf("Xmac[%d] Int %s: %s\n", int(udMacId), pcKind, row.acText);
}

} // namespace

extern "C" {

// The status register is read raw with no MAC id check; the show functions check the id before
// calling this.
uint32_t RdlMacIntStatusGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudStatus)
{
    MAC_PARM_CHECK(NULL == pudStatus);
    *pudStatus = RdlMacRegRead(ucChipId, udRdlMacId, kRegIntStatus);
    return 0;
}

uint32_t RdlMacIntEventGet(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t *pudEvent)
{
    MAC_PARM_CHECK(NULL == pudEvent);
    *pudEvent = RdlMacRegRead(ucChipId, udRdlMacId, kRegIntEvent);
    return 0;
}

// udMask is written to the event register unchanged. RdlMacIntEventShow passes 0x7FFFFFFF, which
// sets every bit except bit 31.
uint32_t RdlMacIntEventClr(uint8_t ucChipId, uint32_t udRdlMacId, uint32_t udMask)
{
    return RdlMacRegWrite(ucChipId, udRdlMacId, kRegIntEvent, udMask);
}

uint32_t RdlMacIntStatusShow(uint8_t ucChipId, uint32_t udMacId)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    uint32_t udStatus = 0;
    MAC_CALL(RdlMacIntStatusGet(ucChipId, udMacId, &udStatus));
    int_bits_print(udMacId, udStatus, "Status", "no interrupt status!");
    return 0;
}

uint32_t RdlMacIntEventShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udClear)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    // Only exactly 1 clears, and then nothing is printed; a value such as 2 shows the events as 0
    // does.
    if (udClear == 1)
        return RdlMacIntEventClr(ucChipId, udMacId, 0x7FFFFFFF);
    uint32_t udEvent = 0;
    MAC_CALL(RdlMacIntEventGet(ucChipId, udMacId, &udEvent));
    int_bits_print(udMacId, udEvent, "Event", "no interrupt event!");
    return 0;
}

// puddCnt must hold MAC_HW_CNT_NUM entries, filled in the row order of the chosen direction's
// table.
uint32_t RdlMacHwCntGet(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir, uint64_t *puddCnt)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    MAC_PARM_CHECK(NULL == puddCnt);
    const T_MAC_CNT_REG *ptTbl = cnt_table(udDir);
    for (uint32_t i = 0; i < MAC_HW_CNT_NUM; ++i)
        puddCnt[i] = RdlMacCntpMacRegGet(ucChipId, udMacId, ptTbl[i].udCntId);
    return 0;
}

uint32_t RdlMacHwCntClr(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    const T_MAC_CNT_REG *ptTbl = cnt_table(udDir);
    for (uint32_t i = 0; i < MAC_HW_CNT_NUM; ++i)
        (void)RdlMacCntpMacRegClr(ucChipId, udMacId, ptTbl[i].udCntId);
    return 0;
}

uint32_t RdlMacHwCntShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udDir, uint32_t udClear)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    // The clear path prints nothing. RdlMacCntShow turns any non-zero request into 1 so that it
    // reaches this branch.
    if (udClear == 1)
        return RdlMacHwCntClr(ucChipId, udMacId, udDir);
    const T_MAC_CNT_REG *ptTbl = cnt_table(udDir);
    for (uint32_t i = 0; i < MAC_HW_CNT_NUM; ++i) {
        uint64_t uddValue = RdlMacCntpMacRegGet(ucChipId, udMacId, ptTbl[i].udCntId);
        // Zero counters are skipped so only active ones print; the "Addr" column shows the counter
        // id from the table, not a register address.
        if (uddValue != 0)
            printf("Addr 0x%08x: 0x%llx, %s \n", ptTbl[i].udCntId, static_cast<unsigned long long>(uddValue),
                   ptTbl[i].acName);
    }
    return 0;
}

uint32_t RdlMacCntShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udClear)
{
    MAC_PARM_CHECK(!RdlIsMacIdValid(ucChipId, udMacId));
    // Receive is shown before transmit, and any non-zero udClear becomes 1, because
    // RdlMacHwCntShow clears only on exactly 1.
    uint32_t udMode = udClear != 0 ? 1 : 0;
    (void)RdlMacHwCntShow(ucChipId, udMacId, 0, udMode);
    (void)RdlMacHwCntShow(ucChipId, udMacId, 1, udMode);
    return 0;
}

uint32_t RdlMacCntShowAll(uint32_t udClear)
{
    // Only chip 0 is walked, and ids that fail RdlIsMacIdValid are skipped.
    const uint8_t ucChipId = 0;
    for (uint32_t udRdlMacId = 0; udRdlMacId < RDL_MAC_ID_NUM; ++udRdlMacId) {
        if (!RdlIsMacIdValid(ucChipId, udRdlMacId))
            continue;
        // When clearing, neither the header nor the blank separator line is printed.
        if (udClear != 0) {
            (void)RdlMacCntShow(ucChipId, udRdlMacId, 1);
            continue;
        }
        // Ids below RDL_XMAC_ID_NUM_MAX are labelled Xmac and the others Cmac, followed by the
        // lane number from RdlMacLaneOf.
        printf("----------  %s%d  ----------\n", udRdlMacId < RDL_XMAC_ID_NUM_MAX ? "Xmac" : "Cmac",
               int(RdlMacLaneOf(udRdlMacId)));
        (void)RdlMacCntShow(ucChipId, udRdlMacId, 0);
        printf("\n");
    }
    return 0;
}

uint32_t RdlMacSpeedShow(uint8_t ucChipId, uint32_t udMacId, uint32_t udSeconds)
{
    // A zero period would divide by zero in the rate, so it is refused with 0xFFFFFFFF before any
    // counter is read.
    if (udSeconds == 0) {
        printf("sec should be no less than 1\n");
        return 0xFFFFFFFFu;
    }
    // Even entries are frame counters and each odd entry is the byte counter after it, so
    // direction d uses entries 2d and 2d+1.
    const uint32_t audIds[4] = {0, 0x5000, 19, 0x5002};   // RX frames, RX bytes, TX frames, TX bytes
    uint64_t auddBefore[4], auddAfter[4];
    for (int i = 0; i < 4; ++i)
        auddBefore[i] = RdlMacCntpMacRegGet(ucChipId, udMacId, audIds[i]);
    // The caller blocks for the whole sampling period between the two snapshots.
    PubTaskMsDelay(udSeconds * 1000);
    for (int i = 0; i < 4; ++i)
        auddAfter[i] = RdlMacCntpMacRegGet(ucChipId, udMacId, audIds[i]);
    const char *const apcDir[2] = {"Rx", "Tx"};
    for (int d = 0; d < 2; ++d) {
        uint64_t uddPkts = auddAfter[2 * d] - auddBefore[2 * d];
        uint64_t uddBytes = auddAfter[2 * d + 1] - auddBefore[2 * d + 1];
        // Rate is 8 times bytes over seconds over one million. For example, 250,000,000 bytes in 2
        // seconds gives 8 * 250e6 / 2 / 1e6 = 1000.000 Mbps.
        printf("%s: pktnum=%llu, bytes=%llu, speed rate=%.3f Mbps\n", apcDir[d],
               static_cast<unsigned long long>(uddPkts), static_cast<unsigned long long>(uddBytes),
               8.0 * double(uddBytes) / udSeconds / 1000000.0);
    }
    return 0;
}

}
