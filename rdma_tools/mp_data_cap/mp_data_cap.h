// mp_data_cap: captures the congestion-control state of up to four queue
// pairs and appends every 64-byte group of the provider's buffer to a text
// file, raw and decoded, for a number of passes.
#ifndef RDMA_TOOLS_MP_DATA_CAP_H
#define RDMA_TOOLS_MP_DATA_CAP_H

#include <sys/types.h>

#include <csignal>

// Returns the exit status.
int mp_data_cap_main(int argc, char **argv);

// What the program asks the system for; tests replace the user check, the
// pause between passes and the signal installation.
struct mp_data_cap_hooks {
	uid_t (*geteuid_fn)();
	int (*usleep_fn)(useconds_t usec);
	int (*sigaction_fn)(int signo, const struct sigaction *act, struct sigaction *old);
};
// nullptr restores geteuid(2), usleep(3) and sigaction(2).
void mp_data_cap_set_hooks(const mp_data_cap_hooks *hooks);

#endif
