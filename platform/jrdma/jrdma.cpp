// Stand-in for the card's RDMA provider library. It keeps no hardware: each
// operation checks what it is given the way the tools rely on, answers from
// the state that tests script through jrdma_test.h, and serves the buffers
// the tools map from the context's cmd_fd (a memory file).
#include "jrdma/jrdma.h"
#include "jrdma/jrdma_test.h"

#include <infiniband/verbs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Codes are plain positive errno values, returned as they are by every provider call below.
constexpr int kInvalid = EINVAL;
constexpr int kFault = EFAULT;
// How many extra entries of mode 1 fit in the provider's extra buffer; anything scripted beyond
// this is not copied.
constexpr size_t kExtEntries = JVQY_HEALTH_EXT_BYTES / sizeof(health_ext_entry);
// How many SMMU event ids of mode 2 fit in the same kind of buffer; extra ids are dropped.
constexpr size_t kSmmuIds = JVQY_HEALTH_SMMU_BYTES / sizeof(uint16_t);
// Upper bound for cap_size in jvqy_cap_start: 1024 << 20 = 1073741824 bytes (1 GiB).
constexpr uint64_t kMaxCaptureBytes = 1024ull << 20;

// Per-operation script and record: queued codes are used before code, calls counts every call
// including failing ones, and last_request keeps the last non-null request record.
struct OpState {
	int code = 0;
	std::deque<int> queued;
	unsigned calls = 0;
	std::vector<uint8_t> last_request;
};

// All scripted answers and recorded calls; jrdma_test_reset replaces the whole record with a
// default one.
struct State {
	std::array<OpState, JRDMA_OP_COUNT> ops;
	std::vector<uint8_t> free_kinds;
	std::array<uint8_t, JVQY_HMC_CONTEXT_BYTES> hmc{};
	jvqy_cc_basic_info cc{};
	std::vector<uint8_t> object_bytes;
	jvqy_object_data_resp object_fields{};
	std::map<uint64_t, uint32_t> registers;
	// Indexed by health mode 0..2; -1 means report as many values as were requested.
	std::array<int, 3> values_read{-1, -1, -1};
	// Indexed by health mode; -1 means report the number of entries actually copied.
	std::array<int, 3> ext_count{-1, -1, -1};
	std::vector<health_ext_entry> ext;
	std::vector<uint16_t> smmu;
	std::array<std::vector<uint8_t>, 2> node_bytes;
	// A negative value means no override, because jvqy_cap_start only applies values of 0 or more.
	std::array<int64_t, 2> node_offset_override{-1, -1};
	// Set by jvqy_cap_start, which refuses a second start while it is set; cleared by
	// jvqy_cap_stop or by a free of a capture kind.
	bool capturing = false;
	jvqy_mp_capture_resp mp_resp{};
	std::vector<uint8_t> mp_bytes;
	// The cmd_fd that holds the live MP buffer, or -1 once it is freed; jvqy_mp_get_data needs it
	// to match the caller's context.
	int mp_fd = -1;
	uint64_t mp_offset = 0;
	uint32_t log_switch = 0;
	jvqy_active_vhca_gqps gqps{};
	std::map<std::string, jvqy_active_vhca_gqps> device_gqps;
};

// Every provider entry point and test-control function holds this lock, so the helpers below may
// assume it is held.
std::mutex g_lock;
State g_state;

// Records the call and its request record, then answers the scripted code.
int enter(jrdma_op op, const void *req, size_t len)
{
	// The call is counted and its request stored before the scripted code is checked, so a
	// scripted failure is still visible to jrdma_test_call_count and jrdma_test_last_request. A
	// null request keeps the previous record.
	OpState &s = g_state.ops[op];
	++s.calls;
	if (req != nullptr) {
		auto *p = static_cast<const uint8_t *>(req);
		s.last_request.assign(p, p + len);
	}
	// Queued codes win over the default code, one per call, in the order they were queued.
	if (!s.queued.empty()) {
		int code = s.queued.front();
		s.queued.pop_front();
		return code;
	}
	return s.code;
}

uint64_t round_page(uint64_t n)
{
	// Rounds up to whole pages; with 4096-byte pages, 5000 becomes 8192, 4096 stays 4096 and 0
	// stays 0.
	const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
	return (n + page - 1) / page * page;
}

// Writes at most buf_len bytes of content at off in the file behind fd.
int write_content(int fd, const std::vector<uint8_t> &content, uint64_t buf_len, uint64_t off)
{
	// Content longer than the buffer is cut to buf_len. Shorter content leaves the rest of the
	// buffer as it already is in the file.
	const size_t n = static_cast<size_t>(std::min<uint64_t>(content.size(), buf_len));
	if (n > 0 && pwrite(fd, content.data(), n, static_cast<off_t>(off)) != static_cast<ssize_t>(n))
		return EIO;
	return 0;
}

// Gives a buffer of buf_len bytes its own page-aligned place in the memory
// file behind fd, content first and zeros after it.
int place_buffer(int fd, const std::vector<uint8_t> &content, uint64_t buf_len, uint64_t *offset)
{
	struct stat st {};
	if (fd < 0 || fstat(fd, &st) != 0)
		return ENODEV;
	// The new buffer starts at the file's current end rounded to a page. For example, a 5000-byte
	// file and a 100-byte buffer give off 8192, and the file grows to 12288. Offsets are never
	// reused, so the file only grows.
	const uint64_t off = round_page(static_cast<uint64_t>(st.st_size));
	// Growing the file zero-fills the new region, which is where the zeros after the content come
	// from.
	if (ftruncate(fd, static_cast<off_t>(off + round_page(buf_len))) != 0)
		return ENOMEM;
	if (write_content(fd, content, buf_len, off) != 0)
		return EIO;
	*offset = off;
	return 0;
}

// A test's bytes; none for a null pointer.
std::vector<uint8_t> bytes_of(const void *bytes, size_t len)
{
	auto *p = static_cast<const uint8_t *>(bytes);
	return p != nullptr ? std::vector<uint8_t>(p, p + len) : std::vector<uint8_t>{};
}

// Fills req->values for a register-reading mode and sets values_read; the error return leaves
// values untouched.
int fill_registers(const jvqy_health_check_req *req, jvqy_health_check_resp *resp, uint8_t mode)
{
	if (req->reg_addrs == nullptr || req->values == nullptr)
		return kFault;
	// Addresses must be strictly increasing; a repeated or descending address rejects the whole
	// request before any value is written.
	for (uint16_t i = 1; i < req->reg_num; ++i)
		if (req->reg_addrs[i] <= req->reg_addrs[i - 1])
			return kInvalid;
	for (uint16_t i = 0; i < req->reg_num; ++i) {
		auto it = g_state.registers.find(req->reg_addrs[i]);
		req->values[i] = it == g_state.registers.end() ? 0 : it->second;
	}
	const int read = g_state.values_read[mode];
	// A scripted count is cast to 16 bits and may differ from reg_num; that is how a short read is
	// modelled.
	resp->values_read = read < 0 ? req->reg_num : static_cast<uint16_t>(read);
	return 0;
}

uint16_t reported_ext_count(uint8_t mode, size_t copied)
{
	const int count = g_state.ext_count[mode];
	// A scripted count can exceed what was copied, or even what the buffer holds.
	return static_cast<uint16_t>(count < 0 ? copied : static_cast<size_t>(count));
}

} // namespace

extern "C" {

int jvqy_rdma_hmc_query(ibv_context *ctx, jvqy_hmc_query_req *req, void *context_buf)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_HMC_QUERY, req, sizeof(*req));
	// The scripted code is returned before the arguments are checked, so a test can make even a
	// call with null arguments answer its chosen code.
	if (code != 0)
		return code;
	if (ctx == nullptr || req == nullptr || context_buf == nullptr)
		return kFault;
	// Only types 1 through 7 are accepted.
	if (req->type < 1 || req->type > 7)
		return kInvalid;
	// The whole hmc array is copied, so context_buf must hold JVQY_HMC_CONTEXT_BYTES bytes.
	std::memcpy(context_buf, g_state.hmc.data(), g_state.hmc.size());
	return 0;
}

int jvqy_get_cc_basic_info(ibv_context *ctx, jvqy_cc_basic_info *info)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// info serves both as the recorded request, taken as passed in before being overwritten, and
	// as the answer.
	int code = enter(JRDMA_OP_CC_BASIC_INFO, info, sizeof(*info));
	if (code != 0)
		return code;
	if (ctx == nullptr || info == nullptr)
		return kFault;
	*info = g_state.cc;
	return 0;
}

int jvqy_get_object_data(ibv_context *ctx, jvqy_object_data_req *req, jvqy_object_data_resp *resp)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_OBJECT_DATA, req, sizeof(*req));
	if (code != 0)
		return code;
	if (ctx == nullptr || req == nullptr || resp == nullptr)
		return kFault;
	if (req->object_num == 0)
		return kInvalid;
	*resp = g_state.object_fields;
	// At least one byte is placed, so empty object data still gets its own page and a usable
	// mmap_offset.
	const uint64_t len = std::max<uint64_t>(g_state.object_bytes.size(), 1);
	code = place_buffer(ctx->cmd_fd, g_state.object_bytes, len, &resp->mmap_offset);
	if (code != 0)
		return code;
	// A data_len given in the scripted fields is kept, even when it differs from the real byte
	// count.
	if (resp->data_len == 0)
		resp->data_len = static_cast<uint32_t>(g_state.object_bytes.size());
	return 0;
}

int jvqy_rdma_health_check(ibv_context *ctx, jvqy_health_check_req *req, jvqy_health_check_resp *resp)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_HEALTH_CHECK, req, sizeof(*req));
	if (code != 0)
		return code;
	if (ctx == nullptr || req == nullptr || resp == nullptr)
		return kFault;
	// Only the low two bits may be set; mode 3 or any higher bit is rejected.
	const uint8_t mode = req->mode & 3u;
	if (mode == 3 || (req->mode & ~3u) != 0)
		return kInvalid;
	*resp = {};
	// The SMMU mode reads no registers; it copies at most kSmmuIds event ids into ext_buf.
	if (mode == JVQY_HEALTH_MODE_SMMU) {
		if (req->ext_buf == nullptr)
			return kFault;
		const size_t n = std::min(g_state.smmu.size(), kSmmuIds);
		if (n > 0)
			std::memcpy(req->ext_buf, g_state.smmu.data(), n * sizeof(uint16_t));
		resp->ext_num = reported_ext_count(mode, n);
		return 0;
	}
	code = fill_registers(req, resp, mode);
	// Returns the register error, or 0 for the plain register mode, which has no extra list.
	if (code != 0 || mode != JVQY_HEALTH_MODE_REGS_EXT)
		return code;
	if (req->ext_buf == nullptr)
		return kFault;
	const size_t n = std::min(g_state.ext.size(), kExtEntries);
	if (n > 0)
		std::memcpy(req->ext_buf, g_state.ext.data(), n * sizeof(health_ext_entry));
	resp->ext_num = reported_ext_count(mode, n);
	return 0;
}

int jvqy_cap_start(ibv_context *ctx, cap_cfg *cfg, jvqy_cap_start_resp *resp)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_CAP_START, cfg, sizeof(*cfg));
	if (code != 0)
		return code;
	if (ctx == nullptr || cfg == nullptr || resp == nullptr)
		return kFault;
	// cap_size must lie in 1..kMaxCaptureBytes, and no capture may be running.
	if (cfg->cap_size == 0 || cfg->cap_size > kMaxCaptureBytes || g_state.capturing)
		return kInvalid;
	uint64_t offsets[2] = {};
	for (int node = 0; node < 2; ++node) {
		// Each node gets its own cap_size buffer. If node 1 fails, node 0's buffer stays in the
		// file and capturing stays false.
		code = place_buffer(ctx->cmd_fd, g_state.node_bytes[node], cfg->cap_size, &offsets[node]);
		if (code != 0)
			return code;
		// The override replaces only the reported offset; the buffer is still placed and written.
		if (g_state.node_offset_override[node] >= 0)
			offsets[node] = static_cast<uint64_t>(g_state.node_offset_override[node]);
	}
	resp->node0_offset = offsets[0];
	resp->node1_offset = offsets[1];
	g_state.capturing = true;
	return 0;
}

int jvqy_cap_stop(ibv_context *ctx, uint8_t position)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_CAP_STOP, &position, sizeof(position));
	if (code != 0)
		return code;
	if (ctx == nullptr)
		return kFault;
	// A stop without a running capture is rejected; the position is only recorded.
	if (!g_state.capturing)
		return kInvalid;
	g_state.capturing = false;
	return 0;
}

int jvqy_cap_free(ibv_context *ctx, uint8_t kind)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// The kind is recorded before the scripted code, so failing and out-of-range frees also appear
	// in jrdma_test_free_kinds.
	g_state.free_kinds.push_back(kind);
	int code = enter(JRDMA_OP_CAP_FREE, &kind, sizeof(kind));
	if (code != 0)
		return code;
	if (ctx == nullptr)
		return kFault;
	if (kind < JVQY_FREE_MP_CAPTURE || kind > JVQY_FREE_OBJECT_DATA)
		return kInvalid;
	// Freeing the MP kind makes later jvqy_mp_get_data calls fail. Freeing object data changes
	// nothing. Any other kind in range ends the capture.
	if (kind == JVQY_FREE_MP_CAPTURE)
		g_state.mp_fd = -1;
	else if (kind != JVQY_FREE_OBJECT_DATA)
		g_state.capturing = false;
	return 0;
}

int jvqy_mp_capture(ibv_context *ctx, jvqy_mp_capture_req *req, jvqy_mp_capture_resp *resp)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_MP_CAPTURE, req, sizeof(*req));
	if (code != 0)
		return code;
	if (ctx == nullptr || req == nullptr || resp == nullptr)
		return kFault;
	// qpn_num must lie in 1..JVQY_MP_MAX_QPN.
	if (req->qpn_num == 0 || req->qpn_num > JVQY_MP_MAX_QPN)
		return kInvalid;
	*resp = g_state.mp_resp;
	code = place_buffer(ctx->cmd_fd, g_state.mp_bytes, JVQY_MP_BUFFER_BYTES, &resp->mmap_offset);
	if (code != 0)
		return code;
	// A non-zero scripted offset replaces the placed one. It is also the offset that
	// jvqy_mp_get_data later rewrites.
	if (g_state.mp_resp.mmap_offset != 0)
		resp->mmap_offset = g_state.mp_resp.mmap_offset;
	g_state.mp_fd = ctx->cmd_fd;
	g_state.mp_offset = resp->mmap_offset;
	return 0;
}

int jvqy_mp_get_data(ibv_context *ctx, int arg)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_MP_GET_DATA, &arg, sizeof(arg));
	if (code != 0)
		return code;
	if (ctx == nullptr)
		return kFault;
	// Needs a live MP capture made on this same cmd_fd. arg is only recorded.
	if (g_state.mp_fd != ctx->cmd_fd || g_state.mp_fd < 0)
		return kInvalid;
	return write_content(ctx->cmd_fd, g_state.mp_bytes, JVQY_MP_BUFFER_BYTES, g_state.mp_offset);
}

int jvqy_mp_capture_clear(ibv_context *ctx, jvqy_mp_gqps *gqps)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_MP_CAPTURE_CLEAR, gqps, sizeof(*gqps));
	if (code != 0)
		return code;
	if (ctx == nullptr || gqps == nullptr)
		return kFault;
	// A num of 0 is accepted; only counts above JVQY_MP_MAX_QPN fail.
	return gqps->num > JVQY_MP_MAX_QPN ? kInvalid : 0;
}

int jvqy_get_log_trace_switch(ibv_context *ctx, uint32_t *on)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_GET_LOG_TRACE, on, sizeof(*on));
	if (code != 0)
		return code;
	if (ctx == nullptr || on == nullptr)
		return kFault;
	*on = g_state.log_switch;
	return 0;
}

int jvqy_set_log_trace_switch(ibv_context *ctx, uint8_t on)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_SET_LOG_TRACE, &on, sizeof(on));
	if (code != 0)
		return code;
	if (ctx == nullptr)
		return kFault;
	// Only 0 and 1 are accepted; the stored value is what the get call and
	// jrdma_test_log_trace_switch read back.
	if (on > 1)
		return kInvalid;
	g_state.log_switch = on;
	return 0;
}

int jvqy_get_active_vhca_gqps(ibv_context *ctx, jvqy_active_vhca_gqps *gqps)
{
	std::lock_guard<std::mutex> guard(g_lock);
	int code = enter(JRDMA_OP_ACTIVE_VHCA_GQPS, gqps, sizeof(*gqps));
	if (code != 0)
		return code;
	if (ctx == nullptr || gqps == nullptr)
		return kFault;
	// A per-device answer, looked up by the device name, wins over the default; a context without
	// a device always gets the default.
	const auto it = ctx->device != nullptr ? g_state.device_gqps.find(ctx->device->name) : g_state.device_gqps.end();
	*gqps = it != g_state.device_gqps.end() ? it->second : g_state.gqps;
	return 0;
}

// ---- test control ----

void jrdma_test_reset(void)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Resets every field, including capturing, mp_fd and the counts. Memory files already grown
	// keep their size.
	g_state = State{};
}

void jrdma_test_set_result(enum jrdma_op op, int code)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Operations outside the enum are ignored.
	if (op < JRDMA_OP_COUNT)
		g_state.ops[op].code = code;
}

void jrdma_test_queue_result(enum jrdma_op op, int code)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (op < JRDMA_OP_COUNT)
		g_state.ops[op].queued.push_back(code);
}

unsigned jrdma_test_call_count(enum jrdma_op op)
{
	std::lock_guard<std::mutex> guard(g_lock);
	return op < JRDMA_OP_COUNT ? g_state.ops[op].calls : 0;
}

size_t jrdma_test_last_request(enum jrdma_op op, void *out, size_t len)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (op >= JRDMA_OP_COUNT || out == nullptr)
		return 0;
	const auto &req = g_state.ops[op].last_request;
	// Copies the shorter of len and the record; 0 when nothing was recorded.
	const size_t n = std::min(len, req.size());
	if (n > 0)
		std::memcpy(out, req.data(), n);
	return n;
}

size_t jrdma_test_free_kinds(uint8_t *out, size_t max)
{
	std::lock_guard<std::mutex> guard(g_lock);
	const auto &kinds = g_state.free_kinds;
	if (out != nullptr && max > 0)
		std::copy_n(kinds.begin(), std::min(max, kinds.size()), out);
	// Returns the full count even when it exceeds max, so callers can detect a cut copy.
	return kinds.size();
}

void jrdma_test_set_hmc_context(const void *bytes, size_t len)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// The context is zeroed first, so shorter bytes leave the tail zero and longer bytes are cut
	// to the array size.
	g_state.hmc.fill(0);
	if (bytes != nullptr)
		std::memcpy(g_state.hmc.data(), bytes, std::min(len, g_state.hmc.size()));
}

void jrdma_test_set_cc_basic_info(const struct jvqy_cc_basic_info *info)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// A null pointer restores the zeroed record.
	g_state.cc = info != nullptr ? *info : jvqy_cc_basic_info{};
}

void jrdma_test_set_object_data(const void *bytes, size_t len, const struct jvqy_object_data_resp *fields)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// A null pointer gives no bytes; data_len then answers 0 unless fields sets it.
	g_state.object_bytes = bytes_of(bytes, len);
	g_state.object_fields = fields != nullptr ? *fields : jvqy_object_data_resp{};
}

void jrdma_test_set_register(uint64_t addr, uint32_t value)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Setting the same address again replaces its value.
	g_state.registers[addr] = value;
}

void jrdma_test_set_health_values_read(int mode, int count)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Modes outside 0..2 are ignored.
	if (mode >= 0 && mode < 3)
		g_state.values_read[mode] = count;
}

void jrdma_test_set_health_ext(const struct health_ext_entry *entries, size_t n)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// A null list gives an empty range, and so no entries.
	g_state.ext.assign(entries, entries == nullptr ? entries : entries + n);
}

void jrdma_test_set_smmu_events(const uint16_t *ids, size_t n)
{
	std::lock_guard<std::mutex> guard(g_lock);
	g_state.smmu.assign(ids, ids == nullptr ? ids : ids + n);
}

void jrdma_test_set_health_ext_count(int mode, int count)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (mode >= 0 && mode < 3)
		g_state.ext_count[mode] = count;
}

void jrdma_test_set_capture_node(int node, const void *bytes, size_t len)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Only nodes 0 and 1 exist; other numbers are ignored.
	if (node < 0 || node > 1)
		return;
	g_state.node_bytes[node] = bytes_of(bytes, len);
}

void jrdma_test_set_capture_offset(int node, int64_t offset)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (node >= 0 && node <= 1)
		g_state.node_offset_override[node] = offset;
}

void jrdma_test_set_mp_capture(const struct jvqy_mp_capture_resp *resp, const void *bytes, size_t len)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// A zero mmap_offset in resp lets jvqy_mp_capture answer the offset it placed.
	g_state.mp_resp = resp != nullptr ? *resp : jvqy_mp_capture_resp{};
	g_state.mp_bytes = bytes_of(bytes, len);
}

void jrdma_test_set_log_trace_switch(uint32_t on)
{
	std::lock_guard<std::mutex> guard(g_lock);
	// Unlike jvqy_set_log_trace_switch, any value is stored here.
	g_state.log_switch = on;
}

uint32_t jrdma_test_log_trace_switch(void)
{
	std::lock_guard<std::mutex> guard(g_lock);
	return g_state.log_switch;
}

void jrdma_test_set_active_vhca_gqps(const struct jvqy_active_vhca_gqps *gqps)
{
	std::lock_guard<std::mutex> guard(g_lock);
	g_state.gqps = gqps != nullptr ? *gqps : jvqy_active_vhca_gqps{};
}

void jrdma_test_set_device_vhca_gqps(const char *device, const struct jvqy_active_vhca_gqps *gqps)
{
	std::lock_guard<std::mutex> guard(g_lock);
	if (device == nullptr)
		return;
	// A null answer removes the device's entry, so it falls back to the default answer.
	if (gqps != nullptr)
		g_state.device_gqps[device] = *gqps;
	else
		g_state.device_gqps.erase(device);
}

} // extern "C"
