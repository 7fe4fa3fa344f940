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

void ExtendPathEnds(const TPt3d& first, const TPt3d& second, const TPt3d*, int32_t, CPath& input,
                    CPath& output) {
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
  TPt3d startDir{}, endDir{};
  bool extendStart = false, extendEnd = false;
  if (have1 && have2 && !opposite) {
    const TPt3d wedge[2] = {u1, u2};
    extendStart = haveStart && PickExtension(wedge, 2, outStart, startDir);
    extendEnd = haveEnd && PickExtension(wedge, 2, outEnd, endDir);
  } else {
    extendStart = have1 && haveStart && PickExtension(&u1, 1, outStart, startDir);
    extendEnd = have2 && haveEnd && PickExtension(&u2, 1, outEnd, endDir);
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
