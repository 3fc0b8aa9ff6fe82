// rdma_data_cap: runs the engine's two-node data capture on one RDMA device
// until a stop signal, then writes the node buffers as 512-bit text lines.
#ifndef RDMA_TOOLS_RDMA_DATA_CAP_H
#define RDMA_TOOLS_RDMA_DATA_CAP_H

#include <csignal>

// Returns the exit status.
int rdma_data_cap_main(int argc, char **argv);

// What the program waits and installs its signal handlers with; tests give
// a sleep that costs no time.
struct rdma_data_cap_hooks {
	unsigned (*sleep_fn)(unsigned seconds);
	int (*sigaction_fn)(int signo, const struct sigaction *act, struct sigaction *old);
};
// nullptr restores sleep(3) and sigaction(2).
void rdma_data_cap_set_hooks(const rdma_data_cap_hooks *hooks);

#endif
