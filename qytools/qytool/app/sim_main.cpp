// qytool against the simulated card: same code, simulated platform.
#include "qytool.h"
#include "sim_bar.h"
#include "sim_card.h"
#include "sim_fwupd.h"
#include "sim_pcsmac.h"
#include "sim_info.h"
#include "sim_regs.h"
#include "sim_sds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// setpci of the simulation: the card's command register takes any value.
static int sim_setpci(const std::vector<std::string> &, std::string *) { return 0; }

// ethtool of the simulation: never the real one, which would ask this
// machine's own network devices.
static int sim_ethtool(const std::vector<std::string> &argv, std::string *out)
{
    if (out)
        *out += argv.size() > 2 ? "Identifier: 0x11 (QSFP28)\n" : "Settings for " + argv.back() + ":\n\tLink detected: yes\n";
    return 0;
}

// The simulated host's own logs, which the log collection copies.
static void sim_host_logs(const std::string &root)
{
    const char *files[][2] = {
        {"/var/log/messages", "kernel: qyvarane 0000:81:00.0: link up\n"},
        {"/var/log/npsdk/npsdk.log", "npsdk: started\n"},
    };
    for (const auto &f : files) {
        std::string path = root + f[0];
        for (size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
            mkdir(path.substr(0, at).c_str(), 0700);
        if (FILE *fp = fopen(path.c_str(), "wx")) {
            fputs(f[1], fp);
            fclose(fp);
        }
    }
}

int main(int argc, char **argv)
{
    sim_card_reset();
    sim_card_script &sc = sim_script();
    const char *tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/qytool_sim";
    // The simulated card keeps its files here between runs, and we may run as
    // root: use the folder only when it is a real folder of ours, closed to others.
    struct stat st;
    if ((mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) || lstat(base.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        fprintf(stderr, "qytool_sim: %s is not a private folder of this user; set TMPDIR to one\n",
                base.c_str());
        return 1;
    }
    sc.sys_root = base + "/root";
    sc.log_dir = base + "/log";
    // Registers outlive one run, so a write is seen by the next read.
    sim_regs_persist(base + "/regs");
    // The MAC and PCS registers behave as the card's do (interrupt words
    // cleared by writing ones, done bits, scripted status).
    sim_pcsmac_reset();
    // The SerDes lanes answer as the lane glue and the IP's microcontroller do.
    sim_sds_reset();
    sim_sds_install();
    sim_host_logs(sc.sys_root);
    sim_host_programs_real();
    sim_program_set("ethtool", sim_ethtool);
    // The firmware update's BL1 check finds a valid BL1 on the card, and the
    // part number's board type (its first 15 characters) matches the packages.
    sim_fwupd_install_bl1(sim_bl1_image(4000, 0x00020101));
    sim_program_set("find", sim_program_real);
    sim_info().pn = "QYPN01 QYV2200";
    sim_platform_install();

    // A PCI address on the command line: the card is reached through its BAR 0.
    for (int i = 2; i < argc && i < 3; ++i) {
        std::string w = argv[i];
        if (std::count(w.begin(), w.end(), ':') == 2 && std::count(w.begin(), w.end(), '.') == 1) {
            sim_bar_card_script card;
            card.fn.bdf = w;
            sim_program_set("setpci", sim_setpci);
            sim_bar_card_create(card);
        }
    }
    return qytool_main(argc, argv);
}
