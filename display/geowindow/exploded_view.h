#pragma once
// The exploded view of the geometry window: the overlapping 2-D chains of the current
// workgroup spread apart along a diagonal of the window for a look, each group in a temporary
// coordinate system shifted from its own, and put back when the mode ends. Holding E keeps it
// while the key is down. The part itself never changes: only the temporary systems move.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/events.h"
#include "platform/vecmat.h"

// The current view as the explosion and the renderer read it: the display matrix (the view's
// orientation with its rows scaled by s, -s and 1, then the pan), the display scale, and the
// view direction and up vector as directions of work piece 1's coordinates.
struct ViewFrame {
  bool valid = false;
  double matrix[3][4] = {};
  double scale = 0;
  TPt3d viewDir{0, 0, 0};
  TPt3d up{0, 0, 0};
  double reserved[3] = {};
};
void ComputeViewFrame(ViewFrame& out);

bool IsKeyModeActive();
// While the mode is on, a temporary system of a group answers its group's home system.
int16_t MapExplodedCS(int16_t cs);
CBox3d GetExplodedExtents();
// The group whose temporary system holds the entity now, -1 for none.
int32_t FindExplodeGroupOfEntity(const GeoRef& e);
int32_t ExplodeGroupCount();

// on: forms the groups (when none exist), lays them out and moves them there; fewer than two
// groups leave the mode off. off: every entity back in its own system, the view as it was.
void BuildExplodedView(bool on);
// Starts the mode (momentary: while E is held) and runs the nested loop until it ends.
void EnterExplodedView(bool momentary);
// -1 while the mode is off; 0 while it is on (the momentary mode ends when E is up).
int32_t ExplodedViewIdle();
// A key-down of E or W without command, shift or option starts the mode, and the key goes on
// through the dispatcher (false). While the latched (W) mode is on, Esc and command-Q end it and
// plain arrow keys are consumed (true); command-arrows and other keys pass.
bool ExplodedViewHandleEvent(const EventRecord& event);

// What the mode asks of the layers above. Empty: no part counts as open, no nested loop runs
// (the mode is left on for the caller), the animation lasts the display preferences' view
// animation time.
struct ExplodedViewHooks {
  bool (*partOpen)() = nullptr;
  // The application's nested event loop until done() answers true.
  void (*eventLoop)(bool (*done)()) = nullptr;
  bool (*isGeoWindowRendering)() = nullptr;
  int32_t (*animationMs)() = nullptr;
};
void SetExplodedViewHooks(const ExplodedViewHooks& hooks);
