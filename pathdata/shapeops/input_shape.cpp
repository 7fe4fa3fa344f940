/*
 * Turns a selected chain into a temporary path with the plane it lies in, and cuts one path where
 * another crosses it. The InputShape constructor fills the path and then derives the plane from it
 * in CS 0, so shapes kept in different CSs can be compared. A trim runs in three steps: crossings
 * become sorted cuts, neighbouring cuts become spans, and a span is kept by testing a point of it
 * against a region. Cuts name an element by index and parameter, so they stay valid only while the
 * path keeps its elements in the same order.
 */
#include "pathdata/shapeops/input_shape.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/xform/path_xform.h"

namespace {

// Cosine of about 0.0026 degrees: normals that lean apart by less than this count as parallel.
constexpr double kParallelNormals = 0.999999999;
// A parameter may overshoot its element by 1e-7 at either end, so a crossing at a joint is not
// lost to rounding; FindPathCuts clamps it to 0..1 afterwards.
constexpr double kCutLow = -1e-7, kCutHigh = 1.0000001;
constexpr double kAngTolDeg = 2.6e-7 * 57.29577951308232;

bool NearXY(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}
bool NearXYZ(const TPt3d& a, const TPt3d& b, double tol) {
  return NearXY(a, b, tol) && std::fabs(a.z - b.z) <= tol;
}

TPt3d Unit(TPt3d v) {
  const double l = std::sqrt(Dot(v, v));
  // A vector too short to have a direction gives zero, which add_point then treats as collinear.
  return l > 1e-15 ? v * (1 / l) : TPt3d{0, 0, 0};
}

bool IsPlanarFeature(const CFeature& f) {
  if (f.type == kFeatPoint) return true;
  return f.plane_normal(xAccuracy, nullptr);
}

std::shared_ptr<CPath> NewTempPath() {
  std::shared_ptr<CPath> p(new CPath(), [](CPath* q) {
    // The deleter closes the path before freeing it, so whoever drops the last reference has no
    // cleanup to do.
    q->close();
    delete q;
  });
  p->open(2, -1);
  return p;
}

}  // namespace

// ---- Planes ----------------------------------------------------------------------------------

int PlaneEq::side(const TPt3d& p, double tol) const {
  const double d = distance(p);
  if (std::fabs(d) <= tol) return 0;
  return d > 0 ? 1 : 2;
}

bool PlaneEq::same_plane(const PlaneEq& o) const {
  const double dot = nx * o.nx + ny * o.ny + nz * o.nz;
  if (dot > kParallelNormals) return std::fabs(d - o.d) <= xAccuracy;
  // The plane z = 5 can be held as normal (0,0,1) with d = 5 or as (0,0,-1) with d = -5; the sum
  // of the two d values is then 0.
  if (dot < -kParallelNormals) return std::fabs(d + o.d) <= xAccuracy;
  return false;
}

void ShapePlane::add_point(const TPt3d& p) {
  if (non_planar) return;
  if (plane_known) {
    if (std::fabs(plane.distance(p)) > xAccuracy) non_planar = 1;
    return;
  }
  // A repeated point would give no direction, so the two held points must differ by more than
  // xAccuracy on some axis.
  for (int32_t i = 0; i < count; ++i)
    if (NearXYZ(points[i], p, xAccuracy)) return;
  if (count < 2) {
    points[count++] = p;
    return;
  }
  const TPt3d u = Unit(points[1] - points[0]);
  const TPt3d v = Unit(p - points[0]);
  // Both vectors have unit length, so the length of n is the sine of the angle between them and
  // does not depend on the chain's size. The sign follows the order of the points: (0,0,0),
  // (1,0,0), (0,1,0) give the normal (0,0,-1).
  TPt3d n = Cross(v, u);
  const double l = std::sqrt(Dot(n, n));
  if (l <= 1e-15) return;  // collinear: the plane stays open
  n = n * (1 / l);
  plane_known = 1;
  plane.nx = n.x;
  plane.ny = n.y;
  plane.nz = n.z;
  plane.d = Dot(n, points[0]);
}

// ---- Input shapes ------------------------------------------------------------------------------

InputShape::InputShape(const trShapeRec& rec, int16_t cs) : path_(NewTempPath()), shape_(rec) {
  cs_ = cs != 0 ? cs : GetShapeCS(shape_);
  closed_ = IsEntityOnClosedChain(shape_.firstGeo) ? 1 : 0;
  trShapeRec cursor = shape_;  // the traversal moves its record
  ShapeToPath(*path_, cursor, cs_);
  compute_plane();
}

InputShape::~InputShape() = default;

void InputShape::compute_plane() {
  plane_ = ShapePlane{};
  TPt3d p;
  int32_t idx;
  if (path_->count() == 0 || !path_->first_point(&p, &idx)) return;
  plane_.add_point(TransformPosCS(p, cs_, 0, true));
  CFeature f;
  for (int32_t i = 0; i < path_->count() && !plane_.non_planar; ++i) {
    path_->get(i, f);
    if (f.type == kFeatNothing) continue;
    // The ends gathered below cannot show a curve that twists between them, so each element has to
    // be planar by itself first.
    if (!IsPlanarFeature(f)) {
      plane_.non_planar = 1;
      break;
    }
    TPt3d e = f.end();
    plane_.add_point(TransformPosCS(e, cs_, 0, true));
  }
}

bool InputShape::is_coplanar(const InputShape& other) const {
  const ShapePlane& a = plane_;
  const ShapePlane& b = other.plane_;
  if (a.non_planar || b.non_planar) return false;
  if (a.plane_known && b.plane_known) return a.plane.same_plane(b.plane);
  // The open shape holds at most two points, a line or less, so it fits when those lie on the
  // known plane.
  if (a.plane_known || b.plane_known) {
    const ShapePlane& known = a.plane_known ? a : b;
    const ShapePlane& open = a.plane_known ? b : a;
    for (int32_t i = 0; i < open.count; ++i)
      if (std::fabs(known.plane.distance(open.points[i])) > xAccuracy) return false;
    return true;
  }
  // Two open sets are pooled in a copy. The lines (0,0,0)-(1,0,0) and (0,1,0)-(0,1,1) fail: the
  // third point fixes the plane z = 0 and the fourth lies 1 off it.
  ShapePlane merged = a;
  for (int32_t i = 0; i < b.count; ++i) merged.add_point(b.points[i]);
  return !merged.non_planar;
}

void InputShape::region(int16_t cs, CPathRgn& out) {
  trMatrix m;
  GetIdentityMatrix(m);
  ForceDepthMatrix(m, 0);
  // When no other CS is asked for, the matrix does the flattening alone.
  if (cs != 0 && cs != cs_) {
    const trMatrix* toCS = GetMatrixCSToCS(cs_, cs, true);
    if (toCS) ConcatMatrices(m, *toCS);
  }
  PathXform x;
  InitPathXform(x, m, true, false);
  out.begin_shape_with(closed(), true, -1, PathBufParams(0, 1, 1, xAccuracy, kAngTolDeg));
  CFeature f;
  for (int32_t i = 0; i < path_->count(); ++i) {
    path_->get(i, f);
    out.add(PathXformFeature(x, f));
  }
  out.end_shape();
  // Orienting waits until the shape is ended. An open shape keeps the direction it runs in.
  if (closed()) out.orient_shapes(0);
}

std::shared_ptr<CPath> InputShape::path_in_current_cs() {
  const int16_t cur = GetCurCS();
  // This hands out the shape's own path, not a copy, so a caller that changed it would change the
  // shape.
  if (cur == cs_) return path_;
  std::shared_ptr<CPath> copy = NewTempPath();
  const trMatrix* m = GetMatrixCSToCS(cs_, cur, true);
  trMatrix mat;
  if (m) mat = *m;
  else GetIdentityMatrix(mat);
  CPathReader r(path_.get());
  TransformAndAdd(r, mat, *copy);
  return copy;
}

bool InputShape::trim(CPath& b, int32_t mode, CPathRgn* region_b, std::vector<CutSpan>& spans) {
  // p has to outlive r, since it may be the sole owner of the transformed copy.
  std::shared_ptr<CPath> p = path_in_current_cs();
  CPathReader r(p.get());
  return TrimPathByShape(r, closed(), b, mode, region_b, spans);
}

// ---- Cuts and spans ----------------------------------------------------------------------------

void FindPathCuts(CPathReader& a, bool wrap, bool addEnds, CPath& b, std::vector<PathCut>& cuts) {
  cuts.clear();
  struct Found {
    PathCut cut;
    TPt3d pt;
  };
  std::vector<Found> found;
  const int32_t first = a.first(), last = a.last();
  std::vector<CFeature> bs(size_t(std::max(b.count(), 0)));
  for (int32_t j = 0; j < b.count(); ++j) b.get(j, bs[size_t(j)]);
  CFeature fa;
  std::vector<FeatHit> hits;
  for (a.reset(); !a.at_end(); a.next()) {
    a.current(fa);
    const int32_t i = a.index();
    for (const CFeature& fb : bs) {
      if (fb.type == kFeatNothing) continue;
      if (!fa.intersections(fb, xAccuracy, hits)) continue;
      for (const FeatHit& h : hits) {
        // A crossing at a vertex of B is found on both of its elements; the two are merged below.
        if (h.t2 < kCutLow || h.t2 > kCutHigh) continue;
        if (h.t1 < kCutLow || h.t1 > kCutHigh) continue;
        double t = std::clamp(h.t1, 0.0, 1.0);
        // A hit within xAccuracy of an element's end in x and y is moved onto that end, so one
        // vertex found on two neighbouring elements ends up as one place.
        if (t < 0.5 && NearXY(h.pt, fa.start(), xAccuracy)) t = 0;
        if (t > 0.5 && NearXY(h.pt, fa.end(), xAccuracy)) t = 1;
        found.push_back({{i, t}, h.pt});
      }
    }
  }
  // An uncrossed loop gets a single cut, from which SelectSpans makes one span running the whole
  // way round.
  if (found.empty() && wrap && last >= first) {
    cuts.push_back({first, 0});
    return;
  }
  // Without its ends as cuts, an open path would lose the stretches before the first crossing and
  // after the last.
  if (addEnds && !wrap && last >= first) {
    CFeature f;
    a.seek(first);
    found.push_back({{first, 0}, a.current(f).start()});
    a.seek(last);
    found.push_back({{last, 1}, a.current(f).end()});
  }
  // The end of one element is the start of the next (round the loop when wrapping).
  for (Found& c : found) {
    // With elements 0 to 5, {2, 1} becomes {3, 0}, and on a loop {5, 1} becomes {0, 0}; on an open
    // path {5, 1} stays. This has to come before the sort, because a wrapped cut moves from the
    // back to the front.
    if (c.cut.param < 1) continue;
    if (c.cut.index < last) c.cut = {c.cut.index + 1, 0};
    else if (wrap) c.cut = {first, 0};
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& x, const Found& y) { return x.cut < y.cut; });
  for (const Found& c : found) {
    if (!cuts.empty()) {
      // cuts is not empty here, so c has a predecessor in found. The distance is measured to that
      // neighbour, whether or not it was kept itself.
      const Found& prev = found[&c - &found[0] - 1];
      if (c.cut == cuts.back() ||
          (c.cut.index == cuts.back().index && NearXY(c.pt, prev.pt, xAccuracy) &&
           std::fabs(c.pt.z - prev.pt.z) <= xAccuracy))
        continue;
    }
    cuts.push_back(c.cut);
  }
}

std::shared_ptr<CLoopReader> SpanReader(CPathReader& a, bool closed, const CutSpan& span) {
  return MakeRangeReader(a, CPathPos{span.from.index, span.from.param},
                         CPathPos{span.to.index, span.to.param}, closed);
}

void SelectSpans(CPathReader& a, bool closed, int32_t mode, CPathRgn* region,
                 const std::vector<PathCut>& cuts, std::vector<CutSpan>& spans) {
  spans.clear();
  std::vector<CutSpan> all;
  const size_t n = cuts.size();
  if (n == 0) return;
  if (closed) {
    // Cuts {0, 0.5} and {2, 0.25} give a span from {2, 0.25} round the start to {0, 0.5}, then one
    // from {0, 0.5} to {2, 0.25}. A single cut gives a span from itself to itself.
    all.push_back({cuts[n - 1], cuts[0]});
    for (size_t k = 0; k + 1 < n; ++k) all.push_back({cuts[k], cuts[k + 1]});
  } else {
    for (size_t k = 0; k + 1 < n; ++k)
      if (!(cuts[k] == cuts[k + 1])) all.push_back({cuts[k], cuts[k + 1]});
  }
  for (const CutSpan& s : all) {
    if (mode == kSpanAll) {
      spans.push_back(s);
      continue;
    }
    if ((mode != kSpanInside && mode != kSpanOutside) || !region) continue;
    std::shared_ptr<CLoopReader> r = SpanReader(a, closed, s);
    CFeature f;
    // A span lies between neighbouring crossings, so the first midpoint off the region's boundary
    // decides for all of it. A span whose midpoints are all on the boundary is dropped in both
    // modes.
    for (r->reset(); !r->at_end(); r->next()) {
      r->current(f);
      if (f.type == kFeatNothing) continue;
      bool on = false;
      const bool inside = region->contains_point(f.point_at(0.5), &on);
      if (on) continue;
      if (inside == (mode == kSpanInside)) spans.push_back(s);
      break;
    }
  }
}

bool TrimPathByShape(CPathReader& a, bool closed, CPath& b, int32_t mode, CPathRgn* region_b,
                     std::vector<CutSpan>& spans) {
  std::vector<PathCut> cuts;
  FindPathCuts(a, closed, !closed, b, cuts);
  SelectSpans(a, closed, mode, region_b, cuts, spans);
  return !spans.empty();
}

void TrimPathByRegion(CPathReader& a, CPathRgn& b, int32_t mode, CPathRgn& out) {
  std::vector<CutSpan> spans;
  if (!TrimPathByShape(a, false, *b.path(), mode, &b, spans)) return;
  for (const CutSpan& s : spans) {
    std::shared_ptr<CLoopReader> r = SpanReader(a, false, s);
    out.add_shape(*r, false, true);
  }
}

bool AddPointOnce(const TPt3d& p, CPath& path) {
  CPathReader r(&path);
  // Height is not compared, so a second point straight above an existing one is not added.
  if (path.count() > 0 && FindFeatureStartingAt(r, p) >= 0) return false;
  CFeature f;
  f.set_type(kFeatPoint);
  f.set_start(p);
  f.set_end(p);
  path.append(f);
  return true;
}

// ---- Reader algorithms -------------------------------------------------------------------------

int32_t FindFeatureStartingAt(CLoopReader& r, const TPt3d& p) {
  CFeature f;
  for (r.reset(); !r.at_end(); r.next())
    if (NearXY(r.current(f).start(), p, xAccuracy)) return r.index();
  return -1;
}

void TransformAndAdd(CLoopReader& r, const trMatrix& m, CPath& path) {
  PathXform x;
  InitPathXform(x, m, true, false);
  CFeature f;
  // Each element is appended once and in order, so a cut found on the moved copy names the same
  // element on the source. CombineSelectedShapes relies on this when it applies spans from trim to
  // the shape's own path.
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    path.append(PathXformFeature(x, f));
  }
}
