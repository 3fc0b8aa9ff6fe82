/*
 * Simulates the card's answers to information and log requests. Each handler copies the shared
 * script under info_lock through script_for, which also applies a failure code scripted for the
 * request's first word, then builds a fixed-size reply from that copy. sim_fw_log_get also queues
 * card events: scripted raw events, log data chunks and an optional finished event, each one gap
 * later than the one before. Tests edit the script through sim_info, clear it with sim_info_reset
 * and build M7 images and log events with the exported helpers; sim_host_programs_real sends cp,
 * tar and rm to the platform's run_program.
 */
#include "sim_info.h"

#include "qy_platform.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Created on first use and never freed, so the lock outlives static destruction.
std::mutex &info_lock()
{
    static std::mutex *m = new std::mutex;
    return *m;
}

sim_info_script *g_info = new sim_info_script;
// Temperature requests answered since reset; it picks the next scripted reading.
size_t g_temp_next = 0;

constexpr uint32_t kLogDataOp = 1, kLogFinishedOp = 11;
// Each M7 region takes 0xC000 bytes: a 32-byte head, then a ring of at most 32768 bytes.
constexpr size_t kM7Stride = 0xC000, kM7Ring = 32768;

// Copies a snapshot of the script for one answer.
sim_info_script snapshot()
{
    std::lock_guard<std::mutex> g(info_lock());
    return *g_info;
}

// The script for one answer; false when the exchange is scripted to fail.
bool script_for(const sim_request &req, sim_fw_answer &ans, sim_info_script &s)
{
    // The code is looked up by the request's first word; a nonzero code sets ans.code, leaves the
    // reply empty and returns false.
    s = snapshot();
    auto it = s.codes.find(sim_get_u32(req.payload, 0));
    if (it == s.codes.end() || it->second == 0)
        return true;
    ans.code = it->second;
    return false;
}

void put_text(std::vector<uint8_t> &b, size_t off, const std::string &text, size_t max)
{
    // Grows b to off+max with zeros, then copies at most max bytes, so a longer text is cut and no
    // terminator is added past the zero fill.
    if (b.size() < off + max)
        b.resize(off + max, 0);
    std::memcpy(&b[off], text.data(), std::min(text.size(), max));
}

std::string request_text(const sim_request &req, size_t off, size_t max)
{
    // Reads at most max bytes or to the payload's end, stopping at the first zero; a payload
    // ending before off gives an empty text.
    if (req.payload.size() <= off)
        return "";
    const char *p = reinterpret_cast<const char *>(req.payload.data() + off);
    return std::string(p, strnlen(p, std::min(max, req.payload.size() - off)));
}

// An answer of `size` bytes: a status byte, then a text of at most `max` bytes.
void status_text(sim_fw_answer &ans, size_t size, int8_t status, const std::string &text, size_t max)
{
    ans.reply.assign(size, 0);
    ans.reply[0] = uint8_t(status);
    put_text(ans.reply, 1, text, max);
}

// What the card sends for a request nobody scripted.
std::vector<uint8_t> default_file_data(const std::string &name, uint32_t length)
{
    // A name starting with qy_fw_bbx_m7 gets an image of one region, of the asked length or five
    // strides when that is 0; any other name gets one line of text.
    if (name.rfind("qy_fw_bbx_m7", 0) == 0) {
        sim_m7_region r;
        r.count = 3;
        r.reset_cause = 2;
        r.reset_type = 1;
        const std::string text = "m7: watchdog reset after 3600 s\n";
        r.ring.assign(text.begin(), text.end());
        r.write = uint32_t(text.size());
        return sim_m7_image({r}, length ? length : 5 * kM7Stride);
    }
    std::string text = "card log " + name + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

sim_info_script &sim_info() { return *g_info; }

void sim_info_reset()
{
    std::lock_guard<std::mutex> g(info_lock());
    *g_info = sim_info_script{};
    g_temp_next = 0;
}

std::vector<uint8_t> sim_m7_image(const std::vector<sim_m7_region> &regions, size_t size)
{
    // Filled with 0xFF and at least one stride per region; region i starts at i*0xC000 with count,
    // reset cause, reset type and RAS type at 0 to 12, magic at 16, read and write positions at 20
    // and 24, wrap at 28.
    std::vector<uint8_t> img(std::max(size, regions.size() * kM7Stride), 0xFF);
    for (size_t i = 0; i < regions.size(); ++i) {
        const sim_m7_region &r = regions[i];
        std::vector<uint8_t> head;
        sim_put_u32(head, 0, r.count);
        sim_put_u32(head, 4, r.reset_cause);
        sim_put_u32(head, 8, r.reset_type);
        sim_put_u32(head, 12, r.ras_reset_type);
        head.resize(16);
        head.insert(head.end(), r.magic, r.magic + 4);
        sim_put_u32(head, 20, r.read);
        sim_put_u32(head, 24, r.write);
        head.resize(32, 0);
        head[28] = r.wrap;
        std::copy(head.begin(), head.end(), img.begin() + long(i * kM7Stride));
        std::copy_n(r.ring.begin(), std::min(r.ring.size(), kM7Ring), img.begin() + long(i * kM7Stride + 32));
    }
    return img;
}

std::vector<uint8_t> sim_log_data_event(const std::string &name, uint32_t total, uint32_t index,
                                        const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> e;
    // Layout: op 1, name of up to 64 bytes at 4, total at 68, index at 72, chunk length at 76,
    // data from 80.
    sim_put_u32(e, 0, kLogDataOp);
    put_text(e, 4, name, 64);
    sim_put_u32(e, 68, total);
    sim_put_u32(e, 72, index);
    sim_put_u32(e, 76, uint32_t(data.size()));
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

std::vector<uint8_t> sim_log_finished_event(uint16_t result, uint8_t flag)
{
    // 60 bytes: op 11, result at 4, flag at 6.
    std::vector<uint8_t> e(60, 0);
    sim_put_u32(e, 0, kLogFinishedOp);
    sim_put_u16(e, 4, result);
    e[6] = flag;
    return e;
}

// Type 1: {1, where, path[128]} or {1, where, mtd, offset, length, name[64]}.
void sim_fw_log_get(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    uint32_t where = sim_get_u32(req.payload, 4);
    std::string key, file;
    uint32_t length = 0;
    // Where 0 names a path at 8; the key is the whole path and the file the part after the last
    // slash (all of it when there is none, as npos+1 wraps to 0). Otherwise the length is at 16
    // and the name at 20, and the key drops the last 4 characters: boot.txt gives boot.
    if (where == 0) {
        key = request_text(req, 8, 128);
        file = key.substr(key.rfind('/') + 1);
    } else {
        file = request_text(req, 20, 64);
        key = file.size() > 4 ? file.substr(0, file.size() - 4) : file;
        length = sim_get_u32(req.payload, 16);
    }
    auto it = s.log_items.find(key);
    sim_log_item item = it != s.log_items.end() ? it->second : sim_log_item{};
    // An item with no files, scripted or not, sends one file of default data.
    if (item.files.empty())
        item.files.push_back({file, default_file_data(file, length)});
    // The reply is the status byte alone; a nonzero status or a silent item queues no events.
    ans.reply.assign(1, item.status);
    if (item.status != 0 || item.silent)
        return;
    uint64_t delay = s.log_first_delay_us;
    for (const auto &e : item.raw_events) {
        sim_push_event(e.data(), e.size(), delay);
        delay += item.gap_us;
    }
    for (const auto &f : item.files) {
        // Total defaults to the data size and a chunk is at least 1 byte. 5000 bytes in 2000-byte
        // chunks send indices 0, 1 and 2 of 2000, 2000 and 1000 bytes, each gap_us later; an empty
        // file still sends one event with index 0 and no data.
        uint32_t total = f.total >= 0 ? uint32_t(f.total) : uint32_t(f.data.size());
        size_t chunk = std::max<size_t>(f.chunk, 1);
        uint32_t index = 0;
        for (size_t off = 0; off < f.data.size() || (off == 0 && f.data.empty()); off += chunk) {
            std::vector<uint8_t> part(f.data.begin() + long(off),
                                      f.data.begin() + long(std::min(f.data.size(), off + chunk)));
            auto e = sim_log_data_event(f.name, total, index++, part);
            sim_push_event(e.data(), e.size(), delay);
            delay += item.gap_us;
            if (f.data.empty())
                break;
        }
    }
    // Queued after the last data event with result 0.
    if (item.finish) {
        auto e = sim_log_finished_event(0, item.finish_flag);
        sim_push_event(e.data(), e.size(), delay);
    }
}

// Type 6: 20 bytes in, one status byte out.
void sim_fw_sn_mac_set(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    // Answers only when the exchange is not scripted to fail.
    if (script_for(req, ans, s))
        ans.reply.assign(1, s.eeupdate_status);
}

void sim_fw_mac_list(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    ans.reply.assign(68, 0);
    sim_put_u32(ans.reply, 0, s.mac_status);
    // The count is mac_count when 0 or more, else the number of addresses; at most 10 addresses
    // fit from offset 6, as the eleventh would end past 68.
    sim_put_u16(ans.reply, 4, uint16_t(s.mac_count >= 0 ? uint32_t(s.mac_count) : uint32_t(s.macs.size())));
    for (size_t i = 0; i < s.macs.size() && 6 + 6 * (i + 1) <= 68; ++i)
        std::copy_n(s.macs[i].begin(), std::min<size_t>(6, s.macs[i].size()), ans.reply.begin() + long(6 + 6 * i));
}

void sim_fw_ras_einj(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    ans.reply.assign(68, 0);
    sim_put_u32(ans.reply, 0, s.einj_status);
}

void sim_fw_board_type(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    ans.reply.assign(34, 0);
    sim_put_u16(ans.reply, 0, s.board_status);
    put_text(ans.reply, 2, s.board_type, 32);
}

void sim_fw_link_info(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    ans.reply.assign(1196, 0);
    std::vector<uint8_t> &a = ans.reply;
    a[0] = s.link_status;
    a[1] = s.plugged;
    a[2] = s.rx_los;
    a[3] = s.tx_fault;
    a[4] = s.link_up;
    put_text(a, 5, s.speed, 8);
    put_text(a, 13, s.width, 8);
    for (int i = 0; i < 4; ++i)
        sim_put_u32(a, 24 + 4 * size_t(i), s.lanes[i]);
    // The module page is filled only when the request has 15 bytes and byte 11 set: 128 bytes of
    // page*16+first+i modulo 256, with the count from the script or request byte 14.
    if (req.payload.size() >= 15 && req.payload[11]) {
        uint8_t page = req.payload[12], first = req.payload[13];
        a[40] = s.eeprom_valid;
        a[41] = page;
        a[42] = first;
        a[43] = uint8_t(s.eeprom_count >= 0 ? s.eeprom_count : req.payload[14]);
        for (size_t i = 0; i < 128; ++i)
            a[44 + i] = uint8_t(page * 16 + first + i);
    }
}

void sim_fw_sn_get(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    status_text(ans, 29, s.sn_status, s.sn, 12);
}

void sim_fw_temp_get(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    size_t at;
    {
        std::lock_guard<std::mutex> g(info_lock());
        at = g_temp_next++;
    }
    // After the last scripted reading the last one repeats; an empty list answers status 0 and 45.
    auto t = s.temps.empty() ? std::pair<int8_t, int32_t>{0, 45} : s.temps[std::min(at, s.temps.size() - 1)];
    ans.reply.assign(24, 0);
    ans.reply[0] = uint8_t(t.first);
    sim_put_u32(ans.reply, 4, uint32_t(t.second));
}

void sim_fw_rdmacfg(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    // Sub-command 20 reads: 49 bytes with a value of up to 48; any other answers 17 bytes with
    // only the status.
    bool get = sim_get_u32(req.payload, 0) == 20;
    status_text(ans, get ? 49 : 17, s.rdmacfg_status, s.rdmacfg_value, get ? 48 : 0);
}

void sim_fw_pn_get(const sim_request &req, sim_fw_answer &ans)
{
    sim_info_script s;
    if (!script_for(req, ans, s))
        return;
    status_text(ans, 33, s.pn_status, s.pn, 32);
}

void sim_fw_byte_sum(const sim_request &req, sim_fw_answer &ans)
{
    // Takes no scripted code; bar_sum_delta is added to the byte sum so the host can be made to
    // see a wrong one.
    sim_info_script s = snapshot();
    uint32_t sum = 0;
    for (uint8_t b : req.payload)
        sum += b;
    ans.reply.assign(4, 0);
    sim_put_u32(ans.reply, 0, sum + uint32_t(s.bar_sum_delta));
}

int sim_program_real(const std::vector<std::string> &words, std::string *out)
{
    // The pointers point into words, which must stay alive until run_program returns; the list
    // ends with a null entry.
    std::vector<const char *> argv;
    for (const auto &w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    return qyp_system_ops()->run_program(argv.data(), out);
}

void sim_host_programs_real()
{
    for (const char *p : {"cp", "tar", "rm"})
        sim_program_set(p, sim_program_real);
}
