#include "app/window_layout_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/pending_calls.h"
#include "app/startup_hooks.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "solids/table/solid_table.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/toolkit_hooks.h"

namespace {

constexpr int16_t kWindowsMenu = 13;
constexpr int16_t kCloseAllItem = 1;

int16_t MenuOf(int32_t choice) { return int16_t(uint32_t(choice) >> 16); }
int16_t ItemOf(int32_t choice) { return int16_t(choice & 0xFFFF); }

}  // namespace

bool RunWindowLayoutMenuItem(int32_t menuChoice) {
  const int16_t menu = MenuOf(menuChoice), item = ItemOf(menuChoice);
  if (menu == kWindowsMenu && item == kCloseAllItem) {
    CloseAllWindows();
    return true;
  }
  if (menu == kWindowSubmenuId) {
    DoWindowMenu(item);
    return true;
  }
  return false;
}

void WireWindowLayout() {
  ToolkitHooks tk = GetToolkitHooks();
  tk.toggleCollapseWindow = [](int16_t n, int16_t width) { ToggleCollapseWindow(n, width); };
  tk.closeFrontWindow = CloseFrontWindow;
  tk.bodyCount = LiveSolidCount;
  tk.noteParkedWindowMoved = NoteParkedWindowMoved;
  tk.unparkIfParked = UnparkIfParked;
  SetToolkitHooks(tk);

  // The registry takes every zoom-box click: it asks the window's object when it has one.
  EventPendingHooks events = GetEventPendingHooks();
  events.zoomRegistryWindow = [](int16_t n, Point where, int16_t part) { HandleZoomBox(n, where, part); };
  SetEventPendingHooks(events);

  // The loop's and the toolbox hook's registry states: 0 a collapse-box click (park or
  // restore), 1 a window shown and 3 before a zoom (restore), 2 park.
  PendingCallHooks pending = GetPendingCallHooks();
  pending.setRegistryState = ParkOrRestoreWindow;
  SetPendingCallHooks(pending);

  // A parked window that is collapsed stores no default rectangle of its caption; its height
  // before parking is its unrolled height.
  WindowTableHooks table = GetWindowTableHooks();
  table.layoutCollapsed = [](int16_t n) { return IsWindowParked(n) && IsWindowCollapsed(n); };
  table.unrolledHeight = [](int16_t n, int16_t* height) {
    const ParkRec* rec = GetParkRec(n);
    if (!rec || !rec->parked || !height) return false;
    *height = int16_t(rec->savedBottom - rec->savedTop);
    return *height > 0;
  };
  SetWindowTableHooks(table);

  RegisterAppStep("ResetWindowLayoutState", [] {
    InitParkTable();
    SetCascadeOrigin();
    return true;
  });
  RegisterAppStep("RelayoutRegisteredWindows", [] {
    RefreshParkedWindows();
    return true;
  });
}
