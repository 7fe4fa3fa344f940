#include "pathdata/shapeops/contour_ends.h"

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

// The extension for an end with the outward unit tangent `outward`: the candidate that leads away
// best, when any does.
bool PickExtension(const TPt3d* cands, int n, const TPt3d& outward, TPt3d& chosen) {
  double best = kAwayTol;
  bool found = false;
  for (int k = 0; k < n; ++k) {
    const double a = Away(cands[k], outward);
    if (a > best) {
      best = a;
      chosen = cands[k];
      found = true;
    }
  }
  return found;
}

double CrossXY(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

// What the region closing needs of an end's run-out: the end's outward unit tangent, the unit
// normal towards the tool's side there, and the unit direction of the closing line.
struct EndFrame {
  TPt3d outward;
  TPt3d toolSide;
  const TPt3d* closing;  // null: no closing to keep clear of
};

// Whether the closing line, drawn from the far end of a run-out along v towards the approach
// side, comes back past the end on the material side: it crosses the path's end line behind the
// end, or runs back alongside the path without crossing it, on the material side.
bool ClosesRoundTheMaterial(const TPt3d& v, const EndFrame& e) {
  if (!e.closing) return false;
  const TPt3d& a = *e.closing;
  const TPt3d& t = e.outward;
  const double ta = CrossXY(t, a);
  if (std::fabs(ta) > kAwayTol) {
    // The far end is v (times the length); the closing v + la meets the end line st.
    const double s = CrossXY(v, a) / ta, l = CrossXY(v, t) / ta;
    if (l > 0) return s < 0;
  }
  return Away(v, e.toolSide) < 0 && Away(a, t) < 0;
}

// The extension for an end: the candidate that leads away best and does not close the region
// round the material. When one that leads away would, the end runs out straight off the path
// towards the tool's side instead: the closing then passes over the tool's side, and the run-out
// spreads away from the other end's (two run-outs along one edge would leave a channel only as
// wide as the path between them).
bool PickClearExtension(const TPt3d* cands, int n, const EndFrame& e, TPt3d& chosen) {
  TPt3d usable[2];
  int m = 0;
  bool rejected = false;
  for (int k = 0; k < n && m < 2; ++k) {
    if (Away(cands[k], e.outward) > kAwayTol && ClosesRoundTheMaterial(cands[k], e)) rejected = true;
    else usable[m++] = cands[k];
  }
  if (PickExtension(usable, m, e.outward, chosen)) return true;
  if (!rejected || ClosesRoundTheMaterial(e.toolSide, e)) return false;
  chosen = e.toolSide;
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
                    CPath& input, CPath& output, const TPt3d* closing) {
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
  // The tool's side at each end: the travel direction turned a quarter towards it.
  TPt3d closingDir{};
  const bool sided = direction == 0 || direction == 1;
  const bool closes = sided && closing && UnitXY(*closing, closingDir);
  const auto toolSide = [&](const TPt3d& travel) {
    return direction == 1 ? TPt3d{travel.y, -travel.x, 0} : TPt3d{-travel.y, travel.x, 0};
  };
  const EndFrame startFrame{outStart, toolSide(TPt3d{-outStart.x, -outStart.y, 0}),
                            closes ? &closingDir : nullptr};
  const EndFrame endFrame{outEnd, toolSide(outEnd), closes ? &closingDir : nullptr};
  TPt3d startDir{}, endDir{};
  bool extendStart = false, extendEnd = false;
  if (have1 && have2 && !opposite) {
    const TPt3d wedge[2] = {u1, u2};
    extendStart = haveStart && PickClearExtension(wedge, 2, startFrame, startDir);
    extendEnd = haveEnd && PickClearExtension(wedge, 2, endFrame, endDir);
  } else {
    extendStart = have1 && haveStart && PickClearExtension(&u1, 1, startFrame, startDir);
    extendEnd = have2 && haveEnd && PickClearExtension(&u2, 1, endFrame, endDir);
  }

  CPath scratch;
  CPath* out = &output;
  if (&input == &output) {
    if (!scratch.open(2, -1)) return;
    out = &scratch;
  }
  const double d = kPathEndExtension;
  if (extendStart)
    out->append(ExtensionLine(TPt3d{start.x + d * startDir.x, start.y + d * startDir.y, start.z},
                              start));
  for (size_t i = 0; i < fs.size(); ++i) {
    out->append(fs[i]);
    if (extendEnd && int32_t(i) == b)
      out->append(ExtensionLine(end, TPt3d{end.x + d * endDir.x, end.y + d * endDir.y, end.z}));
  }
  if (out == &scratch) {
    output.clear();
    scratch.copy_to(output);
  }
}
