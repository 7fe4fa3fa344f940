// Passes of the four-sided blend faces whose opposite edges are iso lines: the flow layout (edges
// 1 and 3 iso, passes along the iso family between them or across a divided family) and the cross
// layout (edges 0 and 2 iso). Orientation tests measure between surface points (metres).
#include <algorithm>
#include <climits>

#include "toolpaths/surfacepasses/blend_pass_ops.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

double Dist2(const CBiPoint& a, const CBiPoint& b) { return (a - b) % (a - b); }

// n + 1 values from the smaller to exactly the larger of a and b.
std::vector<double> Spread(double a, double b, int32_t n) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  std::vector<double> out;
  // With n = 0 only hi is produced and nothing is divided; a negative n gives an empty list. From
  // 0.9 and 0.1 with n = 4 the values are 0.1, 0.3, 0.5, 0.7 and 0.9.
  for (int32_t i = 0; i <= n; ++i) out.push_back(i == n ? hi : lo + i * (hi - lo) / n);
  return out;
}

// m evenly spaced values from lo to exactly hi (lo alone for one value).
void Rebuild(double lo, double hi, int32_t m, bool reverse, std::vector<double>& values) {
  values.clear();
  // The divisor is held at 1 or more so that a single value does not divide by zero. For lo = 0,
  // hi = 1 and m = 5 the spacing is 0.25.
  for (int32_t i = 0; i < m; ++i) values.push_back(i == m - 1 && m > 1 ? hi : lo + i * (hi - lo) / std::max(1, m - 1));
  if (reverse) std::reverse(values.begin(), values.end());
}

// The parameter (u or v) of every seed's surface point.
std::vector<double> SeedValues(const CBlendFace& face, const BlendPass& seeds, bool takeU) {
  std::vector<double> out;
  // The values stay in seed order and are not sorted, so the passes built from them follow the
  // seeds.
  for (const stBlendPassPoint& s : seeds) {
    double u = 0, v = 0;
    face.PointToParams(s.surfacePoint, &u, &v);
    out.push_back(takeU ? u : v);
  }
  return out;
}

void OrientPointsToLastPass(BlendPassList& passes, const BlendPass& lastPass) {
  if (lastPass.empty() || passes.empty() || passes.front().empty()) return;
  const CBiPoint P = lastPass.front().surfacePoint;
  // The first pass decides for the whole list; a tie changes nothing.
  if (Dist2(passes.front().front().surfacePoint, P) > Dist2(passes.front().back().surfacePoint, P))
    ReversePasses(passes, true, false);
}

// The v values of e's first and last parameter points and their mean (the u values with takeU).
bool EdgeSamples(const stBlendEdge& e, bool takeU, double out[3]) {
  if (e.uvPoints.empty()) return false;
  const stUV& a = e.uvPoints.front();
  const stUV& b = e.uvPoints.back();
  out[0] = takeU ? a.u : a.v;
  out[2] = takeU ? b.u : b.v;
  // The middle value is the mean of the two ends, not a point taken from the edge, so on a curved
  // edge it may lie off the edge.
  out[1] = (out[0] + out[2]) / 2;
  return true;
}

}  // namespace

void CBlendFace::MakeUIsoPasses(double t, double, const std::vector<double>& values, BlendPassList& out) const {
  const CBiFace f = Face();
  for (double u : values) {
    std::vector<stUV> c;
    CrossingsAtU(*this, u, outline.boundary, c);
    // A line that misses the outline, touches it once or crosses it more than twice has no single
    // span to follow and is dropped, so out can gain fewer passes than there are values.
    if (c.size() != 2) continue;
    int32_t k = 0;
    CBiPoint* points = nullptr;
    double* params = nullptr;
    f.OutputUIsoparamCurveVectors(trimId, u, c[0].v, c[1].v, t, &k, &points, &params);
    BlendPass pass;
    // There is no one-point fallback here: when the curve yields no points an empty pass is
    // appended, which is why users of these lists test the front pass for being empty.
    MakeUIsoPass(k, points, u, params, false, pass);
    out.push_back(std::move(pass));
    delete[] points;
    delete[] params;
  }
}

void CBlendFace::MakeVIsoPasses(double t, double, const std::vector<double>& values, BlendPassList& out) const {
  const CBiFace f = Face();
  for (double v : values) {
    std::vector<stUV> c;
    CrossingsAtV(*this, v, outline.boundary, c);
    // Same rule as for constant u: exactly two crossings, or the value yields no pass.
    if (c.size() != 2) continue;
    int32_t k = 0;
    CBiPoint* points = nullptr;
    double* params = nullptr;
    f.OutputVIsoparamCurveVectors(trimId, v, c[0].u, c[1].u, t, &k, &points, &params);
    BlendPass pass;
    MakeVIsoPass(k, points, v, params, false, pass);
    out.push_back(std::move(pass));
    delete[] points;
    delete[] params;
  }
}

void CBlendFace::SpreadUValues(double t, double, bool reverse, std::vector<double>& values) const {
  const auto& e = outline.edges;
  double samples[3];
  // Edge 2 is read below, so three edges are the least that will do. On failure values is left as
  // it came in.
  if (e.size() < 3 || !EdgeSamples(e[0], false, samples)) return;
  const double lo = std::min(e[0].uValue, e[2].uValue), hi = std::max(e[0].uValue, e[2].uValue);
  const CBiFace f = Face();
  for (double v : samples) {
    int32_t m = 0;
    CBiPoint* points = nullptr;
    double* params = nullptr;
    f.OutputVIsoparamCurveVectors(trimId, v, lo, hi, t, &m, &points, &params);
    // Only a longer curve replaces the list, so the densest of the three sets the count. Curves of
    // 4, 7 and 5 points rebuild it at 4 and at 7 and leave it at 7. A list that is not empty on
    // entry takes part in this comparison, so callers pass an empty one.
    if (size_t(m) > values.size()) Rebuild(lo, hi, m, reverse, values);
    delete[] points;
    delete[] params;
  }
}

void CBlendFace::SpreadVValues(double t, double, bool reverse, std::vector<double>& values, bool edges13) const {
  const auto& e = outline.edges;
  // The size test below uses the larger index b, which covers both edges of the chosen pair.
  const size_t a = edges13 ? 1 : 0, b = edges13 ? 3 : 2;
  double samples[3];
  if (e.size() <= b || !EdgeSamples(e[a], true, samples)) return;
  const double lo = std::min(e[a].vValue, e[b].vValue), hi = std::max(e[a].vValue, e[b].vValue);
  const CBiFace f = Face();
  for (double u : samples) {
    int32_t m = 0;
    CBiPoint* points = nullptr;
    double* params = nullptr;
    f.OutputUIsoparamCurveVectors(trimId, u, lo, hi, t, &m, &points, &params);
    if (size_t(m) > values.size()) Rebuild(lo, hi, m, reverse, values);
    delete[] points;
    delete[] params;
  }
}

void CBlendFace::MakeIsoPassesByCount(double t, double s, BlendPassList& out) const {
  const int32_t d = direction;
  std::vector<double> values;
  if (d == 0 || d == 1) {
    // An odd direction reverses the values, and so the order of the curves, while the points
    // within a curve keep their direction.
    SpreadVValues(t, s, d == 1, values, false);
    MakeVIsoPasses(t, s, values, out);
  } else if (d == 2 || d == 3) {
    SpreadUValues(t, s, d == 3, values);
    MakeUIsoPasses(t, s, values, out);
  }
}

void CBlendFace::MakeIsoPassesByStep(double t, double s, BlendPassList& out) const {
  const int32_t d = direction;
  std::vector<double> values;
  BlendPassList made;
  if (d == 0 || d == 1) {
    SpreadUValues(t, s, d == 1, values);
    MakeUIsoPasses(t, s, values, made);
    // The values were already reversed for this direction, which turned the order of the curves;
    // this turns the points within them as well.
    if (d == 1) ReversePasses(made, true, false);
  } else if (d == 2 || d == 3) {
    SpreadVValues(t, s, d == 3, values, true);
    MakeVIsoPasses(t, s, values, made);
    if (d == 3) ReversePasses(made, true, false);
  }
  out.splice(out.end(), made);
}

// ---- Flow layout --------------------------------------------------------------------------------

void CISOUVFLOWBlendFace::MakePassesByCount(double t, double, int32_t n, const BlendPass& seeds) {
  const auto& e = outline.edges;
  if (e.size() != 4) return;
  const int32_t d = direction;
  BlendPassList made;
  if (d == 0 || d == 1) {
    const std::vector<double> values =
        seeds.empty() ? Spread(e[1].uValue, e[3].uValue, n) : SeedValues(*this, seeds, true);
    MakeUIsoPasses(t, 0, values, made);
  } else if (d == 2 || d == 3) {
    const std::vector<double> values =
        seeds.empty() ? Spread(e[1].vValue, e[3].vValue, n) : SeedValues(*this, seeds, false);
    MakeVIsoPasses(t, 0, values, made);
  } else {
    return;
  }
  if (d == 1 || d == 3) ReversePasses(made, true, false);
  passes.splice(passes.end(), made);
}

void CISOUVFLOWBlendFace::MakePassesByStep(double t, double s, const BlendPass& lastPass) {
  // Rejecting a face without a direction here keeps PassCount from returning the INT32_MIN that
  // largest starts with.
  if (outline.edges.size() != 4 || direction < 0 || direction > 3) return;
  int32_t largest = INT32_MIN;
  const int32_t c = PassCount(s, 3, false, largest);
  BlendPassList family;
  MakeIsoPassesByStep(t, s, family);
  BlendPassList divided;
  DivideFlowLines(FlowFamilyDivision(c, nullptr, nullptr, &family), divided, true);
  if (!lastPass.empty() && !divided.empty() && !divided.front().empty()) {
    const CBiPoint P = divided.front().front().surfacePoint;
    // The curves are put in the opposite order instead of flipping points: after the transpose a
    // pass takes one point from each curve, so reversing the curves reverses the travel along
    // every pass. It therefore has to happen before TransposePasses.
    if (Dist2(lastPass.front().surfacePoint, P) > Dist2(lastPass.back().surfacePoint, P)) divided.reverse();
  }
  if (divided.empty()) return;
  BlendPassList made;
  TransposePasses(divided, made);
  passes.splice(passes.end(), made);
}

// ---- Cross layout -------------------------------------------------------------------------------

void CISOUVCROSSBlendFace::MakePassesByCount(double t, double s, int32_t n, const BlendPass& seeds) {
  if (direction < 0 || direction > 3) return;
  BlendPassList family;
  MakeIsoPassesByCount(t, s, family);
  // The seeds lie across the passes, along a curve of the family. If the first curve starts nearer
  // the last seed, the points of all curves are flipped, so that the first division point, and
  // with it the first pass, belongs to the first seed.
  if (!seeds.empty() && !family.empty() && !family.front().empty()) {
    const CBiPoint P = family.front().front().surfacePoint;
    if (Dist2(seeds.front().surfacePoint, P) > Dist2(seeds.back().surfacePoint, P)) ReversePasses(family, true, false);
  }
  std::vector<double> fractions;
  // Seeds also give the proportions at which the curves are divided. Without seeds the list stays
  // empty, though its address is still passed on.
  if (!seeds.empty()) FlowLineProportions(seeds, fractions);
  BlendPassList divided;
  // The same proportions are given for both ends of the family, so the seed spacing is not changed
  // from one end to the other.
  DivideFlowLines(FlowFamilyDivision(n, &fractions, &fractions, &family), divided, true);
  if (divided.empty()) return;
  BlendPassList made;
  TransposePasses(divided, made);
  passes.splice(passes.end(), made);
}

void CISOUVCROSSBlendFace::MakePassesByStep(double t, double s, const BlendPass& lastPass) {
  int32_t largest = INT32_MIN;
  const int32_t n = PassCount(s, 3, false, largest);
  const auto& e = outline.edges;
  const int32_t d = direction;
  BlendPassList made;
  // No transposing is needed in this mode, as the iso curves are the passes themselves. Without a
  // direction neither branch runs, so the INT32_MIN from PassCount is never used.
  if ((d == 0 || d == 1) && e.size() >= 3) {
    MakeVIsoPasses(t, 0, Spread(e[0].vValue, e[2].vValue, n), made);
    // Turns the order of the passes only; the direction of their points is settled by the last
    // call.
    if (d == 1) made.reverse();
  } else if ((d == 2 || d == 3) && e.size() >= 3) {
    MakeUIsoPasses(t, 0, Spread(e[0].uValue, e[2].uValue, n), made);
    if (d == 3) made.reverse();
  }
  passes.splice(passes.end(), made);
  // Runs after the reversal and the splice because it measures the pass at the front of the face's
  // whole list.
  OrientPointsToLastPass(passes, lastPass);
}
