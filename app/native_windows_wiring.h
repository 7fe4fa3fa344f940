#pragma once
// The native windows' ties to the program: the silent flag for the shell's opener, the product
// question of the logo, and the About command.
void WireNativeWindows();
