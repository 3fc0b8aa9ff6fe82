// Builds the health check's tables from the rules file and checks them
// while compiling: every map ascends strictly, every rule that reads the
// value array names a register of its own map, and every rule on a known
// register reads only known rows (so a build without the real map can leave
// the placeholder rows out of the request).
//
// The rules file is health_rules.inc unless the build names another one that
// holds the engine's real register map (QY_RDMA_HEALTH_RULES_FILE, with
// QY_RDMA_HEALTH_REAL_MAP set); only then do the placeholder rows and rules
// run.
#include "health_check.h"

#include <array>
#include <cstdio>

#ifndef QY_RDMA_HEALTH_RULES_FILE
#define QY_RDMA_HEALTH_RULES_FILE "health_rules.inc"
#endif
#ifndef QY_RDMA_HEALTH_REAL_MAP
#define QY_RDMA_HEALTH_REAL_MAP 0
#endif

#define KNOWN(addr) hc_map_row{addr##ull, false}
#define PLACEHOLDER(addr) hc_map_row{addr##ull, true}
#define REG(addr, hi, lo) hc_ref{addr##ull, hi, lo, false}
#define EXT(key, hi, lo) hc_ref{key##ull, hi, lo, true}
#define HC_SECTION(name, before, after) \
	hc_rule{HC_KIND_SECTION, name, {}, {}, before, after, nullptr, nullptr, nullptr, false}
#define HC_BLANK_LINE() hc_rule{HC_KIND_BLANK_LINE, "", {}, {}, 0, 0, nullptr, nullptr, nullptr, false}
#define HC_VALUE(name, label, r) hc_rule{HC_KIND_VALUE, name, r, {}, 0, 0, label, nullptr, nullptr, false}
#define HC_FIELD(name, r, expect) hc_rule{HC_KIND_FIELD, name, r, {}, expect, 0, nullptr, nullptr, nullptr, false}
#define HC_PLACEHOLDER_FIELD(name, r, expect) \
	hc_rule{HC_KIND_FIELD, name, r, {}, expect, 0, nullptr, nullptr, nullptr, true}
#define HC_PAIR(name, r1, r2) hc_rule{HC_KIND_PAIR, name, r1, r2, 0, 0, nullptr, nullptr, nullptr, false}
#define HC_PAIR_BLOCK(name, r1, r2) hc_rule{HC_KIND_PAIR_BLOCK, name, r1, r2, 0, 0, nullptr, nullptr, nullptr, false}
#define HC_PAIR_LINES(name, r1, r2, text1, text2) \
	hc_rule{HC_KIND_PAIR_LINES, name, r1, r2, 0, 0, text1, text2, nullptr, false}
#define HC_STATE(name, r, forbidden, format) \
	hc_rule{HC_KIND_STATE, name, r, {}, forbidden, 0, format, nullptr, nullptr, false}
#define HC_CUSTOM(name, ...) hc_rule{HC_KIND_CUSTOM, name, {}, {}, 0, 0, nullptr, nullptr, __VA_ARGS__, false}

namespace {

#include QY_RDMA_HEALTH_RULES_FILE

constexpr bool kRealMap = QY_RDMA_HEALTH_REAL_MAP != 0;

template <size_t N>
consteval bool ascending(const hc_map_row (&rows)[N])
{
	for (size_t i = 1; i < N; ++i)
		if (rows[i].addr <= rows[i - 1].addr)
			return false;
	return true;
}

// The reference names a row of the map; with known_only, a known one.
template <size_t N>
consteval bool listed(const hc_map_row (&rows)[N], const hc_ref &r, bool known_only)
{
	if (r.ext || r.hi < r.lo || r.hi > 31)
		return r.ext && r.hi >= r.lo && r.hi <= 31;
	for (const hc_map_row &row : rows)
		if (row.addr == r.addr)
			return !(known_only && row.placeholder);
	return false;
}

template <size_t N, size_t M>
consteval bool rules_read_own_map(const hc_map_row (&rows)[N], const hc_rule (&rules)[M])
{
	for (const hc_rule &r : rules) {
		const bool known_only = !r.placeholder;
		switch (r.kind) {
		case HC_KIND_PAIR:
		case HC_KIND_PAIR_BLOCK:
		case HC_KIND_PAIR_LINES:
			if (!listed(rows, r.b, known_only))
				return false;
			[[fallthrough]];
		case HC_KIND_VALUE:
		case HC_KIND_FIELD:
		case HC_KIND_STATE:
			if (!listed(rows, r.a, known_only))
				return false;
			break;
		default:
			break;
		}
	}
	return true;
}

template <size_t N>
consteval size_t rows_requested(const hc_map_row (&rows)[N])
{
	size_t n = 0;
	for (const hc_map_row &row : rows)
		n += kRealMap || !row.placeholder ? 1 : 0;
	return n;
}

// The addresses the provider is asked for, in map order.
template <size_t K, size_t N>
consteval std::array<uint64_t, K> requested(const hc_map_row (&rows)[N])
{
	std::array<uint64_t, K> out{};
	size_t k = 0;
	for (const hc_map_row &row : rows)
		if (kRealMap || !row.placeholder)
			out[k++] = row.addr;
	return out;
}

// Rules that test or print something; with placeholders_only, those on
// placeholder registers.
template <size_t M>
consteval size_t rules_of(const hc_rule (&rules)[M], bool placeholders_only)
{
	size_t n = 0;
	for (const hc_rule &r : rules)
		if (r.kind != HC_KIND_SECTION && r.kind != HC_KIND_BLANK_LINE && (!placeholders_only || r.placeholder))
			++n;
	return n;
}

static_assert(ascending(kRxRegMap) && ascending(kTxRegMap) && ascending(kCqpRegMap));
static_assert(rules_read_own_map(kRxRegMap, kRxRules));
static_assert(rules_read_own_map(kTxRegMap, kTxRules));
static_assert(rules_read_own_map(kCqpRegMap, kCqpRules));

constexpr auto kRxRequested = requested<rows_requested(kRxRegMap)>(kRxRegMap);
constexpr auto kTxRequested = requested<rows_requested(kTxRegMap)>(kTxRegMap);
constexpr auto kCqpRequested = requested<rows_requested(kCqpRegMap)>(kCqpRegMap);

} // namespace

const bool kHealthRealMap = kRealMap;
const std::span<const uint64_t> kRxHealthRegs{kRxRequested};
const std::span<const uint64_t> kTxHealthRegs{kTxRequested};
const std::span<const uint64_t> kCqpHealthRegs{kCqpRequested};
const std::span<const hc_map_row> kRxHealthMap{kRxRegMap};
const std::span<const hc_map_row> kTxHealthMap{kTxRegMap};
const std::span<const hc_map_row> kCqpHealthMap{kCqpRegMap};
const std::span<const hc_rule> kRxHealthRules{kRxRules};
const std::span<const hc_rule> kTxHealthRules{kTxRules};
const std::span<const hc_rule> kCqpHealthRules{kCqpRules};
const size_t kHealthRuleCount = rules_of(kRxRules, false) + rules_of(kTxRules, false) + rules_of(kCqpRules, false);
const size_t kHealthSkippedRules =
	kRealMap ? 0 : rules_of(kRxRules, true) + rules_of(kTxRules, true) + rules_of(kCqpRules, true);
