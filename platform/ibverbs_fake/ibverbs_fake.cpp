// Fake of the libibverbs entry points the tools use; see ibverbs_fake.h.
#include "ibverbs_fake.h"

#include <infiniband/verbs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The ibv_device is handed out by address from the devices vector. ibv_query_device finds the
// vendor ids by comparing the context's device pointer with &dev.
struct FakeDevice {
	ibv_device dev{};
	uint32_t vendor_id = 0;
	uint32_t vendor_part_id = 0;
};

// The call counters count every call, failed ones included. lists and contexts go up on each
// successful list or open and down on each free or close, so a nonzero value means something is
// still held.
struct State {
	bool have_list = false;
	int list_errno = ENOSYS;
	std::vector<FakeDevice> devices;
	std::string failing_open;
	int close_result = 0;
	int query_result = 0;
	unsigned list_calls = 0;
	unsigned open_calls = 0;
	unsigned query_calls = 0;
	int lists = 0;
	int contexts = 0;
};

std::mutex g_lock;
State g_state;

// One field of the state, read or set under the lock.
template <typename T>
T get_locked(T State::*field)
{
	std::lock_guard<std::mutex> guard(g_lock);
	return g_state.*field;
}

template <typename T>
void set_locked(T State::*field, T value)
{
	std::lock_guard<std::mutex> guard(g_lock);
	g_state.*field = std::move(value);
}

} // namespace

extern "C" {

struct ibv_device **ibv_get_device_list(int *num_devices)
{
	std::lock_guard<std::mutex> guard(g_lock);
	++g_state.list_calls;
	if (!g_state.have_list) {
		if (num_devices != nullptr)
			*num_devices = 0;
		errno = g_state.list_errno;
		return nullptr;
	}
	const size_t n = g_state.devices.size();
	// n + 1 zeroed slots leave a null last entry, so an empty device set gives a list holding only
	// that null, not nullptr.
	auto **list = static_cast<ibv_device **>(std::calloc(n + 1, sizeof(ibv_device *)));
	if (list == nullptr) {
		errno = ENOMEM;
		return nullptr;
	}
	// Entries point into g_state.devices, so they stay valid only until the next
	// ibv_fake_set_devices or ibv_fake_reset replaces that vector.
	for (size_t i = 0; i < n; ++i)
		list[i] = &g_state.devices[i].dev;
	if (num_devices != nullptr)
		*num_devices = static_cast<int>(n);
	++g_state.lists;
	return list;
}

void ibv_free_device_list(struct ibv_device **list)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (list == nullptr)
		return;
	--g_state.lists;
	std::free(list);
}

const char *ibv_get_device_name(struct ibv_device *device)
{
	return device != nullptr ? device->name : nullptr;
}

struct ibv_context *ibv_open_device(struct ibv_device *device)
{
	std::lock_guard<std::mutex> guard(g_lock);
	++g_state.open_calls;
	if (device == nullptr || g_state.failing_open == device->name) {
		errno = ENODEV;
		return nullptr;
	}
	auto *ctx = static_cast<ibv_context *>(std::calloc(1, sizeof(ibv_context)));
	if (ctx == nullptr) {
		errno = ENOMEM;
		return nullptr;
	}
	ctx->device = device;
	// Each context gets its own memory file. If it cannot be made, the context is freed, contexts
	// stays unchanged and errno is whatever memfd_create set.
	ctx->cmd_fd = memfd_create("ibv-fake-cmd", MFD_CLOEXEC);
	ctx->async_fd = -1;
	if (ctx->cmd_fd < 0) {
		std::free(ctx);
		return nullptr;
	}
	++g_state.contexts;
	return ctx;
}

int ibv_close_device(struct ibv_context *context)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (context == nullptr)
		return EINVAL;
	// The descriptor and memory are released and the count lowered before the configured result is
	// returned, so a nonzero close result still frees the context.
	close(context->cmd_fd);
	std::free(context);
	--g_state.contexts;
	return g_state.close_result;
}

int ibv_query_device(struct ibv_context *context, struct ibv_device_attr *attr)
{
	std::lock_guard<std::mutex> guard(g_lock);
	++g_state.query_calls;
	if (context == nullptr || attr == nullptr)
		return EINVAL;
	// A configured failure returns before attr is touched. Otherwise attr is zeroed, so a context
	// whose device is not in the current set reads vendor ids 0.
	if (g_state.query_result != 0)
		return g_state.query_result;
	std::memset(attr, 0, sizeof(*attr));
	for (const FakeDevice &d : g_state.devices) {
		if (&d.dev == context->device) {
			attr->vendor_id = d.vendor_id;
			attr->vendor_part_id = d.vendor_part_id;
		}
	}
	return 0;
}

void ibv_fake_reset(void)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Replaces the whole state, counters included, and leaves no list, so the next list call fails
	// with ENOSYS.
	g_state = State{};
}

void ibv_fake_set_devices(const struct ibv_fake_device *devices, size_t n)
{
	std::lock_guard<std::mutex> guard(g_lock);
	g_state.have_list = true;
	g_state.devices.assign(n, FakeDevice{});
	for (size_t i = 0; i < n; ++i) {
		FakeDevice &d = g_state.devices[i];
		// assign value-initialised each device, so copying at most one byte less than the array
		// keeps the last byte 0, and a long name ends truncated but terminated.
		std::strncpy(d.dev.name, devices[i].name, sizeof(d.dev.name) - 1);
		d.dev.node_type = IBV_NODE_CA;
		d.dev.transport_type = IBV_TRANSPORT_IB;
		d.vendor_id = devices[i].vendor_id;
		d.vendor_part_id = devices[i].vendor_part_id;
	}
}

void ibv_fake_fail_device_list(int err)
{
	std::lock_guard<std::mutex> guard(g_lock);
	g_state.have_list = false;
	g_state.list_errno = err;
}

void ibv_fake_fail_open(const char *name)
{
	set_locked(&State::failing_open, std::string(name != nullptr ? name : ""));
}

void ibv_fake_set_close_result(int code) { set_locked(&State::close_result, code); }
void ibv_fake_set_query_result(int code) { set_locked(&State::query_result, code); }

unsigned ibv_fake_list_calls(void) { return get_locked(&State::list_calls); }
unsigned ibv_fake_open_calls(void) { return get_locked(&State::open_calls); }
unsigned ibv_fake_query_calls(void) { return get_locked(&State::query_calls); }
int ibv_fake_lists_outstanding(void) { return get_locked(&State::lists); }
int ibv_fake_contexts_outstanding(void) { return get_locked(&State::contexts); }

} // extern "C"
