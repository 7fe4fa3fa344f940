#pragma once
// Grid regions: a polygon set as a value with a cached box in real coordinates, combined with
// |=, -= and &= (the box tests skip the polygon work where they can), built from facet rings and
// written back as path regions. Points move between real coordinates and the grid through one
// program-wide grid.
#include <cstdint>

#include "tools/polygons/poly3d.h"
#include "tools/polygons/poly_set.h"

class CPathRgn;

// The program-wide grid for the box of the work: the box widened by 0.01 on every side, its
// extent spread over the grid's 0xFFFFF steps.
void SetPolyGridBox(double minX, double minY, double maxX, double maxY);
PolyGridPoint PointToGrid(double x, double y);
void GridToPoint(PolyGridPoint g, double* x, double* y);

struct PolyRegionBox {
  double maxX, maxY, minX, minY;
};

class PolyRegion {
 public:
  PolyRegion();
  PolyRegion(const PolyRegion& other);
  PolyRegion& operator=(const PolyRegion& other);
  ~PolyRegion();

  bool IsEmpty() const { return *set_ == nullptr; }
  void Clear();
  void UpdateBox();
  bool BoxValid() const { return boxValid_ != 0; }
  const PolyRegionBox& Box() const { return box_; }
  PolySet Set() const { return *set_; }

  PolyRegion& operator|=(PolyRegion& other);
  PolyRegion& operator-=(PolyRegion& other);
  PolyRegion& operator&=(PolyRegion& other);

  // False, and the region empty, for an empty or degenerate ring or one that leaves the grid.
  bool SetFromPoly3D(const CPoly3D& ring);
  // The region's contours as closed shapes of LINE elements at z = 0; false when empty.
  bool WriteRegion(CPathRgn& writer, bool flag) const;

  // How many times the booleans ran (the box tests skip them where they can).
  static uint64_t BooleanRuns();

 private:
  void ReplaceBy(PolyRegion& other, int op);

  PolySet* set_;  // owned cell
  uint8_t boxValid_;
  PolyRegionBox box_;
};

void WriteContour(const PolyContour* contour, CPathRgn& writer, bool flag);
// A new path region holding the region; false when the region is empty.
bool RegionToPathRgn(const PolyRegion& region, bool flag, CPathRgn& out);
