// Settings of the NP SDK core stand-in and the NP modules. Values marked
// PLACEHOLDER stand in for what the real SDK application decides at start-up.
#ifndef QY_CONFIG_NPSDK_SETTINGS_H
#define QY_CONFIG_NPSDK_SETTINGS_H

// Per-device state lives in 16 slots: device ids are masked with 0xF.
#define NPSDK_DEV_SLOTS 16u
#define NPSDK_DEV_ID_MASK 0xFu

// PLACEHOLDER: number of devices the application brought up.
#define NPSDK_DEFAULT_DEV_NUM 1u
// PLACEHOLDER: device type of a fresh device (0 and 1 simulators, 2 and 3 chips).
#define NPSDK_DEFAULT_DEV_TYPE 2u

// Operation mutex types per device (OAM uses 1, PBU/ODMA 10, LPM 14).
#define NPSDK_OPR_MUTEX_TYPES 32u

// PLACEHOLDER: the most fields any register row of the NP has. The modules read
// a row into a buffer this wide and take the fields they use from it, so a
// register with more fields than a caller looks at never overruns the caller.
#define NPSDK_REG_FIELDS_MAX 64u

// Arguments the debug shell passes to a diagnostic command at most (the
// Toeplitz key setter takes the device id and ten key words; the SE
// diagnostics' 512-bit DDR write and hash insert take eleven).
#define NPSDK_SHELL_MAX_ARGS 12u

// PLACEHOLDER: CRC16 polynomial of each search-engine zblock 0..31 (the chip's
// values are set by the SDK core; these only need to differ between zblocks).
#define NPSDK_SE_ZBLK_CRC16_POLYS                                                                   \
  {0x8005, 0x1021, 0x8BB7, 0x3D65, 0x0589, 0xC867, 0xA097, 0x755B, 0x5935, 0x6F63, 0x2F15, 0x1DCF, \
   0x8005, 0x1021, 0x8BB7, 0x3D65, 0x0589, 0xC867, 0xA097, 0x755B, 0x5935, 0x6F63, 0x2F15, 0x1DCF, \
   0x8005, 0x1021, 0x8BB7, 0x3D65, 0x0589, 0xC867, 0xA097, 0x755B}

#endif
