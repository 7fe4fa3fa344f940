/*
 * Clips segments to plan rectangles, computes bounding boxes of arcs, lines and cubics, intersects
 * lines with planes and converts lengths between model and screen. Rectangles and boxes are
 * reduced to one set of plan bounds, so all the clip entry points share a single outcode loop. Arc
 * boxes rest on the quadrant numbering, in which each quadrant owns the axis it starts on. The
 * screen conversions read shared metrics that SetScreenMetrics replaces.
 */
#include "geometry/clipping.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"

#include <algorithm>
#include <cmath>

namespace {

double gDpiX = 96, gDpiY = 96, gViewScale = 1;

// Plan bounds: left, top (minimum y), right, bottom (maximum y).
struct Bounds {
  double minX, minY, maxX, maxY;
};

// One bit per side: 1 below minX, 2 below minY, 4 above maxX, 8 above maxY. A point on a bound
// counts as inside, and one left of minX and above maxY gives 9.
int32_t Code(double x, double y, const Bounds& b) {
  int32_t c = 0;
  if (x < b.minX) c |= 1;
  else if (x > b.maxX) c |= 4;
  if (y < b.minY) c |= 2;
  else if (y > b.maxY) c |= 8;
  return c;
}

bool Clip(TPt3d& p1, TPt3d& p2, const Bounds& b, bool withZ) {
  int32_t c1 = Code(p1.x, p1.y, b), c2 = Code(p2.x, p2.y, b);
  for (int cut = 0; cut < 4; ++cut) {
    if (c1 == 0 && c2 == 0) return true;
    // A shared bit puts both ends beyond the same side. Earlier cuts may already have moved p1 or
    // p2 when this returns false.
    if (c1 & c2) return false;
    const bool first = c1 != 0;
    const int32_t c = first ? c1 : c2;
    const bool onX = (c & 1) || (c & 4);
    const double bound = (c & 1) ? b.minX : (c & 4) ? b.maxX : (c & 2) ? b.minY : b.maxY;
    const double a = onX ? p1.x : p1.y, e = onX ? p2.x : p2.y;
    // t runs from p1 to p2 whichever end is cut, so the same interpolation serves both. From (-10,
    // 0) to (10, 20) with minX = 0, t is 0.5 and the cut end becomes (0, 10).
    const double t = e == a ? 0.0 : (bound - a) / (e - a);
    TPt3d q = first ? p1 : p2;
    if (onX) {
      // The bound is assigned rather than interpolated, so rounding cannot leave the end outside
      // on this side and cause the same cut again.
      q.x = bound;
      q.y = p1.y + (p2.y - p1.y) * t;
    } else {
      q.y = bound;
      q.x = p1.x + (p2.x - p1.x) * t;
    }
    if (withZ) q.z = p1.z + (p2.z - p1.z) * t;
    if (first) {
      p1 = q;
      c1 = Code(p1.x, p1.y, b);
    } else {
      p2 = q;
      c2 = Code(p2.x, p2.y, b);
    }
  }
  return true;  // after the fourth cut the segment counts as visible as it is
}

Bounds RectBounds(const Rect& r) { return {double(r.left), double(r.top), double(r.right), double(r.bottom)}; }
Bounds BoxBounds(const CBox3d& b) { return {b.min.x, b.min.y, b.max.x, b.max.y}; }

void Widen2d(CBox3d& box, double x, double y) {
  box.min.x = std::min(box.min.x, x);
  box.max.x = std::max(box.max.x, x);
  box.min.y = std::min(box.min.y, y);
  box.max.y = std::max(box.max.y, y);
}
void Widen3d(CBox3d& box, const TPt3d& p) {
  Widen2d(box, p.x, p.y);
  box.min.z = std::min(box.min.z, p.z);
  box.max.z = std::max(box.max.z, p.z);
}
void Grow(CBox3d& box, double m, bool z) {
  box.min.x -= m;
  box.min.y -= m;
  box.max.x += m;
  box.max.y += m;
  if (z) {
    box.min.z -= m;
    box.max.z += m;
  }
}

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPt3d P(const double* v) { return {v[0], v[1], v[2]}; }

}  // namespace

int32_t OutCodeRect(const TPt3d& p, const Rect& rect) { return Code(p.x, p.y, RectBounds(rect)); }
int32_t OutCodeRectXY(double x, double y, const Rect& rect) { return Code(x, y, RectBounds(rect)); }
int32_t OutCodeBoxXY(double x, double y, const CBox3d& box) { return Code(x, y, BoxBounds(box)); }
bool ClipSegmentToRect(TPt3d& p1, TPt3d& p2, const Rect& rect) {
  return Clip(p1, p2, RectBounds(rect), false);
}
bool ClipSegmentToBox2d(TPt3d& p1, TPt3d& p2, const CBox3d& box) {
  return Clip(p1, p2, BoxBounds(box), false);
}
bool ClipSegment3dToBox2d(TPt3d& p1, TPt3d& p2, const CBox3d& box) {
  return Clip(p1, p2, BoxBounds(box), true);
}

int32_t QuadrantOf(const TPt3d& p, const TPt3d& centre, int32_t* onAxis) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  if (onAxis) *onAxis = (std::fabs(dx) < xAccuracy || std::fabs(dy) < xAccuracy) ? 1 : 0;
  // An axis belongs to the quadrant that starts on it counter-clockwise: +x to 1, +y to 2, -x to
  // 3, -y to 4. The centre itself falls under 4.
  if (std::fabs(dx) < xAccuracy) return dy > 0 ? 2 : 4;
  if (std::fabs(dy) < xAccuracy) return dx > 0 ? 1 : 3;
  if (dx > 0) return dy > 0 ? 1 : 4;
  return dy > 0 ? 2 : 3;
}

void ArcExtents(const trCircle& arc, CBox3d& box) {
  const TPt3d s = P(arc.start), e = P(arc.end), c = P(arc.centre);
  const double r = arc.radius;
  // Ends that coincide in plan mean a full circle, for which the quadrant walk is not needed.
  if (std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy) {
    box.min = {c.x - r, c.y - r, c.z};
    box.max = {c.x + r, c.y + r, c.z};
    return;
  }
  box.min = box.max = s;
  Widen2d(box, e.x, e.y);
  const bool ccw = arc.dir == 1;
  const int32_t qs = QuadrantOf(s, c, nullptr), qe = QuadrantOf(e, c, nullptr);
  // With both ends in one quadrant the arc is either a short piece or runs almost all the way
  // round. Comparing its movement on the axis of larger change with its direction tells which; for
  // example, a clockwise arc in quadrant 1 or 2 moves towards larger x.
  if (qs == qe) {
    const bool onX = std::fabs(e.x - s.x) > std::fabs(e.y - s.y);
    const bool rises = onX ? e.x > s.x : e.y > s.y;
    // Whether an arc of this direction that stays in the quadrant rises on the measured axis.
    bool expected;
    if (onX) expected = (qs == 1 || qs == 2) ? arc.dir == 0 : arc.dir == 1;
    else expected = (qs == 1 || qs == 4) ? arc.dir == 1 : arc.dir == 0;
    // A short piece is monotonic on both axes, so its two ends already bound it.
    if (qs >= 1 && qs <= 4 && rises == expected) return;
  }
  auto extreme = [&](int32_t q) {
    switch (q) {
      case 1: Widen2d(box, c.x + r, c.y); break;
      case 2: Widen2d(box, c.x, c.y + r); break;
      case 3: Widen2d(box, c.x - r, c.y); break;
      case 4: Widen2d(box, c.x, c.y - r); break;
    }
  };
  if (qs < 1 || qs > 4 || qe < 1 || qe > 4) return;
  int32_t q = qs;
  // Walks from the start quadrant to the end quadrant, adding the circle's extreme point at each
  // axis crossed. From 1 to 3 counter-clockwise this adds the top and the left; clockwise it adds
  // the right and the bottom. Equal quadrants take all four steps.
  for (int step = 0; step < 4; ++step) {
    if (ccw) {
      q = q % 4 + 1;
      extreme(q);  // entering q counter-clockwise crosses its starting axis
    } else {
      extreme(q);  // leaving q clockwise crosses its starting axis
      q = q == 1 ? 4 : q - 1;
    }
    if (q == qe) break;
  }
}

void ArcExtentsWithZ(const trCircle& arc, CBox3d& box) {
  ArcExtents(arc, box);
  // Replaces the z left by ArcExtents, which is that of the start or the centre, with the range
  // between the two ends.
  box.min.z = std::min(arc.start[2], arc.end[2]);
  box.max.z = std::max(arc.start[2], arc.end[2]);
}

void ArcExtentsWithZGrown(const trCircle& arc, CBox3d& box, double margin) {
  ArcExtentsWithZ(arc, box);
  Grow(box, margin, true);
}

void SegmentExtents2d(const trLineGeo& seg, CBox3d& box) {
  // Only x and y are set; the box keeps whatever z it had.
  box.min.x = std::min(seg.start.x, seg.end.x);
  box.max.x = std::max(seg.start.x, seg.end.x);
  box.min.y = std::min(seg.start.y, seg.end.y);
  box.max.y = std::max(seg.start.y, seg.end.y);
}
void SegmentExtents2dGrown(const trLineGeo& seg, CBox3d& box, double margin) {
  SegmentExtents2d(seg, box);
  Grow(box, margin, false);
}
void SegmentExtents3d(const trLineGeo& seg, CBox3d& box) {
  SegmentExtents2d(seg, box);
  box.min.z = std::min(seg.start.z, seg.end.z);
  box.max.z = std::max(seg.start.z, seg.end.z);
}
void SegmentExtents3dGrown(const trLineGeo& seg, CBox3d& box, double margin) {
  SegmentExtents3d(seg, box);
  Grow(box, margin, true);
}

void CubicExtents3d(const TPt3d& start, const TPt3d& end, const float off1[3],
                    const float off2[3], CBox3d& box) {
  // off1 is relative to start and off2 to end. A Bezier curve stays within the hull of its control
  // points, so the box holds the curve but can be larger than it.
  box.min = box.max = start;
  Widen3d(box, {start.x + off1[0], start.y + off1[1], start.z + off1[2]});
  Widen3d(box, {end.x + off2[0], end.y + off2[1], end.z + off2[2]});
  Widen3d(box, end);
}
void CubicExtents2d(const TPt3d& start, const TPt3d& end, const float off1[3],
                    const float off2[3], CBox3d& box) {
  CubicExtents3d(start, end, off1, off2, box);
  box.min.z = box.max.z = start.z;
}

void BoxOfPoint(const TPt3d& p, CBox3d& box) { box.min = box.max = p; }
void BoxAroundPoint(const TPt3d& p, CBox3d& box, double m) {
  box.min = {p.x - m, p.y - m, p.z - m};
  box.max = {p.x + m, p.y + m, p.z + m};
}

bool LinePlaneIntersect(const PointDir& line, const PointDir& plane, TPt3d& out) {
  const double dn = Dot(line.d, plane.d);
  // A direction almost parallel to the plane is refused and out is left as it was. The line is
  // unbounded, so t may take any sign or size.
  if (std::fabs(dn) < ANG_TOL) return false;
  const double t = Dot(Sub(plane.p, line.p), plane.d) / dn;
  out = {line.p.x + t * line.d.x, line.p.y + t * line.d.y, line.p.z + t * line.d.z};
  return true;
}

bool NearestPointBetweenLines(const PointDir& l1, const PointDir& l2, TPt3d& out) {
  // This is the part of l2.d perpendicular to l1.d. The plane through l1 with this normal cuts l2
  // at its point nearest l1, so the result lies on l2. With l1 on the x axis and l2 through (3,
  // -2, 5) along y, the result is (3, 0, 5). Parallel lines give a zero normal.
  TPt3d n = Cross(Cross(l1.d, l2.d), l1.d);
  const double len = std::sqrt(Dot(n, n));
  if (len == 0) return false;
  n = {n.x / len, n.y / len, n.z / len};
  return LinePlaneIntersect(l2, PointDir{l1.p, n}, out);
}

bool NearestPointBetweenLines(const TPt3d& p1, const TPt3d& d1, const PointDir& line2, TPt3d& out) {
  const double len = std::sqrt(Dot(line2.d, line2.d));
  if (len == 0) return false;
  // The direction is scaled to unit length so that the parallel test in LinePlaneIntersect does
  // not depend on how long it was.
  const PointDir l2{line2.p, {line2.d.x / len, line2.d.y / len, line2.d.z / len}};
  return NearestPointBetweenLines(PointDir{p1, d1}, l2, out);
}

bool SegmentPlaneIntersect(const trLineGeo& seg, const PointDir& plane, TPt3d& out) {
  const TPt3d d = Sub(seg.end, seg.start);
  const double dn = Dot(d, plane.d);
  if (std::fabs(dn) < xExactTol) return false;
  // t is 0 at the start and 1 at the end but is not limited to that range, so planes beyond the
  // segment's ends are hit too.
  const double t = Dot(Sub(plane.p, seg.start), plane.d) / dn;
  out = {seg.start.x + t * d.x, seg.start.y + t * d.y, seg.start.z + t * d.z};
  return true;
}

int32_t LineBoxPlaneCrossings(const CBox3d& box, const trLineGeo& seg, std::vector<TPt3d>& points) {
  points.clear();
  const TPt3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const TPt3d& n : axes) {
    for (const TPt3d& corner : {box.min, box.max}) {
      TPt3d q;
      // The planes are unbounded, so a hit need not lie on the box. A segment parallel to a pair
      // of faces gets no hits from that pair.
      if (SegmentPlaneIntersect(seg, PointDir{corner, n}, q)) points.push_back(q);
    }
  }
  return int32_t(points.size());
}

void ClipLineToBox(trLineGeo& seg, int16_t cs, const CBox3d& box) {
  const int16_t base = WPStdCS(GetCSWorkpiece(cs), 0);
  TransformPosCS(seg.start, cs, base, true);
  TransformPosCS(seg.end, cs, base, true);
  std::vector<TPt3d> pts;
  if (LineBoxPlaneCrossings(box, seg, pts) >= 2) {
    // Must be taken before the ends are overwritten; it orders the hits from the old start towards
    // the old end, which preserves the segment's direction.
    const TPt3d d = Sub(seg.end, seg.start);
    std::stable_sort(pts.begin(), pts.end(),
                     [&](const TPt3d& a, const TPt3d& b) { return Dot(a, d) < Dot(b, d); });
    // A line through the box passes all its entry planes before any exit plane, so the middle two
    // hits are the last entry and the first exit. Hits at 0.1, 0.2, 0.3, 0.6, 0.7, 0.8 give 0.3 to
    // 0.6.
    const size_t n = pts.size();
    seg.start = pts[n / 2 - 1];
    seg.end = pts[n / 2];
  }
  TransformPosCS(seg.start, base, cs, true);
  TransformPosCS(seg.end, base, cs, true);
}

void SetScreenMetrics(double dpiX, double dpiY, double viewScale) {
  gDpiX = dpiX;
  gDpiY = dpiY;
  gViewScale = viewScale;
}
// The inverse of PixelsToModel: at 96 dpi and a view scale of 2, length 1 is 48 pixels. Both the
// scale and the larger dpi act as divisors, so neither may be zero.
double ModelToPixels(double length) { return length * std::max(gDpiX, gDpiY) / gViewScale; }
double PixelsToModel(double pixels) { return gViewScale * pixels / std::max(gDpiX, gDpiY); }
