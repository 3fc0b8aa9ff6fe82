// Scripts the provider stand-in and the verbs fake for a card program run as
// a program: preloaded into it, this library picks the scenario named by
// QY_RDMA_SCENARIO before main runs. With QY_RDMA_SCENARIO_REPORT set, it
// writes what the program handed to the provider and what it left open into
// that file when the program ends, for the test to compare.
//
// It also answers geteuid for the program, so that the root check of
// mp_data_cap behaves the same whoever runs the tests.
#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uid_t g_euid = 0;

const ibv_fake_device kCardDevice{"qydev0", 0x16c3, 1};

// The capture buffer: group 0 holds a record whose every field differs from
// its neighbours; the rest counts words.
void script_mp_capture()
{
	std::vector<uint8_t> b(JVQY_MP_BUFFER_BYTES);
	for (size_t i = 0; i < b.size() / 4; ++i) {
		const uint32_t v = i < 16 ? static_cast<uint32_t>(0x9e3779b9u * (i + 1)) : static_cast<uint32_t>(i);
		std::memcpy(&b[4 * i], &v, 4);
	}
	jvqy_mp_capture_resp resp{};
	resp.code_type = 1;
	resp.gqp_num = 2;
	resp.gqp[0] = 0x107;
	resp.gqp[1] = 0x109;
	jrdma_test_set_mp_capture(&resp, b.data(), b.size());
}

// A healthy card: one device of the card's vendor with the log trace switch
// on, an MP capture over two GQPs and one active GQP.
void card()
{
	ibv_fake_set_devices(&kCardDevice, 1);
	jrdma_test_set_log_trace_switch(1);
	script_mp_capture();
	jvqy_active_vhca_gqps gqps{};
	gqps.vhca_id = 3;
	gqps.gqp[0] = 5;
	gqps.gqp_num = 1;
	jrdma_test_set_active_vhca_gqps(&gqps);
}

// Every provider operation the card programs call answers 61 (ENODATA).
void provider_fails()
{
	card();
	for (const jrdma_op op : {JRDMA_OP_MP_CAPTURE, JRDMA_OP_GET_LOG_TRACE, JRDMA_OP_SET_LOG_TRACE,
				  JRDMA_OP_ACTIVE_VHCA_GQPS})
		jrdma_test_set_result(op, 61);
}

// The capture starts, then reading its data fails.
void data_fails()
{
	card();
	jrdma_test_set_result(JRDMA_OP_MP_GET_DATA, 7);
}

const struct {
	const char *name;
	void (*setup)();
} kScenarios[] = {
	{"card", card},
	{"not-root", [] { card(); g_euid = 1000; }},
	{"no-list", [] { ibv_fake_fail_device_list(ENOSYS); }},
	{"open-fails", [] { card(); ibv_fake_fail_open("qydev0"); }},
	{"query-fails", [] { card(); ibv_fake_set_query_result(EIO); }},
	{"close-fails", [] { card(); ibv_fake_set_close_result(EIO); }},
	{"provider-fails", provider_fails},
	{"data-fails", data_fails},
	{"foreign-vendor", [] {
		 const ibv_fake_device dev{"mlx5_0", 0x15b3, 1};
		 ibv_fake_set_devices(&dev, 1);
	 }},
};

__attribute__((constructor)) void pick_scenario()
{
	const char *name = std::getenv("QY_RDMA_SCENARIO");
	if (name == nullptr)
		return;
	for (const auto &s : kScenarios) {
		if (std::strcmp(s.name, name) == 0) {
			s.setup();
			return;
		}
	}
	std::fprintf(stderr, "program_scenarios: no scenario '%s'\n", name);
	std::abort();
}

__attribute__((destructor)) void report()
{
	const char *path = std::getenv("QY_RDMA_SCENARIO_REPORT");
	if (path == nullptr)
		return;
	FILE *f = std::fopen(path, "w");
	if (f == nullptr)
		return;
	std::fprintf(f, "device lists left %d\n", ibv_fake_lists_outstanding());
	std::fprintf(f, "contexts left %d\n", ibv_fake_contexts_outstanding());
	std::fprintf(f, "log trace switch %u\n", jrdma_test_log_trace_switch());
	jvqy_mp_capture_req req{};
	if (jrdma_test_last_request(JRDMA_OP_MP_CAPTURE, &req, sizeof(req)) == sizeof(req)) {
		std::fprintf(f, "mp capture qpns");
		for (unsigned i = 0; i < req.qpn_num && i < JVQY_MP_MAX_QPN; ++i)
			std::fprintf(f, " %u", req.qpn[i]);
		std::fputc('\n', f);
	}
	std::fprintf(f, "mp data reads %u\n", jrdma_test_call_count(JRDMA_OP_MP_GET_DATA));
	jvqy_mp_gqps cleared{};
	if (jrdma_test_last_request(JRDMA_OP_MP_CAPTURE_CLEAR, &cleared, sizeof(cleared)) == sizeof(cleared))
		std::fprintf(f, "mp capture cleared %u gqps 0x%x 0x%x\n", cleared.num, cleared.gqp[0], cleared.gqp[1]);
	uint8_t kinds[4] = {};
	const size_t n = jrdma_test_free_kinds(kinds, sizeof(kinds));
	std::fprintf(f, "frees");
	for (size_t i = 0; i < n && i < sizeof(kinds); ++i)
		std::fprintf(f, " %u", kinds[i]);
	std::fputc('\n', f);
	std::fclose(f);
}

} // namespace

extern "C" uid_t geteuid(void)
{
	return g_euid;
}
