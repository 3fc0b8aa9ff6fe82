/*
 * Program entry: hands the arguments to rdma_data_cap_main and exits with its status.
 */
#include "rdma_data_cap.h"

int main(int argc, char **argv) { return rdma_data_cap_main(argc, argv); }
