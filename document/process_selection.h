#pragma once
// How a process takes its geometry: from the current selection, and whether it machines that
// selection as it lies.
#include <cstdint>

// The process takes its geometry from the current selection. Not built yet: false (the process
// is taken to use its own geometry).
bool UsesCurrentSelection(int16_t process);
// The process takes the current selection, has its as-is flag (+3203) set and is not a pocket
// of style 2 (directional).
bool UsesSelectionAsIs(int16_t process);
// The profile shape of process's wall mode 1 is there to build walls from. Not built yet: false.
bool HasWallProfileShape(int16_t process);
