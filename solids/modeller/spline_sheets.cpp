// Spline sheets: surface definitions cleaned and handed to the modeller.
#include "solids/modeller/spline_sheets.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

// One deadline for every long loop here, so the busy cursor turns at a steady rate.
uint32_t gNextSpin = 0;
// TickCount runs at about 60 ticks a second, so the cursor is turned at most about three times a
// second however short the loop steps are.
void Spin() {
  const uint32_t now = TickCount();
  if (now >= gNextSpin) {
    SpinCursor(32);
    gNextSpin = now + 20;
  }
}

// Both directions share one knot list, u first, so u is the range from 0 and v the range from
// knotCountU.
double MultSum(const std::vector<Knot>& k, size_t from, size_t count) {
  double s = 0;
  for (size_t i = from; i < from + count; ++i) s += k[i].mult;
  return s;
}

// The full knot vector of one direction: the first value, every value by its multiplicity, the
// last value again.
std::vector<double> Expand(const std::vector<Knot>& k, size_t from, size_t count) {
  // Knots 0 and 1 of multiplicity 3 expand to 0 0 0 0 1 1 1 1, the 8 values that 4 points of
  // degree 3 need (points + degree + 1). The extra value at each end makes up for the one the
  // definition leaves out.
  std::vector<double> out;
  if (count == 0) return out;
  out.push_back(k[from].value);
  for (size_t i = from; i < from + count; ++i)
    for (int m = 0; m < int(std::lround(k[i].mult)); ++m) out.push_back(k[i].value);
  out.push_back(k[from + count - 1].value);
  return out;
}

// Compares axis by axis, so the tolerance is half the width of a box and not a distance; weights
// are not looked at.
bool Coincide(const Ctrl& a, const Ctrl& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// An owning curve over copies of the given knots and points.
Geom::Spline MakeCurve(int degree, bool rational, const Knot* k, size_t nk, const Ctrl* c,
                       size_t nc) {
  // The sizes are set before the copy because knots() and ctrls() are the curve's own storage.
  // Callers then convert the curve without touching the definition it came from.
  Geom::Spline s;
  s.set_degree(degree);
  s.set_rational(rational);
  s.resize_knots(int32_t(nk));
  s.resize_ctrl(int32_t(nc));
  std::copy(k, k + nk, s.knots());
  std::copy(c, c + nc, s.ctrls());
  s.calc_bbox();
  return s;
}

Ctrl CtrlOf(const TPt3d& p, double w) { return {p.x, p.y, p.z, w}; }
TPt3d PtOf(const Ctrl& c) { return {c.x, c.y, c.z}; }

// Every interior knot of one direction has the direction's degree as multiplicity, and the ends
// too (Bezier form in this knot convention).
bool BezierDirection(const std::vector<Knot>& k, size_t from, size_t count, int degree) {
  // With this form a direction of n knots has degree * (n - 1) + 1 points, and span s uses points
  // s * degree to (s + 1) * degree. Degree 3 with 3 knots gives 7 points, with spans 0 to 3 and 3
  // to 6 sharing point 3.
  for (size_t i = from; i < from + count; ++i)
    if (std::lround(k[i].mult) != degree) return false;
  return true;
}

// Sides (SnapCollapsedSides' mask) whose every parallel line of the net fits in a box tol wide:
// rows 4 | 8 when every row does, columns 1 | 2 when every column does.
uint32_t NarrowSides(const SBiSplineControl* c, uint32_t ctrlU, uint32_t ctrlV, double tol) {
  if (c == nullptr || ctrlU == 0 || ctrlV == 0) return 0;
  // A row starts at j * ctrlU and steps by 1, a column starts at i and steps by ctrlU; one line
  // wider than tol ends the scan of its direction.
  auto fits = [&](size_t start, size_t step, uint32_t n) {
    double lo[3] = {c[start].x, c[start].y, c[start].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (uint32_t k = 0; k < n; ++k) {
      const SBiSplineControl& p = c[start + k * step];
      const double v[3] = {p.x, p.y, p.z};
      for (int d = 0; d < 3; ++d) lo[d] = std::min(lo[d], v[d]), hi[d] = std::max(hi[d], v[d]);
    }
    return hi[0] - lo[0] <= tol && hi[1] - lo[1] <= tol && hi[2] - lo[2] <= tol;
  };
  bool rows = true, cols = true;
  for (uint32_t j = 0; j < ctrlV && rows; ++j) rows = fits(size_t(j) * ctrlU, 1, ctrlU);
  for (uint32_t i = 0; i < ctrlU && cols; ++i) cols = fits(i, ctrlU, ctrlV);
  return (rows ? 12u : 0u) | (cols ? 3u : 0u);
}

}  // namespace

bool SplineSurfDef::Consistent() const {
  if (degreeU < 1 || degreeV < 1 || knotCountU < 2 || knotCountV < 2) return false;
  // The size tests come first because MultSum indexes the list without checking. For degree 3 and
  // 7 points the multiplicities must add up to 7 + 3 - 1 = 9, for example 3, 3, 3.
  if (knots.size() != size_t(knotCountU) + knotCountV) return false;
  if (ctrl.size() != size_t(ctrlU) * ctrlV) return false;
  return std::lround(MultSum(knots, 0, knotCountU)) == long(ctrlU) + degreeU - 1 &&
         std::lround(MultSum(knots, knotCountU, knotCountV)) == long(ctrlV) + degreeV - 1;
}

// Lowers multiplicities above the degree and removes as many points, so the sums that Consistent
// tests still fit. With degree 3 and multiplicities 3, 4, 3 there are 8 points; the middle knot
// has 3 before it and an excess of 1, so point 4 goes and 7 points remain for 3, 3, 3.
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
      // Adds the multiplicity as it was before capping, since the drop marks index the points as
      // they stand until both directions are done.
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

// True means the surface has no extent in one direction: each row, or else each column, shrinks to
// a point within tol. The test also edits the net, since SpreadCoincidentCtrl moves points in
// lines that are only partly coincident.
bool SplineSurfDef::CheckCollapsed(double tol) {
  if (ctrl.empty()) return true;
  // A row or column collapses entirely when every neighbouring pair coincides; a partly
  // coincident one has its duplicates pulled apart so the modeller gets no zero-length spans.
  auto collapses = [tol](Ctrl* pts, uint32_t n, bool* moved) {
    bool mixed = false;
    const bool found = n >= 2 && SpreadCoincidentCtrl(int32_t(n), pts, tol, &mixed);
    if (moved) *moved = found && mixed;
    return n < 2 || (found && !mixed);
  };
  bool rowsCollapse = true;
  // The loop runs on after a row that does not collapse, because the later rows still need their
  // duplicates spread. Rows are contiguous and are changed in place, while columns go through a
  // copy that is written back only when something moved.
  for (uint32_t j = 0; j < ctrlV; ++j)
    if (!collapses(&ctrl[size_t(j) * ctrlU], ctrlU, nullptr)) rowsCollapse = false;
  if (rowsCollapse) return true;
  bool colsCollapse = true;
  std::vector<Ctrl> col(ctrlV);
  for (uint32_t i = 0; i < ctrlU; ++i) {
    for (uint32_t j = 0; j < ctrlV; ++j) col[j] = ctrl[i + size_t(j) * ctrlU];
    bool moved = false;
    if (!collapses(col.data(), ctrlV, &moved)) colsCollapse = false;
    if (moved)
      for (uint32_t j = 0; j < ctrlV; ++j) ctrl[i + size_t(j) * ctrlU] = col[j];
  }
  return colsCollapse;
}

// Looks for interior knots of full multiplicity where the surface has a continuous first
// derivative, and removes the joint point there, which its neighbours already determine.
// Multiplicity and point count both fall by one, so the definition stays consistent. Both
// directions are tested on the unchanged net, and the marked rows and columns are removed together
// at the end.
void SplineSurfDef::MergeSmoothJoints() {
  if (degreeU < 2 && degreeV < 2) return;
  const double tol = 20 * xAccuracy;
  std::vector<bool> dropCol(ctrlU, false), dropRow(ctrlV, false);
  bool any = false;
  // dir 0: joints in u, tested in every row; dir 1: joints in v, tested in every column.
  for (int dir = 0; dir < 2; ++dir) {
    const int degree = dir == 0 ? degreeU : degreeV;
    // In degree 1 a joint would be left with multiplicity 0, so such a direction is skipped.
    if (degree < 2) continue;
    const size_t from = dir == 0 ? 0 : knotCountU;
    const size_t count = dir == 0 ? knotCountU : knotCountV;
    const uint32_t lines = dir == 0 ? ctrlV : ctrlU;
    auto at = [&](uint32_t line, size_t idx) -> const Ctrl& {
      return dir == 0 ? ctrl[idx + size_t(line) * ctrlU] : ctrl[line + idx * ctrlU];
    };
    std::vector<bool>& drop = dir == 0 ? dropCol : dropRow;
    double before = count ? knots[from].mult : 0;  // indices of the points as they stand
    for (size_t k = from + 1; k + 1 < from + count; ++k) {
      Spin();
      const double mult = knots[k].mult;
      // The sum of the multiplicities before a knot is the index of its joint point: for 3, 3, 3
      // the middle knot's point is 3. The sum is advanced before any continue, so that skipped
      // knots count too.
      const size_t c = size_t(std::lround(before));
      before += mult;
      if (std::lround(mult) != degree || c == 0 || c + 1 >= drop.size()) continue;
      const double a = knots[k + 1].value - knots[k].value;
      const double b = knots[k].value - knots[k - 1].value;
      if (!(a + b > 0)) continue;
      // Equal derivatives on both sides put the joint at beta * q0 + (1 - beta) * q1, where a is
      // the length of the span after the knot and b of the one before. With b = 1 and a = 3, beta
      // is 0.75, so the joint lies a quarter of the way from q0 to q1.
      const double beta = a / (a + b);
      bool smooth = true;
      // A knot belongs to the whole net, so a single line with a corner there keeps it. Positions
      // are compared without their weights, which is why a rational net must also have nearly
      // equal weights around the joint.
      for (uint32_t l = 0; l < lines && smooth; ++l) {
        const Ctrl& p = at(l, c);
        const Ctrl& q0 = at(l, c - 1);
        const Ctrl& q1 = at(l, c + 1);
        smooth = std::fabs(p.x - (beta * q0.x + (1 - beta) * q1.x)) <= tol &&
                 std::fabs(p.y - (beta * q0.y + (1 - beta) * q1.y)) <= tol &&
                 std::fabs(p.z - (beta * q0.z + (1 - beta) * q1.z)) <= tol;
        if (smooth && (flags & kSurfRational))
          smooth = std::fabs(p.w - q0.w) <= 5e-5 && std::fabs(p.w - q1.w) <= 5e-5;
      }
      if (!smooth) continue;
      knots[k].mult = mult - 1;
      drop[c] = true;
      any = true;
    }
  }
  if (!any) return;
  std::vector<Ctrl> kept;
  uint32_t cols = 0, rows = 0;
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

// Converts the columns in v first and then the rows taken across the converted columns in u.
// Members are assigned only after the last conversion has succeeded, so a false return leaves the
// definition as it was.
bool SplineSurfDef::ToBezier(bool endsOnly) {
  if (!Consistent()) return false;
  const bool rat = (flags & kSurfRational) != 0;
  const Knot* kv = knots.data() + knotCountU;
  std::vector<Geom::Spline> cols;
  std::vector<Ctrl> pts(ctrlV);
  for (uint32_t i = 0; i < ctrlU; ++i) {
    Spin();
    for (uint32_t j = 0; j < ctrlV; ++j) pts[j] = ctrl[i + size_t(j) * ctrlU];
    cols.push_back(MakeCurve(degreeV, rat, kv, knotCountV, pts.data(), ctrlV));
    if (!cols.back().ToBezier(endsOnly)) return false;
    // The columns share one knot vector and must end with equal point counts, otherwise there
    // would be no complete rows to read across them; the test on out.size() asks the same of the
    // rows.
    if (cols.back().c_count() != cols.front().c_count()) return false;
  }
  const uint32_t newV = uint32_t(cols.front().c_count());
  std::vector<Ctrl> out;
  Geom::Spline row;
  std::vector<Ctrl> line(ctrlU);
  for (uint32_t j = 0; j < newV; ++j) {
    Spin();
    for (uint32_t i = 0; i < ctrlU; ++i) line[i] = cols[i].ctrl(int(j));
    row = MakeCurve(degreeU, rat, knots.data(), knotCountU, line.data(), ctrlU);
    if (!row.ToBezier(endsOnly)) return false;
    if (j > 0 && size_t(row.c_count()) * j != out.size()) return false;
    out.insert(out.end(), row.ctrls(), row.ctrls() + row.c_count());
  }
  if (newV == 0) return false;
  std::vector<Knot> k(row.knots(), row.knots() + row.k_count());
  k.insert(k.end(), cols.front().knots(), cols.front().knots() + cols.front().k_count());
  knotCountU = uint32_t(row.k_count());
  knotCountV = uint32_t(cols.front().k_count());
  ctrlU = uint32_t(row.c_count());
  ctrlV = newV;
  knots = std::move(k);
  ctrl = std::move(out);
  return true;
}

// Drops spans along which no line of the net moves by more than the tolerance. It needs Bezier
// form in both directions, because it finds a span's points by multiplying by the degree; any
// other definition is left unchanged.
void SplineSurfDef::RemoveNullPatches() {
  if (!Consistent() || !BezierDirection(knots, 0, knotCountU, degreeU) ||
      !BezierDirection(knots, knotCountU, knotCountV, degreeV))
    return;
  const double tol = xAccuracy;
  std::vector<bool> dropKnot(knots.size(), false), dropCol(ctrlU, false), dropRow(ctrlV, false);
  for (int dir = 0; dir < 2; ++dir) {
    const int p = dir == 0 ? degreeU : degreeV;
    const uint32_t spans = (dir == 0 ? knotCountU : knotCountV) - 1;
    const uint32_t lines = dir == 0 ? ctrlV : ctrlU;
    const size_t from = dir == 0 ? 0 : knotCountU;
    auto at = [&](uint32_t line, size_t idx) -> const Ctrl& {
      return dir == 0 ? ctrl[idx + size_t(line) * ctrlU] : ctrl[line + idx * ctrlU];
    };
    std::vector<bool>& drop = dir == 0 ? dropCol : dropRow;
    uint32_t left = spans;
    for (uint32_t sp = 0; sp < spans; ++sp) {
      // Each line is measured against its own first point in the span, so the lines may lie apart
      // as long as none advances.
      bool null = true;
      for (uint32_t l = 0; l < lines && null; ++l)
        for (int d = 1; d <= p && null; ++d)
          null = Coincide(at(l, size_t(sp) * p + d), at(l, size_t(sp) * p), tol);
      // A direction keeps at least one span: a definition that is all null is a point.
      if (!null || left == 1) continue;
      --left;
      // The span's end knot goes with its last p points, and its first point stays as the joint.
      // In degree 3, dropping span 1 removes knot 2 and points 4, 5 and 6. The following span then
      // starts at knot 1, which widens its parameter range but leaves its shape alone.
      dropKnot[from + sp + 1] = true;
      for (int d = 1; d <= p; ++d) drop[size_t(sp) * p + d] = true;
    }
  }
  std::vector<Knot> k;
  uint32_t ku = 0, kv = 0;
  for (size_t i = 0; i < knots.size(); ++i) {
    if (dropKnot[i]) continue;
    k.push_back(knots[i]);
    (i < knotCountU ? ku : kv) += 1;
  }
  if (ku == knotCountU && kv == knotCountV) return;
  std::vector<Ctrl> kept;
  for (uint32_t j = 0; j < ctrlV; ++j) {
    if (dropRow[j]) continue;
    for (uint32_t i = 0; i < ctrlU; ++i)
      if (!dropCol[i]) kept.push_back(ctrl[i + size_t(j) * ctrlU]);
  }
  knots = std::move(k);
  ctrl = std::move(kept);
  knotCountU = ku;
  knotCountV = kv;
  // The counts follow from the Bezier form: 3 knots left in degree 3 give 7 points, which is what
  // kept holds in that direction.
  ctrlU = uint32_t(degreeU) * (ku - 1) + 1;
  ctrlV = uint32_t(degreeV) * (kv - 1) + 1;
}

// Sets the periodic flags from the geometry: a closed direction is periodic when the tangents at
// both ends of every line in it agree. Earlier periodic flags are not trusted; they are replaced,
// or cleared when nothing is closed, the definition is inconsistent or a column cannot be
// converted.
void SplineSurfDef::DetectPeriodic() {
  if (!(flags & (kSurfClosedU | kSurfClosedV)) || !Consistent()) {
    flags &= ~uint32_t(kSurfPeriodicU | kSurfPeriodicV);
    return;
  }
  const bool rat = (flags & kSurfRational) != 0;
  auto smoothSeam = [](const Geom::Spline& s) {
    TPt3d t1, t0;
    if (!s.try_tangent(1, t1) || !s.try_tangent(0, t0)) return false;
    const TPt3d x = Cross(t1, t0);
    // The bound is on the squared length, so the cross product may be about 2.6e-7 long. The dot
    // product rules out a cusp, whose opposite tangents also have a zero cross product.
    return Dot(x, x) <= 6.76e-14 && Dot(t1, t0) > 0;
  };
  std::vector<Geom::Spline> cols;
  std::vector<Ctrl> pts(std::max(ctrlU, ctrlV));
  bool periodicV = (flags & kSurfClosedV) != 0;
  for (uint32_t i = 0; i < ctrlU; ++i) {
    Spin();
    for (uint32_t j = 0; j < ctrlV; ++j) pts[j] = ctrl[i + size_t(j) * ctrlU];
    Geom::Spline c = MakeCurve(degreeV, rat, knots.data() + knotCountU, knotCountV, pts.data(),
                               ctrlV);
    // Columns are converted even when only u is closed, because the u test below reads its rows
    // from the converted columns. Mapping to 0..1 puts the seam at the parameters smoothSeam asks
    // for.
    if (!c.remap_knots(0, 1) || !c.ToBezier()) {
      flags &= ~uint32_t(kSurfPeriodicU | kSurfPeriodicV);
      return;
    }
    if (periodicV && !smoothSeam(c)) periodicV = false;
    cols.push_back(std::move(c));
  }
  bool periodicU = (flags & kSurfClosedU) != 0;
  const int rows = cols.empty() ? 0 : cols.front().c_count();
  for (int j = 0; j < rows && periodicU; ++j) {
    Spin();
    for (uint32_t i = 0; i < ctrlU; ++i)
      pts[i] = j < cols[i].c_count() ? cols[i].ctrl(j) : cols[i].ctrl(cols[i].c_count() - 1);
    Geom::Spline r = MakeCurve(degreeU, rat, knots.data(), knotCountU, pts.data(), ctrlU);
    periodicU = r.remap_knots(0, 1) && r.ToBezier() && smoothSeam(r);
  }
  flags = (flags & ~uint32_t(kSurfPeriodicU | kSurfPeriodicV)) |
          (periodicU ? kSurfPeriodicU : 0u) | (periodicV ? kSurfPeriodicV : 0u);
}

// Finds sides of the net that fit in a box tol wide and, with snap, moves their points to the
// common mean so that they form an exact pole. Bits 4 and 8 are the first and last row, 1 and 2
// the first and last column. Weights stay as they are.
uint32_t SnapCollapsedSides(SBiSplineControl* c, uint32_t ctrlU, uint32_t ctrlV, double tol,
                            uint32_t sides, bool snap) {
  uint32_t found = 0;
  if (c == nullptr || ctrlU == 0 || ctrlV == 0) return 0;
  // The sides are handled in turn on the live net, so a row snapped here has already moved the
  // corner points when the columns are measured.
  for (uint32_t side : {4u, 8u, 1u, 2u}) {
    if (!(sides & side)) continue;
    const bool row = side >= 4;
    const uint32_t n = row ? ctrlU : ctrlV;
    auto at = [&](uint32_t k) -> SBiSplineControl& {
      if (row) return c[k + size_t(side == 4 ? 0 : ctrlV - 1) * ctrlU];
      return c[(side == 1 ? 0 : ctrlU - 1) + size_t(k) * ctrlU];
    };
    double lo[3] = {at(0).x, at(0).y, at(0).z}, hi[3] = {lo[0], lo[1], lo[2]}, sum[3] = {0, 0, 0};
    for (uint32_t k = 0; k < n; ++k) {
      const double v[3] = {at(k).x, at(k).y, at(k).z};
      for (int d = 0; d < 3; ++d) {
        lo[d] = std::min(lo[d], v[d]);
        hi[d] = std::max(hi[d], v[d]);
        sum[d] += v[d];
      }
    }
    if (hi[0] - lo[0] > tol || hi[1] - lo[1] > tol || hi[2] - lo[2] > tol) continue;
    found |= side;
    if (snap)
      for (uint32_t k = 0; k < n; ++k) {
        at(k).x = sum[0] / n;
        at(k).y = sum[1] / n;
        at(k).z = sum[2] / n;
      }
  }
  return found;
}

// Bit 4 is the seam between the first and last row, bit 1 the one between the first and last
// column. A seam counts only when every pair of points is within tol; snapping then gives both
// points of a pair the same midpoint, so the edges match exactly.
uint32_t WeldClosedSeams(SBiSplineControl* c, uint32_t ctrlU, uint32_t ctrlV, double tol,
                         uint32_t seams, bool snap) {
  uint32_t found = 0;
  if (c == nullptr || ctrlU < 2 || ctrlV < 2) return 0;
  auto near = [tol](const SBiSplineControl& a, const SBiSplineControl& b) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol;
  };
  auto weld = [](SBiSplineControl& a, SBiSplineControl& b) {
    a.x = b.x = (a.x + b.x) / 2;
    a.y = b.y = (a.y + b.y) / 2;
    a.z = b.z = (a.z + b.z) / 2;
  };
  const size_t last = size_t(ctrlV - 1) * ctrlU;
  if (seams & 4) {
    bool closed = true;
    for (uint32_t i = 0; i < ctrlU && closed; ++i) closed = near(c[i], c[last + i]);
    if (closed) {
      found |= 4;
      if (snap)
        for (uint32_t i = 0; i < ctrlU; ++i) weld(c[i], c[last + i]);
    }
  }
  if (seams & 1) {
    bool closed = true;
    for (uint32_t j = 0; j < ctrlV && closed; ++j)
      closed = near(c[size_t(j) * ctrlU], c[size_t(j) * ctrlU + ctrlU - 1]);
    if (closed) {
      found |= 1;
      if (snap)
        for (uint32_t j = 0; j < ctrlV; ++j)
          weld(c[size_t(j) * ctrlU], c[size_t(j) * ctrlU + ctrlU - 1]);
    }
  }
  return found;
}

// Simplifies the definition, converts it to modeller units and tries to build the sheet, with
// wider snapping after each refusal and less strictness at the end. The caller's def is altered by
// the merging and spreading, while the snapping works on the converted copy.
CBiId MakeSplineSheet(SplineSurfDef& def, int loopCount, SBiSplineLoop2* loops, int trimOption) {
  if (!def.Consistent()) {
    BiErrorSet(kBiErrBadArgument);
    return CBiId{};
  }
  def.MergeSmoothJoints();
  // 1e-8 modeller units, in part units.
  if (def.CheckCollapsed(1e-8 * PartUnitsPerModellerUnit())) {
    // The error is set in silent mode, and the earlier mode is put back so that later errors
    // behave as before.
    const int was = BiErrorSilent(1);
    BiErrorSet(kBiErrCollapsedSurface);
    BiErrorSilent(was);
    return CBiId{};
  }
  // Expanded only now, because MergeSmoothJoints may have lowered multiplicities and removed
  // points.
  const std::vector<double> ku = Expand(def.knots, 0, def.knotCountU);
  const std::vector<double> kv = Expand(def.knots, def.knotCountU, def.knotCountV);
  const double f = ModellerToFactor();
  std::vector<SBiSplineControl> c(def.ctrl.size());
  for (size_t i = 0; i < c.size(); ++i)
    c[i] = {def.ctrl[i].x * f, def.ctrl[i].y * f, def.ctrl[i].z * f, def.ctrl[i].w};
  const uint32_t cu = def.ctrlU, cv = def.ctrlV;
  // The points are captured by reference, so each attempt sends the net as the latest snapping
  // left it.
  auto attempt = [&](int strict) {
    return BiSheetSurf((def.flags & kSurfRational) != 0, (def.flags & kSurfPeriodicU) != 0,
                       (def.flags & kSurfPeriodicV) != 0, def.degreeU, def.degreeV,
                       int(ku.size()), int(kv.size()), int(cu), int(cv), ku.data(), kv.data(),
                       c.data(), loopCount, loops, trimOption, strict);
  };
  const double h0 = xAccuracy * f;
  double h = h0;
  // Poles and seams that already close within the tolerance are made exact first. A side is a
  // pole, and two sides a seam, only where the net widens away from them: when every line of
  // the net across a direction is as narrow, the sheet is a strip narrower than the tolerance,
  // its sides are edges, and pinching or welding them would take its area. Those wait for a
  // refused sheet.
  const uint32_t narrow = NarrowSides(c.data(), cu, cv, h);
  // Narrow columns bring the first and last row together without a real seam, so they hold back
  // seam 4; narrow rows hold back seam 1 in the same way.
  const uint32_t narrowSeams = ((narrow & 3) ? 4u : 0u) | ((narrow & 12) ? 1u : 0u);
  // What remains in sides and seams is what has not been made exact yet, including the held-back
  // narrow ones. If only the first row was snapped, sides becomes 15 - 4 = 11.
  uint32_t sides = 15 & ~SnapCollapsedSides(c.data(), cu, cv, h, 15 & ~narrow, true);
  uint32_t seams = 5 & ~WeldClosedSeams(c.data(), cu, cv, h, 5 & ~narrowSeams, true);
  CBiId id = attempt(1);
  if (id) return id;
  if (sides != 0 || seams != 0) {
    // Only what would qualify at the widest tolerance is worth retrying.
    sides = SnapCollapsedSides(c.data(), cu, cv, 16 * h0, sides, false);
    seams = WeldClosedSeams(c.data(), cu, cv, 16 * h0, seams, false);
    // The tolerance doubles to 2, 4, 8 and at most 16 times h0, so points move no further than the
    // modeller demands. A round that snaps nothing new skips the attempt, since the net would be
    // the one just refused.
    while (!id && (sides != 0 || seams != 0) && h < 16 * h0) {
      h *= 2;
      const uint32_t s = SnapCollapsedSides(c.data(), cu, cv, h, sides, true);
      const uint32_t w = WeldClosedSeams(c.data(), cu, cv, h, seams, true);
      sides &= ~s;
      seams &= ~w;
      if (s != 0 || w != 0) id = attempt(1);
    }
  }
  if (id) return id;
  return attempt(0);
}

// Brings the curves to one degree, one parameter range and one set of knots in Bezier form, so
// that points of equal index correspond. The curves are changed in place and may be left half
// converted when false is returned.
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
    // Multiplying all weights of a curve by one factor does not change its shape. If the first
    // curve starts with weight 1 and this one with 2, r is 0.5 and its weights are halved.
    const double r = w0 / s.ctrl(0).w;
    if (std::fabs(r - 1) > 5e-5)
      for (int i = 0; i < s.c_count(); ++i) s.ctrl(i).w *= r;
    if (!s.remap_knots(a, b)) return false;
  }
  // c is a fraction of the parameter range, taken from the curve with the tightest tolerance, and
  // is multiplied by b - a wherever knot values are compared. The ranges must have been mapped to
  // a..b by now.
  double c = 10000;
  for (const Geom::Spline& s : curves) c = std::min(c, s.param_accy(UnitTolerance()) * 0.1);
  // Every interior knot of any curve, merged within c of the range, goes into every curve.
  std::vector<double> all;
  for (const Geom::Spline& s : curves)
    for (int i = 1; i + 1 < s.k_count(); ++i) all.push_back(s.knot(i).value);
  std::sort(all.begin(), all.end());
  // Each value is compared with the last one kept, so a cluster is represented by its smallest.
  // With c * (b - a) = 0.01, the values 0.500, 0.504 and 0.520 leave 0.500 and 0.520.
  std::vector<double> merged;
  for (double v : all)
    if (merged.empty() || v - merged.back() > c * (b - a)) merged.push_back(v);
  for (Geom::Spline& s : curves) {
    for (double e : merged) {
      Spin();
      bool have = false;
      for (int i = 1; i + 1 < s.k_count(); ++i)
        if (std::fabs(s.knot(i).value - e) <= c * (b - a)) {
          // A knot that is already close enough takes the shared value exactly; inserting another
          // beside it would create a tiny span.
          s.knot(i).value = e;
          have = true;
        }
      if (!have) s.insert_knot((e - a) / (b - a), c);
    }
    // Full multiplicity at each knot evens out differences in multiplicity between the curves,
    // which leaves equal counts where the knots agree.
    if (!s.ToBezier()) return false;
  }
  for (const Geom::Spline& s : curves)
    if (s.k_count() != curves[0].k_count() || s.c_count() != curves[0].c_count()) return false;
  return true;
}

// Joins two curves by straight lines: the first becomes the row at v = 0, the second the row at v
// = 1. make_own comes before the conversion so that the caller's curves are not changed through
// shared storage.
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
  // One rational curve makes the sheet rational, but it is closed or periodic in u only when both
  // curves are.
  if (a.rational() || b.rational()) def.flags |= kSurfRational;
  if (a.closed() && b.closed()) def.flags |= kSurfClosedU;
  if (a.periodic() && b.periodic()) def.flags |= kSurfPeriodicU;
  // The first curve's knots serve both rows, because MakeSplinesCompatible has given the two the
  // same ones.
  for (int i = 0; i < a.k_count(); ++i) def.knots.push_back(a.knot(i));
  def.knots.push_back({0, 1});
  def.knots.push_back({1, 1});
  for (int i = 0; i < a.c_count(); ++i) def.ctrl.push_back(a.ctrl(i));
  for (int i = 0; i < b.c_count(); ++i) def.ctrl.push_back(b.ctrl(i));
  return MakeSplineSheet(def, loopCount, loops, trimOption);
}

// The second row is the curve shifted by the vector with its weights kept, so the surface runs
// straight from v = 0 to v = 1. An unusable curve returns the definition as constructed, with
// nothing filled in.
SplineSurfDef ExtrudedSurfDef(const TPt3d& vector, const Geom::Spline& curve) {
  SplineSurfDef def;
  if (!curve.valid() || curve.k_count() < 2 || curve.c_count() < 1) return def;
  def.degreeU = int16_t(curve.degree());
  def.degreeV = 1;
  def.knotCountU = uint32_t(curve.k_count());
  def.knotCountV = 2;
  def.ctrlU = uint32_t(curve.c_count());
  def.ctrlV = 2;
  if (curve.rational()) def.flags |= kSurfRational;
  if (curve.closed()) def.flags |= kSurfClosedU | (curve.periodic() ? kSurfPeriodicU : 0u);
  def.knots.assign(curve.knots(), curve.knots() + curve.k_count());
  def.knots.push_back({0, 1});
  def.knots.push_back({1, 1});
  def.ctrl.assign(curve.ctrls(), curve.ctrls() + curve.c_count());
  for (int i = 0; i < curve.c_count(); ++i) {
    const Ctrl& p = curve.ctrl(i);
    def.ctrl.push_back({p.x + vector.x, p.y + vector.y, p.z + vector.z, p.w});
  }
  return def;
}

CBiId MakeExtrudedSheet(const TPt3d& vector, const Geom::Spline& curve, int loopCount,
                        SBiSplineLoop2* loops, int trimOption) {
  SplineSurfDef def = ExtrudedSurfDef(vector, curve);
  return MakeSplineSheet(def, loopCount, loops, trimOption);
}

// Turns the generatrix about the line through a and b and approximates the circles by cubic arcs
// in v, so no extra weights are needed; each point's own weight is repeated along its circle. The
// generatrix as given is at angle 0, and the sweep runs from start to end.
SplineSurfDef RevolvedSurfDef(const TPt3d& a, const TPt3d& b, double start, double end,
                              const Geom::Spline& generatrix, int loopCount) {
  SplineSurfDef def;
  const Geom::Spline& g = generatrix;
  if (!g.valid() || g.k_count() < 2 || g.c_count() < 1) return def;
  TPt3d axis = a - b;
  if (!axis.normalize(1.0, 1e-15)) axis = {1, 0, 0};
  auto foot = [&](const TPt3d& p) { return b + axis * Dot(p - b, axis); };
  const double tol = xAccuracy;
  // A trimmed sheet keeps this step of 15 degrees. An untrimmed one may use 45 or 30 degrees,
  // depending on its largest squared distance from the axis: with a tolerance of 0.001, a radius
  // of 10 gives 1e-5 and 45 degrees, a radius of 50 gives 4e-7 and 30 degrees, and a radius of 100
  // stays at 15.
  double m = PI / 12;
  if (loopCount == 0) {
    double rho2 = 0;
    for (int i = 0; i < g.c_count(); ++i) {
      const TPt3d r = PtOf(g.ctrl(i)) - foot(PtOf(g.ctrl(i)));
      rho2 = std::max(rho2, Dot(r, r));
    }
    // Coarser steps where the cubic's error is small against the tolerance.
    if (rho2 == 0 || tol / rho2 > 5e-6)
      m = PI / 4;
    else if (tol / rho2 > 2.5e-7)
      m = PI / 6;
  }
  double s = end - start;
  if (!std::isfinite(s) || !std::isfinite(start)) return SplineSurfDef{};
  // Brings the sweep into the range above 0 up to a full turn: 0 to -90 degrees becomes 270, and
  // equal angles become a full revolution, as does a sweep below 5e-5.
  s = std::fmod(s, TWO_PI);
  if (s <= 0) s += TWO_PI;
  if (std::fabs(s) < 5e-5) s = TWO_PI;
  // Rounds up so that no span exceeds m, with a margin that stops rounding noise from adding one.
  // A sweep of 100 degrees in steps of 30 gives 4 spans of 25 degrees and 13 rows.
  int n = int(std::floor(s / m));
  if (s / m - n > 5e-5) ++n;
  n = std::max(n, 1);
  const double delta = s / n;

  def.degreeU = int16_t(g.degree());
  def.degreeV = 3;
  def.knotCountU = uint32_t(g.k_count());
  def.knotCountV = uint32_t(n + 1);
  def.ctrlU = uint32_t(g.c_count());
  def.ctrlV = uint32_t(3 * n + 1);
  if (g.rational()) def.flags |= kSurfRational;
  if (g.closed()) def.flags |= kSurfClosedU | (g.periodic() ? kSurfPeriodicU : 0u);
  if (std::fabs(s - TWO_PI) <= 5e-5) def.flags |= kSurfClosedV | kSurfPeriodicV;
  def.knots.assign(g.knots(), g.knots() + g.k_count());
  // With multiplicity 3 at n + 1 knots the sum is 3n + 3, which matches 3n + 1 points of degree 3.
  for (int k = 0; k <= n; ++k) def.knots.push_back({start + k * delta, 3});
  def.ctrl.assign(size_t(def.ctrlU) * def.ctrlV, Ctrl{});
  // The inner points of an arc lie on the end tangents at 4/3 * tan(delta / 4) radii from the
  // ends. Here that is the fraction t of the way to the corner where the tangents meet, tan(delta
  // / 2) radii out. For 45 degrees t is about 0.640 and the corner 0.414, which gives 0.265 radii.
  const double ch = std::cos(delta / 2);
  const double t = (4.0 / 3.0) * ch / (1 + ch);
  const double corner = std::tan(delta / 2);
  for (uint32_t i = 0; i < def.ctrlU; ++i) {
    const Ctrl& gp = g.ctrl(int(i));
    const TPt3d p = PtOf(gp);
    const TPt3d f = foot(p);
    const TPt3d r = p - f;
    const double radius = Length(r);
    auto put = [&](size_t j, const TPt3d& q) { def.ctrl[i + j * def.ctrlU] = CtrlOf(q, gp.w); };
    // A point on the axis has no direction to turn, so it is repeated through its column, which
    // forms the pole.
    if (radius <= tol) {
      for (uint32_t j = 0; j < def.ctrlV; ++j) put(j, p);
      continue;
    }
    // T(R) is R turned a quarter right-handed about the direction from a to b.
    auto perp = [&](const TPt3d& v) {
      TPt3d q = Cross(v, axis);
      q.normalize(radius, 1e-300);
      return q;
    };
    // rk and tk are the radius vector and its tangent at the start of the current span, both of
    // length radius; rescaling in perp keeps rounding from building up in the tangent.
    TPt3d rk = r * std::cos(start) + perp(r) * std::sin(start);
    for (int k = 0; k < n; ++k) {
      const TPt3d tk = perp(rk);
      const TPt3d q0 = f + rk;
      const TPt3d c = q0 + tk * corner;
      const TPt3d rn = rk * std::cos(delta) + tk * std::sin(delta);
      const TPt3d q3 = f + rn;
      put(size_t(3 * k), q0);
      put(size_t(3 * k + 1), q0 * (1 - t) + c * t);
      put(size_t(3 * k + 2), q3 * (1 - t) + c * t);
      // The next span writes this row again with the same point, because rk takes over rn; only
      // the last span's end is written once.
      put(size_t(3 * k + 3), q3);
      rk = rn;
    }
  }
  return def;
}

CBiId MakeRevolvedSheet(const TPt3d& a, const TPt3d& b, double start, double end,
                        const Geom::Spline& generatrix, int loopCount, SBiSplineLoop2* loops,
                        int trimOption) {
  SplineSurfDef def = RevolvedSurfDef(a, b, start, end, generatrix, loopCount);
  return MakeSplineSheet(def, loopCount, loops, trimOption);
}
