#include "toolpaths/solidsupport/kernel_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/tolerances.h"

// The boxes sit unaligned inside packed kernel records (a loop's, a feature's): their bounds are
// compared by value, never bound to the references std::min and std::max take.
static inline double Lo(double a, double b) { return b < a ? b : a; }
static inline double Hi(double a, double b) { return a < b ? b : a; }

void NC_Clear32(NC_Box2* box) { *box = NC_Box2{0, 0, 0, 0}; }
void NC_Copy32(NC_Box2* to, const NC_Box2* from) { std::memmove(to, from, sizeof(NC_Box2)); }

void NC_Box2_Set(NC_Box2* box, double xmin, double ymin, double xmax, double ymax) {
  *box = NC_Box2{xmin, ymin, xmax, ymax};
}

void NC_Box2_FromPoints(NC_Box2* box, const double* p, const double* q) {
  *box = NC_Box2{std::min(p[0], q[0]), std::min(p[1], q[1]), std::max(p[0], q[0]), std::max(p[1], q[1])};
}

void NC_Box2_AroundPoint(NC_Box2* box, const double* p) {
  const double t = NC_PointTol;
  *box = NC_Box2{p[0] - t, p[1] - t, p[0] + t, p[1] + t};
}

void NC_Box2_AddPoint(NC_Box2* box, const double* p) {
  box->xmin = Lo(box->xmin, p[0]);
  box->ymin = Lo(box->ymin, p[1]);
  box->xmax = Hi(box->xmax, p[0]);
  box->ymax = Hi(box->ymax, p[1]);
}

void NC_Box2_Union(NC_Box2* box, const NC_Box2* o) {
  box->xmin = Lo(box->xmin, o->xmin);
  box->ymin = Lo(box->ymin, o->ymin);
  box->xmax = Hi(box->xmax, o->xmax);
  box->ymax = Hi(box->ymax, o->ymax);
}

namespace {

// Whether the circle point p (an axis extreme) lies inside the arc's sweep. The answer 0 of
// LocateOnArc decides. Its end test is a distance of xAccuracy, so an extreme just inside the
// sweep can be reported at an end; the end coordinate would then fall short of the arc's bulge
// by up to xAccuracy^2 / 2r (8e-8 on an arc of radius 0.01), so such a point is decided again on
// its angle.
bool ExtremeInSweep(const trCircleGeo& arc, const TPt3d& p) {
  const int code = LocateOnArc(arc, p, false);
  if (code == kLocInside) return true;
  if (code != kLocAtStart && code != kLocAtEnd) return false;
  const double c[3] = {arc.centre.x, arc.centre.y, arc.centre.z};
  const double s[3] = {arc.start.x, arc.start.y, arc.start.z};
  const double e[3] = {arc.end.x, arc.end.y, arc.end.z};
  const double q[3] = {p.x, p.y, p.z};
  return NC_Arc_Locate(c, s, e, arc.direction == 1 ? 1 : 0, 0, 0, q) == 0;
}

}  // namespace

void NC_Box2_OfFeature(NC_Box2* box, const trFeature& g) {
  const TPt3d s = g.start(), e = g.end();
  if (g.type == kFeatLine) {
    const double ps[3] = {s.x, s.y, s.z}, pe[3] = {e.x, e.y, e.z};
    NC_Box2_FromPoints(box, ps, pe);
    return;
  }
  if (g.type != kFeatCircle) return;
  const FeatCircle& c = g.u.std_feat.feat_type.acircle;
  trCircleGeo arc;
  arc.start = s;
  arc.end = e;
  arc.radius = c.radius;
  arc.centre = {c.centre[0], c.centre[1], c.centre[2]};
  arc.direction = c.direction;
  const double cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
  box->xmax = ExtremeInSweep(arc, {cx + r, cy, arc.centre.z}) ? cx + r : std::max(s.x, e.x);
  box->xmin = ExtremeInSweep(arc, {cx - r, cy, arc.centre.z}) ? cx - r : std::min(s.x, e.x);
  box->ymax = ExtremeInSweep(arc, {cx, cy + r, arc.centre.z}) ? cy + r : std::max(s.y, e.y);
  box->ymin = ExtremeInSweep(arc, {cx, cy - r, arc.centre.z}) ? cy - r : std::min(s.y, e.y);
}

NC_Box2 NC_Box2_OfFeatureRet(const trFeature& geom) {
  NC_Box2 box{0, 0, 0, 0};
  NC_Box2_OfFeature(&box, geom);
  return box;
}

bool NC_Box2_Overlaps(const NC_Box2* a, const NC_Box2* b) {
  const double t = NC_PointTol;
  return !(a->xmin - t > b->xmax + t || b->xmin - t > a->xmax + t || a->ymin - t > b->ymax + t ||
           b->ymin - t > a->ymax + t);
}

bool NC_Box2_OverlapsTol(const NC_Box2* a, const NC_Box2* b, double x) {
  return !(a->xmin - x > b->xmax || b->xmin > a->xmax + x || a->ymin - x > b->ymax || b->ymin > a->ymax + x);
}

NC_Box2 NC_Box2_OfBox3(const NC_Box3* box) { return NC_Box2{box->xmin, box->ymin, box->xmax, box->ymax}; }

NC_Box2 NC_Box2_OfBox3(const CBox3d& box) { return NC_Box2{box.min.x, box.min.y, box.max.x, box.max.y}; }

bool NC_Box2_OverlapsBox3(const NC_Box2* a, const NC_Box3* b, double d) {
  const NC_Box2 xy = NC_Box2_OfBox3(b);
  return NC_Box2_OverlapsTol(a, &xy, d);
}

bool NC_Box2_ContainsPoint(const NC_Box2* box, const double* p) {
  const double t = NC_PointTol;
  return box->xmin - t <= p[0] && p[0] <= box->xmax + t && box->ymin - t <= p[1] && p[1] <= box->ymax + t;
}

bool NC_Box2_ContainsBox(const NC_Box2* box, const NC_Box2* inner) {
  const double lo[2] = {inner->xmin, inner->ymin}, hi[2] = {inner->xmax, inner->ymax};
  return NC_Box2_ContainsPoint(box, lo) && NC_Box2_ContainsPoint(box, hi);
}

bool NC_Box2_Contains(const NC_Box2* box, const NC_Box2* in, double t) {
  auto holds = [&](double x, double y) {
    return box->xmin - t <= x && x <= box->xmax + t && box->ymin - t <= y && y <= box->ymax + t;
  };
  return holds(in->xmin, in->ymin) && holds(in->xmax, in->ymax);
}

bool NC_Box2_CrossesLine(const NC_Box2* box, const double* n, double e, double s) {
  const double cx[4] = {box->xmin, box->xmax, box->xmax, box->xmin};
  const double cy[4] = {box->ymin, box->ymin, box->ymax, box->ymax};
  double f[4];
  for (int i = 0; i < 4; ++i) f[i] = n[0] * cx[i] + n[1] * cy[i] - e;
  for (int i = 0; i < 4; ++i)
    if (f[i] * f[(i + 1) % 4] < s) return true;
  return false;
}

double NC_Box2_PointDistance(const NC_Box2* box, const double* p) {
  const double dx = std::max({box->xmin - p[0], 0.0, p[0] - box->xmax});
  const double dy = std::max({box->ymin - p[1], 0.0, p[1] - box->ymax});
  return std::hypot(dx, dy);
}

double NC_Box2_Distance(const NC_Box2* a, const NC_Box2* b) {
  const double dx = std::max({a->xmin - b->xmax, 0.0, b->xmin - a->xmax});
  const double dy = std::max({a->ymin - b->ymax, 0.0, b->ymin - a->ymax});
  return std::hypot(dx, dy);
}

void NC_Box2_Inset(const NC_Box2* box, NC_Box2* out, double d) {
  if (d > 0 && d < 0.5)
    *out = NC_Box2{box->xmin + d, box->ymin + d, box->xmax - d, box->ymax - d};
  else
    NC_Clear32(out);
}

void NC_Box2_Corners(const NC_Box2* b, TPt3d corners[4]) {
  corners[0] = {b->xmin, b->ymin, 0};
  corners[1] = {b->xmax, b->ymin, 0};
  corners[2] = {b->xmax, b->ymax, 0};
  corners[3] = {b->xmin, b->ymax, 0};
}

TPt3d NC_Point_ToXY(const double* p) { return {p[0], p[1], 0}; }
TPt3d NC_Box2_MinCorner(const NC_Box2* b) { return {b->xmin, b->ymin, 0}; }
TPt3d NC_Box2_MaxCorner(const NC_Box2* b) { return {b->xmax, b->ymax, 0}; }
TPt3d NC_Box2_Centre(const NC_Box2* b) { return {0.5 * (b->xmin + b->xmax), 0.5 * (b->ymin + b->ymax), 0}; }

bool NC_Box2_CornersMatch(const NC_Box2* a, const NC_Box2* b, double d) {
  return std::hypot(a->xmin - b->xmin, a->ymin - b->ymin) < d && std::hypot(a->xmax - b->xmax, a->ymax - b->ymax) < d;
}

// ---- NC_Box3 ----

void NC_Box3_Clear(NC_Box3* box) { *box = NC_Box3{0, 0, 0, 0, 0, 0}; }
void NC_Box3_Reset(NC_Box3* box) { NC_Box3_Clear(box); }
void NC_Box3_Copy(NC_Box3* to, const NC_Box3* from) { std::memmove(to, from, sizeof(NC_Box3)); }

void NC_Box3_SetPoint(NC_Box3* box, const double* p) { *box = NC_Box3{p[0], p[1], p[2], p[0], p[1], p[2]}; }

void NC_Box3_AroundPoint(NC_Box3* box, const double* p) {
  const double t = NC_PointTol;
  *box = NC_Box3{p[0] - t, p[1] - t, p[2] - t, p[0] + t, p[1] + t, p[2] + t};
}

void NC_Box3_FromPoints(NC_Box3* box, const double* a, const double* b) {
  NC_Box3_SetPoint(box, a);
  NC_Box3_AddPoint(box, b);
}

void NC_Box3_AddPoint(NC_Box3* box, const double* p) {
  box->xmin = Lo(box->xmin, p[0]);
  box->ymin = Lo(box->ymin, p[1]);
  box->zmin = Lo(box->zmin, p[2]);
  box->xmax = Hi(box->xmax, p[0]);
  box->ymax = Hi(box->ymax, p[1]);
  box->zmax = Hi(box->zmax, p[2]);
}

void NC_Box3_Union(NC_Box3* box, const NC_Box3* o) {
  box->xmin = Lo(box->xmin, o->xmin);
  box->ymin = Lo(box->ymin, o->ymin);
  box->zmin = Lo(box->zmin, o->zmin);
  box->xmax = Hi(box->xmax, o->xmax);
  box->ymax = Hi(box->ymax, o->ymax);
  box->zmax = Hi(box->zmax, o->zmax);
}

void NC_Box3_UniteInto(NC_Box3* target, const NC_Box3* box, const double* p) {
  const NC_Box3 b = *box;  // target may be box
  *target = b;
  NC_Box3_AddPoint(target, p);
}

void NC_Box3_OfTriangle(NC_Box3* box, const double* p, const double* q, const double* r) {
  NC_Box3_SetPoint(box, p);
  NC_Box3_AddPoint(box, q);
  NC_Box3_AddPoint(box, r);
}

bool NC_Box3_Overlaps(const NC_Box3* a, const NC_Box3* b) {
  const double t = NC_PointTol;
  return !(a->xmin - t > b->xmax + t || b->xmin - t > a->xmax + t || a->ymin - t > b->ymax + t ||
           b->ymin - t > a->ymax + t || a->zmin - t > b->zmax + t || b->zmin - t > a->zmax + t);
}

double NC_Box3_DiagonalXY(const NC_Box3* b) { return std::sqrt((b->xmax - b->xmin) * (b->xmax - b->xmin) + (b->ymax - b->ymin) * (b->ymax - b->ymin)); }

// ---- Point measures ----

bool NC_PointsCloser2d(const double* p, const double* q, double m) { return std::sqrt(NC_DistSq2d(p, q)) < m; }

double NC_DistSq2d(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1];
  return dx * dx + dy * dy;
}

double NC_DistSq3d(const double* p, const double* q) {
  const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

double NC_Dot3d(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
