#pragma once
// A splitter bar between panes: a thin window on the desk with panes on its two sides. Moving
// the bar moves the near edges of its panes with it, so the panes stay beside the bar; a pane
// never gets narrower than the minimum size. The window framework takes this control over; the
// viewport layouts use what is here.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/windows.h"

constexpr int32_t kSplitterFirstSide = 4;
constexpr int32_t kSplitterSecondSide = 8;
constexpr int32_t kSplitterVertical = 2;       // a vertical bar: panes left and right
constexpr int32_t kSplitterHorizontal = 0;     // a horizontal bar: panes above and below
constexpr int32_t kNotifySplitterPane = 0x418;

class CSplitterCtrl {
 public:
  CSplitterCtrl() = default;
  ~CSplitterCtrl();
  CSplitterCtrl(const CSplitterCtrl&) = delete;
  CSplitterCtrl& operator=(const CSplitterCtrl&) = delete;

  // parent: the desk's rectangle in global coordinates. Makes the bar window (between the two
  // panes, as long as the parent is wide or high) and forgets any earlier panes.
  bool Setup(const Rect& parent, WindowPtr first, WindowPtr second, int16_t barWidth, int16_t minSize,
             int32_t orientation, int32_t controlId);
  void AddPane(WindowPtr pane, int32_t side);
  // Places the bar with its left (vertical) or top (horizontal) edge at the point's coordinate,
  // kept so that every pane keeps the minimum size; with relayout the panes follow.
  void MoveBar(Point globalPoint, bool relayout);
  // Sets the bar's extent across (for a bar that spans part of the desk); global coordinates.
  void SetBarRect(const Rect& r);
  // Follows the mouse while the button is down (global start point); true when the bar moved.
  bool TrackDrag(Point start);
  // Message 0x418: the pane, when it is one of ours, is put back beside the bar.
  void HandlePaneNotice(WindowPtr pane);
  void Destroy();
  // Forgets the bar window without disposing it (the window list may be gone at exit).
  void Forget();

  WindowPtr GetWindow() const { return window_; }
  Rect GetBarRect() const;
  bool IsVertical() const { return orientation_ == kSplitterVertical; }
  int32_t GetControlId() const { return id_; }
  bool HasPane(WindowPtr pane) const;
  const Rect& GetParentRect() const { return parent_; }

 private:
  void Relayout();
  WindowPtr window_ = nullptr;
  Rect parent_{};
  int16_t barWidth_ = 4;
  int16_t minSize_ = 2;
  int32_t orientation_ = kSplitterVertical;
  int32_t id_ = 0;
  std::vector<WindowPtr> first_;
  std::vector<WindowPtr> second_;
};

// Posts the pane notice to every splitter that has the same parent as `splitter` and the pane.
void NotifySplittersOfPane(CSplitterCtrl* splitter, WindowPtr pane);

// The content rectangle of a window in global coordinates, and placing one there.
Rect GlobalContentRect(WindowPtr w);
void PlaceWindow(WindowPtr w, const Rect& global);
