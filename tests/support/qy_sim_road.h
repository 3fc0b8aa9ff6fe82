// Opens the driver road of the process's command context on the simulated
// card, in this process and without the receive thread: sockets and the
// registration with the host driver, which is all a register access needs.
// Resets the card, its registers and the virtual clock first.
#pragma once

// False when the road could not be opened (the reason is printed).
bool qy_sim_road_open(const char *dev = "eth0");
