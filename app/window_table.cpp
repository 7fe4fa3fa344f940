#include "app/window_table.h"

#include "app/load_time_hooks.h"

WindowPlacementRec gWindowPlacements[kNoWindow];
bool gWindowsLaidOut = false;

void ResetWindowPlacements() {
  for (WindowPlacementRec& p : gWindowPlacements) {
    p.flag1 = true;
    p.flag2 = false;
    p.position = Point{0, 0};
    SetRect(&p.rect, 0, 0, 0, 0);
    p.size = 0;
    p.placed = false;
  }
  gWindowsLaidOut = false;
}

namespace {
// The placement records take their first state before the process entry.
const bool gPlacementsReset = (ResetWindowPlacements(), true);
}  // namespace

namespace {
// The balloon-help hook (kind 8) goes in before the dialog toolkit's; its context is not read.
struct BalloonHookInstaller {
  BalloonHookInstaller() { ZMKXSetEventHook(8, BalloonHelpRequestHook, this); }
} gBalloonHookInstaller;
}  // namespace

// The toolkit's hook object lies in a library: naming it here links it into every program that
// links this file.
extern CDlogTKInit* const gDlogTKInitLinked;
CDlogTKInit* const gDlogTKInitLinked = &gDlogTKInit;

void LinkLoadTimeObjects() {}
