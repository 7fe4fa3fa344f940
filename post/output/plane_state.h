#pragma once
// Output state beside the axis model: the current plane and what a change of plane does to the
// cached stepper states and the post's iterator, the arc direction test, the rapid-type move
// test, the spindle C-axis mode with the label of the C word, and the state-before flag.
#include <array>
#include <cstdint>
#include <string>

struct PlaneOutputState {
  // Legacy arc reversal flags of the XY, XZ and YZ planes.
  std::array<bool, 3> legacyArcReversal{};
  bool spindleCAxisMode = false;
};
PlaneOutputState& PlaneState();
// A run's start: no plane, no reversal, no C-axis mode, the state before asked for.
void ResetPlaneState();

// Changes the current plane (1 XY, 2 XZ, 3 YZ): the states that depend on it are dropped and the
// post's iterator is placed again. "Post Error: Changing plane in path feat loop not supported"
// in a path feature loop while the post stands between operations; the plane stays.
void SetPlane(int32_t plane);
int32_t CurrentPlane();
bool LegacyArcReversal(int32_t plane);
// The arcs of the current operation's machining plane run the other way.
bool ArcReversed();
// The feature of a stepper state is a rapid-type move.
bool IsRapidFeature(int32_t state);
bool IsRapidMotion();
// The label of the C word: the polar angle label in C-axis mode, else the label of rotary
// output 2 at the current operation's state; empty without one.
std::string CAxisLabel();
bool CAxisLabelNegates();
// Commands 473 (before = false) and 474 (before = true).
void SetSpindleCAxisMode(bool before);
void ClearSpindleCAxisMode();
void RegisterPlaneStateBuiltins();
