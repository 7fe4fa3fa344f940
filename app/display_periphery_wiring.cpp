#include "app/display_periphery_wiring.h"

#include "app/cam_palette.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/process_entry.h"
#include "app/startup_hooks.h"
#include "app/tile_drawing.h"
#include "app/tile_moves.h"
#include "app/tile_faces.h"
#include "app/window_clicks.h"
#include "app/tile_lists.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/exploded_view.h"
#include "display/geowindow/font_dialog_module.h"
#include "display/geowindow/freehand_manipulator.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/plugin_drawing.h"
#include "plugins/api/qv_plugin.h"
#include "document/op_kinds.h"
#include "document/proc_group_queue.h"
#include "document/undo/undo_seams.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "services/usage_stats.h"
#include "services/user_abort.h"
#include "toolkit/items/item_tracking.h"
#include "ui/framework/dimension_drags.h"
#include "ui/framework/trash_palette.h"
#include "toolpaths/lathe/vbat_vectors.h"

#include <cstdlib>
#include <cstring>

namespace {


constexpr int16_t kGeometryWindowNumber = 9;
// Entry 5 of the cursor table (counted from one in the order the cursors are loaded): the hand
// that grips, shown while something is dragged.
constexpr int16_t kDragCursor = 1003;
constexpr int16_t kDisplayToolbarWindow = 121;

// A click in the geometry window's content goes to the free-hand drag first: a drag of one of
// its handles takes it; otherwise (no drag object, no handle hit, or a click that did not move)
// the ordinary click handling follows. The drag tracks the mouse in the window's own port.
// The point of a click in the geometry window, local to it; false while the window renders or
// is not open. The port is the window's until the scope ends.
struct GeoLocalClick {
  GrafPtr saved = GetQDPort();
  Point local{};
  bool ok = false;
  GeoLocalClick(const EventRecord* event, int16_t n) {
    if (!event || n != kGeometryWindowNumber || IsGeoWindowRendering()) return;
    WindowPtr w = GetWindowOfNumber(n);
    if (!w) return;
    SetPort(w);
    local = event->where;
    GlobalToLocal(&local);
    ok = true;
  }
  ~GeoLocalClick() { SetPort(saved); }
};

// The free-hand gizmo's handles (held with control and option, before the context menu).
bool FreehandContentClick(EventRecord* event, int16_t n) {
  GeoLocalClick click(event, n);
  return click.ok && FreehandDragMouseDown(click.local, false);
}

// A dimension under the point: dragged by its part, or its context menu with the control key.
bool DimensionContentClick(EventRecord* event, int16_t n) {
  GeoLocalClick click(event, n);
  GeoRef dim;
  return click.ok && DimensionMouseDown(&dim, click.local, false, EventHasControlKey(event));
}

// The free-hand drag's idle step; the other steps go on to what was installed before.
bool FreehandIdleStep(const char* name) {
  if (std::strcmp(name, "FreehandCSIdle") != 0) return false;
  UpdateFreehandDrag();
  return true;
}


// The frontmost visible window of the table that is neither the geometry window nor a palette;
// kNoWindow for none.
int16_t TableNumberOf(WindowPtr w) {
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == w) return n;
  return kNoWindow;
}

int16_t GetFrontDocWindow() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    if (!w->visible) continue;
    const int16_t n = TableNumberOf(w);
    switch (n) {
      case kNoWindow: case kGeometryWindowNumber: case 2: case 3: case 4: case 8: case 12: case 13:
      case 17: case 29: case 178:
        continue;
      default:
        return n;
    }
  }
  return kNoWindow;
}

// The active text item of a dialog window, 0 for none (or no dialog).
int16_t GetCurEditItem(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w || !IsDialog(w)) return 0;
  return int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
}

// A double click as every window tells one (one memory of the last mouse-down for the whole
// program: the same event asked again keeps its answer).
bool PaletteDoubleClick(const EventRecord* event) {
  return event && event->what == mouseDown && IsDoubleClick(*event);
}

// The dimension drags hand global points; the trash tracking takes the current port's and
// redraws the trash only when the answer changes from the last one.
bool gDragInsideGeo = true;
bool DragPointInGeoWindow(Point global) {
  Point local = global;
  GlobalToLocal(&local);
  gDragInsideGeo = TrackPtInGeoWindow(local, gDragInsideGeo);
  return gDragInsideGeo;
}

}  // namespace

bool ExplodedViewKeyboardForGeoWindow() {
  const int16_t front = GetFrontDocWindow();
  return front == kDisplayToolbarWindow || GetCurEditItem(front) == 0;
}

void WireDisplayPeriphery() {
  // Usage statistics and the event loop ask the one named callback registry.
  UsageStatsHooks usage = GetUsageStatsHooks();
  usage.getNamedCallback = [](const char* name, void** proc) {
    NamedCallbackProc found = nullptr;
    const int32_t rc = qv_GetNamedCallback(name, &found);
    if (rc == 0) *proc = reinterpret_cast<void*>(found);
    return rc;
  };
  SetUsageStatsHooks(usage);

  EventPendingHooks events = GetEventPendingHooks();
  events.hasNamedCallback = [](const char* name) {
    NamedCallbackProc found = nullptr;
    return qv_GetNamedCallback(name, &found) == 0;
  };
  RegisterIdleStepHandler(FreehandIdleStep);
  RegisterContentClickHandler(kGeometryWindowNumber, FreehandContentClick, kGeoClickManipulator);
  RegisterContentClickHandler(kGeometryWindowNumber, DimensionContentClick, kGeoClickDimensions);
  // A dimension dragged out of the geometry window lights the trash, and a drop there deletes it.
  DimDragHooks drags = GetDimDragHooks();
  drags.trackPtInGeoWindow = DragPointInGeoWindow;
  drags.drawTrashPicture = [](bool highlighted) {
    gDragInsideGeo = !highlighted;
    DrawTrashPicture(highlighted, true);
  };
  drags.updateSelectionPalettes = [] {
    if (auto f = GetUtilityWindowHooks().selectionRefresh) f();
  };
  SetDimDragHooks(drags);
  // The exploded view sees every event and every idle pass first while it is on.
  events.handleGeoKeyMode = [](EventRecord* e) { return e && ExplodedViewHandleEvent(*e); };
  events.geoKeyModeIdle = [] { return ExplodedViewIdle() == 0; };
  events.isKeyModeActive = IsKeyModeActive;
  SetEventPendingHooks(events);
  // While a handle of the free-hand gizmo is dragged: the drag cursor, and the mouse-position
  // readout through its idle step.
  FreehandDragHooks freehand = GetFreehandDragHooks();
  freehand.setDragCursor = [] {
    if (CursHandle c = ZMKGetCursor(kDragCursor)) ZMKSetCursor(c);
  };
  freehand.updateMouseReadout = [] { RunIdleStep("MousePositionIdle"); };
  SetFreehandDragHooks(freehand);
  ExplodedViewHooks exploded;
  exploded.partOpen = [] { return refnums.docRefNum > 0; };
  exploded.eventLoop = [](bool (*done)()) { EventLoop(done); };
  exploded.isGeoWindowRendering = IsGeoWindowRendering;
  exploded.keyboardForGeoWindow = ExplodedViewKeyboardForGeoWindow;
  exploded.menuBarText = [] {
    static char text[256];
    GetAppString(43, kExplodedMenuText, text, sizeof text);
    return static_cast<const char*>(text);
  };
  exploded.idleStep = RunIdleStep;
  exploded.invalidateWindows = [] {
    for (int16_t n : {121, 2, 3, 4, 5, 8}) InvalWindow(n);
  };
  SetExplodedViewHooks(exploded);

  InstallTileDrawing();
  InstallTileListMoves();  // the row regions' drop of the operation list
  InstallTileFaces();
  // A kind tile of the CAM palette dragged to the process list: the process it lands on, or the
  // row between processes it is inserted at.
  CAMPaletteHooks cam = GetCAMPaletteHooks();
  cam.trackTileDrag = [](int16_t tile, const EventRecord* event, bool* insert) -> int16_t {
    TileList palette;
    palette.window = 13;
    palette.count = tile;
    Point where{};
    if (event) {
      where = event->where;
    } else {
      GetMouse(&where);
      if (GetQDPort()) LocalToGlobal(&where);
    }
    bool moved = false, region = false;
    int32_t target = -1;
    DragTiles(palette, where, tile, &moved, &region, &target);
    if (!moved || target < 1) return 0;
    if (insert) *insert = region;
    const TileList& processes = GetTileList(5);
    return region ? TileRowToIndex(processes, int16_t(target - 2), true) : TileRowToIndex(processes, int16_t(target), false);
  };
  // The palette's drawn buttons are followed by the toolkit; its tiles' double clicks are told
  // as the list manager tells them.
  cam.trackDrawnButton = [](int16_t item) { return TKTrackDrawnButton(kCAMPaletteWindow, item); };
  cam.isDoubleClick = PaletteDoubleClick;
  SetCAMPaletteHooks(cam);
  // The toolbar's label after an operation's group is opened: its system and workgroup.
  UtilityWindowHooks utility = GetUtilityWindowHooks();
  utility.drawCSWGLabel = [] {
    DrawCSWGLabel(false, false, false);
    DrawCSWGLabel(true, false, false);
  };
  SetUtilityWindowHooks(utility);
  // An operation's tile after its marks changed: its item when its row shows, then the edge
  // tiles (which draw it when it is just outside the rows).
  OpKindHooks kinds = GetOpKindHooks();
  kinds.invalOpTile = [](int16_t op) {
    TileList& l = GetTileList(3);
    if (IsTileVisible(l, op)) InvalTileRect(3, TileIndexToRow(l, op, false), nullptr);
    DrawTileListNeighbours(l);
  };
  SetOpKindHooks(kinds);
  // The tile refreshes an undo swap asks for.
  SetUndoRefreshHandler("InvalTileRect", [](int32_t list, int32_t row) { InvalTileRect(int16_t(list), int16_t(row), nullptr); });
  SetUndoRefreshHandler("DrawTileListNeighbours", [](int32_t list, int32_t) {
    if (list >= 3 && list <= 5) DrawTileListNeighbours(GetTileList(int16_t(list)));
  });

  // The font dialog module: the shell's in-dialog flag while it shows, released at shutdown.
  FontDialogHooks font;
  font.setInWinDialog = [](bool on) { bInWinDialog = on; };
  SetFontDialogHooks(font);
  RegisterAppStep("UnloadFontDialogModule", [] {
    FreeFontDialogModule();
    return true;
  });

  // A user stop empties the queue of process groups waiting for their operation modifiers.
  StopPollHooks stop = GetStopPollHooks();
  stop.emptyPendingOpQueue = [] { ClearProcGroupQueue(); };
  SetStopPollHooks(stop);

  // The tool vectors' lines, arcs and arrows are the plug-in interface's drawing.
  VBATDrawHooks vbat = GetVBATDrawHooks();
  vbat.drawLine3d = qv_DrawLine3d;
  vbat.drawArc3d = [](int16_t cs, int32_t dir, const TPt3d& centre, const TPt3d& from, const TPt3d& to, double radius,
                      int32_t colour, int32_t width) {
    const double c[3] = {centre.x, centre.y, centre.z}, a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    qv_DrawArc3d(cs, dir, c, a, b, radius, colour, width);
  };
  vbat.drawVecArrow = [](const TPt3d& point, const TPt3d& vector) {
    const double p[3] = {point.x, point.y, point.z}, v[3] = {vector.x, vector.y, vector.z};
    qv_DrawVecArrow(p, v);
  };
  SetVBATDrawHooks(vbat);
}
