// The host driver's answers to the private ioctl: registration (PCIe id),
// the OS-type query and a register read, as the driver writes them into the
// tools message. Input: per ioctl [i8 result][u32 done][i32 code][u16 n][n
// reply bytes, at most the reply buffer the tool offered].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_msg.h"
#include "qytool_regs.h"

#include <cstring>
#include <net/if.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    qyfuzz::set_ioctl([&in](unsigned long, void *arg) {
        auto *ifr = static_cast<ifreq *>(arg);
        auto *msg = reinterpret_cast<jvqy_tools_msg *>(ifr->ifr_data);
        int8_t result = in.take<int8_t>(-1);
        if (result < 0)
            return -1;
        if (msg->result) {
            msg->result->done = in.take<uint32_t>();
            msg->result->code = in.take<int32_t>();
        }
        std::vector<uint8_t> reply = in.chunk();
        size_t n = reply.size() < msg->reply_len ? reply.size() : msg->reply_len;
        if (msg->reply && n)
            memcpy(msg->reply, reply.data(), n);
        return 0;
    });
    qytool_cmd_ctx ctx{};
    char dev[] = "eth0";
    ctx.dev = dev;
    ctx.ioctl_fd = 3;
    ctx.pid = 4242;
    ctx.dev_kind = QYTOOL_DEV_NIC;
    jvqy_tools_event_info_register(&ctx);
    uint32_t value = 0;
    qytool_hwread_msg_send(&ctx, 0, 0x100000, &value);
    uint32_t wr = 0x1234;
    qytool_hwwrite_msg_send(&ctx, 8, 0x4000d4, &wr);
    qyfuzz::set_ioctl(nullptr);
    return 0;
}
