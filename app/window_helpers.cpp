/*
 * Answers questions about windows by their table number and moves, sizes, collapses and paints
 * them. Calls that take a number usually start in Open, which turns it into a pointer or null, and
 * quietly give up on null. State that outlives a call includes the collapse table, the stack of
 * saved clips and the offscreen item picture with its count of rows shown. ToggleCollapseWindow
 * fills the saved rectangle that GetWindowFullRect and UncollapseWindow read later, and
 * DrawPictureInItem has to run before RevealItemPicture has something to copy. Answers from other
 * subsystems come through gHooks, whose entries are tested for null before the call.
 */
#include "app/window_helpers.h"

#include "toolkit/items/dlog_item_rec.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "machine/def/mach_queries.h"
#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

int32_t gLastOpenedOp = -1;
int32_t gLastOpenedProcess = -1;

namespace {

WindowHelperHooks gHooks;

// The saved rectangle counts while collapsed is 1. It is left in place after a restore, where
// ToggleCollapseWindow still reads it to fit the lists.
struct CollapseEntry {
  uint8_t collapsed = 0;
  Rect saved{};  // the content rectangle before the collapse (local)
};
std::array<CollapseEntry, kWindowCount> gCollapse{};

// The regions in the stack belong to it: a push allocates one and the matching pop disposes of it.
// One stack serves whichever port is current, so a push and its pop must run with the same port
// set.
std::vector<RgnHandle>& ClipStack() {
  static std::vector<RgnHandle> stack;
  return stack;
}

OffscreenPortRec gItemPicture{true, nullptr};
// Rows of the item picture already copied to the window, counted from the top. It goes back to 0
// whenever the picture is replaced or disposed of.
int16_t gItemPictureShown = 0;

bool gHiddenStart = false;

constexpr int16_t kGeometryWindow = 9;
constexpr int16_t kTitleBarWindowVariant = 5;

// The range test comes before the lookup, so a caller that gets a non-null pointer may also use n
// as an index into gCollapse.
WindowPtr Open(int16_t n) { return n >= 0 && n < kNoWindow ? GetWindowOfNumber(n) : nullptr; }

// Makes a port current for the life of the object and puts the earlier one back on every way out
// of the block, early returns included.
struct PortScope {
  GrafPtr saved = nullptr;
  explicit PortScope(GrafPtr port) {
    GetPort(&saved);
    SetPort(port);
  }
  ~PortScope() { SetPort(saved); }
};

// Converts the two corners separately. Point takes the vertical coordinate first, which is why top
// pairs with left and the result is built from v before h.
Rect ToGlobal(WindowPtr w, const Rect& r) {
  const Point tl = WindowLocalToGlobal(w, Point{r.top, r.left});
  const Point br = WindowLocalToGlobal(w, Point{r.bottom, r.right});
  return Rect{tl.v, tl.h, br.v, br.h};
}

int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }
int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

// The lists inside a window follow its restored size.
void FitListsToWindow(int16_t n, const Rect& r) {
  const WindowTableHooks& table = GetWindowTableHooks();
  if (!table.resizeItemList) return;
  // The lists are 16 narrower than the window: a window 300 wide gives them 284. Height is handled
  // per window below, since window 7 loses its header's height and the other two lose 16.
  const int16_t width = int16_t(Width(r) - 16);
  if (n == 7) {
    const int16_t header = gHooks.spreadsheetHeaderHeight ? gHooks.spreadsheetHeaderHeight() : 0;
    table.resizeItemList(7, 2, width, int16_t(Height(r) - header));
  } else if (n == 86) {
    table.resizeItemList(86, 2, width, int16_t(Height(r) - 16));
  } else if (n == 87) {
    table.resizeItemList(87, 1, width, int16_t(Height(r) - 16));
  }
}

int32_t Radio(int16_t window, int16_t group) {
  return gHooks.radioGroupChoice ? gHooks.radioGroupChoice(window, group) : 0;
}

constexpr int16_t kNoPicture = -1;
constexpr int16_t kEngravingAnchorPicture = 8035;

// Picture for an item of window 96, chosen by font kind s and, for items 20 to 22, by the flag.
// Kinds outside 0 to 3 give no picture wherever the kind indexes a table or enters a sum.
int16_t EngravingPictID(int16_t i) {
  const int32_t s = gHooks.engravingFontKind ? gHooks.engravingFontKind() : 0;
  const bool flag = gHooks.engravingFlag && gHooks.engravingFlag();
  auto pick = [&](int16_t with, int16_t without) { return flag ? with : without; };
  const bool kindKnown = s >= 0 && s <= 3;
  switch (i) {
    case 2: return 8011;
    case 3: return 8012;
    case 4: return 8013;
    case 5: return 8014;
    // Items 6 and 8 interleave: kind 0 gives 8015 and 8016, kind 1 gives 8017 and 8018, up to 8021
    // and 8022 for kind 3.
    case 6: return kindKnown ? int16_t(8015 + 2 * s) : kNoPicture;
    case 7: return kindKnown ? int16_t(8011 + s) : kNoPicture;
    case 8: return kindKnown ? int16_t(8016 + 2 * s) : kNoPicture;
    case 9: return s < 2 ? 8013 : 8011;
    case 10: return s < 2 ? 8014 : 8012;
    case 20: {
      static constexpr int16_t kWith[] = {8023, 8025, 8031, 8029};
      static constexpr int16_t kWithout[] = {8028, 8026, 8034, 8032};
      return kindKnown ? pick(kWith[s], kWithout[s]) : kNoPicture;
    }
    case 21:
      if (!kindKnown) return kNoPicture;
      return s < 2 ? pick(8024, 8027) : pick(8030, 8033);
    // Same pictures as item 20 with neighbours swapped: where kind 0 shows 8023 there, it shows
    // 8025 here, and kind 1 the reverse.
    case 22: {
      static constexpr int16_t kWith[] = {8025, 8023, 8029, 8031};
      static constexpr int16_t kWithout[] = {8026, 8028, 8032, 8034};
      return kindKnown ? pick(kWith[s], kWithout[s]) : kNoPicture;
    }
    default:
      // The anchor buttons of the six grids: one look, the chosen anchor pressed (100 above).
      if ((i >= 27 && i <= 53) || (i >= 57 && i <= 83)) return kEngravingAnchorPicture;
      return kNoPicture;
  }
}

// Unpressed picture of an item in windows without an owner object. Many rows are a plain base plus
// the item number, so window 14 item 3 gives 63; those rows do not check the item, and the caller
// must pass one that exists.
int16_t TableRowPictID(int16_t w, int16_t i) {
  const bool solids = gHooks.solidsFlag && gHooks.solidsFlag();
  switch (w) {
    case 3: case 4: case 5: return int16_t(i + (NeedsToolPosIDs() ? 40 : 36));
    case 8: return i == 1 ? 79 : kNoPicture;
    case 11:
      switch (i) {
        case 1: return 3061;
        case 2:
        case 3:
          // The tool kind is checked because it enters the sum: kinds 0, 1 and 2 give item 2 the
          // pictures 3062, 3064 and 3066, and item 3 the odd numbers between and after them.
          if (gPaletteToolKind < 0 || gPaletteToolKind > 2) return kNoPicture;
          return int16_t((i == 2 ? 3062 : 3063) + 2 * gPaletteToolKind);
        case 4: case 6: case 8: case 10:
          return gHooks.alternateIconSet && gHooks.alternateIconSet() ? 3054 : 3050;
        case 24: return 29412;
        case 25: return 29411;
        default: return int16_t(i + 3046);
      }
    case 14: return int16_t(i + 60);
    case 15: return int16_t(i + 3500);
    case 17: return int16_t(i + 530);
    case 23: return i == 19 ? 3029 : int16_t(i + 3020);
    case 29: return int16_t(i + 3450);
    case 35: return i == 4 || i == 5 ? int16_t(i + 167) : kNoPicture;
    case 38: return int16_t(i + 500);
    case 43: {
      static constexpr int16_t kIds[] = {194, 191, 192, 182};
      return i >= 1 && i <= 4 ? kIds[i - 1] : kNoPicture;
    }
    case 45:
      if (i == 1) return gHooks.window45State && gHooks.window45State() ? 3064 : 3066;
      if (i == 2) return 3061;
      return int16_t(i + 1100);
    case 51: return i == 13 ? 195 : 196;
    case 60: return int16_t(i + 716);
    case 69:
      if (i == 23) {
        // Choice 89 of group 2 stands in for 9 in both sums: 12221 + 9 is 12230, and 12081 + 9 is
        // 12090. With g 3 and h 10 the last line gives 3 + 50 + 12081 = 12134.
        const int32_t g = Radio(69, 2), h = Radio(69, 3);
        if (h == 109) return g == 89 ? 12230 : int16_t(g + 12221);
        return g == 89 ? int16_t(5 * h + 12090) : int16_t(g + 5 * h + 12081);
      }
      return i == 50 ? 3301 : kNoPicture;
    case 70:
      if (i == 28) return int16_t(Radio(70, 2) + 12217);
      if (i == 76) return 3301;
      return i == 93 ? 12350 : kNoPicture;
    case 71: return i == 54 ? 3301 : kNoPicture;
    case 82: {
      if (i != 20) return kNoPicture;
      const int32_t k = Radio(82, 1), g = Radio(82, 2), f = Radio(82, 3), j = Radio(82, 4);
      if (k == 4) return 14012;
      if (k != 2 && k != 3) return kNoPicture;
      // These defaults serve k 3; k 2 replaces them according to g. Choice 16 of group 4 then
      // steps back by one, so k 2, g 5, f 14 and j 16 give 14001 - 1 = 14000.
      int16_t first = 14009, second = 14011;
      if (k == 2) {
        first = g == 5 ? 14001 : 14005;
        second = g == 5 ? 14003 : 14007;
      }
      const int16_t id = f == 14 ? first : second;
      return j == 16 ? int16_t(id - 1) : id;
    }
    case 84: return int16_t(i + 2029);
    case 88: return i == 17 ? 700 : kNoPicture;
    case 96: return EngravingPictID(i);
    case 99:
      if (i == 1) return 1304;
      return i == 2 ? 3061 : int16_t(i + 1298);
    case 105: return int16_t(i + 30000);
    case 106: return int16_t(i + 30050);
    case 110:
    case 117:
      if (i != 1) return int16_t(i + 31518);
      return solids ? 30081 : 30080;
    case 18: case 107: case 108: case 109: case 114: case 118: case 125: case 126:
      return solids ? 30081 : 30080;
    // The base jumps after item 9: item 9 gives 30099 and item 10 gives 30120.
    case 116: return int16_t(i + (i > 9 ? 30110 : 30090));
    case 122: return int16_t(i + 29820);
    case 124:
      if (i == 13) return 31500;
      return i == 14 ? 31501 : kNoPicture;
    default: return kNoPicture;
  }
}

void CloseEach(std::initializer_list<int16_t> windows) {
  for (int16_t w : windows) CloseWindowByNumber(w);
}

}  // namespace

Point WindowLocalToGlobal(WindowPtr w, Point local) {
  PortScope scope(w);
  LocalToGlobal(&local);
  return local;
}

void SetWindowHelperHooks(const WindowHelperHooks& hooks) { gHooks = hooks; }
const WindowHelperHooks& GetWindowHelperHooks() { return gHooks; }

// Tries the sources in order and stops at the first that can answer. When the itemRect hook is set
// its result is final, even if it is false.
bool TKGetItemRect(int16_t window, int16_t item, Rect* r) {
  const WindowTableHooks& table = GetWindowTableHooks();
  if (table.itemRect) return table.itemRect(window, item, r);
  // The toolkit's record holds the rectangle the item was set up (or last shown) with.
  if (const DlogItemRec* rec = TKItemRec(window, item); rec && item >= 1) {
    const Rect stored = rec->rect;
    // An empty stored rectangle counts as unknown, and the dialog manager is asked instead.
    if (!EmptyRect(&stored)) {
      *r = stored;
      return true;
    }
  }
  WindowPtr w = Open(window);
  // GetDialogItem gets an item number that has been checked against the dialog's item count, since
  // items start at 1.
  if (!w || !IsDialog(w) || item < 1 || item > CountDITL(w)) return false;
  int16_t kind = 0;
  Handle h = nullptr;
  GetDialogItem(w, item, &kind, &h, r);
  return true;
}

// Reads the number kept with the window and falls back to a search of the table. A null or
// unlisted pointer gives kNoWindow.
int16_t GetWindowNumber(WindowPtr p) {
  if (!p) return kNoWindow;
  int16_t n = ZMKXGetWindowNumber(p);
  if (n < 0 || n >= kNoWindow) {
    n = kNoWindow;
    const bool viewports = gHooks.viewportManagerActive && gHooks.viewportManagerActive();
    for (int16_t k = 0; k < kNoWindow; ++k) {
      if (gWindowTable[k].window != p) continue;
      // While viewports are managed the geometry window's pointer is shared: not cached.
      if (k == kGeometryWindow && viewports) continue;
      // Stores the number with the window so the next call skips the search. A pointer that is not
      // found stores nothing and is searched for again next time.
      ZMKXSetWindowNumber(p, k);
      n = k;
      break;
    }
  }
  // A number from 337 to 368 is reported as 9 when the window is the very one the geometry entry
  // points to.
  if (n >= 337 && n <= 368 && gWindowTable[kGeometryWindow].window == p) return kGeometryWindow;
  return n;
}

int16_t GeoWindowNumber() { return Open(kGeometryWindow) ? kGeometryWindow : kNoWindow; }

// Size of the window as if it were not collapsed: the saved rectangle stands in for portRect while
// the window is rolled up. GetWindowGlobalRect gives the present size instead. A window that is
// not open gives an empty rectangle.
Rect GetWindowFullRect(int16_t n, bool global) {
  WindowPtr w = Open(n);
  if (!w) return Rect{};
  Rect r = gCollapse[size_t(n)].collapsed ? gCollapse[size_t(n)].saved : w->portRect;
  return global ? ToGlobal(w, r) : r;
}

Rect GetWindowGlobalRect(int16_t n) {
  WindowPtr w = Open(n);
  return w ? ToGlobal(w, w->portRect) : Rect{};
}

Rect GetItemGlobalRect(int16_t n, int16_t item) {
  WindowPtr w = Open(n);
  Rect r{};
  if (!w || !TKGetItemRect(n, item, &r)) return Rect{};
  return ToGlobal(w, r);
}

Point GetWindowGlobalOrigin(int16_t n) {
  if (!Open(n)) return Point{0, 0};
  const Rect r = GetWindowFullRect(n, true);
  return Point{r.top, r.left};
}

// Works in the current port, so the caller must set the right one first; the same holds for
// LocalRectToGlobal.
void RectLocalToGlobal(Rect* r) {
  Point tl{r->top, r->left}, br{r->bottom, r->right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  *r = Rect{tl.v, tl.h, br.v, br.h};
}

Rect LocalRectToGlobal(const Rect& r) {
  Point o{0, 0};
  LocalToGlobal(&o);
  Rect out = r;
  OffsetRect(&out, o.h, o.v);
  return out;
}

// Shifts the caller's region in place from global to window coordinates. A second call on the same
// region would shift it again.
void RgnToWindowLocal(int16_t n, RgnHandle rgn) {
  WindowPtr w = Open(n);
  if (!w || !rgn) return;
  const Point o = WindowLocalToGlobal(w, Point{0, 0});
  OffsetRgn(rgn, int16_t(-o.h), int16_t(-o.v));
}

// Takes rgn in window coordinates and works on copies, so neither it nor the window's own regions
// change.
bool RgnShowsInWindow(int16_t n, RgnHandle rgn) {
  WindowPtr w = Open(n);
  if (!w || !rgn || !w->visible) return false;
  const Point o = WindowLocalToGlobal(w, Point{0, 0});
  RgnHandle global = NewRgn();
  CopyRgn(rgn, global);
  OffsetRgn(global, o.h, o.v);
  // The window's visible region, on the screen: its content.
  RgnHandle visible = NewRgn();
  CopyRgn(w->visRgn, visible);
  OffsetRgn(visible, o.h, o.v);
  // The visible region is local and had to be shifted first; the content region is already global,
  // so the two can be intersected here.
  SectRgn(visible, w->contRgn, visible);
  SectRgn(global, visible, global);
  const bool shows = !EmptyRgn(global);
  DisposeRgn(visible);
  DisposeRgn(global);
  return shows;
}

bool IsWindowCollapsed(int16_t n) {
  if (!Open(n)) return true;
  return gCollapse[size_t(n)].collapsed != 0;
}

// Changes the mark alone. The window is not resized and the saved rectangle stays as it was.
void SetWindowCollapsed(int16_t n, bool collapsed) {
  if (n >= 0 && n < kWindowCount) gCollapse[size_t(n)].collapsed = collapsed ? 1 : 0;
}

void ResetCollapseTable() { gCollapse.fill(CollapseEntry{}); }

// Rolls the window up or restores it, depending on its mark. A negative width keeps the present
// width outside native mode and is passed as 0 in native mode.
void ToggleCollapseWindow(int16_t n, int16_t width) {
  // Window 10 toggles along with window 11, before any of the checks on 11 itself.
  if (n == 11) ToggleCollapseWindow(10);
  if (n == 12 || n == 178) {
    if (gHooks.viewBarCollapse) gHooks.viewBarCollapse(n);
    return;
  }
  const bool native = ZMKXGetNativeMode();
  if (n == 17 && !native) return;
  if (n == 13 && !native && !HasLiveTooling()) return;
  WindowPtr w = Open(n);
  if (!w) return;
  CollapseEntry& entry = gCollapse[size_t(n)];
  const bool aux = gHooks.hideAuxiliaryWindows && gHooks.hideAuxiliaryWindows();
  if (!entry.collapsed) {
    if (gHooks.hideAttachedWindows) gHooks.hideAttachedWindows(n);
    // Must precede the resize below, which overwrites portRect and with it the size to restore.
    entry.saved = w->portRect;
    if (native) {
      ZMKXCollapseWindow(w, width >= 0 ? width : 0, true);
    } else {
      // Windows whose procID leaves 5 when divided by 16 keep a strip as high as the title bar;
      // the others shrink to height 0.
      const int16_t h = (w->procID % 16) == kTitleBarWindowVariant ? kTitleBarHeight : 0;
      SizeWindow(w, width >= 0 ? width : w->portRect.right, h, true);
    }
    entry.collapsed = 1;
    if (aux && gHooks.showAuxiliaryWindow) gHooks.showAuxiliaryWindow(n, false);
    return;
  }
  if (native)
    ZMKXCollapseWindow(w, 0, false);
  else
    SizeWindow(w, entry.saved.right, entry.saved.bottom, true);
  entry.collapsed = 0;
  if (aux && gHooks.showAuxiliaryWindow) gHooks.showAuxiliaryWindow(n, true);
  if (n == 131 && gHooks.restoreProcessTab) gHooks.restoreProcessTab();
  // Runs last, once the window has its full size again, and uses the saved rectangle as that size.
  FitListsToWindow(n, entry.saved);
}

// One-way counterpart of ToggleCollapseWindow: it does nothing on a window that is not collapsed,
// and it calls no hooks and refits no lists.
void UncollapseWindow(int16_t n) {
  WindowPtr w = Open(n);
  if (!w || !gCollapse[size_t(n)].collapsed) return;
  if (n == 11) UncollapseWindow(10);
  const Rect& saved = gCollapse[size_t(n)].saved;
  SizeWindow(w, saved.right, saved.bottom, false);
  gCollapse[size_t(n)].collapsed = 0;
}

// Moves window so that its top left corner meets the anchor's. With title set the target lies one
// title bar higher; native mode leaves the whole placement to ZMKXAlignWindow.
void AlignWindowTo(int16_t anchor, int16_t window, bool title) {
  WindowPtr a = Open(anchor), b = Open(window);
  if (!a || !b) return;
  if (ZMKXGetNativeMode()) {
    ZMKXAlignWindow(a, b);
    return;
  }
  Point p{a->portRect.top, a->portRect.left};
  if (title) p.v = int16_t(p.v - kTitleBarHeight);
  p = WindowLocalToGlobal(a, p);
  MoveWindow(b, p.h, p.v, false);
}

void PlaceNewWindow(int16_t n) {
  WindowPtr w = Open(n);
  if (!w) return;
  const Rect g = GetWindowGlobalRect(n);
  const int32_t H = Height(g), W = Width(g);
  int32_t top = 0, left = 0;
  const Rect desk = (*GetMainDevice())->gdRect;
  // Without window 0 there is nothing to place against, so the window is centred on the main
  // screen.
  if (!Open(0)) {
    top = desk.top + (Height(desk) - H) / 2;
    left = desk.left + (Width(desk) - W) / 2;
  } else {
    const Rect m = GetWindowGlobalRect(0);
    int32_t t = m.top;
    if (gHooks.viewBarMode && gHooks.viewBarMode() >= 2) t += Height(GetWindowGlobalRect(121));
    int32_t c = 0;
    if (n == 10 || n == 13 || n == 14)
      c = m.bottom - 50;
    else
      c = std::max<int32_t>(t + (m.bottom - t) / 2, m.top + (H + 20) / 2);
    // The 20 added to the height keeps room above the window. With m from 40 to 840, no view bar
    // and H 300, c is 440 and top is 440 + 20 - 160 = 300. With H 900 the maximum picks c 500 and
    // top is 60, so a tall window starts 20 below m.top rather than above it.
    top = c + 20 - (H + 20) / 2;
    left = (m.right - m.left) / 2 - W / 2;
  }
  if (n >= 53 && n <= 55) {
    left = std::max<int32_t>(left, 5);
    top = std::max<int32_t>(top, 40);
  }
  if (ZMKXGetNativeMode()) {
    int32_t f1 = 0, f2 = 0;
    ZMKXGetResizeFlags(w, &f1, &f2);
    // The screen's top and left edges act as limits in native mode when both resize flags are 0.
    if (f1 == 0 && f2 == 0) {
      top = std::max<int32_t>(top, desk.top);
      left = std::max<int32_t>(left, desk.left);
    }
  }
  MoveWindow(w, int16_t(left), int16_t(top), false);
}

// Keeps the size of r and moves it within the uncollapsed window, in local coordinates. Halves are
// cut off: a width of 31 in a window 100 wide from 0 starts at 34 and ends at 65.
void CenterRectInWindow(Rect* r, int16_t n) {
  if (!Open(n) || !r) return;
  const Rect full = GetWindowFullRect(n, false);
  const int16_t w = Width(*r), h = Height(*r);
  r->left = int16_t(full.left + (Width(full) - w) / 2);
  r->top = int16_t(full.top + (Height(full) - h) / 2);
  r->right = int16_t(r->left + w);
  r->bottom = int16_t(r->top + h);
}

// Changes the height alone, so that the window ends margin below the item's bottom edge.
void SizeWindowToItem(int16_t n, int16_t item, int16_t margin) {
  WindowPtr w = Open(n);
  Rect r{};
  if (!w || !TKGetItemRect(n, item, &r)) return;
  SizeWindow(w, Width(w->portRect), int16_t(r.bottom + margin), true);
}

void SetWindowStateRect(int16_t n, const Rect& r, int16_t which) {
  WindowPtr w = Open(n);
  if (!w) return;
  if (which == 1)
    w->defaultRect = r;
  else
    w->userState = r;
}

void ZoomRects(const Rect*, const Rect*) {}

void InvalWindow(int16_t n) {
  if (WindowPtr w = Open(n)) InvalWindowRect(w, &w->portRect);
}

void RepaintDialog(int16_t n) {
  WindowPtr w = Open(n);
  if (!w) return;
  {
    PortScope scope(w);
    const RGBColor face = ZmkColor(11);
    RGBColor bk{};
    GetBackColor(&bk);
    RGBBackColor(&face);
    EraseRect(&w->portRect);
    // The port's own background colour has to be back before DrawDialog, or the items would be
    // drawn with the face colour behind them as port state.
    RGBBackColor(&bk);
    if (IsDialog(w)) DrawDialog(w);
  }
  InvalWindowRect(w, &w->portRect);
}

void EraseItemRect(int16_t n, int16_t item) {
  WindowPtr w = Open(n);
  Rect r{};
  if (!w || !TKGetItemRect(n, item, &r)) return;
  PortScope scope(w);
  EraseRect(&r);
}

void SetClipNested(bool push, const Rect* r) {
  std::vector<RgnHandle>& stack = ClipStack();
  if (push) {
    if (!r) return;
    RgnHandle saved = NewRgn();
    GetClip(saved);
    // The saved region now belongs to the stack. A push with a null r returns before this point
    // and saves nothing, so it must not be followed by a pop of its own.
    stack.push_back(saved);
    RgnHandle clip = NewRgn();
    RectRgn(clip, r);
    SectRgn(saved, clip, clip);
    SetClip(clip);
    // SetClip copies the region into the port, so the handle can be disposed of here and likewise
    // after the pop.
    DisposeRgn(clip);
    return;
  }
  if (stack.empty()) {
    // Nothing was saved: restoring would install a region that never was the clip.
    KvLogInfo("SetClipNested: pop with nothing pushed; the clip is left as it is");
    return;
  }
  RgnHandle saved = stack.back();
  stack.pop_back();
  SetClip(saved);
  DisposeRgn(saved);
}

int32_t ClipStackDepth() { return int32_t(ClipStack().size()); }

// Walks from front to back and returns the first visible window outside the skipped numbers. A
// visible window without a table number ends the search too, and the answer is then kNoWindow.
int16_t FindFrontWorkWindow() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    if (!w->visible) continue;
    const int16_t n = GetWindowNumber(w);
    switch (n) {
      case 0: case 2: case 9: case 10: case 12: case 13: case 14: case 30: case 178: continue;
      default: return n;
    }
  }
  return kNoWindow;
}

int16_t FindFrontKeyWindow() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    const int16_t n = GetWindowNumber(w);
    switch (n) {
      case 2: case 3: case 4: case 8: case 9: case 12: case 13: case 17: case 29: case 178:
      // Skipping kNoWindow also keeps the index below within the table, since 374 is past its last
      // entry.
      case kNoWindow: continue;
      default: break;
    }
    WindowPtr entry = gWindowTable[n].window;
    if (entry && entry->visible) return n;
  }
  return kNoWindow;
}

int16_t GetPaletteItemPictID(int16_t w, int16_t i, int16_t variant) {
  int16_t id = kNoPicture;
  // A window with an owner object is answered by its hook, and window 121 by the toolbar hook.
  // Both receive the variant and their answer is returned unchanged; the offset for pressed
  // pictures applies to the table rows alone.
  if (w >= 0 && w < kNoWindow && gWindowTable[w].ownerObject) {
    return gHooks.dialogItemPictID ? gHooks.dialogItemPictID(w, i, variant) : kNoPicture;
  }
  if (w == 121) return gHooks.toolbarPictID ? gHooks.toolbarPictID(i, variant) : kNoPicture;
  id = TableRowPictID(w, i);
  // The pressed picture of every row lies 100 above; "no picture" then reads 99.
  return variant == 1 ? int16_t(id + 100) : id;
}

void DisposeItemPicture() {
  CloseOffscreenPort(&gItemPicture);
  gItemPictureShown = 0;
}

CGrafPtr ItemPicturePort() { return gItemPicture.port; }
int16_t ItemPictureRevealed() { return gItemPictureShown; }

// Blanks the item on screen and draws the picture offscreen, scaled to the item's size. Nothing of
// it appears until RevealItemPicture copies rows across.
void DrawPictureInItem(int16_t n, int16_t item, int16_t pictId) {
  WindowPtr w = Open(n);
  Rect r{};
  if (!w || !TKGetItemRect(n, item, &r)) return;
  {
    PortScope scope(w);
    EraseRect(&r);
  }
  // The single cached port is released before it is opened again, so a new picture ends the
  // previous one's progress, whichever item that was in.
  if (gItemPicture.port) CloseOffscreenPort(&gItemPicture);
  const Rect local{0, 0, Height(r), Width(r)};
  gItemPictureShown = 0;
  if (OpenOffscreenPort(&gItemPicture, &local, true, false, false) != noErr) return;
  Handle pic = GetResource(FourCC("PICT"), pictId);
  if (pic) {
    PortScope scope(gItemPicture.port);
    DrawPicture(reinterpret_cast<PicHandle>(pic), &local);
    ReleaseResource(pic);
  }
}

void RevealItemPicture(int16_t n, int16_t item, double fraction) {
  WindowPtr w = Open(n);
  Rect r{};
  if (!w || !gItemPicture.port || !TKGetItemRect(n, item, &r)) return;
  // A fraction outside 0 to 1 would copy rows the picture does not have.
  const double x = std::clamp(fraction, 0.0, 1.0);
  const int16_t e = int16_t(Height(r) * x);
  // The bar only grows: an equal or smaller fraction draws nothing. With 50 rows, 0.25 gives 12
  // after cutting, and a later 0.2 gives 10 and returns here.
  if (e <= gItemPictureShown) return;
  const Rect src{0, 0, e, Width(r)};
  const Rect dst{r.top, r.left, int16_t(r.top + e), r.right};
  PortScope scope(w);
  RGBColor fg{}, bk{};
  GetForeColor(&fg);
  GetBackColor(&bk);
  // CopyBits tints what it copies with the port's colours, so black on white is set to keep the
  // picture's own colours. The earlier pair is put back afterwards.
  ForeColor(blackColor);
  BackColor(whiteColor);
  CopyBits(GetPortBitMapForCopyBits(gItemPicture.port), GetPortBitMapForCopyBits(w), &src, &dst,
           srcCopy, nullptr);
  RGBForeColor(&fg);
  RGBBackColor(&bk);
  gItemPictureShown = e;
}

void OpenWindowOffscreen(int16_t n, OffscreenPortRec* rec) {
  if (!rec || !Open(n)) return;
  const Rect r = GetWindowFullRect(n, true);
  OpenOffscreenPort(rec, &r, true, false, false);
}

void LoadCoordIconsFont(GrafPtr port) {
  if (!port) return;
  // The port stays current after the call; a caller that needs the former one must save it.
  SetPort(port);
  TextFont(kCoordIconsFont);
  TextMode(0);
  // Drawn far off the port, so the font is loaded without a mark on it.
  MoveTo(-12000, -12000);
  DrawString(reinterpret_cast<ConstStr255Param>("\x01."));
  TextFont(0);
}

// Notifies the open operation first, then closes the windows, then calls the dialog module. The
// last two steps run even when no operation was open.
void CloseOperationWindows() {
  if (gLastOpenedOp > 0) {
    const int16_t op = int16_t(gLastOpenedOp);
    OpCallEventCallbacks(30, op, 0, nullptr);
    OpCustomTypeEvent("", 30, op, 0, nullptr);
    // The event under the operation's own type name needs its record, which is read when the
    // status is not 0.
    if (GetOpStatus(op) != 0) {
      trOpInfo info;
      GetOpInfo(&info, op);
      OpCustomTypeEvent(GetOpTypeName(info).c_str(), 30, op, 0, nullptr);
    }
    // Cleared once the events are sent, so a repeated call does not send them again.
    gLastOpenedOp = -1;
  }
  if (LathePart())
    CloseEach({71, 69, 70, 208});
  else
    CloseWindowByNumber(131);
  CloseEach({166, 167, 170});
  if (gHooks.callDlogModule) gHooks.callDlogModule(3, 2, -1, 0);
}

bool EqualPoints(Point a, Point b) { return a.v == b.v && a.h == b.h; }
bool IsRectNonEmpty(const Rect& r) { return r.top < r.bottom && r.left < r.right; }
bool IsWGListOpen() { return Open(52) != nullptr; }
bool IsWindow58Open() { return Open(58) != nullptr; }
bool IsHiddenStart() { return gHiddenStart; }
void SetHiddenStart(bool on) { gHiddenStart = on; }
