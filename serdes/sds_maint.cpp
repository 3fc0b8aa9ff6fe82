// Background adaptation (maintenance), uC pause and resume, TX FIR taps,
// die temperature and the IP blocks' version prints.
#include "sds_pexa.h"

#include <cstring>
#include <ctime>

namespace {

// The four TX FIR tap registers, indexed 0 to 3. The setters below use index 1 for Cn1, 2 for C0
// and 3 for Cp1, and byte k of a packed word goes to register k.
constexpr uint32_t kTapReg[4] = {0x43289C, 0x4328A0, 0x4328A4, 0x4328A8};
// Bounds the uC pause and resume polls. Each pass first waits hal_pipe_dly(1), so the status is
// read at most 20 times and the warning comes on the 21st pass.
constexpr uint32_t kPollMax = 20;

// Tap k is held twice, in bits 7:0 and 15:8; a value is kept to its 8 bits.
void set_tap(uint32_t c, uint32_t l, uint32_t k, uint32_t v)
{
    sds_fld_wr(c, l, kTapReg[k], 7, 0, v);
    sds_fld_wr(c, l, kTapReg[k], 15, 8, v);
}

void ver_print(uint32_t c, uint32_t l, uint32_t base, const char *fmt)
{
    // Each value is split over two registers, the low half at the lower address and the high half
    // times 65536. For example, 0x1234 and 2 give 0x21234. The build time is read as seconds into
    // a time_t.
    uint32_t rev = SdsRegRd(c, l, base) + SdsRegRd(c, l, base + 4) * 65536u;
    uint32_t bt = SdsRegRd(c, l, base + 8) + SdsRegRd(c, l, base + 12) * 65536u;
    time_t t = time_t(bt);
    struct tm tmv;
    char text[32] = "";
    // asctime_r text already ends in a newline, so a failed conversion still prints "\n" and fmt
    // ends its line.
    if (localtime_r(&t, &tmv) == nullptr || asctime_r(&tmv, text) == nullptr)
        strcpy(text, "\n");
    SDS_PR(0, fmt, int(rev), text);
}

} // namespace

int32_t hal_pexa_cfgFwifMaintSet(uint32_t udChipId, uint32_t udLaneId, uint32_t enable)
{
    if (enable > 1) {
        SDS_PR(2, "#ERROR: SRDS_MAINT_STATUS_INVAL\n");
        return -1;
    }
    // Byte 0 is 127 to enable and 0 to disable; the other six bytes never change. Opcode 17 is
    // sent and its results are discarded.
    const uint8_t blk[7] = {uint8_t(enable ? 127 : 0), 1, 1, 0x40, 0x5E, 0, 2};
    SDS_PR(0, "#INFO: MaintSet\n");
    hal_pexa_cfgFwifEcho(udChipId, udLaneId, 17, blk, nullptr, sizeof blk);
    // Success depends only on whether the mailbox command was answered.
    return hal_pexa_getFwifError(udChipId, udLaneId) == SDS_FWIF_OK ? 0 : -1;
}

int32_t hal_pexa_cfgFwifMaintStat(uint32_t udChipId, uint32_t udLaneId, uint8_t *status)
{
    if (!status) {
        SDS_PR(2, "#ERROR: pMainStatus is null\n");
        return -1;
    }
    // Opcode 18 with a 10000 us wait; status must have room for 10 result bytes.
    hal_pexa_cfgFwifSendCmd(udChipId, udLaneId, 18, 10000);
    // Unanswered: the result words are an older command's.
    if (hal_pexa_getFwifError(udChipId, udLaneId) != SDS_FWIF_OK)
        return -1;
    hal_pexa_cfgFwifReadResults(udChipId, udLaneId, status, 10);
    return 0;
}

void hal_pexa_cfgFwifUcPause(uint32_t c, uint32_t l)
{
    // Asks for a pause with bit 9, then waits for bit 10 as the acknowledge.
    sds_fld_wr(c, l, SDS_REG_UC_CTRL, 9, 9, 1);
    for (uint32_t n = 1;; ++n) {
        hal_pipe_dly(1);
        if (n > kPollMax) {
            SDS_PR(1, "#WARNING: HOKU_FWIF_STATUS_PAUSE_ERR\n");
            break;
        }
        if (SdsRegRd(c, l, SDS_REG_UC_CTRL) & (1u << 10))
            break;
    }
    // Bit 8 is set even when bit 10 never rose and the warning was printed.
    sds_fld_wr(c, l, SDS_REG_UC_CTRL, 8, 8, 1);
    SDS_PR(0, "#INFO: uC paused\n");
}

void hal_pexa_cfgFwifUcResume(uint32_t c, uint32_t l)
{
    // Bit 10 clear means the uC was not paused; the resume goes ahead anyway.
    if (!(SdsRegRd(c, l, SDS_REG_UC_CTRL) & (1u << 10)))
        SDS_PR(1, "#WARNING: HOKU_FWIF_STATUS_RESUM_ERR\n");
    // Clears bit 8 before bit 9, the reverse of the pause order, then polls until bit 10 drops.
    sds_fld_wr(c, l, SDS_REG_UC_CTRL, 8, 8, 0);
    sds_fld_wr(c, l, SDS_REG_UC_CTRL, 9, 9, 0);
    for (uint32_t n = 1;; ++n) {
        hal_pipe_dly(1);
        uint32_t v = SdsRegRd(c, l, SDS_REG_UC_CTRL);
        if (n > kPollMax) {
            SDS_PR(1, "#WARNING: HOKU_FWIF_STATUS_RESUM_ERR\n");
            break;
        }
        if (!(v & (1u << 10)))
            break;
    }
    SDS_PR(0, "#INFO: uC resumed\n");
}

void hal_pexa_cfgTxFirReg(uint32_t c, uint32_t l, uint32_t packed)
{
    // For example, packed 0x0A1E0500 writes 0x00, 0x05, 0x1E and 0x0A to taps 0 to 3, each into
    // both halves of its register.
    for (uint32_t k = 0; k < 4; ++k)
        set_tap(c, l, k, (packed >> (8 * k)) & 0xFF);
}

void hal_pexa_cfgTxLevnCn1(uint32_t c, uint32_t l, uint32_t tap) { set_tap(c, l, 1, tap); }
void hal_pexa_cfgTxLevnC0(uint32_t c, uint32_t l, uint32_t tap) { set_tap(c, l, 2, tap); }
void hal_pexa_cfgTxLevnCp1(uint32_t c, uint32_t l, uint32_t tap) { set_tap(c, l, 3, tap); }

void hal_pexa_getTxfirRd(uint32_t c, uint32_t l, uint32_t *packed)
{
    uint32_t t[4];
    for (uint32_t k = 0; k < 4; ++k)
        t[k] = SdsRegRd(c, l, kTapReg[k]) & 0xFF;
    SDS_PR(0, "#INFO: Txfir->[%d %d %d %d]\n", int(int8_t(t[0])), int(int8_t(t[1])), int(int8_t(t[2])),
           int(int8_t(t[3])));
    if (packed)
        *packed = t[3] << 24 | t[2] << 16 | t[1] << 8 | t[0];
}

// A linear conversion: raw 500 gives 0.5 * -1035.2 + 622.23 = 104.63, which prints as 104.6.
double hal_pexa_tempFromRaw(uint32_t raw) { return double(raw) / 1000.0 * (-1035.2) + 622.23; }

void hal_pexa_cfgFwifTempRd(uint32_t c, uint32_t l)
{
    // With bit 0 set the lane is reported as having its bandgap off, and no command is sent.
    if (SdsRegRd(c, l, 0x434034) & 1) {
        SDS_PR(1, "#WARNING: Lane%0d no temperature reading available with bandgap powered off!\n", int(l));
        return;
    }
    hal_pexa_cfgFwifSendCmd(c, l, 19, 100000);
    uint8_t r[2] = {};
    hal_pexa_cfgFwifReadResults(c, l, r, 2);
    // The low byte comes first; 0xFFFF means no sensor is present.
    uint32_t raw = r[0] | uint32_t(r[1]) << 8;
    if (raw == 0xFFFF)
        SDS_PR(1, "#WARNING: Lane%0d no temperature sensor present!\n", int(l));
    else
        SDS_PR(0, "#INFO: Lane%0d temp:%.1f +/-10 deg\n", int(l), hal_pexa_tempFromRaw(raw));
}

void hal_pexa_getEqVerPrint(uint32_t c, uint32_t l) { ver_print(c, l, 0x430C00, "EQ   p4rev:  %d - %s\n"); }
void hal_pexa_getRxdVerPrint(uint32_t c, uint32_t l) { ver_print(c, l, 0x431800, "RXD  p4rev:  %d - %s\n"); }
void hal_pexa_getTxdVerPrint(uint32_t c, uint32_t l) { ver_print(c, l, 0x433400, "TXD  p4rev:  %d - %s\n"); }

void hal_pexa_getEqCompileOptsPrint(uint32_t c, uint32_t l)
{
    static const char *const names[] = {"                   EMULATOR: %d\n", "           USE_CLK_STDCELLS: %d\n",
                                        "             BYPASS_CLKGATE: %d\n", "        BYPASS_CLKGATE_SBUF: %d\n",
                                        "             USE_DLY_SS_CLK: %d\n"};
    // Bits 0 to 4 are one flag each, in the order of names.
    uint32_t v = SdsRegRd(c, l, 0x430C10);
    SDS_PR(0, "EQ compile options:\n");
    for (uint32_t i = 0; i < 5; ++i)
        SDS_PR(0, names[i], int((v >> i) & 1));
}
