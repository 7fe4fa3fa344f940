#pragma once
// A horizontal row of solid pictures inside a user item of a dialog, with a scroll bar item that
// says which entry the first cell shows. The entries are solid numbers in display order, filled
// from the solid selection list; a click on a cell names the solid it shows.
//
// Cells are cell.right pixels apart: cell i of the visible ones spans, in window coordinates,
// left = item.left + cell.left + i x cell.right + 2 to right = item.left + (i + 1) x cell.right,
// from cell.top to cell.bottom. As many cells are visible as whole cells fit in the item.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

// The tints a solid's picture is drawn with in the row (and in the multiple body properties
// dialog): the solid whose body is being rebuilt in the history 2 and 2; otherwise by type, a
// part solid 3 and 3, stock kinds 1 and 3, fixture kinds 2 and 3.
void SolidIconTints(int32_t solid, int16_t* tintA, int16_t* tintB);

// The solid's picture drawn into the port's top-left corner with those tints, rendered first
// when it has none; the corner (width x height) is painted black first, so that no earlier
// picture shows around a smaller one. False when there is still no picture.
bool DrawSolidIcon(int32_t solid, CGrafPtr port, int16_t width, int16_t height);

class SolidIconList {
 public:
  SolidIconList(int16_t window, int16_t userItem, int16_t scrollItem, int16_t scrollCntlId, const Rect& cell);
  ~SolidIconList();
  SolidIconList(const SolidIconList&) = delete;
  SolidIconList& operator=(const SolidIconList&) = delete;

  // The selection's solids again, in list order, each picture prepared.
  void Reload();
  // Appends a solid that is not listed, the scroll bar set up again for the selection's count.
  void Add(int32_t solid);
  // Takes every entry of the solid out: the first remaining entry, -1 when none remains or the
  // solid was not listed.
  int32_t Remove(int32_t solid);
  // A press at a global point on an item: on the scroll bar it is tracked and the row redrawn
  // (-1); on another item -1; on the row -1 when it is empty, -2 off every cell that shows a
  // solid, else that solid.
  int32_t HitTest(Point global, int16_t item);
  void Clear();
  void SetReady(bool ready) { ready_ = ready; }
  bool Ready() const { return ready_; }
  // Nothing when skip is set. Otherwise the item painted black and each visible cell given its
  // picture; an entry whose solid is no longer selected leaves the row on the way.
  void Draw(bool skip);

  const std::vector<int32_t>& Entries() const { return solids_; }
  int16_t Window() const { return window_; }
  int16_t UserItem() const { return userItem_; }
  int32_t VisibleCells() const;
  // The scroll positions past the first (0 when every entry fits).
  int32_t ScrollCount() const { return scrollCount_; }
  int32_t FirstShown() const;
  // The window rectangle of visible cell i.
  Rect CellRect(int32_t i) const;

 private:
  void SetUpScroll(int32_t count);
  int32_t CellAt(Point local) const;

  int16_t userItem_;
  int16_t scrollItem_;
  int16_t window_;
  std::vector<int32_t> solids_;
  Rect cell_;
  bool ready_ = false;
  int32_t scrollCount_ = 0;
};
