// qyrdma's decoders of what the provider hands back from the card: hardware
// contexts, congestion-control counters and object data (address space), each
// object command run in-process on the provider stand-in and the verbs fake.
// Input: [u8 object][u32 id][u16 n][context bytes][u16 n][counter bytes]
//        [u32 data_len][u32 object_size][u16 data_offset][object data].
#include "fuzz_input.h"

#include "ibverbs_fake.h"
#include "jrdma/jrdma.h"
#include "jrdma/jrdma_test.h"
#include "qyrdma.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
const char *const kObjects[] = {"cc_basic_info", "rx_read_qpc",  "tx_read_qpc",          "read_cqc",
                                "read_ceqc",     "read_aeqc",    "rx_read_srqc",         "read_mrte",
                                "addr_space_table_info", "addr_space_queue_info", "compare_reg"};
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!freopen("/dev/null", "w", stdout))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const char *obj = kObjects[in.take<uint8_t>() % (sizeof kObjects / sizeof kObjects[0])];
    uint32_t id = in.take<uint32_t>();
    std::vector<uint8_t> ctx = in.chunk();
    std::vector<uint8_t> cc = in.chunk();
    jvqy_object_data_resp resp{};
    resp.data_len = in.take<uint32_t>();
    resp.object_size = in.take<uint32_t>();
    resp.data_offset = in.take<uint16_t>();
    std::vector<uint8_t> object = in.rest();

    jrdma_test_reset();
    ibv_fake_reset();
    const ibv_fake_device dev{"qydev0", 0x16c3, 1};
    ibv_fake_set_devices(&dev, 1);
    // Empty pieces are handed over as zero bytes at a valid address.
    static const uint8_t none[1] = {0};
    auto at = [](const std::vector<uint8_t> &v) { return v.empty() ? none : v.data(); };
    jrdma_test_set_hmc_context(at(ctx), ctx.size() < 184 ? ctx.size() : 184);
    jvqy_cc_basic_info info{};
    if (!cc.empty())
        memcpy(&info, cc.data(), cc.size() < sizeof info ? cc.size() : sizeof info);
    jrdma_test_set_cc_basic_info(&info);
    jrdma_test_set_object_data(at(object), object.size(), &resp);

    std::string idw = std::to_string(id % 4096);
    std::string idx = std::to_string((id >> 12) % 64);
    std::vector<std::string> words = {"qyrdma", obj, "qydev0", idw, idx};
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    qyrdma_main(int(words.size()) - int((id >> 20) % 2), argv.data());
    return 0;
}
