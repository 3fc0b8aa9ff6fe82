/*
 * Program entry: runs vhca_gqps_query_main and exits with its status.
 */
#include "vhca_gqps_query.h"

int main(int argc, char **argv) { return vhca_gqps_query_main(argc, argv); }
