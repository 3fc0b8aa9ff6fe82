/*
 * Simulates the card firmware's side of the file put. Flash-mode requests (setup with erase, data
 * chunks, sum check, raw read and write) act on the shared flash model, and file-system requests
 * (handshake, chunks, end) gather bytes into a map of files by path. Both handlers cut the body
 * out with body_of, take the mutex of the one process-wide state, update it, then answer with a
 * reply and delayed card events built by event. Tests shape the answers through sim_fput, clear
 * everything with sim_fput_reset and read stored files with sim_fput_fs_file. A file-system
 * transfer needs its handshake first, since that sets the size and path the chunks and the end
 * use.
 */
#include "sim_fput.h"

#include "sim_card.h"
#include "sim_flash.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// Length of the head of requests and events; event puts the type at 0, the module id at 4 and the
// body length at 10.
constexpr size_t kHead = 12;
// Delay in microseconds given to sim_push_event for each event this file sends.
constexpr uint64_t kEventDelayUs = 1000;

// One file-system transfer: path, size and md5 come from the handshake, and bytes grows with each
// chunk until it reaches size.
struct fs_transfer {
    std::string path;
    uint32_t size = 0;
    std::string md5;
    std::vector<uint8_t> bytes;
};

struct fput_state {
    std::mutex mu;
    sim_fput_script script;
    // flash mode
    uint32_t mtd = 0, addr = 0, size = 0, received = 0;
    // file-system mode
    fs_transfer fs;
    // Files whose transfer ended with status 5, by path. A later transfer to the same path
    // replaces the entry, and a digest mismatch at the end removes it.
    std::map<std::string, std::vector<uint8_t>> files;
};

// Created on first use and never freed, so the state outlives static destruction at exit.
fput_state &P()
{
    static fput_state *p = new fput_state;
    return *p;
}

// The length at 10 counts the body plus claimed_extra, so a nonzero extra makes the event claim
// more than it carries: a 4-byte body with extra 10 claims 14 while 16 bytes go out. Callers hold
// the state mutex, since script is read here.
void event(uint32_t type, uint32_t module_id, const std::vector<uint8_t> &body, uint16_t claimed_extra = 0)
{
    if (P().script.silent)
        return;
    std::vector<uint8_t> e(kHead, 0);
    sim_put_u32(e, 0, type);
    sim_put_u32(e, 4, module_id);
    sim_put_u16(e, 10, uint16_t(body.size() + claimed_extra));
    e.insert(e.end(), body.begin(), body.end());
    sim_push_event(e.data(), e.size(), kEventDelayUs);
}

// The request's body: after the 12-byte head, as long as the head says less the 4 trailing bytes.
std::vector<uint8_t> body_of(const sim_request &req)
{
    // The head's length counts 16 bytes more than the body: a claim of 40 gives the 24 bytes from
    // offset 12 to 36. A claim below 16, or one running past the payload, gives an empty body,
    // which the handlers reject.
    uint16_t claimed = sim_get_u16(req.payload, 10);
    if (req.payload.size() < kHead || claimed < 16 || kHead + claimed - 16 > req.payload.size())
        return {};
    return std::vector<uint8_t>(req.payload.begin() + kHead, req.payload.begin() + kHead + claimed - 16);
}

} // namespace

sim_fput_script &sim_fput(void) { return P().script; }

// Called with the simulator's clock lock held, before any toolkit thread
// runs: the state lock is not taken (handlers take it before the clock's).
void sim_fput_reset(void)
{
    fput_state &p = P();
    p.script = sim_fput_script{};
    p.mtd = p.addr = p.size = p.received = 0;
    p.fs = fs_transfer{};
    p.files.clear();
}

std::vector<uint8_t> sim_fput_fs_file(const std::string &path)
{
    std::lock_guard<std::mutex> g(P().mu);
    auto it = P().files.find(path);
    return it == P().files.end() ? std::vector<uint8_t>{} : it->second;
}

void sim_fw_fput_flash(const sim_request &req, sim_fw_answer &ans)
{
    // The reply is 140 zero bytes even when the request is rejected below.
    ans.reply.assign(140, 0);
    std::vector<uint8_t> b = body_of(req);
    if (b.size() < 20) {
        ans.code = -1;
        return;
    }
    // Body layout: sub-command at 0, partition at 4, address at 8, size at 12, data length at 18,
    // data from 20.
    uint32_t sub = sim_get_u32(b, 0), mtd = sim_get_u32(b, 4), addr = sim_get_u32(b, 8), size = sim_get_u32(b, 12);
    uint16_t len = sim_get_u16(b, 18);
    // A read names its length in `len` but carries no data.
    if (sub != 5 && 20u + len > b.size()) {
        ans.code = -1;
        return;
    }
    const uint8_t *data = b.data() + 20;
    fput_state &p = P();
    std::lock_guard<std::mutex> g(p.mu);
    switch (sub) {
    case 1:   // setup: the range is erased, then the card is ready
        p.mtd = mtd;
        p.addr = addr;
        p.size = size;
        p.received = 0;
        // Only a ready setup (status 1) erases; a scripted failure leaves the flash as it is and
        // goes back in the event's second byte.
        if (p.script.setup_status == 1)
            sim_flash_erase(mtd, addr, size);
        event(10, 0, {1, p.script.setup_status});
        break;
    case 2:   // data chunk
        // The chunk goes to the partition and address it names itself; of the setup's values only
        // size is used, to tell when all data arrived. With size 4096 and 1024-byte chunks, event
        // {1, 3} follows the fourth chunk, and any later chunk sends it again.
        sim_flash_write(mtd, addr, data, len);
        p.received += len;
        if (p.received >= p.size)
            event(10, 0, {1, 3});
        break;
    case 3: { // check: the host's sum against the card's read-back
        std::vector<uint8_t> body(20, 0);
        body[0] = 2;
        // The host's sum goes back at 12 and the card's read-back sum at 16; corrupt_readback adds
        // 1 so the two differ.
        sim_put_u32(body, 12, len >= 4 ? sim_get_u32(b, 20) : 0);
        sim_put_u32(body, 16, sim_flash_sum(mtd, addr, size) + (p.script.corrupt_readback ? 1 : 0));
        event(10, 0, body);
        break;
    }
    case 5:   // raw read
        // Event 14 with module 5 carries the flash bytes, and its length field grows by
        // read_claim_extra.
        event(14, 5, sim_flash_read(mtd, addr, size), p.script.read_claim_extra);
        break;
    case 6: { // raw write
        sim_flash_write(mtd, addr, data, len);
        std::vector<uint8_t> body(4, 0);
        sim_put_u32(body, 0, p.script.write_status);
        event(14, 6, body);
        break;
    }
    default:
        ans.code = -1;
    }
}

void sim_fw_fput_fs(const sim_request &req, sim_fw_answer &ans)
{
    // Only the handshake answers with fs_answer_len bytes instead of 140; the accept word at 16 is
    // written only when that answer is at least 20 bytes long.
    std::vector<uint8_t> b = body_of(req);
    fput_state &p = P();
    std::lock_guard<std::mutex> g(p.mu);
    uint32_t sub = sim_get_u32(b, 0);
    // Handshake body: size at 4, digest of up to 36 bytes at 8, path of up to 512 bytes at 44, 556
    // bytes in all.
    if (sub == 7 && b.size() >= 556) {
        // A new handshake drops whatever an earlier transfer had collected.
        p.fs = fs_transfer{};
        p.fs.size = sim_get_u32(b, 4);
        p.fs.md5.assign(reinterpret_cast<const char *>(&b[8]), strnlen(reinterpret_cast<const char *>(&b[8]), 36));
        p.fs.path.assign(reinterpret_cast<const char *>(&b[44]), strnlen(reinterpret_cast<const char *>(&b[44]), 512));
        ans.reply.assign(p.script.fs_answer_len, 0);
        if (ans.reply.size() >= 20)
            sim_put_u32(ans.reply, 16, p.script.fs_auth);
        return;
    }
    ans.reply.assign(140, 0);
    if (sub == 8 && b.size() >= 12) {
        uint16_t len = sim_get_u16(b, 10);
        if (12u + len > b.size()) {
            ans.code = -1;
            return;
        }
        p.fs.bytes.insert(p.fs.bytes.end(), b.begin() + 12, b.begin() + 12 + len);
        // Once the collected bytes reach the announced size the status event goes out (and again
        // for each later chunk); the file is stored only for status 5.
        if (p.fs.bytes.size() >= p.fs.size) {
            if (p.script.fs_write_status == 5)
                p.files[p.fs.path] = p.fs.bytes;
            event(17, 8, {p.script.fs_write_status});
        }
        return;
    }
    if (sub == 9 && b.size() >= 16) {
        // The digest is compared only when fs_card_md5 is set; on a mismatch the stored file is
        // removed and the end answers with status 3.
        if (!p.script.fs_card_md5.empty() && p.script.fs_card_md5 != p.fs.md5) {
            p.files.erase(p.fs.path);
            event(17, 9, {3, 0, 0, 0});
            return;
        }
        // Byte sum modulo 2^32; the answer echoes the request's word at 4 beside it.
        uint32_t sum = 0;
        for (uint8_t v : p.fs.bytes)
            sum += v;
        std::vector<uint8_t> body(12, 0);
        sim_put_u32(body, 0, 9);
        sim_put_u32(body, 4, sim_get_u32(b, 4));
        sim_put_u32(body, 8, sum);
        event(17, 9, body);
        return;
    }
    ans.code = -1;
}
