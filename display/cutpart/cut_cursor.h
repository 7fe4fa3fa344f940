#pragma once
// The busy cursor of a long cut-part render turns at most once every 20 ticks. The pace is kept
// for all the cut builders together, so a builder called from another does not turn it faster.
#include <cstdint>

// Turns the cursor by `step` (negative turns it back) when the pace allows.
void SpinCutCursor(int16_t step = 32);
