/*
 * Entry point of the card tool: passes the command line unchanged to qytool_main.
 */
#include "qytool.h"

int main(int argc, char **argv) { return qytool_main(argc, argv); }
