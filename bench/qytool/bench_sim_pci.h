// The PCI road opened on the simulated card for benchmarks on the real clock:
// the system's platform with a private root (the card's fake sysfs tree), a
// setpci that never runs, and the card polling its side on its own thread.
#pragma once

#include "qy_platform.h"
#include "qytool.h"
#include "qytool_msg.h"
#include "sim_bar.h"
#include "sim_card.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

inline std::string &bench_sim_root()
{
    static std::string root;
    return root;
}

struct bench_sim_pci {
    qy_platform_ops ops{};
    std::atomic<bool> stop{false};
    std::thread card;
    qytool_cmd_ctx *ctx = nullptr;
    bool ok = false;

    // root: the simulated platform's root folder; os_type: what the card answers.
    bench_sim_pci(const std::string &root, uint16_t os_type)
    {
        bench_sim_root() = root;
        sim_card_reset();
        sim_script().sys_root = root;
        sim_script().os_type = os_type;
        ops = *qyp_system_ops();
        ops.sys_root = [] { return bench_sim_root().c_str(); };
        ops.run_program = [](const char *const[], std::string *) { return 0; };   // never the real setpci
        qyp_set_ops(&ops);
        if (sim_bar_card_create(sim_bar_card_script{}) != 0)
            return;
        // The card answers within microseconds, as hardware does: its side
        // polls without sleeping (a sleep here would wake up to ~150 us late
        // on a virtual machine and measure the simulation, not the channel).
        card = std::thread([this] {
            while (!stop.load()) {
                sim_bar_card_poll();
                std::this_thread::yield();
            }
        });
        static char dev[] = "0000:81:00.0";
        ctx = qytool_get_cmd_ctx();
        ctx->dev = dev;
        ctx->dev_kind = QYTOOL_DEV_BDF;
        ok = qytool_bc_init(ctx) == 0;
    }
    ~bench_sim_pci()
    {
        stop.store(true);
        if (card.joinable())
            card.join();
    }
};
