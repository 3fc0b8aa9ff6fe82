// The address-space readers: the provider copies entries of one object into
// a buffer that the tool maps, prints (a raw dump or a decoded view) and
// hands back with free kind 5 on every path that reached the provider.
#include "qyrdma.h"

#include "rdma_common.h"

#include <jrdma/jrdma.h>

#include <strings.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Turns a command line into an object request, lets the provider fill a buffer for it, maps that
// buffer and prints it. get_addr_space_info checks the words and builds the jvqy_object_data_req.
// read_object calls the provider, maps the answer and prints the summary, then the objects_help
// row for the object id picks the printer that decodes the mapped bytes. Both commands share this
// path through a reader_kind, which holds what differs between them: the word positions, the name
// map, the error text and the exit code for a failed mapping. The constants below are exit codes:
// 7 and 6 when the queue or table buffer cannot be mapped, and EIO when a printer rejects the
// answer.
constexpr int kQueueMapFailed = 7;
constexpr int kTableMapFailed = 6;
constexpr int kBadAnswer = EIO;
// Limits the user's object number, which is stored in the request's eight-bit object_num field.
constexpr uint32_t kMaxObjectNum = 255;
// Bytes shown per dump line, and the size of one completion entry the CQ printer decodes.
constexpr size_t kLineBytes = 64;

using object_bytes = std::span<const uint8_t>;
// A printer returns false when the provider's answer cannot be shown.
using object_printer = bool (*)(const jvqy_object_data_resp &resp, object_bytes data);

// Maps an object_type word to the object id the provider takes; each map ends with a row whose
// name is null, which stops the search.
struct object_map_row {
	const char *name;
	uint8_t id;
};

const object_map_row queue_object_map[] = {
	{"TX_WINDOW", 5}, {"SQ", 11}, {"RQ", 13}, {"RQ_DOORBELL_SHADOW", 14}, {"SRQP", 15},
	{"SRQ", 16}, {"SRQ_DOORBELL_SHADOW", 17}, {"CQ", 18}, {"CQ_DOORBELL_SHADOW", 19}, {"CEQ", 20},
	{nullptr, 0},
};

const object_map_row table_object_map[] = {
	{"PBLE_MR", 0}, {"PBLE_QUEUE", 1}, {"AH", 3}, {"IRD", 4}, {"AEQ", 21}, {nullptr, 0},
};

bool jvqy_print_object_bitstream(const jvqy_object_data_resp &resp, object_bytes data);
bool jvqy_print_cq_object_data(const jvqy_object_data_resp &resp, object_bytes data);
bool jvqy_print_object_data_for_rq(const jvqy_object_data_resp &resp, object_bytes data);
bool jvqy_print_object_data_for_srq(const jvqy_object_data_resp &resp, object_bytes data);
bool jvqy_print_object_data_for_srqp(const jvqy_object_data_resp &resp, object_bytes data);
bool jvqy_print_object_data_for_srq_db(const jvqy_object_data_resp &resp, object_bytes data);

const char kTableUsage4[] = "qyrdma addr_space_table_info  <rdma_dev> <object_type> <object_entry_idx> <object_num> "
			    "(object num is optional, default 1)";
const char kQueueUsage6[] = "qyrdma addr_space_queue_info  <rdma_dev> <object_type> <queue_id> <object_entry_idx> "
			    "<object_num> (object num is optional, default 1)";
const char kQueueUsageCq[] = "qyrdma addr_space_queue_info  <rdma_dev> <object_type> <cqn>";

// One row per object id: the fewest command-line words, the usage, what the
// summary prints and which printer shows the entries. Empty rows are ids no
// map names.
struct object_help_row {
	int fewest_words;
	const char *usage;
	const char *data_type;
	const char *qp_type;
	bool cache_source;
	object_printer printer;
};

// Indexed directly by object id, so every id in either map must stay below 22 and own a filled
// row; ids 2, 6 to 10 and 12 appear in neither map.
const std::array<object_help_row, 22> objects_help = {{
	{5, kTableUsage4, "PBLE_MR", nullptr, true, jvqy_print_object_bitstream},
	{5, kTableUsage4, "PBLE_SQ/RQ/SRQP/SRQ/CQ/CEQ/AEQ", nullptr, true, jvqy_print_object_bitstream},
	{},
	{5, kTableUsage4, "AH", nullptr, true, jvqy_print_object_bitstream},
	{5, kTableUsage4, "IRD", nullptr, true, jvqy_print_object_bitstream},
	{6, kQueueUsage6, "TX_WINDOW", "QP", true, jvqy_print_object_bitstream},
	{}, {}, {}, {}, {},
	{6, kQueueUsage6, "SQ", "QP", false, jvqy_print_object_bitstream},
	{},
	{6, kQueueUsage6, "RQ", "QP", false, jvqy_print_object_data_for_rq},
	{5, "qyrdma addr_space_queue_info  <rdma_dev> <object_type> <qpn>", "RQ_DOORBELL_SHADOW", "QP", false,
	 jvqy_print_object_bitstream},
	{6, kQueueUsage6, "SRQP", "SRQ", false, jvqy_print_object_data_for_srqp},
	{6, kQueueUsage6, "SRQ", "SRQ", false, jvqy_print_object_data_for_srq},
	{5, "qyrdma addr_space_queue_info  <rdma_dev> <object_type> <srqn>", "SRQ_DOORBELL_SHADOW", "SRQ", false,
	 jvqy_print_object_data_for_srq_db},
	{5, kQueueUsageCq, "CQ", "CQ", false, jvqy_print_cq_object_data},
	{5, kQueueUsageCq, "CQ_DOORBELL_SHADOW", "CQ", false, jvqy_print_object_bitstream},
	{5, "qyrdma addr_space_queue_info  <rdma_dev> <object_type> <ceqn>", "CEQ", "CEQ", false,
	 jvqy_print_object_bitstream},
	{4, "qyrdma addr_space_table_info  <rdma_dev> <object_type>", "AEQ", nullptr, false,
	 jvqy_print_object_bitstream},
}};

// Texts for the provider's codes 100 to 109, in order: code 100 takes the first text, code 109 the
// last.
const char *const jvqy_error_texts[] = {
	"object id not support!",
	"requested dma memory exceeds 2M!",
	"DMA read request src_address is not 32-bit aligned!",
	"cache id verification failed!!",
	"entry idx verification failed!",
	"pble adressing only support object number 1!",
	"two level pble addressing is not supported!",
	"virtual addressing is not supported!",
	"entry idx and object number over limit!",
	"queue id verification failed!",
};

const char *jvqy_error_to_msg(int code)
{
	// Any other code, including an ordinary errno value, gives nullptr, so the caller prints no
	// message line for it.
	return code >= 100 && code <= 109 ? jvqy_error_texts[code - 100] : nullptr;
}

const char kRdmaDevLine[] = "  <rdma_dev>            Required: Rdma device name.";
const char kObjectTypeLine[] =
	"  <object_type>         Required: Read entry/memory space type, corresponding to object id.";
const char kEntryIdxLine[] = "  <object_entry_idx>    Optional: Read the index of the entry.";
const char kObjectNumLine[] = "  <object_num>          Optional: Read the number of entries. Default is 1. Max is 255.";
const char kVhcaLevelLine[] = "All the object_type are the VHCA device level.";

void print_addr_space_queue_info_usage(const char *prog)
{
	std::printf("Usage:%s addr_space_queue_info\n", prog);
	for (const char *line : {kRdmaDevLine, kObjectTypeLine,
				 "                        Objects:[TX_WINDOW|SQ|RQ|RQ_DOORBELL_SHADOW|SRQP|SRQ|"
				 "SRQ_DOORBELL_SHADOW|CQ|CQ_DOORBELL_SHADOW|CEQ].",
				 "  <queue_id>            Required: Waiting to read queue numbers, such as QPN and CQN.0 is "
				 "invalid queue id.",
				 kEntryIdxLine, kObjectNumLine,
				 "Example: qyrdma addr_space_queue_info  <rdma_dev> <object_type> <queue_id> "
				 "<object_entry_idx> <object_num>",
				 kVhcaLevelLine})
		std::puts(line);
}

void print_addr_space_table_info_usage(const char *prog)
{
	std::printf("Usage:%s addr_space_table_info\n", prog);
	for (const char *line : {kRdmaDevLine, kObjectTypeLine,
				 "                        Objects:[PBLE_MR|PBLE_QUEUE|AH|IRD|AEQ].", kEntryIdxLine,
				 kObjectNumLine,
				 "Example: qyrdma addr_space_table_info  <rdma_dev> <object_type> <object_entry_idx> "
				 "<object_num>",
				 kVhcaLevelLine})
		std::puts(line);
}

// strtoll with base 0 accepts decimal, 0x hex and leading-0 octal, so "0x10" gives 16. Only a
// negative result is refused: it prints why and returns 1, while success returns 0.
int check_input_param_range(const char *word, uint32_t *out)
{
	const long long v = std::strtoll(word, nullptr, 0);
	if (v < 0) {
		std::fprintf(stderr, "Error: %s cannot be negative. Input was: %lld\n", word, v);
		return 1;
	}
	*out = static_cast<uint32_t>(v);
	return 0;
}

int get_object_id_from_map(const char *word, const object_map_row *map, uint8_t *id)
{
	// Names compare without regard to case, so "cq" and "CQ" both give id 18; the first matching
	// row wins and an unknown word returns 1.
	for (const object_map_row *row = map; row->name != nullptr; ++row) {
		if (strcasecmp(row->name, word) == 0) {
			*id = row->id;
			return 0;
		}
	}
	return 1;
}

// ---- printers ----

bool jvqy_print_object_bitstream(const jvqy_object_data_resp &, object_bytes data)
{
	const size_t len = data.size();
	// Counts the whole lines, plus one more when the remainder has any of bits 2 to 5 set: 100
	// bytes give 1 + 1 = 2 lines, and 128 bytes give 2.
	const size_t lines = len / kLineBytes + ((len & 0x3c) != 0 ? 1 : 0);
	for (size_t k = 0; k < lines; ++k) {
		// A partial last line still shows sixteen words; those past the data
		// length show as zero rather than whatever follows in the mapping.
		uint8_t line[kLineBytes] = {};
		const size_t off = k * kLineBytes;
		std::memcpy(line, data.data() + off, std::min(kLineBytes, len - off));
		// The label counts 32-bit words, sixteen to a line, so the second line is labelled
		// 0x00000010.
		std::printf("0x%08x: ", static_cast<unsigned>(16 * k));
		rdma::print_512bit_groups(stdout, line);
		std::putchar('\n');
	}
	return true;
}

// Takes width bits starting at bit lo; every call in this file uses a width below 64, which the
// shift needs.
unsigned long long bits(uint64_t v, unsigned lo, unsigned width)
{
	return (v >> lo) & ((uint64_t{1} << width) - 1);
}

bool jvqy_print_cq_object_data(const jvqy_object_data_resp &resp, object_bytes data)
{
	jvqy_print_object_bitstream(resp, data);
	// After the raw dump, decodes only whole 64-byte entries, so a trailing partial entry appears
	// only in the dump. The fields come from the first and the third 8-byte words.
	for (size_t off = 0; off + kLineBytes <= data.size(); off += kLineBytes) {
		const uint64_t q0 = rdma::le64(data.data() + off);
		const uint64_t q2 = rdma::le64(data.data() + off + 16);
		std::printf("OP:0x%llx, WQ_Desc_Index:0x%llx, Error:0x%llx, Major_Error_Code:0x%llx, "
			    "Minor_Error_Code:0x%llx, CQE_Valid:0x%llx, SQ:0x%llx, CQE_Type:0x%llx, QP_ID:0x%llx\n",
			    bits(q0, 58, 6), bits(q0, 40, 18), bits(q0, 39, 1), bits(q0, 23, 16), bits(q0, 7, 16),
			    bits(q0, 5, 1), bits(q0, 4, 1), bits(q0, 0, 2), bits(q2, 44, 20));
	}
	return true;
}

// The work-queue elements of an RQ or SRQ buffer: the element header from
// its first 16 bytes, then one scatter-gather entry per 16 bytes.
template <typename Header, typename Entry>
bool print_wqes(const jvqy_object_data_resp &resp, object_bytes data, Header header, Entry entry)
{
	// object_size is the element size the provider reports; a zero would divide by zero below.
	const uint32_t size = resp.object_size;
	if (size == 0) {
		std::fputs("Error: object_size cannot be 0.\n", stderr);
		return false;
	}
	// Elements are counted by the full size, placed at a stride rounded down to 8 bytes, and hold
	// entries up to the size rounded down to 16. For size 64: the stride is 64 and entries sit at
	// offsets 16, 32 and 48, three per element.
	const size_t count = data.size() / size;
	const size_t stride = size & ~7u;
	const size_t entries_end = 16u * (size / 16);
	for (size_t k = 0; k < count; ++k) {
		const size_t start = k * stride;
		// Each element must hold its 16-byte header and all its entries inside the data. The first
		// element that does not stops the print with false, which read_object turns into EIO; the
		// earlier elements are already printed.
		if (start + std::max<size_t>(16, entries_end) > data.size()) {
			std::fprintf(stderr, "Error: element %zu passes the data length 0x%zx.\n", k, data.size());
			return false;
		}
		const uint8_t *e = data.data() + start;
		header(static_cast<unsigned>(k), e);
		for (size_t off = 16; off < entries_end; off += 16)
			entry(rdma::le64(e + off), rdma::le64(e + off + 8));
		std::putchar('\n');
	}
	return true;
}

bool jvqy_print_object_data_for_rq(const jvqy_object_data_resp &resp, object_bytes data)
{
	return print_wqes(
		resp, data,
		[](unsigned k, const uint8_t *e) {
			const uint64_t q0 = rdma::le64(e);
			const uint64_t q1 = rdma::le64(e + 8);
			std::printf("RQ WQE %u:\n", k);
			std::printf("  Valid SGE Num: 0x%llx\n", bits(q0, 32, 8));
			std::printf("  Signature: 0x%llx\n", bits(q0, 16, 16));
			std::printf("  WQE Valid: %llu\n", bits(q1, 63, 1));
		},
		[](uint64_t a, uint64_t b) {
			std::printf("  Tagged Offset: 0x%llx\n", static_cast<unsigned long long>(a));
			std::printf("  Fragment Length: %llu bytes\n", bits(b, 32, 31));
			std::printf("  L_key: 0x%llx\n", bits(b, 0, 32));
		});
}

bool jvqy_print_object_data_for_srq(const jvqy_object_data_resp &resp, object_bytes data)
{
	return print_wqes(
		resp, data,
		[](unsigned k, const uint8_t *e) {
			const uint64_t q0 = rdma::le64(e);
			std::printf("SRQ WQE %u:\n", k);
			std::printf("  Valid SGE Num: 0x%llx\n", bits(q0, 32, 8));
			std::printf("  Signature: 0x%llx\n", bits(q0, 16, 16));
			std::printf("  Next WQE Index: 0x%llx\n", bits(q0, 0, 16));
			std::printf("  SRQn: 0x%llx\n", static_cast<unsigned long long>(rdma::le32(e + 12)));
		},
		[](uint64_t a, uint64_t b) {
			std::printf("    Tagged Offset: 0x%llx\n", static_cast<unsigned long long>(a));
			std::printf("    Start Padding: %llu\n", bits(b, 63, 1));
			std::printf("    Fragment Length: 0x%llx bytes\n", bits(b, 32, 31));
			std::printf("    L_key: 0x%llx\n", bits(b, 0, 32));
		});
}

bool jvqy_print_object_data_for_srqp(const jvqy_object_data_resp &resp, object_bytes data)
{
	// Rounds the provider's offset down to even because the index is a 16-bit little-endian value:
	// offset 0x7 reads bytes 6 and 7.
	const size_t off = resp.data_offset & ~1u;
	if (off + 2 > data.size()) {
		std::fprintf(stderr, "Error: data offset 0x%x passes the data length 0x%zx.\n", resp.data_offset,
			     data.size());
		return false;
	}
	std::printf("SRQ Index: 0x%04x\n", rdma::le16(data.data() + off));
	return true;
}

bool jvqy_print_object_data_for_srq_db(const jvqy_object_data_resp &, object_bytes data)
{
	// The shadow area is the 16-bit value at the start of the buffer.
	if (data.size() < 2) {
		std::fprintf(stderr, "Error: data offset 0x0 passes the data length 0x%zx.\n", data.size());
		return false;
	}
	std::printf("    SRQ SHADOW AREA: 0x%llx\n", static_cast<unsigned long long>(rdma::le16(data.data())));
	return true;
}

// ---- the two commands ----

struct reader_kind {
	bool queue;
	// The fewest words needed before the object type is known; the object's own row may ask for
	// more.
	int fewest_words;
	const object_map_row *map;
	const char *invalid_type;
	// The exit code returned when the provider's buffer cannot be mapped.
	int map_failed;
};

const reader_kind kQueueReader{
	true, 5, queue_object_map,
	"Error: Invalid object_type, should be one of "
	"[TX_WINDOW|SQ|RQ|RQ_DOORBELL_SHADOW|SRQP|SRQ|SRQ_DOORBELL_SHADOW|CQ|CQ_DOORBELL_SHADOW|CEQ]!\n",
	kQueueMapFailed};
const reader_kind kTableReader{false, 4, table_object_map,
			       "Error: Invalid object_type, should be one of [PBLE_MR|PBLE_QUEUE|AH|IRD|AEQ]!\n",
			       kTableMapFailed};

void print_reader_usage(const reader_kind &kind, const char *prog)
{
	if (kind.queue)
		print_addr_space_queue_info_usage(prog);
	else
		print_addr_space_table_info_usage(prog);
}

void print_summary(const reader_kind &kind, const object_help_row &row, const jvqy_object_data_req &req,
		   const jvqy_object_data_resp &resp)
{
	std::printf("******Read data type: %s******\n", row.data_type);
	std::printf("vHCA index: 0x%x\n", resp.vhca_idx);
	std::printf("Object id: 0x%x\n", req.object_id);
	if (kind.queue) {
		std::printf("qp type: %s\n", row.qp_type);
		std::printf("queue id: 0x%x\n", req.queue_id);
	}
	// Rows with cache_source set label src_id as a cache id, and the others as an indicate id.
	std::printf(row.cache_source ? "Source cache id: 0x%x\n" : "Source indicate id: 0x%x\n", resp.src_id);
	std::printf("Read data length: 0x%x\n", resp.data_len);
}

int read_object(ibv_context *dev, const reader_kind &kind, jvqy_object_data_req &req)
{
	const object_help_row &row = objects_help[req.object_id];
	jvqy_object_data_resp resp{};
	const int ret = jvqy_get_object_data(dev, &req, &resp);
	if (ret != 0) {
		// For EOPNOTSUPP the table reader skips the stderr line. Both readers still print the
		// provider's message for codes 100 to 109 and return the code itself.
		if (kind.queue || ret != EOPNOTSUPP)
			std::fprintf(stderr, "ret=%d, jvqy_get_object_data failed!\n", ret);
		if (const char *msg = jvqy_error_to_msg(ret))
			std::printf("jvqy_get_object_data failed, error code %d, msg: %s!\n", ret, msg);
		return ret;
	}
	// Maps data_len bytes at the offset the provider named. The span handed to the printer covers
	// only this mapping object, which goes out of scope when read_object returns.
	const rdma::Mapping map(dev, resp.mmap_offset, resp.data_len);
	if (!map.ok()) {
		std::fputs("Failed to mmap for get object data\n", stderr);
		return kind.map_failed;
	}
	print_summary(kind, row, req, resp);
	// A printer that cannot show the answer gives EIO; the summary is printed first in both cases.
	return row.printer(resp, object_bytes(map.data(), map.size())) ? 0 : kBadAnswer;
}

int get_addr_space_info(rdma_cmd_ctx *ctx, const reader_kind &kind)
{
	const int argc = ctx->argc;
	char **argv = ctx->argv;
	// This first check only makes sure argv[3], the object type, exists; object-specific word
	// counts are checked once the id is known.
	if (argc < kind.fewest_words) {
		print_reader_usage(kind, argv[0]);
		return RDMA_RESULT_BAD_COMMAND;
	}
	jvqy_object_data_req req{};
	if (get_object_id_from_map(argv[3], kind.map, &req.object_id) != 0) {
		std::fputs(kind.invalid_type, stderr);
		return RDMA_RESULT_BAD_COMMAND;
	}
	// Positions of queue id, entry index and number; the table reader has no
	// queue id.
	const int first = kind.queue ? 4 : 3;
	uint32_t object_num = 0;
	uint32_t *const dest[3] = {kind.queue ? &req.queue_id : nullptr, &req.object_entry_idx, &object_num};
	for (int i = 0; i < 3; ++i) {
		const int pos = first + i;
		if (dest[i] == nullptr || pos >= argc)
			continue;
		if (check_input_param_range(argv[pos], dest[i]) != 0)
			return RDMA_RESULT_BAD_COMMAND;
	}
	// Checked before narrowing to eight bits, so 256 is refused rather than becoming 0.
	if (object_num > kMaxObjectNum) {
		std::fprintf(stderr, "Error: %u is invaild. Out of range.\n", object_num);
		return RDMA_RESULT_BAD_COMMAND;
	}
	// An absent or zero number reads one entry.
	req.object_num = static_cast<uint8_t>(object_num == 0 ? 1 : object_num);
	const object_help_row &row = objects_help[req.object_id];
	// The object's row can ask for more words than the reader's minimum: CQ needs 5 for its cqn,
	// and TX_WINDOW needs 6.
	if (argc < row.fewest_words) {
		std::printf("Usage:%s\n", row.usage);
		return RDMA_RESULT_BAD_COMMAND;
	}
	// Refuses queue id 0, whether it was typed or the word was absent.
	if (kind.queue && req.queue_id == 0) {
		std::fputs("Error: Invalid queue_id!\n", stderr);
		print_reader_usage(kind, argv[0]);
		return RDMA_RESULT_BAD_COMMAND;
	}
	return rdma_open_device_by_name(ctx, [&](ibv_context *dev) {
		int result = read_object(dev, kind, req);
		// Runs after every read, failed or not, once the device is open; by then read_object's
		// mapping object has gone out of scope.
		const int freed = jvqy_cap_free(dev, JVQY_FREE_OBJECT_DATA);
		if (freed != 0) {
			// A buffer the provider could not release fails the run too.
			std::fprintf(stderr, "ret=%d, jvqy_cap_free failed!\n", freed);
			// A read error takes priority over a free error in the result.
			if (result == 0)
				result = freed;
		}
		return result;
	});
}

} // namespace

int cmd_get_addr_space_queue_info(rdma_cmd_ctx *ctx) { return get_addr_space_info(ctx, kQueueReader); }
int cmd_get_addr_space_table_info(rdma_cmd_ctx *ctx) { return get_addr_space_info(ctx, kTableReader); }
