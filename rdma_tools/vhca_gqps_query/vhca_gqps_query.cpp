/*
 * Walks every RDMA device and opens each one to read its vendor id. For devices of the card's
 * vendors it asks the provider for the active virtual HCA GQPs and prints them, using a second
 * context opened while the first is still open. A device that cannot be opened or queried is
 * skipped with a message. The first failed GQP query or failed close ends the walk with status 1.
 */
#include "vhca_gqps_query.h"

#include "rdma_settings.h"

#include <jrdma/jrdma.h>

#include <infiniband/verbs.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kStatusFailed = 1;

bool card_vendor(uint32_t vendor_id)
{
	// A vendor id matches either the fixed id or the configured card id.
	return vendor_id == qy::rdma_settings::kFixedPciVendorId ||
	       vendor_id == qy::rdma_settings::card_pci_vendor_id;
}

void print_gqps(const jvqy_active_vhca_gqps &gqps)
{
	// The answer holds sixteen ids whatever count it reports.
	const unsigned n = std::min<unsigned>(gqps.gqp_num, JVQY_MAX_VHCA_GQPS);
	// A zero count prints nothing, not even the vhca id.
	if (n == 0)
		return;
	std::printf("vhca: 0x%x, gqps: [0x%x", gqps.vhca_id, gqps.gqp[0]);
	for (unsigned i = 1; i < n; ++i)
		std::printf(",0x%x", gqps.gqp[i]);
	std::printf("]\n");
}

// Asks for the device's GQPs on a second context of the same device and
// prints them. False on any failure.
bool query_device_gqps(ibv_device *dev)
{
	jvqy_active_vhca_gqps gqps{};
	ibv_context *ctx = ibv_open_device(dev);
	if (ctx == nullptr) {
		std::fputs("Failed to open device\n", stderr);
		return false;
	}
	const int ret = jvqy_get_active_vhca_gqps(ctx, &gqps);
	if (ret != 0)
		std::fprintf(stderr, "ret=%d, jvqy_get_active_vhca_gqps failed!\n", ret);
	// The context is closed before the query result is checked, so both paths close it.
	if (ibv_close_device(ctx) != 0) {
		std::fputs("Failed to close device", stderr);
		return false;
	}
	if (ret != 0)
		return false;
	print_gqps(gqps);
	return true;
}

int run()
{
	int num = 0;
	ibv_device **list = ibv_get_device_list(&num);
	if (list == nullptr) {
		std::fputs("Failed to get IB devices list\n", stderr);
		return kStatusFailed;
	}
	int status = 0;
	// The status test ends the walk after the first failure, and later devices are not visited.
	for (int i = 0; i < num && status == 0; ++i) {
		ibv_device *dev = list[i];
		const char *name = ibv_get_device_name(dev);
		ibv_context *ctx = ibv_open_device(dev);
		if (ctx == nullptr) {
			std::fprintf(stderr, "Could not open device %s\n", name);
			continue;
		}
		ibv_device_attr attr{};
		if (ibv_query_device(ctx, &attr) != 0) {
			std::fprintf(stderr, "Could not get device attributes for %s\n", name);
		} else if (card_vendor(attr.vendor_id) && !query_device_gqps(dev)) {
			std::fprintf(stderr, "get_active_vhca_gqps for dev:%s err!\n", name);
			status = kStatusFailed;
		}
		if (ibv_close_device(ctx) != 0) {
			std::fputs("Failed to close device", stderr);
			status = kStatusFailed;
		}
	}
	ibv_free_device_list(list);
	return status;
}

} // namespace

int vhca_gqps_query_main(int, char **)
{
	const int status = run();
	std::fflush(stdout);
	std::fflush(stderr);
	return status;
}
