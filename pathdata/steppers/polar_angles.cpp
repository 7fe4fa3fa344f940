// Polar angles along toolpath elements.
#include "pathdata/steppers/polar_angles.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/rotary_wrap.h"

namespace {

// Follows the polar angle of a placed element from one parameter to another, and finds where an
// element meets the axis. PolarAngleAtEnd runs PolarAngleProfile, which takes breakpoints from
// AxisCrossingParams and asks PolarAngleNear at each for the turn closest to the angle before, so
// the breakpoints must come in travel order. FindAxisCrossing is a separate query on a flattened
// copy. Nothing is kept between calls.
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// A point or direction is off the axis when x² + y² > 0.004 tol².
bool OffAxis(const TPt3d& p) {
  const double tol = UnitTolerance();
  return p.x * p.x + p.y * p.y > 0.004 * tol * tol;
}

bool IsCurvedOrSpatial(int32_t type) {
  switch (type) {
    case 2: case 5: case 16: case 17: case 18: case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool InClosedInterval(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// A margin over half the width leaves a above b: 0.4 and 0.6 with margin 0.2 become 0.6 and 0.4.
// Callers must test for that, as FindAxisCrossing does.
double ShrinkInterval(double& a, double& b, double margin) {
  if (a > b) std::swap(a, b);
  a += margin;
  b -= margin;
  return a;
}

bool IsGreater(double a, double b) { return a > b; }

double Cross2d(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

void TransformFeature(CFeature& f, const trMatrix& m) { f.transform(m); }

double FeatureAxisDistance(const CFeature& f) {
  if (f.type == kFeatLine || f.type == kFeatRapid) {
    const TPt3d a = f.start(), b = f.end();
    const TPt3d d{b.x - a.x, b.y - a.y, 0};
    const double l = std::hypot(d.x, d.y);
    // Too short in XY to have a normal, so the start point's distance stands in and the division
    // below is avoided.
    if (l < 1e-15) return std::hypot(a.x, a.y);
    // The line equation n·p + c = 0 with unit normal n, at the origin: |c|.
    return std::fabs(Cross2d(d, TPt3d{-a.x, -a.y, 0})) / l;
  }
  if (f.type == kFeatCircle) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    return std::fabs(std::hypot(c.centre[0], c.centre[1]) - c.radius);
  }
  const double t = f.param(TPt3d{0, 0, 0});
  TPt3d p;
  if (!f.eval(t, &p, nullptr)) return 3.4e38;
  return std::hypot(p.x, p.y);
}

bool FindAxisCrossing(const CFeature& f, double ta, double tb, const trMatrix& m, double& t) {
  if (f.type != kFeatLine && f.type != kFeatRapid && f.type != kFeatCircle) return false;
  if (f.type == kFeatCircle && !MatrixPlanar(m)) return false;
  CFeature c(f);
  TransformFeature(c, m);
  c.set_coord(2, 0.0);
  const double eps = 0.02 * UnitTolerance();
  if (FeatureAxisDistance(c) > eps) return false;
  const double len = c.length();
  if (!(len >= 1e-15)) return false;
  double lo = ta, hi = tb;
  // eps is a length and the bounds are parameters, hence the division: eps 0.00002 on a length of
  // 2 trims 0.00001 from each end.
  ShrinkInterval(lo, hi, eps / len);
  if (lo > hi) return false;
  const double u = c.param(TPt3d{0, 0, 0});
  if (!InClosedInterval(u, lo, hi)) return false;
  t = u;
  return true;
}

bool PositionPolarAngle(const TPt3d& p, double& angle) {
  // Written even when the answer is false. The point (0, 5) gives -90.
  angle = -std::atan2(p.y, p.x) * kDeg;
  return OffAxis(p);
}

bool PolarAngleAt(const CFeature& f, double t, const trMatrix& m, bool forward, double& angle) {
  TPt3d p = f.point_at(t);
  TransformPos(p, m);
  if (PositionPolarAngle(p, angle)) return true;
  TPt3d tan;
  if (!f.tangent_at(t, tan)) return false;
  TransformNorm(tan, m);
  // Travel against the parameter leaves along the opposite direction, which shifts the angle by
  // half a turn.
  if (!forward) tan = tan * -1.0;
  return PositionPolarAngle(tan, angle);
}

double PolarAngleNear(const CFeature& f, double t, const trMatrix& m, bool forward, bool plus180, double reference) {
  double a = 0;
  if (!PolarAngleAt(f, t, m, forward, a)) a = reference;
  if (plus180) a += 180;
  // Whole turns are added or taken off: -170 near a reference of 350 becomes 190, which is 160
  // away rather than 520.
  return NormalizeAngleToRef(reference, a);
}

void AxisCrossingParams(const CFeature& f, double t0, double t1, const trMatrix& m, std::vector<double>& out) {
  out.assign({t0, t1});
  if (!IsCurvedOrSpatial(f.type)) return;
  CFeature c(f);
  TransformFeature(c, m);
  CBox3d box;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  if (c.bbox_3d(box)) {
    // The box keeps its maximum corner first.
    const double mins[2] = {box.min.x, box.min.y}, maxs[2] = {box.max.x, box.max.y};
    // Cutting at x = 0 and y = 0 keeps each piece within one quadrant, so its angle changes by at
    // most 90 and the nearest turn is the right one. A full counterclockwise turn from +X with
    // reference 0 then ends at -360, not 0.
    for (int axis = 0; axis < 2; ++axis) {
      if (!(mins[axis] < 0 && 0 < maxs[axis])) continue;
      std::vector<ParamPoint> hits;
      if (!c.plane_crossings(0.0, axis, hits)) continue;
      for (const ParamPoint& h : hits)
        if (h.t >= lo && h.t <= hi) out.push_back(h.t);
    }
  }
  std::sort(out.begin(), out.end());
  if (t0 > t1) std::reverse(out.begin(), out.end());
  // Of values within 1e-7 the first in travel order stays, so a curved element with t0 equal to t1
  // yields a single entry.
  std::vector<double> kept;
  for (double v : out)
    if (kept.empty() || std::fabs(v - kept.back()) > 1e-7) kept.push_back(v);
  out.swap(kept);
}

void PolarAngleProfile(const CFeature& f, double t0, double t1, const trMatrix& m, bool plus180, double reference,
                       std::vector<std::pair<double, double>>& out) {
  std::vector<double> params;
  AxisCrossingParams(f, t0, t1, m, params);
  out.clear();
  out.emplace_back(t0, reference);
  const double lo = std::min(t0, t1);
  for (size_t i = 1; i < params.size(); ++i) {
    const double t = params[i];
    const bool forward = std::fabs(t - lo) <= 1e-7;
    out.emplace_back(t, PolarAngleNear(f, t, m, forward, plus180, out.back().second));
  }
}

double PolarAngleAtEnd(const CFeature& f, double t0, double t1, const trMatrix& m, bool plus180, double reference) {
  std::vector<std::pair<double, double>> pairs;
  PolarAngleProfile(f, t0, t1, m, plus180, reference, pairs);
  // The profile always holds at least (t0, reference), so back() is valid.
  return pairs.back().second;
}
