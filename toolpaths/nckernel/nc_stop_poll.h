#pragma once
// The slicing kernel's user-stop poll. While the program-wide interrupt-mode flag is set, a long
// cut asks the user's stop at most once every 20 ticks; the tick of the next poll is kept for
// the whole program, so nested callers share one pace. The busy cursor turns at the same pace.
#include <cstdint>

inline constexpr int32_t NC_StatusUserStop = -5256;

// True when the user asked to stop (the caller then ends with NC_StatusUserStop).
bool NC_PollUserStop();
// The next poll is due at once (a new run, or a test).
void NC_ResetStopPoll();
// How many times the poll asked for the user's stop since the program started.
int64_t NC_StopPollCount();
