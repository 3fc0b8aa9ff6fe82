// Per-module decoders of the card's diag answers, and the module callback
// records of the index (the NVMe record's slots belong to its command).
#include "qytool_mts.h"
#include "qytool_nvme.h"

#include <cstdarg>
#include <cstring>
#include <string>

const mts_mod_ops mcspcs_ops = {macpcs_diag_data_cb, macpcs_regsdump_cb, nullptr};
const mts_mod_ops np_ops = {np_diag_data_cb, np_regsdump_cb, nullptr};
const mts_mod_ops dtp_ops = {dtp_diag_data_cb, dtp_regsdump_cb, nullptr};
const mts_mod_ops vqm_ops = {vqm_diag_data_cb, vqm_regsdump_cb, nullptr};
const mts_mod_ops rdma_ops = {nullptr, rdma_regsdump_cb, nullptr};
const mts_mod_ops pcie_ops = {pcie_diag_data_cb, pcie_regsdump_cb, nullptr};
const mts_mod_ops nvme_ops = {nullptr, qynvme_regsdump_cb, nullptr};

// Sets one result row; texts longer than their field are cut.
static void mts_diag_row_set(mts_diag_result &row, const char *function, uint32_t level, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
static void mts_diag_row_set(mts_diag_result &row, const char *function, uint32_t level, const char *fmt, ...)
{
    snprintf(row.function, sizeof row.function, "%s", function);
    row.level = level;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(row.details, sizeof row.details, fmt, ap);
    va_end(ap);
}

static uint32_t body_u32(const std::vector<uint8_t> &b, size_t off)
{
    uint32_t v = 0;
    if (off + 4 <= b.size())
        memcpy(&v, &b[off], 4);
    return v;
}

// Port records of 16 bytes; an all-zero record is a port that is not there.
int macpcs_diag_data_cb(mts_diag_data *data)
{
    if (!data)
        return -1;
    const size_t rec_len = 16;
    uint16_t ports = uint16_t(data->body.size() / rec_len);
    data->result_num = 0;
    for (uint16_t i = 0; i < ports; ++i) {
        const uint8_t *rec = &data->body[size_t(i) * rec_len];
        bool present = false;
        for (size_t k = 0; k < rec_len; ++k)
            present |= rec[k] != 0;
        bool link_up = (rec[14] & 1u) != 0;
        if (present && !link_up && data->result_num < MTS_DIAG_RESULT_ROWS)
            mts_diag_row_set(data->result[data->result_num++], "spm", 2, "port %d link down\n", int(i));
    }
    if (data->result_num == 0)
        mts_diag_row_set(data->result[data->result_num++], "spm", 0, "mac find nothing exception\n");
    return 0;
}

// Body: u32 status (1 error), u32 dxge result (4 good, 0 none), name[16] at 8,
// message text at 24 up to the end of the body.
int dtp_diag_data_cb(mts_diag_data *data)
{
    if (!data)
        return -1;
    const size_t name_off = 8, msg_off = 24;
    data->result_num = 0;
    if (data->body.size() < msg_off) {
        printf("mts_err: [%s][%d]invalid body len %zu\n", __func__, __LINE__, data->body.size());
        return -1;
    }
    const char *name = reinterpret_cast<const char *>(&data->body[name_off]);
    size_t name_len = strnlen(name, 15);
    const char *msg = reinterpret_cast<const char *>(data->body.data() + msg_off);
    size_t msg_len = strnlen(msg, data->body.size() - msg_off);
    if (msg_len >= 254) {
        printf("mts_info:[%s][%d]String too long\n", __func__, __LINE__);
        return -1;
    }
    std::string name_s(name, name_len), msg_s(msg, msg_len);
    mts_diag_result &row = data->result[0];
    mts_diag_row_set(row, name_s.c_str(), body_u32(data->body, 0) == 1 ? 2 : 0, "%s \n", msg_s.c_str());
    fprintf(mts_diag_out(), "name: [%s] \nmesg: %s \n", row.function, row.details);

    uint32_t dxge = body_u32(data->body, 4);
    if (name_s == "dxge" && dxge != 0) {
        bool good = dxge == 4;
        mts_diag_row_set(row, "DTP", good ? 0 : 2, "%s ", good ? "DTP diag ok!!!" : "DTP diag err!!!");
        data->result_num = 1;
    }
    return 0;
}

// Error counters; any non-zero counter makes the module an error. The sum is
// kept in 64 bits so counters cannot add up to a clean zero.
int vqm_diag_data_cb(mts_diag_data *data)
{
    if (!data)
        return -1;
    uint16_t n = uint16_t(data->body.size() / 4);
    uint64_t sum = 0;
    for (uint16_t i = 0; i < n; ++i)
        sum += body_u32(data->body, size_t(i) * 4);
    if (sum != 0)
        mts_diag_row_set(data->result[0], "vqm", 2, "vqm is err");
    else
        mts_diag_row_set(data->result[0], "vqm", 0, "vqm is ok");
    data->result_num = 1;
    return 0;
}
