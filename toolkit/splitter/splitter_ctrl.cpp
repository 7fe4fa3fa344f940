/*
 * Lets panes that share an edge be resized by dragging a thin bar window between them. Create
 * opens the bar and registers it, messages for its window reach HandleMessage through
 * SplitterWndProc, and a drag ends in MoveBarTo, which places the bar and has LayoutPanes pull the
 * panes to its edges. Bars find each other through one shared registry and count as siblings when
 * their parent rectangles are equal; crossings, painting and notices rest on that. A pane that
 * moves is queued as a notice for the bars holding it, and they follow once HandleSplitterNotices
 * runs.
 */
#include "toolkit/splitter/splitter_ctrl.h"

#include "toolkit/draw/colors.h"
#include "toolkit/splitter/splitter_bars.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/events.h"
#include "toolkit/toolkit_hooks.h"

namespace {

// The registry: bar window to object, and every object once.
struct SplitterRegistry {
  // Turns the window of an incoming message or queued notice back into its bar.
  std::map<WindowPtr, CSplitterCtrl*> byWindow;
  // Walked in order of registration to find siblings, so where several bars qualify in
  // FindCrossingBar the earliest registered wins.
  std::vector<CSplitterCtrl*> all;
};
SplitterRegistry& Registry() {
  // Never destroyed: bars owned by objects of static storage leave it at exit.
  static auto* registry = new SplitterRegistry;
  return *registry;
}

// The bar's window must exist already, since it is the map key. Entering a bar twice refreshes the
// key but adds no second entry to the list.
void Enter(CSplitterCtrl* s) {
  auto& r = Registry();
  r.byWindow[s->GetWindow()] = s;
  if (std::find(r.all.begin(), r.all.end(), s) == r.all.end()) r.all.push_back(s);
}

// 0, or -1 when the bar was not listed.
int32_t Leave(CSplitterCtrl* s) {
  auto& r = Registry();
  const auto before = r.all.size();
  r.all.erase(std::remove(r.all.begin(), r.all.end(), s), r.all.end());
  // Matches on the object and not on its window, so the entry goes even when the bar's window
  // pointer has changed. erase returns the next iterator, which keeps the walk valid.
  for (auto it = r.byWindow.begin(); it != r.byWindow.end();) it = it->second == s ? r.byWindow.erase(it) : ++it;
  return r.all.size() == before ? -1 : 0;
}

// Notices waiting for the loop's next pass: (bar window, pane).
std::deque<std::pair<WindowPtr, WindowPtr>>& Notices() {
  static auto* notices = new std::deque<std::pair<WindowPtr, WindowPtr>>;
  return *notices;
}
// True while OnPaneMoved runs. It silences NotifyPaneMoved, so bars that share a pane do not keep
// sending each other notices, and it makes MovePaneWindow refuse places beyond the parent.
bool gHandlingNotice = false;

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Takes a global rectangle. A rectangle turned inside out gives size 0 and not a negative one.
void Place(WindowPtr w, const Rect& r, bool repaint) {
  MoveWindow(w, r.left, r.top, false);
  SizeWindow(w, int16_t(std::max(0, r.right - r.left)), int16_t(std::max(0, r.bottom - r.top)), repaint);
}

// The high word is the vertical and the low word the horizontal coordinate, both signed:
// 0x00640032 is v 100, h 50, and a low word of 0xFFFF is h -1.
Point Unpack(intptr_t lparam) { return Point{int16_t(uint32_t(lparam) >> 16), int16_t(uint32_t(lparam) & 0xFFFF)}; }

// The bars' cursors, 16 by 16: 1 = black, drawn with a white mask one pixel around.
struct CursorSet {
  Cursor upDown, leftRight, fourWay;
};

// Each row is 16 pixels in two bytes, leftmost pixel in the highest bit: the pixel at x 10 is bit
// 0x20 of the row's second byte. The mask covers every ink pixel and its eight neighbours, which
// gives the white rim; neighbours outside the grid are skipped.
Cursor MakeCursor(const char* const rows[16], Point hot) {
  Cursor c{};
  bool ink[16][16] = {};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ink[y][x] = rows[y][x] == '#';
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int yy = y + dy, xx = x + dx;
          near = near || (yy >= 0 && yy < 16 && xx >= 0 && xx < 16 && ink[yy][xx]);
        }
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (ink[y][x]) c.data[y * 2 + x / 8] |= bit;
      if (near) c.mask[y * 2 + x / 8] |= bit;
    }
  }
  c.hotSpot = hot;
  return c;
}

const CursorSet& Cursors() {
  static const CursorSet set = [] {
    // An up-down arrow across a double horizontal line.
    static const char* const upDown[16] = {
        ".......#........", "......###.......", ".....#####......", "....#######.....",
        ".......#........", ".......#........", "################", "................",
        "################", ".......#........", ".......#........", "....#######.....",
        ".....#####......", "......###.......", ".......#........", "................"};
    // A left-right arrow across a double vertical line.
    static const char* const leftRight[16] = {
        "......#.#.......", "......#.#.......", "......#.#.......", "...#..#.#..#....",
        "..##..#.#..##...", ".###..#.#..###..", "################", ".###..#.#..###..",
        "..##..#.#..##...", "...#..#.#..#....", "......#.#.......", "......#.#.......",
        "......#.#.......", "......#.#.......", "......#.#.......", "......#.#......."};
    // Four arrows out of the centre.
    static const char* const fourWay[16] = {
        "........#.......", ".......###......", "......#####.....", "........#.......",
        "........#.......", "...#....#....#..", "..##....#....##.", ".###############",
        "..##....#....##.", "...#....#....#..", "........#.......", "........#.......",
        "......#####.....", ".......###......", "........#.......", "................"};
    // Hot spots are given as row, then column. The four-way cursor has its centre in column 8, the
    // other two have theirs in column 7.
    return CursorSet{MakeCursor(upDown, Point{7, 7}), MakeCursor(leftRight, Point{7, 7}),
                     MakeCursor(fourWay, Point{7, 8})};
  }();
  return set;
}

// The checkerboard the outline of a drag is inverted with: rows 0x55 and 0xAA.
const Pattern kChecker{{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};

}  // namespace

// Corners are converted with the window's own port current, because LocalToGlobal works on the
// current port; the caller's port is put back. A null window gives an empty rectangle at the
// origin.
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

// A crossing takes precedence over the bar's own direction. The pointer is into a static set and
// stays valid.
const Cursor* SplitterCursor(bool vertical, bool crossing) {
  const CursorSet& c = Cursors();
  return crossing ? &c.fourWay : vertical ? &c.leftRight : &c.upDown;
}

CSplitterCtrl* SplitterOfWindow(WindowPtr bar) {
  auto& m = Registry().byWindow;
  auto it = m.find(bar);
  return it == m.end() ? nullptr : it->second;
}

// A window that no registered bar owns is answered with 0, so a message that arrives after its bar
// has left the registry does nothing.
intptr_t SplitterWndProc(WindowPtr bar, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  CSplitterCtrl* s = SplitterOfWindow(bar);
  return s ? s->HandleMessage(message, wparam, lparam) : 0;
}

// Queues one notice for each registered bar of the same parent that holds the pane, the calling
// bar included, and posts an event for each so that the event loop wakes up. The work is left to
// HandleSplitterNotices, so the panes are not laid out again in the middle of the move that caused
// it.
void NotifyPaneMoved(CSplitterCtrl* bar, WindowPtr pane) {
  if (bar == nullptr || pane == nullptr || gHandlingNotice) return;
  const Rect parent = bar->GetParentRect();
  for (CSplitterCtrl* s : Registry().all) {
    if (s->GetWindow() == nullptr || !SameRect(s->GetParentRect(), parent) || !s->HasPane(pane)) continue;
    Notices().emplace_back(s->GetWindow(), pane);
    PostEvent(kHighLevelEvent, intptr_t(kSplitterPaneMoved));
  }
}

bool SplitterNoticesPending() { return !Notices().empty(); }

void HandleSplitterNotices() {
  // Taken first: handling may move panes, and those moves post no notices of their own.
  std::deque<std::pair<WindowPtr, WindowPtr>> waiting;
  waiting.swap(Notices());
  // The bar is looked up by its window again and OnPaneMoved checks that it still holds the pane,
  // so a notice overtaken by the bar's or the pane's removal is dropped.
  for (auto [bar, pane] : waiting) SplitterWndProc(bar, kSplitterPaneMoved, 0, reinterpret_cast<intptr_t>(pane));
}

CSplitterCtrl::~CSplitterCtrl() { Destroy(); }

// Calling it on a bar that is already open closes the old one first. Width and step are raised to
// at least 1, because TrackDrag divides by the step. Without both panes it answers false and
// leaves no bar open.
bool CSplitterCtrl::Create(const Rect& parent, WindowPtr first, WindowPtr second, int32_t width, int32_t step,
                           int32_t flags, int32_t controlId) {
  Destroy();
  before_.clear();
  after_.clear();
  parent_ = parent;
  width_ = std::max<int32_t>(1, width);
  step_ = std::max<int32_t>(1, step);
  flags_ = flags;
  id_ = controlId;
  if (first == nullptr || second == nullptr) return false;
  const Rect a = GlobalContentRect(first);
  Rect b = GlobalContentRect(second);
  Rect bar{};
  if (IsVertical()) {
    // The second pane starts after the bar, keeping its right edge; at least one pixel wide.
    int left = a.right + width_;
    if (b.right - left < 1) left = a.right + 1;
    b.left = int16_t(left);
    b.right = int16_t(std::max<int>(b.right, left + 1));
    // With the first pane ending at 200 and a width of 5, the bar covers 200 to 205 and a second
    // pane of enough size starts at 205. The length starts at the higher top and takes the larger
    // height; the notices queued by AddPane later fit it to the union of the panes.
    bar = Rect{std::min(a.top, b.top), a.right, int16_t(std::min(a.top, b.top) + std::max(a.bottom - a.top, b.bottom - b.top)),
               int16_t(a.right + width_)};
  } else {
    int top = a.bottom + width_;
    if (b.bottom - top < 1) top = a.bottom + 1;
    b.top = int16_t(top);
    b.bottom = int16_t(std::max<int>(b.bottom, top + 1));
    bar = Rect{a.bottom, std::min(a.left, b.left), int16_t(a.bottom + width_),
               int16_t(std::min(a.left, b.left) + std::max(a.right - a.left, b.right - b.left))};
  }
  if (!SameRect(b, GlobalContentRect(second))) Place(second, b, false);
  window_ = NewCWindow(nullptr, &bar, nullptr, true, plainDBox, kFirstWindowOfClass(), false, controlId);
  if (window_ == nullptr) return false;
  // Registered before the panes are added, because NotifyPaneMoved finds the bars to tell through
  // the registry.
  Enter(this);
  Paint(false);
  AddPane(first, kSplitterBefore);
  AddPane(second, kSplitterAfter);
  return true;
}

// May be called repeatedly and on a bar that was never created. The bar leaves the registry before
// its window goes, so no lookup can reach it through a closed window. The validity test covers a
// window that was already closed elsewhere.
void CSplitterCtrl::Destroy() {
  Leave(this);
  if (window_ && IsValidWindowPtr(window_)) DisposeWindow(window_);
  window_ = nullptr;
  crossing_ = nullptr;
  before_.clear();
  after_.clear();
}

// Drops all state as Destroy does but leaves the window alone, for a window whose disposal is not
// the bar's business.
void CSplitterCtrl::Forget() {
  Leave(this);
  window_ = nullptr;
  crossing_ = nullptr;
  before_.clear();
  after_.clear();
}

Rect CSplitterCtrl::GetBarRect() const { return window_ ? GlobalContentRect(window_) : Rect{0, 0, 0, 0}; }

bool CSplitterCtrl::HasPane(WindowPtr pane) const {
  const auto is = [pane](const PaneRec& r) { return r.pane == pane; };
  return std::any_of(before_.begin(), before_.end(), is) || std::any_of(after_.begin(), after_.end(), is);
}

// A pane the bar does not hold counts as not hidden.
bool CSplitterCtrl::IsPaneHidden(WindowPtr pane) const {
  for (const auto* list : {&before_, &after_})
    for (const PaneRec& r : *list)
      if (r.pane == pane) return r.hidden != 0;
  return false;
}

// Hidden panes count too, with the rectangle they were last given. The first pane replaces the
// start value, so that the origin is not drawn into the union; without panes the result is empty.
Rect CSplitterCtrl::PaneUnion() const {
  Rect u{0, 0, 0, 0};
  bool any = false;
  for (const auto* list : {&before_, &after_}) {
    for (const PaneRec& r : *list) {
      const Rect p = GlobalContentRect(r.pane);
      if (!any) u = p;
      else UnionRect(&u, &p, &u);
      any = true;
    }
  }
  return u;
}

// Places the bar alone; the panes stay where they are until LayoutPanes runs.
void CSplitterCtrl::SetBarRect(const Rect& r) {
  if (window_ == nullptr) return;
  if (!SameRect(r, GetBarRect())) Place(window_, r, true);
  Paint(false);
}

void CSplitterCtrl::RemovePane(WindowPtr pane) {
  const auto is = [pane](const PaneRec& r) { return r.pane == pane; };
  before_.erase(std::remove_if(before_.begin(), before_.end(), is), before_.end());
  after_.erase(std::remove_if(after_.begin(), after_.end(), is), after_.end());
}

// Removing the pane first keeps it in one list at most, so adding it again on the other side moves
// it over. The pane starts as not hidden.
void CSplitterCtrl::AddPane(WindowPtr pane, int32_t side) {
  if (pane == nullptr || window_ == nullptr || (side != kSplitterBefore && side != kSplitterAfter)) return;
  RemovePane(pane);
  auto& list = side == kSplitterBefore ? before_ : after_;
  list.push_back(PaneRec{pane, 0});
  FitPane(list.back(), side == kSplitterBefore);
}

// A pane added beside the bar: its far edge kept, its near edge at the bar, at least one pixel
// of it left (next to the bar when it lay on the wrong side).
void CSplitterCtrl::FitPane(PaneRec& rec, bool before) {
  const Rect bar = GetBarRect();
  Rect r = GlobalContentRect(rec.pane);
  if (IsVertical()) {
    if (before) {
      if (r.left > bar.left) r.left = bar.left;
      r.right = bar.left;
      if (r.right - r.left < 1) r.left = int16_t(r.right - 1);
    } else {
      if (r.right < bar.right) r.right = bar.right;
      r.left = bar.right;
      if (r.right - r.left < 1) r.right = int16_t(r.left + 1);
    }
  } else {
    if (before) {
      if (r.top > bar.top) r.top = bar.top;
      r.bottom = bar.top;
      if (r.bottom - r.top < 1) r.top = int16_t(r.bottom - 1);
    } else {
      if (r.bottom < bar.bottom) r.bottom = bar.bottom;
      r.top = bar.bottom;
      if (r.bottom - r.top < 1) r.bottom = int16_t(r.top + 1);
    }
  }
  MovePaneWindow(rec.pane, r, false);
  // Sent even when the pane already fitted and MovePaneWindow did nothing, so that the bar's
  // length still gets adjusted to the new pane.
  NotifyPaneMoved(this, rec.pane);
}

void CSplitterCtrl::MovePaneWindow(WindowPtr pane, const Rect& r, bool repaint) {
  if (pane == nullptr) return;
  // While a notice is handled a pane is not sent past the parent's far edges.
  if (gHandlingNotice && (r.left > parent_.right || r.top > parent_.bottom)) return;
  // A pane already in place causes no redraw and no notice, which lets a layout that changes
  // nothing come to rest.
  if (SameRect(GlobalContentRect(pane), r)) return;
  Place(pane, r, repaint);
  // Without repaint SizeWindow adds nothing to the update region, so the whole content is marked
  // here for redrawing.
  if (!repaint) {
    const Rect all = pane->portRect;
    InvalWindowRect(pane, &all);
  }
  NotifyPaneMoved(this, pane);
}

// Moves just the edge of each pane that faces the bar; the far edge and the extent along the bar
// are kept. A pane left with no extent is hidden, and it is shown again as soon as the bar leaves
// it room. exceptPane keeps both its place and its hidden state.
void CSplitterCtrl::LayoutPanes(WindowPtr exceptPane, const Rect* dragRect) {
  if (window_ == nullptr) return;
  const Rect bar = GetBarRect();
  const bool v = IsVertical();
  for (int side = 0; side < 2; ++side) {
    const bool before = side == 0;
    for (PaneRec& rec : before ? before_ : after_) {
      if (rec.pane == exceptPane) continue;
      Rect r = GlobalContentRect(rec.pane);
      // A reference into r, so setting it changes the rectangle that is measured and placed below.
      int16_t& nearEdge = v ? (before ? r.right : r.left) : (before ? r.bottom : r.top);
      nearEdge = v ? (before ? bar.left : bar.right) : (before ? bar.top : bar.bottom);
      const int extent = v ? r.right - r.left : r.bottom - r.top;
      if (extent > 0) {
        if (rec.hidden) {
          rec.hidden = 0;
          ShowWindow(rec.pane);
        }
      } else {
        if (!rec.hidden) {
          rec.hidden = 1;
          HideWindow(rec.pane);
        }
        if (dragRect != nullptr) {
          // Parked at the near edge of the drag's area with the minimum extent, so that it has a
          // size to come back with.
          if (v && before) r = Rect{r.top, dragRect->left, r.bottom, int16_t(dragRect->left + minExtent_)};
          if (v && !before) r = Rect{r.top, int16_t(dragRect->right - minExtent_), r.bottom, dragRect->right};
          if (!v && before) r = Rect{dragRect->top, r.left, int16_t(dragRect->top + minExtent_), r.right};
          if (!v && !before) r = Rect{int16_t(dragRect->bottom - minExtent_), r.left, dragRect->bottom, r.right};
        } else {
          // With no area to park in, the hidden pane keeps its old rectangle, since the one
          // computed here has no extent.
          continue;
        }
      }
      MovePaneWindow(rec.pane, r, false);
    }
  }
  // The hook is optional. It is called after both sides are done, whether or not a pane moved.
  if (const auto& h = GetToolkitHooks(); h.splitterLayoutDone) h.splitterLayoutDone(8197, 5);
}

// The point is the bar's new top left corner, of which just the coordinate across the bar is used.
// Closer than minExtent_ to an end, the bar snaps onto that end and the pane there collapses. With
// panes over 0 to 400, width 6 and minExtent_ 30, h 20 gives left -3, so a pane starting at 0 has
// extent -3 and is hidden; h 375 is above 367 and gives left 397.
void CSplitterCtrl::MoveBarTo(Point p, bool repaintAll) {
  if (window_ == nullptr) return;
  const Rect u = PaneUnion();
  Rect bar = GetBarRect();
  const int half = width_ / 2;
  if (IsVertical()) {
    int left = p.h;
    if (left < u.left + minExtent_) left = u.left - half;
    else if (left > u.right - half - minExtent_) left = u.right - half;
    // The far edge is set first because it needs the old near edge to keep the bar's thickness.
    bar.right = int16_t(left + (bar.right - bar.left));
    bar.left = int16_t(left);
  } else {
    int top = p.v;
    if (top < u.top + minExtent_) top = u.top - half;
    else if (top > u.bottom - half - minExtent_) top = u.bottom - half;
    bar.bottom = int16_t(top + (bar.bottom - bar.top));
    bar.top = int16_t(top);
  }
  if (!SameRect(bar, GetBarRect())) Place(window_, bar, true);
  // The union was measured before the bar moved, so collapsed panes are parked at the ends of the
  // area the panes filled until now.
  LayoutPanes(nullptr, &u);
  Paint(repaintAll);
}

// The bar keeps its position across and takes its length from the panes. The layout then pulls all
// its panes back to the bar, the moved one included.
void CSplitterCtrl::OnPaneMoved(WindowPtr pane) {
  if (window_ == nullptr || !HasPane(pane)) return;
  gHandlingNotice = true;
  const Rect u = PaneUnion();
  Rect bar = GetBarRect();
  if (IsVertical()) {
    bar.top = u.top;
    bar.bottom = u.bottom;
  } else {
    bar.left = u.left;
    bar.right = u.right;
  }
  cachedUnion_ = u;
  if (!SameRect(bar, GetBarRect())) Place(window_, bar, true);
  Paint(false);
  LayoutPanes(nullptr, nullptr);
  gHandlingNotice = false;
}

// Looks for a bar of the other direction and the same parent that meets this one near the point.
// For a vertical bar of width 6 and a point at v 100 the band runs from 96 to 104, then 95 to 105
// after the widening by one pixel, so the crossing is caught slightly before the pointer is on it.
CSplitterCtrl* CSplitterCtrl::FindCrossingBar(Point p) const {
  const Rect mine = GetBarRect();
  // A band across this bar at the point.
  Rect band = mine;
  const int16_t reach = int16_t(width_ / 2 + 1);
  if (IsVertical()) {
    band.top = int16_t(p.v - reach);
    band.bottom = int16_t(p.v + reach);
  } else {
    band.left = int16_t(p.h - reach);
    band.right = int16_t(p.h + reach);
  }
  InsetRect(&band, -1, -1);
  for (CSplitterCtrl* s : Registry().all) {
    if (s == this || s->GetWindow() == nullptr || s->IsVertical() == IsVertical()) continue;
    if (!SameRect(s->GetParentRect(), parent_)) continue;
    const Rect other = s->GetBarRect();
    Rect meet{};
    if (PtInRect(p, &other) || SectRect(&other, &band, &meet)) return s;
  }
  return nullptr;
}

void CSplitterCtrl::SetHot(bool on) {
  // Only a bar already lit is left alone: clearing repaints even a bar that was not lit, so that
  // a leave always leaves the face colour behind.
  if (on && hot_) return;
  hot_ = on ? 1 : 0;
  Paint(false);
}

void CSplitterCtrl::SetDragCursor() { SetCursor(SplitterCursor(IsVertical(), crossing_ != nullptr)); }

void CSplitterCtrl::OnMouseMove(Point p) {
  CSplitterCtrl* cross = FindCrossingBar(p);
  SetCursor(SplitterCursor(IsVertical(), cross != nullptr));
  SetHot(true);
  // A crossing bar lit here is not put out when the pointer moves on along this bar; OnMouseLeave
  // does that for the lit siblings.
  if (cross) cross->SetHot(true);
}

void CSplitterCtrl::OnMouseLeave() {
  for (CSplitterCtrl* s : Registry().all)
    if (s != this && s->IsHot() && SameRect(s->GetParentRect(), parent_)) s->SetHot(false);
  SetHot(false);
}

void CSplitterCtrl::Paint(bool all) {
  if (all) {
    // Siblings are painted without their own siblings, which ends the recursion after one level.
    // This bar follows last, so its colour is the one left on the crossings.
    for (CSplitterCtrl* s : Registry().all)
      if (s != this && s->GetWindow() && SameRect(s->GetParentRect(), parent_)) s->Paint(false);
  }
  if (window_ == nullptr) return;
  // The bar's face in the dialog-face grey, or the hot-tracking blue while the mouse is over it,
  // with a white line along the edge that catches the light: the right edge of a vertical bar,
  // the top edge of a horizontal one.
  RGBColor face{};
  SetRGBFaceGrey(&face);
  const RGBColor hot{0x0000, 0x6666, 0xCCCC};
  const RGBColor& colour = hot_ ? hot : face;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(window_));
  RGBForeColor(&colour);
  PenNormal();
  const Rect& r = window_->portRect;
  PaintRect(&r);
  RGBColor white{};
  SetRGBWhite(&white);
  RGBForeColor(&white);
  if (IsVertical()) {
    MoveTo(int16_t(r.right - 1), r.top);
    LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  } else {
    MoveTo(r.left, r.top);
    LineTo(int16_t(r.right - 1), r.top);
  }
  SetPort(saved);
  // Every crossing of two bars of this parent takes the painted bar's colour in both windows, so
  // that the crossing looks continuous whichever bar was painted last.
  for (CSplitterCtrl* i : Registry().all) {
    if (i->GetWindow() == nullptr || !SameRect(i->GetParentRect(), parent_)) continue;
    const Rect a = i->GetBarRect();
    for (CSplitterCtrl* j : Registry().all) {
      if (j == i || j->GetWindow() == nullptr || j->IsVertical() == i->IsVertical()) continue;
      if (!SameRect(j->GetParentRect(), parent_)) continue;
      const Rect b = j->GetBarRect();
      Rect meet{};
      if (!SectRect(&a, &b, &meet)) continue;
      SetPort(GetWindowPort(j->GetWindow()));
      Point tl{meet.top, meet.left}, br{meet.bottom, meet.right};
      // The overlap is in global coordinates and must be converted while the port of the window
      // being painted is current.
      GlobalToLocal(&tl);
      GlobalToLocal(&br);
      const Rect local{tl.v, tl.h, br.v, br.h};
      RGBForeColor(&colour);
      PaintRect(&local);
      SetPort(saved);
    }
  }
  RGBColor black{0, 0, 0};
  // The caller's port is current again here and is left with a black foreground, whatever colour
  // it had.
  RGBForeColor(&black);
}

// The outline of the bar (and of the crossing bar) at a point, inverted into the screen: across
// the union, width / 2 + 1 pixels to either side of the point.
void CSplitterCtrl::DrawFeedback(Point at) {
  GrafPtr screen = LMGetWMgrPort();
  if (screen == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(screen);
  RgnHandle clip = NewRgn();
  GetClip(clip);
  ClipRect(&dragBounds_);
  PenNormal();
  PenMode(patXor);
  PenPat(&kChecker);
  const int16_t reach = int16_t(width_ / 2 + 1);
  const auto line = [&](const CSplitterCtrl* s, const Rect& across) {
    Rect r = across;
    if (s->IsVertical()) {
      r.left = int16_t(at.h - reach);
      r.right = int16_t(at.h + reach);
    } else {
      r.top = int16_t(at.v - reach);
      r.bottom = int16_t(at.v + reach);
    }
    PaintRect(&r);
  };
  line(this, dragUnion_);
  if (crossing_) line(crossing_, crossing_->PaneUnion());
  PenNormal();
  SetClip(clip);
  DisposeRgn(clip);
  SetPort(saved);
}

// Runs its own loop until the button is released or Escape is pressed, and moves no pane before
// that. True means that a bar really changed place; a drag that snaps back onto the same end
// answers false.
bool CSplitterCtrl::TrackDrag(Point start) {
  if (window_ == nullptr) return false;
  crossing_ = FindCrossingBar(start);
  dragStart_ = start;
  // Set to -1, -1 so that the first look at the mouse counts as a movement and draws the outline.
  lastMouse_ = Point{int16_t(0xFFFF), int16_t(0xFFFF)};
  feedback_ = start;
  feedbackDrawn_ = 0;
  dragUnion_ = PaneUnion();
  dragBounds_ = dragUnion_;
  if (crossing_) {
    const Rect other = crossing_->PaneUnion();
    UnionRect(&dragBounds_, &other, &dragBounds_);
  }
  // Both start positions are kept from before the drag, because the final move is reckoned from
  // them.
  const Rect bar0 = GetBarRect();
  const Rect cross0 = crossing_ ? crossing_->GetBarRect() : Rect{0, 0, 0, 0};
  SetDragCursor();
  const auto clampToBounds = [this](Point p) {
    // The upper limit is kept from falling below the lower one, which std::clamp requires, even
    // when the bounds are empty.
    p.h = std::clamp<int16_t>(p.h, dragBounds_.left, int16_t(std::max(dragBounds_.left, int16_t(dragBounds_.right - 1))));
    p.v = std::clamp<int16_t>(p.v, dragBounds_.top, int16_t(std::max(dragBounds_.top, int16_t(dragBounds_.bottom - 1))));
    return p;
  };
  // The outline follows the mouse in whole steps, the division truncating towards the start.
  const auto stepTowards = [this](Point p) {
    // With step 8 and the outline at 100, a mouse at 119 takes it to 116; from there a mouse at
    // 110 is less than a step away and leaves it at 116.
    feedback_.h = int16_t(feedback_.h + step_ * ((p.h - feedback_.h) / step_));
    feedback_.v = int16_t(feedback_.v + step_ * ((p.v - feedback_.v) / step_));
  };
  bool cancelled = false;
  // One look after the button came up as well: a busy program may first see the press when the
  // hand has already moved and let go, and the bar must still land where it was released.
  for (bool down = true; down;) {
    EventRecord key{};
    while (GetNextEvent(keyDownMask | autoKeyMask, &key)) {
      if ((key.message & charCodeMask) == 0x1B) cancelled = true;  // others are dropped
    }
    if (cancelled) break;
    down = StillDown();
    Point m{0, 0};
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(window_));
    GetMouse(&m);
    LocalToGlobal(&m);
    SetPort(saved);
    if (!down) {
      stepTowards(clampToBounds(m));
      break;
    }
    if (m.h == lastMouse_.h && m.v == lastMouse_.v) continue;
    lastMouse_ = m;
    // The old outline has to be removed before stepTowards changes feedback_, as inversion cancels
    // out just at the same point.
    if (feedbackDrawn_) DrawFeedback(feedback_);
    stepTowards(clampToBounds(m));
    DrawFeedback(feedback_);
    feedbackDrawn_ = 1;
    SetDragCursor();
  }
  if (feedbackDrawn_) DrawFeedback(feedback_);
  feedbackDrawn_ = 0;
  InitCursor();
  CSplitterCtrl* cross = crossing_;
  // Cleared before the bars move, so that the bar carries no crossing beyond the drag; the local
  // copy serves the rest.
  crossing_ = nullptr;
  if (cancelled || (feedback_.h == dragStart_.h && feedback_.v == dragStart_.v)) return false;
  // Each bar moves by the way the outline went, so that where it was grabbed stays under the mouse.
  const int16_t dh = int16_t(feedback_.h - dragStart_.h), dv = int16_t(feedback_.v - dragStart_.v);
  // A bar at left 200 grabbed at h 203 with the outline ending at 235 goes to 232, so the pointer
  // is still 3 pixels into it. Each bar uses its own coordinate of the point, so dragging a
  // crossing moves both at once.
  MoveBarTo(Point{int16_t(bar0.top + dv), int16_t(bar0.left + dh)}, false);
  if (cross) cross->MoveBarTo(Point{int16_t(cross0.top + dv), int16_t(cross0.left + dh)}, false);
  for (CSplitterCtrl* s : {this, cross}) {
    if (s == nullptr) continue;
    // Panes of both bars are redrawn whole, including those that kept their rectangle and were
    // therefore passed over by MovePaneWindow.
    for (const auto* list : {&s->before_, &s->after_})
      for (const PaneRec& r : *list) {
        const Rect all = r.pane->portRect;
        InvalWindowRect(r.pane, &all);
      }
  }
  Paint(true);
  return !SameRect(bar0, GetBarRect()) || (cross && !SameRect(cross0, cross->GetBarRect()));
}

// A button press blocks until the drag ends and answers 1 when a bar moved. Unknown messages get
// 0, the same answer as a window without a bar.
intptr_t CSplitterCtrl::HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kSplitterPaneMoved:
      OnPaneMoved(reinterpret_cast<WindowPtr>(lparam));
      return 0;
    case kSplitterButtonDown:
      return TrackDrag(Unpack(lparam)) ? 1 : 0;
    case kSplitterMouseMove:
      OnMouseMove(Unpack(lparam));
      return 0;
    case kSplitterMouseLeave:
      OnMouseLeave();
      return 0;
    case kSplitterPaint:
      Paint(wparam != 0);
      return 0;
    case kSplitterDestroy:
      return UnregisterSplitterBar(this);
    default:
      return 0;
  }
}

void PaintSplitterBar(CSplitterCtrl* bar, bool alsoSiblings) {
  if (bar) bar->Paint(alsoSiblings);
}

void SetSplitterHot(CSplitterCtrl* bar, bool hot) {
  if (bar) bar->SetHot(hot);
}

void RemoveSplitterPane(CSplitterCtrl* bar, WindowPtr pane) {
  if (bar) bar->RemovePane(pane);
}

// The object keeps its window and panes; it can just no longer be found by messages, siblings or
// notices. A second call answers -1.
int32_t UnregisterSplitterBar(CSplitterCtrl* bar) { return bar ? Leave(bar) : -1; }

void LayoutSplitterPanes(CSplitterCtrl* bar, WindowPtr skip, const Rect* newRect) {
  if (bar) bar->LayoutPanes(skip, newRect);
}
