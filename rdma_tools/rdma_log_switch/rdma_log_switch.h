// rdma_log_switch: reads or sets the provider's log-trace switch on one RDMA
// device.
#ifndef RDMA_TOOLS_RDMA_LOG_SWITCH_H
#define RDMA_TOOLS_RDMA_LOG_SWITCH_H

// Returns the exit status.
int rdma_log_switch_main(int argc, char **argv);

#endif
