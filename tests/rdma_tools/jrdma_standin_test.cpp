// The provider stand-in itself: what it checks of its callers and the
// buffers it serves through the context's cmd_fd.
#include "rdma_test_support.h"

#include "rdma_common.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Each test gets its own device context. SetUp runs the base fixture's SetUp first, then lists
// devices and opens the first one listed. An ASSERT failing inside SetUp ends SetUp early, so ctx
// can still be nullptr when TearDown runs.
class JrdmaStandinTest : public rdma_test::RdmaToolTest {
protected:
	void SetUp() override
	{
		RdmaToolTest::SetUp();
		list = ibv_get_device_list(nullptr);
		ASSERT_NE(list, nullptr);
		ctx = ibv_open_device(list[0]);
		ASSERT_NE(ctx, nullptr);
	}
	void TearDown() override
	{
		// Teardown undoes SetUp in reverse order: the context is closed, then the list it came
		// from is freed, and only then does the base fixture tear down.
		ibv_close_device(ctx);
		ibv_free_device_list(list);
		RdmaToolTest::TearDown();
	}
	ibv_device **list = nullptr;
	ibv_context *ctx = nullptr;
};

TEST_F(JrdmaStandinTest, HealthCheckReadsRegistersInAscendingOrder)
{
	const uint64_t addrs[] = {0x6205400060, 0x6205400064, 0x63302005f0};
	uint32_t values[3] = {9, 9, 9};
	jrdma_test_set_register(0x6205400064, 0x1234);
	const health_ext_entry ext[] = {{0x10, 0xa, 0}, {0x20, 0xb, 0}};
	jrdma_test_set_health_ext(ext, 2);
	uint8_t ext_buf[JVQY_HEALTH_EXT_BYTES] = {};

	jvqy_health_check_req req{addrs, values, ext_buf, 3, JVQY_HEALTH_MODE_REGS_EXT, {}};
	jvqy_health_check_resp resp{};
	ASSERT_EQ(jvqy_rdma_health_check(ctx, &req, &resp), 0);
	EXPECT_EQ(values[0], 0u);
	EXPECT_EQ(values[1], 0x1234u);
	EXPECT_EQ(resp.values_read, 3);
	EXPECT_EQ(resp.ext_num, 2);
	EXPECT_EQ(std::memcmp(ext_buf, ext, sizeof(ext)), 0);

	// A scripted count replaces the real count in the answer. Here the REGS call below reports 2,
	// although three addresses are requested.
	jrdma_test_set_health_values_read(0, 2);
	req.mode = JVQY_HEALTH_MODE_REGS;
	ASSERT_EQ(jvqy_rdma_health_check(ctx, &req, &resp), 0);
	EXPECT_EQ(resp.values_read, 2);

	// Addresses must ascend. A pair given high before low is refused with EINVAL.
	const uint64_t unsorted[] = {0x20, 0x10};
	jvqy_health_check_req bad{unsorted, values, nullptr, 2, JVQY_HEALTH_MODE_REGS, {}};
	EXPECT_EQ(jvqy_rdma_health_check(ctx, &bad, &resp), EINVAL);

	// SMMU mode asks for no registers. The scripted event ids land in the ids buffer in order, and
	// 0xffff passes through unchanged. ext_num counts the events (2).
	const uint16_t events[] = {3, 0xffff};
	jrdma_test_set_smmu_events(events, 2);
	uint16_t ids[JVQY_HEALTH_SMMU_BYTES / 2] = {};
	jvqy_health_check_req smmu{nullptr, nullptr, ids, 0, JVQY_HEALTH_MODE_SMMU, {}};
	ASSERT_EQ(jvqy_rdma_health_check(ctx, &smmu, &resp), 0);
	EXPECT_EQ(resp.ext_num, 2);
	EXPECT_EQ(ids[1], 0xffff);
}

TEST_F(JrdmaStandinTest, BuffersAreServedThroughTheCommandDescriptor)
{
	const uint8_t data[] = {1, 2, 3, 4, 5};
	jvqy_object_data_resp fields{};
	fields.object_size = 64;
	jrdma_test_set_object_data(data, sizeof(data), &fields);
	jvqy_object_data_req req{};
	req.object_num = 1;
	jvqy_object_data_resp resp{};
	ASSERT_EQ(jvqy_get_object_data(ctx, &req, &resp), 0);
	EXPECT_EQ(resp.data_len, sizeof(data));
	EXPECT_EQ(resp.object_size, 64u);

	cap_cfg cfg{};
	// 2u << 20 is 2 MiB. The whole node1 mapping below uses this size, and its last byte is
	// checked.
	cfg.cap_size = 2u << 20;
	jvqy_cap_start_resp cap{};
	ASSERT_EQ(jvqy_cap_start(ctx, &cfg, &cap), 0);
	EXPECT_EQ(jvqy_cap_start(ctx, &cfg, &cap), EINVAL) << "a second start while capturing";
	EXPECT_NE(cap.node0_offset, cap.node1_offset);
	// The capture nodes lie at distinct offsets. Each is at least one 4096-byte page past the
	// object buffer's offset, so the two mappings do not start in the same page.
	EXPECT_GE(cap.node0_offset, resp.mmap_offset + 4096);

	// rdma::Mapping maps through the context's command descriptor at the offset the provider
	// answered. The mapped bytes must equal the ones scripted with jrdma_test_set_object_data.
	const rdma::Mapping obj(ctx, resp.mmap_offset, resp.data_len);
	ASSERT_TRUE(obj.ok());
	EXPECT_EQ(std::memcmp(obj.data(), data, sizeof(data)), 0);
	const rdma::Mapping node1(ctx, cap.node1_offset, cfg.cap_size);
	ASSERT_TRUE(node1.ok());
	EXPECT_EQ(node1.data()[cfg.cap_size - 1], 0);

	EXPECT_EQ(jvqy_cap_stop(ctx, 1), 0);
	EXPECT_EQ(jvqy_cap_stop(ctx, 1), EINVAL) << "stop without a capture";
	EXPECT_EQ(jvqy_cap_free(ctx, 6), EINVAL);
	uint8_t kinds[2];
	EXPECT_EQ(jrdma_test_free_kinds(kinds, 2), 1u);
}

// The scripted answer comes back from jvqy_mp_capture. After get_data, the buffer is mapped at the
// answered offset and holds the scripted bytes up to its last byte. Once the capture is freed,
// get_data has nothing to read and fails with EINVAL.
TEST_F(JrdmaStandinTest, MpCaptureRefreshesItsBuffer)
{
	std::vector<uint8_t> bytes(JVQY_MP_BUFFER_BYTES, 0x5a);
	jvqy_mp_capture_resp scripted{};
	scripted.code_type = 1;
	scripted.gqp_num = 1;
	scripted.gqp[0] = 7;
	jrdma_test_set_mp_capture(&scripted, bytes.data(), bytes.size());
	jvqy_mp_capture_req req{};
	req.use_l2d = 1;
	req.qpn[0] = 100;
	req.qpn_num = 1;
	jvqy_mp_capture_resp resp{};
	ASSERT_EQ(jvqy_mp_capture(ctx, &req, &resp), 0);
	EXPECT_EQ(resp.gqp[0], 7);
	EXPECT_EQ(jvqy_mp_get_data(ctx, 0), 0);
	const rdma::Mapping buf(ctx, resp.mmap_offset, JVQY_MP_BUFFER_BYTES);
	ASSERT_TRUE(buf.ok());
	EXPECT_EQ(buf.data()[JVQY_MP_BUFFER_BYTES - 1], 0x5a);
	jvqy_mp_gqps gqps{{7, 0, 0, 0}, 1, 0};
	EXPECT_EQ(jvqy_mp_capture_clear(ctx, &gqps), 0);
	EXPECT_EQ(jvqy_cap_free(ctx, JVQY_FREE_MP_CAPTURE), 0);
	EXPECT_EQ(jvqy_mp_get_data(ctx, 0), EINVAL) << "no capture after the free";
}

TEST_F(JrdmaStandinTest, ScriptedCodesAndLogSwitch)
{
	// A queued result is used by exactly one call. The first set returns 95 and the second returns
	// 0. Value 2 is out of range and gives EINVAL. Afterwards get reads back the 1 that was
	// stored. The call count includes all three sets, failed ones too.
	jrdma_test_queue_result(JRDMA_OP_SET_LOG_TRACE, 95);
	EXPECT_EQ(jvqy_set_log_trace_switch(ctx, 1), 95);
	EXPECT_EQ(jvqy_set_log_trace_switch(ctx, 1), 0);
	EXPECT_EQ(jvqy_set_log_trace_switch(ctx, 2), EINVAL);
	uint32_t on = 2;
	EXPECT_EQ(jvqy_get_log_trace_switch(ctx, &on), 0);
	EXPECT_EQ(on, 1u);
	EXPECT_EQ(jrdma_test_call_count(JRDMA_OP_SET_LOG_TRACE), 3u);

	jvqy_hmc_query_req req{8, 1};
	uint8_t buf[JVQY_HMC_CONTEXT_BYTES];
	EXPECT_EQ(jvqy_rdma_hmc_query(ctx, &req, buf), EINVAL);
	jvqy_hmc_query_req last{};
	EXPECT_EQ(jrdma_test_last_request(JRDMA_OP_HMC_QUERY, &last, sizeof(last)), sizeof(last));
	EXPECT_EQ(last.type, 8u);
}

} // namespace
