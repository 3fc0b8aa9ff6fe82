// Register layer: registers by id, one u32 per field in field order.
#ifndef NPSDK_DPP_REG_H
#define NPSDK_DPP_REG_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// One row of the project-wide register table.
typedef struct dpp_reg_info {
  u32 reg_id;
  const char *name;
  u32 field_num;
  u32 m_size; // rows of the first index
  u32 n_size; // rows of the second index (register arrays)
} DPP_REG_INFO_T;

// Null when the id is not in the table.
const DPP_REG_INFO_T *dpp_reg_info_get(u32 reg_id);

u32 dpp_reg_read(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset, u32 *fields);
u32 dpp_reg_write(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset, const u32 *fields);
u32 dpp_reg_fields_vld_print(u32 dev_id, u32 reg_no, u32 m_offset, u32 n_offset);

#ifdef __cplusplus
}
#endif

#endif
