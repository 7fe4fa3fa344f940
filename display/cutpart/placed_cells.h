#pragma once
// Placed cells of the lathe render: whether a cell may be used whole or must be split into
// pieces for the current view, the function objects that place and transform cell lists, and
// three small helpers of the holder builder (staircase paths, shank boxes, the arc step
// restore lives with the switches).
#include <cstdint>
#include <vector>

#include "tools/profiles/profile_cells.h"

class CFeature;
class CPath;

// The adjustment of one entry: no cell gives nothing; a cell flagged keep-whole (4) goes as it
// is; a holder cell (1) is always split; any other cell stays whole only while clip tools are
// on, the tool cuts, holders are not shown and the cell is convex (thread inserts, kinds 12 and
// 13, judged by their tagged run); otherwise its view-split pieces go, each with the entry's
// placement.
void AdjustPlacedCell(const PlacedCell& entry, int32_t tool, int16_t cs, PlacedCellList& out);
void AdjustCellInto(const CellRef& cell, int32_t tool, int16_t cs, CellList& out);
// The adjustment of every entry in order; the list's contents are replaced by the result.
void AdjustPlacedCells(PlacedCellList& list, int32_t tool, int16_t cs);
void AdjustCells(CellList& list, int32_t tool, int16_t cs);
// One placed cell per piece of the entry's cell, with the entry's placement.
PlacedCellList& ExpandPlacedCell(const PlacedCell& entry, int16_t cs, PlacedCellList& out);

// Appends a deep copy of a cell with the placement, its points and normals moved by extra.
struct PlaceCellCopies {
  PlacedCellList* out = nullptr;
  ScaledTransform placement;
  trMatrix extra;
  void operator()(const CellRef& cell) const;
};
// A placed cell that shares the cell.
struct PlaceSharedCell {
  ScaledTransform placement;
  PlacedCell operator()(const CellRef& cell) const;
};
// The placement's matrix becomes m followed by it.
void PremultiplyPlacement(ScaledTransform& p, const trMatrix& m);

// Every feature parallel to x or y as it is; any other as c - 1 pairs of steps (x first, then y,
// z 0) ending at its end, c = trunc(length / (200 unit tolerances)) within 2..32.
void StaircasePath(CPath& in, CPath& out);

// Applied to the features of a shank outline: each feature along `axis` adds the box from its
// start to its start mirrored about mid on the axis, and from `last` to its start on the other
// axis; `last` then follows the feature's end. Other features are skipped.
struct ShankBoxCollector {
  int axis = 0;
  int other = 1;
  double mid = 0;
  double last = 0;
  std::vector<CBox3d>* out = nullptr;
  void operator()(const CFeature& f);
};
// True for a feature along `axis` that starts at or below value and ends above it.
struct SpansAxisValue {
  int axis = 0;
  double value = 0;
  bool operator()(const CFeature& f) const;
};
