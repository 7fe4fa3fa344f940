/*
 * Turns the outer edges of the selected solid faces into flat shapes of a path region, either
 * where they lie or moved out by the tool's distance. A run has a fixed order: edges are
 * collected, chained through shared vertices, turned to run on from one another, then written.
 * Chaining empties the collected list into the chains, and the turning step also stores the
 * elements that the writers rely on. Points go from modeller units to part units and from the
 * solid's CS to the current one before they are compared or written.
 */
#include "toolpaths/solidsupport/face_outlines.h"

#include <algorithm>
#include <cmath>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_writer.h"
#include "solids/selection/edge_features.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

// An edge is never cut into more pieces than this, whatever its length and the tolerance.
constexpr double kMaxSamples = 1e6;

// Left squared because the nearer-end tests only compare; WriteJoin takes the root itself.
double Dist2(const TPt3d& a, const TPt3d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Each axis is tested by itself, so with tol 0.01 a gap of 0.009 on all three axes still counts as
// the same point.
bool Differs(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) > tol || std::fabs(a.y - b.y) > tol || std::fabs(a.z - b.z) > tol;
}

// A zero vector stays zero instead of dividing by zero, as when the two tangent samples coincide.
TPt3d Unit(const TPt3d& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0 ? TPt3d{v.x / l, v.y / l, v.z / l} : TPt3d{0, 0, 0};
}

CFeature LineFeature(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The edge's length from its own points, for an edge whose element could not be made.
double EdgePointsLength(const CBiEdge& edge) {
  std::vector<CBiPoint> pts;
  // A length of 0 makes the offset run treat the edge as a single piece.
  if (edge.points(&pts) < 2) return 0;
  double len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += (pts[i] - pts[i - 1]).length();
  return len * PartUnitsPerModellerUnit();
}

}  // namespace

OutlineToolOffsets OutlineOffsetsOfTool(int32_t tool) {
  OutlineToolOffsets o;
  // Without a tool, or with a tool type other than 0, the offsets stay as default built.
  if (tool < 1 || GetToolType(tool) != 0) return o;
  o.rc = GetMTlCornerRad(tool);
  // A tool of radius 10 with corner radius 2 gives rc 2 and s 8.
  o.s = GetMTlRad(tool) - o.rc;
  return o;
}

bool IsOutlineEdge(const CBiEdge& edge, const CSolidListBody& entry, const CBiFace& face) {
  if (!edge.is()) return false;
  if (edge.is_boundary()) return true;
  // An edge between two selected faces lies inside the selection and is dropped, and so is a seam
  // with the same selected face on both sides. An edge shared with an unselected face counts from
  // the selected side only, so it is collected once.
  const CBiFace f0 = edge.face_n(0);
  const CBiFace other = f0.entity() == face.entity() ? edge.face_n(1) : f0;
  return !entry.Contains(int32_t(other.entity()));
}

// Vertices are compared by their session tags, which stay apart across bodies.
int EdgeVertexIndex(const CBiEdge& edge, const CBiVertex& vertex) {
  // The cap at two keeps a found index to 0 or 1, so the chaining can take 1 - k as the other end.
  const int n = std::min(edge.n_vertices(), 2);
  for (int i = 0; i < n; ++i)
    if (edge.vertex_n(i).entity() == vertex.entity()) return i;
  return -1;
}

void FlattenFeatureZ(CFeature& f) { f.set_coord(2, 0); }

TPt3d FaceOutlines::OutlineEdgePointAt(const OutlineEdge& e, double t) {
  CBiPoint q;
  e.edge.eval(t, &q);
  TPt3d p = q.pt3d();
  VectorFromModeller(&p.x);
  // The element of the edge is in the current CS: its points must be too, or the offsets and
  // the direction tests would mix two frames when the solid sits in another CS.
  TransformPosCS(&p.x, e.cs, GetCurCS());
  return p;
}

bool FaceOutlines::EvalOutlineEdge(const OutlineEdge& e, double t, TPt3d& p, TPt3d& normal, TPt3d& tangent) {
  CBiPoint q;
  if (!e.edge.eval(t, &q)) return false;
  const int16_t cur = GetCurCS();
  p = q.pt3d();
  VectorFromModeller(&p.x);
  TransformPosCS(&p.x, e.cs, cur);
  double u = 0, v = 0;
  CBiUnitVector n;
  // The face is asked with q, still in modeller units and the solid's own CS; only the copy p was
  // converted.
  if (!e.face.params(q, &u, &v) || !e.face.normal(u, v, &n)) return false;
  normal = {n.x, n.y, n.z};
  TransformVecCS(normal, e.cs, cur);
  // The interface gives no derivative: a central difference over a millionth of the range,
  // one-sided at the ends.
  double t0 = 0, t1 = 0;
  if (!e.edge.param_bounds(&t0, &t1)) return false;
  const double h = std::max(std::fabs(t1 - t0) * 1e-6, 1e-12);
  // With t inside the range, a is never above b, so the tangent points along the growing
  // parameter; the offset run flips it for a reversed edge.
  const double a = std::max(std::min(t0, t1), t - h), b = std::min(std::max(t0, t1), t + h);
  CBiPoint qa, qb;
  if (!e.edge.eval(a, &qa) || !e.edge.eval(b, &qb)) return false;
  // No scaling to part units is needed, as only the direction is kept.
  tangent = {qb.x - qa.x, qb.y - qa.y, qb.z - qa.z};
  TransformVecCS(tangent, e.cs, cur);
  tangent = Unit(tangent);
  return true;
}

CFeature FaceOutlines::OutlineEdgeToFeature(const OutlineEdge& e) {
  CFeature f;
  // Whatever a failed conversion left in f is dropped, so that callers can test the type for
  // kFeatNothing.
  if (!EdgeAsFeature(e.edge, e.cs, GetCurCS(), 0, f)) f = CFeature();
  return f;
}

void FaceOutlines::CollectOutlineEdges(CSolidList& selection) {
  selection.ResetIterator(kSolidListFace);
  int32_t solid = 0;
  SolidListItem item;
  const CSolidListBody* entry = nullptr;
  int32_t entrySolid = 0;
  int16_t cs = 0;
  while (selection.NextEntity(&solid, &item)) {
    if (item.kind != kSolidListFace) continue;
    // The body entry and CS are reused while faces of the same solid follow; a failed lookup is
    // tried again at the next face.
    if (!entry || solid != entrySolid) {
      entry = selection.LocateBody(solid);
      entrySolid = solid;
      cs = GetSolidCS(solid);
    }
    if (!entry) continue;
    const CBiFace face{UBiEntity(item.tag)};
    if (!face.is()) continue;
    const int n = face.n_edges();
    for (int i = 0; i < n; ++i) {
      const CBiEdge edge = face.edge_n(i);
      if (IsOutlineEdge(edge, *entry, face)) collected_.push_back({cs, edge, face, CFeature()});
    }
  }
}

void FaceOutlines::ChainOutlineEdges() {
  while (!collected_.empty()) {
    OutlineChain chain;
    chain.push_back(collected_.front());
    collected_.erase(collected_.begin());
    const CBiEdge& first = chain.front().edge;
    // An edge that closes on itself, such as a full circle, becomes a chain of its own.
    if (first.n_vertices() >= 2 && first.vertex_n(0).entity() != first.vertex_n(1).entity()) {
      const CBiVertex start = first.vertex_n(0);
      CBiVertex end = first.vertex_n(1);
      bool closed = false, appended = true;
      // One pass can miss an edge listed before the one it follows. With end B and the list C-D,
      // B-C, the first pass takes B-C and the second C-D. Passes stop when the chain closes or one
      // adds nothing.
      while (!collected_.empty() && !closed && appended) {
        appended = false;
        for (size_t i = 0; i < collected_.size() && !closed;) {
          const CBiEdge& e = collected_[i].edge;
          const int k = EdgeVertexIndex(e, end);
          if (k < 0) {
            ++i;
            continue;
          }
          // The new end is read before the erase below, because e refers into collected_.
          end = e.n_vertices() >= 2 ? e.vertex_n(1 - k) : e.vertex_n(k);
          chain.push_back(collected_[i]);
          collected_.erase(collected_.begin() + std::ptrdiff_t(i));
          appended = true;
          closed = end.entity() == start.entity();
        }
      }
    }
    chains_.push_back(std::move(chain));
  }
}

void FaceOutlines::OrientOutlineChains() {
  for (OutlineChain& chain : chains_) {
    bool havePrev = false;
    TPt3d prevEnd{};
    for (OutlineEdge& e : chain) {
      CFeature f = OutlineEdgeToFeature(e);
      if (f.type != kFeatNothing) e.feature = f;
      // An edge without an element has no ends to follow on from: the next one is turned to run
      // on from the last edge that has them.
      if (e.feature.type == kFeatNothing) continue;
      // The first edge with an element keeps its direction. If it ends at (10,0) and the next runs
      // from (10,5) to (10,0), the squared distances are 25 and 0, so the next one is reversed.
      if (havePrev && Dist2(e.feature.start(), prevEnd) > Dist2(e.feature.end(), prevEnd)) e.feature.reverse();
      prevEnd = e.feature.end();
      havePrev = true;
    }
  }
}

void FaceOutlines::OutlinesToRegion(CPathRgn& region) const {
  for (const OutlineChain& chain : chains_) {
    region.begin_shape(true, true, -1);
    for (const OutlineEdge& e : chain) {
      if (e.feature.type == kFeatNothing) continue;
      CFeature f = e.feature;
      FlattenFeatureZ(f);
      region.add(f);
    }
    region.end_shape();
  }
}

// Moves a surface point by rc along the full normal and by s along its horizontal direction,
// keeping Z. With rc 2 and s 8, a wall normal (1,0,0) moves the point 10 in X, and a sloped normal
// (0.6,0,0.8) moves it 1.2 + 8 = 9.2. A vertical normal has no horizontal direction and gives no
// shift.
TPt3d FaceOutlines::OffsetPoint(const TPt3d& p, const TPt3d& n) const {
  TPt3d l{n.x, n.y, 0};
  const double len = std::hypot(n.x, n.y);
  if (len >= 1e-30) l = {n.x / len, n.y / len, 0};
  return {p.x + offsets_.rc * n.x + offsets_.s * l.x, p.y + offsets_.rc * n.y + offsets_.s * l.y, p.z};
}

// Bridges the gap from the end e of one offset edge to the start s of the next; te and ts are the
// travel directions there, and v is the corner before offsetting.
void FaceOutlines::WriteJoin(CPathRgn& region, const TPt3d& e, const TPt3d& te, const TPt3d& s, const TPt3d& ts,
                             const TPt3d& v) const {
  const double t = UnitTolerance();
  const double dE = std::hypot(e.x - v.x, e.y - v.y), dS = std::hypot(s.x - v.x, s.y - v.y);
  CFeature f;
  if (std::fabs(dE - dS) <= t && dE > t) {
    // Around the corner at the tool's distance.
    const double cross = (e.x - v.x) * (s.y - v.y) - (e.y - v.y) * (s.x - v.x);
    // The sign tells which way s lies from e around v: with v at the origin, e (5,0) and s (0,5),
    // cross is 25, so the direction is 1.
    f = MakeArcFeature(e, s, v, dE, cross > 0 ? 1 : 0);
  } else if (std::fabs(dE - dS) <= t) {
    f = LineFeature(e, s);  // the corner itself: no room for an arc
  } else {
    // The ends lie at different distances from the corner, so no arc about v meets both. The cubic
    // leaves along te and arrives along ts, with end vectors a third of the gap long: 1 for a gap
    // of 3.
    const double l = std::sqrt(Dist2(e, s));
    f.set_type(kFeatCubic);
    f.set_start(e);
    f.set_end(s);
    FeatCubic& c = f.u.std_feat.feat_type.acubic;
    c.d1[0] = float(l / 3 * te.x), c.d1[1] = float(l / 3 * te.y), c.d1[2] = float(l / 3 * te.z);
    c.d2[0] = float(-l / 3 * ts.x), c.d2[1] = float(-l / 3 * ts.y), c.d2[2] = float(-l / 3 * ts.z);
  }
  FlattenFeatureZ(f);
  region.add(f);
}

void FaceOutlines::OffsetOutlinesToRegion(CPathRgn& region) {
  const double t = UnitTolerance();
  for (const OutlineChain& chain : chains_) {
    // Each chain gets its own region, so the loop cleaning at the end works on that chain alone.
    CPathRgn temp;
    temp.begin_shape_with(true, true, -1, PathBufParams(0, 1, 1, t, 2.6e-7 * deg_con));
    bool started = false;
    TPt3d s0{}, ts0{}, e{}, te{}, lastV{};
    for (const OutlineEdge& oe : chain) {
      double t0 = 0, t1 = 0;
      if (!oe.edge.param_bounds(&t0, &t1)) continue;
      const bool hasFeature = oe.feature.type != kFeatNothing;
      // The length sets the number of pieces, each at most 100 tolerances long until the cap is
      // reached: length 25 at tolerance 0.01 gives 25.
      const double len = hasFeature ? oe.feature.length() : EdgePointsLength(oe.edge);
      // At least one piece, so an edge is never left out of its chain.
      const int32_t n = int32_t(std::clamp(std::ceil(len / (100 * t)), 1.0, kMaxSamples));
      bool reversed = false;
      if (hasFeature) {
        const TPt3d fs = oe.feature.start();
        // Orienting may have turned the element, but the edge's parameter range stays as it was;
        // the element's start is matched to the nearer end of the range to find the travel
        // direction.
        reversed = Dist2(fs, OutlineEdgePointAt(oe, t0)) > Dist2(fs, OutlineEdgePointAt(oe, t1));
      }
      const double tS = reversed ? t1 : t0;
      const double step = (t1 - t0) / n * (reversed ? -1 : 1);
      // The travel direction along the chain: against the parameter when the edge runs reversed.
      const double sense = reversed ? -1 : 1;
      std::vector<TPt3d> pts(size_t(n) + 1);
      TPt3d p, nrm, tan, ts;
      if (!EvalOutlineEdge(oe, tS, p, nrm, tan)) continue;
      pts[0] = OffsetPoint(p, nrm);
      ts = {tan.x * sense, tan.y * sense, tan.z * sense};
      const TPt3d v = p;
      bool ok = true;
      for (int32_t k = 1; k <= n && ok; ++k) {
        // The last sample uses the exact end parameter, so rounding in k * step cannot shift the
        // edge's end.
        ok = EvalOutlineEdge(oe, k == n ? (reversed ? t0 : t1) : tS + k * step, p, nrm, tan);
        pts[size_t(k)] = OffsetPoint(p, nrm);
      }
      // Nothing has been written for this edge yet, so a failed sample drops it whole and the next
      // edge is joined to the last good end.
      if (!ok) continue;
      if (!started) {
        s0 = pts[0], ts0 = ts;
        started = true;
      } else if (Differs(pts[0], e, t)) {
        WriteJoin(temp, e, te, pts[0], ts, v);
      }
      std::vector<TPt3d>& samples = fitter_.samples();
      samples.clear();
      for (const TPt3d& q : pts) samples.push_back({q.x, q.y, 0});
      e = pts.back();
      te = {tan.x * sense, tan.y * sense, tan.z * sense};
      lastV = p;
      // An arc needs at least three samples. It replaces the lines when the fit returns 0, and it
      // is built between the first and last offset points, so the joins still meet it.
      if (n >= 2 && fitter_.FitArcToSamples(100 * t) == 0) {
        const ArcFitResult& r = fitter_.result();
        CFeature arc = MakeArcFeature(pts[0], e, r.centre, r.radius, fitter_.ArcFitSweep() > 0 ? 1 : 0);
        FlattenFeatureZ(arc);
        temp.add(arc);
      } else {
        for (int32_t k = 1; k <= n; ++k) {
          CFeature line = LineFeature(pts[size_t(k - 1)], pts[size_t(k)]);
          FlattenFeatureZ(line);
          temp.add(line);
        }
      }
    }
    // The first start and its direction were kept for this closing join; an open chain is also led
    // back to its start.
    if (started && Differs(e, s0, t)) WriteJoin(temp, e, te, s0, ts0, lastV);
    temp.end_shape();
    temp.clean_single_loop();
    region.append_region(temp);
  }
}

void BuildFaceOutlines(int32_t tool, CPathRgn& region, bool offset) {
  CSolidList& selection = GetSolidSelectList();
  // With no face selected the region is left untouched.
  if (selection.Count(kSolidListFace) == 0) return;
  FaceOutlines run(OutlineOffsetsOfTool(tool));
  run.CollectOutlineEdges(selection);
  run.ChainOutlineEdges();
  run.OrientOutlineChains();
  if (offset) run.OffsetOutlinesToRegion(region);
  else run.OutlinesToRegion(region);
}

void OperationRegionCommand(int32_t tool, bool offset, CPathRgn& region) {
  BuildFaceOutlines(tool, region, offset);
}
