// Settings of the SerDes driver.
#ifndef QY_CONFIG_SDS_SETTINGS_H
#define QY_CONFIG_SDS_SETTINGS_H

// PLACEHOLDER: the lane firmware image. Unless the build setting
// QY_SDS_FW_IMAGE names the card maker's image file, fw_code is a generated
// stand-in of the right size (first word below), which loads and runs only
// on the simulated lane.
#define SDS_FW_PLACEHOLDER_MAGIC 0x504C4844u   // "PLHD"
#define SDS_FW_PLACEHOLDER_SEED 0x9E3779B9u

#endif
