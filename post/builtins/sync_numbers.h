#pragma once
// The output numbers of synchronisation points the post program asks for: the working
// operation's sync points by kind, the sync marker the current move ends on, and the run's
// default sync point, with the booleans that test them.
#include <cstdint>

// The sync marker (a tool-control element of code 9) at the end of the current move: its
// output number; 0 when the move ends elsewhere or the run never numbered that sync point.
int32_t StepSyncNumber();
// The output number of the run's default sync point (sync id -1); 0 when the run has none.
int32_t DefaultSyncNumber();

void RegisterSyncNumberBuiltins();
