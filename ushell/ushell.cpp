#include "ushell.h"

int ushell_main(int, char **) { return 0; }
