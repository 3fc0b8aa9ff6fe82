// Test controls of the search-engine models of the core stand-in (eRAM, DDR,
// ALG, ETCAM, SDT, hash engine, the "store and return" drivers). Calls of the
// drivers share the log and the faults of npsdk::driver_calls / fail_driver.
#ifndef NPSDK_SE_SIM_H
#define NPSDK_SE_SIM_H

#include <string>
#include <vector>

#include "dpp_se_drv.h"

namespace npsdk {

// Words of a store record of dpp_se_drv_table.inc (zeros when never set).
std::vector<u32> se_store(u32 dev, const std::string &store, const std::vector<u32> &index);
void se_store_set(u32 dev, const std::string &store, const std::vector<u32> &index, const std::vector<u32> &words);

// eRAM row (128 bits, data0 first).
std::vector<u32> eram_row(u32 dev, u32 row);
void eram_row_set(u32 dev, u32 row, const std::vector<u32> &words);
// DDR row (16 words, word 0 most significant).
std::vector<u32> ddr_row(u32 dev, u32 base_addr, u32 row);
// The entry of memory MemDdr (npsdk_sim.h) that the 512-bit row `row` of the
// area at base_addr is, for its stuck bits and lost writes.
u32 ddr_cell(u32 base_addr, u32 row);
// ALG: from now on every read of addr ORs mask into word `word` (a stuck
// bit the memory checks must find). Cleared by reset.
void alg_stuck(u32 dev, u32 addr, u32 word, u32 mask);
// ETCAM unit: 10 data bytes then 10 mask bytes, empty if never written.
std::vector<u8> etcam_unit(u32 dev, u32 block, u32 row, u32 unit);
// SDT descriptor {high, low}.
std::vector<u32> sdt_words(u32 dev, u32 sdt_no);
// Hash engine: items one hash of a device holds at most (0: no limit).
void hash_capacity(u32 items);
// The SE configuration that dpp_se_cfg_get hands out (null clears).
void se_cfg_attach(u32 dev, DPP_SE_CFG_T *cfg);
// The resource record dpp_dev_get_se_res_ptr hands out (null clears).
void se_res_attach(u32 dev, u32 type, DPP_SE_RES_T *res);
// Indexes the ACL index parse reports for (eram_sdt, vport).
void acl_index_set(u32 dev, u32 eram_sdt, u32 vport, const std::vector<u32> &index);
// Turns the driver call log off (large scans) or on again; reset turns it on.
void driver_log(bool on);

}  // namespace npsdk

#endif
