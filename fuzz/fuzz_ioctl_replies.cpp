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
    qyfuzz::answer_ioctls_from(in);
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
