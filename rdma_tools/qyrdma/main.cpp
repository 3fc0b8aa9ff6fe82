/*
 * Entry point: passes argc and argv unchanged to qyrdma_main and returns its status.
 */
#include "qyrdma.h"

int main(int argc, char **argv) { return qyrdma_main(argc, argv); }
