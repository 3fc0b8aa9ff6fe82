// Settings of the SerDes driver.
#ifndef QY_CONFIG_SDS_SETTINGS_H
#define QY_CONFIG_SDS_SETTINGS_H

// PLACEHOLDER: the lane firmware image. Unless the build setting
// QY_SDS_FW_IMAGE names the card maker's image file, fw_code is a generated
// stand-in of the right size (first word below), which loads and runs only
// on the simulated lane.
#define SDS_FW_PLACEHOLDER_MAGIC 0x504C4844u   // "PLHD"
#define SDS_FW_PLACEHOLDER_SEED 0x9E3779B9u

// Physical windows the lane manager maps from /dev/mem when the port library
// runs on the card itself (the toolkit never maps them).
#define SDS_REG_WINDOW_PHY_ADDR 0x621d600000ull
#define SDS_RECOVERY_CLK_PHY_ADDR 0x6040a52004ull
#define SDS_RECOVERY_CLK_SIZE 4u

#endif
