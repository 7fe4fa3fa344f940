#include "app/ctool_wiring.h"

#include "app/selection_buttons.h"
#include "app/window_helpers.h"
#include "display/geowindow/ctool_drawing.h"
#include "display/geowindow/geo_ports.h"
#include "display/picking/path_positions.h"
#include "platform/quickdraw.h"
#include "services/ctool.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/framework/trash_palette.h"

namespace {

Point GeoToGlobal(Point local) {
  WindowPtr w = GetGeoWindow();
  return w ? WindowLocalToGlobal(w, local) : local;
}

bool WindowContains(int16_t window, Point global) {
  // The utility markers module's window is the module's own: it tells its rectangle.
  if (window == kMarkersModuleWindow) {
    Rect r{};
    if (!GetMarkersWindowRect(&r)) return false;
    // Main-window client coordinates are the toolbox's global ones.
    return PtInRect(global, &r);
  }
  if (IsWindowCollapsed(window)) return false;
  Rect r = GetWindowFullRect(window, true);
  return !EmptyRect(&r) && PtInRect(global, &r);
}

}  // namespace

void WireCToolServices() {
  InstallCToolDrawing();
  CToolWindowServices w;
  w.geoToGlobal = GeoToGlobal;
  w.windowContains = WindowContains;
  w.trashRect = GetTrashItemRect;
  w.drawTrash = DrawTrashButton;
  w.trashDragBegin = [] { TKEnableItem(kTrashWindow, kTrashItem, true); };
  w.trashDragEnd = [] {
    UpdateDeleteButton();
    InvalWindow(kTrashWindow);
  };
  SetCToolWindowServices(w);
  // A utility tool dropped on the geometry window lands on the toolpath element under the point.
  InstallUToolScreenHooks();
}
