#include "pathdata/shapeops/contour_ends.h"

#include <cmath>

#include "pathdata/store/stored_path.h"

namespace {
constexpr double kAxisSnap = 5e-5;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

TPt3d RotateVectorXY(const TPt3d& v, double degrees, bool snap) {
  if (snap && (std::fabs(v.x) <= kAxisSnap || std::fabs(v.y) <= kAxisSnap)) return v;
  const double a = degrees * kPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  TPt3d r{v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  if (snap) {
    if (std::fabs(r.x) <= kAxisSnap) r.x = 0;
    if (std::fabs(r.y) <= kAxisSnap) r.y = 0;
  }
  return r;
}

void ExtendPathEnds(const TPt3d&, const TPt3d&, const TPt3d*, int32_t, CPath& input,
                    CPath& output) {
  // The end extension of the contour writers is not built yet (docs/pending.md): the path keeps
  // its ends.
  if (&input == &output) return;
  input.copy_to(output);
}

void ConditionContourPath(const trOpInfo&, int32_t, CPath&) {
  // The record's contour reader is not built yet (docs/pending.md): the path is left as it is.
}
