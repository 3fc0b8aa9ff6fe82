// Statistics and search-engine memory drivers of the NP SDK core: the calls the
// OAM module makes for its counters, loss-measurement rows and templates.
#ifndef NPSDK_DPP_STAT_SE_DRV_H
#define NPSDK_DPP_STAT_SE_DRV_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

u32 dpp_stat_oam_en_get(u32 dev_id, u32 *en0, u32 *en1, u32 *mode);
u32 dpp_stat_oam_en_set(u32 dev_id, u32 en0, u32 en1, u32 mode);
u32 dpp_stat_oam_ddr_baddr_set(u32 dev_id, u32 base_addr);
u32 dpp_stat_oam_ddr_baddr_get(u32 dev_id, u32 *base_addr);
u32 dpp_stat_oam_eram_baddr_set(u32 dev_id, u32 base_addr);
u32 dpp_stat_oam_eram_baddr_get(u32 dev_id, u32 *base_addr);
u32 dpp_stat_oam_lm_eram_baddr_set(u32 dev_id, u32 base_addr, u32 num);
u32 dpp_stat_oam_lm_eram_baddr_get(u32 dev_id, u32 *base_addr);
// One counter pair; rd_clr 1 clears it while reading.
u32 dpp_stat_oam_cnt_get(u32 dev_id, u32 mem_type, u32 rsv, u32 index, u32 rd_clr, u32 data[2]);

u32 dpp_se_smmu0_odma_baddr_set(u32 dev_id, u32 table, u32 base_addr);
u32 dpp_se_smmu0_odma_baddr_get(u32 dev_id, u32 table, u32 *base_addr);
// One 128-bit eRAM row above base_addr.
u32 dpp_se_smmu0_ind_read(u32 dev_id, u32 base_addr, u32 index, u32 width, u32 rsv, u32 data[4]);
u32 dpp_se_smmu0_ind_write(u32 dev_id, u32 base_addr, u32 index, u32 width, const u32 data[4]);
// One 32-byte row of a DDR table.
u32 dpp_se_smmu1_data_ind_write(u32 dev_id, u32 table, u32 a, u32 b, u32 c, u32 d, u32 row, const u32 data[8]);

// The SMMU1 (DDR) controller's configuration as the search engine keeps it.
typedef struct dpp_se_cmmu_smmu1_cfg {
  u32 ddr_base_addr;
  u32 ddr_size;
  u32 cache_en;
  u32 hash_mode;
} DPP_SE_CMMU_SMMU1_CFG_T;
u32 dpp_se_cmmu_smmu1_cfg_get(u32 dev_id, DPP_SE_CMMU_SMMU1_CFG_T *cfg);

#ifdef __cplusplus
}
#endif

#endif
