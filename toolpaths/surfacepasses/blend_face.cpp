/*
 * Builds the boundary outline of a blend face from its trim curves and derives the UV-box layout
 * and direction from it. PrepareOutline drives the work: it fetches the trim loops, sets the
 * parameter range, then either turns the curves into edges and merges iso runs, or lays four box
 * edges and attaches the curve samples to them. The trim id obtained there is used by the later
 * evaluations and is released by the destructor of the owning face. IsUVBox and SetUVBoxDirection
 * work on the finished edges and rely on the order low u, low v, high u, high v.
 */
#include "toolpaths/surfacepasses/blend_face.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

bool TakesPart(const stSpCurvePoints& c) { return c.count > 1 && c.points[0].w == 0; }

// The span of an iso edge along its free parameter: v for an iso-u edge, u for an iso-v edge.
double Span(const stBlendEdge& e) {
  // The sign gives the sense of travel, which EdgeRunMerger compares. An edge without points
  // yields 0, so its product with another span is never positive and it is not merged as a
  // continuation.
  if (e.uvPoints.empty()) return 0;
  return e.edgeKind == kBlendEdgeIsoU ? e.uvPoints.back().v - e.uvPoints.front().v
                                      : e.uvPoints.back().u - e.uvPoints.front().u;
}

// The test is per axis, so points up to about 1.7 d apart in space can still match.
bool Within(const CBiPoint& a, const CBiPoint& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

// Either sense is accepted, because two faces may walk their common edge in opposite directions.
bool SegmentsMatchBody(const stSegment& a, const stSegment& b, double d) {
  return (Within(a.start, b.start, d) && Within(a.end, b.end, d)) ||
         (Within(a.start, b.end, d) && Within(a.end, b.start, d));
}

}  // namespace

// ---- Records and the face family --------------------------------------------------------------

CBlendFace::CBlendFace(CBiId face, CBiId body, int32_t dir, const stBlendInfo& info)
    : faceId(face), bodyId(body), direction(dir), blend(info) {}

CBlendFace::CBlendFace(CBiId face, CBiId body, int32_t dir, const stBlendInfo& info,
                       const stBlendFaceOutline& o)
    : faceId(face), bodyId(body), direction(dir), blend(info), outline(o) {}

CBlendFace::~CBlendFace() {
  // An id of 0 or less means there is nothing to release. When a face is replaced by a specialised
  // one, ownsTrim moves with the id so that only one of them deletes it.
  if (ownsTrim && trimId > 0) Face().DeleteTrimData(trimId);
}

// The flow and cross layouts' pass builders come with the rest of the chain run; until then
// such a face gets no pass, which sends the run to its point-grid road.

CUVBoxBlendFace::CUVBoxBlendFace(CBiId face, CBiId body, int32_t dir, const stBlendInfo& info,
                                 const stBlendFaceOutline& o)
    : CBlendFace(face, body, dir, info, o) {
  const auto& e = outline.edges;
  // Checked before the reads below, since front() on an empty list is undefined. Each bound comes
  // from the edge on which that parameter is constant, so the edges must come in the order low u,
  // low v, high u, high v.
  if (e.size() < 4 || e[0].uvPoints.empty() || e[1].uvPoints.empty() || e[2].uvPoints.empty() ||
      e[3].uvPoints.empty())
    throw std::invalid_argument("a UV-box blend face needs four edges with parameter points");
  ua = e[0].uvPoints.front().u;
  va = e[1].uvPoints.front().v;
  ub = e[2].uvPoints.front().u;
  vb = e[3].uvPoints.front().v;
}

// ---- Outline preparation ------------------------------------------------------------------------

void CBlendFace::PrepareOutline(double t, double r) {
  const CBiFace f = Face();
  // Tightens the tolerance for round blends: with radius 6 and r = 2 it becomes 6 / 8 = 0.75 of t.
  // Half of the result goes to the trim loop output.
  if (blend.type == kBiBlendRound && blend.radius > 0) t = blend.radius / (blend.radius + r) * t;
  outline.faceKind = kFaceGeneral;
  int32_t count = 0;
  stSpCurvePoints* loops = nullptr;
  f.OutputParamTrimLoops(t * 0.5, 0, 0, &trimId, &evalFlag, &count, &loops);
  CollectTrimPoints(count, loops, outline.boundary);
  auto boundaryBox = [&] {
    umin = vmin = std::numeric_limits<double>::max();
    umax = vmax = std::numeric_limits<double>::lowest();
    for (const stUV& p : outline.boundary) {
      umin = std::min(umin, p.u), umax = std::max(umax, p.u);
      vmin = std::min(vmin, p.v), vmax = std::max(vmax, p.v);
    }
  };
  if (f.is_uv_box(&umin, &vmin, &umax, &vmax)) {
    outline.faceKind = kFaceUVBox;
    // A trimmed box takes its range from the trim points instead of the bounds is_uv_box reported.
    if (trimId > 0) boundaryBox();
  } else {
    // Must precede EdgesFromTrimCurves, whose polyline simplification derives its tolerance from
    // this range.
    boundaryBox();
  }
  if (outline.faceKind == kFaceGeneral) {
    // Edges are made only from the curves before the first one that has points and a nonzero w in
    // its first point.
    int32_t n = 0;
    while (n < count && !(loops[n].count > 0 && !(loops[n].points[0].w == 0))) ++n;
    EdgesFromTrimCurves(n, loops, outline.edges);
    MergeIsoEdgeRuns(*this, outline.edges);
    // Rebuilt from the merged edges, so that the boundary points follow the edges' order after
    // rotation and merging.
    outline.boundary.clear();
    for (const stBlendEdge& e : outline.edges)
      for (const stBlendEdgePoint& s : e.samples) outline.boundary.push_back({s.u, s.v});
  } else {
    const double bounds[4] = {umin, vmin, umax, vmax};
    BoxEdges(bounds, outline.edges);
    std::list<std::list<stBlendEdgePoint>> samples;
    TrimCurveSamples(count, loops, samples);
    AttachLoopSamples(*this, samples, outline.edges);
  }
  // The loops and their point arrays belong to this function once output; the edges, samples and
  // boundary hold copies.
  for (int32_t i = 0; i < count; ++i) delete[] loops[i].points;
  delete[] loops;
}

// Appends to samples without clearing them. The evaluation uses trimId, so the trim loops must
// have been output first.
void CBlendFace::EvalEdgePoints(const std::list<stUV>& points, std::list<stBlendEdgePoint>& samples) const {
  const CBiFace f = Face();
  for (const stUV& p : points) {
    stBlendEdgePoint s{p.u, p.v, {}};
    f.eval(trimId, p.u, p.v, &s.point);
    samples.push_back(s);
  }
}

void CBlendFace::CollectTrimPoints(int32_t count, const stSpCurvePoints* curves, std::list<stUV>& boundary) const {
  for (int32_t i = 0; i < count; ++i)
    if (TakesPart(curves[i]))
      for (int32_t k = 0; k < curves[i].count; ++k) boundary.push_back({curves[i].points[k].u, curves[i].points[k].v});
}

void CBlendFace::EdgesFromTrimCurves(int32_t count, const stSpCurvePoints* curves,
                                     std::vector<stBlendEdge>& edges) const {
  const CBiFace f = Face();
  const double t = 0.1 * UnitTolerance();
  for (int32_t i = 0; i < count; ++i) {
    if (curves[i].count <= 1) continue;
    stBlendEdge e;
    for (int32_t k = 0; k < curves[i].count; ++k) e.uvPoints.push_back({curves[i].points[k].u, curves[i].points[k].v});
    // Samples are taken before simplification and keep every trim point, while uvPoints is thinned
    // so that a straight curve can come down to two points.
    EvalEdgePoints(e.uvPoints, e.samples);
    SimplifyUVPolyline(*this, e.uvPoints);
    f.eval(trimId, e.uvPoints.front().u, e.uvPoints.front().v, &e.startPoint);
    f.eval(trimId, e.uvPoints.back().u, e.uvPoints.back().v, &e.endPoint);
    e.edgeKind = kBlendEdgeOther;
    if (e.uvPoints.size() == 2) {
      const stUV& a = e.uvPoints.front();
      const stUV& b = e.uvPoints.back();
      // Only a two-point edge can be iso. One shorter than t in both parameters counts as iso-u,
      // because u is tested first.
      e.edgeKind = std::fabs(a.u - b.u) <= t ? kBlendEdgeIsoU : std::fabs(a.v - b.v) <= t ? kBlendEdgeIsoV : kBlendEdgeOther;
    }
    e.uValue = e.uvPoints.front().u;
    e.vValue = e.uvPoints.back().v;
    e.side = kBlendSideNone;
    edges.push_back(std::move(e));
  }
}

void CBlendFace::BoxEdges(const double b[4], std::vector<stBlendEdge>& edges) const {
  const CBiFace f = Face();
  const double u0 = b[0], v0 = b[1], u1 = b[2], v1 = b[3];
  // The four edges form a closed walk: down the low-u side, along low v, up the high-u side and
  // back along high v. The box constructor and the direction tables depend on this order.
  const stUV table[4][2] = {{{u0, v1}, {u0, v0}}, {{u0, v0}, {u1, v0}}, {{u1, v0}, {u1, v1}}, {{u1, v1}, {u0, v1}}};
  const int32_t kinds[4] = {kBlendEdgeIsoU, kBlendEdgeIsoV, kBlendEdgeIsoU, kBlendEdgeIsoV};
  for (int i = 0; i < 4; ++i) {
    stBlendEdge e;
    e.uvPoints = {table[i][0], table[i][1]};
    f.eval(trimId, table[i][0].u, table[i][0].v, &e.startPoint);
    f.eval(trimId, table[i][1].u, table[i][1].v, &e.endPoint);
    e.edgeKind = kinds[i];
    e.uValue = table[i][0].u;
    e.vValue = table[i][0].v;
    e.side = kBlendSideNone;
    edges.push_back(std::move(e));
  }
}

void CBlendFace::TrimCurveSamples(int32_t count, const stSpCurvePoints* curves,
                                  std::list<std::list<stBlendEdgePoint>>& out) const {
  for (int32_t i = 0; i < count; ++i) {
    if (!TakesPart(curves[i])) continue;
    std::list<stUV> uv;
    for (int32_t k = 0; k < curves[i].count; ++k) uv.push_back({curves[i].points[k].u, curves[i].points[k].v});
    std::list<stBlendEdgePoint> samples;
    EvalEdgePoints(uv, samples);
    out.push_back(std::move(samples));
  }
}

// ---- Edge runs ------------------------------------------------------------------------------------

void EdgeRunMerger::flush() {
  for (const stBlendEdge& e : run_) out_->push_back(e);
  run_.clear();
}

// A held run begins with an iso edge and may go on with edges of kind other. The next iso edge
// settles it: a different kind sends the run out unmerged, the same kind and sense joins
// everything into one edge, and the same kind in the opposite sense sends out the first edge, then
// the others merged, and starts a new run.
void EdgeRunMerger::operator()(const stBlendEdge& e) {
  if (e.edgeKind == kBlendEdgeOther) {
    if (run_.empty()) out_->push_back(e);
    else run_.push_back(e);
  } else if (run_.empty()) {
    run_.push_back(e);
  } else if (run_.front().edgeKind != e.edgeKind) {
    flush();
    run_.push_back(e);
  } else if (Span(run_.front()) * Span(e) > 0) {
    run_.push_back(e);
    stBlendEdge merged;
    MergeEdgeRun(run_, merged);
    out_->push_back(std::move(merged));
    run_.clear();
  } else {
    out_->push_back(run_.front());
    run_.erase(run_.begin());
    if (!run_.empty()) {
      stBlendEdge merged;
      MergeEdgeRun(run_, merged);
      out_->push_back(std::move(merged));
    }
    run_.clear();
    run_.push_back(e);
  }
  // The last call empties the run, so total_ must equal the number of edges fed in; with fewer
  // calls the held edges would be lost.
  if (++count_ == total_) flush();
}

bool MergeEdges(const std::vector<stBlendEdge>& run, stBlendEdge& target) {
  if (run.empty()) return false;
  // Kind, side and stored u and v values come from the first edge. Points and samples are simply
  // strung together, so a joint shared by two edges appears twice.
  target = run.front();
  for (size_t i = 1; i < run.size(); ++i) {
    target.uvPoints.insert(target.uvPoints.end(), run[i].uvPoints.begin(), run[i].uvPoints.end());
    target.samples.insert(target.samples.end(), run[i].samples.begin(), run[i].samples.end());
  }
  target.endPoint = run.back().endPoint;
  return true;
}

void MergeEdgeRun(const std::vector<stBlendEdge>& run, stBlendEdge& target) {
  if (run.empty()) return;
  target = run.front();
  const bool other = std::any_of(run.begin(), run.end(), [](const stBlendEdge& e) { return e.edgeKind == kBlendEdgeOther; });
  if (!other) {
    // Keeps a pure iso run at two points: iso-u edges going from v = 0 to 1 and from 1 to 3 become
    // one edge from 0 to 3.
    if (!target.uvPoints.empty() && !run.back().uvPoints.empty()) target.uvPoints.back() = run.back().uvPoints.back();
    if (!target.samples.empty() && !run.back().samples.empty()) target.samples.back() = run.back().samples.back();
  } else {
    target.uvPoints.clear();
    target.samples.clear();
    // A single edge of kind other makes the whole result other, and then all points are kept to
    // preserve the shape.
    target.edgeKind = kBlendEdgeOther;
    for (const stBlendEdge& e : run) {
      target.uvPoints.insert(target.uvPoints.end(), e.uvPoints.begin(), e.uvPoints.end());
      target.samples.insert(target.samples.end(), e.samples.begin(), e.samples.end());
    }
  }
  target.startPoint = run.front().startPoint;
  target.endPoint = run.back().endPoint;
}

void MergeIsoEdgeRuns(CBlendFace&, std::vector<stBlendEdge>& edges) {
  auto first = std::find_if(edges.begin(), edges.end(), [](const stBlendEdge& e) { return e.edgeKind == kBlendEdgeIsoU; });
  if (first == edges.end()) return;
  // Starting at an iso-u edge means that the merger opens with a run. An outline without such an
  // edge is left untouched.
  std::rotate(edges.begin(), first, edges.end());
  auto pass = [&] {
    std::vector<stBlendEdge> out;
    EdgeRunMerger merge(int32_t(edges.size()), &out);
    for (const stBlendEdge& e : edges) merge(e);
    edges = std::move(out);
  };
  pass();
  if (edges.size() >= 4) {
    // The list is a closed loop, but a pass does not join its last edge to its first. Moving the
    // first edge to the end makes them neighbours for a second pass.
    std::rotate(edges.begin(), edges.begin() + 1, edges.end());
    pass();
  }
}

void AttachLoopSamples(const CBlendFace&, const std::list<std::list<stBlendEdgePoint>>& loops,
                       std::vector<stBlendEdge>& edges) {
  const double tol = UnitTolerance();
  auto same = [&](const stBlendEdgePoint& s, const stUV& p) {
    return std::fabs(s.u - p.u) <= tol && std::fabs(s.v - p.v) <= tol;
  };
  for (stBlendEdge& e : edges) {
    if (e.uvPoints.empty()) continue;
    const stUV a = e.uvPoints.front(), b = e.uvPoints.back();
    for (const auto& run : loops) {
      if (run.empty()) continue;
      // A run is accepted in either sense and copied in its own order, so samples may run against
      // uvPoints. An edge that no single run spans end to end gets no samples.
      if ((same(run.front(), a) && same(run.back(), b)) || (same(run.front(), b) && same(run.back(), a))) {
        e.samples.insert(e.samples.end(), run.begin(), run.end());
        break;
      }
    }
  }
}

void SimplifyUVPolyline(const CBlendFace& face, std::list<stUV>& points) {
  if (points.size() < 2) return;
  // Limits the deviation to one percent of the shorter parameter side, so a narrow range is not
  // flattened by the unit tolerance. Ranges of 0.02 and 1 give at most 0.0002.
  const double d = std::min(UnitTolerance(), 0.01 * std::min(face.umax - face.umin, face.vmax - face.vmin));
  CPath path;
  path.open(2, -1);
  {
    PathBuffer buffer(&path, PathBufParams(0, 0, 1, d, 2.6e-7 * kRadToDeg));
    auto p = points.begin();
    for (auto q = std::next(p); q != points.end(); p = q++) {
      CFeature line;
      line.set_type(kFeatLine);
      line.set_start({p->u, p->v, 0});
      line.set_end({q->u, q->v, 0});
      buffer.add(line);
    }
    // Features still held in the buffer have to reach the path before it is read back below.
    buffer.flush();
  }
  std::list<stUV> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (out.empty()) out.push_back({f.start().x, f.start().y});
    out.push_back({f.end().x, f.end().y});
  }
  path.close();
  // A result of fewer than two points is dropped and the input kept, so callers can still read
  // both ends.
  if (out.size() >= 2) points = std::move(out);
}

// ---- The UV box and its direction ---------------------------------------------------------------

bool CBlendFace::IsUVBox() {
  // More than a query: on success it sets faceKind and may reorder the edges.
  if (outline.faceKind == kFaceUVBox) return true;
  auto& e = outline.edges;
  if (e.size() != 4) return false;
  std::vector<stBlendEdge> isoU, isoV;
  for (const stBlendEdge& x : e) {
    if (x.edgeKind == kBlendEdgeOther) return false;
    (x.edgeKind == kBlendEdgeIsoU ? isoU : isoV).push_back(x);
  }
  if (isoU.size() != 2 || isoV.size() != 2) return false;
  outline.faceKind = kFaceUVBox;
  // The lower constant value goes first: iso-u edges at 5 and 2 end up as 2, 5. Only the order of
  // the edges changes, not the sense of their points.
  if (isoU[1].uValue < isoU[0].uValue) std::swap(isoU[0], isoU[1]);
  if (isoV[1].vValue < isoV[0].vValue) std::swap(isoV[0], isoV[1]);
  e = {isoU[0], isoV[0], isoU[1], isoV[1]};
  return true;
}

double CBlendFace::ShortestEdgeChord() const {
  double best = -1;
  for (const stBlendEdge& e : outline.edges) {
    const double l = (e.endPoint - e.startPoint).length();
    // Chords of closed or collapsed edges are ignored, as they would drive the matching tolerance
    // to zero. If none remains, FLT_MAX lets the unit tolerance win in the callers' min.
    if (l > 1e-8 && (best < 0 || l < best)) best = l;
  }
  return best < 0 ? double(FLT_MAX) : best;
}

void CBlendFace::SetUVBoxDirection() {
  const double d = std::min(UnitTolerance(), 0.25 * ShortestEdgeChord());
  const auto& e = outline.edges;
  auto matches = [&](size_t i, const stFlowCoEdge& c) {
    return SegmentsMatch(*this, {e[i].startPoint, e[i].endPoint}, {c.start, c.end}, d);
  };
  // Indexed by box edge. A start on edge 0, at low u, means that u rises along the passes, code 2;
  // an end on that same edge means that u falls, code 3.
  constexpr int32_t kByStart[4] = {2, 0, 3, 1}, kByEnd[4] = {3, 1, 2, 0};
  if (startCoEdge && endCoEdge) {
    for (size_t i = 0; i < e.size(); ++i) {
      if (!matches(i, *startCoEdge)) continue;
      // With both co-edges known, the end must lie opposite the start, for example edges 1 and 3,
      // giving code 0. Otherwise direction keeps its former value, which ClassifyBlendFace checks
      // afterwards.
      if (i < 4 && e.size() >= 4 && matches((i + 2) % 4, *endCoEdge)) direction = kByStart[i];
      break;
    }
  } else if (startCoEdge) {
    for (size_t i = 0; i < e.size(); ++i)
      if (matches(i, *startCoEdge)) {
        if (i < 4) direction = kByStart[i];
        break;
      }
  } else if (endCoEdge) {
    for (size_t i = 0; i < e.size(); ++i)
      if (matches(i, *endCoEdge)) {
        if (i < 4) direction = kByEnd[i];
        break;
      }
  } else {
    // A face on its own runs its passes along its longer iso curves: code 0 takes the curves of
    // constant u, which the body interface measures as curves along v.
    const CBiFace f = Face();
    direction = f.SurfVMaxLength(3) > f.SurfUMaxLength(3) ? 0 : 2;
  }
}

bool SegmentsMatch(const CBlendFace&, const stSegment& a, const stSegment& b, double d) {
  return SegmentsMatchBody(a, b, d);
}
bool SegmentsMatch(const CBlendFaceJob&, const stSegment& a, const stSegment& b, double d) {
  return SegmentsMatchBody(a, b, d);
}
