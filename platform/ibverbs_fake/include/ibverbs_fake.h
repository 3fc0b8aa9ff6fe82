/*
 * Fake of the few libibverbs functions the RDMA tools call, built against the
 * real <infiniband/verbs.h>. Test programs link it in place of libibverbs;
 * its shared form is the run-time libibverbs.so.1 of the programs when tests
 * run them as programs. Devices come from the test; after ibv_fake_reset()
 * there is no device and ibv_get_device_list answers NULL with errno ENOSYS,
 * as libibverbs does on a machine without RDMA devices.
 *
 * Each opened context gets a fresh memory file as its cmd_fd, which the
 * provider stand-in fills with the buffers that the tools map.
 */
#ifndef IBVERBS_FAKE_H
#define IBVERBS_FAKE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ibv_fake_device {
	const char *name;
	uint32_t vendor_id;
	uint32_t vendor_part_id;
};

void ibv_fake_reset(void);
/* Lists these devices (copied); n 0 gives an empty list. */
void ibv_fake_set_devices(const struct ibv_fake_device *devices, size_t n);
/* Makes ibv_get_device_list answer NULL with this errno. */
void ibv_fake_fail_device_list(int err);
/* Opens of this device fail (NULL, errno ENODEV); NULL name: none fail. */
void ibv_fake_fail_open(const char *name);
/* ibv_close_device answers this code (after releasing the context). */
void ibv_fake_set_close_result(int code);
/* ibv_query_device answers this code. */
void ibv_fake_set_query_result(int code);

/* Calls and what is still held. */
unsigned ibv_fake_list_calls(void);
unsigned ibv_fake_open_calls(void);
unsigned ibv_fake_query_calls(void);
int ibv_fake_lists_outstanding(void);
int ibv_fake_contexts_outstanding(void);

#ifdef __cplusplus
}
#endif

#endif
