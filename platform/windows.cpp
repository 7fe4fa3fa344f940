#include "platform/windows.h"
#include "platform/window_mouse_moves.h"
#include "platform/oswin/toolbox_bridge.h"
#include "platform/native_windows.h"

#include <algorithm>
#include <map>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "platform/memory.h"
#include "platform/menu_bar.h"
#include "platform/modal_box.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_private.h"
#include "platform/tooltips.h"
#include "platform/x11/x11_screen.h"

namespace {

struct PendingActivate {
  WindowPtr window;
  bool activate;
};

constexpr int kDefKinds = 64;

struct WindowState {
  WindowPtr list = nullptr;        // front to back as last activated, layers aside
  std::vector<WindowPtr> screen;   // front to back as drawn: by layer, then as the list has them
  WindowPtr lastFront = nullptr;   // the front window as last reported
  std::deque<PendingActivate> activates;
  bool pendingFlags = false;       // resize flags for the next window made
  int32_t nextFlags[2] = {0, 0};
  WindowPtr nextParent = nullptr;  // the creation parent of the next window made
  std::map<WindowPtr, WindowPtr> parents;
  intptr_t nextNativeID = 0x10000;
  WindowDefProcPtr wdefs[kDefKinds] = {};
  ControlDefProcPtr cdefs[kDefKinds] = {};
  ListDefProcPtr ldefs[kDefKinds] = {};
  bool sourceSet = false;
};

WindowState& W() {
  static WindowState s;
  return s;
}

struct GeomBorder {
  int32_t style = 0;
  uint32_t first = 0, second = 0;
  int32_t extra = 0;
};
std::map<WindowPtr, GeomBorder>& Borders() {
  static std::map<WindowPtr, GeomBorder> b;
  return b;
}
// The window layer's priority of a window (higher ones are kept above lower ones by whoever
// raises them); none set for most windows.
std::map<WindowPtr, int32_t>& Priorities() {
  static std::map<WindowPtr, int32_t> p;
  return p;
}

// Windows whose flag asks for the mouse's moves over the desk while they are in front.
std::map<WindowPtr, int16_t>& MouseMoveFlags() {
  static std::map<WindowPtr, int16_t> m;
  return m;
}

bool Live(WindowPtr w) {
  if (!w) return false;
  for (WindowPtr p = W().list; p; p = p->nextWindow)
    if (p == w) return true;
  return false;
}

// Saves and restores the current port around work on another one.
class PortSaver {
 public:
  PortSaver() { GetPort(&saved_); }
  ~PortSaver() {
    if (saved_) SetPort(saved_);
  }

 private:
  GrafPtr saved_ = nullptr;
};

// Offset from the window's local coordinates to global ones.
Point LocalToGlobalDelta(WindowPtr w) {
  PortSaver keep;
  SetPort(w);
  Point p{0, 0};
  LocalToGlobal(&p);
  return p;
}

Rect ContentRect(WindowPtr w) {
  Point d = LocalToGlobalDelta(w);
  Rect r = w->portRect;
  OffsetRect(&r, d.h, d.v);
  return r;
}

bool Titled(int16_t procID) {
  switch (procID) {
    case dBoxProc:
    case plainDBox:
    case altDBoxProc:
      return false;
    default:
      return true;
  }
}

bool HasGrow(int16_t procID) { return procID == documentProc || procID == zoomDocProc; }
bool HasZoom(int16_t procID) { return procID == zoomDocProc || procID == zoomNoGrow; }

Rect StructRect(WindowPtr w, const Rect& content) {
  Rect s = content;
  switch (w->procID) {
    case dBoxProc:
      InsetRect(&s, -8, -8);
      break;
    case plainDBox:
      InsetRect(&s, -1, -1);
      break;
    case altDBoxProc:
      InsetRect(&s, -1, -1);
      s.bottom = int16_t(s.bottom + 2);
      s.right = int16_t(s.right + 2);
      break;
    default:
      s.top = int16_t(content.top - kTitleBarHeight);
      s.left = int16_t(content.left - 1);
      s.bottom = int16_t(content.bottom + 1);
      s.right = int16_t(content.right + 1);
      break;
  }
  return s;
}

Rect TitleBar(WindowPtr w) {
  Rect c = ContentRect(w);
  Rect s = StructRect(w, c);
  return Rect{s.top, s.left, c.top, s.right};
}

Rect GoAwayBox(WindowPtr w) {
  Rect t = TitleBar(w);
  return Rect{int16_t(t.top + 3), int16_t(t.left + 8), int16_t(t.top + 15), int16_t(t.left + 20)};
}

Rect ZoomBox(WindowPtr w) {
  Rect t = TitleBar(w);
  return Rect{int16_t(t.top + 3), int16_t(t.right - 20), int16_t(t.top + 15), int16_t(t.right - 8)};
}

Rect GrowBox(WindowPtr w) {
  Rect c = ContentRect(w);
  return Rect{int16_t(c.bottom - 15), int16_t(c.right - 15), c.bottom, c.right};
}

// A window's procID is its definition id times 16 plus the variant.
WindowDefProcPtr DefOf(WindowPtr w) {
  const int16_t k = int16_t(w->procID >> 4);
  return (k >= 0 && k < kDefKinds) ? W().wdefs[k] : nullptr;
}

int32_t CallDef(WindowPtr w, int16_t message, intptr_t param) {
  WindowDefProcPtr def = DefOf(w);
  return def ? def(int16_t(w->procID & 15), w, message, param) : 0;
}

void CalcRgns(WindowPtr w) {
  Rect c = ContentRect(w);
  Rect s = StructRect(w, c);
  RectRgn(w->contRgn, &c);
  RectRgn(w->strucRgn, &s);
  CallDef(w, wCalcRgns, 0);
}

void Unlink(WindowPtr w) {
  WindowState& st = W();
  for (WindowPtr* p = &st.list; *p; p = &(*p)->nextWindow) {
    if (*p == w) {
      *p = w->nextWindow;
      w->nextWindow = nullptr;
      return;
    }
  }
}

// behind: kFirstWindowOfClass() for the front, null for the back, else after that window.
void LinkBehind(WindowPtr w, WindowPtr behind) {
  WindowState& st = W();
  if (behind == kFirstWindowOfClass() || !st.list) {
    w->nextWindow = st.list;
    st.list = w;
    return;
  }
  if (behind && Live(behind) && behind != w) {
    w->nextWindow = behind->nextWindow;
    behind->nextWindow = w;
    return;
  }
  WindowPtr last = st.list;
  while (last->nextWindow) last = last->nextWindow;
  last->nextWindow = w;
  w->nextWindow = nullptr;
}

// The screen order takes the same requests within w's layer (it stays sorted by layer, highest
// first): a window of another layer to stay behind puts w at the front of its layer when that
// one is higher, at the back when it is lower.
void ScreenUnlink(WindowPtr w) {
  auto& s = W().screen;
  s.erase(std::remove(s.begin(), s.end(), w), s.end());
}

void ScreenLinkBehind(WindowPtr w, WindowPtr behind) {
  auto& s = W().screen;
  const int16_t layer = w->layer;
  if (behind && behind != kFirstWindowOfClass() && (!Live(behind) || behind == w)) behind = nullptr;
  bool toFront = behind == kFirstWindowOfClass();
  if (behind && !toFront && behind->layer != layer) {
    toFront = behind->layer > layer;
    behind = nullptr;
  }
  auto at = s.begin();
  if (toFront) {
    while (at != s.end() && (*at)->layer > layer) ++at;
  } else if (behind) {
    at = std::find(s.begin(), s.end(), behind);
    if (at != s.end()) ++at;
  } else {
    while (at != s.end() && (*at)->layer >= layer) ++at;
  }
  s.insert(at, w);
}

void DropPending(WindowPtr w) {
  auto& q = W().activates;
  q.erase(std::remove_if(q.begin(), q.end(), [&](const PendingActivate& a) { return a.window == w; }),
          q.end());
}

// After every change of order or visibility: the front window's highlight, the activate
// events and hook kind 3.
void NoteFront() {
  WindowState& st = W();
  WindowPtr front = FrontWindow();
  if (front == st.lastFront) return;
  WindowPtr old = st.lastFront;
  if (old && Live(old)) {
    old->hilited = false;
    DropPending(old);
    st.activates.push_back({old, false});
  }
  if (front) {
    front->hilited = true;
    DropPending(front);
    st.activates.push_back({front, true});
  }
  st.lastFront = front;
  EventRecord e{};
  FillEventState(&e);
  e.what = nullEvent;
  e.message = reinterpret_cast<intptr_t>(front);
  RaiseEventHook(3, &e);
}

void RaiseShown(WindowPtr w) {
  EventRecord e{};
  FillEventState(&e);
  e.what = nullEvent;
  e.message = reinterpret_cast<intptr_t>(w);
  e.modifiers = 0;
  RaiseEventHook(9, &e);
}

// ---- Event source ----

bool SourceActivate(EventRecord* e, bool remove) {
  WindowState& st = W();
  while (!st.activates.empty() && !Live(st.activates.front().window)) st.activates.pop_front();
  if (st.activates.empty()) return false;
  PendingActivate a = st.activates.front();
  if (remove) st.activates.pop_front();
  FillEventState(e);
  e->what = activateEvt;
  e->message = reinterpret_cast<intptr_t>(a.window);
  e->modifiers = EventModifiers(a.activate ? (e->modifiers | activeFlag) : (e->modifiers & ~activeFlag));
  return true;
}

bool SourceUpdate(EventRecord* e) {
  for (WindowPtr w = W().list; w; w = w->nextWindow) {
    if (w->visible && !EmptyRgn(w->updateRgn)) {
      FillEventState(e);
      e->what = updateEvt;
      e->message = reinterpret_cast<intptr_t>(w);
      return true;
    }
  }
  return false;
}

void SourceDropActivates() { W().activates.clear(); }

const WindowEventSource kSource = {SourceActivate, SourceUpdate, SourceDropActivates};

void EnsureSource() {
  if (!W().sourceSet) {
    SetWindowEventSource(&kSource);
    W().sourceSet = true;
  }
}

// The port draws into the offscreen port's pixels (not owned: the offscreen port frees them) and
// leaves the screen's list of ports, so a new screen size never re-points it. Its local
// coordinates keep their origin (SetOrigin); portRect and visRgn cover the pixels.
void AttachPixels(WindowPtr w) {
  Rect before = w->portRect;
  {
    PortSaver keep;
    SetPort(w);
    SetPortBits(GetPortBitMapForCopyBits(w->offscreen));
  }
  PixMap& pm = w->pixMapRec;
  OffsetRect(&pm.bounds, int16_t(before.left - pm.bounds.left), int16_t(before.top - pm.bounds.top));
  w->portBits.bounds = pm.bounds;
  w->portRect = pm.bounds;
  RectRgn(w->visRgn, &w->portRect);
}

void MovePort(WindowPtr w, int16_t hGlobal, int16_t vGlobal) {
  PortSaver keep;
  SetPort(w);
  MovePortTo(hGlobal, vGlobal);
}

void DestroyRecord(WindowPtr w) {
  if (w->disposeRecord)
    w->disposeRecord(w);
  else
    delete w;
}

void FreeWindow(WindowPtr w) {
  OSWinToolboxWindowGoing(w);
  FreeControlsOf(w);
  Borders().erase(w);
  Priorities().erase(w);
  MouseMoveFlags().erase(w);
  CallDef(w, wDispose, 0);
  // A definition unregistered while the window lived leaves its record behind.
  if (w->dataHandle) {
    DisposeHandle(w->dataHandle);
    w->dataHandle = nullptr;
  }
  Unlink(w);
  ScreenUnlink(w);
  DropPending(w);
  WindowState& st = W();
  if (st.lastFront == w) st.lastFront = nullptr;
  if (w->storage) {
    WindowPtr none = nullptr;
    std::memcpy(w->storage, &none, sizeof none);
  }
  GrafPtr cur = nullptr;
  GetPort(&cur);
  if (cur == w) SetPort(LMGetWMgrPort());
  if (w->savedVisRgn) DisposeRgn(w->savedVisRgn);
  DisposeRgn(w->strucRgn);
  DisposeRgn(w->contRgn);
  DisposeRgn(w->updateRgn);
  CloseCPort(w);
  if (w->offscreen) DisposeOffscreenPort(w->offscreen);
  DestroyRecord(w);
  NoteFront();
}

void SetTitle(WindowPtr w, const uint8_t* text, size_t n) {
  n = std::min<size_t>(n, 255);
  w->title[0] = uint8_t(n);
  if (n) std::memcpy(w->title + 1, text, n);
}

// Adds (or removes) a global region to a window's update region, within its content.
void ChangeUpdate(WindowPtr w, RgnHandle global, bool add) {
  RgnHandle t = NewRgn();
  SectRgn(global, w->contRgn, t);
  if (add)
    UnionRgn(w->updateRgn, t, w->updateRgn);
  else
    DiffRgn(w->updateRgn, t, w->updateRgn);
  DisposeRgn(t);
}

void ChangeUpdateLocalRect(WindowPtr w, const Rect* r, bool add) {
  if (!w || !r) return;
  Point d = LocalToGlobalDelta(w);
  Rect g = *r;
  OffsetRect(&g, d.h, d.v);
  RgnHandle t = NewRgn();
  RectRgn(t, &g);
  ChangeUpdate(w, t, add);
  DisposeRgn(t);
}

void ChangeUpdateLocalRgn(WindowPtr w, RgnHandle rgn, bool add) {
  if (!w || !rgn) return;
  Point d = LocalToGlobalDelta(w);
  RgnHandle t = NewRgn();
  CopyRgn(rgn, t);
  OffsetRgn(t, d.h, d.v);
  ChangeUpdate(w, t, add);
  DisposeRgn(t);
}

WindowPtr CurrentWindow() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return WindowOfPort(port);
}

Point Mouse() {
  EventRecord e{};
  FillEventState(&e);
  return e.where;
}

// The tracking loops go on while the button is held and a source can still release it: the
// queued states, or the live mouse of an open X screen. A headless caller's SetMouseState
// alone would never let go. The release ends the tracking and is not an event of its own.
bool StillTracking() { return (QueuedMouseStatesLeft() > 0 || IsX11ScreenOpen()) && WaitMouseUp(); }

// Shows what a tracking step changed, where a screen shows it.
void ShowTrackingStep() {
  if (IsX11ScreenOpen()) PresentX11Screen();
}

GrafPtr gComposing = nullptr;  // the port ComposeScreen draws into, while it runs

// The grow outline being tracked, which the composed screen shows too.
struct GrowOutline {
  WindowPtr window = nullptr;
  Rect rect{};
};
GrowOutline gOutline;

int32_t HitOf(WindowPtr w, Point pt);

int16_t BuiltInHit(WindowPtr w, Point pt) {
  if (PtInRgn(pt, w->contRgn)) {
    Rect g = GrowBox(w);
    if (HasGrow(w->procID) && PtInRect(pt, &g)) return wInGrow;
    return wInContent;
  }
  if (!Titled(w->procID)) return wInContent;  // the frame of a box belongs to it
  Rect t = TitleBar(w);
  if (PtInRect(pt, &t)) {
    Rect ga = GoAwayBox(w);
    if (w->goAwayFlag && PtInRect(pt, &ga)) return wInGoAway;
    Rect z = ZoomBox(w);
    if (w->spareFlag && PtInRect(pt, &z)) return w->zoomed ? wInZoomIn : wInZoomOut;
  }
  return wInDrag;
}

int32_t HitOf(WindowPtr w, Point pt) {
  if (!DefOf(w)) return BuiltInHit(w, pt);
  const intptr_t packed = intptr_t((uint32_t(uint16_t(pt.v)) << 16) | uint16_t(pt.h));
  return CallDef(w, wHit, packed);
}

}  // namespace

// ---- Internal links ----

WindowRecord* WindowOfPort(GrafPtr port) {
  if (!port) return nullptr;
  for (WindowPtr p = W().list; p; p = p->nextWindow)
    if (static_cast<GrafPtr>(p) == port) return p;
  return nullptr;
}

WindowRecord* OpenWindowRecord(WindowRecord* w, void* storage, const Rect* bounds,
                               ConstStr255Param title, bool visible, int16_t procID,
                               WindowRecord* behind, bool goAwayFlag, intptr_t refCon) {
  if (!w) return nullptr;
  if (!bounds) {
    DestroyRecord(w);
    return nullptr;
  }
  EnsureSource();
  WindowState& st = W();
  Rect local{0, 0, int16_t(std::max(1, bounds->bottom - bounds->top)),
             int16_t(std::max(1, bounds->right - bounds->left))};
  w->offscreen = NewOffscreenPort(&local, 0);
  if (!w->offscreen) {
    DestroyRecord(w);
    return nullptr;
  }
  {
    PortSaver keep;
    OpenCPort(w);
    w->portRect = Rect{0, 0, 0, 0};  // local coordinates start at (0, 0)
    AttachPixels(w);
  }
  MovePort(w, bounds->left, bounds->top);
  w->windowKind = userKind;
  w->visible = visible;
  w->goAwayFlag = goAwayFlag;
  w->procID = procID;
  w->spareFlag = HasZoom(procID);
  w->windowNumber = -1;
  w->markedForHelp = true;
  if (title) SetTitle(w, title + 1, title[0]);
  w->refCon = refCon;
  w->storage = storage;
  if (st.pendingFlags) {
    w->resizeFlags[0] = st.nextFlags[0];
    w->resizeFlags[1] = st.nextFlags[1];
    st.pendingFlags = false;
  }
  if (st.nextParent) {
    st.parents[w] = st.nextParent;
    st.nextParent = nullptr;
  }
  w->nativeID = st.nextNativeID++;
  w->strucRgn = NewRgn();
  w->contRgn = NewRgn();
  w->updateRgn = NewRgn();
  ScreenLinkBehind(w, behind);
  LinkBehind(w, behind);
  CallDef(w, wNew, 0);
  CalcRgns(w);
  CopyRgn(w->contRgn, w->updateRgn);  // nothing drawn yet
  if (storage) std::memcpy(storage, &w, sizeof w);
  if (visible) RaiseShown(w);
  NoteFront();
  OSWinToolboxWindowMade(w);
  return w;
}

// ---- Creation and disposal ----

void InitWindows() {
  EnsureSource();
  ZMKXResetHelpPopups();
  while (W().list) FreeWindow(W().list);
  W().screen.clear();
  W().activates.clear();
  W().lastFront = nullptr;
}

WindowPtr NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                     int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon) {
  WindowRecord* w = new (std::nothrow) WindowRecord{};
  if (!w) return nullptr;
  return OpenWindowRecord(w, storage, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                    int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon) {
  return NewCWindow(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

WindowPtr GetNewCWindow(int16_t windowID, void* storage, WindowPtr behind) {
  Handle h = GetResource(FourCC("WIND"), windowID);
  if (!h || !*h) {
    SetResRecordError(resNotFound);
    return nullptr;
  }
  WindRecord rec;
  OSErr err = DecodeWind(*h, size_t(GetHandleSize(h)), &rec);
  SetResRecordError(err);
  if (err != noErr) return nullptr;
  Rect b{rec.bounds.top, rec.bounds.left, rec.bounds.bottom, rec.bounds.right};
  Str255 title;
  title[0] = uint8_t(rec.title.size());
  std::memcpy(title + 1, rec.title.data(), rec.title.size());
  return NewCWindow(storage, &b, title, rec.visible, rec.procID, behind, rec.goAway, rec.refCon);
}

WindowPtr GetNewWindow(int16_t windowID, void* storage, WindowPtr behind) {
  return GetNewCWindow(windowID, storage, behind);
}

namespace {
std::map<WindowPtr, Rect>& NativeCollapsed();
}  // namespace

void DisposeWindow(WindowPtr window) {
  if (!Live(window)) return;
  NativeCollapsed().erase(window);
  W().parents.erase(window);
  FreeWindow(window);
}

void CloseWindow(WindowPtr window) { DisposeWindow(window); }
void ZMKCloseWindow(WindowPtr window) { DisposeWindow(window); }

WindowPtr WindowFromStorage(const void* storage) {
  if (!storage) return nullptr;
  WindowPtr w = nullptr;
  std::memcpy(&w, storage, sizeof w);
  return (Live(w) && w->storage == storage) ? w : nullptr;
}

void* GetWindowStorage(WindowPtr window) { return Live(window) ? window->storage : nullptr; }
bool IsValidWindowPtr(WindowPtr window) { return Live(window); }

// ---- Order and visibility ----

void ShowWindow(WindowPtr window) {
  if (!Live(window) || window->visible) return;
  window->visible = true;
  RaiseShown(window);
  NoteFront();
}

void ZMKShowWindow(WindowPtr window) { ShowWindow(window); }

void HideWindow(WindowPtr window) {
  if (!Live(window) || !window->visible) return;
  window->visible = false;
  window->hilited = false;
  NoteFront();
}

void ShowHide(WindowPtr window, bool show) {
  if (show)
    ShowWindow(window);
  else
    HideWindow(window);
}

void SelectWindow(WindowPtr window) {
  if (!Live(window)) return;
  Unlink(window);
  LinkBehind(window, kFirstWindowOfClass());
  ScreenUnlink(window);
  ScreenLinkBehind(window, kFirstWindowOfClass());
  NoteFront();
}

void BringToFront(WindowPtr window) { SelectWindow(window); }

void SendBehind(WindowPtr window, WindowPtr behindWindow) {
  if (!Live(window) || window == behindWindow) return;
  WindowPtr behind = Live(behindWindow) ? behindWindow : nullptr;
  Unlink(window);
  LinkBehind(window, behind);
  ScreenUnlink(window);
  ScreenLinkBehind(window, behind);
  NoteFront();
}

void HiliteWindow(WindowPtr window, bool fHilite) {
  if (Live(window)) window->hilited = fHilite;
}

WindowPtr FrontWindow() {
  for (WindowPtr w = W().list; w; w = w->nextWindow)
    if (w->visible) return w;
  return nullptr;
}

void ZMKXSetWindowLayer(WindowPtr window, int16_t layer) {
  if (!Live(window) || window->layer == layer) return;
  ScreenUnlink(window);
  window->layer = layer;
  ScreenLinkBehind(window, kFirstWindowOfClass());
}

WindowPtr ZMKXFrontScreenWindow() {
  const auto& s = W().screen;
  return s.empty() ? nullptr : s.front();
}

WindowPtr ZMKXNextScreenWindow(WindowPtr window) {
  const auto& s = W().screen;
  const auto it = std::find(s.begin(), s.end(), window);
  return it == s.end() || it + 1 == s.end() ? nullptr : *(it + 1);
}

int16_t ZMKXGetWindowLayer(WindowPtr window) { return Live(window) ? window->layer : kDocumentWindowLayer; }


WindowPtr LMGetWindowList() { return W().list; }
WindowPtr GetNextWindow(WindowPtr window) { return Live(window) ? window->nextWindow : nullptr; }

// ---- Place and size ----

void MoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, bool front) {
  if (!Live(window)) return;
  Rect before = ContentRect(window);
  MovePort(window, hGlobal, vGlobal);
  OffsetRgn(window->updateRgn, int16_t(hGlobal - before.left), int16_t(vGlobal - before.top));
  CalcRgns(window);
  if (front) SelectWindow(window);
}

void ZMKMoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, bool front) {
  MoveWindow(window, hGlobal, vGlobal, front);
}

void SizeWindow(WindowPtr window, int16_t w, int16_t h, bool fUpdate) {
  // A width or height of 0 (a window collapsed to its title bar) keeps one pixel of offscreen
  // memory, so the port stays valid, but its content is empty.
  if (!Live(window) || w < 0 || h < 0 || (w == 0 && h == 0)) return;
  Rect before = ContentRect(window);
  if (ResizeOffscreenPort(window->offscreen, std::max<int16_t>(w, 1), std::max<int16_t>(h, 1)) != noErr)
    return;
  Point topLeft{before.top, before.left};
  window->portRect.bottom = int16_t(window->portRect.top + h);
  window->portRect.right = int16_t(window->portRect.left + w);
  AttachPixels(window);
  if (w == 0 || h == 0) {
    window->portRect.bottom = int16_t(window->portRect.top + h);
    window->portRect.right = int16_t(window->portRect.left + w);
    RectRgn(window->visRgn, &window->portRect);
  }
  MovePort(window, topLeft.h, topLeft.v);
  CalcRgns(window);
  // What lies outside the new content no longer needs drawing; new area does.
  SectRgn(window->updateRgn, window->contRgn, window->updateRgn);
  if (fUpdate) {
    RgnHandle old = NewRgn();
    RectRgn(old, &before);
    RgnHandle fresh = NewRgn();
    DiffRgn(window->contRgn, old, fresh);
    UnionRgn(window->updateRgn, fresh, window->updateRgn);
    DisposeRgn(fresh);
    DisposeRgn(old);
  }
}

namespace {

// The drawing of a frame part outside a composition goes to the window manager's port.
class FramePortScope {
 public:
  FramePortScope() {
    GetPort(&saved_);
    CGrafPtr port = nullptr;
    GetCWMgrPort(&port);
    SetPort(port);
    GetPenState(&pen_);
  }
  ~FramePortScope() {
    SetPenState(&pen_);
    if (saved_) SetPort(saved_);
  }

 private:
  GrafPtr saved_ = nullptr;
  PenState pen_{};
};

// The outline of a grow in XOR: drawn twice it is gone.
void DrawGrowOutline(WindowPtr w, const Rect& r) {
  if (!DefOf(w)) return;
  FramePortScope scope;
  PenNormal();
  PenMode(patXor);
  Rect copy = r;
  CallDef(w, wGrow, reinterpret_cast<intptr_t>(&copy));
}

Point DragTarget(Point startPt, const Rect* boundsRect, const Rect& content) {
  Point now = Mouse();
  if (boundsRect) {
    now.h = std::clamp(now.h, boundsRect->left, int16_t(std::max(boundsRect->left, int16_t(boundsRect->right - 1))));
    now.v = std::clamp(now.v, boundsRect->top, int16_t(std::max(boundsRect->top, int16_t(boundsRect->bottom - 1))));
  }
  return Point{int16_t(content.top + (now.v - startPt.v)), int16_t(content.left + (now.h - startPt.h))};
}

// The size the mouse asks for, height << 16 | width.
int32_t GrowTarget(WindowPtr window, Point startPt, const Rect& start, const Rect* sizeRect) {
  Point now = Mouse();
  int w = start.right - start.left + (now.h - startPt.h);
  int h = start.bottom - start.top + (now.v - startPt.v);
  if (sizeRect) {
    w = std::clamp(w, int(sizeRect->left), std::max(int(sizeRect->left), int(sizeRect->right)));
    h = std::clamp(h, int(sizeRect->top), std::max(int(sizeRect->top), int(sizeRect->bottom)));
  }
  (void)window;
  w = std::clamp(w, 1, 32767);
  h = std::clamp(h, 1, 32767);
  return (int32_t(h) << 16) | int32_t(w);
}

// Whether pt lies in the box of hit code `box` (wInGoAway; wInZoomIn or wInZoomOut for the zoom
// box, whichever way it would zoom).
bool InFrameBox(WindowPtr w, Point pt, int16_t box) {
  if (DefOf(w)) {
    const int32_t hit = HitOf(w, pt);
    return box == wInGoAway ? hit == wInGoAway : (hit == wInZoomIn || hit == wInZoomOut);
  }
  const Rect r = box == wInGoAway ? GoAwayBox(w) : ZoomBox(w);
  return PtInRect(pt, &r);
}

void FlipFrameBox(WindowPtr w, int16_t box) {
  if (!DefOf(w)) return;
  FramePortScope scope;
  CallDef(w, wDraw, box);
}

// The toolbox's box tracking: pressed while the mouse is inside, released as it stood.
bool TrackFrameBox(WindowPtr w, Point start, int16_t box) {
  bool shown = InFrameBox(w, start, box);
  if (shown) FlipFrameBox(w, box);
  ShowTrackingStep();
  while (StillTracking()) {
    if (!Live(w)) return false;
    const bool inside = InFrameBox(w, Mouse(), box);
    if (inside == shown) continue;
    FlipFrameBox(w, box);
    shown = inside;
    ShowTrackingStep();
  }
  if (!Live(w)) return false;
  const bool inside = InFrameBox(w, Mouse(), box);
  if (shown) FlipFrameBox(w, box);
  ShowTrackingStep();
  return inside;
}

}  // namespace

void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect) {
  if (!Live(window)) return;
  const Rect c = ContentRect(window);
  // Under a live screen the window follows the mouse; every way ends at the release point.
  while (StillTracking()) {
    if (!Live(window)) return;
    if (!IsX11ScreenOpen()) continue;
    const Point to = DragTarget(startPt, boundsRect, c);
    const Rect now = ContentRect(window);
    if (to.h == now.left && to.v == now.top) continue;
    MoveWindow(window, to.h, to.v, false);
    ShowTrackingStep();
  }
  if (!Live(window)) return;
  EventRecord e{};
  FillEventState(&e);
  bool front = (e.modifiers & cmdKey) == 0;
  const Point to = DragTarget(startPt, boundsRect, c);
  const Rect now = ContentRect(window);
  if (to.h != now.left || to.v != now.top) MoveWindow(window, to.h, to.v, false);
  if (front) SelectWindow(window);
}

int32_t GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect) {
  if (!Live(window)) return 0;
  // A hosted native window may ask for a smaller or larger range (its minimum tracking size).
  Rect limits = sizeRect ? *sizeRect : Rect{0, 0, 32767, 32767};
  OSWinGrowLimits(window, &limits);
  sizeRect = &limits;
  const Rect start = window->portRect;
  const Rect content = ContentRect(window);
  auto outlineOf = [&](int32_t size) {
    return Rect{content.top, content.left, int16_t(content.top + (size >> 16)),
                int16_t(content.left + (size & 0xFFFF))};
  };
  // The first outline is the window as it stands: the mouse is where the press was.
  int32_t size = int32_t(start.bottom - start.top) << 16 | int32_t(start.right - start.left);
  Rect drawn = outlineOf(size);
  gOutline = GrowOutline{window, drawn};
  DrawGrowOutline(window, drawn);
  ShowTrackingStep();
  while (StillTracking()) {
    if (!Live(window)) break;
    const int32_t next = GrowTarget(window, startPt, start, sizeRect);
    if (next == size) continue;
    DrawGrowOutline(window, drawn);  // off
    size = next;
    drawn = outlineOf(size);
    gOutline.rect = drawn;
    DrawGrowOutline(window, drawn);
    ShowTrackingStep();
  }
  gOutline = GrowOutline{};
  if (!Live(window)) return 0;
  DrawGrowOutline(window, drawn);  // off
  size = GrowTarget(window, startPt, start, sizeRect);
  if ((size & 0xFFFF) == start.right - start.left && (size >> 16) == start.bottom - start.top) return 0;
  return size;
}

bool TrackGoAway(WindowPtr window, Point thePt) {
  if (!Live(window) || !window->goAwayFlag) return false;
  return TrackFrameBox(window, thePt, wInGoAway);
}

bool TrackBox(WindowPtr window, Point thePt, int16_t partCode) {
  if (!Live(window) || !window->spareFlag) return false;
  return TrackFrameBox(window, thePt, partCode == inZoomIn ? wInZoomIn : wInZoomOut);
}

void DrawGrowIcon(WindowPtr window) {
  if (!Live(window) || !window->visible || !DefOf(window)) return;
  PortSaver keep;
  SetPort(window);
  // The definition works in global coordinates: for the call, the port's are made so.
  const Rect before = window->portRect;
  const Rect c = ContentRect(window);
  RgnHandle clip = NewRgn();
  if (!clip) return;
  GetClip(clip);
  SetOrigin(c.left, c.top);
  ClipRect(&window->portRect);
  CallDef(window, wDrawGIcon, 0);
  SetOrigin(before.left, before.top);
  SetClip(clip);
  DisposeRgn(clip);
}

void ZoomWindow(WindowPtr window, int16_t partCode, bool front) {
  if (!Live(window)) return;
  if (partCode == inZoomOut && !window->zoomed) {
    window->userState = ContentRect(window);
    Rect d = (**GetMainDevice()).gdRect;
    int16_t top = int16_t(d.top + GetMBarHeight() + kTitleBarHeight);
    int16_t left = int16_t(d.left + 1);
    MoveWindow(window, left, top, false);
    SizeWindow(window, int16_t(d.right - 1 - left), int16_t(d.bottom - 1 - top), true);
    window->zoomed = true;
  } else if (partCode == inZoomIn && window->zoomed) {
    Rect u = window->userState;
    MoveWindow(window, u.left, u.top, false);
    SizeWindow(window, int16_t(u.right - u.left), int16_t(u.bottom - u.top), true);
    window->zoomed = false;
  }
  if (front) SelectWindow(window);
}

namespace {
ZMKXFindWindowPartProc gFindPartHook = nullptr;
}

void ZMKXSetFindWindowPartHook(ZMKXFindWindowPartProc proc) { gFindPartHook = proc; }

int16_t FindWindow(Point thePoint, WindowPtr* window) {
  if (window) *window = nullptr;
  Rect d = (**GetMainDevice()).gdRect;
  if (thePoint.v >= d.top && thePoint.v < d.top + GetMBarHeight() && thePoint.h >= d.left &&
      thePoint.h < d.right)
    return inMenuBar;
  // As drawn: the hooks asked may change the order, so a copy is walked.
  const std::vector<WindowPtr> screen = W().screen;
  for (WindowPtr w : screen) {
    if (!Live(w) || !w->visible || !PtInRgn(thePoint, w->strucRgn)) continue;
    if (gFindPartHook) {
      const int16_t part = gFindPartHook(w, thePoint);
      if (part >= 0) {
        if (window) *window = w;
        return part;
      }
    }
    // A native handle whose procedure was replaced answers for the window (sizing edges).
    int32_t hit = wNoHit;
    if (!OSWinAskHitTest(w, thePoint, &hit)) hit = HitOf(w, thePoint);
    if (hit == wNoHit) continue;
    if (window) *window = w;
    return int16_t(hit + 2);
  }
  return inDesk;
}

int16_t ZMKFindWindow(Point thePoint, WindowPtr* window) { return FindWindow(thePoint, window); }

// ---- Fields ----

void SetWTitle(WindowPtr window, ConstStr255Param title) {
  if (Live(window)) SetTitle(window, title ? title + 1 : nullptr, title ? title[0] : 0);
}

void GetWTitle(WindowPtr window, Str255 title) {
  if (!title) return;
  if (!Live(window)) {
    title[0] = 0;
    return;
  }
  std::memcpy(title, window->title, size_t(window->title[0]) + 1);
}

void setwtitle(WindowPtr window, const char* title) {
  if (Live(window))
    SetTitle(window, reinterpret_cast<const uint8_t*>(title), title ? std::strlen(title) : 0);
}

void getwtitle(WindowPtr window, char* title) {
  if (!title) return;
  size_t n = Live(window) ? window->title[0] : 0;
  if (n) std::memcpy(title, window->title + 1, n);
  title[n] = '\0';
}

void SetWRefCon(WindowPtr window, intptr_t data) {
  if (Live(window)) window->refCon = data;
}

intptr_t GetWRefCon(WindowPtr window) { return Live(window) ? window->refCon : 0; }

void SetWindowKind(WindowPtr window, int16_t kind) {
  if (Live(window)) window->windowKind = kind;
}

int16_t GetWindowKind(WindowPtr window) { return Live(window) ? window->windowKind : 0; }

void ZMKXSetWindowNumber(WindowPtr window, int16_t number) {
  if (Live(window)) window->windowNumber = number;
}

int16_t ZMKXGetWindowNumber(WindowPtr window) { return Live(window) ? window->windowNumber : -1; }

GrafPtr GetWindowPort(WindowPtr window) { return window; }

// ---- Update regions ----

void InvalRect(const Rect* badRect) { ChangeUpdateLocalRect(CurrentWindow(), badRect, true); }
void InvalRgn(RgnHandle badRgn) { ChangeUpdateLocalRgn(CurrentWindow(), badRgn, true); }
void ValidRect(const Rect* goodRect) { ChangeUpdateLocalRect(CurrentWindow(), goodRect, false); }
void ValidRgn(RgnHandle goodRgn) { ChangeUpdateLocalRgn(CurrentWindow(), goodRgn, false); }

void InvalWindowRect(WindowPtr window, const Rect* bounds) {
  if (Live(window)) ChangeUpdateLocalRect(window, bounds, true);
}

void ValidWindowRect(WindowPtr window, const Rect* bounds) {
  if (Live(window)) ChangeUpdateLocalRect(window, bounds, false);
}

void BeginUpdate(WindowPtr window) {
  if (!Live(window)) return;
  if (!window->savedVisRgn) {
    window->savedVisRgn = NewRgn();
    CopyRgn(window->visRgn, window->savedVisRgn);
  }
  RgnHandle local = NewRgn();
  GetWindowUpdateRgn(window, local);
  SectRgn(window->visRgn, local, window->visRgn);
  DisposeRgn(local);
  SetEmptyRgn(window->updateRgn);
}

void EndUpdate(WindowPtr window) {
  if (!Live(window) || !window->savedVisRgn) return;
  CopyRgn(window->savedVisRgn, window->visRgn);
  DisposeRgn(window->savedVisRgn);
  window->savedVisRgn = nullptr;
}

void GetWindowUpdateRgn(WindowPtr window, RgnHandle rgn) {
  if (!rgn) return;
  if (!Live(window)) {
    SetEmptyRgn(rgn);
    return;
  }
  Point d = LocalToGlobalDelta(window);
  CopyRgn(window->updateRgn, rgn);
  OffsetRgn(rgn, int16_t(-d.h), int16_t(-d.v));
}

void zmk_inval_gbl_rect(const Rect* globalRect) {
  if (!globalRect) return;
  RgnHandle g = NewRgn();
  RectRgn(g, globalRect);
  for (WindowPtr w = W().list; w; w = w->nextWindow)
    if (w->visible) ChangeUpdate(w, g, true);
  DisposeRgn(g);
}

// ---- Library extensions ----

void OSKOSSetGeomWindowBorderAttributes(WindowPtr window, int32_t style, uint32_t first, uint32_t second) {
  if (!Live(window)) return;
  GeomBorder& b = Borders()[window];
  b.style = style;
  b.first = first;
  b.second = second;
}

bool OSKOSGetGeomWindowBorderAttributes(WindowPtr window, int32_t* style, uint32_t* first, uint32_t* second) {
  const auto it = Borders().find(window);
  if (it == Borders().end()) return false;
  if (style) *style = it->second.style;
  if (first) *first = it->second.first;
  if (second) *second = it->second.second;
  return true;
}

void OSKOSSetWindowPriority(WindowPtr window, int32_t priority) {
  if (Live(window)) Priorities()[window] = priority;
}

bool OSKOSGetWindowPriority(WindowPtr window, int32_t* priority) {
  const auto it = Priorities().find(window);
  if (it == Priorities().end()) return false;
  if (priority) *priority = it->second;
  return true;
}

void OSKForceWindowRectVisibility(Rect* r) {
  GDHandle gd = GetMainDevice();
  if (r == nullptr || gd == nullptr || *gd == nullptr) return;
  // The screen below the menu bar; a rectangle larger than it keeps its top-left corner on it.
  Rect screen = (**gd).gdRect;
  screen.top = int16_t(screen.top + GetMBarHeight());
  int dh = 0, dv = 0;
  if (r->right > screen.right) dh = screen.right - r->right;
  if (r->left + dh < screen.left) dh = screen.left - r->left;
  if (r->bottom > screen.bottom) dv = screen.bottom - r->bottom;
  if (r->top + dv < screen.top) dv = screen.top - r->top;
  OffsetRect(r, int16_t(dh), int16_t(dv));
}

void ZMKXSetWindowExtraValue(WindowPtr window, int32_t value) {
  if (Live(window)) Borders()[window].extra = value;
}

int32_t ZMKXGetWindowExtraValue(WindowPtr window) {
  const auto it = Borders().find(window);
  return it == Borders().end() ? 0 : it->second.extra;
}

void ZMKXSetResizeFlags(WindowPtr window, int32_t flags1, int32_t flags2) {
  if (!window) {
    W().pendingFlags = true;
    W().nextFlags[0] = flags1;
    W().nextFlags[1] = flags2;
    return;
  }
  if (!Live(window)) return;
  window->resizeFlags[0] = flags1;
  window->resizeFlags[1] = flags2;
}

void ZMKXSetCreationParent(int32_t flags, WindowPtr parent) {
  (void)flags;
  W().nextParent = parent;
}

WindowPtr ZMKXGetCreationParent(WindowPtr window) {
  const auto it = W().parents.find(window);
  return it == W().parents.end() ? nullptr : it->second;
}

void ZMKXGetResizeFlags(WindowPtr window, int32_t* flags1, int32_t* flags2) {
  bool live = Live(window);
  if (flags1) *flags1 = live ? window->resizeFlags[0] : 0;
  if (flags2) *flags2 = live ? window->resizeFlags[1] : 0;
}

void ZMKXSetWindowDefaultRect(WindowPtr window, const Rect* r) {
  if (!Live(window)) return;
  window->defaultRect = r ? *r : Rect{0, 0, 0, 0};
}

bool ZMKXGetWindowDefaultRect(WindowPtr window, Rect* r) {
  if (!Live(window) || EmptyRect(&window->defaultRect)) return false;
  if (r) *r = window->defaultRect;
  return true;
}

intptr_t ZMKXGetNativeWindowHandle(WindowPtr window) {
  return Live(window) ? OSWinNativeHandleOfToolboxWindow(window) : 0;
}

int32_t ZMKXToolboxHitOf(WindowRecord* w, Point global) { return Live(w) ? HitOf(w, global) : wNoHit; }
namespace {
bool gNativeModeForTests = false;
// The content rectangles of natively collapsed windows.
std::map<WindowPtr, Rect>& NativeCollapsed() {
  static std::map<WindowPtr, Rect> collapsed;
  return collapsed;
}
}  // namespace

bool ZMKXGetNativeMode() { return gNativeModeForTests; }
void ZMKXSetNativeModeForTests(bool on) { gNativeModeForTests = on; }

void ZMKXCollapseWindow(WindowPtr window, int16_t width, bool collapse) {
  if (!Live(window) || collapse == ZMKXIsWindowCollapsed(window)) return;
  if (collapse) {
    NativeCollapsed()[window] = window->portRect;
    const int16_t w = width > 0 ? width : int16_t(window->portRect.right - window->portRect.left);
    SizeWindow(window, w, 0, false);
    return;
  }
  const Rect r = NativeCollapsed()[window];
  NativeCollapsed().erase(window);
  SizeWindow(window, int16_t(r.right - r.left), int16_t(r.bottom - r.top), true);
}

bool ZMKXIsWindowCollapsed(WindowPtr window) {
  return Live(window) && NativeCollapsed().count(window) != 0;
}

void ZMKXAlignWindow(WindowPtr anchor, WindowPtr window) {
  if (!Live(anchor) || !Live(window)) return;
  const Rect a = ContentRect(anchor);
  MoveWindow(window, a.left, a.top, false);
}

void ZMKXSetToolbarMode(WindowPtr window, bool on) {
  if (Live(window)) window->toolbarMode = on;
}
bool ZMKXGetToolbarMode(WindowPtr window) { return Live(window) && window->toolbarMode; }
void ZMKXSetWindowHelpMark(WindowPtr window, bool marked) {
  if (Live(window)) window->markedForHelp = marked;
}
bool ZMKXIsWindowMarkedForHelp(WindowPtr window) { return Live(window) && window->markedForHelp; }
bool ZMKXWinIsWindowSubclassed(WindowPtr window) { return Live(window) && OSWinIsHostWindow(window); }

void SetWdefProc(int16_t kind, WindowDefProcPtr proc) {
  if (kind >= 0 && kind < kDefKinds) W().wdefs[kind] = proc;
}
WindowDefProcPtr GetWdefProc(int16_t kind) {
  return (kind >= 0 && kind < kDefKinds) ? W().wdefs[kind] : nullptr;
}
void SetCdefProc(int16_t kind, ControlDefProcPtr proc) {
  if (kind >= 0 && kind < kDefKinds) W().cdefs[kind] = proc;
}
ControlDefProcPtr GetCdefProc(int16_t kind) {
  return (kind >= 0 && kind < kDefKinds) ? W().cdefs[kind] : nullptr;
}
void SetLdefProc(int16_t kind, ListDefProcPtr proc) {
  if (kind >= 0 && kind < kDefKinds) W().ldefs[kind] = proc;
}
ListDefProcPtr GetLdefProc(int16_t kind) {
  return (kind >= 0 && kind < kDefKinds) ? W().ldefs[kind] : nullptr;
}

OSErr ZMKXSetMainDeviceBounds(const Rect* r) {
  CheckDisplayChange();  // note the rectangle before the change
  OSErr err = SetMainDeviceBounds(r);
  if (err == noErr) CheckDisplayChange();
  return err;
}

// ---- Frames and the desktop ----

RgnHandle GetGrayRgn() {
  static RgnHandle gray = nullptr;
  if (!gray) gray = NewRgn();
  Rect r;
  ZMKXGetNativeDesktopRect(&r);
  if (gray) RectRgn(gray, &r);
  return gray;
}

void GetCWMgrPort(CGrafPtr* port) {
  if (port) *port = static_cast<CGrafPtr>(gComposing ? gComposing : LMGetWMgrPort());
}

namespace {

// Rows of a glyph, the leftmost pixel in the highest bit of the row's width.
struct Glyph {
  int width;
  std::vector<uint16_t> rows;
};

const Glyph kCloseGlyph{8, {0b11000011, 0b01100110, 0b00111100, 0b00011000, 0b00111100, 0b01100110, 0b11000011}};
const Glyph kZoomGlyph{8, {0b11111111, 0b11111111, 0b10000001, 0b10000001, 0b10000001, 0b10000001, 0b11111111}};
const Glyph kGrowGlyph{12,
                       {0b111111100000, 0b100000100000, 0b100000100000, 0b100011111111, 0b100010000001,
                        0b100010000001, 0b111110000001, 0b000010000001, 0b000010000001, 0b000010000001,
                        0b000010000001, 0b000011111111}};

void DrawGlyph(const Glyph& g, int16_t h, int16_t v) {
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  for (size_t row = 0; row < g.rows.size(); ++row) {
    int run = -1;
    for (int x = 0; x <= g.width; ++x) {
      const bool on = x < g.width && (g.rows[row] >> (g.width - 1 - x)) & 1;
      if (on && run < 0) run = x;
      if (!on && run >= 0) {
        const int16_t y = int16_t(v + int(row));
        MoveTo(int16_t(h + run), y);
        LineTo(int16_t(h + x - 1), y);
        run = -1;
      }
    }
  }
  SetPenState(&saved);
}

}  // namespace

void OSKDrawTitleButton(int16_t h, int16_t v, int16_t glyph) {
  if (glyph == 'r')
    DrawGlyph(kCloseGlyph, h, v);
  else if (glyph == '1')
    DrawGlyph(kZoomGlyph, h, v);
}

void OSKDrawGrowIcon(int16_t h, int16_t v) { DrawGlyph(kGrowGlyph, h, v); }

int32_t ZMKXGetIconState(WindowPtr window, int16_t state) {
  if (!Live(window)) return 0;
  if (state == 1) return window->parked ? 1 : 0;
  if (state == 2) return !window->spareFlag ? 0 : window->zoomed ? 2 : 1;
  return 0;
}

void ZMKXSetIconState(WindowPtr window, int16_t state, int32_t value) {
  if (!Live(window)) return;
  if (state == 1) window->parked = value != 0;
  if (state == 2 && window->spareFlag) window->zoomed = value != 0;
}

bool ZMKXWindowCaption(WindowPtr window) {
  if (!Live(window)) return false;
  const Rect c = (**window->contRgn).rgnBBox;
  const Rect s = (**window->strucRgn).rgnBBox;
  // Clear of the boxes at the right and of a callout's pointer at the left.
  const int16_t h = int16_t(std::min(s.left + 30, (s.left + s.right) / 2));
  if (c.top - s.top >= kTitleBarHeight && HitOf(window, Point{int16_t(c.top - 10), h}) == wInDrag) return true;
  const Rect p = ContentRect(window);
  const Point inPort{int16_t(p.top + 9), int16_t(std::min(p.left + 30, (p.left + p.right) / 2))};
  return !PtInRgn(inPort, window->contRgn) && PtInRgn(inPort, window->strucRgn) &&
         HitOf(window, inPort) == wInDrag;
}

bool ZMKXGetCaptionSize(WindowPtr window, int16_t* height, int16_t* width, bool* noWidth) {
  const bool live = Live(window);
  const Rect s = live ? (**window->strucRgn).rgnBBox : Rect{0, 0, 0, 0};
  if (height) *height = live ? kTitleBarHeight : 0;
  if (width) *width = int16_t(s.right - s.left);
  if (noWidth) *noWidth = !live;
  return live;
}

void ZMKXGetNativeDesktopRect(Rect* r) {
  if (!r) return;
  GDHandle gd = GetMainDevice();
  *r = (gd && *gd) ? (**gd).gdRect : Rect{0, 0, 0, 0};
  r->top = int16_t(r->top + GetMBarHeight());
}

// ---- Composition ----

namespace {

// The titles of the bar as it was last drawn, in the system font at size 12, left to right from
// 10 pixels in, 18 pixels apart, centred on the strip above its bottom line; a disabled menu's
// title in the disabled grey. The port's text settings are left as they were.
// The system font at size 12 in mode or on a port for a while; the port's own settings after.
class TextScope {
 public:
  explicit TextScope(GrafPtr port)
      : port_(port), font_(port->txFont), size_(port->txSize), mode_(port->txMode), face_(port->txFace) {
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    TextMode(srcOr);
  }
  ~TextScope() {
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txMode = mode_;
    port_->txFace = face_;
  }

 private:
  GrafPtr port_;
  int16_t font_, size_, mode_;
  uint8_t face_;
};

void DrawMenuBarTitles(const Rect& bar) {
  GrafPtr port = GetQDPort();
  if (port == nullptr) return;
  TextScope scope(port);
  FontInfo fi;
  GetFontInfo(&fi);
  const int32_t strip = bar.bottom - 1 - bar.top;
  const int16_t baseline = int16_t(bar.top + (strip - (fi.ascent + fi.descent)) / 2 + fi.ascent);
  // Where each title lies is the bar's layout (menu_bar.h), the one the tracking finds titles by;
  // `bar` is that strip in the port's coordinates.
  const Rect global = (**GetMainDevice()).gdRect;
  const int16_t count = CountMenuBarTitles();
  for (int16_t i = 1; i <= count; ++i) {
    const MenuBarTitle t = GetMenuBarTitle(i);
    MenuHandle m = GetMenuHandle(t.menuID);
    if (m == nullptr) continue;
    const RGBColor ink = ZmkColor(t.enabled ? 1 : 8);
    RGBForeColor(&ink);
    MoveTo(int16_t(t.rect.left - global.left + bar.left + kMenuTitlePadding), baseline);
    DrawString((**m).menuData);
  }
}

// A window's title, white in the system font at size 12, centred in its title bar (cut to it).
void DrawTitleText(const Rect& bar, ConstStr255Param title) {
  GrafPtr port = GetQDPort();
  if (port == nullptr || title == nullptr || title[0] == 0) return;
  TextScope scope(port);
  FontInfo fi;
  GetFontInfo(&fi);
  const RGBColor ink = ZmkColor(17);
  RGBForeColor(&ink);
  RgnHandle saved = NewRgn(), clip = NewRgn();
  if (saved == nullptr || clip == nullptr) {
    DisposeRgn(saved);
    DisposeRgn(clip);
    return;
  }
  GetClip(saved);
  RectRgn(clip, &bar);
  SectRgn(clip, saved, clip);
  SetClip(clip);
  const int32_t width = StringWidth(title);
  const int32_t h = std::max<int32_t>(bar.left + 4, (int32_t(bar.left) + bar.right - width) / 2);
  MoveTo(int16_t(h), int16_t(bar.top + (bar.bottom - bar.top - (fi.ascent + fi.descent)) / 2 + fi.ascent));
  DrawString(title);
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(clip);
}

}  // namespace

void ComposeScreen(GrafPtr port) {
  if (!port) return;
  PortSaver keep;
  SetPort(port);
  GrafPtr outerComposing = gComposing;
  gComposing = port;
  RGBColor savedFore, savedBack;
  GetForeColor(&savedFore);
  GetBackColor(&savedBack);
  PenState savedPen;
  GetPenState(&savedPen);
  // Global rectangles become the port's local ones.
  Point o{0, 0};
  GlobalToLocal(&o);
  auto toLocal = [&](Rect r) {
    OffsetRect(&r, o.h, o.v);
    return r;
  };
  auto fill = [&](const Rect& r, int16_t colorIndex) {
    RGBColor c = ZmkColor(colorIndex);
    RGBForeColor(&c);
    Rect l = toLocal(r);
    PaintRect(&l);
  };
  PenNormal();
  Rect desk = (**GetMainDevice()).gdRect;
  fill(desk, 23);
  Rect bar{desk.top, desk.left, int16_t(desk.top + GetMBarHeight()), desk.right};
  fill(bar, 0);
  fill(Rect{int16_t(bar.bottom - 1), bar.left, bar.bottom, bar.right}, 1);
  DrawMenuBarTitles(toLocal(bar));

  // Back to front.
  std::vector<WindowPtr> order;
  for (WindowPtr w : W().screen)
    if (w->visible) order.push_back(w);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    WindowPtr w = *it;
    Rect c = ContentRect(w);
    if (DefOf(w)) {
      SetPort(port);
      CallDef(w, wDraw, 0);
      SetPort(port);
    } else {
      Rect s = StructRect(w, c);
      fill(s, 1);  // the border
      if (Titled(w->procID)) {
        Rect t = TitleBar(w);
        InsetRect(&t, 1, 1);
        t.bottom = int16_t(c.top - 1);
        fill(t, w->hilited ? 20 : 19);
        DrawTitleText(toLocal(t), w->title);
        if (w->goAwayFlag) fill(GoAwayBox(w), 17);
        if (w->spareFlag) fill(ZoomBox(w), 17);
      } else if (w->procID == dBoxProc) {
        Rect inner = s;
        InsetRect(&inner, 3, 3);
        fill(inner, 11);
        InsetRect(&inner, 4, 4);
        fill(inner, 1);
      }
    }
    Rect dst = toLocal(c);
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    // Only the content region shows the window's pixels: a definition may keep part of the port
    // (a title bar drawn inside it) as frame.
    RgnHandle shown = NewRgn();
    if (shown) {
      CopyRgn(w->contRgn, shown);
      OffsetRgn(shown, o.h, o.v);
    }
    CopyBits(GetPortBitMapForCopyBits(w), GetPortBitMapForCopyBits(port), &w->portRect, &dst, srcCopy,
             shown);
    if (shown) DisposeRgn(shown);
    const auto border = Borders().find(w);
    if (border != Borders().end() && border->second.style > 0) {
      const GeomBorder& b = border->second;
      const bool current = (b.extra & 0x100) != 0 && (b.extra & 0xFF) == 1;
      const uint32_t c = current ? b.first : b.second;
      const auto wide = [](uint32_t byte) { return uint16_t((byte & 0xFF) * 0x101); };
      RGBColor rgb{wide(c), wide(c >> 8), wide(c >> 16)};
      RGBForeColor(&rgb);
      Rect ring = dst;
      for (int k = 0; k < 2; ++k) {
        FrameRect(&ring);
        InsetRect(&ring, 1, 1);
      }
    }
  }
  // Tips and balloons lie over every window.
  SetPort(port);
  ZMKXDrawHelpPopups(port);
  // The menus dropped from the bar lie over every window and tip.
  DrawMenuLayer(port);
  // A modal box lies over everything.
  DrawModalBoxLayer(port);
  SetPort(port);
  if (gOutline.window && Live(gOutline.window) && DefOf(gOutline.window)) {
    SetPort(port);
    PenNormal();
    PenMode(patXor);
    Rect r = gOutline.rect;
    CallDef(gOutline.window, wGrow, reinterpret_cast<intptr_t>(&r));
  }
  SetPort(port);
  RGBForeColor(&savedFore);
  RGBBackColor(&savedBack);
  SetPenState(&savedPen);
  gComposing = outerComposing;
}

void zmk_windows_exit() {
  ZMKXResetHelpPopups();
  while (W().list) FreeWindow(W().list);
  W().activates.clear();
  W().lastFront = nullptr;
  ReleaseBuiltInCursors();
}

// ---- Mouse moves over the desk ----

void SetWindowMouseMoves(WindowPtr window, int16_t on) {
  if (!Live(window)) return;
  if (on != 0) MouseMoveFlags()[window] = on;
  else MouseMoveFlags().erase(window);
}

int16_t GetWindowMouseMoves(WindowPtr window) {
  if (!Live(window)) return 0;
  const auto it = MouseMoveFlags().find(window);
  return it == MouseMoveFlags().end() ? 0 : it->second;
}

bool FrontWindowTracksMouse() { return GetWindowMouseMoves(FrontWindow()) != 0; }
