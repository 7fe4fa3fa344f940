#include "pathdata/shapeops/contour_ends.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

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

bool OnSide(const TPt3d& v, const TPt3d& m) { return Away(v, m) > kAwayTol; }

// One end of the path as its run-out sees it.
struct PathEnd {
  TPt3d at;        // the end point
  TPt3d outward;   // the unit tangent leading away from the path there
  TPt3d travel;    // the path's direction of run there
  bool start;      // the path's start, else its end
  int32_t direction;
  const RunOutLimits* lim;
  const TPt3d* closing;  // the unit direction of the region's closing line, or null
};

// Whether the closing line, drawn from the far end of a run-out along v towards the approach
// side, comes back past the end on the material side of the path (m: the unit normal on that
// side): it crosses the path's end line behind the end, or runs back alongside the path without
// crossing it, on the material side or over the run-out and the path themselves. The run-out's
// length does not matter: the crossing moves out along the end line with the far end.
bool ClosesRoundTheMaterial(const TPt3d& v, const PathEnd& e, const TPt3d& m) {
  if (!e.closing) return false;
  const TPt3d& a = *e.closing;
  const TPt3d& t = e.outward;
  const double ta = Cross(t, a).z;
  if (std::fabs(ta) > kAwayTol) {
    // The far end is v (times the length); the closing v + la meets the end line st.
    const double s = Cross(v, a).z / ta, l = Cross(v, t).z / ta;
    if (l > 0) return s < 0;
    return OnSide(v, m) && Away(a, t) < 0;
  }
  // Along the path's end: back over the run-out and the path when v runs straight on.
  return !OnSide(v, -m) && Away(a, t) < 0;
}

// The run-out of one end. `given` are the caller's vectors for it: a tool's two edges (`edges`),
// running into its nose (given[0]) and away from it (given[1]), so that the insert's body lies
// between -given[0] and given[1]; otherwise the one vector meant for this end.
//
// Along a tool's edges, with the tool on a side of the path, an end takes the line along either
// edge, either way, that leads away from it best and passes two tests. It must keep out of the
// tool's way: with the nose at the end, no part of the body may lie on the material side of the
// run-out (the material it stands for is where the body must pass, and the tool would be held off
// the contour's last stretch), and where the nose itself rides on that stretch (the body clear of
// it) it may not turn towards the tool, or it holds the nose off the end. And the region's closing
// drawn from its far end must not come back round the material. When no edge line passes, the end
// runs straight on along its tangent, which never stands in the tool's way. Every run-out must
// also fit the limits (stop on the spindle axis clear of the contour).
//
// When a run-out that leads away and fits is refused only because the region would close round
// the material, and nothing else will do, the end runs off to the tool's side: along a tool's
// edges straight on first and then turned off to the tool's side (`then`), far beyond any stock,
// so that the nose still follows the last stretch to its end; otherwise, or when that does not
// fit, straight off the path to the tool's side. The closing then passes over the tool's side,
// and the run-out spreads away from the other end's (two run-outs along one edge would leave a
// channel only as wide as the path between them).
bool PickRunOut(const TPt3d* given, int n, bool edges, const PathEnd& e, TPt3d& chosen,
                TPt3d& then) {
  then = TPt3d{0, 0, 0};
  TPt3d m{};
  const bool sided = MaterialSide(e.travel, e.direction, m);
  const bool alongEdges = edges && sided;
  TPt3d cands[4];
  int count = 0;
  if (alongEdges) {
    for (const TPt3d& c : {given[0], given[1], -given[0], -given[1]}) cands[count++] = c;
  } else {
    for (int k = 0; k < n && k < 4; ++k) cands[count++] = given[k];
  }
  TPt3d body[2]{};
  if (alongEdges) body[0] = -given[0], body[1] = given[1];
  const bool noseRides = alongEdges && !OnSide(body[0], m) && !OnSide(body[1], m);
  const auto inToolsWay = [&](const TPt3d& c) {
    if (!alongEdges) return false;
    // The run-out line runs along -c into the start, along c out of the end.
    TPt3d mRun{};
    MaterialSide(e.start ? -c : c, e.direction, mRun);
    return OnSide(body[0], mRun) || OnSide(body[1], mRun) || (noseRides && OnSide(-c, m));
  };
  bool refused = false;
  const auto clear = [&](const TPt3d& c) {
    if (!RunOutFits(e.at, c, *e.lim)) return false;
    if (sided && ClosesRoundTheMaterial(c, e, m)) {
      refused = true;
      return false;
    }
    return true;
  };

  double best = kAwayTol;
  bool found = false;
  for (int k = 0; k < count; ++k) {
    const double a = Away(cands[k], e.outward);
    if (a <= best || inToolsWay(cands[k]) || !clear(cands[k])) continue;
    best = a;
    chosen = cands[k];
    found = true;
  }
  if (!found && alongEdges && clear(e.outward)) {
    chosen = e.outward;
    found = true;
  }
  if (found || !refused || !sided) return found;
  const TPt3d toolSide = -m;
  if (alongEdges && RunOutLength(e.at, e.outward, *e.lim) >= kPathEndExtension) {
    // The closing is drawn from the second line's far end, off the tangent on the tool's side.
    const TPt3d knee{e.at.x + kPathEndExtension * e.outward.x,
                     e.at.y + kPathEndExtension * e.outward.y, e.at.z};
    const TPt3d both{e.outward.x + toolSide.x, e.outward.y + toolSide.y, 0};
    if (RunOutFits(knee, toolSide, *e.lim) && !ClosesRoundTheMaterial(both, e, m)) {
      chosen = e.outward;
      then = toolSide;
      return true;
    }
  }
  if (!clear(toolSide)) return false;
  chosen = toolSide;
  return true;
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
                    CPath& input, CPath& output, bool stopAtAxis, const TPt3d* closing) {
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
  TPt3d closingDir{};
  const TPt3d* closes = closing && UnitXY(*closing, closingDir) ? &closingDir : nullptr;
  const PathEnd startEnd{start, outStart, -outStart, true, direction, &lim, closes};
  const PathEnd endEnd{end, outEnd, outEnd, false, direction, &lim, closes};
  TPt3d startDir{}, endDir{}, startThen{}, endThen{};
  bool extendStart = false, extendEnd = false;
  if (have1 && have2 && !opposite) {
    const TPt3d edges[2] = {u1, u2};
    extendStart = haveStart && PickRunOut(edges, 2, true, startEnd, startDir, startThen);
    extendEnd = haveEnd && PickRunOut(edges, 2, true, endEnd, endDir, endThen);
  } else {
    extendStart = have1 && haveStart && PickRunOut(&u1, 1, false, startEnd, startDir, startThen);
    extendEnd = have2 && haveEnd && PickRunOut(&u2, 1, false, endEnd, endDir, endThen);
  }

  CPath scratch;
  CPath* out = &output;
  if (&input == &output) {
    if (!scratch.open(2, -1)) return;
    out = &scratch;
  }
  // The far end of a run-out from p along the unit u, stopped on the axis where the limits say.
  const auto farEnd = [&](const TPt3d& p, const TPt3d& u) {
    const double d = RunOutLength(p, u, lim);
    TPt3d q{p.x + d * u.x, p.y + d * u.y, p.z};
    if (d < kPathEndExtension) q.y = 0;  // exactly on the axis
    return q;
  };
  const auto turns = [](const TPt3d& v) { return v.x != 0 || v.y != 0; };
  if (extendStart) {
    const TPt3d knee = farEnd(start, startDir);
    if (turns(startThen)) out->append(ExtensionLine(farEnd(knee, startThen), knee));
    out->append(ExtensionLine(knee, start));
  }
  for (size_t i = 0; i < fs.size(); ++i) {
    out->append(fs[i]);
    if (extendEnd && int32_t(i) == b) {
      const TPt3d knee = farEnd(end, endDir);
      out->append(ExtensionLine(end, knee));
      if (turns(endThen)) out->append(ExtensionLine(knee, farEnd(knee, endThen)));
    }
  }
  if (out == &scratch) {
    output.clear();
    scratch.copy_to(output);
  }
}
