// vhca_gqps_query: lists, for every RDMA device of the card's vendors, its
// virtual HCA id and its active GQPs.
#ifndef RDMA_TOOLS_VHCA_GQPS_QUERY_H
#define RDMA_TOOLS_VHCA_GQPS_QUERY_H

// Returns the exit status; the arguments are not read.
int vhca_gqps_query_main(int argc, char **argv);

#endif
