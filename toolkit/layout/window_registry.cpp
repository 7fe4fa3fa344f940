#include "toolkit/layout/window_registry.h"


#include "platform/resources.h"
#include "platform/types.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/window_numbers.h"

#include <algorithm>
#include <array>

namespace {

constexpr int16_t kCascadeStepH = 18;
constexpr int16_t kCascadeStepV = 22;
constexpr int16_t kCascadeColumns = 8;
constexpr int16_t kIconParked = 1;
constexpr int16_t kIconZoom = 2;
constexpr int32_t kZoomedOut = 2;           // icon state 2 while zoomed out

std::array<ParkRec, kParkTableSize> gPark{};
bool gParkAll = false;
Point gCascadeOrigin{56, 72};
int16_t gCascadeCounter = 0;

bool InTable(int16_t n) { return n >= 0 && n < kParkTableSize; }

WindowPtr OpenWindow(int16_t n) {
  if (!InTable(n)) return nullptr;
  WindowPtr w = GetWindowOfNumber(n);
  return w && IsValidWindowPtr(w) ? w : nullptr;
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

Rect ContentGlobal(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Point tl{w->portRect.top, w->portRect.left};
  LocalToGlobal(&tl);
  SetPort(saved);
  return Rect{tl.v, tl.h, int16_t(tl.v + Height(w->portRect)), int16_t(tl.h + Width(w->portRect))};
}

// The window's full content rectangle (its size before a collapse) in global coordinates.
Rect FullRect(int16_t n) {
  if (const ToolkitHooks& h = GetToolkitHooks(); h.windowFullRect) return h.windowFullRect(n, true);
  WindowPtr w = OpenWindow(n);
  return w ? ContentGlobal(w) : Rect{};
}

bool Collapsed(int16_t n) {
  const ToolkitHooks& h = GetToolkitHooks();
  return h.isWindowCollapsed && h.isWindowCollapsed(n);
}

void ToggleCollapse(int16_t n, int16_t width) {
  if (const ToolkitHooks& h = GetToolkitHooks(); h.toggleCollapseWindow) h.toggleCollapseWindow(n, width);
}

// A dialog that keeps its title bar in its port is its caption when collapsed: its content
// origin then lies at the caption's top, not below it.
int16_t CaptionInPort(WindowPtr w) {
  // The content region of a window collapsed to its title bar is empty: its port gives the top.
  const Rect c = ContentGlobal(w);
  const Rect s = (**w->strucRgn).rgnBBox;
  return c.top - s.top < kTitleBarHeight ? kTitleBarHeight : 0;
}

void MoveTo(WindowPtr w, Point p) { ZMKMoveWindow(w, p.h, p.v, false); }

// A parked window expanded by other means than a restore is no longer parked.
void ForgetParkIfExpanded(int16_t n, ParkRec& rec) {
  if (!rec.parked || Collapsed(n)) return;
  rec.parked = 0;
  if (WindowPtr w = OpenWindow(n)) ZMKXSetIconState(w, kIconParked, 0);
}

// The layout's running point: the left end of the current row on its caption line.
struct RowPen {
  Rect area;
  int16_t h;
  int16_t v;
};

RowPen StartRows() {
  RowPen pen{GetParkWorkArea(), 0, 0};
  pen.h = pen.area.left;
  pen.v = int16_t(pen.area.bottom - 2);
  return pen;
}

// Places one parked window at the pen: a window whose right edge would pass the area's right
// edge starts a new row above.
void PlaceAtPen(RowPen& pen, int16_t n, ParkRec& rec) {
  const int16_t width = rec.sizeRight, height = rec.sizeBottom;
  int16_t atH = pen.h;
  pen.h = int16_t(pen.h + width + 1);
  if (pen.h > pen.area.right) {
    pen.v = int16_t(pen.v - height);
    atH = pen.area.left;
    pen.h = int16_t(pen.area.left + width + 1);
  }
  WindowPtr w = OpenWindow(n);
  const int16_t lift = w ? CaptionInPort(w) : 0;
  rec.parkV = int16_t(pen.v - lift);
  rec.parkH = atH;
  rec.placed = 1;
}

// The park layout over every window; with keepPlace the window self is left out (it is appended
// by the caller). The pen after the last window is returned.
RowPen LayOutRows(int16_t self, bool keepPlace) {
  RowPen pen = StartRows();
  for (int16_t n = 0; n < kParkTableSize; ++n) {
    ParkRec& rec = gPark[size_t(n)];
    ForgetParkIfExpanded(n, rec);
    if (!rec.autoPlaced || !rec.parked || (keepPlace && n == self)) continue;
    PlaceAtPen(pen, n, rec);
  }
  for (int16_t n = 0; n < kParkTableSize; ++n) {
    const ParkRec& rec = gPark[size_t(n)];
    if (!rec.parked || !rec.autoPlaced || !rec.placed || (keepPlace && n == self)) continue;
    if (WindowPtr w = OpenWindow(n)) MoveTo(w, Point{rec.parkV, rec.parkH});
  }
  return pen;
}

// A user-placed parked window at its own place, pulled onto the desktop.
void KeepUserPlace(int16_t n, ParkRec& rec) {
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  const Point p = ClampToDesktop(Point{rec.parkV, rec.parkH}, rec.sizeRight, rec.sizeBottom);
  rec.parkV = p.v;
  rec.parkH = p.h;
  MoveTo(w, p);
}

// The zoom of a click (tracked) or of a layout that zooms a window in (not tracked: the mouse
// is not in the box).
void ZoomByRegistry(int16_t n, Point where, int16_t part, bool track) {
  WindowPtr w = OpenWindow(n);
  if (!w || ZMKXGetIconState(w, kIconZoom) == 0) return;
  const ToolkitHooks& hooks = GetToolkitHooks();
  CWind* object = DlogSlotHasObject(n) ? WindowObjectOf(n) : nullptr;
  if (object && track) {
    object->Zoom(part, where);
    return;
  }
  if (track && !TrackBox(w, where, part)) return;
  if (hooks.uncollapseWindow) hooks.uncollapseWindow(n);
  const bool front = FrontWindow() == w;
  if (object) {
    ZoomWindow(w, part, front);
    if (object->GetScrollBar(true) || object->GetScrollBar(false)) {
      object->PlaceScrollBars();
      object->UpdateScrollBars();
      object->SyncToScrollBars();
      object->Update();
    }
    return;
  }
  if (n == eGeoW) {
    // The standard state of the geometry window is the main screen, which is where ZoomWindow
    // takes a window.
    ZoomWindow(w, part, front);
  } else if (n >= eWGSummaryW && n <= eOPSummaryW) {
    ScrollTextZoom(w, part);
  } else if (n == eSolidStashW || n == eHistoryW) {
    Rect ideal{};
    const bool hasBodies = n != eSolidStashW || (hooks.bodyCount && hooks.bodyCount() >= 1);
    if (part == inZoomOut && hasBodies && hooks.solidListIdealRect && hooks.solidListIdealRect(n, &ideal) &&
        !EmptyRect(&ideal)) {
      // Out to the list's ideal rectangle; the way back is the user state, as for any zoom.
      w->userState = ContentGlobal(w);
      MoveWindow(w, ideal.left, ideal.top, false);
      SizeWindow(w, Width(ideal), Height(ideal), true);
      ZMKXSetIconState(w, kIconZoom, 1);
      if (front) SelectWindow(w);
    } else {
      ZoomWindow(w, part, front);
    }
    if (hooks.placeSolidListScrollBars) hooks.placeSolidListScrollBars(n, n == eSolidStashW ? 0 : 1);
  } else if (!track) {
    // A click in the box of any other window does nothing more; a layout that asks for a window
    // zoomed in gets it back at its user size.
    ZoomWindow(w, inZoomIn, false);
  }
}

// A window zoomed out comes back in (and keeps no zoomed-out state) before it is parked or
// cascaded.
void ZoomInIfOut(int16_t n) {
  WindowPtr w = OpenWindow(n);
  if (!w || ZMKXGetIconState(w, kIconZoom) != kZoomedOut) return;
  ZoomByRegistry(n, Point{0, 0}, inZoomIn, false);
  if ((w = OpenWindow(n)) != nullptr) ZMKXSetIconState(w, kIconZoom, 0);
}

}  // namespace

// ---- Table ----------------------------------------------------------------------------------

void InitParkTable() {
  for (ParkRec& rec : gPark) {
    rec = ParkRec{};
    rec.autoPlaced = 1;
  }
  gParkAll = false;
}

void SetCascadeOrigin() {
  gCascadeOrigin = Point{56, 72};
  gCascadeCounter = 0;
}

const ParkRec* GetParkRec(int16_t n) { return InTable(n) ? &gPark[size_t(n)] : nullptr; }

bool IsWindowParked(int16_t n) { return InTable(n) && gPark[size_t(n)].parked != 0; }

bool IsWindowShown(int16_t n) {
  WindowPtr w = OpenWindow(n);
  return w && w->visible;
}

bool CanParkWindow(int16_t n) {
  WindowPtr w = OpenWindow(n);
  return w && w->visible && ZMKXWindowCaption(w);
}

void MarkParkAutoPlaced(int16_t n) {
  if (InTable(n)) gPark[size_t(n)].autoPlaced = 1;
}

// ---- Work area and desktop --------------------------------------------------------------------

Rect GetParkWorkArea() {
  GDHandle device = GetMainDevice();
  Rect area = device && *device ? (**device).gdRect : Rect{};
  area.top = int16_t(area.top + GetMBarHeight());
  if (OpenWindow(eToolbarW)) area.top = int16_t(area.top + Height(FullRect(eToolbarW)));
  if (OpenWindow(eActionSW)) area.right = int16_t(area.right - Width(FullRect(eActionSW)));
  if (OpenWindow(eToolsSW)) area.left = int16_t(area.left + Width(FullRect(eToolsSW)));
  return area;
}

Rect GetWindowFullGlobalRect(int16_t n) { return OpenWindow(n) ? FullRect(n) : Rect{}; }

Point ClampToDesktop(Point p, int16_t width, int16_t height) {
  Rect d{};
  ZMKXGetNativeDesktopRect(&d);
  if (p.h + width < d.left) p.h = d.left;
  else if (p.h >= d.right) p.h = int16_t(d.right - width);
  if (p.v + height < d.top) p.v = d.top;
  else if (p.v >= d.bottom) p.v = int16_t(d.bottom - height);
  return p;
}

// ---- Parking ----------------------------------------------------------------------------------

void PlaceParkedWindow(int16_t n, bool keepPlace) {
  if (!InTable(n)) return;
  ParkRec& rec = gPark[size_t(n)];
  if (!rec.parked) {
    if (rec.autoPlaced) rec.placed = 0;
    return;
  }
  if (keepPlace && rec.placed) {
    KeepUserPlace(n, rec);
    return;
  }
  RowPen pen = LayOutRows(n, keepPlace);
  if (!rec.parked) return;  // its collapse was undone meanwhile
  if (keepPlace && rec.autoPlaced) {
    PlaceAtPen(pen, n, rec);
    if (WindowPtr w = OpenWindow(n)) MoveTo(w, Point{rec.parkV, rec.parkH});
  } else if (!rec.autoPlaced) {
    KeepUserPlace(n, rec);
  }
}

void ParkWindow(int16_t n, bool keepPlace) {
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  ParkRec& rec = gPark[size_t(n)];
  const Rect saved = FullRect(n);
  int16_t captionHeight = 0, captionWidth = 0;
  bool noWidth = false;
  if (!ZMKXGetCaptionSize(w, &captionHeight, &captionWidth, &noWidth)) noWidth = true;
  if (Collapsed(n)) ToggleCollapse(n, -1);
  int16_t collapsedWidth = noWidth || captionWidth <= 0 ? int16_t(-1) : captionWidth;
  if (collapsedWidth > 0 && !ZMKXGetNativeMode()) {
    // Our collapse sizes the content: the frame's own width comes off, so that the collapsed
    // window is as wide as its caption and the captions of a row do not overlap.
    const Rect s = (**w->strucRgn).rgnBBox;
    const int16_t frame = int16_t(Width(s) - Width(w->portRect));
    collapsedWidth = int16_t(std::max(1, collapsedWidth - std::max<int>(0, frame)));
  }
  ToggleCollapse(n, collapsedWidth);
  if (!OpenWindow(n)) return;
  rec.savedTop = saved.top;
  rec.savedLeft = saved.left;
  rec.savedBottom = saved.bottom;
  rec.savedRight = saved.right;
  rec.parked = 1;
  rec.sizeTop = 0;
  rec.sizeLeft = 0;
  rec.sizeBottom = captionHeight;
  rec.sizeRight = captionWidth;
  PlaceParkedWindow(n, keepPlace);
  if (WindowPtr again = OpenWindow(n)) ZMKXSetIconState(again, kIconParked, 1);
}

void UnparkWindow(int16_t n) {
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  ParkRec& rec = gPark[size_t(n)];
  const Point savedAt{rec.savedTop, rec.savedLeft};
  // The spread walker lays itself out as it expands: it is moved after.
  if (n != eSpreadWalkerW) MoveTo(w, savedAt);
  ToggleCollapse(n, -1);
  if (n == eSpreadWalkerW) MoveTo(w, savedAt);
  // Cleared before the slot is selected: selecting a slot restores a parked window, which this
  // one no longer is.
  rec.parked = 0;
  ZMKXSetIconState(w, kIconParked, 0);
  // The process dialog's tab windows order it and its tabs themselves.
  if (n != eProcessMainW) SelectWindowSlot(n, 1);
}

void UnparkIfParked(int16_t n) {
  if (IsWindowParked(n)) UnparkWindow(n);
}

void ParkOrRestoreWindow(int16_t n, int16_t mode) {
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  if (mode == 3) mode = 1;
  if (mode < 0 || mode > 2) return;
  ParkRec& rec = gPark[size_t(n)];
  ForgetParkIfExpanded(n, rec);
  if (!rec.parked) ZoomInIfOut(n);
  if (!OpenWindow(n)) return;
  if (mode != 2 && rec.parked) {
    UnparkWindow(n);
    return;
  }
  if (mode == 1) return;
  if (mode == 2 && (rec.parked || !w->visible || !ZMKXWindowCaption(w))) return;
  ParkWindow(n, mode == 0);
}

void NoteParkedWindowMoved(int16_t n) {
  WindowPtr w = OpenWindow(n);
  if (!w || !IsWindowParked(n)) return;
  ParkRec& rec = gPark[size_t(n)];
  const Rect c = ContentGlobal(w);
  rec.autoPlaced = 0;
  rec.parkV = c.top;
  rec.parkH = c.left;
}

namespace {
void (*gParkedMoved)() = nullptr;
}  // namespace

void SetParkedWindowsMovedHook(void (*hook)()) { gParkedMoved = hook; }

void RelayoutParkedWindows() {
  for (ParkRec& rec : gPark) rec.autoPlaced = 1;
  LayOutRows(kNoWindow, false);
  if (gParkedMoved) gParkedMoved();
}

void RefreshParkedWindows() {
  LayOutRows(kNoWindow, false);
  for (int16_t n = 0; n < kParkTableSize; ++n) {
    ParkRec& rec = gPark[size_t(n)];
    if (rec.parked && !rec.autoPlaced) KeepUserPlace(n, rec);
  }
  if (gParkedMoved) gParkedMoved();
}

void ToggleParkAll() {
  gParkAll = !gParkAll;
  for (int16_t n = 0; n < kParkTableSize; ++n) ParkOrRestoreWindow(n, gParkAll ? 2 : 1);
}

bool IsParkAllOn() { return gParkAll; }

// ---- Arrange ----------------------------------------------------------------------------------

bool IsFixedWindow(int16_t n) {
  switch (n) {
    case 0: case 2: case 3: case 4: case 5: case 8: case 9: case 12: case 29: case 30: case 39:
    case 121: case 130: case 132: case 133: case 134: case 135: case 136: case 205: case 369:
    case 371: case 374: case 375:
      return true;
    default:
      return false;
  }
}

void CascadeWindow(int16_t n) {
  if (IsFixedWindow(n)) return;
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  const int16_t h = int16_t(gCascadeOrigin.h + (gCascadeCounter % kCascadeColumns) * kCascadeStepH);
  const int16_t v = int16_t(gCascadeOrigin.v + gCascadeCounter * kCascadeStepV);
  MoveTo(w, Point{v, h});
  ++gCascadeCounter;
}

int16_t CascadeCount() { return gCascadeCounter; }

void ArrangeWindows() {
  RelayoutParkedWindows();
  gCascadeCounter = 0;
  for (int16_t n = 0; n < kParkTableSize; ++n) {
    WindowPtr w = OpenWindow(n);
    if (!w || !w->visible || IsWindowParked(n) || !ZMKXWindowCaption(w)) continue;
    ZoomInIfOut(n);
    CascadeWindow(n);
    SelectWindowSlot(n, 1);
  }
}

// ---- Window menu ------------------------------------------------------------------------------

void CloseAllWindows() {
  const ToolkitHooks& hooks = GetToolkitHooks();
  if (!hooks.closeFrontWindow) return;
  // A close may close others with it; each number is asked afresh.
  for (int16_t n = 0; n < kParkTableSize; ++n)
    if (OpenWindow(n)) hooks.closeFrontWindow(n);
}

void DoWindowMenu(int16_t item) {
  switch (item) {
    case 1:
      ArrangeWindows();
      break;
    case 4:
      ToggleParkAll();
      break;
    case 5:
      CloseAllWindows();
      break;
    default:
      break;
  }
}

void UpdateWindowMenu(MenuHandle menu) {
  if (!menu) return;
  for (int16_t item : {1, 4, 5}) EnableItem(menu, item);
  for (int16_t item : {2, 3}) DisableItem(menu, item);
  Str255 text{};
  GetIndString(text, kWindowMenuStrings, gParkAll ? kRestoreAllString : kParkAllString);
  if (text[0] > 0) SetMenuItemText(menu, 4, text);
}

// ---- Zoom box ---------------------------------------------------------------------------------

int32_t HandleZoomBox(int16_t n, Point where, int16_t part) {
  ZoomByRegistry(n, where, part, true);
  return 0;
}
