/*
 * Builds, divides and trims passes on one blend face, partly in space and partly in the face's (u,
 * v) plane. While a pass is trimmed, its surfacePoint holds (u, v, 0), so it has to be evaluated
 * on the face before it can serve as a place in space. MakeCoEdgePasses follows that whole path,
 * from two runs through division and trimming to the wanted number of passes. BoundaryLink works
 * apart from it: it walks the face's outline both ways between two points and adds the shorter way
 * to a pass.
 */
#include "toolpaths/surfacepasses/blend_pass_ops.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

double Dist(const CBiPoint& a, const CBiPoint& b) { return (a - b).length(); }

// The parameter of the point of the segment nearest p, not clamped; 0 for a segment of no length.
double SegmentParam(const TPt3d& a, const TPt3d& b, const TPt3d& p) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  return l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
}

std::vector<stUV> BoundaryRing(const CBlendFace& face) {
  return std::vector<stUV>(face.outline.boundary.begin(), face.outline.boundary.end());
}

// The point is taken as given and only the normal is evaluated, so p has to be the face's point at
// (u, v). The part point and the auxDirection are not set here.
void AppendIsoPoint(const CBlendFace& face, const CBiFace& f, const CBiPoint& p, double u, double v, BlendPass& pass) {
  stBlendPassPoint q;
  q.surfacePoint = p;
  q.faceId = face.faceId, q.bodyId = face.bodyId;
  q.trimId = face.trimId, q.evalFlag = face.evalFlag;
  q.u = u, q.v = v;
  CBiUnitVector n;
  f.normal(face.trimId, face.evalFlag, u, v, &n);
  q.normal = n;
  pass.push_back(q);
}

}  // namespace

void CBlendFace::PointToParams(const CBiPoint& point, double* u, double* v) const {
  const CBiFace f = Face();
  f.params(point, u, v);
  const std::list<stUV>& ring = outline.boundary;
  // Picks, of the first and last crossing, the one whose point lies nearer the face's point at
  // (u, v): the parameter a periodic surface gave from the wrong period.
  auto nearer = [&](const std::vector<stUV>& c, bool takeU) {
    // With fewer than two crossings there is nothing to choose between, and the parameter stays as
    // it was.
    if (c.size() < 2) return;
    CBiPoint at, first, last;
    f.eval(trimId, *u, *v, &at);
    f.eval(trimId, c.front().u, c.front().v, &first);
    f.eval(trimId, c.back().u, c.back().v, &last);
    const stUV& pick = Dist(first, at) <= Dist(last, at) ? c.front() : c.back();
    if (takeU) *u = pick.u;
    else *v = pick.v;
  };
  // u is put right before v, because the crossings for v are taken at the u found here.
  if (*u < umin || *u > umax) {
    std::vector<stUV> c;
    CrossingsAtV(*this, *v, ring, c);
    nearer(c, true);
  }
  if (*v < vmin || *v > vmax) {
    std::vector<stUV> c;
    CrossingsAtU(*this, *u, ring, c);
    nearer(c, false);
  }
}

void CBlendFace::MakeUIsoPass(int32_t count, const CBiPoint* points, double u, const double* vValues, bool reverse,
                              BlendPass& pass) const {
  const CBiFace f = Face();
  BlendPass made;
  for (int32_t i = 0; i < count; ++i) AppendIsoPoint(*this, f, points[i], u, vValues[i], made);
  // Only the new points are turned round; those already in the pass keep their order, and the new
  // ones go behind them.
  if (reverse) made.reverse();
  pass.splice(pass.end(), made);
}

// The counterpart of MakeUIsoPass with v held fixed: points and uValues must both hold count
// entries, matched by index.
void CBlendFace::MakeVIsoPass(int32_t count, const CBiPoint* points, double v, const double* uValues, bool reverse,
                              BlendPass& pass) const {
  const CBiFace f = Face();
  BlendPass made;
  for (int32_t i = 0; i < count; ++i) AppendIsoPoint(*this, f, points[i], uValues[i], v, made);
  if (reverse) made.reverse();
  pass.splice(pass.end(), made);
}

// The body interface's SurfVMaxLength (u, v0, v1) measures the curve u = const across v.
double CBlendFace::TrimmedUMaxLength(const double box[4], int32_t count) const {
  const CBiFace f = Face();
  double best = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The box is read as u start, v start, u end, v end. The last station is set right on the far
    // edge, so a count of 1 measures there alone, and a count of 0 returns 0.
    const double ui = i < count - 1 ? box[0] + i * (box[2] - box[0]) / count : box[2];
    best = std::max(best, f.SurfVMaxLength(ui, box[1], box[3]));
  }
  return best;
}

double CBlendFace::TrimmedVMaxLength(const double box[4], int32_t count) const {
  const CBiFace f = Face();
  double best = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The same sampling across v, with each curve measured between the u limits of the box.
    const double vi = i < count - 1 ? box[1] + i * (box[3] - box[1]) / count : box[3];
    best = std::max(best, f.SurfUMaxLength(vi, box[0], box[2]));
  }
  return best;
}

// Brings all passes to the point count of the first one. The reference matters only by being empty
// or not; its points are not read.
void EqualizePassPoints(const CBlendFace&, const BlendPass& reference, int32_t n, BlendPassList& passes) {
  if (passes.empty()) return;
  auto it = passes.begin();
  int32_t m = 0;
  if (!reference.empty()) {
    // The first pass keeps its points and sets the count: with 8 points, each later pass is
    // divided into 7 intervals.
    for (stBlendPassPoint& p : *it) p.reEvaluate = 1;
    m = int32_t(it->size());
  } else {
    BlendPass divided;
    DivideFlowLine(FlowDivision(n, nullptr, &*it), divided, false);
    it->swap(divided);
    // n intervals have n + 1 points, so the m - 1 below gives the other passes n intervals too.
    m = n + 1;
  }
  for (++it; it != passes.end(); ++it) {
    BlendPass divided;
    DivideFlowLine(FlowDivision(m - 1, nullptr, &*it), divided, false);
    it->swap(divided);
  }
}

void EqualizeTwoPasses(const CBlendFace& face, const BlendPass& reference, int32_t n, BlendPass& passA,
                       BlendPass& passB) {
  // The passes are copied in and out again; passA stands first and so sets the point count for
  // passB.
  BlendPassList two{passA, passB};
  EqualizePassPoints(face, reference, n, two);
  passA = two.front();
  passB = two.back();
}

void CBlendFace::ResampleUVRun(double step, std::vector<stUV>& run) const {
  const CBiFace f = Face();
  BlendPass pass;
  for (const stUV& p : run) {
    stBlendPassPoint q;
    f.eval(trimId, p.u, p.v, &q.surfacePoint);
    q.u = p.u, q.v = p.v;
    q.faceId = faceId, q.bodyId = bodyId, q.trimId = trimId, q.evalFlag = evalFlag;
    pass.push_back(q);
  }
  const double L = BlendPassLength(pass);
  // Without a positive step and length the run is left unchanged, which also keeps the division
  // below from dividing by zero.
  if (!(step > 0 && L > 0)) return;
  BlendPassList one{pass};
  // Rounding up keeps the average interval within the step: a length of 10 with step 3 gives 4
  // intervals averaging 2.5.
  EqualizePassPoints(*this, BlendPass(), int32_t(std::ceil(L / step)), one);
  if (one.front().empty()) return;
  std::vector<stUV> out;
  // Only points marked with 1 go back into the run; the others served the division alone.
  for (const stBlendPassPoint& p : one.front())
    if (p.reEvaluate == 1) out.push_back({p.u, p.v});
  run.swap(out);
}

void ReversePasses(BlendPassList& passes, bool reversePoints, bool reverseOrder) {
  if (reversePoints)
    for (BlendPass& p : passes) p.reverse();
  if (reverseOrder) passes.reverse();
}

void ClearPassMarks(BlendPassList& passes) {
  for (BlendPass& p : passes)
    for (stBlendPassPoint& q : p) q.reEvaluate = 0;
}

void CBlendFace::MakeCoEdgePasses(int32_t count, bool reevaluate, const BlendPass& runA, const BlendPass& runB,
                                  const std::vector<stUV>& entry, const std::vector<stUV>& exit,
                                  BlendPassList& out) const {
  BlendPassList across;
  TransposePasses(BlendPassList{runA, runB}, across);
  // The longer of the two polylines sets how finely the space between the runs is divided.
  const int32_t n = int32_t(std::max(entry.size(), exit.size()));
  BlendPassList divided;
  DivideFlowLines(FlowFamilyDivision(n, nullptr, nullptr, &across), divided, false);
  BlendPassList M;
  TransposePasses(divided, M);
  // With fewer than two passes there is no first and last to work between, and out is not touched.
  if (M.size() < 2) return;
  // The outer two passes are taken out during trimming, so the entry and exit polylines cut only
  // the passes between them.
  BlendPass F = M.front(), G = M.back();
  M.pop_front();
  M.pop_back();
  if (!M.empty()) {
    if (!entry.empty()) TrimPassesAtEntry(*this, entry, M);
    if (!exit.empty()) TrimPassesAtExit(*this, exit, M);
  }
  M.push_front(std::move(F));
  M.push_back(std::move(G));
  std::vector<double> fromF, fromG;
  // The proportions of the outer passes are gathered only when the points are not evaluated again;
  // otherwise both lists go into the division empty.
  if (!reevaluate) {
    FlowLineProportions(M.front(), fromF);
    FlowLineProportions(M.back(), fromG);
  }
  ClearPassMarks(M);
  if (reevaluate) {
    const CBiFace f = Face();
    // Trimmed points still stand at (u, v, 0); this puts each one on the face before the final
    // division measures between them.
    for (BlendPass& p : M)
      for (stBlendPassPoint& q : p) f.eval(trimId, q.u, q.v, &q.surfacePoint);
  }
  DivideFlowLines(FlowFamilyDivision(count, &fromF, &fromG, &M), out, false);
}

// The trimming walk starts at a pass's front and drops what follows the crossing, so this shortens
// or extends the back end.
void TrimPassesAtEntry(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPassList& passes) {
  for (BlendPass& p : passes) TrimPassAtPolyline(face, polyline, p);
}

void TrimPassesAtExit(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPassList& passes) {
  // Turning the points round lets the same walk work on the front end; the second turn restores
  // the direction.
  ReversePasses(passes, true, false);
  for (BlendPass& p : passes) TrimPassAtPolyline(face, polyline, p);
  ReversePasses(passes, true, false);
}

// Shortens the feature to its crossing with the polyline and returns true, or leaves it alone and
// returns false. The segments are tried in polyline order, and the first one that is crossed
// decides.
bool CutAtPolyline(const CBlendFace&, const std::vector<stUV>& polyline, CFeature& feature) {
  const trLineGeo line{feature.start(), feature.end()};
  SolutionBlock block;
  for (size_t k = 1; k < polyline.size(); ++k) {
    const trLineGeo seg{{polyline[k - 1].u, polyline[k - 1].v, 0}, {polyline[k].u, polyline[k].v, 0}};
    if (IntersectLineLine(line, seg, UnitTolerance(), block) != 1) continue;
    const TPt3d s = SolutionPoint(block, 0);
    // The intersection is taken as one of unbounded lines, so the point has to be checked against
    // both segments.
    if (LocateOnSegment(line, s) == kLocOutside || LocateOnSegment(seg, s) == kLocOutside) continue;
    feature.set_end(TPt3d{s.x, s.y, 0});
    return true;
  }
  return false;
}

void TrimPassAtPolyline(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPass& pass) {
  // A pass without length has no direction to follow and is left as it is, as is any pass when the
  // polyline is empty.
  if (!(BlendPassLength(pass) > 0) || polyline.empty()) return;
  BlendPass trimmed;
  trimmed.push_back(pass.front());
  trimmed.back().reEvaluate = 0;
  // Points appended here stand at their (u, v) until they are evaluated again.
  auto reached = [&trimmed](const stBlendPassPoint& from, const TPt3d& at) {
    stBlendPassPoint q = from;
    q.reEvaluate = 0;
    q.u = at.x, q.v = at.y;
    q.surfacePoint = {at.x, at.y, 0};
    trimmed.push_back(q);
  };
  TPt3d E{pass.front().surfacePoint.x, pass.front().surfacePoint.y, 0};
  TPt3d lastStart = E;
  bool cut = false;
  for (auto it = std::next(pass.begin()); it != pass.end(); ++it) {
    CFeature step = LineFeature(E, {it->surfacePoint.x, it->surfacePoint.y, 0});
    if (CutAtPolyline(face, polyline, step)) {
      reached(*it, step.end());
      cut = true;
      break;
    }
    reached(*it, step.end());
    // The start of the last step is remembered to give the direction in which an uncut pass is
    // extended.
    lastStart = E;
    E = step.end();
  }
  if (!cut) {
    const double dx = E.x - lastStart.x, dy = E.y - lastStart.y, l = std::hypot(dx, dy);
    if (l > 0) {
      // The longer side of the face's parameter range is the length of the extension; if that
      // still misses the polyline, the pass keeps its own end.
      const double reach = std::max(face.umax - face.umin, face.vmax - face.vmin);
      CFeature extension = LineFeature(E, {E.x + dx / l * reach, E.y + dy / l * reach, 0});
      if (CutAtPolyline(face, polyline, extension) && extension.length() > 0) reached(pass.back(), extension.end());
    }
  }
  pass.swap(trimmed);
}

double DistanceToSegment2D(const CBlendFace&, const TPt3d& A, const TPt3d& B, const TPt3d& P, TPt3d* Q) {
  // Returns the squared distance and sets Q to the nearest point, held to the segment. For A (0,
  // 0), B (4, 0) and P (6, 3), t is 1.5, so Q is B and the result is 4 + 9 = 13.
  const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
  const double t = SegmentParam(A, B, P);
  if (l2 < UnitTolerance() * 1e-10 || t < 0) *Q = A;
  else if (t > 1) *Q = B;
  else *Q = {A.x + t * dx, A.y + t * dy, A.z};
  const double ex = P.x - Q->x, ey = P.y - Q->y;
  return ex * ex + ey * ey;
}

int32_t NearestBoundarySegment(const CBlendFace& face, const stBlendPassPoint& point, const std::vector<stUV>& ring,
                               double* t) {
  int32_t best = -1;
  double bestD = 0;
  const TPt3d P{point.u, point.v, 0};
  for (size_t i = 1; i < ring.size(); ++i) {
    const TPt3d A{ring[i - 1].u, ring[i - 1].v, 0}, B{ring[i].u, ring[i].v, 0};
    // Doubled points make segments of no length, which arise when a ring that repeats its first
    // point is rotated in BoundaryRun.
    if (A.x == B.x && A.y == B.y) continue;
    TPt3d Q;
    const double d = DistanceToSegment2D(face, A, B, P, &Q);
    const double s = SegmentParam(A, B, Q);
    // The end of a segment (s = 1) is left to the next segment, where it is s = 0, so a corner is
    // not claimed by both.
    if ((best < 0 || d < bestD) && s >= 0 && s < 1) {
      best = int32_t(i);
      bestD = d;
      *t = s;
    }
  }
  // The segment is counted from 1, running from ring[i - 1] to ring[i]; -1 means none was found,
  // and then t is not written.
  return best;
}

double BoundaryRun(const CBlendFace& face, const stBlendPassPoint& a, const stBlendPassPoint& b,
                   const std::vector<stUV>& boundary, std::vector<stUV>& run) {
  if (a.faceId != b.faceId) return 0;
  double t = 0;
  const int32_t i = NearestBoundarySegment(face, a, boundary, &t);
  if (i < 0) return 0;
  // The boundary is rotated so that the segment nearest a comes first: with points P0 to P4, i = 3
  // and t = 0, the ring reads P2, P3, P4, P0, P1 and then P2 again.
  std::vector<stUV> ring(boundary.begin() + (i - 1), boundary.end());
  ring.insert(ring.end(), boundary.begin(), boundary.begin() + (i - 1));
  if (t > 0) {
    ring.push_back(ring.front());
    ring.front() = {a.u, a.v};
  } else {
    ring.push_back(ring.front());
  }
  double tb = 0;
  const int32_t j = NearestBoundarySegment(face, b, ring, &tb);
  if (j < 0) return 0;
  // Segment j runs from point j to point j + 1, counted from 1.
  return SubPolylineLength(face, 1, 0, j + 1, tb, ring, run);
}

void CBlendFace::BoundaryLink(const stBlendPassPoint& a, const stBlendPassPoint& b, BlendPass& pass) const {
  if (a.faceId != b.faceId) return;
  const std::vector<stUV> ring = BoundaryRing(*this);
  std::vector<stUV> there, back;
  const double lThere = BoundaryRun(*this, a, b, ring, there);
  // Both runs follow the ring's own direction, so the second one covers the other way round.
  const double lBack = BoundaryRun(*this, b, a, ring, back);
  if (lThere > lBack) {
    // The shorter way was measured from b to a and is turned round, so the link still leads from a
    // to b.
    std::reverse(back.begin(), back.end());
    there.swap(back);
  }
  const CBiFace f = Face();
  BlendPass link;
  for (const stUV& p : there) {
    CBiPoint at;
    f.eval(trimId, p.u, p.v, &at);
    AppendIsoPoint(*this, f, at, p.u, p.v, link);
  }
  const double d = 1e-4 * UnitTolerance();
  for (auto it = link.begin(); it != link.end();) {
    auto next = std::next(it);
    if (next == link.end()) break;
    if (std::fabs(next->surfacePoint.x - it->surfacePoint.x) <= d &&
        std::fabs(next->surfacePoint.y - it->surfacePoint.y) <= d &&
        std::fabs(next->surfacePoint.z - it->surfacePoint.z) <= d)
      link.erase(next);
    else
      it = next;
  }
  pass.splice(pass.end(), link);
}
