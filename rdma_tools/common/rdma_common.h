// Helpers shared by the RDMA tools: device lookup, the attribute query, the
// provider-buffer mapping and the 512-bit dump line.
#ifndef RDMA_TOOLS_RDMA_COMMON_H
#define RDMA_TOOLS_RDMA_COMMON_H

#include <infiniband/verbs.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace rdma {

// The last path component, without copying or changing the path.
const char *base_name(const char *path);

// The listed device whose name equals name exactly, or nullptr.
ibv_device *find_device(ibv_device **list, const char *name);

// libibverbs' extended attribute query into a zeroed area; the library
// itself falls back to the basic query when the extended call is missing or
// answers 95 or 38. Returns 0 or the query's code.
int query_device_attrs(ibv_context *ctx);

// A provider buffer mapped read and write, shared, on the context's cmd_fd,
// unmapped when the object goes.
class Mapping {
public:
	Mapping(ibv_context *ctx, uint64_t offset, size_t len);
	~Mapping();
	Mapping(const Mapping &) = delete;
	Mapping &operator=(const Mapping &) = delete;
	bool ok() const { return addr_ != nullptr; }
	const uint8_t *data() const { return static_cast<const uint8_t *>(addr_); }
	size_t size() const { return len_; }

private:
	void *addr_ = nullptr;
	size_t len_ = 0;
};

// The signals that stop a capture. install() catches them with handler
// through the given sigaction; the previous handlers come back when the
// object goes, so that an in-process caller keeps its own.
class StopSignals {
public:
	using sigaction_fn = int (*)(int signo, const struct sigaction *act, struct sigaction *old);
	static constexpr std::array<int, 3> kSignals{SIGINT, SIGTSTP, SIGQUIT};
	StopSignals() = default;
	StopSignals(const StopSignals &) = delete;
	StopSignals &operator=(const StopSignals &) = delete;
	~StopSignals();
	bool install(void (*handler)(int), sigaction_fn fn);

private:
	std::array<struct sigaction, kSignals.size()> old_{};
	size_t installed_ = 0;
};

// Sixteen groups "[hi:lo]%08x" for the 32-bit little-endian words 15 down to
// 0 of a 64-byte line, without separators or line end.
int print_512bit_groups(FILE *out, const uint8_t *line);

// Little-endian words of provider buffers.
uint16_t le16(const uint8_t *p);
uint32_t le32(const uint8_t *p);
uint64_t le64(const uint8_t *p);

// A number word in automatic base (decimal, "0x" hexadecimal, leading 0
// octal, a leading minus accepted); a word that is no number gives 0.
uint64_t parse_auto_base(const char *word);

// A program result as a process exit status: the low eight bits, except that
// a failure whose low bits are zero still exits non-zero.
int exit_status(int result);

} // namespace rdma

#endif
