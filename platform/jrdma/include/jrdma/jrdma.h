/*
 * Interface of the card's RDMA provider library (libjrdma.so.1), as the RDMA
 * tools call it. Every operation takes the verbs context that the tool opened
 * and answers 0 or a code that the tool passes up. Buffers that the provider
 * prepares are mapped by the caller with mmap on the context's cmd_fd at the
 * offset returned, and unmapped before jvqy_cap_free.
 *
 * All records are little-endian and cross to the provider byte for byte, so
 * their layouts are pinned by the static assertions at the end.
 */
#ifndef JRDMA_JRDMA_H
#define JRDMA_JRDMA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ibv_context;

/* Hardware context query: type 1 RX QPC, 2 TX QPC, 3 CQC, 4 CEQC, 5 AEQC,
 * 6 RX SRQC, 7 MRTE; the answer fills a zeroed 184-byte buffer. */
enum { JVQY_HMC_CONTEXT_BYTES = 184 };
struct jvqy_hmc_query_req {
	uint32_t type;
	uint32_t id;
};

/* Congestion-control and traffic counters, 88 bytes. */
struct jvqy_cc_basic_info {
	uint32_t active_gqp_cnt;
	uint16_t active_vhca_sq_cnt;
	uint16_t active_vhca_read_cnt;
	uint16_t active_vhca_ack_cnt;
	uint16_t active_qp_sq_cur_cnt;
	uint16_t active_qp_rq_cur_cnt;
	uint16_t task_prefetch_recv_com_cnt;
	uint64_t tx_pkt_cnt;
	uint64_t rx_pkt_cnt;
	uint16_t flight_pkt_cnt;
	uint16_t retry_timeout_cnt;
	uint16_t retry_read_cnt;
	uint16_t retry_rnr_cnt;
	uint16_t retry_nak_cnt;
	uint16_t drop_read_msg_cnt;
	uint32_t tx_pkt_cnp_cnt;
	uint32_t rx_pkt_cnp_cnt;
	uint32_t tx_pkt_rtt_t1_cnt;
	uint32_t rx_pkt_rtt_t2_cnt;
	uint32_t tx_pkt_rtt_t4_cnt;
	uint32_t rx_pkt_rtt_t5_cnt;
	uint16_t limit_tx_sq_cnt;
	uint16_t limit_tx_read_cnt;
	uint32_t backpres_tx_pfc_flg_pyh0_3;
	uint32_t backpres_tx_pfc_flg_pyh4_7;
	uint16_t limit_tx_ack_cnt;
	uint16_t backpres_tx_cnt;
	uint16_t rx_pkt_ecn_cnt;
	uint8_t backpres_rx_pfc_cnt;
	uint8_t backpres_rx_cnt;
};

/* Address-space object read: the provider copies entries into a buffer that
 * the caller maps, then frees it with kind 5. */
struct jvqy_object_data_req {
	uint32_t queue_id;
	uint8_t object_id;
	uint8_t rsvd0[3];
	uint32_t object_entry_idx;
	uint8_t object_num;
	uint8_t rsvd1[3];
};

struct jvqy_object_data_resp {
	uint64_t mmap_offset;
	uint32_t data_len;
	uint32_t object_size;
	uint16_t data_offset;
	uint8_t rsvd0[6];
	uint16_t vhca_idx;
	uint8_t src_id;
	uint8_t rsvd1[5];
};

/* Register health check. Mode 0 reads registers only, mode 1 also fills the
 * extra buffer (800 bytes of health_ext_entry), mode 2 fills it (256 bytes)
 * with u16 SMMU event ids. */
enum {
	JVQY_HEALTH_MODE_REGS = 0,
	JVQY_HEALTH_MODE_REGS_EXT = 1,
	JVQY_HEALTH_MODE_SMMU = 2,
	JVQY_HEALTH_EXT_BYTES = 800,
	JVQY_HEALTH_SMMU_BYTES = 256,
};
struct jvqy_health_check_req {
	const uint64_t *reg_addrs; /* strictly ascending */
	uint32_t *values;
	void *ext_buf;
	uint16_t reg_num;
	uint8_t mode; /* bits 0-1; other bits stay 0 */
	uint8_t rsvd[5];
};

struct jvqy_health_check_resp {
	uint16_t values_read;
	uint16_t ext_num;
};

struct health_ext_entry {
	uint64_t key;
	uint32_t value;
	uint32_t rsvd;
};

/* Two-node engine data capture, 448 bytes. */
enum { CAP_POSITION_TX = 1, CAP_POSITION_RX = 2 };
enum { CAP_COMPARE_WORDS = 16 };
struct cap_compare_pair {
	uint32_t node0;
	uint32_t node1;
};
struct cap_cfg {
	uint8_t cap_position;
	uint8_t rsvd0[7];
	uint64_t cap_size; /* bytes per node buffer */
	uint32_t channel_select_node0;
	uint32_t channel_select_node1;
	uint32_t channel_open_node0;
	uint32_t channel_open_node1;
	uint32_t node0_choose;
	uint32_t node1_choose;
	uint32_t node0_select;
	uint32_t node1_select;
	struct cap_compare_pair compare_bit_en[CAP_COMPARE_WORDS];
	struct cap_compare_pair compare_data[CAP_COMPARE_WORDS];
	uint32_t time_wrl2d_node0;
	uint32_t time_wrl2d_node1;
	uint8_t rsvd1[128];
	uint32_t cap_data_start_cap; /* bit 0 node0, bit 1 node1 */
	uint8_t rsvd2[4];
};

struct jvqy_cap_start_resp {
	uint64_t node0_offset;
	uint64_t node1_offset;
};

/* Buffer kinds of jvqy_cap_free. */
enum {
	JVQY_FREE_MP_CAPTURE = 1,
	JVQY_FREE_TX_CAPTURE = 2, /* up to 2 MB */
	JVQY_FREE_RX_CAPTURE = 3, /* up to 2 MB */
	JVQY_FREE_LARGE_CAPTURE = 4, /* above 2 MB */
	JVQY_FREE_OBJECT_DATA = 5,
};

/* MP (congestion-control record) capture. */
enum { JVQY_MP_MAX_QPN = 4, JVQY_MP_BUFFER_BYTES = 81920 };
struct jvqy_mp_capture_req {
	uint8_t use_l2d;
	uint8_t rsvd0[3];
	uint32_t qpn[JVQY_MP_MAX_QPN];
	uint8_t qpn_num;
	uint8_t rsvd1[3];
};

struct jvqy_mp_capture_resp {
	uint8_t code_type; /* 1 DCQCN, 2 RTT, 3 BASERTT, 4 PID, 6 TELURA */
	uint8_t gqp_num;
	uint16_t gqp[JVQY_MP_MAX_QPN];
	uint8_t rsvd[6];
	uint64_t mmap_offset;
};

struct jvqy_mp_gqps {
	uint16_t gqp[JVQY_MP_MAX_QPN];
	uint8_t num;
	uint8_t rsvd;
};

enum { JVQY_MAX_VHCA_GQPS = 16 };
struct jvqy_active_vhca_gqps {
	uint16_t vhca_id;
	uint16_t gqp[JVQY_MAX_VHCA_GQPS];
	uint8_t gqp_num;
	uint8_t rsvd;
};

/* Version JRDMA_1.1 */
int jvqy_rdma_hmc_query(struct ibv_context *ctx, struct jvqy_hmc_query_req *req, void *context_buf);
int jvqy_get_cc_basic_info(struct ibv_context *ctx, struct jvqy_cc_basic_info *info);
int jvqy_get_object_data(struct ibv_context *ctx, struct jvqy_object_data_req *req,
			 struct jvqy_object_data_resp *resp);
int jvqy_rdma_health_check(struct ibv_context *ctx, struct jvqy_health_check_req *req,
			   struct jvqy_health_check_resp *resp);
int jvqy_cap_start(struct ibv_context *ctx, struct cap_cfg *cfg, struct jvqy_cap_start_resp *resp);
int jvqy_cap_stop(struct ibv_context *ctx, uint8_t position);
int jvqy_cap_free(struct ibv_context *ctx, uint8_t kind);
int jvqy_mp_capture(struct ibv_context *ctx, struct jvqy_mp_capture_req *req,
		    struct jvqy_mp_capture_resp *resp);
/* The tools always pass 0 as the argument. */
int jvqy_mp_get_data(struct ibv_context *ctx, int arg);
int jvqy_mp_capture_clear(struct ibv_context *ctx, struct jvqy_mp_gqps *gqps);
int jvqy_set_log_trace_switch(struct ibv_context *ctx, uint8_t on);
int jvqy_get_active_vhca_gqps(struct ibv_context *ctx, struct jvqy_active_vhca_gqps *gqps);
/* Version JRDMA_1.0 */
int jvqy_get_log_trace_switch(struct ibv_context *ctx, uint32_t *on);

#ifdef __cplusplus
}

static_assert(sizeof(jvqy_hmc_query_req) == 8);
static_assert(sizeof(jvqy_cc_basic_info) == 88);
static_assert(offsetof(jvqy_cc_basic_info, tx_pkt_cnt) == 16);
static_assert(offsetof(jvqy_cc_basic_info, flight_pkt_cnt) == 32);
static_assert(offsetof(jvqy_cc_basic_info, tx_pkt_cnp_cnt) == 44);
static_assert(offsetof(jvqy_cc_basic_info, limit_tx_sq_cnt) == 68);
static_assert(offsetof(jvqy_cc_basic_info, backpres_tx_pfc_flg_pyh0_3) == 72);
static_assert(offsetof(jvqy_cc_basic_info, limit_tx_ack_cnt) == 80);
static_assert(offsetof(jvqy_cc_basic_info, backpres_rx_cnt) == 87);
static_assert(sizeof(jvqy_object_data_req) == 16);
static_assert(offsetof(jvqy_object_data_req, object_entry_idx) == 8);
static_assert(offsetof(jvqy_object_data_req, object_num) == 12);
static_assert(sizeof(jvqy_object_data_resp) == 32);
static_assert(offsetof(jvqy_object_data_resp, data_len) == 8);
static_assert(offsetof(jvqy_object_data_resp, object_size) == 12);
static_assert(offsetof(jvqy_object_data_resp, data_offset) == 16);
static_assert(offsetof(jvqy_object_data_resp, vhca_idx) == 24);
static_assert(offsetof(jvqy_object_data_resp, src_id) == 26);
static_assert(sizeof(jvqy_health_check_req) == 32);
static_assert(offsetof(jvqy_health_check_req, ext_buf) == 16);
static_assert(offsetof(jvqy_health_check_req, reg_num) == 24);
static_assert(offsetof(jvqy_health_check_req, mode) == 26);
static_assert(sizeof(jvqy_health_check_resp) == 4);
static_assert(sizeof(health_ext_entry) == 16);
static_assert(sizeof(cap_cfg) == 448);
static_assert(offsetof(cap_cfg, cap_size) == 8);
static_assert(offsetof(cap_cfg, channel_select_node0) == 16);
static_assert(offsetof(cap_cfg, node0_choose) == 32);
static_assert(offsetof(cap_cfg, node0_select) == 40);
static_assert(offsetof(cap_cfg, compare_bit_en) == 48);
static_assert(offsetof(cap_cfg, compare_data) == 176);
static_assert(offsetof(cap_cfg, time_wrl2d_node0) == 304);
static_assert(offsetof(cap_cfg, cap_data_start_cap) == 440);
static_assert(sizeof(jvqy_cap_start_resp) == 16);
static_assert(sizeof(jvqy_mp_capture_req) == 24);
static_assert(offsetof(jvqy_mp_capture_req, qpn) == 4);
static_assert(offsetof(jvqy_mp_capture_req, qpn_num) == 20);
static_assert(sizeof(jvqy_mp_capture_resp) == 24);
static_assert(offsetof(jvqy_mp_capture_resp, gqp) == 2);
static_assert(offsetof(jvqy_mp_capture_resp, mmap_offset) == 16);
static_assert(sizeof(jvqy_mp_gqps) == 10);
static_assert(offsetof(jvqy_mp_gqps, num) == 8);
static_assert(sizeof(jvqy_active_vhca_gqps) == 36);
static_assert(offsetof(jvqy_active_vhca_gqps, gqp_num) == 34);
#endif

#endif
