/*
 * Computes the control net of a swept surface, one traced curve for each control point of the
 * sections. The driver registers the rails, works out one frame per section, turns each row of
 * matching control points into frame coordinates and hands them to the path trace. Mitred frames
 * depend on the corner table, so it is built before them, and a guard object frees the registered
 * state on every return.
 */
#include "solids/operations/sweep_driver.h"

#include <algorithm>
#include <cmath>

#include "pathdata/curves/curve_corner_round.h"
#include "pathdata/curves/curve_offset_fit.h"
#include "platform/resources.h"
#include "services/user_abort.h"

namespace {

bool Unit(TPt3d& v) { return v.normalize(1.0, 1e-15); }

TPt3d PointOf(const Ctrl& c) { return {c.x, c.y, c.z}; }

// A spline without knots is taken to run from 0 to 1.
double RailStart(const Geom::Spline& r) { return r.k_count() > 0 ? r.knot(0).value : 0; }
double RailEnd(const Geom::Spline& r) { return r.k_count() > 0 ? r.knot(r.k_count() - 1).value : 1; }

// Registered state released on every way out of the driver.
struct Registration {
  ~Registration() {
    FreePathCorners();
    SetSweepRails(nullptr);
  }
};

}  // namespace

bool SweepPrepareRail(Geom::Spline& rail, const SweepOptions& options) {
  rail.make_own();
  if (!rail.evaluable() || !rail.ToBezier()) return false;
  if (!options.mitreCorners) SmoothSplineCorners(rail);
  return rail.evaluable();
}

SweepFrame SweepSectionFrame(const SweepOptions& o, const Geom::Spline& rail, double t,
                             const TPt3d& pull, const Geom::Spline* rail2, double t2) {
  SweepFrame f;
  const double s = std::clamp(t, RailStart(rail), RailEnd(rail));
  TPt3d d[2];
  rail.derivs(s, 1, d);
  f.origin = d[0];
  TPt3d tan = d[1];
  if (!Unit(tan)) tan = {1, 0, 0};
  // With two rails x spans from rail to rail and z follows the travel: x = (1,0,0) and tangent
  // (0,1,0) give y = (0,0,1) and z = (0,1,0). Where the rails meet x has no length, and
  // SweepDriver refuses the frame.
  if (rail2 != nullptr && o.railsMode != 0) {
    f.x = rail2->eval(std::clamp(t2, RailStart(*rail2), RailEnd(*rail2))) - f.origin;
    Unit(f.x);
    f.y = Cross(f.x, tan);
    Unit(f.y);
    f.z = Cross(f.y, f.x);
    return f;
  }
  OffsetFrame(o.frameKind, tan, pull, f.x, f.y, f.z);
  // The side argument is 1 for a section before the rail's end and -1 at the end itself, where no
  // rail follows.
  if (o.mitreCorners) MitreCorner(s, s < RailEnd(rail) ? 1 : -1, f.x, f.z);
  return f;
}

bool SweepDriver(const SweepOptions& o, const Geom::Spline& rail, const Geom::Spline* rail2,
                 const std::vector<Geom::Spline>& sections, const double* params,
                 const TPt3d& pull, std::vector<Geom::Spline>& net) {
  net.clear();
  const int32_t n = int32_t(sections.size());
  if (n < 1 || n > kSweepMaxSections || !rail.evaluable()) return false;
  const int32_t count = sections[0].c_count();
  // One index u runs over the control points of all sections below, so their counts must be equal.
  for (const Geom::Spline& s : sections)
    if (s.c_count() != count || count < 1) return false;
  const bool twoRails = rail2 != nullptr && o.railsMode != 0;
  Registration registered;
  if (twoRails) {
    const Geom::Spline both[2] = {rail, *rail2};
    SetSweepRails(both);
  } else {
    SetSweepRails(nullptr);
  }
  if (o.mitreCorners) PathCornerAngles(rail);
  std::vector<SweepFrame> frames;
  for (int32_t k = 0; k < n; ++k)
    frames.push_back(SweepSectionFrame(o, rail, params[k], pull, twoRails ? rail2 : nullptr,
                                       params[kSweepMaxSections + k]));
  // A frame that has lost an axis (a levelled frame on a rail that runs along the pull
  // direction) would flatten its section into a surface with no inside: nothing is made.
  for (const SweepFrame& f : frames)
    if (f.x.length() < 0.5 || f.y.length() < 0.5 || f.z.length() < 0.5) return false;
  std::vector<TPt3d> local(static_cast<size_t>(n));
  net.resize(size_t(count));
  for (int32_t u = 0; u < count; ++u) {
    // Long nets keep the cursor turning and, in interrupt mode, can be stopped.
    if (u % 20 == 19) {
      SpinCursor(32);
      if (InterruptMode() != 0 && CheckUserAbort(0)) {
        net.clear();
        return false;
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      const SweepFrame& f = frames[size_t(k)];
      // Only the position goes into the frame; SweepBuildSurface brings in the section weights
      // later. With origin (10,0,0) and x = (0,1,0) the point (10,3,0) gets 3 as its first
      // coordinate.
      const TPt3d v = PointOf(sections[size_t(k)].ctrl(u)) - f.origin;
      local[size_t(k)] = {Dot(v, f.x), Dot(v, f.y), Dot(v, f.z)};
    }
    SweepAlongPath(o, n, rail, net[size_t(u)], pull, local.data(), params);
    if (net[size_t(u)].c_count() < 2) {
      net.clear();
      return false;
    }
  }
  return true;
}
