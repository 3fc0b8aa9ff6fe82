// Card events on the driver road: the receive thread's loop as it runs,
// from the controller's family answer through the sender and length checks
// to the op-code table and the diag, stat and register-dump handlers.
// Input: messages of [u16 length][u8 sender is not the kernel][bytes].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_event.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    auto &q = qyfuzz::netlink_queue();
    q.clear();
    while (in.left() >= 3) {
        size_t n = in.take<uint16_t>();
        uint32_t sender = in.take<uint8_t>() & 1 ? 31337 : 0;
        q.push_back({in.bytes(n), sender});
    }
    qytool_cmd_ctx ctx{};
    ctx.genl_fd = 3;
    ctx.pid = 4242;
    ctx.dev_kind = QYTOOL_DEV_NIC;
    qyfuzz::run_to_end([&ctx] { jvqy_tools_netlink_recv_msg(&ctx); });
    q.clear();
    return 0;
}
