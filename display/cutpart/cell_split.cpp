/*
 * Cuts a non-convex flat cell into convex pieces and appends them in painter's order for a view.
 * The view direction is taken into the coordinate system of the cell and reduced to a unit vector
 * (b, c) in the cell's plane. The pieces are first sorted by their far edges, then pairs are
 * probed with a line along the view, and a piece found behind an earlier one moves in front of it
 * in the list. A convex cell is passed through without this work.
 */
#include "display/cutpart/cell_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/view/view_matrices.h"
#include "tools/profiles/cell_outlines.h"

namespace {

constexpr double kSame = 5e-5;
constexpr double kTiny = 1e-15;

struct OrderEntry {
  int32_t piece = 0;
  double minU = 0, minV = 0, maxU = 0, maxV = 0;
};

// Moves entry `from` to position `to`, shifting those between.
void MoveOrderEntry(std::vector<OrderEntry>& a, size_t from, size_t to) {
  const OrderEntry e = a[from];
  if (from > to) {
    for (size_t k = from; k > to; --k) a[k] = a[k - 1];
  } else {
    for (size_t k = from; k < to; ++k) a[k] = a[k + 1];
  }
  a[to] = e;
}

}  // namespace

void SplitCellForDepth(const CellRef& cell, int16_t cs, CellList& out) {
  if (!cell) return;
  CellList pieces;
  if (!SplitCellConvex(*cell, pieces)) {
    // The mark is set on the caller's own cell, which is shared with the output rather than
    // copied.
    cell->single = 1;
    out.push_back(cell);
    return;
  }
  std::vector<OrderEntry> order(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) order[i].piece = int32_t(i);
  bool ordered = false;
  double b = 1, c = 0;
  if (cs != 0) {
    // The inverse view matrix follows the display coordinate system, so that is switched for the
    // query and then put back.
    const int16_t saved = GetDisplayCS();
    SetDisplayCS(cs, false);
    TPt3d d{0, 0, -1};
    TransformNorm(d, *CurrentInverseViewMatrix());
    SetDisplayCS(saved, false);
    if (std::fabs(d.x) > kSame || std::fabs(d.y) > kSame) {
      TPt3d bc{d.x, d.y, 0};
      if (!bc.normalize(1.0, kTiny)) bc = TPt3d{1, 0, 0};
      b = bc.x;
      c = bc.y;
      ordered = true;
    }
  }
  if (ordered) {
    for (OrderEntry& e : order) {
      e.minU = e.minV = 3.4e38;
      e.maxU = e.maxV = -3.4e38;
      for (const CellVertex& v : pieces[size_t(e.piece)]->points) {
        // u runs across the view and w along it, larger w being farther from the viewer.
        const double u = c * v.x - b * v.y, w = b * v.x + c * v.y;
        e.minU = std::min(e.minU, u);
        e.maxU = std::max(e.maxU, u);
        e.minV = std::min(e.minV, w);
        e.maxV = std::max(e.maxV, w);
      }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const OrderEntry& x, const OrderEntry& y) { return x.maxV > y.maxV; });
    // A piece that a probe along the view meets behind another is painted before it, even when
    // the sort by the far edge put it later. The guard ends the passes should pieces interlock.
    size_t guard = order.size() * order.size() + 1;
    for (size_t l = 0; l < order.size(); ++l) {
      for (size_t h = l + 1; h < order.size(); ++h) {
        const OrderEntry& L = order[l];
        const OrderEntry& H = order[h];
        if (L.minV >= H.maxV) break;
        if (!(L.minU < H.maxU && H.minU < L.maxU)) continue;
        // The probe runs at the middle of the shared u range: u 0..10 and 6..20 give m = 8. It
        // starts at w = -5000 and ends at w = 5000, so the smaller hit parameter is the nearer
        // piece.
        const double m = (std::max(L.minU, H.minU) + std::min(L.maxU, H.maxU)) / 2;
        const TPt3d from{c * m - 5000 * b, -b * m - 5000 * c, 0};
        const TPt3d dir{10000 * b, 10000 * c, 0};
        double tl, th;
        if (guard > 0 && CellHitAlong(*pieces[size_t(L.piece)], from, dir, b, c, tl) &&
            CellHitAlong(*pieces[size_t(H.piece)], from, dir, b, c, th) && tl < th) {
          --guard;
          MoveOrderEntry(order, h, l);
          // The loop's increment makes this l + 1, so the piece just moved to l is compared with
          // all that follow.
          h = l;  // examine position l again from its next position
        }
      }
    }
  }
  for (const OrderEntry& e : order) out.push_back(pieces[size_t(e.piece)]);
}
