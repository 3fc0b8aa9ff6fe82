/*
 * Test control of the provider stand-in. Tests script what each provider
 * operation answers and read back what the tools handed over. Everything is
 * reset by jrdma_test_reset(); the defaults are a quiet, healthy engine that
 * answers 0 with zeroed records.
 *
 * Buffers that the tools map (capture nodes, object data, the MP buffer) are
 * written into the verbs context's cmd_fd, which must be a memory file (the
 * verbs fake opens one per context): each buffer gets its own page-aligned
 * offset past the current end of the file.
 */
#ifndef JRDMA_JRDMA_TEST_H
#define JRDMA_JRDMA_TEST_H

#include <stddef.h>
#include <stdint.h>

#include "jrdma/jrdma.h"

#ifdef __cplusplus
extern "C" {
#endif

enum jrdma_op {
	JRDMA_OP_HMC_QUERY,
	JRDMA_OP_CC_BASIC_INFO,
	JRDMA_OP_OBJECT_DATA,
	JRDMA_OP_HEALTH_CHECK,
	JRDMA_OP_CAP_START,
	JRDMA_OP_CAP_STOP,
	JRDMA_OP_CAP_FREE,
	JRDMA_OP_MP_CAPTURE,
	JRDMA_OP_MP_GET_DATA,
	JRDMA_OP_MP_CAPTURE_CLEAR,
	JRDMA_OP_GET_LOG_TRACE,
	JRDMA_OP_SET_LOG_TRACE,
	JRDMA_OP_ACTIVE_VHCA_GQPS,
	JRDMA_OP_COUNT
};

void jrdma_test_reset(void);

/* Result codes: a queued code is used by the next call of the operation;
 * once the queue is empty every call answers the default code. */
void jrdma_test_set_result(enum jrdma_op op, int code);
void jrdma_test_queue_result(enum jrdma_op op, int code);
unsigned jrdma_test_call_count(enum jrdma_op op);
/* Copies up to len bytes of the last request record the operation received
 * (the query request, cc record as passed, object request, health request,
 * cap_cfg, stop position, free kind, MP request, MP GQP list, log switch
 * value); returns the number of bytes copied, 0 before any call. */
size_t jrdma_test_last_request(enum jrdma_op op, void *out, size_t len);

/* Free calls in order; returns how many there were, copying up to max kinds. */
size_t jrdma_test_free_kinds(uint8_t *out, size_t max);

/* Answers. */
void jrdma_test_set_hmc_context(const void *bytes, size_t len); /* up to 184 */
void jrdma_test_set_cc_basic_info(const struct jvqy_cc_basic_info *info);
/* Object data bytes and the answer's descriptive fields; data_len and the
 * offset are filled in by the stand-in unless data_len is non-zero in fields. */
void jrdma_test_set_object_data(const void *bytes, size_t len, const struct jvqy_object_data_resp *fields);

/* Health check: register values by address (unlisted registers read 0), the
 * values-read count per mode (-1: as many as requested), the extra list of
 * mode 1 and the SMMU event ids of mode 2. */
void jrdma_test_set_register(uint64_t addr, uint32_t value);
void jrdma_test_set_health_values_read(int mode, int count);
void jrdma_test_set_health_ext(const struct health_ext_entry *entries, size_t n);
void jrdma_test_set_smmu_events(const uint16_t *ids, size_t n);
/* The extra-entry count the answer of mode 1 or 2 reports, whatever the
 * buffer received (-1: as many as were copied); a count above what the
 * buffer holds is how a faulty provider looks to the tools. */
void jrdma_test_set_health_ext_count(int mode, int count);

/* Capture: bytes at the start of node 0 or 1 (the rest of the node buffer is
 * zero); an offset override replaces the offset the stand-in answers for a
 * node (-1 to drop the override). */
void jrdma_test_set_capture_node(int node, const void *bytes, size_t len);
void jrdma_test_set_capture_offset(int node, int64_t offset);

/* MP capture: the answer's fields and the buffer content that
 * jvqy_mp_capture and every jvqy_mp_get_data write. mmap_offset is filled in
 * unless the scripted answer gives a non-zero one. */
void jrdma_test_set_mp_capture(const struct jvqy_mp_capture_resp *resp, const void *bytes, size_t len);

void jrdma_test_set_log_trace_switch(uint32_t on);
uint32_t jrdma_test_log_trace_switch(void);
void jrdma_test_set_active_vhca_gqps(const struct jvqy_active_vhca_gqps *gqps);
/* The answer for one device by name; devices without one get the answer
 * above. */
void jrdma_test_set_device_vhca_gqps(const char *device, const struct jvqy_active_vhca_gqps *gqps);

#ifdef __cplusplus
}
#endif

#endif
