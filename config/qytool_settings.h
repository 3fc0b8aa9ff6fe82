// Settings of qytool's PCI road: the ids by which the card's PCI functions
// are recognised. Values marked PLACEHOLDER stand in for the card maker's
// real ids, which are not known here; replace them for a real card.
#ifndef QY_CONFIG_QYTOOL_SETTINGS_H
#define QY_CONFIG_QYTOOL_SETTINGS_H

#include <stdint.h>

// PLACEHOLDER: the card maker's PCI vendor id.
#define QYTOOL_MAKER_VENDOR_ID 0x1e2bu
// The second vendor id under which the card's functions appear.
#define QYTOOL_ALT_VENDOR_ID 0x16c3u

// PLACEHOLDER: device-id range of the card's functions (both vendors).
#define QYTOOL_CARD_DEVICE_ID_LOW 0x8040u
#define QYTOOL_CARD_DEVICE_ID_HIGH 0x805fu

// PLACEHOLDER: the device ids whose BAR 0 resource line the channel accepts
// (inclusive; inside the range above).
#define QYTOOL_BAR_RESOURCE_DEVICE_ID_LOW 0x8040u
#define QYTOOL_BAR_RESOURCE_DEVICE_ID_HIGH 0x805fu

// PLACEHOLDER: the one device id whose resource0 the bus-wide scan maps.
#define QYTOOL_BAR_SCAN_MAP_DEVICE_ID 0x8041u

// The card's bootrom as the repair scan finds it (fixed by the bootrom).
#define QYTOOL_BOOTROM_VENDOR_ID 0xabcdu
#define QYTOOL_BOOTROM_DEVICE_ID 0x8030u

// PLACEHOLDER: how long the bootrom repair waits for one stat word of the
// bootrom or the fix program before it gives up (the fix program writes a
// 10 MiB piece to flash between two answers), and how often it looks.
#define QYTOOL_REPAIR_STAT_WAIT_S 600u
#define QYTOOL_REPAIR_STAT_POLL_US 10000u

// PLACEHOLDER: the 8 device ids of the EP4 physical function of the card
// variant whose management memory is reached through the EP4 window of BAR 0.
#define QYTOOL_EP4_PF_DEVICE_IDS {0x8050u, 0x8051u, 0x8052u, 0x8053u, 0x8054u, 0x8055u, 0x8056u, 0x8057u}

// Server from which field engineers download firmware packages, named in the
// firmware update's damaged-package tips. PLACEHOLDER: the maker's server.
#define QYTOOL_FW_DOWNLOAD_SERVER "download.example.invalid"

#endif
