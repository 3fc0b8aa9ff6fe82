// The register health check command: four provider calls (RX, TX with its
// extra list, CQP, SMMU events), each block's rules run on the values it
// returned. Reports never change the result; only the command line, the
// device, memory and the provider calls do.
#include "health_check.h"

#include "qyrdma.h"

#include <jrdma/jrdma.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Runs the health check. For each of the RX, TX and CQP blocks, the provider fills one value per
// register address, then that block's rule list compares or prints fields of those values; the
// SMMU pass instead returns a list of event ids. run_block owns the buffers and the provider call.
// hc_block wraps the values with their address list so that rules look values up by address, and
// run_rule interprets one hc_rule. Blocks run in the order RX, TX, CQP, SMMU, and the first
// allocation or provider failure stops the rest.
constexpr uint16_t kExtEntries = JVQY_HEALTH_EXT_BYTES / sizeof(health_ext_entry);
constexpr uint16_t kSmmuIds = JVQY_HEALTH_SMMU_BYTES / sizeof(uint16_t);
// Returned when a lookup fails; after field_of it reads as every bit of the field set, so a
// missing register compares as 0xFFFFFFFF or its field part.
constexpr uint32_t kNotFound = 0xFFFFFFFFu;

uint32_t field_of(uint32_t v, unsigned hi, unsigned lo)
{
	// Takes bits hi down to lo inclusive: hi 7, lo 4 on 0xAB gives 0xA. A width of 32 uses the
	// full mask, because shifting 1 by 32 is undefined.
	const unsigned width = hi - lo + 1;
	const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
	return (v >> lo) & mask;
}

void print_section(const hc_rule &r)
{
	// value and value2 are dash counts here: 3, "RX", 2 prints ---RX--.
	const std::string line =
		std::string(r.value, '-') + r.name + std::string(r.value2, '-');
	std::printf("%s\n", line.c_str());
}

void print_compare_line(const char *name, const hc_ref &r, uint32_t expected, uint32_t actual)
{
	std::printf("%s:[0x%llx][%u:%u]:Expectation val=0x%08x, Actual val=0x%08x.compare err\n", name,
		    static_cast<unsigned long long>(r.addr), r.hi, r.lo, expected, actual);
}

void run_rule(const hc_block &b, const hc_rule &r)
{
	switch (r.kind) {
	case HC_KIND_SECTION:
		print_section(r);
		break;
	case HC_KIND_BLANK_LINE:
		std::putchar('\n');
		break;
	case HC_KIND_VALUE: {
		const uint32_t v = b.f(r.a);
		std::printf("%s:%s:[0x%llx][31:0]: val = 0x%08x[0d%u].\n", r.text1, r.name,
			    static_cast<unsigned long long>(r.a.addr), v, v);
		break;
	}
	case HC_KIND_FIELD: {
		const uint32_t v = b.f(r.a);
		if (v != r.value)
			print_compare_line(r.name, r.a, r.value, v);
		break;
	}
	case HC_KIND_PAIR: {
		const uint32_t v1 = b.f(r.a);
		const uint32_t v2 = b.f(r.b);
		if (v1 != v2)
			print_compare_line(r.name, r.a, v2, v1);
		break;
	}
	case HC_KIND_PAIR_BLOCK: {
		const uint32_t v1 = b.f(r.a);
		const uint32_t v2 = b.f(r.b);
		if (v1 == v2)
			break;
		// The two value texts end without a line break, as the engine team's
		// reports always did.
		std::printf("%s compare err, reg1!=reg2\n", r.name);
		std::printf("reg1:[0x%llx][%d:%d]: val = 0x%08x.", static_cast<unsigned long long>(r.a.addr), r.a.hi,
			    r.a.lo, v1);
		std::printf("reg2:[0x%llx][%d:%d]: val = 0x%08x.", static_cast<unsigned long long>(r.b.addr), r.b.hi,
			    r.b.lo, v2);
		break;
	}
	case HC_KIND_PAIR_LINES: {
		const uint32_t v1 = b.f(r.a);
		const uint32_t v2 = b.f(r.b);
		if (v1 == v2)
			break;
		std::printf("reg1:%s:[%s][%u:%u]: val = 0x%08x.\n", r.name, r.text1, r.a.hi, r.a.lo, v1);
		std::printf("reg2:%s:[%s][%u:%u]: val = 0x%08x.\n", r.name, r.text2, r.b.hi, r.b.lo, v2);
		std::puts("reg1 != reg2, compare err");
		break;
	}
	case HC_KIND_STATE: {
		const uint32_t v = b.f(r.a);
		// text1 is a format string whose argument is the value; it prints only when the field
		// equals value.
		if (v == r.value)
			std::printf(r.text1, v);
		break;
	}
	case HC_KIND_CUSTOM:
		r.custom(b);
		break;
	}
}

struct block_step {
	const std::span<const uint64_t> &regs;
	uint8_t mode;
	// Receives the values, the extra list and its clamped count; the RX and CQP steps wrap
	// functions that take only the values.
	void (*rules)(const uint32_t *values, const health_ext_entry *ext, uint16_t ext_count);
};

const block_step kRxStep{kRxHealthRegs, JVQY_HEALTH_MODE_REGS,
			 [](const uint32_t *values, const health_ext_entry *, uint16_t) {
				 print_compare_reg_unwork_rx_health_check(values);
			 }};
const block_step kTxStep{kTxHealthRegs, JVQY_HEALTH_MODE_REGS_EXT, print_compare_reg_unwork_tx_health_check};
const block_step kCqpStep{kCqpHealthRegs, JVQY_HEALTH_MODE_REGS,
			  [](const uint32_t *values, const health_ext_entry *, uint16_t) {
				  print_compare_reg_unwork_cqp_health_check(values);
			  }};

// One register block: buffers, the provider call, the rules, the count
// check. Returns 0, -1 for memory, or the provider's code.
int run_block(ibv_context *dev, const block_step &step)
{
	const auto count = static_cast<uint16_t>(step.regs.size());
	const bool with_ext = step.mode == JVQY_HEALTH_MODE_REGS_EXT;
	std::unique_ptr<health_ext_entry[]> ext;
	if (with_ext) {
		ext.reset(new (std::nothrow) health_ext_entry[kExtEntries]());
		if (!ext)
			return RDMA_RESULT_BAD_COMMAND;
	}
	// Cleared, so that registers the provider leaves out read as 0.
	std::unique_ptr<uint32_t[]> values(new (std::nothrow) uint32_t[count]());
	if (!values)
		return RDMA_RESULT_BAD_COMMAND;

	jvqy_health_check_req req{};
	jvqy_health_check_resp resp{};
	req.reg_addrs = step.regs.data();
	req.values = values.get();
	req.ext_buf = ext.get();
	req.reg_num = count;
	req.mode = step.mode;
	const int ret = jvqy_rdma_health_check(dev, &req, &resp);
	if (ret != 0)
		return ret;

	// Only the TX step asks for the extra list; the provider's count is clamped to the buffer so
	// the rules never read past it.
	uint16_t ext_count = with_ext ? resp.ext_num : 0;
	if (ext_count > kExtEntries) {
		std::printf("Error: extra count %u above the %u entries of the buffer, only %u read\n", ext_count,
			    kExtEntries, kExtEntries);
		ext_count = kExtEntries;
	}
	step.rules(values.get(), ext.get(), ext_count);
	// A short count is reported after the rules, which have already seen zeros for the unread
	// registers, and it does not fail the run.
	if (resp.values_read != count) {
		std::printf("Error: count mismatch, expected %d, got %d\n", count, resp.values_read);
		std::puts("Please check dmesg [check_health_err] for more information");
	}
	return 0;
}

int run_smmu(ibv_context *dev)
{
	std::unique_ptr<uint16_t[]> ids(new (std::nothrow) uint16_t[kSmmuIds]());
	if (!ids)
		return RDMA_RESULT_BAD_COMMAND;
	jvqy_health_check_req req{};
	jvqy_health_check_resp resp{};
	req.ext_buf = ids.get();
	req.mode = JVQY_HEALTH_MODE_SMMU;
	const int ret = jvqy_rdma_health_check(dev, &req, &resp);
	if (ret != 0)
		return ret;
	std::puts("********************************************SMMU CHECK*************************************"
		  "*******************************");
	// Clamped the same way as the extra count, so the loop stays inside the id buffer.
	uint16_t n = resp.ext_num;
	if (n > kSmmuIds) {
		std::printf("Error: SMMU event count %u above the %u ids of the buffer, only %u read\n", n, kSmmuIds,
			    kSmmuIds);
		n = kSmmuIds;
	}
	for (uint16_t i = 0; i < n; ++i)
		std::printf("SMMU event{%d} err:\n", ids[i]);
	return 0;
}

} // namespace

uint32_t get_reg_value_by_addr(const uint64_t *reg_addrs, const uint32_t *values, uint64_t addr, uint16_t count)
{
	// A binary search, so reg_addrs must be sorted ascending with each value at the same index;
	// the signed bounds let count 0 end at once with high = -1.
	int32_t low = 0;
	int32_t high = static_cast<int32_t>(count) - 1;
	while (low <= high) {
		const int32_t mid = (low + high) >> 1;
		if (reg_addrs[mid] == addr)
			return values[mid];
		if (addr > reg_addrs[mid])
			low = mid + 1;
		else
			high = mid - 1;
	}
	std::printf("error: can not find reg value by addr:%llx\n", static_cast<unsigned long long>(addr));
	return kNotFound;
}

uint32_t get_reg_value_by_addr_ex(const health_ext_entry *list, uint64_t key, uint16_t count)
{
	// A linear search; the first entry with the key wins.
	for (uint16_t i = 0; i < count; ++i)
		if (list[i].key == key)
			return list[i].value;
	std::printf("error: can not find reg value ex by addr:%llx\n", static_cast<unsigned long long>(key));
	return kNotFound;
}

uint32_t hc_block::reg(uint64_t addr) const
{
	return get_reg_value_by_addr(addrs_.data(), values_, addr, static_cast<uint16_t>(addrs_.size()));
}

uint32_t hc_block::f(const hc_ref &r) const
{
	// Extra-list refs search ext_ with a zero count when there is no list, so each one misses and
	// yields kNotFound.
	const uint32_t v = r.ext ? get_reg_value_by_addr_ex(ext_, r.addr, ext_ != nullptr ? ext_count_ : 0)
				 : reg(r.addr);
	return field_of(v, r.hi, r.lo);
}

void hc_run_rules(const hc_block &b, std::span<const hc_rule> rules)
{
	// Placeholder rules run only when kHealthRealMap is set.
	for (const hc_rule &r : rules)
		if (kHealthRealMap || !r.placeholder)
			run_rule(b, r);
}

void hc_pair_report(const hc_block &b, const hc_ref &r1, const hc_ref &r2, const char *line1, const char *line2)
{
	const uint32_t v1 = b.f(r1);
	const uint32_t v2 = b.f(r2);
	// Prints nothing when the fields agree; otherwise line1 and line2 are formats that take one
	// value each.
	if (v1 == v2)
		return;
	std::puts("reg1 != reg2, compare err!");
	std::printf(line1, v1);
	std::printf(line2, v2);
}

void print_qpc_context(const hc_block &b)
{
	static const struct {
		const char *name;
		uint64_t addr;
	} kLines[] = {
		{"schedule_cnt++_cnt", 0x620660b240}, {"ack_cnt++_cnt", 0x620660b244},
		{"db_cnt++_cnt", 0x620660b3a0},       {"rtt_cnt-- _cnt", 0x620660b39c},
		{"sq_exit_cnt -- _cnt", 0x620660b254}, {"doorbell_cnt--_cnt", 0x620660b250},
	};
	// Each address is read through reg, so it must be in the block's sorted list; otherwise a
	// lookup error is printed and the line shows 0xffffffff.
	for (const auto &l : kLines)
		std::printf("%-40s 0x%llx[%2u:%2u]         0x%08x\n", l.name, static_cast<unsigned long long>(l.addr),
			    31u, 0u, b.reg(l.addr));
}

void print_compare_reg_unwork_rx_health_check(const uint32_t *values)
{
	std::puts("*******************************************RX HEALTH CHECK*********************************"
		  "*******************************");
	hc_run_rules(hc_block(kRxHealthRegs, values, nullptr, 0), kRxHealthRules);
}

void print_compare_reg_unwork_tx_health_check(const uint32_t *values, const health_ext_entry *ext, uint16_t ext_count)
{
	std::puts("*********************************************TX HEALTH*************************************"
		  "*******************************");
	hc_run_rules(hc_block(kTxHealthRegs, values, ext, ext_count), kTxHealthRules);
}

void print_compare_reg_unwork_cqp_health_check(const uint32_t *values)
{
	std::puts("********************************************CQP HEALTH*************************************"
		  "*******************************");
	hc_run_rules(hc_block(kCqpHealthRegs, values, nullptr, 0), kCqpHealthRules);
}

int cmd_rdma_health_check(rdma_cmd_ctx *ctx)
{
	// Any other word count prints the usage and fails before the device is opened.
	if (ctx->argc != 4) {
		std::printf("Usage: %s compare_reg <rdma_dev> <work/unwork>\n", ctx->argv[0]);
		return RDMA_RESULT_BAD_COMMAND;
	}
	// The mode word must be there; every run applies the same rules.
	return rdma_open_device_by_name(
		ctx,
		[](ibv_context *dev) {
			// Reports on made-up registers would read like real ones:
			// those rules are left out, and the run says so once.
			if (kHealthSkippedRules != 0)
				std::printf("Note: %zu of %zu rules skipped: their registers are placeholders; "
					    "rdma_tools/qyrdma/health_rules.inc must be given the real register map "
					    "for them\n",
					    kHealthSkippedRules, kHealthRuleCount);
			// The first nonzero result, from allocation or the provider, ends the run; SMMU runs
			// only after all three blocks succeed.
			for (const block_step *step : {&kRxStep, &kTxStep, &kCqpStep})
				if (const int ret = run_block(dev, *step); ret != 0)
					return ret;
			return run_smmu(dev);
		},
		kRdmaHealthOpen);
}
