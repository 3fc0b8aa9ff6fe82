// The firmware update's messages to the card firmware's module 27 on either
// road, where each package entry goes on the card's flash, and the status
// jobs' queries.
#include "qytool_fwupdate.h"

#include "qy_platform.h"
#include "qytool_bar_chan.h"
#include "qytool_fw_log.h"
#include "qytool_msg.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The driver road's sends from the main thread and from the event thread
// share the context's one interface request record: one at a time.
std::mutex fw_ioctl_mu;

// Holds the version text from the card's answers: the authorisation answer copies it from byte 2
// and the version query from byte 4, each 63 bytes with byte 63 forced to zero so it prints as a C
// string.
char flhinfo[64];

// Writes v low byte first: put16(p, 0x1234) leaves p[0] = 0x34 and p[1] = 0x12, and put32 does the
// same over four bytes, the order get32 reads back.
void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const uint8_t *p) { return qytool_convertToLittleEndian(p); }

// Linear search of a short literal list; is_type(15, {14, 15, 16}) is true.
bool is_type(uint8_t t, std::initializer_list<uint8_t> set)
{
    for (uint8_t s : set)
        if (s == t)
            return true;
    return false;
}

// Moves the update's state machine to UPD_FAIL; the handlers below return right after calling it.
void fw_fail(void) { qytool_fw_fsm_set(UPD_FAIL); }

// Pause after each data chunk: the card writes flash at its own pace.
uint64_t fw_chunk_pause_us(void) { return qytool_fw_os_type_get() == QY_OS_TALN ? 5000 : 10000; }

} // namespace

// Set by the benchmark of the sending path (0: no pause); -1 keeps the card's pacing.
std::atomic<int64_t> fw_chunk_pause_override_us{-1};

// Wraps the payload in a driver message for the firmware-update module and hands over the caller's
// answer buffer with its capacity. After the send, the message's reply length is copied back into
// *answer_len. Returns -1 when the message can't be allocated or the send reports non-zero, else
// 0.
int qytool_fw_ioctl_send(const void *payload, uint16_t len, void *answer, uint16_t *answer_len)
{
    jvqy_tools_msg_ptr msg(jvqy_tools_alloc_msg(len));
    if (!msg) {
        printf("invalid pointer: ptr\n");
        return -1;
    }
    // Only the header is cleared; any header field not set below stays zero.
    memset(msg.get(), 0, JVQY_TOOLS_MSG_HDR_LEN);
    msg->module = JVQY_FWUPD_MODULE;
    msg->fixed3 = 3;
    memcpy(msg->payload, payload, len);
    msg->payload_len = len;
    msg->reply = answer;
    // With no answer_len the capacity sent is 0.
    msg->reply_len = answer_len ? *answer_len : 0;
    // Counted before the send, so sends that fail are counted too.
    upd_cnt.tx_cnt.fetch_add(1);
    int ret;
    {
        // The lock covers only the send itself, where the shared request record is used.
        std::lock_guard<std::mutex> g(fw_ioctl_mu);
        ret = jvqy_tools_send_msg(upd_info.ctx, msg.get());
    }
    if (ret != 0) {
        FW_LOG_ERR("****ret = %d ****\n", ret);
        return -1;
    }
    if (answer_len)
        *answer_len = msg->reply_len;
    return 0;
}

int qytool_fw_msg_send_sync(const void *payload, uint16_t len, void *answer, uint16_t *answer_len)
{
    // Picks the road by the context's device kind: NIC goes through the driver interface, BDF
    // through the BAR channel. With no context or any other kind nothing is sent, 0 is returned,
    // and the answer buffer and *answer_len stay as the caller left them.
    qytool_cmd_ctx *ctx = upd_info.ctx;
    if (!ctx)
        return 0;
    if (ctx->dev_kind == QYTOOL_DEV_NIC)
        return qytool_fw_ioctl_send(payload, len, answer, answer_len);
    if (ctx->dev_kind == QYTOOL_DEV_BDF)
        return qytool_barch_send_sync(JVQY_FWUPD_MODULE, payload, len, answer, answer_len);
    return 0;
}

int qytool_fw_msg_send_sync_no_reply(const void *payload, uint16_t len)
{
    // The roads take an answer buffer, so a one-byte one is given and its content dropped; only
    // the send's code is returned.
    uint8_t answer[1];
    uint16_t n = 1;
    return qytool_fw_msg_send_sync(payload, len, answer, &n);
}

// ---- placement -------------------------------------------------------------------

uint8_t qytool_fw_mtdid_get(uint8_t idx)
{
    // Chooses the flash device number for entry idx from the card's OS, the package kind and the
    // partition; 255 marks a type above 33. On RUMO it gives 0. On TALN with a version package,
    // current partition 1 sends file-system entries to 4 and others to 3, any other partition to 2
    // and 1. On TALN with a whole image, file-system entries go to 2 or 4 and others to 1 or 3 by
    // half, types 14–16 to 5, 18–19 to 6 and the log type to 7. Anything else gets 1.
    fw_info e = fw_entry(idx);
    if (e.type > 33) {
        FW_LOG_ERR(" sys fail: invalid fw_info_type %d \n", e.type);
        return 255;
    }
    uint16_t os = qytool_fw_os_type_get();
    // first is true while the first half of a whole-flash image is in work (fw_part 1).
    bool first = upd_info.fw_part.load() == 1;
    if (os == QY_OS_RUMO)
        return 0;
    if (os == QY_OS_TALN && upd_info.bin_type == QY_BIN_VERPKG) {
        bool a = upd_info.cur_partition.load() == 1;
        if (e.type == QY_FW_TYPE_RIVSC_FS)
            return a ? 4 : 2;
        return a ? 3 : 1;
    }
    if (os == QY_OS_TALN && upd_info.bin_type == QY_BIN_IMAGE) {
        if (e.type == QY_FW_TYPE_RIVSC_FS)
            return first ? 2 : 4;
        if (is_type(e.type, {14, 15, 16}))
            return 5;
        if (is_type(e.type, {18, 19}))
            return 6;
        if (e.type == QY_FW_TYPE_TALNLOG)
            return 7;
        return first ? 1 : 3;
    }
    return 1;
}

uint32_t qytool_fw_offset_get(uint8_t idx)
{
    // Gives the entry's address on its flash device. On RUMO the entry offset is shifted past a
    // header chosen by partition or half, except that types 14, 15, 16, 18, 19 and 22 of a second
    // half keep their raw offset. On TALN the file-system and log entries start at 0 and types
    // 14–16 and 18–19 are rebased. A type above 33 gives 255, which fails the 4096 alignment test
    // in the erase request sender.
    fw_info e = fw_entry(idx);
    if (e.type > 33) {
        FW_LOG_ERR(" sys fail: invalid fw_info_type %d \n", e.type);
        return 255;
    }
    uint32_t o = e.offset;
    uint16_t os = qytool_fw_os_type_get();
    bool first = upd_info.fw_part.load() == 1;
    if (os == QY_OS_RUMO) {
        if (upd_info.bin_type == QY_BIN_VERPKG)
            return upd_info.cur_partition.load() == 1 ? o + QY_IMG_PART2_HDR : o + QY_IMG_PART1_HDR;
        if (upd_info.bin_type == QY_BIN_IMAGE) {
            if (first)
                return o + QY_IMG_PART1_HDR;
            return is_type(e.type, {14, 15, 16, 18, 19, 22}) ? o : o + QY_IMG_PART2_HDR;
        }
        return o;
    }
    if (os == QY_OS_TALN) {
        if (is_type(e.type, {QY_FW_TYPE_RIVSC_FS, QY_FW_TYPE_TALNLOG}))
            return 0;
        // Offsets at or past the base are rebased and smaller ones kept: type 15 at 0x65C1000
        // becomes 0x1000.
        if (is_type(e.type, {14, 15, 16}))
            return o >= 0x65C0000 ? o - 0x65C0000 : o;
        if (is_type(e.type, {18, 19}))
            return o >= 0x65E0000 ? o - 0x65E0000 : o;
    }
    return o;
}

uint32_t qytool_fw_fseek_offset_get(uint8_t idx)
{
    // Gives where the entry's bytes sit in the update file: after the version package header, or
    // in a whole image after the first half's header, while in the second half types 14–16, 18–20
    // and 22 are read at their raw offset. Other package kinds give 0.
    fw_info e = fw_entry(idx);
    if (upd_info.bin_type == QY_BIN_VERPKG)
        return e.offset + QY_PKG_VERPKG_HDR;
    if (upd_info.bin_type != QY_BIN_IMAGE)
        return 0;
    if (upd_info.fw_part.load() == 1)
        return e.offset + QY_IMG_PART1_HDR;
    return is_type(e.type, {14, 15, 16, 18, 19, 20, 22}) ? e.offset : e.offset + QY_IMG_PART2_HDR;
}

uint32_t qytool_fw_pkg_flash_offset(void)
{
    // Flash address for the package header itself, non-zero only on RUMO: a version package with
    // current partition 1, or the second half of a whole image, puts it at QY_IMG_PART2_HDR; any
    // other partition or the first half puts it at QY_IMG_PART1_HDR.
    uint16_t os = qytool_fw_os_type_get();
    if (os != QY_OS_RUMO)
        return 0;
    if (upd_info.bin_type == QY_BIN_VERPKG)
        return upd_info.cur_partition.load() == 1 ? QY_IMG_PART2_HDR : QY_IMG_PART1_HDR;
    if (upd_info.bin_type == QY_BIN_IMAGE)
        return upd_info.fw_part.load() == 1 ? QY_IMG_PART1_HDR : QY_IMG_PART2_HDR;
    return 0;
}

// Acts only for the log entry: sets the flag at byte 2, a length of 192 at byte 12 (three slots of
// 64) and the three mount paths at bytes 16, 80 and 144. Each copy stops at 63 characters, so a
// slot ends with a zero only because the caller's request starts zero-filled.
static void qytool_fw_mtd_path_get(uint8_t idx, uint8_t *req)
{
    if (fw_entry(idx).type != QY_FW_TYPE_TALNLOG)
        return;
    static const char *const paths[3] = {"/mnt/user_config", "/mnt/test_fs", "/mnt/rsyslog"};
    req[2] = 1;
    put32(req + 12, 192);
    for (int i = 0; i < 3; ++i)
        strncpy(reinterpret_cast<char *>(req + 16 + 64 * i), paths[i], 63);
    FW_LOG_INFO(" mtd path %s \n", paths[0]);
}

// The entry's data from the update file: size bytes into a buffer of
// padded bytes (zeros), 0 or the read's code.
static int fw_read_entry(uint8_t idx, uint32_t size, uint32_t padded, std::vector<uint8_t> &buf)
{
    // Zero-filling first means the bytes between size and padded are zeros. The file read is the
    // package named by the context's first argument.
    buf.assign(padded, 0);
    fw_file_info fi{};
    fi.fseek_offset = qytool_fw_fseek_offset_get(idx);
    fi.r_size = size;
    fi.name = upd_info.ctx->argv[0];
    fi.buf = buf.data();
    FW_LOG_DBG(" fseek_offset = 0x%x r_size = %d\n", fi.fseek_offset, int(size));
    return qytool_fread(&fi);
}

// Byte sum, modulo 2^32, of the entry's unpadded bytes in the file: bytes 0x01, 0xFF, 0x10 give
// 0x110. A read failure sets UPD_FAIL and returns 0, which is also a possible sum, so callers must
// test the state, not the value.
uint32_t fw_checksum(uint8_t idx)
{
    fw_info e = fw_entry(idx);
    std::vector<uint8_t> buf;
    int ret = fw_read_entry(idx, e.size, e.size, buf);
    if (ret != 0) {
        FW_LOG_ERR(" qytool_fread err ret%d\n", ret);
        fw_fail();
        return 0;
    }
    uint32_t sum = 0;
    for (uint8_t b : buf)
        sum += b;
    return sum;
}

// ---- the update's handlers --------------------------------------------------------

void qytool_get_upd_auth_sync(void)
{
    // Asks the card whether the update may go on. A usable answer carries the consent byte at 1,
    // the version text from byte 2 and the current partition as a word at 66. Consent 0 ends the
    // run with finish status 1; otherwise the partition is stored for the later steps and the
    // state moves to sending the package header.
    fw_fsm_refuse_reentry();
    jvqy_rx_poll_tick_set(100);
    uint8_t req[FW_AUTH_REQ_LEN] = {UPD_AUTH_REQ};
    uint8_t ans[FW_AUTH_ANS_LEN] = {};
    uint16_t got = sizeof ans;
    int ret = -1;
    // A second attempt with 18; an answer too short for its part word counts as failed.
    for (uint8_t sub : {uint8_t(UPD_AUTH_REQ), uint8_t(UPD_AUTH_SEND)}) {
        req[0] = sub;
        // Answer and capacity are reset on every attempt, so nothing of a failed first answer
        // carries into the second.
        memset(ans, 0, sizeof ans);
        got = sizeof ans;
        ret = qytool_fw_msg_send_sync(req, sizeof req, ans, &got);
        // 70 is the partition word's offset 66 plus its four bytes.
        if (ret == 0 && got < 70) {
            FW_LOG_ERR("authorisation answer of %u bytes is short\n", unsigned(got));
            ret = -1;
        }
        if (ret == 0)
            break;
    }
    if (ret != 0) {
        FW_LOG_DBG("bar chan or msgq channel is not work ,try it later!\n");
        fw_fail();
        return;
    }
    if (ans[1] == 0) {
        FW_LOG_ERR("risc refuse to update\n");
        printf("\nrisc refuse to update\n");
        fw_set_finish_status(1);
        qytool_fw_fsm_set(UPD_FINISH);
        return;
    }
    upd_info.auth = ans[1];
    memcpy(flhinfo, ans + 2, 63);
    flhinfo[63] = '\0';
    // The erase request sender refuses to go on while this stays 0.
    upd_info.cur_partition.store(get32(ans + 66));
    FW_LOG_INFO("upd_info.auth = %d verno %s part%d\n", upd_info.auth, flhinfo, int(upd_info.cur_partition.load()));
    qytool_fw_fsm_set(UPD_PKG_INFO_SEND);
}

void qytool_qy_pkg_info_send(void)
{
    // Reads the current half's package header and writes it to the card at the package's flash
    // address on entry 0's device. Layout: command at 0, device at 1, header length at 2–3, flash
    // address at 4–7, header from 8. A failed header read has already set UPD_FAIL, so it just
    // returns.
    fw_fsm_refuse_reentry();
    std::vector<uint8_t> hdr;
    if (qytool_read_qy_pkg_info(hdr, upd_info.fw_part.load(), nullptr) != 0)
        return;
    uint32_t offset = qytool_fw_pkg_flash_offset();
    if (offset % 4096 != 0) {
        FW_LOG_ERR(" sys fail: invalid msg_send.offset %x \n", offset);
        fw_fail();
        return;
    }
    uint8_t mtd = qytool_fw_mtdid_get(0);
    if (mtd == 255) {
        FW_LOG_ERR(" sys fail: invalid mtd_id %d \n", mtd);
        fw_fail();
        return;
    }
    std::vector<uint8_t> msg(FW_PKG_MSG_HDR + hdr.size(), 0);
    msg[0] = UPD_PKG_INFO_SEND;
    msg[1] = mtd;
    put16(&msg[2], uint16_t(hdr.size()));
    put32(&msg[4], offset);
    memcpy(&msg[8], hdr.data(), hdr.size());
    int ret = qytool_fw_msg_send_sync_no_reply(msg.data(), uint16_t(msg.size()));
    if (ret != 0) {
        FW_LOG_ERR(" tx by bar chan err %d \n", ret);
        fw_fail();
        return;
    }
    // The entry walk starts from index 0 once the header is on the card.
    upd_info.idx.store(0);
    fw_next_entry_or_end(0);
}

void qytool_fw_upd_req_send(void)
{
    // Sends the erase request for the current entry: the command is UPD_REQ_SEND plus the entry
    // index, then the device, the flash address at 4 and the entry size at 8, with the mount paths
    // added for the log entry. A current partition of 0 fails the step. On a good send the state
    // is left as it is.
    fw_fsm_refuse_reentry();
    if (upd_info.cur_partition.load() == 0) {
        FW_LOG_ERR(" sys fail: invalid cur_partition %d \n", 0);
        fw_fail();
        return;
    }
    show_upd_cnt();
    uint8_t idx = fw_get_idx();
    fw_info e = fw_entry(idx);
    uint32_t offset = qytool_fw_offset_get(idx);
    if (offset % 4096 != 0) {
        FW_LOG_ERR(" sys fail: invalid msg_send offset %x \n", offset);
        fw_fail();
        return;
    }
    uint8_t mtd = qytool_fw_mtdid_get(idx);
    if (mtd == 255) {
        FW_LOG_ERR(" sys fail: invalid mtd_id %d \n", mtd);
        fw_fail();
        return;
    }
    uint8_t req[FW_UPD_REQ_LEN] = {};
    // The entry index rides in the command byte: index 3 sends UPD_REQ_SEND + 3.
    req[0] = uint8_t(UPD_REQ_SEND + idx);
    req[1] = mtd;
    put32(req + 4, offset);
    put32(req + 8, e.size);
    qytool_fw_mtd_path_get(idx, req);
    FW_LOG_DBG("mtd %d cmd = %d offset= 0x%4x tot_len = %d\n", mtd, req[0], offset, int(e.size));
    // Armed before the request goes: the card's answer may come first.
    fw_disp_opt_name("erasing");
    fw_start_timer(UPD_REQ_SEND, 6000);
    int ret = qytool_fw_msg_send_sync_no_reply(req, sizeof req);
    if (ret != 0) {
        FW_LOG_ERR(" tx by bar chan err %d \n", ret);
        fw_fail();
    }
}

void qytool_fw_data_sendto_riscv(void)
{
    // Streams the current entry's bytes to the card. The length is rounded up to a multiple of
    // four and cut into chunks of at most FW_CHUNK_DATA_MAX, each carrying UPD_DATA_SEND plus the
    // index, the device, the chunk length and its own flash address. After the last chunk it arms
    // the check timer and moves to UPD_CRC_REQ.
    fw_fsm_refuse_reentry();
    uint8_t idx = fw_get_idx();
    fw_info e = fw_entry(idx);
    // Rounding to four: size 10 gives padded 12, the last two bytes zeros.
    uint32_t padded = (e.size + 3u) & ~3u;
    // Above 0xFFFFFFFC the +3 would wrap, so padded keeps the raw size.
    if (e.size > 0xFFFFFFFCu)
        padded = e.size;
    std::vector<uint8_t> data;
    // The last entry may end the file before its padding: the padding is zeros.
    int ret = fw_read_entry(idx, e.size, padded, data);
    if (ret != 0) {
        FW_LOG_ERR(" qytool_fread err ret%d\n", ret);
        fw_fail();
        return;
    }
    // The offset isn't alignment-checked here; a type above 33 is still caught, as the device
    // lookup gives 255 for the same types.
    uint32_t offset = qytool_fw_offset_get(idx);
    uint8_t mtd = qytool_fw_mtdid_get(idx);
    if (mtd == 255) {
        FW_LOG_ERR(" sys fail: invalid mtd_id %d \n", mtd);
        fw_fail();
        return;
    }
    progress_bar.cur_size.store(padded);
    // Used only in the log: with a limit of M, padded 2M + 4 makes 3 chunks.
    uint32_t chunks = (padded + FW_CHUNK_DATA_MAX - 1) / FW_CHUNK_DATA_MAX;
    int64_t over = fw_chunk_pause_override_us.load();
    // A benchmark value of 0 or more replaces the pacing; 0 sends with no pause at all.
    uint64_t pause = over >= 0 ? uint64_t(over) : fw_chunk_pause_us();
    uint8_t msg[FW_CHUNK_HDR + FW_CHUNK_DATA_MAX];
    uint32_t left = padded, at = 0;
    while (left > 0) {
        uint32_t c = left < FW_CHUNK_DATA_MAX ? left : FW_CHUNK_DATA_MAX;
        msg[0] = uint8_t(UPD_DATA_SEND + idx);
        msg[1] = mtd;
        put16(msg + 2, uint16_t(c));
        // Each chunk names its own flash address: the second chunk after a full-size first one
        // goes to offset + FW_CHUNK_DATA_MAX.
        put32(msg + 4, offset + at);
        memcpy(msg + FW_CHUNK_HDR, data.data() + at, c);
        ret = qytool_fw_msg_send_sync_no_reply(msg, uint16_t(FW_CHUNK_HDR + c));
        if (ret != 0) {
            FW_LOG_ERR(" tx by bar chan err\n");
            fw_fail();
            return;
        }
        fw_printProgressBar();
        // Stored before the subtraction, so it still counts this chunk.
        progress_bar.left.store(left);
        left -= c;
        at += c;
        if (pause)
            qyp_sleep_us(pause);
        // A halt leaves the loop with no timer armed and the state untouched.
        if (fw_halt_requested)
            return;
    }
    FW_LOG_DBG("total sent %d packets %d lens startaddr0x%4x \n", int(chunks), int(padded), e.offset);
    fw_start_timer(UPD_CRC_REQ, 3600);
    qytool_fw_fsm_set(UPD_CRC_REQ);
}

void qytool_fw_upd_crc_req_send(void)
{
    // Asks the card to check the written entry: command UPD_CRC_REQ plus the index, flash address
    // at 1, size at 5 and the host's byte sum at 9, each little-endian and unaligned. The sum
    // covers the unpadded size, not the padded bytes that were sent.
    fw_fsm_refuse_reentry();
    show_upd_cnt();
    uint8_t idx = fw_get_idx();
    fw_info e = fw_entry(idx);
    uint32_t sum = fw_checksum(idx);
    // fw_checksum reports a failed read only through the state, so that is tested here.
    if (qytool_fw_fsm_get() == UPD_FAIL)
        return;
    uint8_t req[FW_CRC_REQ_LEN] = {};
    req[0] = uint8_t(UPD_CRC_REQ + idx);
    put32(req + 1, qytool_fw_offset_get(idx));
    put32(req + 5, e.size);
    put32(req + 9, sum);
    FW_LOG_DBG(" crc_req = %d msg_send.crc=%x \n", req[0], sum);
    fw_disp_opt_name("reading");
    int ret = qytool_fw_msg_send_sync_no_reply(req, sizeof req);
    if (ret != 0) {
        FW_LOG_ERR(" tx by bar chan err %d \n", ret);
        fw_fail();
    }
}

void qytool_fw_end_req(void)
{
    // Reads the package header to learn the file's size and sends it, cut to 32 bits, at bytes 1–4
    // of the end request. A failed header read has already set UPD_FAIL.
    fw_fsm_refuse_reentry();
    std::vector<uint8_t> hdr;
    struct stat st {};
    if (qytool_read_qy_pkg_info(hdr, upd_info.fw_part.load(), &st) != 0)
        return;
    uint8_t req[FW_END_REQ_LEN] = {UPD_FW_END};
    put32(req + 1, uint32_t(st.st_size));
    int ret = qytool_fw_msg_send_sync_no_reply(req, sizeof req);
    if (ret != 0) {
        FW_LOG_ERR(" tx by bar chan err %d \n", ret);
        fw_fail();
        return;
    }
    show_upd_cnt();
}

int qytool_os_type_get_by_barch(qytool_cmd_ctx *ctx)
{
    // Uses the BAR channel whatever the device kind, which goes at byte 4 of the request. The
    // answer's byte 4 is the OS type, so fewer than 5 bytes counts as failure; on any failure
    // os_type is set to 0.
    uint8_t req[FW_OS_REQ_LEN] = {UPD_OS_TYPE_REQ};
    req[4] = ctx->dev_kind;
    uint8_t ans[FW_OS_REQ_LEN] = {};
    uint16_t got = sizeof ans;
    int ret = qytool_barch_send_sync(JVQY_FWUPD_MODULE, req, sizeof req, ans, &got);
    if (ret == 0 && got < 5)
        ret = -1;
    if (ret != 0)
        FW_LOG_ERR("bar chan or msgq channel is not work ,try it later! ret%d \n", ret);
    ctx->os_type = ret == 0 ? ans[4] : 0;
    return ret;
}

// ---- status jobs ----------------------------------------------------------------

void qytool_fw_ver_get(void)
{
    // Prints the card's version text and one line per firmware record. The answer must reach 68 +
    // 8 × FW_VER_RECORDS bytes: text from byte 4, then 8-byte records from 68 holding major at 0,
    // minor at 1, a 16-bit build at 2–3 and the type word at 4. On failure the fd lock is released
    // and the run ends with finish status 1.
    uint8_t req[4] = {UPD_VER_GET};
    std::vector<uint8_t> ans(FW_VER_ANS_LEN, 0);
    uint16_t got = uint16_t(ans.size());
    int ret = qytool_fw_msg_send_sync(req, sizeof req, ans.data(), &got);
    const uint32_t need = 68 + 8 * FW_VER_RECORDS;
    if (ret == 0 && got < need)
        ret = -1;
    if (ret != 0) {
        FW_LOG_DBG("system is busy or not power on ,try it later! %d\n", ret);
        printf("system is busy or not power on ,try it later! %d\n", ret);
        qytool_release_fd_lock();
        fw_set_finish_status(1);
        qytool_fw_fsm_set(UPD_FINISH);
        return;
    }
    memcpy(flhinfo, ans.data() + 4, 63);
    flhinfo[63] = '\0';
    printf("\r====DPU VERSION===========================\n");
    printf("\r====%-s====\n", flhinfo);
    for (int i = 0; i < FW_VER_RECORDS; ++i) {
        const uint8_t *r = ans.data() + 68 + 8 * i;
        uint32_t type = get32(r + 4);
        // Types outside 4..33 are skipped; a type with no name ends the list.
        if (type < 4 || type > 33)
            continue;
        const char *name = fw_type_display_name(uint8_t(type));
        if (!name)
            break;
        // Record bytes 01 02 34 12 print as 1.2.1234.
        printf("\r====%-11s version num %1x.%1x.%2x========\n", name, r[0], r[1], unsigned(r[2] | r[3] << 8));
    }
    printf("\r==========================================\n");
    qytool_release_fd_lock();
    qytool_fw_fsm_set(UPD_FINISH);
}

void qytool_fw_bt_ctrl_get(void)
{
    // Needs a full FW_BT_ANS_LEN answer; the active flash part is the word at 4, the boot type at
    // 8 and the boot number at 12.
    fw_fsm_refuse_reentry();
    uint8_t req[1] = {UPD_BT_CTRL_GET};
    uint8_t ans[FW_BT_ANS_LEN] = {};
    uint16_t got = sizeof ans;
    int ret = qytool_fw_msg_send_sync(req, sizeof req, ans, &got);
    if (ret != 0 || got < FW_BT_ANS_LEN) {
        FW_LOG_DBG("bar chan or msgq channel is not work ,try it later!\n");
        qytool_release_fd_lock();
        fw_fail();
        return;
    }
    printf("\r====flash part %u :Activation!=====\n", get32(ans + 4));
    FW_LOG_INFO("\r====flash part %u : Activation!=====\n", get32(ans + 4));
    FW_LOG_INFO("boot_type %u bootnum = %u\n", get32(ans + 8), get32(ans + 12));
    qytool_fw_fsm_set(UPD_FINISH);
}

// The counters query; the eleven fields the table shows, in answer order.
static int fw_counters_query(uint32_t v[11])
{
    // Reads eleven 32-bit words from byte 0 of the answer, so 44 bytes is the least accepted. A
    // failure releases the fd lock and returns the code; the callers set UPD_FAIL.
    uint8_t req[1] = {UPD_FLASH_CNT_GET};
    uint8_t ans[FW_CNT_ANS_LEN] = {};
    uint16_t got = sizeof ans;
    int ret = qytool_fw_msg_send_sync(req, sizeof req, ans, &got);
    if (ret == 0 && got < 44)
        ret = -1;
    if (ret != 0) {
        FW_LOG_DBG("bar chan or msgq channel is not work ,try it later!\n");
        qytool_release_fd_lock();
        return ret;
    }
    for (int i = 0; i < 11; ++i)
        v[i] = get32(ans + 4 * i);
    return 0;
}

// Index i is the word at byte 4·i: CNT_ERASE (3) reads bytes 12–15. CNT_24 is read but shown in
// neither table.
enum { CNT_CB, CNT_QUEUE, CNT_DEQUE, CNT_ERASE, CNT_WR, CNT_RD, CNT_24, CNT_MAXWQ, CNT_TX, CNT_RX, CNT_TXERR };

void qytool_fw_flash_cnt_get(void)
{
    // Prints the card's counters and the host's own send counters to the terminal, then ends the
    // run.
    fw_fsm_refuse_reentry();
    uint32_t v[11];
    if (fw_counters_query(v) != 0) {
        fw_fail();
        return;
    }
    printf("\r====flash erase_err wr_err rd_err cb_cnt queue_cnt deque_cnt max_wq_backlog====\n");
    printf("\r====      %-8u  %-7u%-7u", v[CNT_ERASE], v[CNT_WR], v[CNT_RD]);
    printf("%-u       %-u       %-u       %-u=====\n", v[CNT_CB], v[CNT_QUEUE], v[CNT_DEQUE], v[CNT_MAXWQ]);
    printf("\r====risc->host rx_cnt   tx_cnt   tx_err====\n");
    printf("\r====           %-u     %-u       %-u====\n", v[CNT_RX], v[CNT_TX], v[CNT_TXERR]);
    printf("\r====host->risc tx_cnt   tx_err   ==========\n");
    printf("\r====           %-u        %-u====\n", upd_cnt.tx_cnt.load(), upd_cnt.tx_err.load());
    qytool_fw_fsm_set(UPD_FINISH);
}

int fw_flash_cnt_get(void)
{
    // Writes the same table to the log and returns 0 without touching the state; only a failed
    // query changes it, to UPD_FAIL.
    fw_fsm_refuse_reentry();
    uint32_t v[11];
    int ret = fw_counters_query(v);
    if (ret != 0) {
        fw_fail();
        return ret;
    }
    FW_LOG_INFO("\r====flash erase_err wr_err rd_err cb_cnt queue_cnt deque_cnt max_wq_backlog====\n");
    FW_LOG_INFO("\r====      %-8u  %-7u%-7u %-u       %-u       %-u       %-u\n", v[CNT_ERASE], v[CNT_WR], v[CNT_RD],
                v[CNT_CB], v[CNT_QUEUE], v[CNT_DEQUE], v[CNT_MAXWQ]);
    FW_LOG_INFO("\r====risc->host rx_cnt   tx_cnt   tx_err====\n");
    FW_LOG_INFO("\r====           %-u     %-u       %-u====\n", v[CNT_RX], v[CNT_TX], v[CNT_TXERR]);
    FW_LOG_INFO("\r====host->risc tx_cnt   tx_err   ==========\n");
    FW_LOG_INFO("\r====           %-u        %-u====\n", upd_cnt.tx_cnt.load(), upd_cnt.tx_err.load());
    return 0;
}
