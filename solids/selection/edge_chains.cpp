/*
 * Turns the selected edges of a solid into the shapes of a path region, and replaces splines in a
 * path by lines and arcs. Edge ids are gathered into a set, and each chain takes its edges out of
 * that set while it walks from vertex to vertex, until the set is empty. An orienting face fixes
 * the direction of a chain's first edge, and the later edges follow from the vertex they share
 * with the one before. Optional modifiers change each element as it is made and each finished path
 * before it joins the region.
 */
#include "solids/selection/edge_chains.h"

#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_features.h"
#include "solids/table/solid_table.h"

namespace {

// The cosine of about 0.01 radian, so a normal may lean roughly 0.57 degrees from the direction
// and still match.
constexpr double kUpDot = 0.99995;

// Two empty entities are not the same: an entity number of 0 matches nothing.
bool SameEntity(const CBiEntity& a, const CBiEntity& b) { return a.entity() != 0 && a.entity() == b.entity(); }

// The face of an edge that CUpFace gives for the up direction.
CBiFace UpFaceOf(const CBiEdge& edge, const CBiVector& up) {
  // The second face is taken only when the first one looks up. An edge with a single face gets
  // that face even if it looks up, and an edge without faces gets an empty one.
  if (edge.n_faces() <= 0) return CBiFace();
  const CBiFace f0 = edge.face_n(0);
  if (edge.n_faces() > 1 && IsUpFace(f0, up)) return edge.face_n(1);
  return f0;
}

}  // namespace

// Only planar faces can match. The surface direction is flipped when the face's sense is 0: a
// plane along (0, 0, 1) with sense 0 has the normal (0, 0, -1). The direction must have unit
// length for the threshold to hold as an angle.
bool IsUpFace(const CBiFace& face, const CBiVector& direction) {
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiFace> nf = face.extract(0);
  BiErrorSilent(silent);
  if (!nf || !nf->surface || nf->surface->surface_type() != kUiPlane) return false;
  CBiVector n = nf->surface->direction;
  if (nf->sense == 0) n = n * -1.0;
  return (n % direction) > kUpDot;
}

// The first listing of the edge in the face decides, and an edge the face does not list counts as
// forward.
bool EdgeReversedInFace(const CBiEdge& edge, const CBiFace& face) {
  const int n = face.n_edges();
  for (int i = 0; i < n; ++i)
    if (SameEntity(face.edge_n(i), edge)) return !face.fin_edge_same_dir(i);
  return false;
}

CBiFace CUpFace::face_for(const CBiEdge& edge) const { return UpFaceOf(edge, up_); }

void CUpFaceRefSetter::modify(const CBiEdge& edge, CFeature& f) const {
  const CBiFace face = UpFaceOf(edge, up_);
  int32_t mark = 0;
  // An edge without a face, or a face without a mark, is written as mark 0.
  if (!face.is() || !face.mark_attached(&mark)) mark = 0;
  *f.ref() = GeoRef{mark, 13};
}

// With two faces the second is the answer whenever the first is not selected, without a test of
// its own.
CBiFace CSelectedFace::face_for(const CBiEdge& edge) const {
  const int n = edge.n_faces();
  if (n <= 0) return CBiFace();
  const CBiFace f0 = edge.face_n(0);
  if (n == 1 || f0.selected()) return f0;
  return edge.face_n(1);
}

void CSimplifyPath::modify(CPath& path) const {
  // Flattening comes first because the arc directions chosen during simplification rely on a flat
  // path. A tolerance of 0.01 passes 0.0045 on, and the knot step then works within 0.00045.
  path.set_coord(2, height_);
  if (tolerance_ > 0) SimplifyPathSplines(path, 0.45 * tolerance_);
}

namespace {

// The spline simplified in place by the modeller within 0.1 x t; false when it cannot be read.
bool SimplifySplineKnots(Geom::Spline& s, double t) {
  std::unique_ptr<CUiBCurve> curve(SplineToUiBCurve(s, false));
  if (!curve || BiUniversalSimplifyUiBCurve(*curve, 0.1 * t) < 0) return false;
  Geom::Spline out;
  if (!UiBCurveToSpline(*curve, false, out)) return false;
  // The caller's spline is replaced only here, after every step has succeeded, so a failure leaves
  // it as it was.
  s = std::move(out);
  return true;
}

// A piece of the spline as straight segments within t, each with the element's attributes.
void AppendSegmentsOf(const CFeature& element, const Geom::Spline& s, double t0, double t1, double t, CPath& out) {
  Geom::Spline piece(s);
  if (piece.trim_ends(t0, t1, nullptr, nullptr, xAccuracy) < 0) return;
  CFeature f(element);
  f.clear_custom_ptr();
  f.set_geom(piece);
  FeatStepper::SegParams limits;
  limits.tol = limits.tol2 = t;
  C3AxisSegFeatReader reader(f, limits);
  for (reader.reset(); !reader.at_end(); reader.next()) {
    CFeature seg;
    out.append(reader.current(seg));
  }
}

}  // namespace

void SimplifyPathSplines(CPath& path, double t) {
  // Written as a negation so that a NaN tolerance is turned away as well.
  if (!(t > 0)) return;
  CPath out;
  if (!out.open(2, -1)) return;
  const int32_t n = path.count();
  bool changed = false;
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) continue;
    Geom::Spline s;
    if (f.type != kFeatSpline || !f.get_spline(s)) {
      out.append(f);
      continue;
    }
    // When the knots cannot be simplified, s still holds the original spline and the conversion
    // goes on with it.
    if (SimplifySplineKnots(s, t)) f.set_geom(s);
    std::vector<TPt3d> normals;
    std::shared_ptr<CPath> pieces = SplineToArcsAndLines(s, t, normals);
    if (!pieces) {
      out.append(f);
      continue;
    }
    changed = true;
    CFeature p;
    for (int32_t k = 0; k < pieces->count(); ++k) {
      if (!pieces->get(k, p)) continue;
      if (p.type == kFeatLine) {
        CFeature e(f);
        e.clear_custom_ptr();
        e.set_type(kFeatLine);
        e.set_start(p.start());
        e.trFeature::set_end(p.end());
        out.append(e);
      } else if (p.type == kFeatCircle) {
        // The arc turns counter-clockwise about its normal; the chain is flat, so a normal down
        // is a clockwise arc.
        const int32_t ni = p.ref()->slot;
        // The arc's slot is an index into normals; one outside the list leaves the arc
        // counter-clockwise. A normal with z of -1 gives direction 0, one with +1 gives 1.
        const bool down = ni >= 0 && size_t(ni) < normals.size() && normals[size_t(ni)].z < 0;
        CFeature e(f);
        e.clear_custom_ptr();
        e.set_type(kFeatCircle);
        e.set_start(p.start());
        e.trFeature::set_end(p.end());
        e.u.std_feat.feat_type.acircle = p.u.std_feat.feat_type.acircle;
        e.u.std_feat.feat_type.acircle.direction = down ? 0 : 1;
        out.append(e);
      } else if (p.type == kFeatCurveSpan) {
        // The span's parameters belong to s as it was converted, so the piece must be cut from
        // that same spline and not from the one stored in the path.
        const FeatSpan& span = p.u.std_feat.feat_type.aspan;
        AppendSegmentsOf(f, s, span.t0, span.t1, t, out);
      }
    }
    pieces->close();
  }
  // The elements were gathered in a second path because one spline can become many; the source is
  // rewritten only if some spline was split.
  if (changed) {
    path.clear();
    for (int32_t i = 0; i < out.count(); ++i)
      if (out.get(i, f)) path.append(f);
  }
  out.close();
}

void CollectSelectedEdges(const CBiBody& body, EdgeIdSet& edges) {
  edges.clear();
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
      if (e.is() && e.selected()) edges.insert(uint64_t(e.id()));
}

// Walks one way only, from the start edge's far vertex onwards. When start lies in the middle of
// an open chain, the edges behind it stay in the set and form a chain of their own later. Taking
// each edge out on arrival is what ends the walk around a closed loop.
void BuildEdgeChain(uint64_t start, EdgeIdSet& edges, const CBiBody& body, int16_t solidCS,
                    int16_t targetCS, int extractFlag, const COrientingFace& orienting,
                    const CFeatMod* featMod, CPath& path) {
  const CBiId bodyId = body.id();
  CBiEdge edge{CBiEntity(bodyId, CBiId(start))};
  edges.erase(start);  // the first edge leaves the set even when it is no edge any more
  if (!edge.is()) return;
  const CBiFace face = orienting.face_for(edge);
  bool reversed = EdgeReversedInFace(edge, face);
  for (;;) {
    edges.erase(uint64_t(edge.id()));
    CFeature f;
    if (EdgeAsFeature(edge, solidCS, targetCS, extractFlag, f)) {
      // The reversal comes before the modifier, which therefore sees the element in its final
      // direction.
      if (reversed) f.reverse();
      if (featMod) featMod->modify(edge, f);
      path.append(f);
    }
    // An edge with fewer than two vertices, such as a full circle, has nowhere to lead and ends
    // the chain.
    if (edge.n_vertices() < 2) return;
    const CBiVertex walk = edge.vertex_n(reversed ? 0 : 1);
    CBiEdge next;
    const int n = walk.n_edges();
    for (int i = 0; i < n; ++i) {
      // Where several remaining edges meet, the first one the vertex lists is followed.
      const CBiEdge e = walk.edge_n(i);
      if (e.is() && edges.count(uint64_t(e.id()))) {
        next = e;
        break;
      }
    }
    if (!next.is()) return;
    // Leaving vertex B, an edge stored from B to C runs forward, while one stored from C to B is
    // reversed.
    reversed = !SameEntity(next.vertex_n(0), walk);
    edge = next;
  }
}

void EdgeSetToRegion(EdgeIdSet& edges, const CBiBody& body, int16_t solidCS, int16_t targetCS,
                     int extractFlag, const COrientingFace& orienting, const CFeatMod* featMod,
                     const CPathMod* pathMod, CPathRgn& region) {
  // Terminates because each chain removes at least its start edge, even when that edge yields no
  // element.
  while (!edges.empty()) {
    CPath path;
    if (!path.open(2, -1)) return;
    BuildEdgeChain(*edges.begin(), edges, body, solidCS, targetCS, extractFlag, orienting, featMod, path);
    TPt3d p;
    int32_t index;
    // A chain with no first point adds no shape.
    if (path.first_point(&p, &index)) {
      if (pathMod) pathMod->modify(path);
      CPathReader reader(&path);
      region.add_shape(reader, true, true);
    }
    path.close();
  }
}

namespace {

// The chains of the solid's selected edges as the region's shapes, oriented by the face that
// does not look along the target's -Z.
void UpFaceEdgeChains(int32_t solid, CPathRgn& region, int16_t targetCS, bool setRefs, int extractFlag) {
  const CBiBody body(GetSolidBiId(solid));
  EdgeIdSet edges;
  CollectSelectedEdges(body, edges);
  const int16_t solidCS = GetSolidCS(solid);
  TPt3d d{0, 0, -1};
  TransformVecCS(d, targetCS, solidCS);
  // This is the target's -Z in the solid's CS, so the faces treated as up here are those looking
  // down in the target.
  const CBiVector up(d.x, d.y, d.z);
  const CUpFace orienting(up);
  const CUpFaceRefSetter refs(up);
  EdgeSetToRegion(edges, body, solidCS, targetCS, extractFlag, orienting, setRefs ? &refs : nullptr,
                  nullptr, region);
}

}  // namespace

void UpFaceEdgeRegion(int32_t solid, CPathRgn& region, int16_t targetCS, bool setRefs, int extractFlag) {
  UpFaceEdgeChains(solid, region, targetCS, setRefs, extractFlag);
  TPt3d p;
  int32_t index;
  // The first point of the region's path sets one height for all shapes, before they are oriented.
  if (region.shape_count() > 0 && region.path()->first_point(&p, &index)) region.set_z(p.z);
  region.orient_shapes(0);
}

// Unlike UpFaceEdgeRegion, sets no common height, so the loops keep the heights of their edges.
void UpFaceEdgeLoops(int32_t solid, CPathRgn& region, int16_t targetCS, bool setRefs, int extractFlag) {
  UpFaceEdgeChains(solid, region, targetCS, setRefs, extractFlag);
  region.orient_shapes(0);
}
