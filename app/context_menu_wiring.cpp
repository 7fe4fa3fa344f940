#include "app/context_menu_wiring.h"
#include "geometry/geo_context_menu.h"

#include "app/context/delete_selected.h"
#include "app/event_pending.h"
#include "app/geo_click.h"
#include "app/globals.h"
#include "app/hook_chain.h"
#include "app/op_tile_commands.h"
#include "app/redo_all.h"
#include "app/tile_lists.h"
#include "display/geowindow/exploded_view.h"
#include "document/op_kinds.h"
#include "document/processes/process_list_menu.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "toolkit/draw/item_looks.h"
#include "tools/part/tool_list_files.h"
#include "tools/part/tool_table.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal_menu.h"
#include "ui/dialogs/context_menu.h"
#include "ui/dialogs/context_menu_owners.h"

#include <string>
#include <vector>

namespace {

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kOpsWindow = 3;
constexpr int16_t kSyncWindow = 201;

bool (*gPrevDialogEvent)(EventRecord*) = nullptr;

bool IsTileWindow(int16_t n) { return n >= 3 && n <= 5; }

int16_t WindowNumberAt(Point where, WindowPtr* out) {
  WindowPtr w = nullptr;
  if (FindWindow(where, &w) != inContent || !w) return kNoWindow;
  for (int16_t i = 0; i < kNoWindow; ++i)
    if (gWindowTable[i].window == w) {
      if (out) *out = w;
      return i;
    }
  return kNoWindow;
}

Point LocalIn(WindowPtr w, Point where) {
  GrafPtr saved = GetQDPort();
  SetPort(w);
  GlobalToLocal(&where);
  SetPort(saved);
  return where;
}

// The solid profiler's element test at the click: a path of the running profiler lies there.
bool OnProfilerPath(WindowPtr w, Point where) {
  if (!ProfilerOn()) return false;
  const ProfilerViewHooks& v = GetProfilerViewHooks();
  int16_t path = -1;
  return v.hitProfilePath && v.hitProfilePath(LocalIn(w, where), &path) && path >= 0;
}

bool DialogEventFirst(EventRecord* event) {
  if (RouteContextClick(event)) return true;
  return gPrevDialogEvent && gPrevDialogEvent(event);
}

bool ContextClick(EventRecord* event, int16_t) { return RouteContextClick(event); }

int16_t RowItemIndex(int16_t window, int16_t item) {
  if (!IsTileWindow(window)) return 0;
  const TileList& l = GetTileList(window);
  const int16_t index = TileRowToIndex(l, item, false);
  return index >= 1 && index <= l.count ? index : int16_t(0);
}

// The operation of the operations list's row at the global point; -1 when none.
int16_t OpAtPoint(Point where) {
  WindowPtr w = GetWindowOfNumber(kOpsWindow);
  if (!w) return -1;
  const Point local = LocalIn(w, where);
  const TileList& l = GetTileList(kOpsWindow);
  for (int16_t item = 3; item <= l.lastItem; ++item) {
    const Rect r = TKGetItemRectInSlot(kOpsWindow, item);
    if (PtInRect(local, &r)) {
      const int16_t op = RowItemIndex(kOpsWindow, item);
      return op > 0 ? op : int16_t(-1);
    }
  }
  return -1;
}

// The profiler markers' menu (window 14 with the variant flag): the marker set hands its entries
// and the checked one, and takes back the chosen entry.
struct MarkerMenu {
  const std::vector<std::string>* items = nullptr;
  int32_t checked = 0;
  int32_t chosen = 0;
};
MarkerMenu gMarkerMenu;

void MarkerMenuPrepare(MenuHandle menu, int16_t, int16_t) {
  if (!menu || !gMarkerMenu.items) return;
  while (CountMItems(menu) > 0) DeleteMenuItem(menu, 1);
  for (const std::string& text : *gMarkerMenu.items) {
    appendmenu(menu, " ");
    setmenuitemtext(menu, CountMItems(menu), text.c_str());
  }
  if (gMarkerMenu.checked > 0) CheckItem(menu, int16_t(gMarkerMenu.checked), true);
}

void MarkerMenuChoose(int16_t entry) { gMarkerMenu.chosen = entry; }

// The marker set's context menu at a pixel of the geometry window.
int32_t ShowMarkerMenu(Point pt, int16_t type, const std::vector<std::string>& items, int32_t checked) {
  if (type != kMarkerContextMenu || items.empty()) return 0;
  const Point where = GeoWindowToGlobal(pt);
  gMarkerMenu = MarkerMenu{&items, checked, 0};
  DoContextMenu(where, kMarkerContextMenu, true, 0);
  const int32_t chosen = gMarkerMenu.chosen;
  gMarkerMenu = MarkerMenu{};
  return chosen;
}

}  // namespace

bool RouteContextClick(const EventRecord* event) {
  if (!event || event->what != mouseDown || !EventHasControlKey(event)) return false;
  WindowPtr w = nullptr;
  const int16_t n = WindowNumberAt(event->where, &w);
  if (n != kGeoWindow && !IsTileWindow(n)) return false;
  const bool variant = n == kGeoWindow && OnProfilerPath(w, event->where);
  // A control-click on a chain marker opens the marker's own menu.
  if (n == kGeoWindow && !variant) {
    const GeoClickHooks& clicks = GetGeoClickHooks();
    Point local = event->where;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    GlobalToLocal(&local);
    SetPort(saved);
    if (clicks.markerMouseDown && !IsKeyModeActive() && clicks.markerMouseDown(local, false, true)) return true;
    // The entity under the click has its own menu (or none while its kind is not pickable);
    // elsewhere the window's menu opens.
    SetPort(w);
    const bool picked = GeoContextClick(local, EventHasPrimaryModifier(event));
    SetPort(saved);
    if (picked) return true;
    // The window's own menu is about no entity, whatever the last menu was opened on.
    SetContextMenuEntity(kNoGeoRef);
  }
  DoContextMenu(event->where, n, variant, 0);
  return true;
}

void OpsRowMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem) {
  // The chart's rows stand for its current operation (row -1); the list's header has no row.
  int32_t row = -1;
  if (hotItem >= 3) row = hotItem - GetTileList(kOpsWindow).firstItem + 1;
  else if (hotItem > 0) row = 0;
  UpdateOpTileMenu(menu, menuId, row);
}

void OpsRowMenuChoose(int16_t entry, bool, int32_t point) {
  const Point where{int16_t(point >> 16), int16_t(point & 0xFFFF)};
  SetOpMenuTarget(OpAtPoint(where));
  HandleOpTileCommand(entry, false);
  SetOpMenuTarget(-1);
}

void WireContextMenus() {
  RegisterContextMenuOwners();
  ContextMenuOwner ops = GetContextMenuOwner(kOpsWindow, false);
  ops.prepare = OpsRowMenuPrepare;
  ops.choosePoint = OpsRowMenuChoose;
  SetContextMenuOwner(kOpsWindow, false, ops);
  ContextMenuOwner markers;
  markers.prepare = MarkerMenuPrepare;
  markers.choose = MarkerMenuChoose;
  SetContextMenuOwner(kMarkerContextMenu, true, markers);
  MarkerViewHooks view = GetMarkerViewHooks();
  view.contextMenu = ShowMarkerMenu;
  SetMarkerViewHooks(view);
  ContextMenuOwner chart = GetContextMenuOwner(kSyncWindow, false);
  chart.prepare = OpsRowMenuPrepare;
  SetContextMenuOwner(kSyncWindow, false, chart);

  ContextMenuHooks hooks = GetContextMenuHooks();
  hooks.lastRowItem = [](int16_t window) { return IsTileWindow(window) ? GetLastTileItem(window) : int16_t(0); };
  hooks.rowIndex = RowItemIndex;
  hooks.rowOfItem = [](int16_t window, int16_t item) {
    return IsTileWindow(window) ? int16_t(item - GetTileList(window).firstItem + 1) : int16_t(item - 2);
  };
  SetContextMenuHooks(hooks);

  ProcessListMenuHooks processes = GetProcessListMenuHooks();
  processes.processAtRow = [](int32_t row) {
    const TileList& l = GetTileList(5);
    const int16_t index = TileRowToIndex(l, int16_t(row), true);
    return index >= 1 && index <= l.count ? index : int16_t(0);
  };
  SetProcessListMenuHooks(processes);

  // The tool list's sort entry renumbers by turret group and position (the menus offer it on a
  // multi-task machine only).
  ToolRowMenuHooks tools;
  tools.sortTools = [] { SortTools(0, nullptr); };
  tools.loadToolList = LoadToolList;
  tools.saveToolList = SaveToolList;
  SetToolRowMenuHooks(tools);
  // Cutting and pasting tools delete the selection through the one Delete command of the lists.
  ToolListFileHooks toolFiles;
  toolFiles.deleteSelectedTools = [] {
    const int16_t front = gFrontWorkWindow;
    gFrontWorkWindow = 4;
    DeleteSelected(1);
    gFrontWorkWindow = front;
  };
  SetToolListFileHooks(toolFiles);

  CamPalMenuHooks cam;
  cam.redoAllOperations = [](int32_t) { RedoAllOperations(false); };
  SetCamPalMenuHooks(cam);

  ActionsPalHooks actions = GetActionsPalHooks();
  actions.contextMenu = [](int16_t window, Point where, int16_t) { DoContextMenu(where, window, false, 0); };
  SetActionsPalHooks(actions);

  EventPendingHooks events = GetEventPendingHooks();
  ChainHook(events.handleDialogEvent, DialogEventFirst, gPrevDialogEvent);
  SetEventPendingHooks(events);
  // A control-click in the geometry window or a tile list opens its menu.
  for (int16_t n : {kGeoWindow, int16_t(3), int16_t(4), int16_t(5)}) RegisterContentClickHandler(n, ContextClick, kGeoClickEntityPick);
}
