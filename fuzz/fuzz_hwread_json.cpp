// hwread's register description file: each element read into the record and
// printed with a register value taken from the input.
// Input: [u32 value][JSON text].
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool_hwread.h"

#include <cjson/cJSON.h>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    uint32_t value = in.take<uint32_t>();
    std::vector<uint8_t> text = in.rest();
    text.push_back(0);
    cJSON *root = cJSON_Parse(reinterpret_cast<const char *>(text.data()));
    if (!root)
        return 0;
    auto info = std::make_unique<regs_desc_info>();
    memset(info.get(), 0, sizeof *info);
    int n = cJSON_GetArraySize(root);
    for (int i = 0; i < n; ++i) {
        if (get_regsDesc_info(cJSON_GetArrayItem(root, i), info.get()) != 0)
            break;
        show_regsDesc_info(info.get(), value);
    }
    cJSON_Delete(root);
    return 0;
}
