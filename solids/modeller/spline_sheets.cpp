// Spline sheets: surface definitions cleaned and handed to the modeller.
#include "solids/modeller/spline_sheets.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"

namespace {

double MultSum(const std::vector<Knot>& k, size_t from, size_t count) {
  double s = 0;
  for (size_t i = from; i < from + count; ++i) s += k[i].mult;
  return s;
}

// The full knot vector of one direction: the first value, every value by its multiplicity, the
// last value again.
std::vector<double> Expand(const std::vector<Knot>& k, size_t from, size_t count) {
  std::vector<double> out;
  if (count == 0) return out;
  out.push_back(k[from].value);
  for (size_t i = from; i < from + count; ++i)
    for (int m = 0; m < int(std::lround(k[i].mult)); ++m) out.push_back(k[i].value);
  out.push_back(k[from + count - 1].value);
  return out;
}

bool Coincide(const Ctrl& a, const Ctrl& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

}  // namespace

bool SplineSurfDef::Consistent() const {
  if (degreeU < 1 || degreeV < 1 || knotCountU < 2 || knotCountV < 2) return false;
  if (knots.size() != size_t(knotCountU) + knotCountV) return false;
  if (ctrl.size() != size_t(ctrlU) * ctrlV) return false;
  return std::lround(MultSum(knots, 0, knotCountU)) == long(ctrlU) + degreeU - 1 &&
         std::lround(MultSum(knots, knotCountU, knotCountV)) == long(ctrlV) + degreeV - 1;
}

void SplineSurfDef::CapKnotMultiplicity() {
  std::vector<bool> dropRow(ctrlV, false), dropCol(ctrlU, false);
  auto cap = [&](size_t from, size_t count, int degree, std::vector<bool>& drop) {
    double before = 0;
    for (size_t i = from; i < from + count; ++i) {
      const double m = knots[i].mult;
      if (m > degree) {
        const int e = int(std::lround(m)) - degree;
        const size_t s = size_t(std::lround(before));
        for (int d = 1; d <= e; ++d)
          if (s + size_t(d) < drop.size()) drop[s + size_t(d)] = true;
        knots[i].mult = degree;
      }
      before += m;
    }
  };
  cap(knotCountU, knotCountV, degreeV, dropRow);
  cap(0, knotCountU, degreeU, dropCol);
  std::vector<Ctrl> kept;
  uint32_t rows = 0, cols = 0;
  for (uint32_t i = 0; i < ctrlU; ++i) cols += dropCol[i] ? 0 : 1;
  for (uint32_t j = 0; j < ctrlV; ++j) {
    if (dropRow[j]) continue;
    ++rows;
    for (uint32_t i = 0; i < ctrlU; ++i)
      if (!dropCol[i]) kept.push_back(ctrl[i + size_t(j) * ctrlU]);
  }
  ctrl = std::move(kept);
  ctrlU = cols;
  ctrlV = rows;
}

bool SplineSurfDef::CheckCollapsed(double tol) const {
  if (ctrl.empty()) return true;
  bool rowsCollapse = true, colsCollapse = true;
  for (uint32_t j = 0; j < ctrlV && rowsCollapse; ++j)
    for (uint32_t i = 1; i < ctrlU; ++i)
      if (!Coincide(ctrl[i + size_t(j) * ctrlU], ctrl[size_t(j) * ctrlU], tol)) {
        rowsCollapse = false;
        break;
      }
  if (rowsCollapse) return true;
  for (uint32_t i = 0; i < ctrlU && colsCollapse; ++i)
    for (uint32_t j = 1; j < ctrlV; ++j)
      if (!Coincide(ctrl[i + size_t(j) * ctrlU], ctrl[i], tol)) {
        colsCollapse = false;
        break;
      }
  return colsCollapse;
}

CBiId MakeSplineSheet(SplineSurfDef& def, int loopCount, SBiSplineLoop2* loops, int trimOption) {
  if (!def.Consistent()) {
    BiErrorSet(kBiErrBadArgument);
    return CBiId{};
  }
  // 1e-8 modeller units, in part units.
  if (def.CheckCollapsed(1e-8 * PartUnitsPerModellerUnit())) {
    const int was = BiErrorSilent(1);
    BiErrorSet(kBiErrCollapsedSurface);
    BiErrorSilent(was);
    return CBiId{};
  }
  const std::vector<double> ku = Expand(def.knots, 0, def.knotCountU);
  const std::vector<double> kv = Expand(def.knots, def.knotCountU, def.knotCountV);
  const double f = ModellerToFactor();
  std::vector<SBiSplineControl> c(def.ctrl.size());
  for (size_t i = 0; i < c.size(); ++i)
    c[i] = {def.ctrl[i].x * f, def.ctrl[i].y * f, def.ctrl[i].z * f, def.ctrl[i].w};
  for (int strict : {1, 0}) {
    const CBiId id = BiSheetSurf(
        (def.flags & kSurfRational) != 0, (def.flags & kSurfPeriodicU) != 0,
        (def.flags & kSurfPeriodicV) != 0, def.degreeU, def.degreeV, int(ku.size()),
        int(kv.size()), int(def.ctrlU), int(def.ctrlV), ku.data(), kv.data(), c.data(), loopCount,
        loops, trimOption, strict);
    if (id) return id;
  }
  return CBiId{};
}

bool MakeSplinesCompatible(std::vector<Geom::Spline>& curves) {
  if (curves.empty()) return false;
  for (const Geom::Spline& s : curves)
    if (!s.valid() || s.k_count() < 2) return false;
  int degree = 0;
  for (const Geom::Spline& s : curves) degree = std::max(degree, s.degree());
  for (Geom::Spline& s : curves)
    if (s.degree() < degree && !s.elevate_degree(degree)) return false;
  const double w0 = curves[0].ctrl(0).w;
  const double a = curves[0].knot(0).value, b = curves[0].knot(curves[0].k_count() - 1).value;
  for (size_t n = 1; n < curves.size(); ++n) {
    Geom::Spline& s = curves[n];
    const double r = w0 / s.ctrl(0).w;
    if (std::fabs(r - 1) > 5e-5)
      for (int i = 0; i < s.c_count(); ++i) s.ctrl(i).w *= r;
    if (!s.remap_knots(a, b)) return false;
  }
  double c = 10000;
  for (const Geom::Spline& s : curves) c = std::min(c, s.param_accy(UnitTolerance()) * 0.1);
  // Every interior knot of any curve, merged within c of the range, goes into every curve.
  std::vector<double> all;
  for (const Geom::Spline& s : curves)
    for (int i = 1; i + 1 < s.k_count(); ++i) all.push_back(s.knot(i).value);
  std::sort(all.begin(), all.end());
  std::vector<double> merged;
  for (double v : all)
    if (merged.empty() || v - merged.back() > c * (b - a)) merged.push_back(v);
  for (Geom::Spline& s : curves) {
    for (double e : merged) {
      bool have = false;
      for (int i = 1; i + 1 < s.k_count(); ++i)
        if (std::fabs(s.knot(i).value - e) <= c * (b - a)) {
          s.knot(i).value = e;
          have = true;
        }
      if (!have) s.insert_knot((e - a) / (b - a), c);
    }
    if (!s.ToBezier()) return false;
  }
  for (const Geom::Spline& s : curves)
    if (s.k_count() != curves[0].k_count() || s.c_count() != curves[0].c_count()) return false;
  return true;
}

CBiId MakeRuledSheet(const Geom::Spline& first, const Geom::Spline& second, int loopCount,
                     SBiSplineLoop2* loops, int trimOption) {
  std::vector<Geom::Spline> pair = {first, second};
  for (Geom::Spline& s : pair) s.make_own();
  if (!MakeSplinesCompatible(pair)) return CBiId{};
  const Geom::Spline& a = pair[0];
  const Geom::Spline& b = pair[1];
  SplineSurfDef def;
  def.degreeU = int16_t(a.degree());
  def.degreeV = 1;
  def.knotCountU = uint32_t(a.k_count());
  def.knotCountV = 2;
  def.ctrlU = uint32_t(a.c_count());
  def.ctrlV = 2;
  if (a.rational() || b.rational()) def.flags |= kSurfRational;
  if (a.closed() && b.closed()) def.flags |= kSurfClosedU;
  if (a.periodic() && b.periodic()) def.flags |= kSurfPeriodicU;
  for (int i = 0; i < a.k_count(); ++i) def.knots.push_back(a.knot(i));
  def.knots.push_back({0, 1});
  def.knots.push_back({1, 1});
  for (int i = 0; i < a.c_count(); ++i) def.ctrl.push_back(a.ctrl(i));
  for (int i = 0; i < b.c_count(); ++i) def.ctrl.push_back(b.ctrl(i));
  return MakeSplineSheet(def, loopCount, loops, trimOption);
}
