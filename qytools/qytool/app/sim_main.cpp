// qytool against the simulated card: same code, simulated platform.
#include "qytool.h"
#include "sim_card.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    sim_card_reset();
    sim_card_script &sc = sim_script();
    const char *tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/qytool_sim";
    mkdir(base.c_str(), 0700);
    sc.sys_root = base + "/root";
    sc.log_dir = base + "/log";
    sim_platform_install();
    return qytool_main(argc, argv);
}
