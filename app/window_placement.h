#pragma once
// Where each window was placed: one record per window number (0 to 373), filled by the window
// layout code when it places windows, and a table-wide laid-out flag. The table exists in its
// reset state before the process entry runs.
#include <cstdint>

#include "platform/quickdraw.h"

struct WindowPlacementRec {
  bool flagA;      // set at reset
  bool flagB;      // clear at reset
  Point position;
  Rect bounds;     // empty (0, 0, 0, 0) at reset
  int32_t size;
  bool placed;
};

inline constexpr int16_t kWindowPlacementCount = 374;

// The record of a window number; null outside 0 to 373.
WindowPlacementRec* GetWindowPlacement(int16_t windowNumber);
bool WindowsLaidOut();
void SetWindowsLaidOut(bool laidOut);
// Every record back to its first state and the laid-out flag cleared.
void ResetWindowPlacementTable();
