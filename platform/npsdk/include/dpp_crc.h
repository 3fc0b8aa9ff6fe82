// CRCs of the search engine's hashes: MSB first, initial value 0, no final xor.
#ifndef NPSDK_DPP_CRC_H
#define NPSDK_DPP_CRC_H

#include "npsdk_types.h"

#ifdef __cplusplus
extern "C" {
#endif

u16 dpp_crc16_calc(const u8 *buffer, u32 len, u16 poly);
u32 dpp_crc32_calc(const u8 *buffer, u32 len, u32 poly);

#ifdef __cplusplus
}
#endif

#endif
