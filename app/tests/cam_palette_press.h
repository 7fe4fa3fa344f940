#pragma once
// The CAM palette's Do It as a user gives it in a program run: the palette shown through its item
// of the actions palette, then a press held and released on its item 1.
#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_pal.h"

namespace apptest {

// The actions palette's switch of the CAM palette.
constexpr int16_t kCAMPaletteSwitch = 4;

// The CAM palette up, as its item of the actions palette shows it, with its items brought up to date.
inline void ShowCAMPalette() {
  if (TKGetItemValue(kActionsWindow, kCAMPaletteSwitch) == 0) ToggleActionsItem(kCAMPaletteSwitch);
  UpdateCAMPaletteItems();
}

// A press held and released on the palette's Do It, the run not waiting on the progress strip, as
// in a script. No mouse state is left for what runs next.
inline void PressCAMPaletteDoIt() {
  if (WindowPtr cam = GetWindowOfNumber(kCamPalWindow)) {
    const Rect box = TKGetItemRecRect(kCamPalWindow, 1);
    Point at{int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2)};
    GrafPtr was = nullptr;
    GetPort(&was);
    SetPort(cam);
    LocalToGlobal(&at);
    SetPort(was);
    QueueMouseState(at, true);
    QueueMouseState(at, false);
    EventRecord doIt{};
    doIt.what = mouseDown;
    doIt.where = at;
    SetScriptRunning(true);
    HandleCAMPaletteItem(1, &doIt, false);
    SetScriptRunning(false);
  }
  ClearQueuedMouseStates();
  SetMouseState(Point{0, 0}, false);
}

}  // namespace apptest
