/*
 * Program entry: passes the arguments to mp_data_cap_main and exits with its status.
 */
#include "mp_data_cap.h"

int main(int argc, char **argv) { return mp_data_cap_main(argc, argv); }
