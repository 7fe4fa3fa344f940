#include "ui/framework/process_tab_group.h"

#include <cstdlib>
#include <cstring>

#include "document/processes.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

ProcessTabHooks gHooks;

constexpr int16_t kDragSlop = 2;        // a drop this close to the start moves nothing
constexpr int16_t kOutlineGrow = 3;     // the outline is the port grown by this much
constexpr int16_t kCaptionHeight = 19;  // and by the caption at the top

WindowPtr Win(int16_t n) { return GetWindowOfNumber(n); }

int16_t NumberOfWindow(WindowPtr w) {
  if (!w) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == w) return n;
  return kNoWindow;
}

bool Collapsed(int16_t n) {
  const ToolkitHooks& tk = GetToolkitHooks();
  return tk.isWindowCollapsed && tk.isWindowCollapsed(n);
}

void Journal(int16_t n, Point where) {
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.journalWindowMove) tk.journalWindowMove(n, where);
}

// The window's port rectangle in global coordinates.
Rect GlobalPortRect(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(w));
  Rect r = w->portRect;
  Point tl{r.top, r.left};
  Point br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(saved);
  return Rect{tl.v, tl.h, br.v, br.h};
}

Point ContentOrigin(WindowPtr w) {
  const Rect r = GlobalPortRect(w);
  return Point{r.top, r.left};
}

Point PlaceFor(int16_t main, Point origin) {
  const int16_t inset = GetTabPageInset(main);
  const int16_t strip = GetTabStripHeight(main);
  return Point{int16_t(origin.v + inset + strip + 3), int16_t(origin.h + inset)};
}

void ClearVisible(WindowPtr w) {
  if (ZMKXGetNativeMode())
    HideWindow(w);
  else
    w->visible = false;
}

// Follows the mouse while the button is held with an outline of `outline` in the window
// manager's port, kept inside `limit`; the mouse's last offset from `start`.
Point TrackOutline(Point start, const Rect& outline, const Rect& limit) {
  CGrafPtr wm = nullptr;
  GetCWMgrPort(&wm);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  Point last = start;
  bool drawn = false;
  Rect shown{};
  auto flip = [&](const Rect& r) {
    if (!wm) return;
    SetPort(reinterpret_cast<GrafPtr>(wm));
    PenMode(patXor);
    FrameRect(&r);
    PenMode(patCopy);
  };
  while (StillDown()) {
    Point m{};
    GetGlobalMouse(&m);
    if (m.h < limit.left) m.h = limit.left;
    if (m.h > limit.right) m.h = limit.right;
    if (m.v > limit.bottom) m.v = limit.bottom;
    last = m;
    Rect r = outline;
    OffsetRect(&r, int16_t(m.h - start.h), int16_t(m.v - start.v));
    if (drawn) flip(shown);
    flip(r);
    shown = r;
    drawn = true;
  }
  if (drawn) flip(shown);
  SetPort(saved);
  return Point{int16_t(last.v - start.v), int16_t(last.h - start.h)};
}

struct TypeHandlers {
  void (*show)(int16_t tab, bool flag) = nullptr;
  void (*click)(Point where, bool reselect) = nullptr;
};
TypeHandlers gByType[5];

void Dispatch(int32_t type, int16_t tab, bool flag) {
  if (type >= 0 && type < 5 && gByType[type].show) return gByType[type].show(tab, flag);
  if (!gHooks.showTabPage) return;
  if ((type == 0 || type == 3) && !(gHooks.hasDialogObject && gHooks.hasDialogObject(kProcessMainWindow))) return;
  if (type == 0 || type == 3 || type == 1 || type == 2 || type == 4) gHooks.showTabPage(type, tab, flag);
}

}  // namespace

void SetProcessTabHooks(const ProcessTabHooks& hooks) { gHooks = hooks; }

void SetProcessTypeTabHandlers(int32_t processType, void (*show)(int16_t tab, bool flag),
                               void (*click)(Point where, bool reselect)) {
  if (processType >= 0 && processType < 5) gByType[processType] = TypeHandlers{show, click};
}
const ProcessTabHooks& GetProcessTabHooks() { return gHooks; }

bool IsTabWindow(int16_t number) {
  for (int16_t t : kProcessTabPages)
    if (t == number) return true;
  return false;
}

bool IsTabGroupMain(int16_t number) { return number == kProcessMainWindow; }

bool HasTabStrip(int16_t number) { return number == kProcessMainWindow || number == kTabStripWindow96; }

int16_t GetTabGroupMain(int16_t number) {
  return IsTabGroupMain(number) || IsTabWindow(number) ? kProcessMainWindow : kNoWindow;
}

bool GetTabWindows(int16_t main, int16_t* count, Handle* windows) {
  if (!IsTabGroupMain(main)) return false;
  Handle h = NewHandle(Size(sizeof kProcessTabPages));
  if (!h) return false;
  std::memcpy(*h, kProcessTabPages, sizeof kProcessTabPages);
  if (count) *count = kProcessTabCount;
  if (windows)
    *windows = h;
  else
    DisposeHandle(h);
  return true;
}

int16_t GetCurrentTab(int16_t number) {
  const int16_t main = GetTabGroupMain(number);
  if (main == kNoWindow || !gHooks.currentTab) return 0;
  const int16_t tab = gHooks.currentTab(main);
  return tab >= 0 && tab <= kProcessTabCount ? tab : int16_t(0);
}

int16_t GetCurrentTabWindow(int16_t main) {
  if (!IsTabGroupMain(main)) return kNoWindow;
  const int16_t tab = GetCurrentTab(main);
  return kProcessTabPages[tab >= 1 ? tab - 1 : 0];
}

int16_t GetTabStripHeight(int16_t number) {
  const int16_t main = GetTabGroupMain(number);
  if (main == kNoWindow || !gHooks.storedStripHeight) return 0;
  const int16_t stored = gHooks.storedStripHeight(main);
  if ((uint16_t(stored) & 0x8000u) == 0) return stored;
  PicHandle pic = GetPictFromResFiles(kTabStripHeightPict);
  if (!pic || !*pic) return 0;
  const Rect frame = (**pic).picFrame;
  return int16_t(frame.bottom - frame.top);
}

int16_t GetTabPageInset(int16_t number) {
  const int16_t main = GetTabGroupMain(number);
  return main != kNoWindow && gHooks.pageInset ? gHooks.pageInset(main) : int16_t(0);
}

Point TabPagePlace(int16_t main) {
  WindowPtr w = Win(main);
  return w ? PlaceFor(main, ContentOrigin(w)) : Point{0, 0};
}

void OpenTabGroup(int16_t main) {
  if (!IsTabGroupMain(main) || !Win(main)) return;
  const Point place = TabPagePlace(main);
  for (int16_t t : kProcessTabPages)
    if (WindowPtr w = Win(t)) HideWindow(w);
  for (int16_t t : kProcessTabPages)
    if (WindowPtr w = Win(t)) ZMKMoveWindow(w, place.h, place.v, false);
  ShowCurrentTabPage(main);
}

void ShowCurrentTabPage(int16_t main) {
  if (!IsTabGroupMain(main)) return;
  const int16_t tab = GetCurrentTab(main);
  ShowProcessTabPage(tab >= 1 ? tab : int16_t(1), true);
}

void CloseTabWindows(int16_t main, void (*close)(int16_t window)) {
  if (!IsTabGroupMain(main)) return;
  if (!close) close = GetToolkitHooks().closeWindowByNumber;
  if (!close) return;
  for (int16_t t : kProcessTabPages)
    if (Win(t)) close(t);
}

void HideTabGroup(int16_t main, bool alsoMain) {
  if (!IsTabGroupMain(main)) return;
  if (alsoMain)
    if (WindowPtr w = Win(main)) ClearVisible(w);
  for (int16_t t : kProcessTabPages)
    if (WindowPtr w = Win(t)) ClearVisible(w);
}

void BringTabGroupToFront(int16_t clicked, int16_t number) {
  if (Collapsed(number)) {
    UnhiliteTabGroupMain(GetTabGroupMain(number));
    SelectWindowSlot(number, 1);
    return;
  }
  if (number != kProcessMainWindow) return;
  WindowPtr main = Win(number);
  if (!main) return;
  if (ZMKXGetNativeMode()) {
    SelectWindowSlot(GetCurrentTabWindow(number), 1);
    return;
  }
  if (IsTabWindow(clicked)) return;
  // Every window in front of the group goes behind the main window until a tab page is in
  // front; the main window itself in front means no page is shown, and ends the walk.
  for (int16_t guard = 0; guard < kWindowCount; ++guard) {
    WindowPtr front = FrontWindow();
    const int16_t n = NumberOfWindow(front);
    if (!front || front == main) break;
    if (IsTabWindow(n)) {
      OrderTabGroup(n);
      break;
    }
    SendBehind(front, main);
  }
  HiliteWindow(main, true);
}

void OrderTabGroup(int16_t window) {
  WindowPtr page = IsTabWindow(window) ? Win(window) : nullptr;
  if (!page) return;
  WindowPtr last = nullptr;
  for (int16_t k = kProcessTabCount - 1; k >= 0; --k) {
    const int16_t t = kProcessTabPages[k];
    WindowPtr w = t == window ? nullptr : Win(t);
    if (!w) continue;
    SendBehind(w, page);
    last = w;
  }
  if (WindowPtr main = Win(kProcessMainWindow)) SendBehind(main, last ? last : page);
}

void DragTabGroup(int16_t number, Point point, const Rect* bounds) {
  WindowPtr w = Win(number);
  if (!w) return;
  const bool collapsed = Collapsed(number);
  if (collapsed || ZMKXGetNativeMode()) {
    DragWindow(w, point, bounds);
    Journal(number, ContentOrigin(w));
    if (collapsed && IsTabGroupMain(number)) RepositionTabPages(number);
    return;
  }
  if (!StillDown()) return;
  Rect outline = GlobalPortRect(w);
  InsetRect(&outline, -kOutlineGrow, -kOutlineGrow);
  outline.top = int16_t(outline.top - kCaptionHeight);
  Rect limit = bounds ? *bounds : (**GetGrayRgn()).rgnBBox;
  limit.top = int16_t(2 * GetMBarHeight());
  const Point offset = TrackOutline(point, outline, limit);
  const int16_t dropV = int16_t(point.v + offset.v);
  if (dropV < GetMBarHeight()) return;
  if (std::abs(offset.h) <= kDragSlop && std::abs(offset.v) <= kDragSlop) return;
  const Point origin = ContentOrigin(w);
  const Point to{int16_t(origin.v + offset.v), int16_t(origin.h + offset.h)};
  if (IsTabGroupMain(number)) {
    MoveTabGroup(number, to);
  } else {
    ZMKMoveWindow(w, to.h, to.v, false);
    Journal(number, to);
  }
}

void MoveTabGroup(int16_t main, Point point) { MoveTabGroupTo(main, point, PlaceFor(main, point), true); }

void MoveTabGroupTo(int16_t main, Point mainPlace, Point tabPlace, bool withMain) {
  if (!IsTabGroupMain(main)) return;
  if (withMain) {
    if (WindowPtr w = Win(main)) {
      ZMKMoveWindow(w, mainPlace.h, mainPlace.v, false);
      Journal(main, mainPlace);
    }
  }
  for (int16_t t : kProcessTabPages) {
    WindowPtr w = Win(t);
    if (!w) continue;
    ZMKMoveWindow(w, tabPlace.h, tabPlace.v, false);
    if (withMain) Journal(t, tabPlace);
  }
}

void RepositionTabPages(int16_t main) {
  if (!IsTabGroupMain(main) || !Win(main)) return;
  MoveTabGroupTo(main, Point{0, 0}, TabPagePlace(main), false);
}

void HiliteTabGroupMain(int16_t number) {
  if (!IsTabWindow(number)) return;
  if (WindowPtr w = Win(kProcessMainWindow)) HiliteWindow(w, true);
}

void UnhiliteTabGroupMain(int16_t number) {
  if (!IsTabGroupMain(number) && !IsTabWindow(number)) return;
  if (WindowPtr w = Win(kProcessMainWindow)) HiliteWindow(w, false);
}

int32_t GetOpenProcessType() {
  const int16_t n = GetCurrentProcess();
  return n > 0 && GetProcessStatus(n) != 0 ? GetMProcessType(n) : 0;
}

void ShowProcessTabPage(int16_t tab, bool flag) { Dispatch(GetOpenProcessType(), tab, flag); }

void ClickProcessTabStrip(Point point, bool reselect) {
  const int32_t type = GetOpenProcessType();
  if (type >= 0 && type < 5 && gByType[type].click) return gByType[type].click(point, reselect);
  if (!gHooks.tabStripClick) return;
  if ((type == 0 || type == 3) && !(gHooks.hasDialogObject && gHooks.hasDialogObject(kProcessMainWindow))) return;
  if (type == 0 || type == 3 || type == 1 || type == 2 || type == 4) gHooks.tabStripClick(type, point, reselect);
}
