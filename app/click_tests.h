#pragma once
// The tests a click in the geometry window (window 9) goes through, each answering whether it
// consumed the click so that the content-click handler can try the next: a view drag, the axes
// of the shown coordinate systems, a profiler element and the profiler's depth plane, and the
// hand-over of a picked entity to the active tool or to the focused field of the front window.
//
// Points are window 9's local coordinates. The drags, the selection tests and the places a
// pick goes are reached through ClickTestHooks; an empty hook calls the program's own routine
// (the live trackball, the pan, zoom and zoom-box drags, the profiler's click and depth drag,
// the tool-state pick, the interrogation, the spreadsheet), so tests can watch the decisions.
#include "geometry/georef.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

inline constexpr int32_t kDefaultPaletteToolState = 40;
inline constexpr int16_t kShapeSpreadsheetWindow = 7;
inline constexpr int32_t kProfilerContextMenu = 9;
// The rendering layer's object name of the profiler's depth plane.
inline constexpr int32_t kProfilerDepthPlaneName = 1;

struct ClickTestHooks {
  // The touch-probe manager is loaded and answers its get-info selector 3 with other than -1.
  bool (*probeManagerBusy)() = nullptr;
  bool (*interopViewMode)() = nullptr;  // a callback is registered as "OrlavexEIscarMode"
  bool (*rotateDrag)(Point local) = nullptr;
  bool (*zoomDrag)(Point local) = nullptr;
  bool (*panDrag)(Point local) = nullptr;
  bool (*zoomBoxDrag)(Point local) = nullptr;
  // The profiler's own selection click: extend, context, end markers only.
  bool (*profilerSelectClick)(Point local, bool extend, bool context, bool markerOnly) = nullptr;
  bool (*profilerDepthDrag)() = nullptr;
  // The rendering layer's selection test of a named object inside the current pick rectangle.
  bool (*hitTestGLName)(int32_t name) = nullptr;
  void (*contextMenu)(Point global, int32_t windowNumber) = nullptr;
  // The front window's number (374 none).
  int16_t (*frontWindow)() = nullptr;
  void (*toolStatePick)(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point,
                        int32_t value1, int32_t value2) = nullptr;
  void (*interrogatePick)(int16_t window, const GeoRef& ref, int32_t extra, bool shift, bool usePoint,
                          const TPt3d* point, int32_t value1, int32_t value2) = nullptr;
  void (*spreadsheetTakeEntity)(const GeoRef& ref, bool shift) = nullptr;
  // The items that follow the selection: item 1 of window 114, items 8 and 9 of window 134.
  void (*refreshSelectionItems)() = nullptr;
};
void SetClickTestHooks(const ClickTestHooks& hooks);
const ClickTestHooks& GetClickTestHooks();

// Pan, rotate or zoom from the click. After a zoom drag in the interop view mode the caller's
// control flag is cleared, so that the rest of the handling no longer takes the click as a
// context click.
bool ViewDragClick(bool& controlFlag, bool secondaryModifier, Point where);

// The axis length of the CS markers: half an inch on the screen at any zoom (screen dots per
// inch over the view scale in pixels per unit, halved).
double CSAxisLength();
// A click on an X, Y or Z axis of a CS shown with its axes (display state 2); row is the CS's
// place in the CS list.
bool HitCSAxes(Point where, int16_t* row);

void DeliverEntityPick(const GeoRef& ref, int32_t extra, bool optionOnly, bool shift, Point where);
// An option-click on no entity at the local point: with no palette tool waiting, the position
// under it (in the current CS at depth 0, snapped as points are, ScreenToGridPoint) goes to the
// front window's focused field when that field takes picked positions (InterrogatePosition).
// False when nobody took it.
bool DeliverPositionPick(Point where);

bool ProfilerClick(Point where, bool secondaryModifier, bool controlFlag, bool shiftCommand, bool optionOnly,
                   int32_t extra, bool shift);
bool ProfilerDepthClick(Point where, bool contextFlag);

// The profile element under a point: the point on it (in the profiler's CS), the element's
// reference (its path as the slot, type 11) and its two values (the path and the element's place
// in it). False, and ref left as it was, when no element lies under the point.
bool ProfilerElementPick(Point where, TPt3d* point, int32_t* value1, int32_t* value2, GeoRef* ref);

// ---- Window 9's steps -----------------------------------------------------------------------------
// The content-click handlers that run these tests at their places in the geometry window's order
// (app/window_clicks.h): each reads the click's modifiers and answers whether it took the click.
//
// While the cut part is rendered every click is a view drag's (taken whether it dragged or not).
bool GeoRenderedViewClick(EventRecord* event, int16_t windowNumber);
// The profile markers (not a context click), the profiler's depth plane (not with the command
// key or option alone; control asks for its menu), then the axes of the shown CSs while they are drawn: a hit takes the click, and without
// option alone or the command key makes the hit row's CS current.
bool GeoMarkerStepClick(EventRecord* event, int16_t windowNumber);
// After the drag listeners: the view drag by the modifiers, then the profiler's own click.
bool GeoViewDragStepClick(EventRecord* event, int16_t windowNumber);
// Registers the three at their steps (after the drag listeners' handler of the same step), and
// the point entry of states 3 and 15 (PromptPointClick, app/prompt_band.h) at its step.
void WireClickTests();
