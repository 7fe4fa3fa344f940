/*
 * Decides for each cell in a lathe render list whether it goes on whole or is replaced by its
 * view-split pieces, carrying the entry's placement to whatever comes out. KeepsWhole makes that
 * choice for both placed and plain lists, and one entry can become none, one or several. The list
 * versions fill a second list and swap it in, so entry order is kept. The remaining functions are
 * independent of that choice: they place cells, combine placements, and turn path features into
 * steps, boxes or a yes/no answer.
 */
#include "display/cutpart/placed_cells.h"

#include <algorithm>
#include <cmath>

#include "display/cutpart/cell_split.h"
#include "display/cutpart/render_switches.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathestock/swept_regions.h"

namespace {

double Coord(const TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Whether the cell may stay whole for this tool: steps 2 to 4 of the adjustment.
bool KeepsWhole(ProfileCell& cell, int32_t tool) {
  // Tested before the holder flag, so a cell carrying both flags stays whole.
  if (cell.flags & kCellKeepWhole) return true;
  if (cell.flags & kCellHolder) return false;
  const int32_t kind = GetLTlType(tool);
  if (!IsClipTools() || IsNonCuttingTool(tool) || GetShowHolders()) return false;
  return cell.IsConvex(kind == 12 || kind == 13);
}

}  // namespace

void AdjustPlacedCell(const PlacedCell& entry, int32_t tool, int16_t cs, PlacedCellList& out) {
  if (!entry.cell) return;
  if (KeepsWhole(*entry.cell, tool)) {
    out.push_back(entry);
    return;
  }
  ExpandPlacedCell(entry, cs, out);
}

void AdjustCellInto(const CellRef& cell, int32_t tool, int16_t cs, CellList& out) {
  if (!cell) return;
  if (KeepsWhole(*cell, tool)) {
    out.push_back(cell);
    return;
  }
  SplitCellForDepth(cell, cs, out);
}

void AdjustPlacedCells(PlacedCellList& list, int32_t tool, int16_t cs) {
  PlacedCellList next;
  // Results go to a separate list because appending to the one being walked would invalidate the
  // loop.
  for (const PlacedCell& e : list) AdjustPlacedCell(e, tool, cs, next);
  list.swap(next);
}

void AdjustCells(CellList& list, int32_t tool, int16_t cs) {
  CellList next;
  for (const CellRef& c : list) AdjustCellInto(c, tool, cs, next);
  list.swap(next);
}

PlacedCellList& ExpandPlacedCell(const PlacedCell& entry, int16_t cs, PlacedCellList& out) {
  CellList pieces;
  SplitCellForDepth(entry.cell, cs, pieces);
  for (const CellRef& p : pieces) out.push_back(PlacedCell{p, entry.placement});
  return out;
}

void PlaceCellCopies::operator()(const CellRef& cell) const {
  if (!cell || !out) return;
  // The copy is made first because other lists may share this cell; transforming it in place would
  // move it there too.
  auto copy = std::make_shared<ProfileCell>(*cell);
  TransformCell(*copy, extra);
  out->push_back(PlacedCell{copy, placement});
}

PlacedCell PlaceSharedCell::operator()(const CellRef& cell) const { return PlacedCell{cell, placement}; }

void PremultiplyPlacement(ScaledTransform& p, const trMatrix& m) {
  trMatrix r = m;
  ConcatMatrices(r, p.matrix);
  p.matrix = r;
}

void StaircasePath(CPath& in, CPath& out) {
  CPathReader reader(&in);
  CFeature f;
  const double unit = UnitTolerance() * 200;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (f.is_axis_parallel(0, xAccuracy) || f.is_axis_parallel(1, xAccuracy)) {
      out.append(f);
      continue;
    }
    // A feature 10 units long gives c = 10, so 9 pairs each covering a ninth of the way. The lower
    // bound of 2 keeps the divisor c - 1 from being zero, and clamping before the cast keeps a
    // huge ratio within int32_t.
    const int32_t c = int32_t(std::clamp(std::trunc(f.length() / unit), 2.0, 32.0));
    const TPt3d s = f.start(), e = f.end();
    const double sx = (e.x - s.x) / (c - 1), sy = (e.y - s.y) / (c - 1);
    TPt3d at{s.x, s.y, 0};
    CFeature step;
    step.set_type(kFeatLine);
    step.init_attributes();
    for (int32_t k = 0; k < c - 1; ++k) {
      const TPt3d mid{at.x + sx, at.y, 0};
      const TPt3d end{mid.x, mid.y + sy, 0};
      step.set_start(at);
      step.set_end(mid);
      out.append(step);
      step.set_start(mid);
      step.set_end(end);
      out.append(step);
      at = end;
    }
  }
}

void ShankBoxCollector::operator()(const CFeature& f) {
  // A feature that passes as parallel to both axes is skipped as well, and then leaves `last`
  // unchanged.
  if (f.is_axis_parallel(other, xAccuracy) || !f.is_axis_parallel(axis, xAccuracy)) return;
  const TPt3d s = f.start(), e = f.end();
  // With mid 0 and a start at 5, the box runs from -5 to 5 on the axis.
  const double a0 = Coord(s, axis), a1 = 2 * mid - a0;
  const double o0 = Coord(s, other);
  CBox3d box;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  lo[axis] = std::min(a0, a1);
  hi[axis] = std::max(a0, a1);
  lo[other] = std::min(last, o0);
  hi[other] = std::max(last, o0);
  box.min = TPt3d{lo[0], lo[1], lo[2]};
  box.max = TPt3d{hi[0], hi[1], hi[2]};
  if (out) out->push_back(box);
  last = Coord(e, other);
}

bool SpansAxisValue::operator()(const CFeature& f) const {
  const int other = axis == 0 ? 1 : 0;
  if (f.is_axis_parallel(other, xAccuracy) || !f.is_axis_parallel(axis, xAccuracy)) return false;
  // The half-open test counts a shared point once: with value 5, a feature from 0 to 5 fails and
  // the next, from 5 to 9, passes. A feature running downwards cannot pass.
  return Coord(f.start(), axis) <= value && Coord(f.end(), axis) > value;
}
