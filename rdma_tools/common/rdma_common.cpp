/*
 * Holds the helpers shared by the RDMA tools. The little-endian readers build words byte by byte,
 * so host order and alignment do not matter; print_512bit_groups uses le32. Mapping is an RAII
 * mmap on the verbs context's command descriptor. StopSignals restores exactly the handlers it
 * replaced.
 */
#include "rdma_common.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace rdma {

const char *base_name(const char *path)
{
	// A null path gives an empty string rather than null, so callers can print the result
	// directly.
	if (path == nullptr)
		return "";
	// "/usr/bin/mp_data_cap" gives "mp_data_cap", and a path that ends in '/' gives "".
	const char *slash = std::strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}

ibv_device *find_device(ibv_device **list, const char *name)
{
	if (list == nullptr || name == nullptr)
		return nullptr;
	// The list must end with a null entry, as ibv_get_device_list's does; the first exact match
	// wins.
	for (ibv_device **dev = list; *dev != nullptr; ++dev) {
		const char *dev_name = ibv_get_device_name(*dev);
		if (dev_name != nullptr && std::strcmp(dev_name, name) == 0)
			return *dev;
	}
	return nullptr;
}

int query_device_attrs(ibv_context *ctx)
{
	ibv_device_attr_ex attr;
	std::memset(&attr, 0, sizeof(attr));
	return ibv_query_device_ex(ctx, nullptr, &attr);
}

Mapping::Mapping(ibv_context *ctx, uint64_t offset, size_t len)
{
	// A null context, a zero length or an offset that would turn negative as off_t leaves the
	// object not ok() without calling mmap.
	if (ctx == nullptr || len == 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
		return;
	void *addr = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, ctx->cmd_fd, static_cast<off_t>(offset));
	if (addr == MAP_FAILED)
		return;
	addr_ = addr;
	len_ = len;
}

Mapping::~Mapping()
{
	if (addr_ != nullptr)
		munmap(addr_, len_);
}

// Signals are installed one at a time, and installed_ counts the successes so that the destructor
// restores exactly those. On the first failure install() returns false, and the earlier signals
// stay caught until destruction.
bool StopSignals::install(void (*handler)(int), sigaction_fn fn)
{
	struct sigaction act {};
	act.sa_handler = handler;
	sigemptyset(&act.sa_mask);
	for (size_t i = 0; i < kSignals.size(); ++i) {
		if (fn(kSignals[i], &act, &old_[i]) != 0)
			return false;
		installed_ = i + 1;
	}
	return true;
}

StopSignals::~StopSignals()
{
	for (size_t i = 0; i < installed_; ++i)
		::sigaction(kSignals[i], &old_[i], nullptr);
}

int print_512bit_groups(FILE *out, const uint8_t *line)
{
	// j runs from 15 down so the top word comes first: "[511:480]" shows bytes 60..63, and the
	// last group, "[31:0]", shows bytes 0..3.
	for (int j = 15; j >= 0; --j) {
		const uint32_t word = le32(line + 4 * j);
		const unsigned lo = 32u * static_cast<unsigned>(j);
		if (std::fprintf(out, "[%u:%u]%08x", lo + 31u, lo, word) < 0)
			return -1;
	}
	return 0;
}

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t le32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
	       static_cast<uint32_t>(p[3]) << 24;
}

uint64_t le64(const uint8_t *p) { return static_cast<uint64_t>(le32(p)) | static_cast<uint64_t>(le32(p + 4)) << 32; }

uint64_t parse_auto_base(const char *word)
{
	// A null word gives 0. Without an end pointer, "0" cannot be told from a bad word, and "-1"
	// wraps to 2^64 - 1.
	return word != nullptr ? std::strtoull(word, nullptr, 0) : 0;
}

int exit_status(int result)
{
	// 3 gives 3, -1 gives 255 and 256 gives 1, because its low byte is 0 although it failed.
	const int status = result & 0xff;
	return result != 0 && status == 0 ? 1 : status;
}

} // namespace rdma
