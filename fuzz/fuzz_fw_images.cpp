// What the firmware and BL1 updates read from outside: a package-information
// header, FIP heads (the card's BL1 and a BL1 file), the card's event 7 and
// its BL1 messages (read-back chunks, OCM and flash reports).
// Input: [u16 n][header] [u16 n][FIP for the update's check] [u16 n][FIP for
// the BL1 update's check], then events [u8 kind][u16 n][bytes] to the end:
// kind even → event 7, odd → a BL1 card message.
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool_bl1.h"
#include "qytool_fw_pkg.h"
#include "qytool_fwupdate.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    std::vector<uint8_t> hdr = in.chunk();
    qy_pkg_info pkg;
    qy_pkg_info_parse(hdr.data(), hdr.size(), &pkg);

    std::vector<uint8_t> fip = in.chunk();
    fw_file_info fi{};
    fi.name = "bl1";
    fip.resize(fip.size() + 1);   // a valid buffer even when empty; r_size tells the length
    fi.buf = fip.data();
    fi.r_size = uint32_t(fip.size() - 1);
    fw_fip_chk(&fi);

    std::vector<uint8_t> image = in.chunk();
    uint32_t sum = 0;
    std::vector<uint8_t> region;
    bl1_fip_chk(image.data(), image.size(), &sum, &region);

    while (in.left() > 0) {
        uint8_t kind = in.take<uint8_t>();
        std::vector<uint8_t> ev = in.chunk();
        const uint8_t *p = ev.empty() ? nullptr : ev.data();
        if (kind % 2 == 0)
            mts_fwupdate_recv_cb(p, uint16_t(ev.size()));
        else
            bl1_recv_cb(p, uint16_t(ev.size()), nullptr, nullptr);
    }
    return 0;
}
