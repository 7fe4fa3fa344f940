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

int32_t DlogTKEventHook(int32_t kind, EventRecord* event) {
  (void)kind;
  (void)event;
  return 0;
}

CDlogTKInit::CDlogTKInit() {
  // Needs only the toolbox library's hook table, not its initialisation. The hooks are never
  // removed; the program's own hook takes the other kinds at start-up.
  ZMKXSetEventHook(5, DlogTKEventHook, this);
  ZMKXSetEventHook(6, DlogTKEventHook, this);
}

namespace {
// The balloon-help hook (kind 8) goes in before the dialog toolkit's; its context is not read.
struct BalloonHookInstaller {
  BalloonHookInstaller() { ZMKXSetEventHook(8, BalloonHelpRequestHook, this); }
} gBalloonHookInstaller;
}  // namespace

CDlogTKInit gDlogTKInit;
