/*
 * Decides what a press in the geometry window does by offering it to a chain of tests, where true
 * means the click is consumed and false lets the next one try. The three registered step handlers
 * turn the event into a local point and modifier flags, then call the tests for view drags,
 * markers, coordinate-system axes and the profiler. Entity and position picks go to a waiting
 * palette tool or to the front window, depending on the tool state. Drags, dialogs and most pick
 * targets pass through one shared hook table, whose empty entries fall back to the program's own
 * routines.
 */
#include "app/click_tests.h"

#include "app/current_context.h"
#include "app/event_pending.h"
#include "app/interrogation.h"
#include "app/pick_handover.h"
#include "app/prompt_band.h"
#include "app/globals.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "display/geowindow/cs_markers.h"
#include "display/geowindow/exploded_view.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/viewports/touch_input.h"
#include "geometry/coord_systems.h"
#include "geometry/nearest_points.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/solid_profile_seam.h"
#include "services/callback_lists.h"
#include "toolkit/dlog/item_handlers.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/pick_searches.h"
#include "ui/framework/toolpath_pick.h"

#include <algorithm>

namespace {

// Starts with every entry null, so the program's own routines run until SetClickTestHooks replaces
// the whole table. To change one entry, copy the current table, edit it and set it back.
ClickTestHooks gHooks;

bool ProbeManagerBusy() { return gHooks.probeManagerBusy ? gHooks.probeManagerBusy() : TouchModuleAvailable(); }
bool InteropViewMode() {
  return gHooks.interopViewMode ? gHooks.interopViewMode() : HasNamedCallback("OrlavexEIscarMode");
}

bool RotateDrag(Point p) {
  if (gHooks.rotateDrag) return gHooks.rotateDrag(p);
  return TrackballDrag(GetGeoWindow(), TPt3d{double(p.h), double(p.v), 0}, true, nullptr);
}
bool ZoomDragAt(Point p) { return gHooks.zoomDrag ? gHooks.zoomDrag(p) : ZoomDrag(p); }
// The pan follows the mouse from where the button went down.
bool PanDragAt(Point p) { return gHooks.panDrag ? gHooks.panDrag(p) : PanDrag(); }
bool ZoomBoxDragAt(Point p) { return gHooks.zoomBoxDrag ? gHooks.zoomBoxDrag(p) : ZoomWindow(p); }

int16_t FrontNumber() { return gHooks.frontWindow ? gHooks.frontWindow() : GetWindowNumber(FrontWindow()); }

void ToolPick(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point, int32_t a, int32_t b) {
  if (gHooks.toolStatePick) gHooks.toolStatePick(option, ref, shift, usePoint, point, a, b);
  else ToolStatePick(option, ref, shift, usePoint, point, a, b);
}

void Interrogate(int16_t w, const GeoRef& ref, int32_t extra, bool shift, bool usePoint, const TPt3d* point, int32_t a,
                 int32_t b) {
  if (gHooks.interrogatePick) gHooks.interrogatePick(w, ref, extra, shift, usePoint, point, a, b);
  else InterrogatePick(w, ref, extra, shift, usePoint, point, a, b);
}

// An installed hook replaces all three reloads; it does not run in addition to them.
void RefreshSelectionItems() {
  if (gHooks.refreshSelectionItems) return gHooks.refreshSelectionItems();
  LoadItemByWindow(114, 1);
  LoadItemByWindow(134, 8);
  LoadItemByWindow(134, 9);
}

}  // namespace

void SetClickTestHooks(const ClickTestHooks& hooks) { gHooks = hooks; }
const ClickTestHooks& GetClickTestHooks() { return gHooks; }

// Outside the interop mode, control refuses the click, the secondary modifier pans and a plain
// press draws a zoom box. In the interop mode the secondary modifier rotates, or zooms with
// control; without it the ordinary rules below apply.
bool ViewDragClick(bool& controlFlag, bool secondaryModifier, Point where) {
  if (ProbeManagerBusy()) return false;
  if (InteropViewMode() && secondaryModifier) {
    if (!controlFlag) return RotateDrag(where);
    // The flag is cleared only after a zoom that reports success, so a refused one leaves the
    // caller's control state intact.
    if (!ZoomDragAt(where)) return false;
    controlFlag = false;
    return true;
  }
  if (controlFlag) return false;
  return secondaryModifier ? PanDragAt(where) : ZoomBoxDragAt(where);
}

// With 96 dots per inch and a scale of 2 pixels per unit this gives 96 / 2 * 0.5 = 24 units, which
// is 48 pixels or half an inch.
double CSAxisLength() {
  const double scale = ViewScale();
  // Written as a negated comparison so that a NaN scale also returns 0 instead of passing through
  // the division.
  if (!(scale > 0)) return 0;
  return double(gScreenResH) / scale * 0.5;
}

// The first hit in list order wins where axes overlap. The row is written only on a hit and is a
// list index, so callers need GetCSListEntry to get the coordinate system itself.
bool HitCSAxes(Point where, int16_t* row) {
  const double len = CSAxisLength();
  // PickSegmentHit is given no click point, so the aperture has to be set before the loop.
  SetPickAperture(where, -1);
  const TPt3d origin{0, 0, 0};
  const TPt3d ends[3] = {{len, 0, 0}, {0, len, 0}, {0, 0, len}};
  const int16_t count = GetCSListCount();
  for (int16_t i = 0; i < count; ++i) {
    const int16_t cs = GetCSListEntry(i);
    const CSRec* rec = GetCSRec(cs);
    if (!rec || rec->displayState != 2) continue;
    for (const TPt3d& end : ends) {
      if (!PickSegmentHit(end, origin, cs)) continue;
      if (row) *row = i;
      return true;
    }
  }
  return false;
}

// A waiting palette tool gets the entity with or without option; otherwise a click without option
// alone is dropped here.
void DeliverEntityPick(const GeoRef& ref, int32_t extra, bool optionOnly, bool shift, Point where) {
  if (gPaletteToolState != kDefaultPaletteToolState) {
    ToolPick(optionOnly, ref, shift, false, nullptr, -1, -1);
    return;
  }
  if (!optionOnly) return;
  const int16_t w = FrontNumber();
  if (w == kShapeSpreadsheetWindow) {
    // Curves and solids are ignored while the spreadsheet is in front, and they do not fall
    // through to the interrogation.
    if (ref.type == kGeoCurve || ref.type == kGeoSolid) return;
    if (gHooks.spreadsheetTakeEntity) gHooks.spreadsheetTakeEntity(ref, shift);
    else SpreadsheetTakeEntity(ref, shift);
    return;
  }
  // A hole's axis has two ends: the click tells the interrogation which one is meant.
  if (ref.type == kGeoHole) {
    // These are window pixels with a zero depth, not a position in a coordinate system.
    const TPt3d p{double(where.h), double(where.v), 0};
    Interrogate(w, ref, extra, shift, true, &p, -1, -1);
  } else {
    Interrogate(w, ref, extra, shift, false, nullptr, -1, -1);
  }
}

bool DeliverPositionPick(Point where) {
  // A palette tool takes entities, not bare positions.
  if (gPaletteToolState != kDefaultPaletteToolState) return false;
  TPt3d p{};
  if (!ScreenToGridPoint(where, 0, p)) return false;
  return InterrogatePosition(FrontNumber(), p);
}

// Without option alone the click goes to the profiler's own selection; with it, the element under
// the point is handed to the tool or the front window.
bool ProfilerClick(Point where, bool secondaryModifier, bool controlFlag, bool shiftCommand, bool optionOnly,
                   int32_t extra, bool shift) {
  if (!IsProfilerActive()) return false;
  if (!optionOnly) {
    const bool handled = gHooks.profilerSelectClick
                             ? gHooks.profilerSelectClick(where, secondaryModifier, controlFlag, shiftCommand)
                             : ProfilerClickAt(where, secondaryModifier, controlFlag, shiftCommand);
    if (!handled) return false;
    RefreshSelectionItems();
    return true;
  }
  GeoRef ref = kNoGeoRef;
  TPt3d point{};
  int32_t a = -1, b = -1;
  if (!ProfilerElementPick(where, &point, &a, &b, &ref)) return false;
  if (gPaletteToolState != kDefaultPaletteToolState) {
    ToolPick(true, ref, shift, true, &point, a, b);
  } else {
    const int16_t w = FrontNumber();
    // With the spreadsheet in front the element goes nowhere, yet the click still counts as
    // consumed.
    if (w != kShapeSpreadsheetWindow) Interrogate(w, ref, extra, shift, true, &point, a, b);
  }
  return true;
}

bool ProfilerDepthClick(Point where, bool contextFlag) {
  if (!IsProfilerActive()) return false;
  // The tolerance is at least 5: a setting of 3 is raised to 5, while 8 stays 8.
  SetPickAperture(where, std::max<int32_t>(GetPickTolerance(), 5));
  const bool hit = gHooks.hitTestGLName ? gHooks.hitTestGLName(kProfilerDepthPlaneName) : false;
  if (!hit) return false;
  if (contextFlag) {
    Point global = where;
    const Point origin = GetWindowGlobalOrigin(9);
    // The menu takes a global point: local 120 with a window origin of 300 becomes 420.
    global.h = int16_t(global.h + origin.h);
    global.v = int16_t(global.v + origin.v);
    if (gHooks.contextMenu) gHooks.contextMenu(global, kProfilerContextMenu);
    else DoContextMenu(global, kProfilerContextMenu, false, 0);
    return true;
  }
  return gHooks.profilerDepthDrag ? gHooks.profilerDepthDrag() : TrackProfilerDrag();
}

// Paths are tried in list order and the first usable hit wins. Each output pointer may be null,
// and none is written on a miss.
bool ProfilerElementPick(Point where, TPt3d* point, int32_t* value1, int32_t* value2, GeoRef* ref) {
  if (!IsProfilerActive()) return false;
  const int16_t cs = GetProfilerDisplayCS();
  const int32_t count = ProfilerPathListCount();
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = -1;
    // Between its ends the element is taken at its middle; a click on an end takes that end.
    double t = 0.5;
    CPath& path = GetProfilerPath(i).path;
    if (!PickPathElement(where, &index, &t, path, cs, int16_t(i), true, nullptr) || index < 0) continue;
    CFeature f;
    // An index the path cannot supply moves the search to the next path.
    if (!path.get(index, f)) continue;
    if (point) *point = f.point_at(t);
    if (value1) *value1 = i;
    if (value2) *value2 = index;
    if (ref) *ref = GeoRef{i, kGeoNone};
    return true;
  }
  return false;
}

// ---- Window 9's steps -----------------------------------------------------------------------------

namespace {

constexpr int16_t kGeoWindowNumber = 9;

// The press of window 9 in its local coordinates (the dispatcher has made its port current).
bool LocalPress(const EventRecord* event, int16_t n, Point* local) {
  if (!event || event->what != mouseDown || n != kGeoWindowNumber) return false;
  *local = event->where;
  // Converts through the current port, so window 9's port must be current.
  GlobalToLocal(local);
  return true;
}

}  // namespace

bool GeoRenderedViewClick(EventRecord* event, int16_t n) {
  Point local{};
  if (!LocalPress(event, n, &local) || !IsGeoWindowRendering()) return false;
  bool control = EventHasControlKey(event);
  // The result is dropped on purpose: during rendering the press must not reach the later steps.
  ViewDragClick(control, EventHasSecondaryModifier(event), local);
  return true;
}

bool GeoMarkerStepClick(EventRecord* event, int16_t n) {
  Point local{};
  if (!LocalPress(event, n, &local)) return false;
  const bool optionOnly = EventHasOptionOnly(event);
  const bool command = EventHasCmdKey(event);
  // The profile markers first: the profiler's click after them lets its markers go on a click
  // beside its paths. Their menus come through the context-menu routing.
  if (!EventHasControlKey(event) && !IsKeyModeActive() && ClickAnyMarker(local, false, IsDoubleClick(*event)))
    return true;
  if (!command && !optionOnly && ProfilerDepthClick(local, EventHasControlKey(event))) return true;
  // The axes are only there to be hit while they are drawn.
  if (!ShouldDrawCSMarkers()) return false;
  int16_t row = -1;
  if (!HitCSAxes(local, &row)) return false;
  if (!optionOnly && !command) {
    const int16_t cs = GetCSListEntry(row);
    // An entry of 0 or below changes nothing, but the hit is still consumed.
    if (cs > 0) ChangeCurCS(cs);
  }
  return true;
}

// The profiler sees the press only when no view drag took it.
bool GeoViewDragStepClick(EventRecord* event, int16_t n) {
  Point local{};
  if (!LocalPress(event, n, &local)) return false;
  bool control = EventHasControlKey(event);
  const bool secondary = EventHasSecondaryModifier(event);
  if (ViewDragClick(control, secondary, local)) return true;
  const bool shift = EventHasShiftKey(event);
  return ProfilerClick(local, secondary, control, shift && EventHasCmdKey(event), EventHasOptionOnly(event), 0,
                       shift);
}

void WireClickTests() {
  RegisterContentClickHandler(kGeoWindowNumber, GeoRenderedViewClick, kGeoClickCutPartDrag);
  RegisterContentClickHandler(kGeoWindowNumber, GeoMarkerStepClick, kGeoClickMarkers);
  RegisterContentClickHandler(kGeoWindowNumber, GeoViewDragStepClick, kGeoClickTrackDrag);
  RegisterContentClickHandler(kGeoWindowNumber, PromptPointClick, kGeoClickTwoPoint);
}
