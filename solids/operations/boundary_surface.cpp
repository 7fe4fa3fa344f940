/*
 * Turns three or four open curves, or one closed profile cut at its split points, into a spline
 * sheet of the current coordinate system. MakeBoundarySurface gathers the curves as splines in one
 * vector, an Arrange function reorders and turns them in place, and BuildCoonsSheet matches
 * opposite sides, lays them round a control net and fills its inside. From the arranging on, a
 * curve's index is its role: 0 and 1 are rows, 2 and 3 columns. The undo state is pushed once the
 * sheet exists, just before the solid table changes.
 */
#include "solids/operations/boundary_surface.h"

#include <cmath>
#include <utility>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/store/path_reader.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/operations/loft_ops.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The test is per axis and inclusive, and two points that each match a third need not match one
// another.
bool Same(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

// The first of curves[from..to] that starts or ends at p, turned to start there (or, with
// atEnd, to end there); -1 when none does.
int FindAt(std::vector<Geom::Spline>& c, int from, int to, const TPt3d& p, bool atEnd, int skip = -1) {
  for (int i = from; i <= to; ++i) {
    if (i == skip) continue;
    if (Same(atEnd ? c[size_t(i)].ep() : c[size_t(i)].sp(), p)) return i;
    // Reversal happens in the caller's vector, so curves may stay turned even when the arranging
    // fails later.
    if (Same(atEnd ? c[size_t(i)].sp() : c[size_t(i)].ep(), p)) {
      c[size_t(i)].reverse();
      return i;
    }
  }
  return -1;
}

// Greville abscissae of one direction, normalised to 0..1: each span adds its length over p
// times the range, p times.
std::vector<double> Greville(const Knot* k, uint32_t count, int p) {
  // Worked case: degree 2 with knot values 0, 1, 4 has range 4, so the steps are 1/8, 1/8, 3/8,
  // 3/8 and the list is 0, 0.125, 0.25, 0.625, 1.
  std::vector<double> out{0};
  if (count < 2 || p < 1) return out;
  const double range = k[count - 1].value - k[0].value;
  double s = 0;
  for (uint32_t l = 1; l < count; ++l)
    for (int r = 0; r < p; ++r) {
      s += (k[l].value - k[l - 1].value) / (p * range);
      out.push_back(s);
    }
  return out;
}

// Frees the handle on each early return of the command; a copy would dispose of it twice.
struct OwnedHandle {
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};

}  // namespace

// Curve 0 keeps its place and direction and the others are fitted to it. With corners A, B, C, D
// and input AB, BC, CD, DA, DA is turned to AD and becomes column 2, BC becomes column 3, and CD
// is turned to DC as row 1.
bool ArrangeFourBoundaryCurves(std::vector<Geom::Spline>& c) {
  if (c.size() != 4) return false;
  int i = FindAt(c, 1, 3, c[0].sp(), false);
  if (i < 0) return false;
  std::swap(c[size_t(i)], c[2]);
  for (int k : {1, 3}) {
    if (Same(c[size_t(k)].sp(), c[0].ep())) {
      i = k;
      break;
    }
    if (Same(c[size_t(k)].ep(), c[0].ep())) {
      c[size_t(k)].reverse();
      i = k;
      break;
    }
    // Clears the index left by the column search, so that a miss on both candidates is seen below.
    i = -1;
  }
  if (i < 0) return false;
  std::swap(c[size_t(i)], c[3]);
  if (!Same(c[1].sp(), c[2].ep())) {
    if (!Same(c[1].ep(), c[2].ep())) return false;
    c[1].reverse();
  }
  // The fourth corner is the one not yet compared; without this test an open chain of four curves
  // would pass.
  return Same(c[1].ep(), c[3].ep());
}

// A triangle is treated as a quadrilateral whose fourth side has no length. Afterwards rows 0 and
// 1 both end at the chosen corner, column 2 is the side opposite it and column 3 is the point.
bool ArrangeThreeBoundaryCurves(std::vector<Geom::Spline>& c) {
  if (c.size() < 3) return false;
  c.resize(4);
  std::vector<TPt3d> corners;
  for (int i = 0; i < 3; ++i)
    for (const TPt3d& p : {c[size_t(i)].sp(), c[size_t(i)].ep()}) {
      bool known = false;
      for (const TPt3d& q : corners) known = known || Same(p, q);
      if (!known) corners.push_back(p);
    }
  // Three curves that form one triangle have exactly three distinct ends; a gap gives more and a
  // repeated span fewer.
  if (corners.size() != 3) return false;
  int best = 0;
  double most = -1;
  for (int i = 0; i < 3; ++i) {
    const TPt3d& p = corners[size_t(i)];
    const TPt3d& a = corners[size_t((i + 1) % 3)];
    const TPt3d& b = corners[size_t((i + 2) % 3)];
    const TPt3d ab = b - a, ap = p - a;
    const double l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    double d2;
    if (l2 <= 0) {
      d2 = ap.x * ap.x + ap.y * ap.y + ap.z * ap.z;
    } else {
      const TPt3d x{ab.y * ap.z - ab.z * ap.y, ab.z * ap.x - ab.x * ap.z, ab.x * ap.y - ab.y * ap.x};
      // Squared cross product over squared base is the squared height. In a 3-4-5 triangle the
      // heights are 4, 3 and 2.4, so the corner opposite the shortest side wins; on a tie the
      // first one found stays.
      d2 = (x.x * x.x + x.y * x.y + x.z * x.z) / l2;
    }
    if (d2 > most) most = d2, best = i;
  }
  const TPt3d corner = corners[size_t(best)];
  Geom::Spline point;
  point.set_degree(1);
  point.resize_knots(2);
  point.knot(0) = Knot{0, 1};
  point.knot(1) = Knot{1, 1};
  point.resize_ctrl(2);
  point.ctrl(0) = point.ctrl(1) = Ctrl{corner.x, corner.y, corner.z, 1};
  point.calc_bbox();
  c[3] = std::move(point);
  int i = FindAt(c, 0, 2, corner, true);
  if (i < 0) return false;
  std::swap(c[size_t(i)], c[0]);
  i = FindAt(c, 1, 2, corner, true);
  if (i < 0) return false;
  std::swap(c[size_t(i)], c[1]);
  if (!Same(c[2].sp(), c[0].sp())) c[2].reverse();
  return true;
}

// Sizes and knots are read from curves 0 and 2 alone, so curves 1 and 3 must already have the same
// degree, knots and control count as their partners.
void InitCoonsNet(SplineSurfDef& def, const std::vector<Geom::Spline>& c) {
  const Geom::Spline &row = c[0], &col = c[2];
  def = SplineSurfDef{};
  def.degreeU = int16_t(row.degree());
  def.degreeV = int16_t(col.degree());
  def.flags = 0;
  // One rational curve makes the whole net rational.
  for (const Geom::Spline& s : c)
    if (s.rational()) def.flags = 1;
  def.knotCountU = uint32_t(row.k_count());
  def.knotCountV = uint32_t(col.k_count());
  def.ctrlU = uint32_t(row.c_count());
  def.ctrlV = uint32_t(col.c_count());
  // Both knot lists share one array, U first; FillCoonsInterior finds V by skipping knotCountU
  // entries.
  for (int i = 0; i < row.k_count(); ++i) def.knots.push_back(row.knot(i));
  for (int i = 0; i < col.k_count(); ++i) def.knots.push_back(col.knot(i));
  const uint32_t nu = def.ctrlU, nv = def.ctrlV;
  def.ctrl.assign(size_t(nu) * nv, Ctrl{});
  for (uint32_t i = 0; i < nu; ++i) {
    def.ctrl[i] = c[0].ctrl(int(i));
    def.ctrl[i + (nv - 1) * nu] = c[1].ctrl(int(i));
  }
  // Points are stored row by row: with nu 4 and nv 3 the last row starts at 8 and the last column
  // is 3, 7, 11. The corners are written a second time here, so the columns' values stand.
  for (uint32_t j = 0; j < nv; ++j) {
    def.ctrl[j * nu] = c[2].ctrl(int(j));
    def.ctrl[nu - 1 + j * nu] = c[3].ctrl(int(j));
  }
}

void FillCoonsInterior(SplineSurfDef& def) {
  const uint32_t nu = def.ctrlU, nv = def.ctrlV;
  // With fewer than three points in a direction every point lies on the boundary and nothing is
  // left to fill.
  if (nu < 3 || nv < 3 || def.ctrl.size() != size_t(nu) * nv) return;
  const bool rational = (def.flags & 1) != 0;
  auto at = [&](uint32_t k, uint32_t j) -> Ctrl& { return def.ctrl[k + j * nu]; };
  auto boundary = [&](uint32_t k, uint32_t j) { return j == 0 || j == nv - 1 || k == 0 || k == nu - 1; };
  // Rational points are blended in weighted form, so the boundary is multiplied by its weights
  // first and the whole net divided by them at the end.
  if (rational)
    for (uint32_t j = 0; j < nv; ++j)
      for (uint32_t k = 0; k < nu; ++k)
        if (boundary(k, j)) {
          Ctrl& p = at(k, j);
          p.x *= p.w, p.y *= p.w, p.z *= p.w;
        }
  const std::vector<double> su = Greville(def.knots.data(), def.knotCountU, def.degreeU);
  const std::vector<double> sv = Greville(def.knots.data() + def.knotCountU, def.knotCountV, def.degreeV);
  for (uint32_t j = 1; j + 1 < nv; ++j)
    for (uint32_t k = 1; k + 1 < nu; ++k) {
      const double s = k < su.size() ? su[k] : 0, t = j < sv.size() ? sv[j] : 0;
      auto blend = [&](double Ctrl::*f) {
        // Both pairs of opposite sides are interpolated and added, which counts the corners twice,
        // so their bilinear mix is taken off. With sides and corners all at height 1 this gives 2
        // - 1 = 1. Only boundary points are read, so the fill order does not matter.
        return (1 - t) * at(k, 0).*f + t * at(k, nv - 1).*f + (1 - s) * at(0, j).*f + s * at(nu - 1, j).*f -
               ((1 - s) * (1 - t) * at(0, 0).*f + (1 - s) * t * at(0, nv - 1).*f +
                s * (1 - t) * at(nu - 1, 0).*f + s * t * at(nu - 1, nv - 1).*f);
      };
      Ctrl p;
      p.x = blend(&Ctrl::x);
      p.y = blend(&Ctrl::y);
      p.z = blend(&Ctrl::z);
      p.w = rational ? blend(&Ctrl::w) : at(0, 0).w;
      at(k, j) = p;
    }
  if (rational)
    for (Ctrl& p : def.ctrl)
      if (p.w != 0) p.x /= p.w, p.y /= p.w, p.z /= p.w;
}

CBiId BuildCoonsSheet(std::vector<Geom::Spline>& c) {
  if (c.size() != 4) return CBiId{};
  for (Geom::Spline& s : c) s.arc_params();
  // Rows are matched with rows and columns with columns, so the two directions may differ in
  // degree and knots. The work is done on copies, written back to c because InitCoonsNet reads all
  // four from there.
  std::vector<Geom::Spline> rows{c[0], c[1]}, cols{c[2], c[3]};
  if (!MakeSplinesCompatible(rows) || !MakeSplinesCompatible(cols)) return CBiId{};
  c[0] = rows[0], c[1] = rows[1], c[2] = cols[0], c[3] = cols[1];
  SplineSurfDef def;
  InitCoonsNet(def, c);
  FillCoonsInterior(def);
  return MakeSplineSheet(def, 0, nullptr, 0);
}

void MakeBoundarySurface(bool withUndo) {
  std::vector<int16_t> cs;
  std::vector<CPath> paths;
  OwnedHandle refs;
  const int16_t target = GetCurCS();
  std::vector<Geom::Spline> curves;
  int16_t b = CollectProfilePaths(true, false, nullptr, false, &refs.h, cs, paths);
  if (b == 3 || b == 4) {
    for (int16_t i = 0; i < b; ++i) {
      CPathReader r(&paths[size_t(i)]);
      ToSpline(r, cs[size_t(i)], target, curves.emplace_back());
    }
  } else if (b == 0) {
    // The first collection's paths and handle are released before the second call fills the same
    // variables.
    for (CPath& p : paths) p.close();
    paths.clear();
    cs.clear();
    if (refs.h) DisposeHandle(refs.h), refs.h = nullptr;
    if (CollectProfilePaths(false, true, nullptr, false, &refs.h, cs, paths) == 1) {
      std::vector<int32_t> joints, corners;
      FindProfileSplitPoints(paths[0], cs[0], &joints, nullptr, &corners);
      // Corners are preferred when there are three or four of them: a profile with five joints and
      // four corners is cut at its corners.
      const std::vector<int32_t>& d =
          corners.size() == 3 || corners.size() == 4 ? corners : joints;
      if (d.size() == 3 || d.size() == 4) {
        b = int16_t(d.size());
        for (size_t i = 0; i < d.size(); ++i) {
          CPath piece;
          piece.open(2, -1);
          CopyProfileSpan(paths[0], d, int32_t(i), piece);
          CPathReader r(&piece);
          ToSpline(r, cs[0], target, curves.emplace_back());
          piece.close();
        }
      }
    }
  }
  // Closed here, ahead of the returns below; the reference handle stays because the history entry
  // needs it.
  for (CPath& p : paths) p.close();
  if (curves.size() != 3 && curves.size() != 4) {
    OK_Alert(int16_t(56), int16_t(27));
    return;
  }
  const bool arranged = curves.size() == 3 ? ArrangeThreeBoundaryCurves(curves)
                                           : ArrangeFourBoundaryCurves(curves);
  if (!arranged) {
    OK_Alert(int16_t(56), int16_t(28));
    return;
  }
  CBiId id;
  {
    ProgressScope progress = ProgressScope::ByKey(8, 0);
    id = BuildCoonsSheet(curves);
  }
  // No undo state has been pushed yet, so a refused sheet leaves nothing to take back.
  if (id == 0) return;
  if (withUndo) PushUndoState(10);
  SolidRec r;
  r.bodyId = uint64_t(id);
  r.cs = target;
  int32_t solid = 0;
  if (!CommitSolidResult(r, &solid, -1, -1, -1, nullptr) || solid <= 0) {
    char name[256];
    getlocalresstr(name, 42, 6);
    solid = AddSolidToList(r, name);
  }
  if (solid <= 0) {
    // The body belongs to no solid at this point and has to be destroyed here; the undo state is
    // reverted only if this call pushed it.
    BiBodyDestroy(id);
    if (withUndo) RevertLastUndo();
    return;
  }
  RecordBoundarySurface(solid, refs.h);
  InvalSolidBox(solid);
}
