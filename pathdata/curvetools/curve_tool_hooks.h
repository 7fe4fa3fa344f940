#pragma once
// What the curve tools ask of the layers above the path layer: the undo manager closes the
// group a multi-workgroup run opened and the display bar shows the points. The layers fill the
// hooks when they start; an empty hook does nothing. The geometry window is redrawn through the
// shell hooks of the alerts (services/alerts.h).
struct CurveToolHooks {
  void (*closeUndoGroup)() = nullptr;
  bool (*displayBarItemOn)(int item) = nullptr;
  void (*setDisplayBarItem)(int item, bool on) = nullptr;
};

void SetCurveToolHooks(const CurveToolHooks& hooks);
const CurveToolHooks& GetCurveToolHooks();

void CloseCurveToolUndoGroup();
// The geometry window redrawn with its image rebuilt.
void RedrawGeoWindow();
// Switches a display-bar item on when it is off.
void EnsureDisplayBarItemOn(int item);
