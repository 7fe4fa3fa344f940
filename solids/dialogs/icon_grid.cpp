/*
 * Lays icons out on a fixed square table of cells, each holding one occupant number or kGridEmpty.
 * The table is a handle to column handles, and Cell is the single way to an entry, so its null
 * result covers both a cell outside the table and a column that could not be allocated.
 * SetIconRect must come first, as cell sizes feed the conversions between points and cells;
 * SetVisibleRange then gives the part of the table that FindFreeCell searches first. An occupant's
 * position is not stored apart from the table but searched for.
 */
#include "solids/dialogs/icon_grid.h"

#include "platform/memory.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>

namespace {
Handle* ColumnTable(Handle columns) { return reinterpret_cast<Handle*>(*columns); }
bool InTable(GridCell c) { return c.v >= 0 && c.v < kGridSize && c.h >= 0 && c.h < kGridSize; }
}  // namespace

CGrid::CGrid() {
  columns_ = NewHandleClear(Size(sizeof(Handle)) * kGridSize);
  if (columns_) {
    HNoPurge(columns_);
    for (int16_t c = 0; c < kGridSize; ++c) {
      Handle col = NewHandle(Size(sizeof(int16_t)) * kGridSize);
      if (col) HNoPurge(col);
      // The table is dereferenced anew on each pass because NewHandle can move memory. A failed
      // column is stored as null, which Cell and the destructor check for.
      ColumnTable(columns_)[c] = col;
    }
  }
  // NewHandle leaves its block uninitialized, so the cells must be emptied before any search reads
  // them.
  ClearAll();
}

CGrid::~CGrid() {
  if (!columns_) return;
  for (int16_t c = 0; c < kGridSize; ++c)
    if (Handle col = ColumnTable(columns_)[c]) DisposeHandle(col);
  DisposeHandle(columns_);
}

// The column is picked by h and the entry in it by v. The result points into a relocatable block,
// so use it at once and don't keep it across calls that may move memory.
int16_t* CGrid::Cell(GridCell cell) const {
  if (!columns_ || !InTable(cell)) return nullptr;
  Handle col = ColumnTable(columns_)[cell.h];
  return col && *col ? reinterpret_cast<int16_t*>(*col) + cell.v : nullptr;
}

void CGrid::ClearAll() {
  for (int16_t c = 0; c < kGridSize; ++c)
    for (int16_t r = 0; r < kGridSize; ++r)
      if (int16_t* p = Cell({r, c})) *p = kGridEmpty;
}

void CGrid::SetIconRect(const Rect& icon) {
  // Moved to the origin, so CellRect only has to add the cell's offset. A 32 by 32 icon gives
  // cells 32 wide and 64 high.
  icon_ = Rect{0, 0, int16_t(icon.bottom - icon.top), int16_t(icon.right - icon.left)};
  cellWidth_ = icon_.right;
  cellHeight_ = int16_t(icon_.bottom + 32);
}

void CGrid::SetVisibleRange(const Rect& windowRect, Point origin) {
  const double width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
  // One column more than fit is counted: cells 32 wide in a window 320 wide give 11. With the
  // origin at h = -64, at.h is -80 / 32 = -2, so the range runs from column 2 up to 13.
  const int16_t columns = cellWidth_ ? int16_t(std::floor(width / cellWidth_ + 1)) : 0;
  const int16_t rows = cellHeight_ ? int16_t(std::floor(height / cellHeight_ + 1)) : 0;
  const GridCell at = PointToCell(Point{int16_t(origin.v - cellHeight_ / 2), int16_t(origin.h - cellWidth_ / 2)});
  range_ = Rect{int16_t(-at.v), int16_t(-at.h), int16_t(rows - at.v), int16_t(columns - at.h)};
}

GridCell CGrid::PointToCell(Point pt) const {
  if (!cellHeight_ || !cellWidth_) return GridCell{0, 0};
  // Integer division rounds toward zero, so a point less than one cell above or left of the origin
  // still falls in cell 0.
  return GridCell{int16_t(pt.v / cellHeight_), int16_t(pt.h / cellWidth_)};
}

GridCell CGrid::RectToCell(const Rect& r) const {
  return PointToCell(Point{int16_t(r.top + (r.bottom - r.top) / 2), int16_t(r.left + (r.right - r.left) / 2)});
}

Rect CGrid::CellRect(GridCell cell) const {
  const int16_t dh = int16_t(cell.h * cellWidth_), dv = int16_t(cell.v * cellHeight_);
  return Rect{int16_t(icon_.top + dv), int16_t(icon_.left + dh), int16_t(icon_.bottom + dv),
              int16_t(icon_.right + dh)};
}

int16_t CGrid::GetOccupant(GridCell cell) const {
  // An index of -1 marks a failed search and raises the alert; other cells outside the table just
  // read as empty.
  if (cell.v == -1 || cell.h == -1) {
    OK_Alert("CGrid::GetOccupant - Illegal Cell", "", "");
    return kGridEmpty;
  }
  const int16_t* p = Cell(cell);
  return p ? *p : kGridEmpty;
}

void CGrid::SetOccupant(GridCell cell, int16_t occupant) {
  if (cell.v == -1 || cell.h == -1) {
    OK_Alert("CGrid::SetOccupant - Illegal Cell", "", "");
    return;
  }
  int16_t* p = Cell(cell);
  if (!p) return;  // outside the table: there is no such cell to hold it
  // An occupied cell keeps its occupant, even if the same number is set again.
  if (*p != kGridEmpty) {
    OK_Alert("CGrid::SetOccupant - This location is already occupied", "", "");
    return;
  }
  *p = occupant;
}

GridCell CGrid::FindOccupant(int16_t occupant) const {
  for (int16_t r = 0; r < kGridSize; ++r)
    for (int16_t c = 0; c < kGridSize; ++c)
      if (const int16_t* p = Cell({r, c}); p && *p == occupant) return GridCell{r, c};
  return GridCell{};
}

Rect CGrid::GetIconRect(int16_t occupant) const {
  const GridCell cell = FindOccupant(occupant);
  if (cell.v == -1) {
    OK_Alert("CGrid::GetIconRect - Problem finding occupant.", "", "");
    return Rect{0, 0, 0, 0};
  }
  return CellRect(cell);
}

void CGrid::RemoveOccupant(int16_t occupant) {
  const GridCell cell = FindOccupant(occupant);
  if (int16_t* p = cell.v == -1 ? nullptr : Cell(cell)) *p = kGridEmpty;
}

bool CGrid::IsOccupantVisible(int16_t occupant) const {
  const GridCell c = FindOccupant(occupant);
  if (c.v == -1) return false;
  // Leaves out the last row and column of the range, which may be cut off: columns 0 to 11 count
  // as visible from 0 to 9.
  return c.h >= range_.left && c.h < range_.right - 1 && c.v >= range_.top && c.v < range_.bottom - 1;
}

// Searches the visible cells row by row, then widens the range by a row and a column in turn, so
// the free cell found stays near the visible part.
GridCell CGrid::FindFreeCell() const {
  int32_t top = range_.top, left = range_.left, bottom = range_.bottom, right = range_.right;
  for (bool growRow = true;; growRow = !growRow) {
    const int32_t r0 = std::max<int32_t>(top, 0), c0 = std::max<int32_t>(left, 0);
    const int32_t r1 = std::min<int32_t>(bottom - 2, kGridSize - 1), c1 = std::min<int32_t>(right - 2, kGridSize - 1);
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c)
        if (const int16_t* p = Cell({int16_t(r), int16_t(c)}); p && *p == kGridEmpty)
          return GridCell{int16_t(r), int16_t(c)};
    // The range grows only down and right: once it reaches the last row and column it can take
    // in no more cells, and the grid holds no more than its 100 x 100.
    if (r1 >= kGridSize - 1 && c1 >= kGridSize - 1) break;
    if (growRow) ++bottom;
    else ++right;
  }
  // A range scrolled down or right leaves cells above or left of it: the first of those.
  for (int16_t r = 0; r < kGridSize; ++r)
    for (int16_t c = 0; c < kGridSize; ++c)
      if (const int16_t* p = Cell({r, c}); p && *p == kGridEmpty) return GridCell{r, c};
  return GridCell{};
}

// The cell under the icon's centre is tried first, then the one under the fallback's, and icon is
// snapped to the result. The fallback cell must be free: otherwise SetOccupant alerts and places
// nothing, and an occupant not yet in the table gets an empty rectangle. An earlier place of the
// occupant is not cleared, so call RemoveOccupant before moving it.
void CGrid::PlaceIcon(Rect& icon, int16_t occupant, const Rect& fallback) {
  const GridCell cell = RectToCell(icon);
  if (const int16_t* p = Cell(cell); p && *p == kGridEmpty) {
    SetOccupant(cell, occupant);
    icon = CellRect(cell);
    return;
  }
  SetOccupant(RectToCell(fallback), occupant);
  icon = GetIconRect(occupant);
}
