// The interactive shell "qyspm> " that a qytool run ends in.
#pragma once

int ushell_main(int argc, char **argv);
