// Settings of the RDMA tools that cannot be known on this machine.
#ifndef QY_CONFIG_RDMA_SETTINGS_H
#define QY_CONFIG_RDMA_SETTINGS_H

#include <cstdint>

namespace qy::rdma_settings {

// PCI vendor ids whose RDMA devices the GQP query accepts: a fixed one and
// the card maker's own.
inline constexpr uint32_t kFixedPciVendorId = 0x16c3;
// PLACEHOLDER: the card maker's PCI vendor id; replace with the real value.
inline constexpr uint32_t card_pci_vendor_id = 0x1f00;

} // namespace qy::rdma_settings

#endif
