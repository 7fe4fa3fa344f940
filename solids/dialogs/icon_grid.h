#pragma once
// The icon grid of a window of icons (the body bag): 100 columns of 100 cells, each cell the
// 16-bit number of the icon in it or -1. A cell is (row, column) in screen-point order, vertical
// first, and lies at (column × cell width, row × cell height) in the window.
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>

struct GridCell {
  int16_t v = -1;  // row
  int16_t h = -1;  // column
};
inline bool operator==(GridCell a, GridCell b) { return a.v == b.v && a.h == b.h; }

inline constexpr int16_t kGridSize = 100;  // rows and columns
inline constexpr int16_t kGridEmpty = -1;

class CGrid {
 public:
  CGrid();
  ~CGrid();
  CGrid(const CGrid&) = delete;
  CGrid& operator=(const CGrid&) = delete;

  // The owning window's on/off option, stored here and never read by the grid.
  void SetTag(uint8_t tag) { flag_ = tag; }
  uint8_t GetTag() const { return flag_; }

  void ClearAll();
  // The icon's rectangle moved to the origin; cells are as wide as it and 32 higher (room for
  // the name under the icon).
  void SetIconRect(const Rect& icon);
  Rect GetBaseIconRect() const { return icon_; }
  // The cells the window shows: as many whole cells as fit, plus one, in each direction, moved by
  // the cell under the origin (scrolled by half a cell less).
  void SetVisibleRange(const Rect& windowRect, Point origin);
  Rect GetVisibleRange() const { return range_; }

  GridCell PointToCell(Point pt) const;
  GridCell RectToCell(const Rect& r) const;  // the cell of its centre
  Rect CellRect(GridCell cell) const;

  int16_t GetOccupant(GridCell cell) const;  // -1 (alerted) for a cell with -1 in it
  void SetOccupant(GridCell cell, int16_t occupant);
  GridCell FindOccupant(int16_t occupant) const;  // (-1, -1) when none
  Rect GetIconRect(int16_t occupant) const;       // empty (alerted) when none
  void RemoveOccupant(int16_t occupant);
  bool IsOccupantVisible(int16_t occupant) const;

  // The first empty cell of the visible range, which grows a row and then a column at a time
  // until one is found; (-1, -1) when the whole grid is taken (nothing can be placed).
  GridCell FindFreeCell() const;
  // Snaps the icon to its own cell when that is empty, else puts it into the cell under the
  // fallback rectangle; icon takes the rectangle of the cell it went to.
  void PlaceIcon(Rect& icon, int16_t occupant, const Rect& fallback);

 private:
  // Cells outside the table read as taken and are never written.
  int16_t* Cell(GridCell cell) const;

  uint8_t flag_ = 0;
  Handle columns_ = nullptr;  // kGridSize handles, each of kGridSize 16-bit cells
  Rect range_{0, 0, 0, 0};
  Rect icon_{0, 0, 0, 0};
  int16_t cellHeight_ = 0;
  int16_t cellWidth_ = 0;
};
