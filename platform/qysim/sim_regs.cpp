/*
 * Holds the register model in one state under one mutex: values keyed by (module, address), names
 * for by-name access, queued faults, the access log, the persistence path and per-module
 * replacement models. Module behaviours are kept apart, so sim_regs_reset leaves them installed.
 * sim_fw_regsmem decodes a type-5 request and resolves its target. It then applies the first
 * matching fault and sends the access to a replacement model, a behaviour hook or plain storage.
 * Every request is logged. Each plain-storage write rewrites the persistence file when a path is
 * set.
 */
#include "sim_regs.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

struct regs_state {
    std::map<std::pair<uint32_t, uint64_t>, uint32_t> regs;
    std::map<std::pair<uint32_t, std::string>, uint64_t> names;
    std::vector<sim_reg_fault> faults;
    std::vector<sim_reg_access> log;
    std::string persist_path;
    std::map<uint32_t, std::pair<sim_reg_read_fn, sim_reg_write_fn>> models;
};

// Module behaviours outlive sim_regs_reset: they belong to the card, not to a run.
std::map<uint32_t, const sim_reg_behaviour *> &behaviours()
{
    static auto *m = new std::map<uint32_t, const sim_reg_behaviour *>;
    return *m;
}

const sim_reg_behaviour *behaviour_locked(uint32_t module)
{
    auto it = behaviours().find(module);
    return it == behaviours().end() ? nullptr : it->second;
}

std::mutex &regs_lock()
{
    static std::mutex *m = new std::mutex;
    return *m;
}

// Leaked on purpose, like the card: the toolkit ends with exit() while its
// threads may still be inside the simulator.
regs_state &R()
{
    static regs_state *s = new regs_state;
    return *s;
}

void save_locked()
{
    const std::string &path = R().persist_path;
    if (path.empty())
        return;
    // The whole register map is written again on each save (O_TRUNC), one "module hex-address
    // hex-value" line per register. If the file cannot be opened, nothing is saved and no error is
    // reported.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text;
    char line[64];
    for (const auto &[key, value] : R().regs) {
        std::snprintf(line, sizeof line, "%u %llx %x\n", key.first, static_cast<unsigned long long>(key.second),
                      value);
        text += line;
    }
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void load_locked()
{
    const std::string &path = R().persist_path;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    FILE *f = fdopen(fd, "r");
    if (!f) {
        ::close(fd);
        return;
    }
    unsigned module, value;
    unsigned long long addr;
    // Loaded lines overwrite values with the same key and leave others as they are. Reading stops
    // at the first line that does not parse into three fields.
    while (std::fscanf(f, "%u %llx %x", &module, &addr, &value) == 3)
        R().regs[{module, addr}] = value;
    std::fclose(f);
}

// Takes the first fault that matches this access, counting it down.
bool take_fault_locked(uint32_t module, uint64_t addr, uint32_t op, sim_reg_fault *out)
{
    // Faults are checked in the order they were added. A fault with count 2 fails the next two
    // matching accesses and is then erased.
    auto &faults = R().faults;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if ((it->module != UINT32_MAX && it->module != module) || (it->addr != UINT64_MAX && it->addr != addr) ||
            (it->op != UINT32_MAX && it->op != op))
            continue;
        *out = *it;
        if (--it->count == 0)
            faults.erase(it);
        return true;
    }
    return false;
}

} // namespace

void sim_regs_reset()
{
    std::lock_guard<std::mutex> g(regs_lock());
    // Registers, names, faults, the log, the persistence path and replacement models all go;
    // behaviours stay.
    R() = regs_state{};
}

void sim_regs_set(uint32_t module, uint64_t addr, uint32_t value)
{
    std::lock_guard<std::mutex> g(regs_lock());
    R().regs[{module, addr}] = value;
}

uint32_t sim_regs_value(uint32_t module, uint64_t addr)
{
    std::lock_guard<std::mutex> g(regs_lock());
    auto it = R().regs.find({module, addr});
    // A register that was never written reads 0 without being created; sim_regs_written tells the
    // two apart.
    return it == R().regs.end() ? 0 : it->second;
}

bool sim_regs_written(uint32_t module, uint64_t addr)
{
    std::lock_guard<std::mutex> g(regs_lock());
    return R().regs.count({module, addr}) != 0;
}

void sim_regs_name(uint32_t module, const std::string &name, uint64_t addr)
{
    std::lock_guard<std::mutex> g(regs_lock());
    R().names[{module, name}] = addr;
}

void sim_regs_fail(const sim_reg_fault &fault)
{
    std::lock_guard<std::mutex> g(regs_lock());
    // A fault with count 0 is never queued, so the count-down in take_fault_locked starts at 1 or
    // more.
    if (fault.count)
        R().faults.push_back(fault);
}

std::vector<sim_reg_access> sim_regs_log()
{
    std::lock_guard<std::mutex> g(regs_lock());
    return R().log;
}

void sim_regs_behaviour_set(uint32_t module, const sim_reg_behaviour *behaviour)
{
    std::lock_guard<std::mutex> g(regs_lock());
    if (behaviour)
        behaviours()[module] = behaviour;
    else
        behaviours().erase(module);
}

void sim_regs_model_set(uint32_t module, sim_reg_read_fn rd, sim_reg_write_fn wr)
{
    std::lock_guard<std::mutex> g(regs_lock());
    R().models[module] = {rd, wr};
}

void sim_regs_persist(const std::string &path)
{
    std::lock_guard<std::mutex> g(regs_lock());
    R().persist_path = path;
    // A non-empty path loads its file at once, merged over the current registers; an empty path
    // only turns saving off.
    if (!path.empty())
        load_locked();
}

// Request: head {5, module, 0, 224}, u32 op at 12, u32 mode at 20, target at
// 28 (u64 address or a zero-padded name of up to 200 bytes), u32 value at 228.
// Answer: 20 bytes, u32 status at 12, u32 value at 16.
void sim_fw_regsmem(const sim_request &req, sim_fw_answer &ans)
{
    const std::vector<uint8_t> &p = req.payload;
    sim_reg_access a{};
    a.module = sim_get_u32(p, 4);
    a.op = sim_get_u32(p, 12);
    a.mode = sim_get_u32(p, 20);
    ans.reply.assign(20, 0);

    std::lock_guard<std::mutex> g(regs_lock());
    // A request is known only if it has at least 236 bytes, a body length of 224 at offset 10, and
    // op and mode each 0 or 1.
    bool known = p.size() >= 236 && sim_get_u16(p, 10) == 224 && a.op <= 1 && a.mode <= 1;
    if (known && a.mode == 1) {
        std::memcpy(&a.addr, &p[28], 8);
    } else if (known) {
        // By name: at most 200 bytes, cut at the first NUL. A name that is not registered leaves
        // the request unknown with address 0.
        a.name.assign(reinterpret_cast<const char *>(&p[28]), strnlen(reinterpret_cast<const char *>(&p[28]), 200));
        auto it = R().names.find({a.module, a.name});
        known = it != R().names.end();
        if (known)
            a.addr = it->second;
    }
    if (known && a.op == 1)
        a.value = sim_get_u32(p, 228);

    sim_reg_fault fault;
    // Faults are matched even for unknown requests, using whatever address was resolved (0 if
    // none).
    if (take_fault_locked(a.module, a.addr, a.op, &fault)) {
        a.code = fault.send_code;
        a.status = fault.status;
    }
    // An unknown request with no fault is answered with status 1.
    if (!known && a.code == 0 && a.status == 0)
        a.status = 1;
    // A send failure clears the reply, so neither status nor value is written and nothing is
    // stored.
    if (a.code != 0) {
        ans.code = a.code;
        ans.reply.clear();
    } else if (a.status == 0) {
        auto model = R().models.find(a.module);
        const sim_reg_behaviour *b = behaviour_locked(a.module);
        // A replacement model takes precedence over behaviours and storage; it bypasses the stored
        // map and the persistence file.
        if (model != R().models.end()) {
            if (a.op == 1)
                model->second.second(a.addr, a.value);
            else
                a.value = model->second.first(a.addr);
        } else if (a.op == 1) {
            // operator[] creates the entry, so any write marks the register as written. A
            // behaviour's write hook sees 0 for a new register.
            uint32_t &stored = R().regs[{a.module, a.addr}];
            if (b && b->write)
                b->write(a.addr, a.value, &stored);
            else
                stored = a.value;
            save_locked();
        } else if (b && b->read) {
            // A read keeps "never written" unless the behaviour changed the register.
            auto it = R().regs.find({a.module, a.addr});
            // A missing register is shown to the hook as 0. It is created only if the hook changed
            // that value, for example when a sequence rule answers a non-zero value.
            uint32_t stored = it == R().regs.end() ? 0 : it->second;
            uint32_t before = stored;
            a.value = b->read(a.addr, &stored);
            if (it != R().regs.end())
                it->second = stored;
            else if (stored != before)
                R().regs[{a.module, a.addr}] = stored;
        } else {
            auto it = R().regs.find({a.module, a.addr});
            a.value = it == R().regs.end() ? 0 : it->second;
        }
        // The value is only filled in for status 0; a refused access answers 0 at 16.
        sim_put_u32(ans.reply, 16, a.value);
    }
    if (a.code == 0)
        sim_put_u32(ans.reply, 12, a.status);
    // Every request is logged, including refused, unknown and failed ones.
    R().log.push_back(a);
}
