#pragma once
// Round spheres of the test implementation parted by a plane: the pieces its shadow imprint and
// its plane cuts make. The plane lies at height h above the centre along the unit axis w
// (|h| < radius) and meets the sphere in one circle, the shape's only edge (closed, without a
// vertex, running counter-clockwise about w). The faces are chosen among the cap above the
// plane, the cap below it and the disc the circle bounds (looking along -w):
//   the imprint: both caps, h 0 (two hemispheres, a solid);
//   a closed piece of a cut: the cap above and the disc (a solid);
//   an open piece of a cut: the cap above alone, and the section sheet: the disc alone (sheets).
// A cap's (u, v) are longitude and latitude about w (x, y, w a right-handed frame), a disc's its
// coordinates along y and x, so that du x dv looks out of every face.
#include <memory>

#include "solids/bi/kernel.h"

namespace bi {

struct SphereCut {
  enum Face : int { kCapAbove = 0, kCapBelow = 1, kDisc = 2 };
  CBiPoint centre;
  double radius = 0;
  CBiVector x{1, 0, 0}, y{0, 1, 0}, w{0, 0, 1};  // orthonormal, right-handed
  double h = 0;
  std::vector<int> faces;  // of Face, in the shape's order
};

// Null for a cut that makes no face (no radius, a plane that misses, no or repeated faces, a
// frame that is not orthonormal and right-handed).
std::unique_ptr<Shape> MakeSphereCutShape(const SphereCut& c);
const SphereCut* SphereCutOf(const Shape& s);
// The pieces under a rigid motion with a uniform scale (null for any other map).
std::unique_ptr<Shape> TransformSphereCut(const Shape& s, const double (&m)[3][4]);
// The shape bytes: "TKS2", then the cut; Read gives null for bytes that are not such a cut.
std::unique_ptr<Shape> ReadSphereCut(const uint8_t* data, size_t len);

}  // namespace bi
