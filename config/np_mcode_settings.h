// Settings of the NP microcode downloader. Values marked PLACEHOLDER stand in
// for what the card maker gives; the others are this card's as known.
#ifndef QY_CONFIG_NP_MCODE_SETTINGS_H
#define QY_CONFIG_NP_MCODE_SETTINGS_H

// L2D memory window holding a microcode image placed there beforehand: the
// physical-memory device, the window's physical address (its offset in that
// device) and size, and the fixed size of the image in it.
#define NP_MCODE_L2D_DEVICE "/dev/mem"
#define NP_MCODE_L2D_PHYS_ADDR 0x6200000000ull
#define NP_MCODE_L2D_SIZE 0xC00000ull
#define NP_MCODE_L2D_IMAGE_SIZE 290344u

// Directory of the instruction-memory dump files ("instrmem_<mem>_<time>.txt").
#define NP_MCODE_DUMP_DIR "/"

// PLACEHOLDER: low word of the traffic-manager check program's instruction at
// PCs 13 and 38 (high word 0x49). The value we were given is damaged; set the
// real one before the check is used on a card.
#define NP_MCODE_TM_CHECK_PC13_LOW 0x00000000u

#endif
