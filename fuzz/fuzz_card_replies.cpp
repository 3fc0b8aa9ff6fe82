// The card's synchronous answers to the query and information commands (MAC
// list, board type, phy port, link and cable data, serial number,
// temperature, part number and the board type made of it), and an M7 black
// box image as it arrives in a file.
// Input: per ioctl [i8 result][u32 done][i32 code][u16 n][n reply bytes, at
// most the reply buffer offered]; the M7 image is [u16 n][n bytes] first.
#include "fuzz_input.h"
#include "qytool_fuzz_platform.h"

#include "qytool.h"
#include "qytool_info.h"
#include "qytool_log.h"
#include "qytool_msg.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qyfuzz::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    std::vector<uint8_t> image = in.chunk();
    std::string path = std::string(qyfuzz::work_dir()) + "/m7_bbox.bin";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || (!image.empty() && write(fd, image.data(), image.size()) != ssize_t(image.size())))
        abort();
    close(fd);
    m7_black_box_get(path.c_str());

    qyfuzz::answer_ioctls_from(in);
    qytool_cmd_ctx ctx{};
    char dev[] = "eth0";
    ctx.dev = dev;
    ctx.ioctl_fd = 3;
    ctx.pid = 4242;
    ctx.dev_kind = QYTOOL_DEV_NIC;

    uint8_t req[4] = {};
    qytool_mac_addr_get_msg(&ctx, req);
    char board[64];
    qytool_boardType_get_msg(&ctx, board, sizeof board);
    uint8_t phy[16];
    qytool_dev_phyport_get(&ctx, phy);
    uint8_t lreq[QYTOOL_LINK_REQ_LEN] = {};
    static uint8_t answer[QYTOOL_LINK_REPLY_LEN];
    memset(answer, 0, sizeof answer);
    if (qytool_linkInfo_get_msg(&ctx, lreq, answer) == 0) {
        qytool_link_view view;
        qytool_linkInfo_translate(answer, &view);
        qytool_OperaInfo_show(&view);
        if (view.eeprom_valid)
            qytool_cableRead_Info_show(&view);
    }
    qytool_sn_get_msg(&ctx);
    qytool_temp_get_msg(&ctx);
    char pn[64] = {};
    if (qytool_pn_get_msg(&ctx, pn) == 0) {
        char bt[QY_BOARDTYPE_MAX + 1] = {};
        qy_boardtype_from_pn(pn, bt);
    }
    qyfuzz::set_ioctl(nullptr);
    return 0;
}
