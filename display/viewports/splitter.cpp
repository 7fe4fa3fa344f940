#include "display/viewports/splitter.h"

#include <algorithm>

#include "platform/events.h"

namespace {

std::vector<CSplitterCtrl*>& LiveSplitters() {
  // Never destroyed: splitters owned by objects with static storage unregister at exit.
  static auto* live = new std::vector<CSplitterCtrl*>;
  return *live;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PaintBar(WindowPtr w) {
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  const RGBColor grey{0x8080, 0x8080, 0x8080};
  RGBForeColor(&grey);
  PenNormal();
  PaintRect(&w->portRect);
  SetPort(saved);
}

}  // namespace

Rect GlobalContentRect(WindowPtr w) {
  if (w == nullptr) return Rect{0, 0, 0, 0};
  Point tl{w->portRect.top, w->portRect.left};
  Point br{w->portRect.bottom, w->portRect.right};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(saved);
  return Rect{tl.v, tl.h, br.v, br.h};
}

void PlaceWindow(WindowPtr w, const Rect& r) {
  if (w == nullptr) return;
  const int16_t width = int16_t(std::max(0, r.right - r.left));
  const int16_t height = int16_t(std::max(0, r.bottom - r.top));
  MoveWindow(w, r.left, r.top, false);
  SizeWindow(w, width, height, false);
}

CSplitterCtrl::~CSplitterCtrl() { Destroy(); }

bool CSplitterCtrl::Setup(const Rect& parent, WindowPtr first, WindowPtr second, int16_t barWidth,
                          int16_t minSize, int32_t orientation, int32_t controlId) {
  Destroy();
  parent_ = parent;
  barWidth_ = std::max<int16_t>(1, barWidth);
  minSize_ = std::max<int16_t>(0, minSize);
  orientation_ = orientation;
  id_ = controlId;
  first_.clear();
  second_.clear();
  if (first) first_.push_back(first);
  if (second) second_.push_back(second);
  // The bar starts at the end of the first pane (the middle without one).
  Rect bar = parent;
  const Rect f = first ? GlobalContentRect(first) : Rect{0, 0, 0, 0};
  if (IsVertical()) {
    bar.left = first ? f.right : int16_t((parent.left + parent.right) / 2);
    bar.right = int16_t(bar.left + barWidth_);
  } else {
    bar.top = first ? f.bottom : int16_t((parent.top + parent.bottom) / 2);
    bar.bottom = int16_t(bar.top + barWidth_);
  }
  window_ = NewCWindow(nullptr, &bar, nullptr, true, plainDBox, kFirstWindowOfClass(), false, controlId);
  if (window_ == nullptr) return false;
  PaintBar(window_);
  LiveSplitters().push_back(this);
  return true;
}

void CSplitterCtrl::Destroy() {
  auto& live = LiveSplitters();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
  window_ = nullptr;
  first_.clear();
  second_.clear();
}

void CSplitterCtrl::Forget() {
  auto& live = LiveSplitters();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  window_ = nullptr;
  first_.clear();
  second_.clear();
}

void CSplitterCtrl::AddPane(WindowPtr pane, int32_t side) {
  if (pane == nullptr || HasPane(pane)) return;
  if (side == kSplitterFirstSide) first_.push_back(pane);
  if (side == kSplitterSecondSide) second_.push_back(pane);
}

bool CSplitterCtrl::HasPane(WindowPtr pane) const {
  return std::find(first_.begin(), first_.end(), pane) != first_.end() ||
         std::find(second_.begin(), second_.end(), pane) != second_.end();
}

Rect CSplitterCtrl::GetBarRect() const { return window_ ? GlobalContentRect(window_) : Rect{0, 0, 0, 0}; }

void CSplitterCtrl::SetBarRect(const Rect& r) {
  if (window_ == nullptr) return;
  PlaceWindow(window_, r);
  PaintBar(window_);
}

void CSplitterCtrl::MoveBar(Point p, bool relayout) {
  if (window_ == nullptr) return;
  Rect bar = GetBarRect();
  const bool v = IsVertical();
  // The range that leaves every pane its minimum size, inside the parent.
  int lo = v ? parent_.left : parent_.top;
  int hi = (v ? parent_.right : parent_.bottom) - barWidth_;
  for (WindowPtr pane : first_) {
    const Rect r = GlobalContentRect(pane);
    lo = std::max(lo, (v ? r.left : r.top) + minSize_);
  }
  for (WindowPtr pane : second_) {
    const Rect r = GlobalContentRect(pane);
    hi = std::min(hi, (v ? r.right : r.bottom) - minSize_ - barWidth_);
  }
  int at = v ? p.h : p.v;
  if (hi >= lo) at = std::clamp(at, lo, hi);
  if (v) {
    bar.left = int16_t(at);
    bar.right = int16_t(at + barWidth_);
  } else {
    bar.top = int16_t(at);
    bar.bottom = int16_t(at + barWidth_);
  }
  if (!SameRect(bar, GetBarRect())) SetBarRect(bar);
  if (relayout) Relayout();
}

void CSplitterCtrl::Relayout() {
  for (WindowPtr pane : first_) HandlePaneNotice(pane);
  for (WindowPtr pane : second_) HandlePaneNotice(pane);
}

void CSplitterCtrl::HandlePaneNotice(WindowPtr pane) {
  if (window_ == nullptr || pane == nullptr) return;
  const bool inFirst = std::find(first_.begin(), first_.end(), pane) != first_.end();
  const bool inSecond = std::find(second_.begin(), second_.end(), pane) != second_.end();
  if (!inFirst && !inSecond) return;
  const Rect bar = GetBarRect();
  Rect r = GlobalContentRect(pane);
  if (IsVertical()) {
    if (inFirst) r.right = bar.left;
    else r.left = bar.right;
  } else {
    if (inFirst) r.bottom = bar.top;
    else r.top = bar.bottom;
  }
  if (!SameRect(r, GlobalContentRect(pane))) {
    PlaceWindow(pane, r);
    const Rect port = pane->portRect;
    InvalWindowRect(pane, &port);
  }
}

bool CSplitterCtrl::TrackDrag(Point start) {
  if (window_ == nullptr) return false;
  const Rect bar0 = GetBarRect();
  // The grip: where in the bar the mouse went down stays under the mouse.
  const int grip = IsVertical() ? start.h - bar0.left : start.v - bar0.top;
  bool moved = false;
  Point last = start;
  // One look after the button came up as well: a busy program may first see the press when the
  // hand has already moved and let go, and the bar must still land where it was released.
  for (bool down = true; down;) {
    down = StillDown();
    Point m{0, 0};
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(window_));
    GetMouse(&m);
    LocalToGlobal(&m);
    SetPort(saved);
    if (m.h == last.h && m.v == last.v) continue;
    last = m;
    Point at = m;
    at.h = int16_t(at.h - (IsVertical() ? grip : 0));
    at.v = int16_t(at.v - (IsVertical() ? 0 : grip));
    MoveBar(at, true);
    moved = true;
  }
  return moved && !SameRect(bar0, GetBarRect());
}

void NotifySplittersOfPane(CSplitterCtrl* splitter, WindowPtr pane) {
  if (splitter == nullptr) return;
  const Rect parent = splitter->GetParentRect();
  // A copy: a notice may not add or remove splitters, but the list must not be walked while
  // someone else edits it.
  const std::vector<CSplitterCtrl*> live = LiveSplitters();
  for (CSplitterCtrl* s : live) {
    if (SameRect(s->GetParentRect(), parent) && s->HasPane(pane)) s->HandlePaneNotice(pane);
  }
}
