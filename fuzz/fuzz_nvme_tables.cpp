// The nvme command's JSON tables (maintenance registers, counter sheets, one
// line's detail, health rules) over any file text; register reads are
// answered by the fuzz platform with values that follow the address.
// Input: [u8 line-name length][line name][JSON text].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_msg.h"
#include "qytool_nvme.h"
#include "qytool_regs.h"

#include <cjson/cJSON.h>
#include <cstring>
#include <net/if.h>
#include <string>

namespace {
// The one command context every input shares; LLVMFuzzerInitialize points g_cmd_context at it,
// naming device "eth0" as a NIC, before any table is read.
qytool_cmd_ctx g_ctx;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    static char dev[] = "eth0";
    g_ctx.dev = dev;
    g_ctx.dev_kind = QYTOOL_DEV_NIC;
    g_cmd_context = &g_ctx;
    // Every ioctl is answered done with code 0. When a reply buffer of at least
    // sizeof(regsmem_reps) is offered, its value is the 8 bytes at payload offset 28 times
    // 2654435761, cut to 32 bits, so one address always reads one value: 2 gives 5308871522 -
    // 4294967296 = 1013904226.
    qyfuzz::set_ioctl([](unsigned long, void *arg) {
        auto *msg = reinterpret_cast<jvqy_tools_msg *>(static_cast<ifreq *>(arg)->ifr_data);
        msg->result->done = 1;
        msg->result->code = 0;
        if (msg->reply && msg->reply_len >= sizeof(regsmem_reps)) {
            regsmem_reps rep{};
            uint64_t addr;
            memcpy(&addr, msg->payload + 28, 8);
            rep.value = uint32_t(addr * 2654435761u);
            memcpy(msg->reply, &rep, sizeof rep);
        }
        return 0;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // The length byte is taken modulo 32, so the line name asks for 0 to 31 bytes.
    std::vector<uint8_t> name_b = in.bytes(in.take<uint8_t>() % 32);
    std::string name(name_b.begin(), name_b.end());
    std::vector<uint8_t> text = in.rest();
    // cJSON_Parse needs a NUL-terminated string; this zero ends the text even when the input
    // carries none.
    text.push_back(0);
    cJSON *root = cJSON_Parse(reinterpret_cast<const char *>(text.data()));
    if (!root)
        return 0;
    size_t n = 0;
    const char *const *keys = qynvme_table_keys(0, &n);
    for (size_t i = 0; i < n; ++i)
        parse_mod_json(root, keys[i], int(i & 1));
    keys = qynvme_table_keys(1, &n);
    for (size_t i = 0; i < n; ++i) {
        parse_nvme_json(root, keys[i]);
        // Each nvme key is parsed twice: once plain and once for all lines, filtered by the
        // input's line name.
        parse_nvme_json_all(root, keys[i], name.c_str());
    }
    keys = qynvme_table_keys(2, &n);
    for (size_t i = 0; i < n; ++i)
        parse_health_json(root, keys[i]);
    // One tree serves every table, freed once after the last parse.
    cJSON_Delete(root);
    return 0;
}
