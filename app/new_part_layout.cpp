#include "app/new_part_layout.h"

#include "app/actions_palette.h"
#include "app/attached_dialogs.h"
#include "app/window_helpers.h"
#include "platform/windows.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"

#include <array>
#include <cstdint>

namespace {

// The switches of the palettes and of the tool list: the CAD palette (2), the tool list (3), the
// CAM palette with the operations and processes lists (4), the view palette (5), the CS tools
// palette (10) and the three toolbar palettes (11 to 13).
constexpr std::array<int16_t, 8> kLayoutItems{2, 3, 4, 5, 10, 11, 12, 13};
// Their windows and the three tile lists, whose places are kept.
constexpr std::array<int16_t, 10> kLayoutWindows{3, 4, 5, 10, 12, 13, 105, 115, 116, 122};

struct WindowPlace {
  bool shown = false;
  Point origin{0, 0};
};

struct LayoutNote {
  bool taken = false;
  std::array<bool, kActionsItems + 1> on{};
  std::array<WindowPlace, kLayoutWindows.size()> windows{};
};
LayoutNote gNote;

bool SwitchOn(int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; }

bool Shown(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  return w && w->visible;
}

}  // namespace

void NoteNewPartLayout() {
  gNote = LayoutNote{};
  if (!GetWindowOfNumber(kActionsWindow)) return;
  gNote.taken = true;
  for (int16_t item : kLayoutItems) gNote.on[size_t(item)] = SwitchOn(item);
  for (size_t i = 0; i < kLayoutWindows.size(); ++i) {
    const int16_t n = kLayoutWindows[i];
    if (!Shown(n)) continue;
    gNote.windows[i].shown = true;
    gNote.windows[i].origin = GetWindowGlobalOrigin(n);
  }
}

void RestoreNewPartLayout() {
  const LayoutNote note = gNote;
  gNote = LayoutNote{};
  if (!note.taken || !GetWindowOfNumber(kActionsWindow)) return;
  WindowPtr front = FrontWindow();
  // Each palette comes back through its switch, as a click on it would show it.
  for (int16_t item : kLayoutItems)
    if (note.on[size_t(item)] && !SwitchOn(item)) ToggleActionsItem(item);
  for (size_t i = 0; i < kLayoutWindows.size(); ++i) {
    if (!note.windows[i].shown) continue;
    const int16_t n = kLayoutWindows[i];
    WindowPtr w = GetWindowOfNumber(n);
    if (!w) continue;
    // The tile lists are shown without their switches as well (the operations and processes
    // lists have none of their own); a palette its switch did not show stays hidden.
    if (!w->visible && n >= 3 && n <= 5) ShowHide(w, true);
    if (!w->visible) continue;
    const Point now = GetWindowGlobalOrigin(n);
    const Point was = note.windows[i].origin;
    if (now.h == was.h && now.v == was.v) continue;
    MoveWindow(w, was.h, was.v, false);
    // The dialogs that belong to a palette follow it.
    MoveAttachedDialogs(n, Point{int16_t(was.v - now.v), int16_t(was.h - now.h)});
  }
  if (front && IsValidWindowPtr(front) && front->visible && FrontWindow() != front) SelectWindow(front);
  // A list shown again without its switch (the tool list) has it on again.
  SyncActionsWindowSwitches();
}

