#pragma once
// The spline surface of a control net that the point-grid walks read: the net's grid descriptor
// with its merged knot records and weighted points made into a sheet of the modeller, so that
// the walks can evaluate and project on the same surface the net describes.
#include <cstdint>
#include <vector>

#include "geometry/bezier.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// The grid descriptor of a face's control net.
struct GridDescriptor {
  int16_t uDegree = 0, vDegree = 0;
  int32_t flags = 0;  // bit 0: rational
  int32_t uKnotCount = 0, vKnotCount = 0;  // distinct knots
  int32_t uPointCount = 0, vPointCount = 0;
  CBox3d box;  // of the net, in the frame of its points
};

// The net's point (i along u, j along v) in a net kept in the spline record's order (v fastest).
inline const Ctrl& GridNetPoint(const std::vector<Ctrl>& net, const GridDescriptor& d, int i, int j) {
  return net[size_t(i) * size_t(d.vPointCount) + size_t(j)];
}

// A sheet of one untrimmed face on the surface of the net (points in part units, in their own
// frame), its knots the records with every multiplicity (ends included), made as MakeSplineSheet
// makes sheets. 0 when the descriptor, records and net disagree (kBiErrBadArgument) or the
// modeller refuses the surface. The caller deletes the sheet.
CBiId SetupNetSurface(const GridDescriptor& d, const std::vector<Knot>& uKnots, const std::vector<Knot>& vKnots,
                      const std::vector<Ctrl>& net);
