/*
 * The user-space side of the kernel test: drives tsn_kmod through the test
 * host driver's net device "qytsn0" with the private ioctl, as a TSN
 * configuration tool would.  The message records are written out here by
 * hand, byte for byte as the module expects them.  Prints one line per check
 * and "QYTSN-USER: PASS" or "QYTSN-USER: FAIL" at the end.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <net/if.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <linux/sockios.h>

struct msg {
	uint32_t cmd;
	uint32_t len;
	uint8_t data[4088];
};
struct qbv_entry {
	uint32_t gate_state;
	uint32_t time_interval;
};
struct qbv_basic {
	uint64_t base_time;
	uint64_t cycle_time;
	uint32_t maxsdu[8];
	uint32_t guard_band_time[8];
	uint32_t control_list_length;
	struct qbv_entry control_list[250];
};
struct qbv_conf {
	uint32_t enable;
	struct qbv_basic admin;
};
struct qbv_status {
	uint64_t current_time;
	uint32_t current_status;
	struct qbv_basic oper;
};
_Static_assert(sizeof(struct msg) == 4096, "message");
_Static_assert(sizeof(struct qbv_conf) == 2096, "configuration");
_Static_assert(sizeof(struct qbv_status) == 2104, "status");

enum { IDLE = 0, RUNNING = 1 };

static int sock = -1;
static int failures;

static void check(int ok, const char *what, long got)
{
	printf("%s - %s (%ld)\n", ok ? "ok" : "not ok", what, got);
	fflush(stdout);
	if (!ok)
		failures++;
}

/* The ioctl's result: its return value, or minus errno. */
static long tsn_ioctl(void *data)
{
	struct ifreq ifr;

	memset(&ifr, 0, sizeof(ifr));
	snprintf(ifr.ifr_name, sizeof(ifr.ifr_name), "qytsn0");
	ifr.ifr_data = data;
	int r = ioctl(sock, SIOCDEVPRIVATE + 1, &ifr);
	return r < 0 ? -errno : r;
}

static long command(uint32_t cmd, uint32_t len, const void *in, size_t in_len, struct msg *out)
{
	memset(out, 0, sizeof(*out));
	out->cmd = cmd;
	out->len = len;
	if (in)
		memcpy(out->data, in, in_len);
	return tsn_ioctl(out);
}

static long set_u32(uint32_t cmd, uint32_t v)
{
	struct msg m;
	return command(cmd, 4, &v, 4, &m);
}

static long get_u32(uint32_t cmd, uint32_t *v)
{
	struct msg m;
	long r = command(cmd, 4, NULL, 0, &m);
	memcpy(v, m.data, 4);
	return r;
}

static long status_get(struct qbv_status *st)
{
	struct msg m;
	long r = command(5, sizeof(*st), NULL, 0, &m);
	memcpy(st, m.data, sizeof(*st));
	return r;
}

static long schedule_set(uint64_t base, uint64_t cycle, const struct qbv_entry *list, uint32_t n)
{
	struct qbv_conf c;
	struct msg m;

	memset(&c, 0, sizeof(c));
	c.enable = 1;
	c.admin.base_time = base;
	c.admin.cycle_time = cycle;
	c.admin.control_list_length = n;
	memcpy(c.admin.control_list, list, n * sizeof(*list));
	return command(4, sizeof(c), &c, sizeof(c), &m);
}

static void sleep_ms(long ms)
{
	struct timespec ts = { ms / 1000, (ms % 1000) * 1000000L };
	nanosleep(&ts, NULL);
}

/* Polls the status until want() holds, for at most limit_ms. */
static int wait_status(struct qbv_status *st, int (*want)(const struct qbv_status *), long limit_ms)
{
	for (long waited = 0; waited <= limit_ms; waited += 2) {
		if (status_get(st) == 0 && want(st))
			return 1;
		sleep_ms(2);
	}
	return 0;
}

static const struct qbv_entry list_a[] = { { 0x01, 400000 }, { 0xfe, 600000 } };
static const struct qbv_entry list_b[] = { { 0x0f, 1000000 }, { 0xf0, 500000 }, { 0xff, 500000 } };

static int idle(const struct qbv_status *st)
{
	return st->current_status == IDLE;
}

static int running_a(const struct qbv_status *st)
{
	return st->current_status == RUNNING && st->oper.cycle_time == 1000000;
}

static int running_b(const struct qbv_status *st)
{
	return st->current_status == RUNNING && st->oper.cycle_time == 2000000 &&
	       st->oper.control_list_length == 3 &&
	       memcmp(st->oper.control_list, list_b, sizeof(list_b)) == 0;
}

int main(void)
{
	struct qbv_status st;
	struct msg m;
	uint32_t v = 99;
	long r;

	/* The change timer is armed on the caller's CPU; the card runs on the last one. */
	cpu_set_t cpus;
	CPU_ZERO(&cpus);
	CPU_SET(0, &cpus);
	sched_setaffinity(0, sizeof(cpus), &cpus);

	sock = socket(AF_INET, SOCK_DGRAM, 0);
	check(sock >= 0, "datagram socket", sock);

	/* Before any binding the port is "none". */
	r = get_u32(1, &v);
	check(r == 0 && v == 15, "port id before binding is 15", r == 0 ? (long)v : r);

	/* Lengths that are not the record's own are refused. */
	r = command(0, 3, NULL, 0, &m);
	check(r == -EINVAL, "port id set with length 3", r);
	r = command(1, 5, NULL, 0, &m);
	check(r == -EINVAL, "port id get with length 5", r);
	r = command(5, sizeof(st) - 1, NULL, 0, &m);
	check(r == -EINVAL, "status get one byte short", r);
	r = command(4, sizeof(struct qbv_conf) + 1, NULL, 0, &m);
	check(r == -EINVAL, "schedule set one byte long", r);
	r = command(6, 4, NULL, 0, &m);
	check(r == -EINVAL, "unknown command 6", r);
	r = set_u32(0, 4);
	check(r == -EINVAL, "port id 4", r);
	r = set_u32(2, 4);
	check(r == -EINVAL, "timer id 4", r);

	/* Copies that really fail: an unmapped message, a read-only one. */
	r = tsn_ioctl((void *)16);
	check(r == 1, "message at an unmapped address", r);
	struct msg *ro = mmap(NULL, sizeof(*ro), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	check(ro != MAP_FAILED, "message page", 0);
	ro->cmd = 1;
	ro->len = 4;
	mprotect(ro, sizeof(*ro), PROT_READ);
	r = tsn_ioctl(ro);
	check(r == 1, "answer into a read-only message", r);

	/* Binding. */
	check(set_u32(0, 0) == 0, "port id 0 set", 0);
	r = get_u32(1, &v);
	check(r == 0 && v == 0, "port id 0 read back", r == 0 ? (long)v : r);
	check(set_u32(2, 1) == 0, "timer id 1 set", 0);
	r = get_u32(3, &v);
	check(r == 0 && v == 1, "timer id 1 read back", r == 0 ? (long)v : r);
	r = status_get(&st);
	check(r == 0 && st.current_status == IDLE, "idle port", r == 0 ? (long)st.current_status : r);
	check(st.current_time > 0, "time of day runs", (long)(st.current_time / 1000000));

	/* A schedule that does not add up is refused. */
	static const struct qbv_entry short_list[] = { { 0x01, 400000 } };
	r = schedule_set(st.current_time + 5000000, 1000000, short_list, 1);
	check(r == -EINVAL, "intervals short of the cycle", r);

	/* First schedule on the idle port: the card starts it at its base time. */
	r = schedule_set(st.current_time + 5000000, 1000000, list_a, 2);
	check(r == 0, "schedule A set on the idle port", r);
	check(wait_status(&st, running_a, 5000), "schedule A running", (long)st.current_status);

	/* A new schedule on the running port: the module's hrtimer switches it. */
	r = schedule_set(st.current_time + 40000000, 2000000, list_b, 3);
	check(r == 0, "schedule B set on the running port", r);
	/* Nothing reaches the card until the timer: schedule A still runs. */
	r = status_get(&st);
	check(r == 0 && running_a(&st), "schedule A runs until the timer", r == 0 ? (long)st.oper.cycle_time : r);
	check(wait_status(&st, running_b, 5000), "schedule B running after the timer",
	      (long)st.current_status);

	/* Disabling stops the port. */
	struct qbv_conf off;
	memset(&off, 0, sizeof(off));
	r = command(4, sizeof(off), &off, sizeof(off), &m);
	check(r == 0, "schedule disabled", r);
	check(wait_status(&st, idle, 5000), "idle again once the card stopped", (long)st.current_status);

	/* Leave a schedule running for the unload to stop. */
	r = schedule_set(st.current_time + 5000000, 1000000, list_a, 2);
	check(r == 0 && wait_status(&st, running_a, 5000), "schedule running for the unload", r);

	printf("QYTSN-USER: %s\n", failures ? "FAIL" : "PASS");
	return failures ? 1 : 0;
}
