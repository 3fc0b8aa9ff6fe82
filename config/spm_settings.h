// Settings of the port manager.
#ifndef QY_CONFIG_SPM_SETTINGS_H
#define QY_CONFIG_SPM_SETTINGS_H

// Directory of the card platform's clock and reset attributes (one file per
// line kind: spm_clkrst_mac, spm_clkrst_pcs, spm_pcs800_clk, spm_mac1000_clk).
// The path is taken under the platform seam's system root, so a simulated
// run writes below its own root instead of the real /sys.
#define SPM_CLKRST_ATTR_DIR "/sys/devices/virtual/spm_class/spm_device/"

#endif
