// What the firmware update reads of its package before anything is written:
// the header and entries of each half, the board type against the card's part
// number, and the FIP head of the BL1 the card runs.
#include "qytool_fwupdate.h"

#include "qytool_fw_log.h"
#include "qytool_info.h"
#include "qytool_log.h"
#include "qytool_msg.h"
#include "qytool_settings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// The entries of the half in work: the receiving thread replaces them when a
// whole-flash image moves on to its second half.
std::mutex fw_info_mu;
// Replaced in qytool_get_qy_pkt_info and read through fw_entry, both under fw_info_mu.
std::vector<fw_info> fw_info_data;
// Sum of the first half's entry sizes of a whole image; it becomes the progress total when the
// second half starts.
uint32_t tot_len;

// The package path is the context's first argument; with no context or argument it is an empty
// string.
const char *package_name(void)
{
    qytool_cmd_ctx *ctx = upd_info.ctx;
    return ctx && ctx->argc > 0 && ctx->argv[0] ? ctx->argv[0] : "";
}

} // namespace

fw_info fw_entry(uint8_t idx)
{
    // A copy is taken under the lock, so a swap of the list can't tear it mid-read; an index past
    // the end gives an all-zero entry.
    std::lock_guard<std::mutex> g(fw_info_mu);
    return idx < fw_info_data.size() ? fw_info_data[idx] : fw_info{0, 0, 0};
}

int qytool_read_qy_pkg_info(std::vector<uint8_t> &hdr, uint8_t part, struct stat *st)
{
    // Picks the header's place in the file: the second half's header for part 2, else the version
    // package header or the first half's header by package kind. The stat is copied out even when
    // the read fails. Both failures set UPD_FAIL, so callers can simply return.
    uint32_t at = part == 2 ? QY_IMG_PART2_HDR : upd_info.bin_type == QY_BIN_VERPKG ? QY_PKG_VERPKG_HDR : QY_IMG_PART1_HDR;
    hdr.assign(QY_PKG_INFO_LEN, 0);
    fw_file_info fi{};
    fi.fseek_offset = at;
    fi.r_size = QY_PKG_INFO_LEN;
    fi.name = package_name();
    fi.buf = hdr.data();
    int ret = qytool_fread(&fi);
    if (st)
        *st = fi.st;
    if (ret != 0) {
        FW_LOG_ERR("qytool_fread failed %d\n", int(QY_PKG_INFO_LEN));
        qytool_fw_fsm_set(UPD_FAIL);
        return ret;
    }
    // Files larger than a whole image are refused after a good read.
    if (fi.st.st_size > QY_IMG_SIZE) {
        printf("invalid update file size %lu \n \rtips: you should use a update bin or jvqy_fw bin!!!\n",
               (unsigned long)fi.st.st_size);
        FW_LOG_ERR("invalid update file size %lu \n \rtips: you should use a update bin or jvqy_fw bin!!!\n",
                   (unsigned long)fi.st.st_size);
        qytool_fw_fsm_set(UPD_FAIL);
        return -1;
    }
    return 0;
}

void qytool_get_totlen(uint8_t idx)
{
    fw_info e = fw_entry(idx);
    // Entries at the skip offset add nothing to the progress total.
    if (e.offset == QY_PKG_SKIP_OFFSET)
        return;
    if (upd_info.bin_type == QY_BIN_VERPKG) {
        progress_bar.total.fetch_add(e.size);
    } else if (upd_info.fw_part.load() == 1) {
        tot_len += e.size;
        progress_bar.total.store(uint32_t(QY_IMG_SIZE));
    } else {
        if (idx == 0)
            progress_bar.total.store(tot_len);
        progress_bar.total.fetch_add(e.size);
    }
}

int qytool_get_qy_pkt_info(uint8_t part)
{
    // Parses half 1 or 2 into the shared entry list. A bad count (254) or a short header (-1)
    // fails the update; result 255 still installs the entries and totals before returning, and
    // qytool_fw_data_pack_parsing treats it as failure like any non-zero.
    if (part != 1 && part != 2) {
        FW_LOG_ERR("invalid idx%d\n", part);
        return -1;
    }
    std::vector<uint8_t> hdr;
    int ret = qytool_read_qy_pkg_info(hdr, part, nullptr);
    if (ret != 0) {
        FW_LOG_ERR("read qy_pkg_info failed%d\n", ret);
        qytool_fw_fsm_set(UPD_FAIL);
        return ret;
    }
    qy_pkg_info pkg;
    ret = qy_pkg_info_parse(hdr.data(), hdr.size(), &pkg);
    FW_LOG_DBG("num = %d\n", int(pkg.fw_cnt));
    if (ret == 254) {
        const char *text = "invalid qy_pkg.fw_cnt =%u binary file was damaged during transfer!!!\n"
                           "1. please download the update package again from " QYTOOL_FW_DOWNLOAD_SERVER "\n"
                           "2. please upload the new update package to the host again\n";
        FW_LOG_ERR("invalid qy_pkg.fw_cnt =%u binary file was damaged during transfer!!!\n"
                   "1. please download the update package again from " QYTOOL_FW_DOWNLOAD_SERVER "\n"
                   "2. please upload the new update package to the host again\n",
                   pkg.fw_cnt);
        printf(text, pkg.fw_cnt);
        qytool_fw_fsm_set(UPD_FAIL);
        return 254;
    }
    if (ret == -1) {
        qytool_fw_fsm_set(UPD_FAIL);
        return -1;
    }
    {
        std::lock_guard<std::mutex> g(fw_info_mu);
        // Must come before the loop below, whose totals read the entries back through fw_entry.
        fw_info_data = pkg.entries;
    }
    upd_info.checksum = pkg.checksum;
    upd_info.fw_cnt.store(pkg.fw_cnt);
    FW_LOG_DBG("checksum=%4x fw_cnt=%u\n", pkg.checksum, pkg.fw_cnt);
    for (uint32_t i = 0; i < pkg.fw_cnt; ++i) {
        qytool_get_totlen(uint8_t(i));
        FW_LOG_DBG(" offset =0x%4x size=%d type=%d\n", pkg.entries[i].offset, int(pkg.entries[i].size),
                   pkg.entries[i].type);
    }
    if (ret == 255) {
        printf("scp version was v0,stop doing firmware update!\n");
        FW_LOG_ERR("scp version was v0,stop doing firmware update!");
        return 255;
    }
    return 0;
}

int fw_upd_boardtype_verify(qytool_cmd_ctx *ctx)
{
    // Compares the board type in half 1's version text with the one derived from the card's part
    // number. Returns 1 on a match, 0 on a mismatch, and 1 also when the part number query gives
    // 2; any other failure releases the fd lock and exits the process with 1.
    std::vector<uint8_t> hdr;
    if (qytool_read_qy_pkg_info(hdr, 1, nullptr) != 0) {
        printf("[%s][%d] read verpkg info failed!\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    char version[QY_PKG_VER_TEXT_LEN + 1];
    memcpy(version, hdr.data() + QY_PKG_VER_TEXT_OFFSET, QY_PKG_VER_TEXT_LEN);
    version[QY_PKG_VER_TEXT_LEN] = '\0';
    char pkg_type[QY_BOARDTYPE_MAX + 1], pn[QY_BOARDTYPE_MAX + 1] = "", card_type[QY_BOARDTYPE_MAX + 1];
    if (qy_boardtype_from_verpkg(version, pkg_type) != 0) {
        printf("[%s][%d] boardtype get failed from verpkg!\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    int ret = qytool_pn_get_msg(ctx, pn);
    if (ret == 2)
        return 1;
    if (ret != 0) {
        printf("[%s][%d] pn get failed!\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    if (qy_boardtype_from_pn(pn, card_type) != 0) {
        printf("[%s][%d] boardtype get failed from pn!\n", __func__, __LINE__);
        qytool_release_fd_lock();
        exit(1);
    }
    if (!qy_boardtype_verify(pkg_type, card_type)) {
        printf("[%s][%d] boardtype of verpkg is '%s', boardtype of pn is '%s', not match!\n", __func__, __LINE__,
               pkg_type, card_type);
        return 0;
    }
    return 1;
}

int qytool_is_bl1_head_valid(void)
{
    // Asks the card for the head of the BL1 it runs: the answer carries a 16-bit data length at
    // bytes 4–5 and the data from byte 8. The data is copied into a zeroed buffer and checked
    // under the "bl1" rule row.
    uint8_t req[FW_OS_REQ_LEN] = {};
    req[0] = UPD_BL1_HEAD_REQ;
    std::vector<uint8_t> ans(FW_BL1_HEAD_ANS_LEN, 0);
    uint16_t got = uint16_t(ans.size());
    int ret = qytool_fw_msg_send_sync(req, sizeof req, ans.data(), &got);
    if (ret != 0) {
        FW_LOG_ERR("bar chan or msgq channel is not work ,try it later! ret%d \n", ret);
        return ret;
    }
    // The data length may claim no more than the card sent, nor 2000 bytes.
    uint32_t len = uint32_t(ans[4] | ans[5] << 8);
    if (len > QY_PKG_INFO_LEN)
        len = QY_PKG_INFO_LEN;
    // got is tested first so got − 8 can't wrap; with got 108, a length of 100 passes and 101 is
    // refused.
    if (got < 8 || len > uint32_t(got) - 8) {
        FW_LOG_ERR("BL1 head of %u bytes claims more than the %u that arrived\n", len, unsigned(got));
        return -1;
    }
    std::vector<uint8_t> head(QY_PKG_INFO_LEN, 0);
    memcpy(head.data(), ans.data() + 8, len);
    fw_file_info fi{};
    fi.name = "bl1";
    fi.buf = head.data();
    fi.r_size = len;
    ret = fw_fip_chk(&fi);
    if (ret != 0)
        FW_LOG_ERR(" fw_fip_chk failed ret%d \n", ret);
    return ret;
}

int qytool_is_bl1_vaild(void)
{
    // Works on a copy of the context with the arguments "bl1" and "flh" plus the device, so the
    // caller's arguments stay as they were. The BL1 dump is pulled into the log folder, its text
    // file copied to ./bl1, and up to 64 KiB of it checked.
    qytool_cmd_ctx copy = *upd_info.ctx;
    char w0[] = "bl1";
    char w1[128];
    // 3 prefix characters, 124 of the device and the terminator fill the 128 bytes exactly.
    snprintf(w1, sizeof w1, "flh%.124s", upd_info.ctx->dev);
    char *words[] = {w0, w1, nullptr};
    copy.argv = words;
    copy.argc = 2;
    FW_LOG_INFO("bl1_path %s\n", w1);
    qytool_log_get_bl1(&copy);
    if (qy_extract_bin_file(qytool_log_base_path(), "bl1") != 0) {
        FW_LOG_ERR(" failed to extract_bin_file\n");
        return -1;
    }
    std::vector<uint8_t> buf(0x10000, 0);
    fw_file_info fi{};
    fi.r_size = 0x10000;
    fi.name = "bl1";
    fi.buf = buf.data();
    int ret = qytool_fread(&fi);
    if (ret != 0)
        return ret;
    ret = fw_fip_chk(&fi);
    // The copied file is deleted only when the check passes.
    if (ret == 0 && unlink("bl1") != 0)
        FW_LOG_ERR("%s is failed to delete!\n", "bl1");
    return ret;
}

void qytool_fw_data_pack_parsing(void)
{
    // Checks BL1 over the road in use (BDF asks the card, NIC reads a dump, other kinds skip),
    // then parses half 1 and refuses an invalid package kind before moving to authorisation.
    uint8_t kind = upd_info.ctx->dev_kind;
    int ret = kind == QYTOOL_DEV_BDF ? qytool_is_bl1_head_valid() : kind == QYTOOL_DEV_NIC ? qytool_is_bl1_vaild() : 0;
    if (ret != 0) {
        FW_LOG_ERR("BL1 doesn't valid! %d\n", ret);
        qytool_fw_fsm_set(UPD_FAIL);
        return;
    }
    if (qytool_get_qy_pkt_info(1) != 0) {
        qytool_fw_fsm_set(UPD_FAIL);
        return;
    }
    if (upd_info.bin_type == QY_BIN_INVALID) {
        FW_LOG_ERR("invalid bin type \n");
        qytool_fw_fsm_set(UPD_FAIL);
        return;
    }
    FW_LOG_DBG("UPD_AUTH_SEND\n");
    qytool_fw_fsm_set(UPD_AUTH_SEND);
}
