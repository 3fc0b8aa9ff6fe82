// The congestion-control and traffic counters: one provider call, then one
// line per counter in the engine team's reading order, which is not the
// record's stored order.
#include "qyrdma.h"

#include <jrdma/jrdma.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Fetches one jvqy_cc_basic_info record from the device and prints thirty of its counters, one per
// line. kCcLines holds each counter's name, byte offset, width and print base. print_cc_basic_info
// walks that table rather than the record, and counter_value reads each field at its width.
// kResultProviderFailed is the exit code when the provider call fails.
constexpr int kResultProviderFailed = 2;

// One printed counter: where it lies in the record, how wide it is, and whether it prints in hex.
struct cc_line {
	const char *name;
	size_t offset;
	size_t size; // 1, 2, 4 or 8 bytes
	bool hex;
};

// Takes the name, offset and width from the field itself, so a change to a field's type in the
// record carries into the table.
#define CC_LINE(field, hex) {#field, offsetof(jvqy_cc_basic_info, field), sizeof(jvqy_cc_basic_info::field), hex}

const cc_line kCcLines[] = {
	CC_LINE(active_gqp_cnt, false),
	CC_LINE(active_vhca_sq_cnt, false),
	CC_LINE(active_vhca_read_cnt, false),
	CC_LINE(active_vhca_ack_cnt, false),
	CC_LINE(active_qp_sq_cur_cnt, false),
	CC_LINE(active_qp_rq_cur_cnt, false),
	CC_LINE(task_prefetch_recv_com_cnt, false),
	CC_LINE(flight_pkt_cnt, false),
	CC_LINE(tx_pkt_cnt, false),
	CC_LINE(rx_pkt_cnt, false),
	CC_LINE(retry_timeout_cnt, false),
	CC_LINE(retry_read_cnt, false),
	CC_LINE(retry_rnr_cnt, false),
	CC_LINE(retry_nak_cnt, false),
	CC_LINE(drop_read_msg_cnt, false),
	CC_LINE(rx_pkt_ecn_cnt, false),
	CC_LINE(tx_pkt_cnp_cnt, false),
	CC_LINE(rx_pkt_cnp_cnt, false),
	CC_LINE(tx_pkt_rtt_t1_cnt, false),
	CC_LINE(rx_pkt_rtt_t2_cnt, false),
	CC_LINE(tx_pkt_rtt_t4_cnt, false),
	CC_LINE(rx_pkt_rtt_t5_cnt, false),
	CC_LINE(limit_tx_sq_cnt, false),
	CC_LINE(limit_tx_read_cnt, false),
	CC_LINE(limit_tx_ack_cnt, false),
	CC_LINE(backpres_tx_pfc_flg_pyh0_3, true),
	CC_LINE(backpres_tx_pfc_flg_pyh4_7, true),
	CC_LINE(backpres_tx_cnt, false),
	CC_LINE(backpres_rx_pfc_cnt, false),
	CC_LINE(backpres_rx_cnt, false),
};

#undef CC_LINE

unsigned long long counter_value(const jvqy_cc_basic_info *info, const cc_line &line)
{
	// Reads through memcpy at the byte offset, so an unaligned field needs no aligned load; the
	// value keeps host byte order.
	const auto *p = reinterpret_cast<const uint8_t *>(info) + line.offset;
	switch (line.size) {
	case 1:
		return *p;
	case 2: {
		uint16_t v;
		std::memcpy(&v, p, sizeof(v));
		return v;
	}
	case 4: {
		uint32_t v;
		std::memcpy(&v, p, sizeof(v));
		return v;
	}
	// Width 8, and any width other than 1, 2 or 4, reads eight bytes.
	default: {
		uint64_t v;
		std::memcpy(&v, p, sizeof(v));
		return v;
	}
	}
}

} // namespace

void print_cc_basic_info(const jvqy_cc_basic_info *info)
{
	for (const cc_line &line : kCcLines) {
		const unsigned long long v = counter_value(info, line);
		// Only the two PFC flag words print in hex; the rest print in decimal.
		if (line.hex)
			std::printf("%s: 0x%llx\n", line.name, v);
		else
			std::printf("%s: %llu\n", line.name, v);
	}
}

int cmd_get_cc_basic_info(rdma_cmd_ctx *ctx)
{
	// Needs the device name as the third word; any further words are ignored.
	if (ctx->argc < 3) {
		std::fputs("ERROR -Check your cmd, Is qyrdma cc_basic_info <rdma_devname> used?\n", stderr);
		return RDMA_RESULT_BAD_COMMAND;
	}
	return rdma_open_device_by_name(ctx, [](ibv_context *dev) {
		jvqy_cc_basic_info info{};
		const int ret = jvqy_get_cc_basic_info(dev, &info);
		if (ret != 0) {
			std::fprintf(stderr, "ret=%d, jvqy_get_cc_basic_info failed!\n", ret);
			return kResultProviderFailed;
		}
		print_cc_basic_info(&info);
		return 0;
	});
}
