/*
 * Program entry: hands the arguments to rdma_log_switch_main and exits with its status.
 */
#include "rdma_log_switch.h"

int main(int argc, char **argv) { return rdma_log_switch_main(argc, argv); }
