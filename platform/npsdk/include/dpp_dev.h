// Device layer: device type, init flags, operation mutexes, direct channels.
#ifndef NPSDK_DPP_DEV_H
#define NPSDK_DPP_DEV_H

#include "plix_comm.h"

#ifdef __cplusplus
extern "C" {
#endif

// The device manager record; is_init is its second word.
typedef struct dpp_dev_mgr {
  u32 dev_num;
  u32 is_init;
} DPP_DEV_MGR_T;

typedef u32 (*DPP_DEV_PCIE_READ_FUN)(u32 dev_id, u32 addr, u32 count, u32 *out);

u32 dpp_dev_get_dev_type(u32 dev_id);
u32 dpp_dev_number_get(void);
DPP_DEV_MGR_T *dpp_dev_mgr_get(void);
u32 dpp_dev_init_flag_get(u32 dev_id, u32 index, u32 *flag);
u32 dpp_dev_init_flag_set(u32 dev_id, u32 index, u32 flag);
u32 dpp_dev_opr_mutex_get(u32 dev_id, u32 type, PLIX_COMM_MUTEX_T **mutex);
DPP_DEV_PCIE_READ_FUN dpp_dev_get_pcie_read_fun(u32 dev_id);

// Word channels of the simulated device and of the chip's write channel.
u32 dpp_vpci_write(u32 dev_id, u32 addr, u32 count, const u32 *words);
u32 dpp_dev_write_channel(u32 dev_id, u32 addr, u32 count, const u32 *words);

#ifdef __cplusplus
}
#endif

#endif
