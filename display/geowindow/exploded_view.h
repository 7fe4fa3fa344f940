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
// A key-down of E or W without command, shift or option, while the keyboard belongs to the
// geometry window, starts the mode, and the key goes on through the dispatcher (false). While the mode is on it owns the events (true: consumed):
// - Esc and command-Q end it; E is consumed in the momentary mode; plain arrows are consumed,
//   left and right pass with command or shift, up and down with command, option or shift; a
//   command key passes when its menu equivalent lies in menu 4; other keys are consumed;
// - a mouse-down passes in a drag region or the window parts 7 to 9, in the content of the view
//   palette (window 12), and in the content of the geometry window or a viewport (windows 337
//   to 368) unless the control key is held; any other mouse-down is consumed;
// - update, activate, operating-system events and type 26 pass; a menu selection is tracked and
//   the mode bar's "Exit    (ESC)" ends the mode; every other event is consumed;
// - while the geometry window renders, every event is consumed.
bool ExplodedViewHandleEvent(const EventRecord& event);

// The latched mode's menu bar: "Exploded View Mode" (greyed) and "Exit    (ESC)", from the
// texts split at "|" (string 43 of the program's texts, this text when there is none).
constexpr const char* kExplodedMenuText = "Exploded View Mode|Exit    (ESC)||";
constexpr int16_t kExplodedTitleMenu = 32101, kExplodedExitMenu = 32102;
// The latched mode's overview of the whole explosion (popup view 27).
constexpr int16_t kExplodedOverviewWindow = 368;
// The group the latched mode's main viewport shows (-1 outside the latched mode).
int32_t ExplodedHoveredGroup();
// While the latched mode is on, the bar in place of the program's (null otherwise).
bool ExplodedMenuBarShown();

// What the mode asks of the layers above. Empty: no part counts as open, no nested loop runs
// (the mode is left on for the caller), the animation lasts the display preferences' view
// animation time.
struct ExplodedViewHooks {
  bool (*partOpen)() = nullptr;
  // The application's nested event loop until done() answers true.
  void (*eventLoop)(bool (*done)()) = nullptr;
  bool (*isGeoWindowRendering)() = nullptr;
  int32_t (*animationMs)() = nullptr;
  // The mode bar's text (empty: kExplodedMenuText).
  const char* (*menuBarText)() = nullptr;
  // Whether the keyboard belongs to the geometry window, so that E and W may start the mode:
  // false while the front window (other than the geometry window and the palettes) is a dialog
  // whose current item is an edit field, which keeps the keys for typing. Empty: it does.
  bool (*keyboardForGeoWindow)() = nullptr;
  // Leaving the mode: the windows the mode kept inactive are drawn again (the toolbar 121 and
  // the windows 2, 3, 4, 5 and 8). Empty: nothing is invalidated.
  void (*invalidateWindows)() = nullptr;
  // The shell's idle steps the mode's own idle pass still runs, by name: the mouse-position
  // readout ("MousePositionIdle") first, then after the cursor the pre-selection highlight
  // ("PreSelectIdle") and the geometry window's pending drawing ("GeoWindowUpdateIdle",
  // "GeoWindowRedrawIdle"). Empty: none runs.
  void (*idleStep)(const char* name) = nullptr;
};
void SetExplodedViewHooks(const ExplodedViewHooks& hooks);
