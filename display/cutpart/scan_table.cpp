/*
 * Turns the edges of a facet into sorted crossings per pixel row, each with x, depth and colour in
 * fixed point. AddScanEdge clips an edge to the table's rows, orients it downward, and walks it
 * from row centre to row centre, inserting one crossing in each row. InitScanTable must succeed
 * first, since without rows edges are dropped. ResetScanTable empties the crossings and
 * ResetScanLimits the range of touched rows, independently of each other. Edges that cover no row
 * centre leave no crossing, but may be noted in the shared horizontal-edge record while the facet
 * is marked as outlined.
 */
#include "display/cutpart/scan_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/memory.h"

namespace {

HorizontalEdgeRecord gHorizontal;
bool gOutlinedFacet = false;

// One integer walk: a value in 20.12 with a whole step and an error term carrying 12 more bits
// of the step's fraction, so that long edges do not drift.
struct Walk {
  int32_t value = 0;
  int32_t step = 0;    // R
  int32_t rem = 0;     // 2|w|
  int32_t sign = 0;    // sign(w)
  // Starting half a period below zero rounds the carried fraction to nearest: a scaled slope of
  // 2.5 advances by 2, 3, 2, 3.
  int32_t error = -kFixedOne;
  // Wrapping adds: a walk that leaves the 20.12 range is off every image anyway.
  void Advance() {
    value = int32_t(uint32_t(value) + uint32_t(step));
    if (rem) {
      error += rem;
      if (error > 0) {
        value = int32_t(uint32_t(value) + uint32_t(sign));
        error -= 2 * kFixedOne;
      }
    }
  }
};

// The walk of a quantity going from v0 at y0 with slope s per row, started yc rows on. False
// when the scaled slope leaves the int32 range.
bool SetUpWalk(Walk& w, double v0, double s, double yc) {
  const double scaled = s * kFixedOne;
  // Written so that a NaN slope fails too.
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  // Truncation goes toward zero, so a falling slope leaves a negative remainder and its extra
  // units are subtracted through sign.
  const int32_t r = int32_t(scaled);
  const int32_t rem = int32_t((scaled - r) * kFixedOne);
  if (r == 0 && rem == 0) {
    w.value = ToFixed(v0);
    return true;
  }
  w.value = ToFixed(v0 + s * yc);
  w.step = r;
  w.rem = 2 * std::abs(rem);
  w.sign = rem < 0 ? -1 : 1;
  return true;
}

// Moves p along the edge onto the boundary, with t measured from other. The two ends must differ
// in y, which holds when the boundary separates them.
void ClipEnd(TPt3d& p, int32_t& c, const TPt3d& other, int32_t otherColour, double boundary) {
  const double t = (boundary - other.y) / (p.y - other.y);
  p.x = other.x + (p.x - other.x) * t;
  p.z = other.z + (p.z - other.z) * t;
  p.y = boundary;
  c = otherColour + int32_t((c - otherColour) * t);
}

// Entry 0 stays the topmost edge, or the longer one on a shared row: after an edge on row 7, one
// on row 4 takes entry 0 and moves the first to entry 1.
void NoteHorizontal(const HorizontalEdge& e) {
  HorizontalEdgeRecord& r = gHorizontal;
  if (r.count == 0) {
    r.entry[0] = e;
    r.count = 1;
  } else if (r.count == 1) {
    if (e.row > r.entry[0].row || (e.row == r.entry[0].row && e.length < r.entry[0].length)) {
      r.entry[1] = e;
    } else {
      r.entry[1] = r.entry[0];
      r.entry[0] = e;
    }
    r.count = 2;
  } else {
    if (e.row < r.entry[0].row || (e.row == r.entry[0].row && e.length > r.entry[0].length)) {
      r.entry[0] = e;
    } else if (e.row > r.entry[0].row ||
               (e.row == r.entry[1].row && e.length > r.entry[1].length)) {
      r.entry[1] = e;
    }
  }
}

// Keeps the used slots in ascending x: with 5 and 9 present, 7 shifts 9 up and takes slot 1. An
// equal x goes after the one already there. Once the first three are taken, slot 3 is used
// whatever it held.
void Insert(ScanRow& row, int32_t x, int32_t depth, int32_t colour) {
  int32_t k = 3;
  for (int32_t i = 0; i < 3; ++i) {
    if (row.slot[i].free) {
      k = i;
      break;
    }
  }
  while (k > 0 && !row.slot[k - 1].free && row.slot[k - 1].x > x) {
    row.slot[k] = row.slot[k - 1];
    --k;
  }
  row.slot[k] = {0, x, depth, colour};
}

}  // namespace

int32_t ToFixed(double v) {
  if (!(v >= kFixedMin)) v = kFixedMin;  // NaN too
  if (v > kFixedMax) v = kFixedMax;
  return int32_t(v * kFixedOne);
}

bool InitScanTable(CPRScanTable& table, const Rect& bounds) {
  // Releases the rows of an earlier use, so rows must be null or a live handle on entry.
  FreeScanTable(table);
  table.bounds = bounds;
  table.height = int16_t(std::max(0, int32_t(bounds.bottom) - bounds.top));
  table.rows = NewHandle(Size(table.height) * Size(sizeof(ScanRow)));
  if (!table.rows) {
    table.height = 0;
    return false;
  }
  ResetScanTable(table);
  ResetScanLimits(table);
  return true;
}

void FreeScanTable(CPRScanTable& table) {
  if (table.rows) DisposeHandle(table.rows);
  table.rows = nullptr;
  table.height = 0;
}

// The pointer goes stale once the table is freed or initialised again, so fetch it anew after
// either.
ScanRow* ScanRows(const CPRScanTable& table) {
  return table.rows ? reinterpret_cast<ScanRow*>(*table.rows) : nullptr;
}

void ResetScanTable(CPRScanTable& table) {
  ScanRow* rows = ScanRows(table);
  for (int32_t r = 0; rows && r < table.height; ++r)
    for (ScanCrossing& c : rows[r].slot) c = {1, 0, 0, 0};
}

void ResetScanLimits(CPRScanTable& table) {
  // An inverted range means no rows touched; the first edge's min and max then replace both ends.
  table.minRow = 32767;
  table.maxRow = -32768;
}

bool ClipEdgeToRows(TPt3d& p0, TPt3d& p1, int32_t& colour0, int32_t& colour1,
                    const CPRScanTable& table) {
  const double top = table.bounds.top;
  const double bottom = table.bounds.bottom;
  auto below = [&](const TPt3d& p) { return p.y >= bottom; };
  auto above = [&](const TPt3d& p) { return p.y < top; };
  // The bottom is exclusive and the top inclusive. Rejecting edges wholly on one side here also
  // keeps ClipEnd from dividing by zero.
  if ((below(p0) && below(p1)) || (above(p0) && above(p1))) return false;
  auto clipPair = [&](TPt3d& a, int32_t& ca, TPt3d& b, int32_t& cb) {
    if (below(a)) {
      ClipEnd(a, ca, b, cb, bottom);
      if (above(b)) ClipEnd(b, cb, a, ca, top);
      return true;
    }
    if (above(a)) {
      ClipEnd(a, ca, b, cb, top);
      if (below(b)) {
        ClipEnd(b, cb, a, ca, bottom);
      } else if (above(b)) {
        ClipEnd(b, cb, a, ca, top);
      }
      return true;
    }
    return false;
  };
  if (!clipPair(p0, colour0, p1, colour1)) clipPair(p1, colour1, p0, colour0);
  return true;
}

void AddScanEdge(CPRScanTable& table, TPt3d p0, TPt3d p1, int32_t colour0, int32_t colour1,
                 bool recordHorizontal, bool unclipped) {
  ScanRow* rows = ScanRows(table);
  if (!rows) return;
  if (!unclipped && !ClipEdgeToRows(p0, p1, colour0, colour1, table)) return;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    std::swap(colour0, colour1);
  }
  // Rounding picks the first row whose centre lies past the start, and o is exclusive. From y 2.3
  // to 5.6 the edge covers rows 2 to 5, and yc is 0.2.
  const int32_t n = int32_t(std::round(p0.y));
  const int32_t o = int32_t(std::round(p1.y));
  if (n == o) {
    if (recordHorizontal && gOutlinedFacet) {
      const bool leftFirst = p0.x <= p1.x;
      NoteHorizontal({int16_t(n - table.bounds.top), std::fabs(p1.x - p0.x),
                      uint16_t(leftFirst ? colour0 : colour1),
                      uint16_t(leftFirst ? colour1 : colour0)});
    }
    return;
  }
  const double dy = p1.y - p0.y;
  const double yc = n + 0.5 - p0.y;
  Walk x;
  Walk z;
  // Both walks are set up before any row is written, so a slope out of range drops the edge and
  // leaves the table unchanged.
  if (!SetUpWalk(x, p0.x, (p1.x - p0.x) / dy, yc)) return;
  if (!SetUpWalk(z, p0.z, (p1.z - p0.z) / dy, yc)) return;
  Walk c;
  if (colour0 == colour1) {
    c.value = colour0 * kFixedOne;
  } else {
    const double s = double(colour1 - colour0) / dy;
    c.step = int32_t(s * kFixedOne);
    c.value = colour0 * kFixedOne + int32_t(s * yc * kFixedOne);
  }
  int32_t start = n - table.bounds.top;
  // An edge added without clipping may start above the table. Walking through the skipped rows
  // gives row 0 the values it would have had anyway.
  if (start < 0) {
    for (int32_t i = 0; i < -start; ++i) {
      x.Advance();
      z.Advance();
      c.Advance();
    }
    start = 0;
  }
  const int32_t end = o < table.bounds.bottom ? o - table.bounds.top : table.height;
  if (start >= end) return;
  table.minRow = int16_t(std::min<int32_t>(table.minRow, start));
  // The end is exclusive, so maxRow is one past the last row touched.
  table.maxRow = int16_t(std::max<int32_t>(table.maxRow, end));
  for (int32_t r = start; r < end; ++r) {
    // The walks already stand at the first row's centre, so they advance only from the second row
    // on.
    if (r > start) {
      x.Advance();
      z.Advance();
      c.Advance();
    }
    Insert(rows[r], x.value, z.value, c.value);
  }
}

HorizontalEdgeRecord& GetHorizontalEdges() { return gHorizontal; }
void ClearHorizontalEdges() { gHorizontal.count = 0; }
void SetOutlinedFacet(bool outlined) { gOutlinedFacet = outlined; }
bool IsOutlinedFacet() { return gOutlinedFacet; }
