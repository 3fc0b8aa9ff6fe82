/*
 * Simulates the host side of a card reset. It keeps a fake sysfs tree under the script's sys_root
 * and a setpci that reads and writes the root port's PCIe link control and link status words. It
 * also plays the kernel moving devices out of the tree and back as the link goes down and up. The
 * scripted state lives in one never-freed sim_reset_script; setpci and kernel settling take g_mu.
 * Each step can be appended to a trace file with a timestamp in seconds. sim_reset_dev_info and
 * sim_fw_reset_notice encode parts of the script as the card's answers.
 */
#include "sim_reset.h"

#include "qy_platform.h"
#include "sim_bar.h"
#include "sim_card.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serializes setpci and kernel settling; link_changed runs under it because only setpci calls it.
std::mutex g_mu;

std::string devices_dir() { return sim_script().sys_root + "/sys/bus/pci/devices"; }
std::string parked_dir() { return sim_script().sys_root + "/sim_removed_pci"; }

std::string read_text(const std::string &path)
{
    std::string out;
    // A missing or unreadable file reads as an empty string.
    FILE *f = fopen(path.c_str(), "re");
    if (!f)
        return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

void trace(const std::string &line)
{
    const std::string &path = sim_reset_card().trace_path;
    if (path.empty())
        return;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The timestamp is whole seconds: qyp_now_ns() / 1000000000.
    std::string text = std::to_string(qyp_now_ns() / 1000000000u) + " " + line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
                names.emplace_back(e->d_name);
        closedir(d);
    }
    // Sorted, so devices are moved and traced in a fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

// The kernel takes devices whose removal was asked for out of the tree when
// the link drops, and finds them again once it is up.
void link_changed(bool up)
{
    sim_dirs_make(parked_dir());
    if (!up) {
        // On link down, every device whose remove file starts with "1" is parked; other devices
        // stay in the tree.
        for (const std::string &name : entries(devices_dir()))
            if (read_text(devices_dir() + "/" + name + "/remove").rfind("1", 0) == 0 &&
                ::rename((devices_dir() + "/" + name).c_str(), (parked_dir() + "/" + name).c_str()) == 0)
                trace("removed " + name);
        return;
    }
    // On link up, parked devices return only if the script says the card comes back. Each one's
    // remove file is reset to empty first.
    if (!sim_reset_card().card_returns)
        return;
    for (const std::string &name : entries(parked_dir())) {
        sim_file_write(parked_dir() + "/" + name + "/remove", "");
        if (::rename((parked_dir() + "/" + name).c_str(), (devices_dir() + "/" + name).c_str()) == 0)
            trace("back " + name);
    }
}

void put_bdf(std::vector<uint8_t> &b, size_t off, const sim_pci_bdf &d)
{
    sim_put_u32(b, off, d.domain);
    sim_put_u32(b, off + 4, d.bus);
    sim_put_u32(b, off + 8, d.device);
    sim_put_u32(b, off + 12, d.function);
}

} // namespace

sim_reset_script &sim_reset_card()
{
    static sim_reset_script *s = new sim_reset_script;
    return *s;
}

std::string sim_pci_bdf_text(const sim_pci_bdf &b)
{
    char t[40];
    snprintf(t, sizeof t, "%04x:%02x:%02x.%x", b.domain, b.bus, b.device, b.function);
    return t;
}

std::vector<uint8_t> sim_reset_dev_info(void)
{
    const sim_reset_script &s = sim_reset_card();
    // 52 bytes: u32 behind_switch at 0, then 16-byte addresses (domain, bus, device, function) of
    // pf at 4, rp at 20 and swusp at 36.
    std::vector<uint8_t> b(52, 0);
    sim_put_u32(b, 0, s.behind_switch);
    put_bdf(b, 4, s.pf);
    put_bdf(b, 20, s.rp);
    put_bdf(b, 36, s.swusp);
    return b;
}

// Payload type 8: {u32 8; u32 delay asked} -> {u32 status; u32 delay in ms}.
void sim_fw_reset_notice(const sim_request &, sim_fw_answer &ans)
{
    const sim_reset_script &s = sim_reset_card();
    ans.reply.assign(8, 0);
    sim_put_u32(ans.reply, 0, s.notice_status);
    sim_put_u32(ans.reply, 4, s.notice_delay_ms);
}

int sim_pci_device_create(const std::string &root, const std::string &name, int vfs, const std::string &child_bus)
{
    std::string dir = root + "/sys/bus/pci/devices/" + name;
    if (!sim_dirs_make(dir) || !sim_file_write(dir + "/remove", ""))
        return -1;
    // The shared rescan file is created only when it is missing, so a second device does not
    // rewrite it.
    if (::access((root + "/sys/bus/pci/rescan").c_str(), F_OK) != 0 && !sim_file_write(root + "/sys/bus/pci/rescan", ""))
        return -1;
    if (!child_bus.empty() && !sim_dirs_make(dir + "/pci_bus/" + child_bus))
        return -1;
    // sriov_numvfs is written only for vfs >= 0; for vfs 4 it holds "4\n". Each step returns -1 at
    // the first failure.
    if (vfs >= 0 && !sim_file_write(dir + "/sriov_numvfs", std::to_string(vfs) + "\n"))
        return -1;
    return 0;
}

void sim_reset_kernel_settle(void)
{
    std::lock_guard<std::mutex> g(g_mu);
    const sim_reset_script &s = sim_reset_card();
    for (const auto &vf : s.vf_of) {
        std::string numvfs = devices_dir() + "/" + vf.second + "/sriov_numvfs";
        std::string vf_dir = devices_dir() + "/" + vf.first;
        // A VF that is still present is moved away when its parent's sriov_numvfs reads 0. A
        // missing file reads empty and parses to 0, so it counts as 0 too.
        if (::access(vf_dir.c_str(), F_OK) != 0 || strtoul(read_text(numvfs).c_str(), nullptr, 0) != 0)
            continue;
        std::string gone = sim_script().sys_root + "/sim_gone_vfs";
        if (sim_dirs_make(gone) && ::rename(vf_dir.c_str(), (gone + "/" + vf.first).c_str()) == 0)
            trace("vf gone " + vf.first);
    }
}

int sim_reset_setpci(const std::vector<std::string> &argv, std::string *out)
{
    std::lock_guard<std::mutex> g(g_mu);
    sim_reset_script &s = sim_reset_card();
    std::string line;
    for (size_t i = 1; i < argv.size(); ++i)
        line += (i > 1 ? " " : "") + argv[i];
    trace("setpci " + line);
    // Only "setpci -s <root port> REG" with exactly three arguments is accepted; anything else
    // returns 1 after being traced.
    if (argv.size() != 4 || argv[1] != "-s" || argv[2] != sim_pci_bdf_text(s.rp))
        return 1;
    const std::string &reg = argv[3];
    if (reg == "CAP_EXP+0x10.w" || reg == "CAP_EXP+0x12.w") {
        if (out) {
            char t[16];
            // Reads print four hex digits of link control (0x10) or link status (0x12);
            // setpci_read_garbage swaps the text for "zz".
            snprintf(t, sizeof t, "%04x\n", reg == "CAP_EXP+0x10.w" ? s.link_ctrl : s.link_status);
            *out += s.setpci_read_garbage ? std::string("zz\n") : std::string(t);
        }
        return 0;
    }
    const std::string wr = "CAP_EXP+0x10.w=";
    if (reg.rfind(wr, 0) != 0 || s.setpci_write_fails)
        return 1;
    // The value after "=" is parsed as hex. Bit 0x10 of PCIe Link Control is Link Disable.
    uint16_t v = uint16_t(strtoul(reg.c_str() + wr.size(), nullptr, 16));
    bool was_down = s.link_ctrl & 0x10, down = v & 0x10;
    s.link_ctrl = v;
    // Only a change of Link Disable acts. Writing the same state again just stores the word.
    if (was_down != down) {
        // Link status bit 0x2000 (Data Link Layer Link Active) follows the link unless link_stuck
        // is set. Devices are moved in either case.
        if (!s.link_stuck)
            s.link_status = down ? uint16_t(s.link_status & ~0x2000) : uint16_t(s.link_status | 0x2000);
        link_changed(!down);
    }
    return 0;
}
