#pragma once
// A splitter bar: a thin toolbox window between two groups of pane windows on the same parent
// (the desk, whose coordinates are the global ones). Dragging the bar resizes the panes on both
// sides; where a vertical and a horizontal bar of the same parent cross, both move together.
// Every bar is listed in one registry, so that a pane moved by one bar is followed by the
// others: a moved pane is announced as notice 1048 to every bar that holds it, posted to the
// event queue and handled at the loop's next pass (HandleSplitterNotices).
#include <cstdint>
#include <vector>

#include "platform/cursors.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

constexpr int32_t kSplitterBefore = 4;     // AddPane side: left of or above the bar
constexpr int32_t kSplitterAfter = 8;      // right of or below it
constexpr int32_t kSplitterVertical = 2;   // flags: panes left and right
constexpr int32_t kSplitterHorizontal = 0; // panes above and below
constexpr uint32_t kSplitterPaneMoved = 1048;  // a pane moved; the parameter is the pane

// Messages a bar answers besides the notice (the parameter as given).
enum : uint32_t {
  kSplitterDestroy = 0x0002,
  kSplitterPaint = 0x000F,      // wparam: nonzero to repaint every bar of the parent first
  kSplitterMouseMove = 0x0200,  // lparam: the global point, v in the high 16 bits, h in the low
  kSplitterButtonDown = 0x0201, // lparam: as for a move; the bar is dragged until the release
  kSplitterMouseLeave = 0x02A3,
};

struct PaneRec {
  WindowPtr pane;
  uint8_t hidden;  // 0 when added; set while the bar leaves the pane no extent
};

class CSplitterCtrl {
 public:
  CSplitterCtrl() = default;
  virtual ~CSplitterCtrl();
  CSplitterCtrl(const CSplitterCtrl&) = delete;
  CSplitterCtrl& operator=(const CSplitterCtrl&) = delete;

  // parent: the parent's rectangle (global). Without two panes no bar is made. False when the
  // bar window could not be made.
  bool Create(const Rect& parent, WindowPtr firstPane, WindowPtr secondPane, int32_t width, int32_t step,
              int32_t flags, int32_t controlId);
  void AddPane(WindowPtr pane, int32_t side);
  void RemovePane(WindowPtr pane);
  // The bar's new left (vertical) or top (horizontal) is the point's; near an edge of the panes'
  // union it snaps to that edge.
  void MoveBarTo(Point screenPoint, bool repaintAll);
  // Puts every pane but exceptPane beside the bar; a pane left without extent is hidden and,
  // with a drag rectangle, parked at its near edge with the minimum extent.
  void LayoutPanes(WindowPtr exceptPane, const Rect* dragRect);
  intptr_t HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // The drag of a press at the global point: true when the bar moved.
  bool TrackDrag(Point start);
  // The bar takes this rectangle (global): the owner's layouts span it past its panes.
  void SetBarRect(const Rect& r);
  // Disposes the bar window and leaves the registry.
  void Destroy();
  // Leaves the registry without disposing the window (the window list may be gone at exit).
  void Forget();

  WindowPtr GetWindow() const { return window_; }
  Rect GetBarRect() const;
  bool IsVertical() const { return (flags_ & kSplitterVertical) != 0; }
  int32_t GetControlId() const { return id_; }
  bool HasPane(WindowPtr pane) const;
  bool IsPaneHidden(WindowPtr pane) const;
  bool IsHot() const { return hot_ != 0; }
  const Rect& GetParentRect() const { return parent_; }
  Rect PaneUnion() const;
  CSplitterCtrl* FindCrossingBar(Point point) const;
  void SetHot(bool on);
  void Paint(bool all);

 private:
  void MovePaneWindow(WindowPtr pane, const Rect& r, bool repaint);
  void FitPane(PaneRec& rec, bool before);
  void OnPaneMoved(WindowPtr pane);
  void OnMouseMove(Point p);
  void OnMouseLeave();
  void DrawFeedback(Point at);
  void SetDragCursor();

  // In the order of the control's record.
  int32_t minExtent_ = 4;
  WindowPtr window_ = nullptr;
  CSplitterCtrl* crossing_ = nullptr;
  Point lastMouse_{-1, -1};
  Point feedback_{0, 0};
  uint8_t feedbackDrawn_ = 0;
  Point dragStart_{0, 0};
  Rect dragBounds_{};
  Rect dragUnion_{};
  uint8_t hot_ = 0;
  int32_t step_ = 1;
  int32_t width_ = 4;
  int32_t flags_ = 0;
  Rect cachedUnion_{};
  std::vector<PaneRec> after_;
  std::vector<PaneRec> before_;
  Rect parent_{};
  int32_t id_ = 0;
};

// The bar's window procedure: the message goes to the bar's object; 0 for a window that is no bar.
intptr_t SplitterWndProc(WindowPtr bar, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The bar object of a bar window (null for any other window).
CSplitterCtrl* SplitterOfWindow(WindowPtr bar);
// Posts notice 1048 for the pane to every bar of the sending bar's parent that holds it (the
// sender included); nothing while a notice is being handled.
void NotifyPaneMoved(CSplitterCtrl* bar, WindowPtr pane);
// The notices posted so far, each to its bar (one queue event answers all that wait).
void HandleSplitterNotices();
bool SplitterNoticesPending();

// The content rectangle of a window in global coordinates (the panes' and the bars' own
// coordinates); empty for no window.
Rect GlobalContentRect(WindowPtr w);

// The three cursors of the bars: up-down over a horizontal bar, left-right over a vertical one,
// four-way at a crossing.
const Cursor* SplitterCursor(bool vertical, bool crossing);
