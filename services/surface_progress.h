#pragma once
// The titles of the machining phases' progress windows and the creation clock they read.
#include <cstdint>
#include <string>

// The creation clock: the tick count (sixtieths of a second) a creation run started at.
void SetOpCreationStartTick(uint32_t ticks);
void GetOpCreationElapsed(int32_t* ticks, int32_t* hours, int32_t* minutes, int32_t* seconds);

// The progress title of a machining phase (0 to 5: items 1 to 6 of string list 145; 6: item 7
// followed by the time since the creation run started, "hh:mm:ss"); empty for another phase.
std::string GetSurfaceProgressTitle(int32_t phase);
