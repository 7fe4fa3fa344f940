#include "app/window_clicks.h"
#include "app/key_commands.h"
#include "app/process_tiles.h"

#include "app/click_tests.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/idle.h"
#include "app/journal.h"
#include "app/palette_clicks.h"
#include "app/prompt_field_checks.h"
#include "app/tile_clicks.h"
#include "app/tile_lists.h"
#include "app/toolkit_wiring.h"
#include "app/update_brackets.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/op_services.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "plugins/script/script_player.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/process_tab_group.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

bool KeepsFrontWorkWindow(int16_t n) {
  switch (n) {
    case 0: case 2: case 8: case 10: case 12: case 13: case 14: case 17: return true;
    default: return false;
  }
}

namespace {

constexpr int16_t kGeoWindow = 9;
constexpr int16_t kCadPalette = 10;
constexpr int16_t kViewPalette = 12;
constexpr int16_t kSpreadsheet = 7;
constexpr int16_t kMaterialEditor = 46;
constexpr int16_t kProcessMain = 131;
constexpr int16_t kDeskInset = 4;
constexpr int16_t kGrowRow = 20;  // list windows grow in whole rows of this height

struct ClickEntry {
  ContentClickHandler handler;
  int16_t step;
};
std::map<int16_t, std::vector<ClickEntry>> gClickHandlers;

struct DrawerEntry {
  WindowContentDrawer drawer;
  bool afterUpdate;
};
std::map<int16_t, DrawerEntry> gDrawers;
std::map<int16_t, WindowGrowHandler> gGrowHandlers;

WindowClickHooks gHooks;

struct ClickMemo {
  bool seen = false;
  uint32_t when = 0;
  Point where{0, 0};
  bool doubleClick = false;
};
ClickMemo gLastClick;

uint8_t gTileDragFlag = 0;
bool gSnapping = false;
int16_t gSnapGrid = 8;
WindowPtr gOutsideTable = nullptr;

WindowPtr OpenWindow(int16_t n) {
  if (n < 0 || n >= kNoWindow) return nullptr;
  WindowPtr w = GetWindowOfNumber(n);
  return w && IsValidWindowPtr(w) ? w : nullptr;
}

CWind* ObjectOf(int16_t n) { return n >= 0 && n < kNoWindow ? WindowObjectOf(n) : nullptr; }

int16_t NumberOf(WindowPtr w) { return w ? GetWindowNumber(w) : kNoWindow; }

bool Native() { return ZMKXGetNativeMode(); }

bool InchPart() { return gHooks.isInchPart ? gHooks.isInchPart() : rPart.info.units != 0; }

// The default precision of real fields follows the part's unit.
void SetDefaultPrecision() { SetRealPrecision(InchPart() ? 5 : 3); }

bool TabWindowOfGroup(int16_t n) { return IsTabWindow(n); }

// Selects the window and stores the click, so that the loop delivers it again once the window is
// in front. Never a replay that cannot land in front: it would come back here for ever.
bool SelectAndReplay(WindowPtr w, const EventRecord& event) {
  if (!w) return false;
  SelectWindow(w);
  if (FrontWindow() != w) return false;
  SetReplayEvent(event);
  return true;
}

// A click behind: windows that do nothing with it.
bool IgnoresClickBehind(int16_t m) {
  switch (m) {
    case 0: case 20: case 21: case 22: case 29: case 38: case 39: case 42: case 49: case 52: case 56:
    case 57: case kNoWindow: case kNoWindow + 1:
      return true;
    default: return false;
  }
}

void MakeFrontWorkWindow(int16_t n) {
  if (KeepsFrontWorkWindow(n) || n == kNoWindow) return;
  const int16_t before = gFrontWorkWindow;
  gFrontWorkWindow = n;
  if (before != n) FrameActiveListWindow(false);
}

// The geometry window's consumers in their order; the palettes come forward afterwards unless
// something keeps the focus.
void GeoWindowClick(EventRecord* event) {
  bool raise = !EventHasOptionOnly(event) && !OpenWindow(kSpreadsheet) &&
               !(gHooks.pickingKeepsFocus && gHooks.pickingKeepsFocus());
  FrameActiveListWindow(false);
  WindowPtr geo = OpenWindow(kGeoWindow);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (geo) SetPort(geo);
  RunContentClickHandlers(event, kGeoWindow);
  SetPort(saved);
  if (!raise) return;
  const int16_t front = NumberOf(FrontWindow());
  for (int16_t keep : {50, 109, 111, 126, 218, 219})
    if (front == keep) return;
  if (gHooks.utilityMarkersOpen && gHooks.utilityMarkersOpen()) return;
  ActivateFrontWindow();
}

// A click in a window that is not in front, by the window under the point.
void ClickBehind(EventRecord* event, int16_t m, bool doubleClick) {
  if (IgnoresClickBehind(m)) return;
  if (m == kGeoWindow) {
    GeoWindowClick(event);
    return;
  }
  WindowPtr w = OpenWindow(m);
  if (!w) return;
  if (m == 8 || m == 121 || m == 202) DeferWindowSelect(m, FindFrontWorkWindow());
  if (TabWindowOfGroup(m)) {
    SetDefaultPrecision();
    const int16_t main = GetTabGroupMain(m);
    BringTabGroupToFront(m, main == kNoWindow ? m : main);
    if (FrontWindow() != w) SelectWindow(w);
    HiliteTabGroupMain(m);
    if (FrontWindow() == w) SetReplayEvent(*event);
    return;
  }
  switch (m) {
    case kCadPalette:
      SelectAndReplay(w, *event);
      return;
    case kViewPalette:
      // The view palette redraws its picture once in front; its own handler stores the click.
      if (!RunContentClickHandlers(event, m)) SelectAndReplay(w, *event);
      return;
    case kProcessMain:
      SetDefaultPrecision();
      SelectWindowSlot(m, 1);
      FlushEvents(mUpMask | keyDownMask | autoKeyMask, 0);
      if (FrontWindow() == w) SetReplayEvent(*event);
      return;
    default:
      break;
  }
  if (m == 30 && !Native()) return;
  SetDefaultPrecision();
  if (gFrontWorkWindow == kMaterialEditor && gHooks.commitMaterialEditor) gHooks.commitMaterialEditor();
  if (doubleClick && IsNativeSubclassedWindow(m)) {
    gTileDragFlag = 0;
    return;
  }
  gTileDragFlag = 1;
  // The actions and CAM palettes (the actions palette gives the work window back at the next
  // idle pass).
  if (m == 2 || m == 13) {
    PaletteBehindClick(*event, m);
    return;
  }
  // A window that cannot come forward (a floating bar) still gets its click where it lies.
  if (!SelectAndReplay(w, *event)) {
    if (CWind* object = ObjectOf(m)) object->Click(*event);
    else RunContentClickHandlers(event, m);
  }
}

void ClickInFront(EventRecord* event, int16_t n) {
  WindowPtr w = OpenWindow(n);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (w) SetPort(w);
  MakeFrontWorkWindow(n);
  if (n == kGeoWindow) {
    SetPort(saved);
    GeoWindowClick(event);
    return;
  }
  if (n == kViewPalette && !GetWindowOfNumber(kGeoWindow)) {
    SetPort(saved);
    return;
  }
  RunContentClickHandlers(event, n);
  SetPort(saved);
}

bool ListGrowWindow(int16_t n) { return n == 7 || n == 86 || n == 115 || n == 127; }

// The desktop's rectangle, inset so that a title bar never leaves it.
Rect DeskBounds() {
  Rect r = (**GetGrayRgn()).rgnBBox;
  InsetRect(&r, kDeskInset, kDeskInset);
  return r;
}

// The stored rectangle of a DLOG in the resource chain; false when it is not there or damaged.
Handle DlogHandle(int16_t id, Rect* out) {
  Handle h = GetResource(FourCC("DLOG"), id);
  if (!h || !*h) return nullptr;
  DlogRecord rec;
  if (DecodeDlog(*h, size_t(GetHandleSize(h)), &rec) != noErr) return nullptr;
  *out = Rect{rec.bounds.top, rec.bounds.left, rec.bounds.bottom, rec.bounds.right};
  return h;
}

void PutDlogRect(Handle h, const Rect& r) {
  ChangedResource(h);
  if (ResError() != noErr) return;
  const int16_t v[4] = {r.top, r.left, r.bottom, r.right};
  auto* bytes = reinterpret_cast<uint8_t*>(*h);
  for (int i = 0; i < 4; ++i) {
    bytes[2 * i] = uint8_t(uint16_t(v[i]) & 0xff);
    bytes[2 * i + 1] = uint8_t(uint16_t(v[i]) >> 8);
  }
}

// Window numbers with their DLOG ids; 10, 23 and 58 depend on the part.
struct PositionDlog {
  int16_t window;
  int16_t dlog;
};
constexpr PositionDlog kPositionDlogs[] = {
    {7, 300},    {11, 14002}, {16, 15021}, {17, 23},    {18, 15022}, {27, 11},    {28, 12},
    {31, 15},    {32, 14},    {33, 16},    {34, 17},    {35, 18},    {36, 19},    {37, 20},
    {43, 24},    {44, 26},    {46, 29},    {48, 31},    {51, 130},   {59, 35},    {61, 36},
    {62, 37},    {63, 38},    {67, 133},   {77, 145},   {80, 200},   {81, 201},   {82, 210},
    {85, 302},   {86, 400},   {87, 401},   {88, 152},   {89, 65},    {90, 66},    {94, 67},
    {95, 151},   {96, 63},    {97, 41},    {98, 42},    {99, 43},    {101, 134},  {102, 128},
    {103, 62},   {104, 136},  {105, 15000}, {106, 15001}, {107, 15003}, {108, 15002}, {109, 15006},
    {110, 15007}, {114, 15005}, {115, 15010}, {116, 15011}, {117, 15012}, {118, 15013}, {122, 71},
    {124, 15016}, {125, 15017}, {126, 15018},
};

int16_t CadPaletteDlog() { return gHooks.cadPaletteDlogId ? gHooks.cadPaletteDlogId() : int16_t(4); }

}  // namespace

// ---- Registries -----------------------------------------------------------------------------

void RegisterContentClickHandler(int16_t n, ContentClickHandler handler, int16_t step) {
  if (!handler) return;
  std::vector<ClickEntry>& list = gClickHandlers[n];
  for (const ClickEntry& e : list)
    if (e.handler == handler) return;
  const int16_t order = n == kGeoWindow ? step : int16_t(0);
  // After every entry of the same or an earlier step: registration order within a step.
  auto at = std::find_if(list.begin(), list.end(), [&](const ClickEntry& e) { return e.step > order; });
  list.insert(at, ClickEntry{handler, order});
}

void UnregisterContentClickHandler(int16_t n, ContentClickHandler handler) {
  auto it = gClickHandlers.find(n);
  if (it == gClickHandlers.end()) return;
  std::erase_if(it->second, [&](const ClickEntry& e) { return e.handler == handler; });
}

namespace {

// The handlers registered under key, called with the click's window number.
bool RunHandlerList(int16_t key, EventRecord* event, int16_t n) {
  auto it = gClickHandlers.find(key);
  if (it == gClickHandlers.end()) return false;
  // A copy: a handler may register or remove handlers while it runs.
  const std::vector<ClickEntry> list = it->second;
  for (const ClickEntry& e : list)
    if (e.handler(event, n)) return true;
  return false;
}

}  // namespace

bool RunContentClickHandlers(EventRecord* event, int16_t n) { return RunHandlerList(n, event, n); }

void RegisterWindowContentDrawer(int16_t n, WindowContentDrawer drawer, bool afterUpdate) {
  if (drawer) gDrawers[n] = DrawerEntry{drawer, afterUpdate};
  else gDrawers.erase(n);
}

void RegisterWindowGrowHandler(int16_t n, WindowGrowHandler handler) {
  if (handler) gGrowHandlers[n] = handler;
  else gGrowHandlers.erase(n);
}

void ClearWindowClickRegistries() {
  gClickHandlers.clear();
  gDrawers.clear();
  gGrowHandlers.clear();
}

void SetWindowClickHooks(const WindowClickHooks& hooks) { gHooks = hooks; }
const WindowClickHooks& GetWindowClickHooks() { return gHooks; }

// ---- Double clicks ----------------------------------------------------------------------------

bool IsDoubleClick(const EventRecord& event) {
  ClickMemo& last = gLastClick;
  if (event.message == kReplayedClickMessage ||
      (last.seen && event.when == last.when && EqualPoints(event.where, last.where)))
    return last.seen && last.doubleClick;
  const bool near = std::abs(event.where.h - last.where.h) <= 2 && std::abs(event.where.v - last.where.v) <= 2;
  const bool answer = last.seen && !last.doubleClick && near && event.when - last.when <= GetDblTime();
  last = ClickMemo{true, event.when, event.where, answer};
  return answer;
}

void ForgetLastClick() { gLastClick = ClickMemo{}; }

// ---- Content clicks ---------------------------------------------------------------------------

void DoContentClick(EventRecord* event, int16_t n) {
  if (!event) return;
  const bool doubleClick = IsDoubleClick(*event);
  if (RunHandlerList(kEveryWindowClick, event, n)) return;
  int16_t m = kNoWindow;
  FindWindowNumber(event->where, &m);
  // A viewport's click comes as the geometry window's.
  if (n == kGeoWindow || m == kNoWindow) m = n;
  WindowPtr front = FrontWindow();
  const bool inFront = front && OpenWindow(m) == front;
  // The window's object first, for a click in front (a window behind comes forward first, and a
  // window that cannot gets the click where it lies, in ClickBehind).
  if (CWind* object = ObjectOf(n); object && (inFront || m != n)) {
    if (object->Click(*event)) return;
  }
  // Row 5 comes before the program's handling of a double click, and only its answer 1 keeps the
  // program from it; row 6 follows every double click, handled or not.
  if (!(doubleClick && CallEventKindCallbacks(5, n, event) == 1)) {
    if (inFront) ClickInFront(event, n);
    else ClickBehind(event, m, doubleClick);
  }
  if (doubleClick) CallEventKindCallbacks(6, n, event);
}

bool TrackContentDrag(int16_t n, EventRecord* event) {
  if (!event || !StillDown()) return false;
  WindowPtr w = OpenWindow(n);
  // The mouse in global coordinates (GetMouse answers in the current port's).
  auto mouse = [&] {
    Point p{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (w) SetPort(w);
    GetMouse(&p);
    if (w) LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  if (CallEventKindCallbacks(3, n, event) == 0) return false;
  bool moved = false;
  while (StillDown()) {
    const Point p = mouse();
    if (EqualPoints(p, event->where)) continue;
    event->where = p;
    moved = true;
    // A 0 at any call ends the tracking: the program handles the press itself.
    if (CallEventKindCallbacks(3, n, event) == 0) return false;
  }
  if (moved) CallEventKindCallbacks(4, n, event);
  return true;
}

void ActivateFrontWindow() {
  const int16_t front = NumberOf(FrontWindow());
  if (front != kNoWindow) gFrontWorkWindow = front;
  if (front == 10 || front == 11 || front == 45 || front == 99) {
    if (WindowPtr w = OpenWindow(front); w && !IsWindowCollapsed(front)) SelectWindow(w);
    return;
  }
  gFrontWorkWindow = kGeoWindow;
  if (WindowPtr w = OpenWindow(8)) SelectWindow(w);
}

void BringPromptForward(int16_t n) {
  if (n != kCadPalette) return;
  for (int16_t prompt : {int16_t(11), int16_t(99), int16_t(45)}) {
    if (WindowPtr w = OpenWindow(prompt)) {
      SelectWindow(w);
      return;
    }
  }
}

// ---- Drags ------------------------------------------------------------------------------------

void DoDragWindow(WindowPtr, int16_t n, Point where) {
  EventRecord event{};
  event.what = mouseDown;
  event.where = where;
  event.when = TickCount();
  DoDragWindow(&event, n);
}

void DoDragWindow(EventRecord* event, int16_t n) {
  if (!event) return;
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  if (IsDoubleClick(*event)) {
    if (IsWindowCollapsed(n)) {
      UncollapseWindow(n);
    } else {
      ToggleCollapseWindow(n);
      if (OpenWindow(n) && !TabWindowOfGroup(n) && n != kViewPalette) {
        SelectWindow(w);
        BringPromptForward(n);
      }
    }
    FlushEvents(everyEvent & ~(mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask), 0);
    return;
  }
  if (EventHasControlKey(event)) {
    if (gHooks.contextMenu) gHooks.contextMenu(event->where, n);
    return;
  }
  if (FrontWindow() != w && n != kGeoWindow) {
    if (TabWindowOfGroup(n) && !IsTabGroupMain(n)) {
      const int16_t main = GetTabGroupMain(n);
      BringTabGroupToFront(n, main == kNoWindow ? n : main);
      return;
    }
    if (!IsTabGroupMain(n)) {
      SelectAndReplay(w, *event);
      return;
    }
  }
  if (n != kViewPalette) {
    if (gFrontWorkWindow == kMaterialEditor && gHooks.commitMaterialEditor) {
      gHooks.commitMaterialEditor();
      SelectWindow(w);
    }
    MakeFrontWorkWindow(n);
  }
  if (ObjectOf(n) || IsTabGroupMain(n)) {
    // The object drags itself (the process window with its tab pages).
    RouteDragWindow(w, n, event->where);
    BringPromptForward(n);
    return;
  }
  const Rect desk = DeskBounds();
  const Rect before = GetWindowGlobalRect(n);
  DragWindow(w, event->where, &desk);
  const Rect after = GetWindowGlobalRect(n);
  if (EqualPoints(Point{before.top, before.left}, Point{after.top, after.left})) return;
  if ((n == 11 || n == 105 || n == 116) && gSnapping)
    SnapPalettePosition(n, Point{int16_t(after.top - before.top), int16_t(after.left - before.left)});
  RecordMoveWindow(n);
  SaveWindowPosition(n);
}

int16_t WindowPositionDlog(int16_t n) {
  switch (n) {
    case 10: return CadPaletteDlog();
    case 23: return InchPart() ? int16_t(28) : int16_t(0);
    case 58: return LathePart() ? int16_t(40) : int16_t(72);
    default: break;
  }
  for (const PositionDlog& p : kPositionDlogs)
    if (p.window == n) return p.dlog;
  return 0;
}

void SaveWindowPosition(int16_t n) {
  if (!OpenWindow(n)) return;
  switch (n) {
    case 12: SaveWindowBounds(1000, n); break;
    case 53: SaveWindowBounds(129, n); break;
    case 54: SaveWindowBounds(130, n); break;
    case 55: SaveWindowBounds(132, n); break;
    default:
      if (const int16_t dlog = WindowPositionDlog(n); dlog > 0) SaveDialogBounds(dlog, n);
      else if (n != 23 && Native() && IsNativeSubclassedWindow(n)) SaveWindowBounds(n, n);
      break;
  }
  if (n == 69 || n == 70 || n == 71 || n == 131) SetWindowUserState(n);
  if (!Native()) {
    if (n == kCadPalette) {
      const int16_t attached = OpenWindow(45) ? int16_t(45) : int16_t(99);
      if (OpenWindow(attached)) {
        AlignWindowTo(kCadPalette, attached, false);
        AlignStoredDialog(CadPaletteDlog(), attached == 45 ? int16_t(27) : int16_t(43));
      }
    } else if (n == kPromptWindow && (CadPaletteDlog() == 4 || CadPaletteDlog() == 14001)) {
      AlignWindowTo(kPromptWindow, kCadPalette, false);
      AlignStoredDialog(14002, CadPaletteDlog());
    }
  } else if ((n == 10 || n == 11 || n == 13) && gHooks.placePromptPalette) {
    gHooks.placePromptPalette(n);
  }
  if (n == 115 || n == 127) SetWindowUserState(n);
  // A parked window keeps the place the user dragged it to.
  NoteParkedWindowMoved(n);
  if (gHooks.pathRedrawAfterMove && gHooks.pathRedrawAfterMove()) InvalWindow(n);
}

void AlignStoredDialog(int16_t dlogA, int16_t dlogB) {
  Rect a{}, b{};
  if (!DlogHandle(dlogA, &a)) return;
  Handle hb = DlogHandle(dlogB, &b);
  if (!hb) return;
  OffsetRect(&b, int16_t(a.left - b.left), int16_t(a.top - b.top));
  PutDlogRect(hb, b);
}

void SetPaletteSnapping(bool on, int16_t grid) {
  gSnapping = on;
  if (grid > 0) gSnapGrid = grid;
}

bool IsPaletteSnapping() { return gSnapping; }

void SnapPalettePosition(int16_t n, Point offset) {
  WindowPtr w = OpenWindow(n);
  if (!w || (offset.h == 0 && offset.v == 0)) return;
  const Rect g = GetWindowGlobalRect(n);
  auto snap = [](int16_t x) {
    const int16_t half = int16_t(gSnapGrid / 2);
    const int32_t q = (x >= 0 ? x + half : x - half) / gSnapGrid;
    return int16_t(q * gSnapGrid);
  };
  MoveWindow(w, snap(g.left), snap(g.top), false);
}

// ---- Resizing ---------------------------------------------------------------------------------

void DoGrowWindow(WindowPtr, int16_t n, Point where) {
  EventRecord event{};
  event.what = mouseDown;
  event.where = where;
  event.when = TickCount();
  DoGrowWindow(&event, n);
}

void DoGrowWindow(EventRecord* event, int16_t n) {
  if (!event) return;
  WindowPtr w = OpenWindow(n);
  if (!w) return;
  // The tile lists have no size box; their sizing edges are their own.
  if (n >= 3 && n <= 5) {
    if (auto it = gGrowHandlers.find(n); it != gGrowHandlers.end()) it->second(w, n, event->where);
    return;
  }
  if (auto it = gGrowHandlers.find(n); it != gGrowHandlers.end() && it->second(w, n, event->where)) return;
  if (ObjectOf(n)) {
    RouteGrowWindow(w, n, event->where);
    return;
  }
  if (FrontWindow() != w && n != kGeoWindow) {
    SelectAndReplay(w, *event);
    return;
  }
  const bool native = Native() && IsNativeSubclassedWindow(n);
  Rect limits{40, 30, 32767, 32767};
  if (native) {
    limits = Rect{64, 64, 32767, 32767};
  } else {
    if (n == 7 || n == 86 || n == 87) {
      Rect list{};
      if (TKGetItemRect(n, 1, &list)) limits.top = int16_t(list.top + 16);
      if (n != 7) limits.left = int16_t(limits.left + 16);
    }
    Rect box = w->portRect;
    box.left = int16_t(box.right - 16);
    box.top = int16_t(box.bottom - 16);
    InvalWindowRect(w, &box);
  }
  if (n == 115 || n == 127) {
    const Rect desk = DeskBounds();
    limits.bottom = int16_t(desk.bottom - desk.top);
    limits.right = int16_t(desk.right - desk.left);
  }
  int32_t grown = 0;
  if (!ScriptWindowSize(&grown)) grown = GrowWindow(w, event->where, &limits);
  if (grown == 0) return;
  RecordSizeWindow(n, grown);
  int16_t width = int16_t(grown & 0xFFFF);
  int16_t height = int16_t(grown >> 16);
  if (native) {
    SizeWindow(w, width, height, true);
    return;
  }
  // Whole rows below the header: the spreadsheet's header, window 86's caption strip.
  int16_t header = 0;
  if (n == kSpreadsheet) {
    const WindowHelperHooks& helpers = GetWindowHelperHooks();
    header = helpers.spreadsheetHeaderHeight ? helpers.spreadsheetHeaderHeight() : int16_t(0);
  } else if (n == 86) {
    header = 16;
  }
  height = int16_t((height - header) / kGrowRow * kGrowRow + header);
  SizeWindow(w, width, height, true);
  // The list windows' lists follow (the spreadsheet redraws, the solid lists lay out again).
  if (n == kSpreadsheet || n == 86 || n == 87 || n == 115 || n == 127) ListWindowGrowHook(0, &w->portRect, &n);
  switch (n) {
    case kSpreadsheet:
    case 86:
    case 87:
      break;
    case 115: SaveDialogBounds(15010, n); break;
    case 127: SaveDialogBounds(15019, n); break;
    case 53: SaveWindowBounds(129, n); break;
    case 54: SaveWindowBounds(130, n); break;
    case 55: SaveWindowBounds(132, n); break;
    default:
      if (const int16_t dlog = WindowPositionDlog(n); dlog > 0) SaveDialogBounds(dlog, n);
      break;
  }
}

void DrawListGrowIcon(int16_t n) {
  if (!ListGrowWindow(n)) return;
  WindowPtr w = OpenWindow(n);
  if (!w || IsWindowCollapsed(n)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  const Rect r = w->portRect;
  if (n != kSpreadsheet) {
    Rect right{r.top, int16_t(r.right - 16), r.bottom, r.right};
    Rect bottom{int16_t(r.bottom - 16), r.left, r.bottom, r.right};
    EraseRect(&right);
    EraseRect(&bottom);
  }
  const UpdateBracketHooks& brackets = GetUpdateBracketHooks();
  if (brackets.drawGrowIcon) brackets.drawGrowIcon(n);
  else DrawGrowIcon(w);
  SetPort(saved);
}

// ---- Updates and activations ------------------------------------------------------------------

void DrawWindowContent(WindowPtr w) {
  const int16_t n = NumberOf(w);
  if (n == kNoWindow) return;
  // The window-less secondary instance draws no geometry window.
  if (n == kGeoWindow && IsWindowlessInstance()) return;
  if (auto it = gDrawers.find(n); it != gDrawers.end() && !it->second.afterUpdate) it->second.drawer(w, n);
}

void DoUpdate(WindowPtr w) {
  if (!IsValidWindowPtr(w)) return;
  const int16_t n = NumberOf(w);
  if (n == kNoWindow) {
    BeginUpdate(w);
    EndUpdate(w);
    return;
  }
  const auto it = gDrawers.find(n);
  // A window whose owner draws it is drawn by its owner, object or not.
  if (it == gDrawers.end() && ObjectOf(n)) {
    RouteUpdate(w);  // the bracket, the dialog's items and the object's own drawing
    return;
  }
  const bool after = it != gDrawers.end() && it->second.afterUpdate;
  UpdateBracket(n, true);
  BeginUpdate(w);
  if (!after) DrawWindowContent(w);
  EndUpdate(w);
  UpdateBracket(n, false);
  if (after && !(n == kGeoWindow && IsWindowlessInstance())) it->second.drawer(w, n);
}

void DoActivate(WindowPtr w) {
  const int16_t n = NumberOf(w);
  if (n == kNoWindow) return;
  if (n >= 53 && n <= 55) {
    if (gHooks.textListHighlight) gHooks.textListHighlight(n, true);
  } else if (IsTabWindow(n) || IsTabGroupMember(n)) {
    RouteActivate(w);  // the group's tab and window 131 highlighted
  } else {
    DrawListGrowIcon(n);
    RouteActivate(w);  // the last-activated window
  }
  if (gHooks.tooltipsActivated) gHooks.tooltipsActivated(n);
  if (gHooks.wizardWindowActivated) gHooks.wizardWindowActivated(n);
}

// ---- Small operations -------------------------------------------------------------------------

void FrameConstructionItem(int16_t current) {
  WindowPtr w = OpenWindow(97);
  Rect r{};
  if (!w || !TKGetItemRect(97, int16_t(current + 21), &r)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  PenState pen;
  GetPenState(&pen);
  OffsetRect(&r, -1, 0);
  PenSize(2, 2);
  const RGBColor blue = ZmkColor(12);  // the palettes' selection blue
  RGBForeColor(&blue);
  FrameRect(&r);
  SetPenState(&pen);
  ForeColor(blackColor);
  SetPort(saved);
}

void UpdatePromptOKItems() {
  if (!OpenWindow(kPromptWindow)) return;
  bool ok = true;
  for (int16_t entry = 0; entry < 4; ++entry) {
    bool filled = true;
    CheckPromptField(PromptFieldItem(entry), PromptLabelItem(entry), &filled);
    ok = ok && filled;
  }
  for (int16_t item : {kPromptOKItem, kPromptApplyItem}) {
    TKEnableItem(kPromptWindow, item, ok);
  }
}

void CloseTransformWindows() {
  for (int16_t n : {37, 32, 33, 34, 35, 36, 82}) CloseWindowByNumber(n);
  for (int16_t n : {220, 221})
    if (GetWindowOfNumber(n)) CloseWindowByNumber(n);
}

void ReleaseToolKind4Item(int16_t closing) {
  if (gPaletteToolKind != 4) return;
  // The windows of the construction sub-tools 0 to 3, which are the palette's items 10 to 13.
  int16_t subTool = -1;
  switch (closing) {
    case 96: subTool = 0; break;
    case 103: subTool = 1; break;
    case 97: subTool = 2; break;
    case 98: subTool = 3; break;
    default: return;
  }
  ReleaseWindowItem(kCadPalette, int16_t(10 + subTool));
  if (const auto redraw = GetWindowTableHooks().redrawCadPalette; redraw && GetWindowOfNumber(kCadPalette)) redraw(4);
}

uint8_t GetTileDragFlag() { return gTileDragFlag; }
void SetTileDragFlag(uint8_t on) { gTileDragFlag = on; }

WindowPtr LastWindowOutsideTable() { return gOutsideTable; }
void NoteWindowOutsideTable(WindowPtr w) { gOutsideTable = w; }

// ---- The tile lists ---------------------------------------------------------------------------

namespace {

// A tile row's rectangle: the dialog's own item (the toolkit's records of the tile items carry
// none), else the toolkit's.
bool TileItemRect(WindowPtr w, int16_t n, int16_t item, Rect* r) {
  if (IsDialog(w) && item >= 1 && item <= CountDITL(w)) {
    int16_t kind = 0;
    Handle h = nullptr;
    GetDialogItem(w, item, &kind, &h, r);
    if (!EmptyRect(r)) return true;
  }
  return TKGetItemRect(n, item, r) && !EmptyRect(r);
}

}  // namespace

bool TileListContentClick(EventRecord* event, int16_t n) {
  if (!event || n < 3 || n > 5) return false;
  WindowPtr w = OpenWindow(n);
  if (!w) return false;
  TileList& l = GetTileList(n);
  Point local = event->where;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  GlobalToLocal(&local);
  // The arrows first, then the tile rows: the item under the click is the list's item handler's.
  int16_t hit = 0;
  for (int16_t item : {int16_t(1), int16_t(2)}) {
    Rect r{};
    if (!hit && TileItemRect(w, n, item, &r) && PtInRect(local, &r)) hit = item;
  }
  for (int16_t item = l.firstItem; item <= l.lastItem && !hit; ++item) {
    Rect r{};
    if (TileItemRect(w, n, item, &r) && PtInRect(local, &r)) hit = item;
  }
  if (hit) {
    SetPort(saved);
    return HandleTileListItem(n, hit, event);
  }
  int16_t region = -1;
  const bool taken =
      HitTileRowRegion(l, local, false, EventHasPrimaryModifier(event), EventHasSecondaryModifier(event), &region);
  SetPort(saved);
  // A click between the rows changes the lists too: the build page shows it, as after an item's.
  if ((n == 3 || n == 5) && gHooks.refreshBuildPage) gHooks.refreshBuildPage();
  return taken;
}

namespace {

// A press in the geometry window that moves is the drag listeners' (event kinds 3 and 4) and
// ends the click; with no listener the press is left to the consumers after it.
bool GeoTrackDrag(EventRecord* event, int16_t n) {
  if (!event || CountEventKindCallbacks(3) == 0) return false;
  const Point start = event->where;
  return TrackContentDrag(n, event) && !EqualPoints(start, event->where);
}

}  // namespace

void WireWindowClicks() {
  RegisterContentClickHandler(kGeoWindow, GeoTrackDrag, kGeoClickTrackDrag);
  // The view drags and the profiler's click come after the drag listeners within their step.
  WireClickTests();
  WindowClickHooks hooks = GetWindowClickHooks();
  hooks.contextMenu = [](Point where, int16_t n) { DoContextMenu(where, n, false, 0); };
  SetWindowClickHooks(hooks);
  for (int16_t n : {int16_t(3), int16_t(4), int16_t(5)}) {
    RegisterContentClickHandler(n, TileListContentClick);
    // The arrow and page keys scroll the list window in front.
    RegisterWindowKeyHandler(n, KeyStage::kKeySlot, TileListKey);
  }
  // The wheel over a list window scrolls it a tile per step.
  EventPendingHooks events = GetEventPendingHooks();
  events.scrollListWindowLine = [](int16_t n, bool up) { ScrollTileListBy(n, false, !up); };
  SetEventPendingHooks(events);
}
