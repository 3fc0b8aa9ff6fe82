// The register health check's rule engine and the types of its rule tables
// (health_rules.inc). A rule reads register fields through the two lookups:
// the bisection over the block's address table and the scan of the TX extra
// list; it prints a report only when it does not hold.
#ifndef RDMA_TOOLS_HEALTH_CHECK_H
#define RDMA_TOOLS_HEALTH_CHECK_H

#include <jrdma/jrdma.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Bits [hi:lo] of a register, read from the value array or, with ext, from
// the extra list under the key addr.
struct hc_ref {
	uint64_t addr;
	uint8_t hi;
	uint8_t lo;
	bool ext;
};

class hc_block;
using hc_custom_fn = void (*)(const hc_block &b);

enum hc_kind : uint8_t {
	HC_KIND_SECTION,     // header line: dashes, name, dashes
	HC_KIND_BLANK_LINE,  // the empty line that ends a section
	HC_KIND_VALUE,       // a register printed without a test
	HC_KIND_FIELD,       // a field must equal a constant; compare line
	HC_KIND_PAIR,        // two fields must be equal; compare line of the first
	HC_KIND_PAIR_BLOCK,  // two fields; a header and two value texts without line ends
	HC_KIND_PAIR_LINES,  // two fields; a value line each, then a closing line
	HC_KIND_STATE,       // a field must not hold a state value
	HC_KIND_CUSTOM,      // a rule with lines of its own
};

struct hc_rule {
	hc_kind kind;
	const char *name;
	hc_ref a;
	hc_ref b;
	uint32_t value;     // expected, forbidden, or the section's leading dashes
	uint32_t value2;    // the section's trailing dashes
	const char *text1;  // value label, first address text or state format
	const char *text2;  // second address text
	hc_custom_fn custom;
	bool placeholder;   // a field given only by name: register and bits made up
};

// A row of a block's register map: the address, and whether it is made up.
struct hc_map_row {
	uint64_t addr;
	bool placeholder;
};

uint32_t get_reg_value_by_addr(const uint64_t *reg_addrs, const uint32_t *values, uint64_t addr, uint16_t count);
uint32_t get_reg_value_by_addr_ex(const health_ext_entry *list, uint64_t key, uint16_t count);

// One block's values as the rules read them.
class hc_block {
public:
	hc_block(std::span<const uint64_t> addrs, const uint32_t *values, const health_ext_entry *ext, uint16_t ext_count)
		: addrs_(addrs), values_(values), ext_(ext), ext_count_(ext_count)
	{
	}
	// The whole register from the value array.
	uint32_t reg(uint64_t addr) const;
	// The field the reference names.
	uint32_t f(const hc_ref &r) const;

private:
	std::span<const uint64_t> addrs_;
	const uint32_t *values_;
	const health_ext_entry *ext_;
	uint16_t ext_count_;
};

// Runs a block's rules in order; rules on placeholder registers only in a
// build given the real register map.
void hc_run_rules(const hc_block &b, std::span<const hc_rule> rules);

// The two-field report of the TX rules with lines of their own.
void hc_pair_report(const hc_block &b, const hc_ref &r1, const hc_ref &r2, const char *line1, const char *line2);
// The six register lines printed after a failed QPC index rule.
void print_qpc_context(const hc_block &b);

// The register maps and rule lists (health_rules.inc). The ...Regs tables
// are what the provider is asked for: every row of the map in a build given
// the real map, else only the known rows (placeholder registers are never
// read: a read may clear a counter). The ...Map tables hold every row.
extern const bool kHealthRealMap;
extern const std::span<const uint64_t> kRxHealthRegs;
extern const std::span<const uint64_t> kTxHealthRegs;
extern const std::span<const uint64_t> kCqpHealthRegs;
extern const std::span<const hc_map_row> kRxHealthMap;
extern const std::span<const hc_map_row> kTxHealthMap;
extern const std::span<const hc_map_row> kCqpHealthMap;
extern const std::span<const hc_rule> kRxHealthRules;
extern const std::span<const hc_rule> kTxHealthRules;
extern const std::span<const hc_rule> kCqpHealthRules;
// Tested rules (value lines included) of the three lists, and how many of
// them the build skips.
extern const size_t kHealthRuleCount;
extern const size_t kHealthSkippedRules;

void print_compare_reg_unwork_rx_health_check(const uint32_t *values);
void print_compare_reg_unwork_tx_health_check(const uint32_t *values, const health_ext_entry *ext, uint16_t ext_count);
void print_compare_reg_unwork_cqp_health_check(const uint32_t *values);

#endif
