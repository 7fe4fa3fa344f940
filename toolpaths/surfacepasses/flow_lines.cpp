/*
 * Cuts passes at lengths measured along the chords between their surface points, and measures or
 * intersects polylines in the (u, v) plane. A family goes through DivideFlowLines, which settles
 * each line's proportions and hands the line to DivideFlowLine; that marks points with reEvaluate,
 * and Project evaluates just the marked ones on their face. TransposePasses regroups points across
 * the lines through a DivisionCursor. No state is kept between calls, and results are appended, so
 * what the caller already holds in out stays in front.
 */
#include "toolpaths/surfacepasses/flow_lines.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/surfacepasses/blend_support.h"

namespace {

double Distance(const CBiPoint& a, const CBiPoint& b) { return (a - b).length(); }

// A division point is interpolated on the chord between two points, which leaves a curved face;
// evaluating at its (u, v) replaces position and normal. Where the evaluation fails the point
// keeps the values it came with.
void Project(BlendPass::iterator from, BlendPass::iterator to) {
  for (auto it = from; it != to; ++it) {
    if (!it->reEvaluate) continue;
    CBiPoint p;
    CBiUnitVector n;
    if (CBiFace(it->bodyId, it->faceId).eval_with_norm(it->trimId, it->evalFlag, it->u, it->v, &p, &n)) {
      it->surfacePoint = p;
      it->normal = n;
    }
  }
}

// The crossings of the polyline with the line through a and b.
void Crossings(const TPt3d& a, const TPt3d& b, const std::list<stUV>& polyline, std::vector<stUV>& out) {
  // std::next on an empty list's begin is undefined, hence the early return; a single point gets
  // past it and forms no segment.
  if (polyline.empty()) return;
  const trLineGeo test{a, b};
  SolutionBlock block;
  for (auto p = polyline.begin(), q = std::next(p); q != polyline.end(); ++p, ++q) {
    const trLineGeo seg{{p->u, p->v, 0}, {q->u, q->v, 0}};
    if (IntersectLineLine(seg, test, UnitTolerance(), block) != 1) continue;
    const TPt3d s = SolutionPoint(block, 0);
    // Only points outside the segment are dropped, so a crossing at a shared vertex can come from
    // both neighbours; SortAndMerge then removes the copy.
    if (LocateOnSegment(seg, s) == kLocOutside) continue;
    out.push_back({s.x, s.y});
  }
}

// Sorting brings copies together, so comparing with the last kept point is enough. The first of a
// group stays.
void SortAndMerge(std::vector<stUV>& out, bool byV) {
  std::stable_sort(out.begin(), out.end(),
                   [byV](const stUV& a, const stUV& b) { return byV ? a.v < b.v : a.u < b.u; });
  const double d = 0.01 * UnitTolerance();
  std::vector<stUV> kept;
  for (const stUV& p : out) {
    if (!kept.empty() && std::fabs(kept.back().u - p.u) <= d && std::fabs(kept.back().v - p.v) <= d) continue;
    kept.push_back(p);
  }
  out.swap(kept);
}

}  // namespace

double BlendPassLength(const BlendPass& pass) {
  double L = 0;
  if (pass.size() < 2) return 0;
  for (auto a = pass.begin(), b = std::next(a); b != pass.end(); ++a, ++b) L += Distance(a->surfacePoint, b->surfacePoint);
  return L;
}

// P is the last point emitted and s the length since the last division point; when s passes the
// step, a point goes in between P and C. With points at 0, 4 and 10 on a straight line and n = 2
// the step is 5: 4 is copied, then s = 10 gives t = 1 - 5/6 = 1/6, a division point at 5.
void DivideFlowLine(const FlowDivision& division, BlendPass& out, bool project) {
  const BlendPass& line = *division.line;
  const int32_t n = division.n;
  BlendPass res;
  const double L = BlendPassLength(line);
  // The negated test sends a NaN length here too.
  if (!(L > 0)) {
    if (!line.empty()) {
      for (int32_t k = 0; k <= n; ++k) {
        res.push_back(line.front());
        res.back().reEvaluate = 1;
      }
    }
  } else {
    int32_t i = 0;
    double s = 0;
    stBlendPassPoint P;
    for (auto it = line.begin(); it != line.end();) {
      const stBlendPassPoint& C = *it;
      const bool lastPoint = std::next(it) == line.end();
      if (it == line.begin()) {
        res.push_back(C);
        res.back().reEvaluate = 1;
        P = C;
        i = 1;
        ++it;
        continue;
      }
      // Once the n - 1 inner points are placed the rest is only copied, so rounding in the summed
      // lengths cannot add another division.
      if (i >= n) {
        res.push_back(C);
        res.back().reEvaluate = lastPoint ? 1 : 0;
        ++it;
        continue;
      }
      // i stays below n here, so the last proportion is never read: the final division is what the
      // line has left.
      const double step = division.props.empty() ? L / n : L * division.props[size_t(i - 1)];
      const double d = Distance(C.surfacePoint, P.surfacePoint);
      s += d;
      // A point exactly at the step is first copied unmarked; the next segment then gives t = 0
      // and a marked point in the same place.
      if (s > step) {
        const double t = 1 - (s - step) / d;
        stBlendPassPoint D = C;
        D.surfacePoint = P.surfacePoint + (C.surfacePoint - P.surfacePoint) * t;
        D.u = P.u + t * (C.u - P.u);
        D.v = P.v + t * (C.v - P.v);
        D.reEvaluate = 1;
        res.push_back(D);
        ++i;
        // Measuring restarts at the division point, so one long segment can take several: length
        // 10 with n = 4 gives points at 2.5, 5 and 7.5.
        P = D;
        s = 0;
        continue;  // C again, from the division point
      }
      res.push_back(C);
      res.back().reEvaluate = 0;
      P = C;
      ++it;
    }
  }
  const auto first = res.begin();
  // Done before the splice, so points already in out are not evaluated again.
  if (project) Project(first, res.end());
  out.splice(out.end(), res);
}

void DivideFlowLines(const FlowFamilyDivision& division, BlendPassList& out, bool project) {
  const int32_t n = division.n;
  const BlendPassList& lines = *division.lines;
  // A negative n is ruled out before the casts, which would turn it into a huge size. If either
  // list has another length, the lines are divided equally.
  const bool blended = n >= 0 && division.startProps.size() == size_t(n) && division.endProps.size() == size_t(n);
  const double c = double(lines.size());
  int32_t d = 0;
  for (const BlendPass& line : lines) {
    ++d;
    out.emplace_back();
    if (!blended) {
      DivideFlowLine(FlowDivision(n, nullptr, &line), out.back(), project);
      continue;
    }
    std::vector<double> props(static_cast<size_t>(n));
    double sum = 0;
    for (size_t k = 0; k < size_t(n); ++k) {
      // The two weights add up to 1 and the first line takes the start proportions alone; over
      // four lines the end weights run 0, 1/4, 1/2, 3/4.
      props[k] = ((d - 1) / c) * division.endProps[k] + ((c - d + 1) / c) * division.startProps[k];
      sum += props[k];
    }
    // Steps are fractions of the line's length, so the blend is rescaled to sum 1.
    if (sum != 0)
      for (double& p : props) p /= sum;
    DivideFlowLine(FlowDivision(n, &props, &line), out.back(), project);
  }
}

void FlowLineProportions(const BlendPass& line, std::vector<double>& out) {
  const double L = BlendPassLength(line);
  if (line.empty()) return;
  for (auto a = line.begin(), b = std::next(a); b != line.end(); ++a, ++b)
    out.push_back(L > 0 ? Distance(a->surfacePoint, b->surfacePoint) / L : 0.0);
}

void FlowLineProportions(const CBlendFaceJob&, const BlendPass& line, std::vector<double>& out) {
  FlowLineProportions(line, out);
}

// Segment k joins points k and k + 1, so from = 2 and to = 4 give two segments and three points in
// out. The length adds the straight distances between the segments' ends evaluated on the face.
double SubPolylineLength(const CBlendFace& face, int32_t from, double t0, int32_t to, double t1,
                         const std::vector<stUV>& polyline, std::vector<stUV>& out) {
  const int32_t count = int32_t(polyline.size());
  if (from < 1 || !(from <= count && from <= to && to <= count)) return 0;
  if (from == to) return 0;  // a single point: no segment to measure
  std::vector<CFeature> path;
  for (int32_t k = from; k < to; ++k) {
    const stUV& a = polyline[size_t(k - 1)];
    const stUV& b = polyline[size_t(k)];
    path.push_back(LineFeature({a.u, a.v, 0}, {b.u, b.v, 0}));
  }
  path.front().trim_at(t0, nullptr, false);
  path.back().trim_at(t1, nullptr, true);
  out.push_back({path.front().start().x, path.front().start().y});
  for (const CFeature& f : path) out.push_back({f.end().x, f.end().y});
  const CBiFace f = face.Face();
  double L = 0;
  for (const CFeature& e : path) {
    CBiPoint a, b;
    f.eval(face.trimId, e.start().x, e.start().y, &a);
    f.eval(face.trimId, e.end().x, e.end().y, &b);
    L += Distance(a, b);
  }
  return L;
}

void CrossingsAtU(const CBlendFace&, double u, const std::list<stUV>& polyline, std::vector<stUV>& out) {
  const size_t before = out.size();
  std::vector<stUV> found;
  Crossings({u, 0, 0}, {u, 1, 0}, polyline, found);
  // u is constant along this line, so v gives the order. Sorting in a separate vector leaves the
  // caller's earlier entries alone.
  SortAndMerge(found, true);
  out.insert(out.begin() + long(before), found.begin(), found.end());
}

void CrossingsAtV(const CBlendFace&, double v, const std::list<stUV>& polyline, std::vector<stUV>& out) {
  const size_t before = out.size();
  std::vector<stUV> found;
  Crossings({0, v, 0}, {1, v, 0}, polyline, found);
  SortAndMerge(found, false);
  out.insert(out.begin() + long(before), found.begin(), found.end());
}

void TransposePasses(const BlendPassList& lines, BlendPassList& out) {
  DivisionCursor cursor(&lines);
  if (cursor.count() <= 0) return;
  BlendPass row;
  int32_t idle = 0;  // calls in a row that found no point
  // A cursor on lines of unequal counts would wait on an exhausted line for ever: the walk ends
  // after a whole round over the lines that yields nothing, and a row holds what the lines had.
  while (idle < cursor.count()) {
    stBlendPassPoint p;
    bool endOfRow = false;
    if (cursor.Next(&p, &endOfRow)) {
      row.push_back(p);
      idle = 0;
    } else {
      ++idle;
    }
    // Tested after a call without a point as well, so a short row is still closed.
    if (endOfRow && !row.empty()) {
      out.push_back(std::move(row));
      row.clear();
    }
  }
  if (!row.empty()) out.push_back(std::move(row));
}
