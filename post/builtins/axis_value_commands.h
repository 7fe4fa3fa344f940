#pragma once
// Commands that write axis words of positions the post program cannot name itself: the depth
// axis, the working operation's start and the operation change, the tool-change and initial
// positions, the loop's reference state, pass shifts and the multi-part repeat offsets; and the
// commands that switch axis tracking, record positions as written without writing them and set
// the mirror flag of X.
#include <cstdint>

// The axis values of the stepper states come from the output mode state (command 195); cleared
// when a run starts.
bool& StateAxisValues();

void RegisterAxisValueCommandBuiltins();
