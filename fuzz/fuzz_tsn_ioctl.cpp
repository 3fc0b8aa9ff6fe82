// tsn_kmod's ioctl entry on its user-space build: a sequence of 4096-byte
// messages as user space hands them to the host driver (any command, any
// length word, any schedule), with virtual time passing between them so the
// change timer fires, over the simulated BAR 0. The kernel stand-in's rule
// checks (locks, atomic context, leaks) must stay clean.
// Input: messages of [u16 n][n bytes, the rest of the 4096 zero][u16 ms to wait].
#include "fuzz_input.h"

#include "jvqy_tsn.h"
#include "tsn_bar.h"
#include "tsn_kshim_ctl.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// One BAR for the process: a fresh one per input costs more than the input.
tsnsim::Bar0 *g_bar;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_bar = new tsnsim::Bar0();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    tsnshim::reset();
    tsnsim::Bar0 *bar = g_bar;
    bar->reset();
    for (unsigned t = 0; t < tsnsim::kTimers; t++)
        bar->set_tod_offset(t, 1000ULL * 1000000000ULL);
    jvqy_pf_device pf_dev{};
    pf_dev.pci_ioremap_addr[0] = bar->mapping();
    qy_core_dev pf_core{};
    pf_core.coredev_type = QY_COREDEV_PF;
    pf_core.priv = &pf_dev;
    qy_core_dev en_core{};
    en_core.coredev_type = QY_COREDEV_VF;
    en_core.parent = &pf_core;
    jvqy_en_priv en_priv{};
    en_priv.edev.parent = &en_core;
    net_device netdev{};
    netdev.priv = &en_priv;
    if (jvqy_tsn_init(&pf_core) != 0)
        abort();

    int n = 0;
    while (in.left() >= 2 && n++ < 16) {
        std::array<uint8_t, 4096> msg{};
        std::vector<uint8_t> b = in.chunk();
        if (!b.empty())
            memcpy(msg.data(), b.data(), b.size() < msg.size() ? b.size() : msg.size());
        ifreq ifr{};
        ifr.ifr_data = reinterpret_cast<char *>(msg.data());
        jvqy_en_tsn_func(&netdev, &ifr);
        tsnshim::advance(int64_t(in.take<uint16_t>()) * 1000000);
    }
    jvqy_tsn_exit(&pf_core);
    if (!tsnshim::violations().empty() || tsnshim::live_allocations() != 0) {
        for (const std::string &v : tsnshim::violations())
            fprintf(stderr, "kernel rule broken: %s\n", v.c_str());
        fprintf(stderr, "live allocations: %zu\n", tsnshim::live_allocations());
        abort();
    }
    return 0;
}
