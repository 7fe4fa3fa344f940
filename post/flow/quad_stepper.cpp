#include "post/flow/quad_stepper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pathdata/elements/geom_arc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The direction of p seen from the centre, degrees in [0, 360).
double AngleOf(const TPt3d& p, const TPt3d& c) {
  double a = std::atan2(p.y - c.y, p.x - c.x) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  return a;
}

}  // namespace

std::vector<double> ArcQuadrantParams(const CFeature& arc) {
  std::vector<double> out;
  if (arc.type != kFeatCircle && arc.type != kFeatArcThread) return out;
  Geom::Arc3D geom;
  if (!arc.get_arc(geom)) return out;
  const double sweep = std::fabs(geom.angle());
  if (!(sweep > 0)) return out;
  const FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  const TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
  const bool ccw = c.direction == 1;
  const double from = AngleOf(arc.start(), centre);
  for (double q : {0.0, 90.0, 180.0, 270.0}) {
    // How far the arc turns from its start to the quadrant direction, in its own sense.
    double turn = ccw ? q - from : from - q;
    turn = std::fmod(turn, 360.0);
    if (turn < 0) turn += 360.0;
    // A quadrant point at the start is no point inside the arc, also for a full circle.
    if (turn < 1e-9 || turn > 360.0 - 1e-9) continue;
    const double t = turn / sweep;
    if (t > 0 && t < 1) out.push_back(t);
  }
  std::stable_sort(out.begin(), out.end());
  return out;
}

QuadStepper::QuadStepper(const CFeature& move, std::vector<double> quadrants, const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p), move_(move), quads_(std::move(quadrants)) {
  QuadStepper::reset();
}

void QuadStepper::set_end(size_t i) {
  if (i < quads_.size()) {
    end.value = quads_[i];
    SetFrameOrigin(end.frame, move_.point_at(end.value));
  } else {
    end.value = 1;
    SetFrameOrigin(end.frame, move_.end());
  }
  end_mach.valid = false;
}

void QuadStepper::reset() {
  FeatStepper::reset();
  start.value = 0;
  SetFrameOrigin(start.frame, move_.start());
  piece_ = 0;
  set_end(0);
}

QuadStepper* QuadStepper::next() {
  shift_end_to_start();
  if (at_end()) return this;
  ++piece_;
  set_end(piece_);
  return this;
}
