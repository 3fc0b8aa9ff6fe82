// The port manager's start-up: panel table, lane-valid flags, SyncE, the
// first configuration of every port and one auto-negotiation thread each.
#include "spm_internal.h"

namespace {

void table_clear()
{
    for (spm_pannel_info &p : g_pannel_info.port)
        spm_pannel_clear(p);
    for (spm_link_chg_cb &cb : g_pannel_info.link_chg_cbs) {
        cb.enable.store(0);
        cb.func.store(nullptr);
    }
}

} // namespace

int spm_cfg_init(uint32_t chip)
{
    // Port threads that still run hold the locks a new start-up would reset;
    // a start-up that was refused before its threads leaves nothing running.
    if (spm_autoneg_running() != 0) {
        SPM_ERR("spm already started, chip %u\n", chip);
        return -1;
    }
    table_clear();
    if (chip != 0)
        return -1;
    spm_init_para para = g_pannel_cfg_dft;
    int r = spm_init_para_to_cfg(&para);
    if (r != 0) {
        SPM_ERR("spm init para check error, ret %u\n", uint32_t(r));
        return -1;
    }
    if (spm_port_valid_init() != 0) {
        SPM_ERR("spm_port_valid_init failed\n");
        return -1;
    }
    if (synce_init() != 0) {
        SPM_ERR("synce_init error\n");
        return -1;
    }
    serdes_para_init();
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p) {
        if (!spm_port(p).valid.load())
            continue;
        r = spm_port_init(p);
        if (r != 0) {
            SPM_ERR("spm_port_init error, phyport %u, ret %u\n", p, uint32_t(r));
            return -1;
        }
    }
    for (uint32_t p = 0; p < SPM_LANE_NUM; ++p) {
        if (spm_port(p).valid.load() && spm_autoneg_thread_start(spm_port(p)) != 0) {
            SPM_ERR("pannel autoneg thread run failed!\n");
            return -1;
        }
    }
    return 0;
}

int spm_cfg_deinit(void) { return 0; }
void serdes_para_init(void) {}

void spm_autoneg_stop(void) { spm_autoneg_stop_threads(); }
