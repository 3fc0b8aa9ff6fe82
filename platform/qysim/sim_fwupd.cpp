/*
 * Simulates the card firmware for the module-27 firmware update and the BL1 update. sim_fw_fwupd
 * dispatches on the first payload byte: authorisation, package information, erase, data, read-back
 * and end work on the flash model and report through fw_event, while version, boot control,
 * counters, OS type and BL1 head answer in the reply. sim_fw_bl1 dispatches on the first word: the
 * handshake records the announced size and sum, image chunks gather in ocm until complete, then
 * the card reports its sum and on a match rewrites the BL1 area; a read-back streams the flash
 * copy in 2000-byte messages. Both share one state under a mutex, and most branches copy what they
 * need and release it before flash work or messages.
 */
#include "sim_fwupd.h"

#include "sim_bar.h"
#include "sim_flash.h"
#include "sim_info.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

struct fwupd_state {
    std::mutex mu;
    sim_fwupd_script script;
    std::map<uint8_t, uint8_t> entry_mtd;   // partition named by each entry's update request
    // Data chunks taken since reset, counted from 1; fail_chunk and sigint_at_chunks are compared
    // with it.
    uint32_t chunks = 0;
    // How many of the scripted erase failures have been reported, so raising erase_fail later
    // reports only the difference.
    uint32_t erase_fails_sent = 0;
    std::vector<uint8_t> ocm;               // BL1 image as it arrives
    uint32_t bl1_src_sum = 0;
    uint32_t bl1_size = 0;                  // image size the handshake announced
    uint32_t bl1_chunks = 0;
};

fwupd_state &U()
{
    static fwupd_state *u = new fwupd_state;
    return *u;
}

uint32_t le32(const std::vector<uint8_t> &b, size_t off) { return sim_get_u32(b, off); }

// A card message to the host: an event on the driver road, a BAR message on the PCI road.
void card_send(uint16_t event_id, std::vector<uint8_t> bytes, uint64_t delay_us)
{
    // On the PCI road the bytes go as a BAR message with event_id; on the driver road the same
    // bytes go as a card event and event_id is not used.
    if (sim_bar_card_active()) {
        sim_bar_push p;
        p.flags = 0;   // answered in place: the host runs its callback for it
        p.event_id = event_id;
        p.payload = std::move(bytes);
        p.delay_us = delay_us;
        sim_bar_card_send_later(p);
    } else {
        sim_push_event(bytes.data(), bytes.size(), delay_us);
    }
}

// Event 7: {op 7; module word; 0; body length; cmd; status; ...; u32 at 16; sums at 24 and 28}.
void fw_event(uint8_t cmd, uint8_t status, uint32_t w16, uint32_t org, uint32_t cur, uint64_t delay)
{
    // 32 bytes: op 7, module 27 at 4, body length 20 at 10, then cmd, status, the word at 16 and
    // the two sums at 24 and 28; BAR messages carry it as event 39.
    std::vector<uint8_t> e(32, 0);
    sim_put_u32(e, 0, 7);
    sim_put_u32(e, 4, 27);
    sim_put_u16(e, 10, uint16_t(e.size() - 12));
    e[12] = cmd;
    e[13] = status;
    sim_put_u32(e, 16, w16);
    sim_put_u32(e, 24, org);
    sim_put_u32(e, 28, cur);
    card_send(39, std::move(e), delay);
}

} // namespace

sim_fwupd_script &sim_fwupd() { return U().script; }

void sim_fwupd_reset()
{
    std::lock_guard<std::mutex> g(U().mu);
    U().script = sim_fwupd_script{};
    U().entry_mtd.clear();
    U().chunks = 0;
    U().erase_fails_sent = 0;
    U().ocm.clear();
    U().bl1_src_sum = 0;
    U().bl1_chunks = 0;
}

// Read under the mutex, since handler threads increment the counter.
uint32_t sim_fwupd_chunks(void)
{
    std::lock_guard<std::mutex> g(U().mu);
    return U().chunks;
}

uint32_t sim_bl1_chunks(void)
{
    std::lock_guard<std::mutex> g(U().mu);
    return U().bl1_chunks;
}

void sim_fw_fwupd(const sim_request &req, sim_fw_answer &ans)
{
    const std::vector<uint8_t> &p = req.payload;
    if (p.empty()) {
        ans.code = -1;
        return;
    }
    uint8_t cmd = p[0];
    std::unique_lock<std::mutex> l(U().mu);
    sim_fwupd_script &s = U().script;
    // A scripted nonzero code fails the exchange with no answer before anything else happens, so
    // such a data chunk is not counted and nothing reaches the flash.
    auto code = s.codes.find(cmd);
    if (code != s.codes.end() && code->second != 0) {
        ans.code = code->second;
        ans.no_answer = true;
        return;
    }
    // Copied while locked, because the branches below release the mutex before sending events.
    const uint64_t d = s.event_delay_us;
    const bool ev = s.events;
    if (cmd == 28 || cmd == 18) {                       // authorisation
        ans.reply.assign(78, 0);
        // Permission at byte 1, version text of at most 63 bytes from 2 (the zero fill leaves it
        // terminated), running partition at 66.
        ans.reply[1] = s.permission;
        std::memcpy(&ans.reply[2], s.version.data(), std::min<size_t>(s.version.size(), 63));
        sim_put_u32(ans.reply, 66, s.cur_partition);
    } else if (cmd == 19 && p.size() >= 8) {            // package information
        // Layout: partition at 1, data length at 2, offset at 4, data from 8. The write is capped
        // at the bytes the payload carries: a claim of 100 with 60 data bytes writes 60.
        uint16_t n = sim_get_u16(p, 2);
        uint32_t off = le32(p, 4);
        size_t have = std::min<size_t>(n, p.size() - 8);
        l.unlock();
        sim_flash_write(p[1], off, p.data() + 8, have);
        if (ev)
            fw_event(4, 3, 0, 0, 0, d);
    } else if (cmd >= 32 && cmd < 64 && p.size() >= 12) {   // update request: erase
        // Entry cmd-32 (0 to 31) remembers its partition for the read-back with cmd 96 plus the
        // same entry.
        U().entry_mtd[uint8_t(cmd - 32)] = p[1];
        // The reports of failed erases still owed, one after the other; the
        // card tries again by itself after each and finally reports "done".
        uint32_t fails = s.erase_fail - U().erase_fails_sent;
        U().erase_fails_sent = s.erase_fail;
        l.unlock();
        sim_flash_erase(p[1], le32(p, 4), le32(p, 8));
        for (uint32_t k = 0; ev && k < fails; ++k)
            fw_event(23, 2, 0, 0, 0, (k + 1) * d);
        if (ev)
            fw_event(23, 1, 0, 0, 0, (fails + 1) * d);
    } else if (cmd >= 64 && cmd < 96 && p.size() >= 8) {    // data chunk
        // Counted before the failure check, so the failing chunk still counts.
        U().chunks++;
        if (s.fail_chunk && U().chunks == s.fail_chunk) {
            ans.code = -1;
            ans.no_answer = true;
            return;
        }
        uint16_t c = sim_get_u16(p, 2);
        size_t have = std::min<size_t>(c, p.size() - 8);
        // Decided under the lock; the signal is raised after the write, so the chunk is already in
        // flash.
        bool interrupt = std::find(s.sigint_at_chunks.begin(), s.sigint_at_chunks.end(), U().chunks) !=
                         s.sigint_at_chunks.end();
        l.unlock();
        sim_flash_write(p[1], le32(p, 4), p.data() + 8, have);
        if (interrupt)
            raise(SIGINT);
    } else if (cmd >= 96 && p.size() >= 13) {               // read-back sum
        // An entry never named by an update request reads partition 0, since the map lookup
        // inserts it. Request: start at 1, length at 5, host's sum at 9; each read-back uses up
        // one wrong_crc.
        uint8_t mtd = U().entry_mtd[uint8_t(cmd - 96)];
        bool wrong = s.wrong_crc > 0;
        if (wrong)
            s.wrong_crc--;
        l.unlock();
        uint32_t cur = sim_flash_sum(mtd, le32(p, 1), le32(p, 5)) + (wrong ? 1 : 0);
        if (ev)
            fw_event(2, 0, 0, le32(p, 9), cur, d);
    } else if (cmd == 22) {                                  // end
        // A failed unmount reports cmd 23 with status 12, otherwise cmd 3 with status 0.
        bool umount = s.umount_fail;
        l.unlock();
        if (ev)
            fw_event(umount ? 23 : 3, umount ? 12 : 0, 0, 0, 0, d);
    } else if (cmd == 16) {                                  // version
        // Text of at most 63 bytes at 4, then up to 26 records of 8 bytes from 68 (to 276); a
        // ver_len of 0 or more cuts or zero-extends the answer to that length.
        ans.reply.assign(916, 0);
        std::memcpy(&ans.reply[4], s.version.data(), std::min<size_t>(s.version.size(), 63));
        for (size_t i = 0; i < s.records.size() && i < 26; ++i) {
            size_t at = 68 + 8 * i;
            ans.reply[at] = s.records[i].major;
            ans.reply[at + 1] = s.records[i].minor;
            sim_put_u16(ans.reply, at + 2, s.records[i].patch);
            sim_put_u32(ans.reply, at + 4, s.records[i].type);
        }
        if (s.ver_len >= 0)
            ans.reply.resize(size_t(s.ver_len));
    } else if (cmd == 26) {                                  // boot control
        ans.reply.assign(16, 0);
        sim_put_u32(ans.reply, 4, s.active_part);
        sim_put_u32(ans.reply, 8, s.boot_type);
        sim_put_u32(ans.reply, 12, s.bootnum);
    } else if (cmd == 27) {                                  // flash counters
        ans.reply.assign(176, 0);
        // Eleven words at offsets 0 to 40; the rest of the 176 bytes stays zero.
        for (int i = 0; i < 11; ++i)
            sim_put_u32(ans.reply, size_t(4 * i), s.counters[i]);
    } else if (cmd == 29) {                                  // OS type (PCI road)
        ans.reply.assign(128, 0);
        // The OS type comes from the general card script, not this file's.
        ans.reply[4] = uint8_t(sim_script().os_type);
    } else if (cmd == 30) {                                  // BL1 head (PCI road)
        // The claimed length at 4 may differ from the data that follows, which is whatever
        // sim_flash_read returns for 2000 bytes of the BL1 area.
        int32_t claim = s.bl1_head_len;
        l.unlock();
        std::vector<uint8_t> head = sim_flash_read(SIM_BL1_MTD, SIM_BL1_OFFSET, 2000);
        ans.reply.assign(8, 0);
        sim_put_u16(ans.reply, 4, uint16_t(claim >= 0 ? claim : 2000));
        ans.reply.insert(ans.reply.end(), head.begin(), head.end());
    } else {
        ans.code = -1;
    }
}

// ---- BL1 ----------------------------------------------------------------------

namespace {

// {u32 sub-command; flag; 3 zero bytes; u16 index; u16 length} and the data.
std::vector<uint8_t> xfer_chunk(uint32_t subcmd, uint8_t flag, uint16_t seq, const uint8_t *data, uint16_t len,
                                uint16_t claimed)
{
    std::vector<uint8_t> m(12, 0);
    sim_put_u32(m, 0, subcmd);
    m[4] = flag;
    sim_put_u16(m, 8, seq);
    // The length field carries claimed, which may differ from the len bytes appended.
    sim_put_u16(m, 10, claimed);
    m.insert(m.end(), data, data + len);
    return m;
}

// With a 65536-byte copy: chunk 0 gets 1, chunks 1 to 31 get 2 (3536 bytes are left before chunk
// 31), and chunk 32 with 1536 left gets 4.
uint8_t chunk_flag(uint32_t index, uint32_t left) { return index == 0 ? 1 : left <= 1999 ? 4 : 2; }

} // namespace

void sim_fw_bl1(const sim_request &req, sim_fw_answer &ans)
{
    const std::vector<uint8_t> &p = req.payload;
    uint32_t sub = le32(p, 0);
    std::unique_lock<std::mutex> l(U().mu);
    sim_fwupd_script &s = U().script;
    // A silent BL1 fails every request with no answer.
    if (s.bl1_silent) {
        ans.code = -1;
        ans.no_answer = true;
        return;
    }
    if (sub == 16) {                                         // handshake
        ans.reply.assign(72, 0);
        // The handshake takes the image size from word 12 and its sum from word 16, and empties
        // ocm for a new image.
        sim_put_u32(ans.reply, 0, 0x90);
        sim_put_u32(ans.reply, 4, s.bl1_verdict);
        U().bl1_src_sum = le32(p, 16);
        U().bl1_size = le32(p, 12);
        U().ocm.clear();
    } else if (sub == 17) {                                  // read the flash copy back
        ans.reply.assign(68, 0);
        sim_put_u32(ans.reply, 0, 0x91);
        // The answer goes out even with bl1_no_copy; otherwise each chunk is queued with the same
        // gap delay and claims its length plus delta.
        int32_t delta = s.bl1_chunk_len_delta;
        bool no_copy = s.bl1_no_copy;
        uint64_t gap = s.bl1_copy_gap_us;
        l.unlock();
        if (no_copy)
            return;
        std::vector<uint8_t> copy = sim_flash_read(SIM_BL1_MTD, SIM_BL1_OFFSET, SIM_BL1_SIZE);
        uint32_t left = uint32_t(copy.size());
        for (uint32_t i = 0, at = 0; left > 0; ++i) {
            uint16_t n = uint16_t(std::min<uint32_t>(2000, left));
            uint8_t flag = chunk_flag(i, left);
            card_send(10, xfer_chunk(17, flag, uint16_t(i), copy.data() + at, n, uint16_t(n + delta)), gap);
            at += n;
            left -= n;
        }
    } else if (sub == 25) {                                  // version: the image's first 96 bytes
        l.unlock();
        std::vector<uint8_t> head = sim_flash_read(SIM_BL1_MTD, SIM_BL1_OFFSET, 96);
        // A 4-byte word, then the image's first 96 bytes, cut or zero-padded to 116.
        ans.reply.assign(4, 0);
        sim_put_u32(ans.reply, 0, 0x99);
        ans.reply.insert(ans.reply.end(), head.begin(), head.end());
        ans.reply.resize(116, 0);
    } else if (sub == 18 && p.size() >= 12) {                // image chunk into OCM
        uint8_t flag = p[4];
        // The length is capped at the bytes the payload carries; flag 1 starts the image over.
        uint16_t len = std::min<uint16_t>(sim_get_u16(p, 10), uint16_t(p.size() - 12));
        if (flag == 1)
            U().ocm.clear();
        U().ocm.insert(U().ocm.end(), p.begin() + 12, p.begin() + 12 + len);
        U().bl1_chunks++;
        ans.reply.assign(136, 0);
        sim_put_u32(ans.reply, 0, 0x92);
        // The last chunk is flagged 4, or (when the rest before it was 2000
        // bytes or more) is known by the size the handshake announced.
        if (flag != 4 && U().ocm.size() < U().bl1_size)
            return;
        uint32_t cur = 0;
        // Byte sum modulo 2^32; a scripted mismatch adds 1 and is used up once per completed
        // image.
        for (uint8_t b : U().ocm)
            cur += b;
        bool mismatch = s.bl1_ocm_mismatch > 0;
        if (mismatch) {
            s.bl1_ocm_mismatch--;
            cur += 1;
        }
        uint32_t src = U().bl1_src_sum, write_status = s.bl1_write_status;
        // Copied so the flash work can run after the mutex is released.
        std::vector<uint8_t> image = U().ocm;
        l.unlock();
        std::vector<uint8_t> r19(12, 0);
        sim_put_u32(r19, 0, 19);
        sim_put_u32(r19, 4, cur);
        sim_put_u32(r19, 8, src);
        // Message 19 carries the card's sum at 4 and the source sum at 8; on a mismatch nothing
        // else follows. On a match the area is erased, written only for status 0, and message 20
        // reports the status at 8 and 18.
        card_send(10, r19, 1000);
        if (cur != src)
            return;
        sim_flash_erase(SIM_BL1_MTD, SIM_BL1_OFFSET, SIM_BL1_SIZE);
        if (write_status == 0)
            sim_flash_write(SIM_BL1_MTD, SIM_BL1_OFFSET, image.data(), image.size());
        std::vector<uint8_t> r20(22, 0);
        sim_put_u32(r20, 0, 20);
        sim_put_u32(r20, 8, write_status);
        sim_put_u16(r20, 18, uint16_t(write_status));
        card_send(10, r20, 2000);
    } else {
        ans.code = -1;
    }
}

std::vector<uint8_t> sim_bl1_image(uint32_t payload_size, uint32_t serial)
{
    // A 96-byte head then the payload bytes i*7+serial modulo 256; with serial 1 and 3 payload
    // bytes these are 1, 8 and 15, and 24 goes to offset 56.
    std::vector<uint8_t> f(96, 0);
    sim_put_u32(f, 0, 0xAA640001u);
    sim_put_u32(f, 4, serial);
    static const uint8_t uuid[16] = {0x5f, 0xf9, 0xec, 0x0b, 0x4d, 0x22, 0x3e, 0x4d,
                                     0xa5, 0x44, 0xc3, 0x9d, 0x81, 0xc7, 0x3f, 0x0a};
    std::memcpy(&f[16], uuid, 16);
    sim_put_u32(f, 32, 96);
    sim_put_u32(f, 40, payload_size);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < payload_size; ++i) {
        uint8_t b = uint8_t(i * 7 + serial);
        f.push_back(b);
        sum += b;
    }
    sim_put_u32(f, 56, sum);
    return f;
}

void sim_fwupd_install_bl1(const std::vector<uint8_t> &image)
{
    // Writes the image into flash and makes it the single file of log item bl1, replacing any
    // files scripted there.
    sim_flash_preload(SIM_BL1_MTD, SIM_BL1_OFFSET, image.data(), image.size());
    sim_log_file f;
    f.name = "bl1.txt";
    f.data = image;
    sim_info().log_items["bl1"].files = {f};
}
