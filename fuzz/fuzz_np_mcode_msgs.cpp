// The microcode modules' message servers: a sequence of agent messages (any
// header, any download or debug body, any chunk of image words) handed to
// dpp_download_server_run or dpp_dbg_debugger_server_run as the agent would,
// in a record of exactly the header plus the body length the header names,
// on a device of any type, over the NP SDK core stand-in.
// Input: [u8 flags: bit 0 starts device 0 past its instructions, in the
// trailer records] then messages of [u8 device type][u16 n][n bytes of header
// and body].
#include "fuzz_input.h"

#include <cstdlib>
#include <vector>

#include "dpp_dbg_internal.h"
#include "npsdk_ppu_sim.h"
#include "npsdk_sim.h"

namespace {
constexpr size_t kMaxBody = 8192;  // the agent's largest message here
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    npsdk::reset();
    npsdk::capture_begin();
    dpp_mcode::reset_state();
    dpp_mcode_download_present_en_set(0);
    if (in.take<uint8_t>() & 1u)
        dpp_download_get_info(0)->next_pc = DPP_DOWNLOAD_PC_END;
    int n = 0;
    while (in.left() >= 3 && n++ < 32) {
        npsdk::set_dev_type(0, in.take<uint8_t>() & 3u);
        std::vector<uint8_t> b = in.chunk();
        DPP_MSG_HEAD_T head{};
        if (!b.empty())
            memcpy(&head, b.data(), b.size() < sizeof head ? b.size() : sizeof head);
        if (head.msg_len > kMaxBody)
            head.msg_len = kMaxBody;
        // The record holds the header and msg_len bytes of body, nothing more.
        std::vector<uint8_t> rec(sizeof head + head.msg_len, 0);
        if (!b.empty())
            memcpy(rec.data(), b.data(), b.size() < rec.size() ? b.size() : rec.size());
        memcpy(rec.data(), &head, sizeof head);
        alignas(4) uint8_t reply[2048] = {};
        auto *req = reinterpret_cast<const DPP_MSG_HEAD_T *>(rec.data());
        auto *rsp = reinterpret_cast<DPP_MSG_HEAD_T *>(reply);
        uint32_t need = 0;
        if (head.msg_type == 0)
            dpp_download_server_run(req, rsp);
        else
            dpp_dbg_debugger_server_run(req, rsp, &need);
        npsdk::capture_end();
        npsdk::capture_begin();
    }
    // Everything a run made goes with it (the core keeps the storage of its
    // large memories across a reset, so no run pays for fresh ones).
    dpp_mcode::reset_state();
    npsdk::reset();
    return 0;
}
