/*
 * Lays flat rungs across a chain, the skeleton on which a band of passes is built. MakePencilRungs
 * merges the chain's collinear moves, steps along each feature with RungAt and hands the bends
 * between features to FanBetween, which turns the previous rung in small steps until it meets the
 * next. The points and rungs lists grow in step, one entry each per rung, through AddRung. The
 * variable prev carries the last rung from feature to feature and must be current before a turn is
 * measured.
 */
#include "toolpaths/solidsupport/pencil_rungs.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/reader_copy.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"

namespace {

constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<int32_t> kCrossPasses{3340};
constexpr OpInfoField<double> kPencilReach{3352};
// In radians. At a half-width of 10 such a turn moves a rung's end by 0.0005, too little for a
// fan.
constexpr double kNoTurn = 5e-5;
constexpr double kShort = 1e-10;

void Unit(double& x, double& y) {
  const double l = std::hypot(x, y);
  if (l > 1e-15) {
    x /= l;
    y /= l;
  }
}

void AddRung(const Rung& r, uint8_t tag, ChainPointList& points, PassChainList& rungs) {
  TaggedChainPoint p;
  p.x = r.centre.x;
  p.y = r.centre.y;
  p.z = r.centre.z;
  p.tag = tag;
  points.Add(p);
  rungs.AddRung(r.left, r.right);
}

// Turns prev onto next about centre over the signed angle theta, adding the rungs between at
// most a step (a) apart at their ends, finer fans at the fan spacing (s) inside each big step.
// With `closing` the last fan is made only when its arc exceeds s, and next ends it in every
// case; otherwise next ends it when a fan was made or the turn was large.
void FanBetween(double theta, double w, double a, double s, Rung& prev, const Rung& next, const TPt3d& centre,
                bool closing, ChainPointList& points, PassChainList& rungs) {
  // A is the arc that a rung's end travels. Example: theta 1.5, w 4, a 2 and s 0.5 give A = 6, so
  // B = 3 big steps of 0.5 rad, each with an arc of 2 and split into D = 4 parts of 0.125 rad.
  double A = std::fabs(theta) * w;
  double step = theta;
  bool big = false;
  if (A > a) {
    const int32_t B = int32_t(std::ceil(A / a));
    step = theta / B;
    const double A1 = std::fabs(step) * w;
    const int32_t D = A1 > s ? int32_t(std::ceil(A1 / s)) : 0;
    // One big step fewer than B is made here; the last is left to the code below, which ends
    // exactly on next and not on a rotated copy with rounding in it.
    for (int32_t b = 0; b < B - 1; ++b) {
      if (D > 1) FanRungs(D - 1, step / D, prev, centre, points, rungs);
      // FanRungs has already moved prev by D - 1 parts, so one part is left; without a finer fan
      // the whole step is turned at once.
      Rung turned = D > 1 ? RotateRung(step / D, prev, centre) : RotateRung(step, prev, centre);
      AddRung(turned, 1, points, rungs);
      prev = turned;
    }
    A = A1;
    big = true;
  }
  if (closing) {
    if (A > s) {
      const int32_t E = int32_t(std::ceil(A / s));
      FanRungs(E - 1, step / E, prev, centre, points, rungs);
    }
    // The first rung of a closed chain is added again here, so the band ends where it began.
    AddRung(next, 1, points, rungs);
    prev = next;
    return;
  }
  // A small turn adds nothing and leaves prev alone; the feature's own next rung follows. After
  // big steps next is added even if the remaining arc needs no fan, as E is then 1 and the fan has
  // 0 rungs.
  if (A > s || big) {
    const int32_t E = int32_t(std::ceil(A / s));
    FanRungs(E - 1, step / E, prev, centre, points, rungs);
    AddRung(next, 1, points, rungs);
    prev = next;
  }
}

}  // namespace

// The tangent is divided by its length in space, so a sloping feature gets a shorter rung: tangent
// (3, 0, 4) and w 10 reach 6 to either side. On a vertical feature both ends fall on the centre.
bool RungAt(const CFeature& f, double t, double w, Rung& out) {
  TPt3d c, T;
  if (!f.eval(t, &c, &T)) return false;
  double tx = T.x, ty = T.y;
  const double l = std::sqrt(T.x * T.x + T.y * T.y + T.z * T.z);
  if (l < 1e-15) return false;
  tx /= l;
  ty /= l;
  out.centre = c;
  out.left = {c.x - w * ty, c.y + w * tx, c.z};
  out.right = {c.x + w * ty, c.y - w * tx, c.z};
  return true;
}

double RungTurnAngle(const Rung& r1, const Rung& r2) {
  double ux = r1.right.x - r1.left.x, uy = r1.right.y - r1.left.y;
  double vx = r2.right.x - r2.left.x, vy = r2.right.y - r2.left.y;
  Unit(ux, uy);
  Unit(vx, vy);
  const double cross = ux * vy - uy * vx;
  // Rounding can lift the product just above 1, where asin gives no number. A turn of 120 degrees
  // has sine 0.866 and reads as 60.
  const double a = std::asin(std::min(1.0, std::fabs(cross)));
  return cross < 0 ? -a : a;
}

double RungTurnAngleFull(const Rung& r1, const Rung& r2) {
  double ux = r1.right.x - r1.left.x, uy = r1.right.y - r1.left.y;
  double vx = r2.right.x - r2.left.x, vy = r2.right.y - r2.left.y;
  Unit(ux, uy);
  Unit(vx, vy);
  // The dot product keeps the half circle apart: 120 degrees stays 120.
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

Rung RotateRung(double angle, const Rung& r, const TPt3d& c) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  auto turn = [&](const TPt3d& p) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return TPt3d{c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy, c.z};
  };
  return {turn(r.left), c, turn(r.right)};
}

void FanRungs(int32_t n, double step, Rung& r, const TPt3d& centre, ChainPointList& points, PassChainList& rungs) {
  for (int32_t i = 0; i < n; ++i) {
    r = RotateRung(step, r, centre);
    AddRung(r, 0, points, rungs);
  }
}

bool MakePencilRungs(CRandomReader& reader, const trOpInfo& info, const SurfaceParams& params, ChainPointList& points,
                     PassChainList& rungs) {
  const double w = info.get(kPencilReach) - params.cornerRadius;
  // Without cross passes a equals s, so the big steps leave no room for finer fans.
  const double a = info.get(kCrossPasses) == 1 ? info.get(kStepover) : params.passSpacing;
  const double s = params.passSpacing;
  reader.reset();
  // The step is a divisor below, hence the lower limit.
  if (reader.at_end() || a < 1e-10) return false;
  // Collinear moves merged first, so a straight run is one feature and its rungs evenly spaced.
  CPath chain;
  if (!chain.open(2, -1)) return false;
  {
    PathBuffer buffer(&chain, PathBufParams(0, 1, 1, PathTolerance(), 2.6e-7 * 180 / M_PI));
    CopyReaderToBuffer(reader, buffer);
    buffer.flush();
  }
  bool closed = false;
  if (chain.count() > 0) {
    CPathReader r(&chain, 0, chain.count() - 1);
    closed = r.is_closed(xAccuracy);
  }
  Rung prev, first;
  bool haveFirst = false;
  CFeature f;
  for (int32_t i = 0; i < chain.count(); ++i) {
    chain.get(i, f);
    if (!IsPathMotionType(f.type)) continue;
    const double u = f.length();
    // Features with next to no length are passed over, so prev keeps the direction of the last
    // real move.
    if (u < kShort) continue;
    // Rounded up, so the spacing never exceeds a by more than the small slack: length 10 with a =
    // 3 gives 4 steps of 2.5. The slack stops a feature just over one step from being split.
    const int32_t count = u < a + kShort ? 1 : int32_t(std::ceil(u / a));
    Rung r0;
    if (!RungAt(f, 0, w, r0)) continue;
    if (!haveFirst) {
      AddRung(r0, 1, points, rungs);
      first = r0;
      prev = r0;
      haveFirst = true;
    } else {
      // The full signed turn: a bend sharper than a right angle still gets its whole fan.
      const double theta = RungTurnAngleFull(prev, r0);
      if (std::fabs(theta) > kNoTurn) FanBetween(theta, w, a, s, prev, r0, r0.centre, false, points, rungs);
    }
    // Starts at 1 because the rung at the feature's start is the opening rung, the end of the
    // feature before, or the end of a fan.
    for (int32_t j = 1; j <= count; ++j) {
      Rung rj;
      if (!RungAt(f, double(j) / count, w, rj)) continue;
      AddRung(rj, 1, points, rungs);
      prev = rj;
    }
  }
  // Skipped when the chain closes without a bend, since the last rung then already lies on the
  // first.
  if (closed && haveFirst) {
    const double theta = RungTurnAngleFull(prev, first);
    if (std::fabs(theta) > kNoTurn) FanBetween(theta, w, a, s, prev, first, prev.centre, true, points, rungs);
  }
  chain.close();
  return true;
}
