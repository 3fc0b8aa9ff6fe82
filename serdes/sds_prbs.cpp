// PRBS generator and checker, error injection, loopbacks and the NRZ/PAM4
// gearbox switch: direct field writes, no firmware command.
#include "sds_pexa.h"

namespace {

struct fld {
    uint32_t off, hi, lo;
};

// Several fields share one register, so each W call below is a separate field write; 0x432800 also
// holds the TX source bits 14:12 that hal_pexa_cfgTxSrc sets.
constexpr fld kTxPrbsMode{0x432800, 6, 4}, kTxPrbsNrz{0x432800, 7, 7}, kTxPrbsGen{0x432800, 8, 8},
    kTxInject{0x432800, 9, 9}, kTxLpbk{0x432800, 10, 10}, kTxGray{0x432800, 15, 15}, kLmsNrz{0x430C20, 6, 6},
    kRxPrbsMode{0x430810, 2, 0}, kRxPrbsNrz{0x430810, 3, 3}, kRxChk{0x430810, 5, 5}, kRxChkB6{0x430810, 6, 6},
    kRxClr{0x430810, 7, 7}, kRxChkB8{0x430810, 8, 8}, kC2cLpbk{0x433428, 4, 4}, kRxdMci{0x433410, 15, 15},
    kTxdRst{0x433410, 0, 0}, kRxdRst{0x431810, 0, 0}, kTxNrz{0x432DD4, 0, 0}, kRxNrz{0x43182C, 0, 0},
    kGboxB5{0x432838, 5, 5}, kGboxB6{0x432838, 6, 6}, kTxSymBf{0x432838, 10, 10}, kTxDataBf{0x432838, 11, 11},
    kRxDataBf{0x431828, 3, 3}, kRxSymBf{0x430804, 4, 4}, kRxGray{0x430804, 5, 5};

// Writes v into field f of lane l on chip c, using the field's offset and its inclusive bit range
// hi..lo as sds_fld_wr takes them.
inline void W(uint32_t c, uint32_t l, const fld &f, uint32_t v) { sds_fld_wr(c, l, f.off, f.hi, f.lo, v); }

const char kCallInval[] = "#WARNING: SRDS_STATUS_CALL_INVAL\n";

} // namespace

void hal_pexa_cfgTxPrbs(uint32_t c, uint32_t l, uint32_t mode, uint32_t nrz, uint32_t enable)
{
    W(c, l, kTxPrbsMode, mode);
    W(c, l, kTxPrbsNrz, nrz);
    // The NRZ flag also goes to the LMS field, so the equaliser mode follows the generator's
    // encoding.
    W(c, l, kLmsNrz, nrz);
    W(c, l, kTxPrbsGen, enable);
    // Four 16-bit words at 0x432820 to 0x43282C set the generator pattern; they are all written
    // before the source switch below.
    sds_fld_wr(c, l, 0x432820, 15, 0, 0x9A9A);
    sds_fld_wr(c, l, 0x432824, 15, 0, 0x1AD7);
    sds_fld_wr(c, l, 0x432828, 15, 0, 0xBABE);
    // The 15-bit field takes the pattern word unmasked, as the hardware
    // expects bit 15 of this word set too.
    SdsRegRMW(c, l, 0x43282C, 0xBAAD, 0x7FFF);
    // Source 1 is the PRBS entry in hal_pexa_getTxSrc's name table, so the lane carries the
    // generator output only from this point.
    hal_pexa_cfgTxSrc(c, l, 1);
}

void hal_pexa_cfgRxPrbs(uint32_t c, uint32_t l, uint32_t mode, uint32_t nrz, uint32_t enable)
{
    W(c, l, kRxPrbsMode, mode);
    W(c, l, kRxPrbsNrz, nrz);
    // Bit 6 is cleared before the enable is written, and bit 8 is then set whatever enable is.
    W(c, l, kRxChkB6, 0);
    W(c, l, kRxChk, enable);
    W(c, l, kRxChkB8, 1);
}

void hal_pexa_cfgTxPrbsInjt(uint32_t c, uint32_t l)
{
    // A 1-then-0 pulse; leaving the bit at 0 lets the next call make a new rising edge.
    W(c, l, kTxInject, 1);
    W(c, l, kTxInject, 0);
}

void hal_pexa_cfgRxPrbsClr(uint32_t c, uint32_t l)
{
    // The same pulse shape on the checker clear bit.
    W(c, l, kRxClr, 1);
    W(c, l, kRxClr, 0);
}

uint32_t hal_pexa_cfgRxPrbsChk(uint32_t c, uint32_t l)
{
    uint32_t trk = SdsRegRd(c, l, 0x430814);
    // Bit 10 of 0x430814 is only printed as the lock indicator; it does not gate the count.
    SDS_PR(0, "#INFO: Track mode locked indicator-%d\n", int((trk >> 10) & 1));
    // The count spans two registers: 0x430828 gives bits 15:0 and 0x43282C bits 31:16; for
    // example, 0x0005 and 0x0002 give 0x20005, which is 131077.
    uint32_t count = SdsRegRd(c, l, 0x430828) | (SdsRegRd(c, l, 0x43082C) << 16);
    SDS_PR(0, "#INFO: Ber = %d\n", int(count));
    return count;
}

void hal_pexa_cfgLpbk(uint32_t c, uint32_t l, uint32_t mode)
{
    switch (mode) {
    // Mode 0 clears both loopbacks and sets the TX and RX NRZ bits to 1.
    case 0:
        W(c, l, kC2cLpbk, 0);
        W(c, l, kTxLpbk, 0);
        W(c, l, kTxNrz, 1);
        W(c, l, kRxNrz, 1);
        break;
    case 5:
        W(c, l, kC2cLpbk, 1);
        W(c, l, kRxdMci, 1);
        W(c, l, kTxLpbk, 0);
        break;
    // Mode 6 only changes which loopback is on and leaves the NRZ bits as they are;
    // hal_pexa_cfgLpbkAux with mode 6 clears them.
    case 6:
        W(c, l, kC2cLpbk, 0);
        W(c, l, kTxLpbk, 1);
        break;
    // Any other mode writes nothing and prints the invalid-call warning.
    default:
        SDS_PR(1, "%s", kCallInval);
    }
}

void hal_pexa_cfgLpbkAux(uint32_t c, uint32_t l, uint32_t mode)
{
    // Only mode 6 is accepted; any other mode prints the warning and writes nothing.
    if (mode != 6) {
        SDS_PR(1, "%s", kCallInval);
        return;
    }
    W(c, l, kTxNrz, 0);
    W(c, l, kRxNrz, 0);
}

uint32_t hal_pexa_cfgTccSwitch(uint32_t c, uint32_t l, uint32_t nrz)
{
    // nrz goes to the RX, TX and LMS fields alike, so all three follow one encoding.
    W(c, l, kRxNrz, nrz);
    W(c, l, kTxNrz, nrz);
    W(c, l, kLmsNrz, nrz);
    W(c, l, kRxdMci, 1);
    W(c, l, kTxDataBf, 0);
    W(c, l, kRxDataBf, 0);
    W(c, l, kTxSymBf, 0);
    W(c, l, kRxSymBf, 0);
    // Gray coding is only turned on for PAM4 (nrz 0); with nrz 1, both gray bits keep their
    // previous values.
    if (nrz == 0) {
        W(c, l, kTxGray, 1);
        W(c, l, kRxGray, 1);
    }
    // Each datapath reset is a 1-then-0 pulse, issued after all the mode bits are set.
    W(c, l, kTxdRst, 1);
    W(c, l, kTxdRst, 0);
    W(c, l, kRxdRst, 1);
    W(c, l, kRxdRst, 0);
    // The gearbox sequence pulses bit 5 first, then drops and raises bit 6;
    // hal_pexa_cfgLaneTxGboxRst drops bit 6 before pulsing bit 5.
    W(c, l, kGboxB5, 1);
    W(c, l, kGboxB5, 0);
    W(c, l, kGboxB6, 0);
    W(c, l, kGboxB6, 1);
    // Bit 8 of 0x432838 flags a collision; bits 4:0 hold the delta, printed as a warning or as
    // info depending on that flag.
    if (SdsRegRd(c, l, 0x432838) & (1u << 8)) {
        uint32_t v = SdsRegRd(c, l, 0x432838);
        SDS_PR(1, "#WARNING: Gbox collision, delta %d\n", int(v & 0x1F));
    } else {
        uint32_t v = SdsRegRd(c, l, 0x432838);
        SDS_PR(0, "#INFO: Gbox delta %d\n", int(v & 0x1F));
    }
    // Both sources go back to 0, mission traffic; the return value is hal_pexa_cfgRxSrc's, which
    // is always 0.
    hal_pexa_cfgTxSrc(c, l, 0);
    return hal_pexa_cfgRxSrc(c, l, 0);
}

void hal_pexa_cfgTccBackCfg(uint32_t c, uint32_t l)
{
    // Clears the same TX and RX data-bf bits that hal_pexa_cfgTccSwitch clears.
    W(c, l, kTxDataBf, 0);
    W(c, l, kRxDataBf, 0);
}
