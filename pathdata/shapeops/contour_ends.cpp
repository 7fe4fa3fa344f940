#include "pathdata/shapeops/contour_ends.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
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

namespace {
// A vector leads away from an end when its unit component along the outward tangent exceeds
// this; two vectors are opposite when their unit cross product is within it and they point apart.
constexpr double kAwayTol = 5e-5;

bool UnitXY(const TPt3d& v, TPt3d& u) {
  const double len = std::hypot(v.x, v.y);
  if (len <= 1e-12) return false;
  u = TPt3d{v.x / len, v.y / len, 0};
  return true;
}

double Away(const TPt3d& u, const TPt3d& outward) { return u.x * outward.x + u.y * outward.y; }

// The unit normal on the material side of a path running along the unit tangent t: the left of
// the run when the tool is on its right (direction 1), the right when it is on its left (0); none
// for a tool on the path.
bool MaterialSide(const TPt3d& t, int32_t direction, TPt3d& m) {
  if (direction != 0 && direction != 1) return false;
  m = direction == 1 ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
  return true;
}

// Where run-outs may go: with stopAtAxis they stop on the spindle axis (y 0), and one stopped
// there must end clear of the contour along the axis, or the region closed through it would cut
// across the part.
struct RunOutLimits {
  bool stopAtAxis = false;
  double xmin = 0, xmax = 0;  // the contour's extent along the axis
};

// How far a run-out from `from` along the unit u may go: the full extension, or up to the spindle
// axis when it heads down across it from on or above it.
double RunOutLength(const TPt3d& from, const TPt3d& u, const RunOutLimits& lim) {
  double d = kPathEndExtension;
  if (lim.stopAtAxis && from.y >= 0 && u.y < 0) d = std::min(d, from.y / -u.y);
  return d;
}

// A run-out shorter than this is none: its end lies on the axis and it would run down across it.
constexpr double kShortestRunOut = 1e-6;

bool RunOutFits(const TPt3d& from, const TPt3d& u, const RunOutLimits& lim) {
  const double d = RunOutLength(from, u, lim);
  if (d < kShortestRunOut) return false;
  if (d >= kPathEndExtension) return true;
  const double x = from.x + d * u.x;
  return x < lim.xmin - kShortestRunOut || x > lim.xmax + kShortestRunOut;
}

// The extension for an end with the outward unit tangent `outward`: the candidate that leads away
// best, when any does; candidates that would stop on the axis at once, or under the contour, are
// passed over.
bool PickExtension(const TPt3d* cands, int n, const TPt3d& from, const TPt3d& outward,
                   const RunOutLimits& lim, TPt3d& chosen) {
  double best = kAwayTol;
  bool found = false;
  for (int k = 0; k < n; ++k) {
    const double a = Away(cands[k], outward);
    if (a <= best || !RunOutFits(from, cands[k], lim)) continue;
    best = a;
    chosen = cands[k];
    found = true;
  }
  return found;
}

bool OnSide(const TPt3d& v, const TPt3d& m) { return Away(v, m) > kAwayTol; }

// The run-out of one end along a tool's edges. The edges run into the nose (e1) and away from it
// (e2), so the insert's body lies between -e1 and e2. An edge will do when it leads away from the
// end and, with the nose at the end, no part of the body lies on the material side of the run-out:
// otherwise the material the run-out stands for is where the body must pass, and the tool is held
// off the contour's last stretch. Where the nose itself rides on that stretch (the body clear of
// it), the run-out must not turn towards the tool either, or it holds the nose off the end. With
// neither edge, the end runs straight on along its tangent, which never stands in the way.
// `travel` is the contour's direction of run at the end, `start` tells the ends apart.
bool PickEdgeRunOut(const TPt3d& e1, const TPt3d& e2, const TPt3d& from, const TPt3d& outward,
                    const TPt3d& travel, bool start, int32_t direction,
                    const RunOutLimits& lim, TPt3d& chosen) {
  TPt3d m{};
  if (!MaterialSide(travel, direction, m)) {
    const TPt3d edges[2] = {e1, e2};
    return PickExtension(edges, 2, from, outward, lim, chosen);
  }
  const TPt3d body[2] = {-e1, e2};
  const bool noseRides = !OnSide(body[0], m) && !OnSide(body[1], m);
  double best = kAwayTol;
  bool found = false;
  // A line along either edge, run out whichever way leads away.
  for (const TPt3d& e : {e1, e2, -e1, -e2}) {
    const double a = Away(e, outward);
    if (a <= best || !RunOutFits(from, e, lim)) continue;
    // The run-out line runs along -e into the start, along e out of the end.
    TPt3d mRun{};
    MaterialSide(start ? -e : e, direction, mRun);
    if (OnSide(body[0], mRun) || OnSide(body[1], mRun)) continue;
    if (noseRides && OnSide(-e, m)) continue;
    best = a;
    chosen = e;
    found = true;
  }
  return found || PickExtension(&outward, 1, from, outward, lim, chosen);
}

CFeature ExtensionLine(const TPt3d& from, const TPt3d& to) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(from);
  f.set_end(to);
  f.set_nibble(0, 1, false);
  return f;
}
}  // namespace

void ExtendPathEnds(const TPt3d& first, const TPt3d& second, const TPt3d*, int32_t direction,
                    CPath& input, CPath& output, bool stopAtAxis) {
  std::vector<CFeature> fs;
  {
    CFeature f;
    for (int32_t i = 0; i < input.count(); ++i)
      if (input.get(i, f)) fs.push_back(f);
  }
  int32_t a = -1, b = -1;
  for (int32_t i = 0; i < int32_t(fs.size()); ++i) {
    if (!IsPathMotionType(fs[size_t(i)].type)) continue;
    if (a < 0) a = i;
    b = i;
  }
  if (&input != &output) output.clear();
  if (a < 0) {
    if (&input != &output) input.copy_to(output);
    return;
  }

  const TPt3d start = fs[size_t(a)].start(), end = fs[size_t(b)].end();
  TPt3d tStart{}, tEnd{}, outStart{}, outEnd{};
  const bool haveStart = fs[size_t(a)].tangent_at(0.0, tStart) && UnitXY(-tStart, outStart);
  const bool haveEnd = fs[size_t(b)].tangent_at(1.0, tEnd) && UnitXY(tEnd, outEnd);

  TPt3d u1{}, u2{};
  const bool have1 = UnitXY(first, u1), have2 = UnitXY(second, u2);
  const bool opposite = have1 && have2 && std::fabs(u1.x * u2.y - u1.y * u2.x) <= kAwayTol &&
                        Away(u1, u2) < 0;
  RunOutLimits lim;
  lim.stopAtAxis = stopAtAxis;
  lim.xmin = lim.xmax = start.x;
  for (int32_t i = a; i <= b; ++i) {
    if (!IsPathMotionType(fs[size_t(i)].type)) continue;
    for (const TPt3d& p : {fs[size_t(i)].start(), fs[size_t(i)].end()}) {
      lim.xmin = std::min(lim.xmin, p.x);
      lim.xmax = std::max(lim.xmax, p.x);
    }
  }
  TPt3d startDir{}, endDir{};
  bool extendStart = false, extendEnd = false;
  if (have1 && have2 && !opposite) {
    extendStart = haveStart && PickEdgeRunOut(u1, u2, start, outStart, -outStart, true, direction,
                                              lim, startDir);
    extendEnd =
        haveEnd && PickEdgeRunOut(u1, u2, end, outEnd, outEnd, false, direction, lim, endDir);
  } else {
    extendStart = have1 && haveStart && PickExtension(&u1, 1, start, outStart, lim, startDir);
    extendEnd = have2 && haveEnd && PickExtension(&u2, 1, end, outEnd, lim, endDir);
  }

  CPath scratch;
  CPath* out = &output;
  if (&input == &output) {
    if (!scratch.open(2, -1)) return;
    out = &scratch;
  }
  if (extendStart) {
    const double d = RunOutLength(start, startDir, lim);
    TPt3d from{start.x + d * startDir.x, start.y + d * startDir.y, start.z};
    if (d < kPathEndExtension) from.y = 0;  // exactly on the axis
    out->append(ExtensionLine(from, start));
  }
  for (size_t i = 0; i < fs.size(); ++i) {
    out->append(fs[i]);
    if (extendEnd && int32_t(i) == b) {
      const double d = RunOutLength(end, endDir, lim);
      TPt3d to{end.x + d * endDir.x, end.y + d * endDir.y, end.z};
      if (d < kPathEndExtension) to.y = 0;
      out->append(ExtensionLine(end, to));
    }
  }
  if (out == &scratch) {
    output.clear();
    scratch.copy_to(output);
  }
}
