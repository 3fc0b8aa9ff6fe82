// Builds the health check's tables from health_rules.inc and checks them
// while compiling: every map ascends strictly, and every rule that reads the
// value array names a register of its own map.
#include "health_check.h"

#include <cstdio>

#define KNOWN(addr) addr##ull
#define PLACEHOLDER(addr) addr##ull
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

#include "health_rules.inc"

template <size_t N>
consteval bool ascending(const uint64_t (&addrs)[N])
{
	for (size_t i = 1; i < N; ++i)
		if (addrs[i] <= addrs[i - 1])
			return false;
	return true;
}

template <size_t N>
consteval bool listed(const uint64_t (&addrs)[N], const hc_ref &r)
{
	if (r.ext || r.hi < r.lo || r.hi > 31)
		return r.ext && r.hi >= r.lo && r.hi <= 31;
	for (uint64_t a : addrs)
		if (a == r.addr)
			return true;
	return false;
}

template <size_t N, size_t M>
consteval bool rules_read_own_map(const uint64_t (&addrs)[N], const hc_rule (&rules)[M])
{
	for (const hc_rule &r : rules) {
		switch (r.kind) {
		case HC_KIND_PAIR:
		case HC_KIND_PAIR_BLOCK:
		case HC_KIND_PAIR_LINES:
			if (!listed(addrs, r.b))
				return false;
			[[fallthrough]];
		case HC_KIND_VALUE:
		case HC_KIND_FIELD:
		case HC_KIND_STATE:
			if (!listed(addrs, r.a))
				return false;
			break;
		default:
			break;
		}
	}
	return true;
}

static_assert(ascending(kRxRegAddrs) && ascending(kTxRegAddrs) && ascending(kCqpRegAddrs));
static_assert(rules_read_own_map(kRxRegAddrs, kRxRules));
static_assert(rules_read_own_map(kTxRegAddrs, kTxRules));
static_assert(rules_read_own_map(kCqpRegAddrs, kCqpRules));

} // namespace

const std::span<const uint64_t> kRxHealthRegs{kRxRegAddrs};
const std::span<const uint64_t> kTxHealthRegs{kTxRegAddrs};
const std::span<const uint64_t> kCqpHealthRegs{kCqpRegAddrs};
const std::span<const hc_rule> kRxHealthRules{kRxRules};
const std::span<const hc_rule> kTxHealthRules{kTxRules};
const std::span<const hc_rule> kCqpHealthRules{kCqpRules};
