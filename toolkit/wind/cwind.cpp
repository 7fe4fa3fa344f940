#include "toolkit/wind/cwind.h"

#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "services/port_utils.h"
#include "services/ticks.h"
#include "toolkit/draw/colors.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace {

CWind* gTracking = nullptr;

constexpr int32_t kWindTag = 0x57494E44;  // 'WIND'
constexpr int16_t kPlainScrollBarWidth = 16;
constexpr int16_t kGrowBoxSize = 16;
constexpr int16_t kMinFitSize = 120;
constexpr int16_t kControlTitleFont = 36;  // the 'fntr' record of control titles

// The bounds a 'WIND' or 'DLOG' keeps in its first 8 bytes: four little-endian int16, top,
// left, bottom, right (as the positions are written back).
}  // namespace

bool ReadStoredBounds(ResType type, int16_t id, Rect* out) {
  Handle h = GetResource(type, id);
  if (!h || !*h || GetHandleSize(h) < 8) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  int16_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = int16_t(uint16_t(b[2 * i]) | uint16_t(b[2 * i + 1]) << 8);
  *out = Rect{v[0], v[1], v[2], v[3]};
  return true;
}

namespace {

// The desktop's bounding box: the main device below the menu bar.
Rect DesktopBox() {
  Rect r{};
  GetMainDeviceBounds(&r);
  r.top = int16_t(r.top + GetMBarHeight());
  return r;
}

Rect MainScreenRect() {
  Rect r{};
  GetMainDeviceBounds(&r);
  return r;
}

int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }
int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

}  // namespace

void CloseSlotWindow(int16_t n) {
  if (const auto& h = GetToolkitHooks(); h.closeWindowByNumber) {
    h.closeWindowByNumber(n);
    return;
  }
  WindowSlotRec* slot = WindowSlotOf(n);
  if (!slot || !slot->window) return;
  if (CWind* object = static_cast<CWind*>(slot->ownerObject)) {
    slot->ownerObject = nullptr;
    delete object;
  }
  if (!slot->window) return;
  if (IsDialog(slot->window)) TKCloseDialog(n);
  else CloseWindowSlot(n);
}

namespace {

void VerticalAction(ControlHandle bar, int16_t part) {
  if (CWind* w = GetTrackingWindow()) w->ScrollAction(bar, part, true);
}
void HorizontalAction(ControlHandle bar, int16_t part) {
  if (CWind* w = GetTrackingWindow()) w->ScrollAction(bar, part, false);
}

// The grow box of a plain window with scroll bars: the square at the bottom-right corner.
void DrawGrowBox(const Rect& r) {
  Rect box{int16_t(r.bottom - kGrowBoxSize), int16_t(r.right - kGrowBoxSize), r.bottom, r.right};
  EraseRect(&box);
  FrameRect(&box);
  Rect inner = box;
  InsetRect(&inner, 4, 4);
  FrameRect(&inner);
}

// The control background of the classic look (the toolbox has no themed one here): the face
// grey under the control, the port's background colour kept.
void DrawControlBackground(const Rect& r) {
  RGBColor saved{}, face{};
  GetBackColor(&saved);
  SetRGBFaceGrey(&face);
  RGBBackColor(&face);
  EraseRect(&r);
  RGBBackColor(&saved);
}

struct PortSaver {
  GrafPtr saved = nullptr;
  explicit PortSaver(GrafPtr port) {
    GetPort(&saved);
    if (port) SetPort(port);
  }
  ~PortSaver() { SetPort(saved); }
};

}  // namespace

void SetTrackingWindow(CWind* w) { gTracking = w; }
CWind* GetTrackingWindow() { return gTracking; }

CWind* WindowObjectOf(int16_t n) {
  WindowSlotRec* s = WindowSlotOf(n);
  return s ? static_cast<CWind*>(s->ownerObject) : nullptr;
}

// ---- live flags --------------------------------------------------------------------------

uint8_t WindowLiveFlags[kLiveWindowFlagCount];

void SetLiveWindowFlag(int16_t n, bool flag) {
  if (n >= 0 && n < kLiveWindowFlagCount) WindowLiveFlags[n] = flag ? 1 : 0;
}
bool GetLiveWindowFlag(int16_t n) { return n >= 0 && n < kLiveWindowFlagCount && WindowLiveFlags[n]; }
void ClearLiveWindowFlags() { std::memset(WindowLiveFlags, 0, sizeof WindowLiveFlags); }
void CloseLiveWindows() {
  for (int16_t n = 0; n < kLiveWindowFlagCount; ++n)
    if (WindowLiveFlags[n]) CloseSlotWindow(n);
}

// ---- Latin-1 to Mac Roman ----------------------------------------------------------------

LatinToMacTable gLatinToMacTable{};

void InitLatinToMacTable(LatinToMacTable* table) {
  // The published correspondences of the Windows code page and Mac Roman for the characters
  // both sets have above 0x7F, in Mac Roman order.
  static constexpr uint8_t kPairs[kLatinToMacPairs][2] = {
      {0xC4, 0x80}, {0xC5, 0x81}, {0xC7, 0x82}, {0xC9, 0x83}, {0xD1, 0x84}, {0xD6, 0x85},
      {0xDC, 0x86}, {0xE1, 0x87}, {0xE0, 0x88}, {0xE2, 0x89}, {0xE4, 0x8A}, {0xE3, 0x8B},
      {0xE5, 0x8C}, {0xE7, 0x8D}, {0xE9, 0x8E}, {0xE8, 0x8F}, {0xEA, 0x90}, {0xEB, 0x91},
      {0xED, 0x92}, {0xEC, 0x93}, {0xEE, 0x94}, {0xEF, 0x95}, {0xF1, 0x96}, {0xF3, 0x97},
      {0xF2, 0x98}, {0xF4, 0x99}, {0xF6, 0x9A}, {0xF5, 0x9B}, {0xFA, 0x9C}, {0xF9, 0x9D},
      {0xFB, 0x9E}, {0xFC, 0x9F}, {0x86, 0xA0}, {0xB0, 0xA1}, {0xA2, 0xA2}, {0xA3, 0xA3},
      {0xA7, 0xA4}, {0x95, 0xA5}, {0xB6, 0xA6}, {0xDF, 0xA7}, {0xAE, 0xA8}, {0xA9, 0xA9},
      {0x99, 0xAA}, {0xB4, 0xAB}, {0xA8, 0xAC}, {0xC6, 0xAE}, {0xD8, 0xAF}, {0xB1, 0xB1},
      {0xA5, 0xB4}, {0xB5, 0xB5}, {0xAA, 0xBB}, {0xBA, 0xBC}, {0xE6, 0xBE}, {0xF8, 0xBF},
      {0xBF, 0xC0}, {0xA1, 0xC1}, {0xAC, 0xC2}, {0x83, 0xC4}, {0xAB, 0xC7}, {0xBB, 0xC8},
      {0x85, 0xC9}, {0xA0, 0xCA}, {0xC0, 0xCB}, {0xC3, 0xCC}, {0xD5, 0xCD}, {0x8C, 0xCE},
      {0x9C, 0xCF}, {0x96, 0xD0}, {0x97, 0xD1}, {0x93, 0xD2}, {0x94, 0xD3}, {0x91, 0xD4},
      {0x92, 0xD5}, {0xF7, 0xD6}, {0xFF, 0xD8}, {0x9F, 0xD9}, {0x80, 0xDB}, {0x8B, 0xDC},
      {0x9B, 0xDD}, {0x87, 0xE0}, {0xB7, 0xE1}, {0x82, 0xE2}, {0x84, 0xE3}, {0x89, 0xE4},
      {0xC2, 0xE5}, {0xCA, 0xE6}, {0xC1, 0xE7}, {0xCB, 0xE8}, {0xC8, 0xE9}, {0xCD, 0xEA},
      {0xCE, 0xEB}, {0xCF, 0xEC}, {0xCC, 0xED}, {0xD3, 0xEE}, {0xD4, 0xEF}, {0xD2, 0xF1},
      {0xDA, 0xF2}, {0xDB, 0xF3}, {0xD9, 0xF4}, {0x88, 0xF6}, {0x98, 0xF7}, {0xAF, 0xF8},
      {0xB8, 0xFC},
  };
  if (table) std::memcpy(table->pairs, kPairs, sizeof kPairs);
}

uint8_t LatinToMacChar(const LatinToMacTable& table, uint8_t c) {
  for (const auto& p : table.pairs)
    if (p[0] == c) return p[1];
  return c;
}

void LatinToMacString(const LatinToMacTable& table, char* text) {
  if (!text || !*text) return;
  if (CharacterByteType(text, 0, smSystemScript) != 0) return;
  for (char* p = text; *p; ++p) *p = char(LatinToMacChar(table, uint8_t(*p)));
}

// ---- CWind -------------------------------------------------------------------------------

CWind::CWind(int16_t resId_, int16_t number, bool wantH, bool wantV) {
  RGBColor face{};
  SetRGBFaceGrey(&face);
  if (GetWindowOfNumber(number)) CloseSlotWindow(number);
  resId = resId_;
  windowNumber = number;
  ReadStoredBounds(FourCC("WIND"), resId, &boundsRect);
  window = NewWindowSlot(resId, number, true);
  if (WindowSlotRec* slot = WindowSlotOf(number); slot && window) slot->ownerObject = this;
  if (!window) KvLogInfo("window %d: 'WIND' %d could not be opened", int(number), int(resId));
  if (window) {
    SetPort(window);
    RGBBackColor(&face);
  }
  SetLiveWindowFlag(number, true);
  scrollBarWidth = kPlainScrollBarWidth;
  if (window && (wantH || wantV)) {
    const Rect none{0, 0, kPlainScrollBarWidth, kPlainScrollBarWidth};
    if (wantV) {
      hasVScroll = 1;
      vScrollBar = NewControl(window, &none, nullptr, true, 0, 0, 0, scrollBarProc, 0);
    }
    if (wantH) {
      hasHScroll = 1;
      hScrollBar = NewControl(window, &none, nullptr, true, 0, 0, 0, scrollBarProc, 0);
    }
    PlaceScrollBars();
    UpdateScrollBars();
  }
  growLimits = DesktopBox();
}

CWind::CWind(NoOpen, int16_t resId_, int16_t number) : resId(resId_), windowNumber(number) {
  scrollBarWidth = 0;
  growLimits = DesktopBox();
}

CWind::~CWind() {
  if (gTracking == this) gTracking = nullptr;
  const int16_t n = GetWindowNumber();
  WindowSlotRec* slot = WindowSlotOf(n);
  if (!slot) return;
  if (slot->window && slot->window == window)
    if (const auto& h = GetToolkitHooks(); h.uncollapseWindow) h.uncollapseWindow(n);
  if (slot->ownerObject == this) slot->ownerObject = nullptr;
  // The slot may hold another window by now (a dialog's own destructor closed it first).
  if (window && slot->window == window) CloseWindowSlot(n);
  window = nullptr;
}

Rect CWind::WindowRect() const {
  if (const auto& h = GetToolkitHooks(); h.windowFullRect && window) return h.windowFullRect(GetWindowNumber(), false);
  return window ? window->portRect : Rect{};
}

void CWind::Drag(Point where) {
  if (!window) return;
  Rect limit = DesktopBox();
  InsetRect(&limit, 4, 4);
  DragWindow(window, where, &limit);
  const auto& h = GetToolkitHooks();
  const int16_t n = GetWindowNumber();
  if (h.journalWindowMove) h.journalWindowMove(n, where);
  if (isDialog) {
    if (h.saveDialogPosition) h.saveDialogPosition(resId, n);
  } else if (h.saveWindowPosition) {
    h.saveWindowPosition(resId, n);
  }
  if (h.noteParkedWindowMoved) h.noteParkedWindowMoved(n);
}

void CWind::Show() { ShowWindowSlot(GetWindowNumber(), true); }

void CWind::Update() {
  if (isDialog || !window) return;
  PortSaver port(window);
  RGBColor face{};
  SetRGBFaceGrey(&face);
  RGBBackColor(&face);
  const Rect r = WindowRect();
  EraseRect(&r);
  if (vScrollBar || hScrollBar) {
    DrawControls(window);
    const auto& h = GetToolkitHooks();
    if (!(h.isWindowCollapsed && h.isWindowCollapsed(GetWindowNumber()))) DrawGrowBox(r);
  }
  BeginContentClip();
  DrawContent(false);
  EndContentClip();
}

bool CWind::Click(EventRecord& event) {
  if (vScrollBar || hScrollBar) return ClickScrollBars(event);
  return false;
}

bool CWind::Key(char, EventRecord&) { return false; }
void CWind::DrawContent(bool) {}

void CWind::InvalidateAll() {
  if (!window) return;
  PortSaver port(window);
  InvalRect(&window->portRect);
}

void CWind::Zoom(int16_t part, Point where) {
  if (!window || !TrackBox(window, where, part)) return;
  SetPort(window);
  if (const auto& h = GetToolkitHooks(); h.uncollapseWindow) h.uncollapseWindow(GetWindowNumber());
  ZoomWindow(window, part, FrontWindow() == window);
  if (vScrollBar || hScrollBar) {
    PlaceScrollBars();
    UpdateScrollBars();
    SyncToScrollBars();
    Update();
  }
}

void CWind::Grow(EventRecord& event) {
  if (!window) return;
  const int32_t size = GrowWindow(window, event.where, &growLimits);
  if (size == 0) return;
  SizeWindow(window, int16_t(size & 0xFFFF), int16_t(uint32_t(size) >> 16), true);
  if (const auto& h = GetToolkitHooks(); h.saveWindowPosition) h.saveWindowPosition(resId, GetWindowNumber());
  if (vScrollBar || hScrollBar) {
    PlaceScrollBars();
    UpdateScrollBars();
    SyncToScrollBars();
    Update();
  }
}

void CWind::Refresh() {}

void CWind::SetTitle(const char* text) {
  if (!window) return;
  setwtitle(window, text ? text : "");
  if (vScrollBar || hScrollBar) {
    PlaceScrollBars();
    UpdateScrollBars();
  }
}

int CWind::CanClose() { return 1; }

void CWind::Scroll(int16_t dh, int16_t dv, bool redraw) {
  if (!window) return;
  PortSaver port(window);
  const Rect r = WindowRect();
  Rect area;
  if (useScrollRect) {
    area = scrollRect;
  } else {
    area = contentRect;
    if (hScrollBar) area.bottom = int16_t(r.bottom - scrollBarWidth);
    if (vScrollBar) area.right = int16_t(r.right - scrollBarWidth);
  }
  RgnHandle update = NewRgn();
  const auto& h = GetToolkitHooks();
  if (h.scrollInProgress) h.scrollInProgress(true, &area);
  ScrollRect(&area, dh, dv, update);
  if (h.scrollInProgress) h.scrollInProgress(false, nullptr);
  hScrollOffset = int16_t(hScrollOffset + dh);
  vScrollOffset = int16_t(vScrollOffset + dv);
  RgnHandle saved = NewRgn();
  GetClip(saved);
  SetClip(update);
  DrawContent(redraw);
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(update);
}

Point CWind::GetOrigin() const {
  return Point{int16_t(vScrollOffset + vBaseOffset), int16_t(hScrollOffset + hBaseOffset)};
}

int16_t CWind::ContentExtent(bool vertical) const {
  const Rect r = WindowRect();
  return vertical ? int16_t(Height(contentRect) - Height(r)) : int16_t(Width(contentRect) - Width(r));
}

int16_t CWind::PageSize(bool vertical) const {
  const Rect v = useScrollRect ? scrollRect : WindowRect();
  if (vertical) return int16_t(Height(v) - 10 - (hasHScroll ? 16 : 0));
  return int16_t(Width(v) - 16 + (hasVScroll ? 0 : 16));
}

void CWind::SetContentRect(const Rect& r) {
  contentRect = r;
  UpdateScrollBars();
}

void CWind::SetScrollRect(const Rect& r) {
  scrollRect = r;
  useScrollRect = 1;
}

void CWind::SetGrowLimits(const Rect& r) { growLimits = r; }

void CWind::SetBaseOffsets(int16_t h, int16_t v) {
  hBaseOffset = h;
  vBaseOffset = v;
}

void CWind::SetScrollOffsets(int16_t h, int16_t v) {
  hScrollOffset = h;
  vScrollOffset = v;
}

void CWind::SetScrollValue(bool vertical, int16_t value) {
  (vertical ? vScrollValue : hScrollValue) = value;
  if (ControlHandle bar = vertical ? vScrollBar : hScrollBar) SetControlValue(bar, value);
}

void CWind::SetSize(int16_t width, int16_t height) {
  if (!window) return;
  SizeWindow(window, width, height, true);
  if (const auto& h = GetToolkitHooks(); h.saveWindowPosition) h.saveWindowPosition(resId, GetWindowNumber());
  if (vScrollBar || hScrollBar) {
    PlaceScrollBars();
    UpdateScrollBars();
  }
}

namespace {
Point GlobalTopLeft(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Point p{w->portRect.top, w->portRect.left};
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}
}  // namespace

void CWind::OffsetBy(int16_t dh, int16_t dv) {
  if (!window) return;
  const Point p = GlobalTopLeft(window);
  MoveWindow(window, int16_t(p.h + dh), int16_t(p.v + dv), false);
}

namespace {
// The item's rectangle in the window as the dialog holds it (a hidden item's too).
bool ItemRectIn(WindowPtr w, int16_t item, Rect* r) {
  if (!w || !IsDialog(w) || item < 1 || item > CountDITL(w)) return false;
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(w, item, &type, &h, r);
  return true;
}
}  // namespace

void CWind::SizeToItemHeight(int16_t item, int16_t margin) {
  Rect r{};
  if (!window || !ItemRectIn(window, item, &r)) return;
  SizeWindow(window, Width(window->portRect), int16_t(r.bottom - window->portRect.top + margin), true);
}

void CWind::SizeToItemWidth(int16_t item, int16_t margin) {
  Rect r{};
  if (!window || !ItemRectIn(window, item, &r)) return;
  SizeWindow(window, int16_t(r.right - window->portRect.left + margin), Height(window->portRect), true);
}

void CWind::CenterWindow(bool nativeDesktop) {
  if (!window) return;
  Rect screen = MainScreenRect();
  const int16_t down = nativeDesktop ? 0 : GetMBarHeight();
  const Rect w = window->portRect;
  const int16_t left = int16_t(screen.left + (Width(screen) - Width(w)) / 2);
  const int16_t top = int16_t(screen.top + (Height(screen) - Height(w)) / 2 + down);
  MoveWindow(window, left, top, false);
}

void CWind::FitToScreen() {
  if (!window) return;
  const Point tl = GlobalTopLeft(window);
  const Rect original{tl.v, tl.h, int16_t(tl.v + Height(window->portRect)), int16_t(tl.h + Width(window->portRect))};
  Rect r = original;
  const Rect screen = MainScreenRect();
  if (r.bottom > screen.bottom) r.bottom = int16_t(screen.bottom - 4);
  if (r.top < screen.top) r.top = screen.top;
  if (r.right > screen.right) r.right = screen.right;
  const bool changed = !EqualRect(&r, &original) || r.left < screen.left;
  if (!changed) return;
  if (r.left < screen.left) r.left = screen.left;
  const int16_t width = std::max<int16_t>(kMinFitSize, Width(r));
  const int16_t height = std::max<int16_t>(kMinFitSize, Height(r));
  if (r.top != original.top || r.left != original.left) MoveWindow(window, r.left, r.top, false);
  SizeWindow(window, width, height, true);
  if (const auto& h = GetToolkitHooks(); h.saveWindowPosition) h.saveWindowPosition(resId, GetWindowNumber());
}

void CWind::PlaceScrollBars() {
  const Rect r = WindowRect();
  const int16_t w = scrollBarWidth;
  if (vScrollBar) {
    MoveControl(vScrollBar, int16_t(r.right - w), -1);
    SizeControl(vScrollBar, w, int16_t(Height(r) - w + 2));
  }
  if (hScrollBar) {
    MoveControl(hScrollBar, -1, int16_t(r.bottom - w));
    SizeControl(hScrollBar, int16_t(Width(r) - w + 2), w);
  }
}

void CWind::SetScrollRange(ControlHandle bar, bool vertical) {
  if (!bar) return;
  int16_t max = std::max<int16_t>(0, ContentExtent(vertical));
  int16_t& value = vertical ? vScrollValue : hScrollValue;
  int16_t& offset = vertical ? vScrollOffset : hScrollOffset;
  if (value < 0) value = 0;
  if (max < value) {
    offset = int16_t(offset + (value - max));
    value = max;
  }
  HideControl(bar);
  SetControlMaximum(bar, max);
  SetControlValue(bar, value);
  ShowControl(bar);
  if (max == 0) {
    offset = 0;
    value = 0;
  }
}

void CWind::UpdateScrollBars() {
  if (vScrollBar) SetScrollRange(vScrollBar, true);
  if (hScrollBar) SetScrollRange(hScrollBar, false);
}

void CWind::SyncToScrollBars() {
  const int16_t newV = vScrollBar ? GetControlValue(vScrollBar) : 0;
  const int16_t newH = hScrollBar ? GetControlValue(hScrollBar) : 0;
  Scroll(int16_t(hScrollValue - newH), int16_t(vScrollValue - newV), true);
  vScrollValue = newV;
  hScrollValue = newH;
}

bool CWind::ClickScrollBars(EventRecord& event) {
  if (!window) return false;
  PortSaver port(window);
  Point local = event.where;
  GlobalToLocal(&local);
  Rect content = WindowRect();
  if (vScrollBar) content.right = int16_t(content.right - scrollBarWidth);
  if (hScrollBar) content.bottom = int16_t(content.bottom - scrollBarWidth);
  if (PtInRect(local, &content)) return false;
  ControlHandle bar = nullptr;
  const int16_t part = FindControl(local, window, &bar);
  if (!bar || part == 0) return false;
  const bool vertical = bar == vScrollBar;
  if (part != inThumb) {
    CWind* before = GetTrackingWindow();
    SetTrackingWindow(this);
    TrackControl(bar, local, vertical ? VerticalAction : HorizontalAction);
    SetTrackingWindow(before);
    return true;
  }
  const int16_t old = GetControlValue(bar);
  TrackControl(bar, local, nullptr);
  const int16_t now = GetControlValue(bar);
  if (now != old) {
    if (vertical) {
      Scroll(0, int16_t(old - now), false);
      vScrollValue = now;
    } else {
      Scroll(int16_t(old - now), 0, false);
      hScrollValue = now;
    }
  }
  return true;
}

void CWind::ScrollAction(ControlHandle bar, int16_t part, bool vertical) {
  if (!bar) return;
  int16_t step = 0;
  switch (part) {
    case inUpButton: step = vertical ? vLineStep : hLineStep; break;
    case inDownButton: step = int16_t(-(vertical ? vLineStep : hLineStep)); break;
    case inPageUp: step = PageSize(vertical); break;
    case inPageDown: step = int16_t(-PageSize(vertical)); break;
    default: return;
  }
  const int16_t old = GetControlValue(bar);
  const int16_t now = int16_t(std::clamp<int32_t>(int32_t(old) - step, 0, GetControlMaximum(bar)));
  const int16_t taken = int16_t(old - now);
  SetControlValue(bar, now);
  (vertical ? vScrollValue : hScrollValue) = now;
  if (taken == 0) return;
  if (vertical) Scroll(0, taken, false);
  else Scroll(taken, 0, false);
}

void CWind::BeginContentClip() {
  if (!window) return;
  if (clipRegion) EndContentClip();
  clipRegion = NewRgn();
  savedClip = NewRgn();
  GetClip(savedClip);
  Rect r = WindowRect();
  if (hScrollBar) r.bottom = int16_t(r.bottom - 16);
  if (vScrollBar) r.right = int16_t(r.right - 16);
  RectRgn(clipRegion, &r);
  SectRgn(clipRegion, savedClip, clipRegion);
  SetClip(clipRegion);
}

void CWind::EndContentClip() {
  if (!clipRegion) return;
  SetClip(savedClip);
  DisposeRgn(clipRegion);
  DisposeRgn(savedClip);
  clipRegion = savedClip = nullptr;
}

// ---- picture controls --------------------------------------------------------------------

namespace {
PicHandle LoadDetached(int16_t id) {
  if (id < 0) return nullptr;
  PicHandle p = GetPictFromResFiles(id);
  if (!p) return nullptr;
  Handle h = reinterpret_cast<Handle>(p);
  // A picture still in a resource file is detached; one the lookup made already is ours.
  if (HomeResFile(h) != -1) DetachResource(h);
  return p;
}
void DisposePict(PicHandle& p) {
  if (p) DisposeHandle(reinterpret_cast<Handle>(p));
  p = nullptr;
}
}  // namespace

CWinCNTL::CWinCNTL(int16_t item, int16_t number, int16_t normalId, int16_t pressedId, int16_t disabledId,
                   int32_t offset_, const char* title_)
    : itemNumber(item), windowNumber(number), offset(offset_) {
  normalPict = LoadDetached(normalId);
  pressedPict = LoadDetached(pressedId);
  disabledPict = LoadDetached(disabledId);
  released = 1;
  enabled = 1;
  style = 0;
  shown = 1;
  if (normalPict && *normalPict) {
    rect = (**normalPict).picFrame;
    ::OffsetRect(&rect, int16_t(offset >> 16), int16_t(offset & 0xFFFF));
    present = 1;
  }
  SetTitle(title_, false);
}

CWinCNTL::~CWinCNTL() {
  DisposePict(normalPict);
  DisposePict(pressedPict);
  DisposePict(disabledPict);
}

bool CWinCNTL::Hit(Point where) const { return present && shown && PtInRect(where, &rect); }

void CWinCNTL::BeginPort() {
  GetPort(&savedPort);
  if (WindowPtr w = GetWindowOfNumber(int16_t(windowNumber))) SetPort(w);
}
void CWinCNTL::EndPort() { SetPort(savedPort); }

int16_t CWinCNTL::HitTest(Point where, bool showHelp) {
  if (!present || !shown) return 0;
  const bool inside = PtInRect(where, &rect);
  if (enabled && inside) InitCursor();
  bool helped = false;
  if (showHelp && inside) {
    const Point centre{int16_t((rect.top + rect.bottom) / 2), int16_t((rect.left + rect.right) / 2)};
    if (const auto& h = GetToolkitHooks(); h.showControlHelp)
      helped = h.showControlHelp(int16_t(windowNumber), itemNumber, centre, &rect);
  }
  if (!helped && !enabled) return 0;
  return inside ? itemNumber : 0;
}

void CWinCNTL::Draw() {
  if (!present || !shown) return;
  if (!GetWindowOfNumber(int16_t(windowNumber))) return;
  BeginPort();
  if (!enabled) {
    if (disabledPict) {
      EraseRect(&rect);
      DrawPicture(disabledPict, &rect);
    }
  } else if (!released) {
    if (pressedPict) {
      DrawControlBackground(rect);
      if (opaqueBackground || style == 1) DrawControlBackground(rect);
      else EraseRect(&rect);
      DrawPicture(pressedPict, &rect);
    }
  } else {
    EraseRect(&rect);
    DrawPicture(normalPict, &rect);
  }
  EndPort();
  DrawTitle(released != 0);
}

void CWinCNTL::DrawTitle(bool isReleased) {
  if (!title[0] || !shown) return;
  if (!GetWindowOfNumber(int16_t(windowNumber))) return;
  BeginPort();
  FontRec font{0, 12};
  GetFontRes(&font, kControlTitleFont);
  TextFont(font.font);
  TextSize(font.size);
  Str255 text;
  const size_t len = std::strlen(title);
  text[0] = uint8_t(len);
  std::memcpy(text + 1, title, len);
  const int16_t width = StringWidth(text);
  const int16_t h = int16_t(rect.left + (Width(rect) - width) / 2 + (isReleased ? 0 : 1));
  const int16_t v = int16_t(rect.top + (Height(rect) + font.size) / 2);
  RGBColor c{0, 0, 0};
  if (!enabled) SetRGBDisabledGrey(&c);
  RGBForeColor(&c);
  MoveTo(h, v);
  DrawString(text);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  TextSize(12);
  EndPort();
}

void CWinCNTL::SetTitle(const char* text, bool redraw) {
  constexpr size_t kKept = 40;
  const size_t len = text ? std::min(std::strlen(text), kKept) : 0;
  if (len) std::memcpy(title, text, len);
  title[len] = 0;
  if (redraw) Draw();
}

void CWinCNTL::SetEnabled(bool flag, bool redraw) {
  enabled = flag ? 1 : 0;
  if (redraw) Draw();
}

void CWinCNTL::SetPressed(bool flag, bool redraw) {
  released = flag ? 0 : 1;
  if (redraw) Draw();
}

void CWinCNTL::OffsetRect(int16_t dh, int16_t dv) { ::OffsetRect(&rect, dh, dv); }

void CWinCNTL::Invalidate() {
  if (!GetWindowOfNumber(int16_t(windowNumber))) return;
  BeginPort();
  InvalRect(&rect);
  EndPort();
}

namespace {
// The mouse in the control's window, local to its port.
Point MouseIn(int16_t n) {
  Point p{};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (WindowPtr w = GetWindowOfNumber(n)) SetPort(w);
  GetMouse(&p);
  SetPort(saved);
  return p;
}
}  // namespace

bool CWinCNTL::Track(Point where) {
  if (!Hit(where)) return false;
  const int16_t n = int16_t(windowNumber);
  SelectWindowSlot(n, 0);
  if (WindowPtr w = GetWindowOfNumber(n)) SetPort(w);
  bool inside = true;
  SetPressed(true, true);
  while (StillDown()) {
    const bool now = PtInRect(MouseIn(n), &rect);
    if (now != inside) {
      inside = now;
      SetPressed(inside, true);
    }
  }
  const bool hit = PtInRect(MouseIn(n), &rect);
  SetPressed(false, true);
  return hit;
}

bool CWinCNTL::TrackRepeat(Point where, int32_t repeat, bool once) {
  if (!Hit(where)) return false;
  const int16_t n = int16_t(windowNumber);
  SelectWindowSlot(n, 0);
  const auto& h = GetToolkitHooks();
  if (once) {
    if (h.repeatDelay) h.repeatDelay(-1);
  } else {
    while (StillDown()) {
      if (h.repeatDelay && h.repeatDelay(repeat)) break;
      if (!h.repeatDelay) break;  // no delay service: one step per call
    }
  }
  if (!Button() || !PtInRect(MouseIn(n), &rect)) {
    SetPressed(false, true);
    return false;
  }
  SetPressed(true, true);
  return true;
}

CWinCK::CWinCK(int16_t item, int16_t number, int16_t normalId, int16_t pressedId, int16_t disabledId,
               int32_t offset_, const char* title_)
    : CWinCNTL(item, number, normalId, pressedId, disabledId, offset_, title_) {
  style = 1;
}

namespace {
// A toggle's tracking: the state flips while the mouse is inside and comes back outside; the
// release inside keeps the flipped state.
bool TrackToggle(CWinCNTL& c, int16_t n, Point where) {
  if (!c.IsEnabled() || !c.Hit(where)) return false;
  const bool start = c.IsPressed();
  const Rect r = c.GetRect();
  bool inside = true;
  c.SetPressed(!start, true);
  while (StillDown()) {
    const bool now = PtInRect(MouseIn(n), &r);
    if (now != inside) {
      inside = now;
      c.SetPressed(inside ? !start : start, true);
    }
  }
  const bool hit = PtInRect(MouseIn(n), &r);
  c.SetPressed(hit ? !start : start, true);
  return hit;
}
}  // namespace

bool CWinCK::Track(Point where) { return TrackToggle(*this, int16_t(windowNumber), where); }

CWinRD::CWinRD(int16_t item, int16_t number, int16_t group_, int16_t normalId, int16_t pressedId,
               int16_t disabledId, int32_t offset_, const char* title_)
    : CWinCNTL(item, number, normalId, pressedId, disabledId, offset_, title_), group(group_) {}

bool CWinRD::Track(Point where) { return TrackToggle(*this, int16_t(windowNumber), where); }
