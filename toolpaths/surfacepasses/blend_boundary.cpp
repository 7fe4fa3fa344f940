/*
 * Turns the outline of a blend face, held as edges sampled in (u, v), into the lines its passes
 * are laid between. For a box face, BoundaryRulings has OppositeSide build the sides facing the
 * two co-edge edges and joins them into one fan about their common corner. For other outlines,
 * FlowBoundaryLines gives two rails and two sides that run in matching directions. Both count on
 * edges and samples following the outline head to tail, since every reversal here derives from
 * that.
 */
#include "toolpaths/surfacepasses/blend_boundary.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"

namespace {

int FirstOfSide(const std::vector<stBlendEdge>& e, int32_t side) {
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].side == side) return int(i);
  return -1;
}

double Dist2(const stUV& a, double u, double v) { return (a.u - u) * (a.u - u) + (a.v - v) * (a.v - v); }

template <class It>
void AppendSamples(const CBlendFace& face, It first, It last, BlendPass& out) {
  for (; first != last; ++first) out.push_back(BlendPointAt(face, first->u, first->v));
}

}  // namespace

stBlendPassPoint BlendPointAt(const CBlendFace& face, double u, double v) {
  stBlendPassPoint p;
  p.surfacePoint = CBiPoint{u, v, 0};
  p.u = u, p.v = v;
  p.faceId = face.faceId, p.bodyId = face.bodyId;
  p.trimId = face.trimId, p.evalFlag = face.evalFlag;
  return p;
}

// The shift and the reversal act on the whole of out, so it has to come in empty. In a box with u
// from 0 to 2, an edge sampled at (0, 0), (0, 1), (0, 3) comes out as (2, 3), (2, 1), (2, 0). An
// edge of another kind returns 0 but still leaves its own samples in out, reversed.
double OppositeSide(const CUVBoxBlendFace& face, int32_t which, std::list<stUV>& out) {
  const auto& e = face.outline.edges;
  const int i = FirstOfSide(e, which);
  if (i < 0) return 0;
  for (const stBlendEdgePoint& s : e[size_t(i)].samples) out.push_back({s.u, s.v});
  if (out.empty()) return 0;
  const double t = 0.001 * UnitTolerance();
  const stUV first = out.front();
  double result = t;
  if (e[size_t(i)].edgeKind == kBlendEdgeIsoU) {
    const double to = std::fabs(first.u - face.ua) <= t ? face.ub : face.ua;
    for (stUV& p : out) p.u = to;
  } else if (e[size_t(i)].edgeKind == kBlendEdgeIsoV) {
    const double to = std::fabs(first.v - face.va) <= t ? face.vb : face.va;
    for (stUV& p : out) p.v = to;
  } else {
    result = 0;
  }
  out.reverse();
  return result;
}

void BoundaryRulings(const CUVBoxBlendFace& face, BlendPassList& out) {
  const auto& e = face.outline.edges;
  if (e.size() != 4) return;
  std::list<stUV> B, C, fan;
  OppositeSide(face, kBlendSideStart, B);
  OppositeSide(face, kBlendSideEnd, C);
  stUV apex;
  // With corners (0, 0), (1, 0), (1, 1), (0, 1) and the co-edges on the first two edges, B runs
  // (1, 1) to (0, 1) and C (0, 1) to (0, 0). Joined without the doubled corner and reversed, the
  // fan goes (0, 0), (0, 1), (1, 1) about the apex (1, 0).
  if (e[0].side == kBlendSideStart && e[1].side == kBlendSideEnd) {
    fan = B;
    if (!C.empty()) fan.insert(fan.end(), std::next(C.begin()), C.end());
    fan.reverse();
    if (e[0].uvPoints.empty()) return;
    apex = e[0].uvPoints.back();
  } else if (e[0].side == kBlendSideStart && e[3].side == kBlendSideEnd) {
    fan = C;
    if (!B.empty()) fan.insert(fan.end(), std::next(B.begin()), B.end());
    if (e[0].uvPoints.empty()) return;
    apex = e[0].uvPoints.front();
  } else {
    return;
  }
  for (const stUV& p : fan) out.push_back({BlendPointAt(face, apex.u, apex.v), BlendPointAt(face, p.u, p.v)});
}

void FlowBoundaryLines(const CBlendFace& face, const BlendPass& given, BlendPass& start, BlendPass& end,
                       BlendPass& startSide, BlendPass& endSide) {
  const auto& e = face.outline.edges;
  bool reversed = false;
  const int s = FirstOfSide(e, kBlendSideStart);
  if (s >= 0) {
    const stBlendEdge& edge = e[size_t(s)];
    if (!given.empty()) {
      for (const stBlendPassPoint& g : given) {
        double u = 0, v = 0;
        face.PointToParams(g.surfacePoint, &u, &v);
        start.push_back(BlendPointAt(face, u, v));
      }
      if (!edge.samples.empty()) {
        const stUV first{edge.samples.front().u, edge.samples.front().v};
        const stUV last{edge.samples.back().u, edge.samples.back().v};
        const double u = start.front().u, v = start.front().v;
        // The given points may run against the outline; the start edge's nearer end tells. The
        // flag then steers the end rail and the sides.
        reversed = Dist2(last, u, v) < Dist2(first, u, v);
      }
    } else {
      AppendSamples(face, edge.samples.begin(), edge.samples.end(), start);
    }
    if (size_t(s) + 1 < e.size() && e[size_t(s) + 1].side == kBlendSideNone) {
      const auto& next = e[size_t(s) + 1].samples;
      AppendSamples(face, next.begin(), next.end(), startSide);
    } else if (!start.empty()) {
      startSide.push_back(reversed ? start.front() : start.back());
    }
  }
  const int n = FirstOfSide(e, kBlendSideEnd);
  if (n >= 0) {
    BlendPass line;
    const auto& samples = e[size_t(n)].samples;
    // Round the outline the end edge runs against the start edge, so it is read backwards to pair
    // the rails point for point in direction.
    AppendSamples(face, samples.rbegin(), samples.rend(), line);
    if (reversed) line.reverse();
    end.splice(end.end(), line);
    if (size_t(n) + 1 < e.size() && e[size_t(n) + 1].side == kBlendSideNone) {
      const auto& next = e[size_t(n) + 1].samples;
      AppendSamples(face, next.rbegin(), next.rend(), endSide);
    } else if (!end.empty()) {
      endSide.push_back(reversed ? end.back() : end.front());
    }
  }
  // Keeps startSide at the back of the rails and endSide at their front, which the next two lines
  // rely on: a side of one point means the rails meet there, and they must share that exact point.
  if (reversed) startSide.swap(endSide);
  if (startSide.size() == 1 && !start.empty() && !end.empty()) start.back() = end.back();
  if (endSide.size() == 1 && !start.empty() && !end.empty()) start.front() = end.front();
}
