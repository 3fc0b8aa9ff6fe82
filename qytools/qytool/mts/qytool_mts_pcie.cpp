// The pcie engine's diag answer: the PCIe switch's ports, then five
// endpoints with their functions, status registers and FLR timing.
#include "qytool_mts.h"

#include <cstring>

namespace {

// The switch part takes 40 bytes and each of the 5 endpoints 392, so 40 + 1960 = 2000 bytes are
// needed.
constexpr size_t kSwLen = 40, kEpLen = 392, kEps = 5, kPcieNeed = kSwLen + kEps * kEpLen;
// Each endpoint begins with 8 PF records of 40 bytes, 320 bytes in all, and its status words start
// at offset 320.
constexpr size_t kPfs = 8, kPfLen = 40;

// Has no bounds check; pcie_diag_data_cb checks the body's size before any read.
uint32_t word(const uint8_t *p, size_t off)
{
    uint32_t v;
    memcpy(&v, p + off, 4);
    return v;
}

} // namespace

// A zero first word prints nothing and counts as no error. The six disable flags are the four
// bytes of d0 and the low two bytes of d1. Each port record is 4 bytes from byte 16, so the six
// records end at 40.
int dump_sw_info(const uint8_t *body)
{
    if (word(body, 0) == 0)
        return 0;
    FILE *out = mts_diag_out();
    uint32_t d0 = word(body, 8), d1 = word(body, 12);
    const uint32_t disabled[6] = {d0 & 0xff, (d0 >> 8) & 0xff, (d0 >> 16) & 0xff, (d0 >> 24) & 0xff, d1 & 0xff,
                                  (d1 >> 8) & 0xff};
    const uint8_t *ports = body + 16;   // {speed generation, LTSSM, link, -} per port
    fprintf(out, "|-------------sw port disable or enable-----------|\n");
    fprintf(out, "|sw port|USP |DSP1|DSP2|DSP3|DSP4|DSP5|\n");
    fprintf(out, "|status |%04x|%04x|%04x|%04x|%04x|%04x|\n", disabled[0], disabled[1], disabled[2], disabled[3],
            disabled[4], disabled[5]);
    fprintf(out, "|Note: 0(port enable) 1(port disable)\n");
    fprintf(out, "|-------------sw port ltssm and speed-------------|\n");
    fprintf(out, "|port |USP |DSP1|DSP2|DSP3|DSP4|DSP5|\n");
    fprintf(out, "|speed|Gen%d|Gen%d|Gen%d|Gen%d|Gen%d|Gen%d|\n", ports[0], ports[4], ports[8], ports[12], ports[16],
            ports[20]);
    fprintf(out, "|ltssm|0x%02x|0x%02x|0x%02x|0x%02x|0x%02x|0x%02x|\n", ports[1], ports[5], ports[9], ports[13],
            ports[17], ports[21]);
    fprintf(out, "|link |0x%02x|0x%02x|0x%02x|0x%02x|0x%02x|0x%02x| \n", ports[2], ports[6], ports[10], ports[14],
            ports[18], ports[22]);
    fprintf(out, "|Note(ltssm): 0x2(polling) 0x10(L0) 0x20(disabled)\n");
    fprintf(out, "|Note(link): 1(link_up), 0(link_down)\n");
    // Stops at the first port that is enabled (bit 0 of its flag clear) and whose link byte is not
    // 1. Example: disabled[2] = 0 and ports[10] = 0 prints "SW_PORT2 is no link" and returns -1.
    for (int p = 0; p < 6; ++p) {
        if ((disabled[p] & 1u) == 0 && ports[4 * p + 2] != 1) {
            fprintf(out, "SW_PORT%d is no link\n", p);
            return -1;
        }
    }
    return 0;
}

// Returns 0, printing nothing, for an endpoint outside 0 to 4 or one whose word at 320 is zero.
// Endpoint ep starts at 40 + ep*392; endpoint 4 starts at 1608 and ends at 2000.
int dump_ep_info(int ep, const uint8_t *body)
{
    if (ep < 0 || ep > 4)
        return 0;
    const uint8_t *e = body + kSwLen + size_t(ep) * kEpLen;
    if (word(e, 320) == 0)
        return 0;
    FILE *out = mts_diag_out();
    fprintf(out, "|------------------------EP%d----------------------|\n", ep);
    fprintf(out, "|func| did | vid |vfdid|cls_code|initial_vfs\n");
    for (size_t pf = 0; pf < kPfs; ++pf) {
        const uint8_t *f = e + pf * kPfLen;
        // In a PF record, the vid is at 0, did at 4, vfdid at 8, class code at 12 and initial_vfs,
        // printed signed, at 16. Words 20 to 36 hold the status that the next table prints.
        fprintf(out, "|pf%d:| %04x| %04x| %04x|0x%06x| %d\n", int(pf), word(f, 4), word(f, 0), word(f, 8),
                word(f, 12), int(int32_t(word(f, 16))));
    }
    fprintf(out, "|---------------EP%d current status----------------|\n", ep);
    for (size_t pf = 0; pf < kPfs; ++pf) {
        const uint8_t *f = e + pf * kPfLen;
        fprintf(out, "|pf%d:MRS=%4d, MPS=%4d, gen%d, X%2d, CMD.MSE=%d\n", int(pf), int(word(f, 20)),
                int(word(f, 24)), int(word(f, 28)), int(word(f, 32)), int(word(f, 36)));
    }
    // Only this link word decides the endpoint's verdict, and the verdict is given after the whole
    // endpoint has been printed.
    uint32_t link = word(e, 324);
    fprintf(out, "|------------------EP%d csr reg dump---------------|\n", ep);
    fprintf(out, "|link state:                          <0x%x>\n", link);
    fprintf(out, "|ltssm state:                         <0x%x>\n", word(e, 328));
    fprintf(out, "|virtio_cap_en:                       <0x%x>\n", word(e, 332));
    fprintf(out, "|cpl timeout irq:                     <0x%x>\n", word(e, 336));
    fprintf(out, "|linkdown irq:                        <0x%x>\n", word(e, 340));
    fprintf(out, "|overflow irq:                        <0x%x>\n", word(e, 344));
    fprintf(out, "|Note(link): 0x3(link up) 0x0 or 0x1(link down)\n");
    fprintf(out, "|Note(ltssm): 0x2(polling) 0x11(L0) 0x19(disabled)\n");
    fprintf(out, "|Note(cap_en): bit0~7(PF0~7),bit=1(en),bit=0(dis)\n");
    fprintf(out, "|Note(irq): 1:irq,0:no-irq\n");
    fprintf(out, "|-------------------EP%d flr reg-------------------|\n", ep);
    // The stored values are divided by 1000 for the ms figure. Example: 25000 prints 25ms.
    fprintf(out, "|pf hardware write flr_done time: %dms\n", int(word(e, 348) / 1000));
    fprintf(out, "|vf hardware write flr_done time: %dms\n", int(word(e, 352) / 1000));
    fprintf(out, "|pf active:               <0x%x> pf0~7\n", word(e, 356));
    // Eight words at 360 to 388, each covering 32 VFs. The last one ends at 392, the end of the
    // endpoint.
    for (int i = 0; i < 8; ++i)
        fprintf(out, "|vf active:               <0x%x> vf%d~%d\n", word(e, 360 + 4 * size_t(i)), 32 * i,
                32 * i + 31);
    fprintf(out, "|-------------------------------------------------|\n");
    if (link != 3) {
        fprintf(out, "EP%d is no link\n", ep);
        return -1;
    }
    return 0;
}

int pcie_diag_data_cb(mts_diag_data *data)
{
    if (!data)
        return -1;
    data->result_num = 0;
    // A short body gets no result row and returns -1.
    if (data->body.size() < kPcieNeed) {
        fprintf(mts_diag_out(), "mts_err: [%s][%d]short pcie body: %zu bytes, %zu needed\n", __func__, __LINE__,
                data->body.size(), kPcieNeed);
        return -1;
    }
    const uint8_t *b = data->body.data();
    // The |= leaves the verdict set once any part fails, yet every endpoint is still dumped. Any
    // failure sets the "pcie" row to level 2.
    bool err = dump_sw_info(b) != 0;
    for (int ep = 0; ep < int(kEps); ++ep)
        err |= dump_ep_info(ep, b) != 0;
    mts_diag_result &r = data->result[0];
    snprintf(r.function, sizeof r.function, "pcie");
    r.level = err ? 2 : 0;
    snprintf(r.details, sizeof r.details, "%s", err ? "pcie is err" : "pcie is ok");
    data->result_num = 1;
    return 0;
}
