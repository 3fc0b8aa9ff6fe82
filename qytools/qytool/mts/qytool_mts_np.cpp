// The np engine's diag answer: one of five sub-reports (TRPG, DTB, NPPU, PPU,
// SE), chosen by the body's first word, printed to the diag file.
#include "qytool_mts.h"

#include <cstring>

namespace {

// Has no bounds check: every caller first checks the body size with body_holds, or with its own
// size test in np_diag_data_cb.
uint32_t word(const std::vector<uint8_t> &b, size_t off)
{
    uint32_t v;
    memcpy(&v, &b[off], 4);
    return v;
}

// A sub-report reads words up to need bytes; a shorter body is reported and
// nothing past it is read.
bool body_holds(const mts_diag_data *data, size_t need, const char *fn)
{
    // When this fails, the sub-report returns -1 without setting a result row, so result_num stays
    // 0.
    if (data->body.size() >= need)
        return true;
    fprintf(mts_diag_out(), "mts_err: [%s][%d]short np body: %zu bytes, %zu needed\n", fn, __LINE__,
            data->body.size(), need);
    return false;
}

// Overwrites row 0 and sets result_num to 1, so a sub-report yields at most one row.
void set_row(mts_diag_data *data, const char *fn, uint32_t level, const char *details)
{
    mts_diag_result &r = data->result[0];
    snprintf(r.function, sizeof r.function, "%s", fn);
    r.level = level;
    snprintf(r.details, sizeof r.details, "%s", details);
    data->result_num = 1;
}

// ---- TRPG --------------------------------------------------------------

struct trpg_field {
    // hi and lo are inclusive bit positions within the port's status word.
    const char *name;
    uint8_t hi, lo;
};

// Fields of one direction of a port class, most significant first; the
// first TX field is always whole_pkt_cnt and the next ram_depth(used).
struct trpg_class {
    // n_tx and n_rx give how many entries of tx and rx are used.
    uint8_t n_tx, n_rx;
    trpg_field tx[11], rx[10];
};

// Used for the even ports 0 to 6. Its TX fields cover bits 26 down to 0.
const trpg_class kClassA = {
    11, 10,
    {{"whole_pkt_cnt", 26, 19}, {"ram_depth(used)", 18, 11}, {"ram_full", 10, 10}, {"ram_empty", 9, 9},
     {"cmac_work_status", 8, 8}, {"xmac_work_status", 7, 7}, {"xmac_tx_rst", 6, 6}, {"cmac_tx_rst", 5, 5},
     {"cmac_tx_rdy", 4, 4}, {"xmac_tx_rdy", 3, 3}, {"pcs_mode", 2, 0}},
    {{"ram_depth(used)", 18, 11}, {"ram_full", 10, 10}, {"ram_empty", 9, 9}, {"cmac_work_status", 8, 8},
     {"xmac_work_status", 7, 7}, {"xmac_rx_rst", 6, 6}, {"cmac_rx_rst", 5, 5}, {"xmac_rx_rdy", 4, 4},
     {"cmac_rx_rdy", 3, 3}, {"pcs_mode", 2, 0}},
};
// Used for the odd ports below 8.
const trpg_class kClassB = {
    8, 7,
    {{"whole_pkt_cnt", 23, 16}, {"ram_depth(used)", 15, 8}, {"ram_full", 7, 7}, {"ram_empty", 6, 6},
     {"xmac_work_status", 5, 5}, {"xmac_tx_rst", 4, 4}, {"xmac_tx_rdy", 3, 3}, {"pcs_mode", 2, 0}},
    {{"ram_depth(used)", 15, 8}, {"ram_full", 7, 7}, {"ram_empty", 6, 6}, {"xmac_work_status", 5, 5},
     {"xmac_rx_rst", 4, 4}, {"xmac_rx_rdy", 3, 3}, {"pcs_mode", 2, 0}},
};
// Used for ports 8 and 9.
const trpg_class kClassC = {
    7, 6,
    {{"whole_pkt_cnt", 20, 13}, {"ram_depth(used)", 12, 5}, {"ram_full", 4, 4}, {"ram_empty", 3, 3},
     {"xmac_work_status", 2, 2}, {"xmac_tx_rst", 1, 1}, {"xmac_tx_rdy", 0, 0}},
    {{"ram_depth(used)", 12, 5}, {"ram_full", 4, 4}, {"ram_empty", 3, 3}, {"xmac_work_status", 2, 2},
     {"xmac_rx_rst", 1, 1}, {"xmac_rx_rdy", 0, 0}},
};
// Used for ports 16, 24, 25 and 26. These have acc fields in place of the mac fields.
const trpg_class kClassD = {
    7, 6,
    {{"whole_pkt_cnt", 20, 13}, {"ram_depth(used)", 12, 5}, {"ram_full", 4, 4}, {"ram_empty", 3, 3},
     {"acc_work_status", 2, 2}, {"acc_tx_rst", 1, 1}, {"acc_tx_rdy", 0, 0}},
    {{"ram_depth(used)", 12, 5}, {"ram_full", 4, 4}, {"ram_empty", 3, 3}, {"acc_work_status", 2, 2},
     {"acc_rx_rst", 1, 1}, {"acc_rx_rdy", 0, 0}},
};

// Every other port below 32 is reserved; the null result makes the printer write "PORT RSV" and
// skip its word.
const trpg_class *trpg_port_class(uint32_t port)
{
    if (port < 8)
        return port % 2 == 0 ? &kClassA : &kClassB;
    if (port == 8 || port == 9)
        return &kClassC;
    if (port == 16 || port == 24 || port == 25 || port == 26)
        return &kClassD;
    return nullptr;
}

// Width is hi - lo + 1. Example: whole_pkt_cnt 26..19 has width 8, so the mask is 0xff. No field
// here is wider than 8 bits, so the shift stays below 32.
uint32_t field_value(uint32_t w, const trpg_field &f)
{
    uint32_t width = uint32_t(f.hi - f.lo + 1);
    return (w >> f.lo) & ((1u << width) - 1u);
}

// TX words start at byte 8 and RX words at 136, one per port. The 32 TX words fill bytes 8 to 135,
// so the RX words follow them directly, and 136 + 128 = 264 bytes are needed.
constexpr size_t kTrpgTx = 8, kTrpgRx = 136, kTrpgPorts = 32, kTrpgNeed = kTrpgRx + 4 * kTrpgPorts;

// Prints one direction of every port; true when a TX port is stuck (no
// whole packet counted while its RAM holds data).
bool trpg_print_dir(FILE *out, const std::vector<uint8_t> &b, bool tx)
{
    bool stuck = false;
    for (uint32_t port = 0; port < kTrpgPorts; ++port) {
        const trpg_class *c = trpg_port_class(port);
        if (!c) {
            fprintf(out, "PORT_NO: %u, PORT RSV\n", port);
            continue;
        }
        // The port's word is at 8 + 4*port for TX and 136 + 4*port for RX. Example: RX port 9 is
        // at 172.
        uint32_t w = word(b, (tx ? kTrpgTx : kTrpgRx) + 4 * port);
        fprintf(out, tx ? "PORT_NO: %u, PORT TX STATUS INFO: \n" : "PORT_NO: %u, PORT RX STATUS INFO: \n", port);
        const trpg_field *fields = tx ? c->tx : c->rx;
        for (uint8_t i = 0; i < (tx ? c->n_tx : c->n_rx); ++i)
            fprintf(out, "\t%-19s: %d\n", fields[i].name, int(field_value(w, fields[i])));
        // Relies on each class listing whole_pkt_cnt first and ram_depth(used) second among its TX
        // fields. Only TX ports can set the stuck flag.
        if (tx && field_value(w, fields[0]) == 0 && field_value(w, fields[1]) != 0)
            stuck = true;
    }
    return stuck;
}

void np_diag_trpg_result(mts_diag_data *data, bool stuck)
{
    set_row(data, "np-trpg", stuck ? 2 : 0, stuck ? "trpg tx state error\n" : "trpg tx state ok\n");
}

// ---- DTB ---------------------------------------------------------------

constexpr size_t kDtbRecWords = 9, kDtbNeed = 8 + 5 * kDtbRecWords * 4 + 5 * 4;
// Record order in the body and their tags.
enum dtb_rec { RD_TABLE, RD_PD, WR_CTRL, WR_DDR, WR_FIN };
// Indexed by dtb_rec.
const char *const kDtbTag[] = {"rd_table", "rd_pd", "wr_ctrl", "wr_ddr", "wr_fin"};
// Field names in body order, and the order they are printed in (index into body order).
const char *const kDtbField[] = {"addr_high", "addr_low", "len",       "onload_cnt",  "user_en",
                                 "epid",      "vfunc_num", "func_num", "vfunc_active"};
// Prints onload_cnt (body index 3) last; the others keep body order.
const uint8_t kDtbPrintOrder[] = {0, 1, 2, 4, 5, 6, 7, 8, 3};
const char *const kDtbState[] = {"info_wr_ctrl_state", "info_rd_table_state", "info_rd_pd_state",
                                 "info_wr_ddr_state", "info_dump_cmd_state"};
// Expected value of each state word, matched to kDtbState by index. Note that kDtbState's order
// differs from the record order.
const uint32_t kDtbStateOk[] = {5, 0x80004, 0x20020, 1, 42};

// Field f of record rec is at 8 + (rec*9 + f)*4. Example: WR_CTRL's len is at 8 + (18 + 2)*4 = 88.
void dtb_print_record(FILE *out, const std::vector<uint8_t> &b, dtb_rec rec)
{
    for (uint8_t f : kDtbPrintOrder) {
        char name[64];
        snprintf(name, sizeof name, "info_axi_last_%s_%s", kDtbTag[rec], kDtbField[f]);
        fprintf(out, "%-50s  : 0x%08x\n", name, word(b, 8 + (rec * kDtbRecWords + f) * 4));
    }
}

// ---- NPPU --------------------------------------------------------------

constexpr size_t kNppuPorts = 24, kNppuNeed = 24 + kNppuPorts * 12;

// Maps a record index to a port number: records 0 to 9 give ports 0 to 9, records 10 to 20 give 16
// to 26, records 21 and 22 give 113 and 114, and record 23 gives 118.
int nppu_port_of_record(int i)
{
    if (i <= 9)
        return i;
    if (i <= 20)
        return i + 6;
    if (i <= 22)
        return i + 92;
    return i + 95;
}

} // namespace

// Prints the TX direction before RX; only the TX pass decides the verdict.
int np_diag_trpg(mts_diag_data *data)
{
    FILE *out = mts_diag_out();
    fprintf(out, "diag trpg start.\n");
    if (!body_holds(data, kTrpgNeed, __func__))
        return -1;
    bool stuck = trpg_print_dir(out, data->body, true);
    trpg_print_dir(out, data->body, false);
    np_diag_trpg_result(data, stuck);
    return 0;
}

// Records are printed in a different order from the one they are stored in. The verdict is ok only
// when all five state words equal their expected values.
int np_diag_dtb(mts_diag_data *data)
{
    FILE *out = mts_diag_out();
    fprintf(out, "diag dtb start.\n");
    if (!body_holds(data, kDtbNeed, __func__))
        return -1;
    fprintf(out, "------------DTB DOWN TABLE INFO------------------\n");
    fprintf(out, "**********axim last read table info***********\n");
    dtb_print_record(out, data->body, RD_TABLE);
    fprintf(out, "**********axim last write ctrl info***********\n");
    dtb_print_record(out, data->body, WR_CTRL);
    fprintf(out, "------------DTB DUMP TABLE INFO------------------\n");
    fprintf(out, "**********axim last read pd info***********\n");
    dtb_print_record(out, data->body, RD_PD);
    fprintf(out, "**********axim last write ddr info***********\n");
    dtb_print_record(out, data->body, WR_DDR);
    fprintf(out, "**********axim last write final info***********\n");
    dtb_print_record(out, data->body, WR_FIN);
    fprintf(out, "********** dtb channel state info **********\n");
    bool ok = true;
    for (size_t i = 0; i < 5; ++i) {
        // The state words start after the records, at byte 188.
        uint32_t v = word(data->body, 8 + 5 * kDtbRecWords * 4 + 4 * i);
        fprintf(out, "%-50s  : 0x%08x\n", kDtbState[i], v);
        ok &= v == kDtbStateOk[i];
    }
    set_row(data, "np-dtb", ok ? 0 : 2, ok ? "dtb state ok\n" : "dtb state error\n");
    return 0;
}

// Prints only and sets no result row. Each port record holds peak, current and public pointer
// counts, in that order.
int np_diag_nppu(mts_diag_data *data)
{
    FILE *out = mts_diag_out();
    fprintf(out, "diag nppu start.\n");
    if (!body_holds(data, kNppuNeed, __func__))
        return -1;
    const char *const totals[] = {"pbu_ptr_total_cnt", "pbu_ptr_idma_pub_cnt", "pbu_ptr_lif_pub_cnt",
                                  "pbu_ptr_mc_total_cnt"};
    for (size_t i = 0; i < 4; ++i)
        fprintf(out, "%-50s  : 0x%08x\n", totals[i], word(data->body, 8 + 4 * i));
    for (int i = 0; i < int(kNppuPorts); ++i) {
        int port = nppu_port_of_record(i);
        size_t off = 24 + size_t(i) * 12;
        fprintf(out, "port[%d]_ptr peak cnt: 0x%x \n", port, word(data->body, off));
        fprintf(out, "port[%d]_ptr current cnt: 0x%x \n", port, word(data->body, off + 4));
        fprintf(out, "port[%d] public ptr cnt: 0x%x \n", port, word(data->body, off + 8));
    }
    return 0;
}

// The printed text is "PPU is empty" when the word at byte 8 is non-zero. No result row is set.
int np_diag_ppu(mts_diag_data *data)
{
    FILE *out = mts_diag_out();
    fprintf(out, "diag ppu start.\n");
    if (!body_holds(data, 12, __func__))
        return -1;
    fprintf(out, word(data->body, 8) != 0 ? "PPU is empty\n" : "PPU is not empty\n");
    return 0;
}

// Prints the words at bytes 8, 12 and 16 and sets no result row.
int np_diag_se(mts_diag_data *data)
{
    FILE *out = mts_diag_out();
    fprintf(out, "diag se start.\n");
    if (!body_holds(data, 20, __func__))
        return -1;
    fprintf(out, "DPP_SE_CFG_SE_EMPTY_FLAG:\n");
    fprintf(out, "ppu_ept_flag:         %d\n", int(word(data->body, 8)));
    fprintf(out, "DPP_STAT_CFG_EMPTY_FLAG:\n");
    fprintf(out, "ppu_stat_ept_flag:         %d\n", int(word(data->body, 12)));
    fprintf(out, "smmu0 ord fifo empty: [%d] .\n", int(word(data->body, 16)));
    return 0;
}

// Returns 0 for any non-null data, whatever the sub-report returns.
int np_diag_data_cb(mts_diag_data *data)
{
    if (!data) {
        printf("valid diag_data\n");
        return -1;
    }
    static int (*const sub_reports[])(mts_diag_data *) = {np_diag_trpg, np_diag_dtb, np_diag_nppu, np_diag_ppu,
                                                         np_diag_se};
    data->result_num = 0;
    // The first word selects the sub-report, 0 to 4. Any other value runs none of them, so
    // result_num stays 0.
    if (data->body.size() >= 4) {
        uint32_t which = word(data->body, 0);
        if (which < sizeof sub_reports / sizeof sub_reports[0])
            sub_reports[which](data);
    } else {
        fprintf(mts_diag_out(), "mts_err: [%s][%d]short np body: %zu bytes\n", __func__, __LINE__,
                data->body.size());
    }
    fprintf(mts_diag_out(), "diag_data->result_num %d\n", int(data->result_num));
    return 0;
}
