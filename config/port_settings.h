// Settings of the port library's PCS driver. Values marked PLACEHOLDER stand
// in for values fixed by the card's PCS hardware, which are not known here.
#ifndef QY_CONFIG_PORT_SETTINGS_H
#define QY_CONFIG_PORT_SETTINGS_H

// PLACEHOLDER: the 16-bit global flag value the PCS hardware expects in the
// four flag registers of a quad before field writes (bits 31:16 zero).
#define PCS_GLOBAL_FLAG_VALUE 0x5a5au

#endif
