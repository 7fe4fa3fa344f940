// Loop intersection collector. Every element is turned into primitives (exact lines and arcs, or
// chords of a curve) for one call; probe primitives are intersected with loop primitives in plan,
// and each raw point is placed on the probe (start, inside, end) and on the loop (start vertex of an
// element, inside, end of an open loop). A point found twice at a shared end of two primitives is
// kept once; at a joint between two chords of one curve it is kept only when the curve crosses the
// probe there.
#include "pathdata/loops/loop_collect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_base.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/loops/kept_memory.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/store/path_reader.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

uint32_t gNextSpinTick = 0;

constexpr double kChordFactor = 10.0;  // chords stay within 10 x xAccuracy of their curve
constexpr int kMaxChordDepth = 14;

// An oriented rectangle holding a primitive or a run of them: centre, unit axis u (v is u turned
// a quarter to the left) and the half extents along u and v. Axis-parallel boxes of runs that go
// round a loop, or of long slanting sides, hold most of what lies near them; a rectangle along the
// run holds little more than the run. A rectangle is not valid when a coordinate is not finite;
// it is marked so by a negative hv, which a valid one never has, so that it takes no flag of its
// own next to the six figures (a long loop's primitives each carry one).
struct Rect {
  double cx = 0, cy = 0, ux = 1, uy = 0, hu = 0, hv = -1;
  bool valid() const { return !(hv < 0); }
  void set_valid(bool v) {
    if (!v) hv = -1;
  }
};

// An arc's own figures, kept apart from its primitive: most elements of a loop are lines, which
// need none of them, and a long loop's primitives are read again by every collection. A line's
// rectangle is made from its ends when it is asked for (LineRect); an arc's is kept here.
struct ArcPart {
  TPt3d c;           // centre
  double r = 0;
  double a0 = 0;     // start angle, radians
  double sweep = 0;  // signed, radians
  Rect rect;         // the primitive's own (PrimRect)
};

// A long loop's primitives are many and read again by every collection, so a primitive keeps
// neither box nor rectangle: its plan box (PlanOf) is quickly made from its ends and circle where
// it is asked for, and its rectangle (RectOf) from its ends and length, or kept with an arc's
// circle in an ArcStore. What the search for near pairs reads (the kind, the ends and the length)
// comes first, together.
struct Prim {
  const ArcPart* arc = nullptr;  // null on a line
  TPt3d a, b;                    // ends (z carried)
  double len = 0;
  int32_t index = -1;
  int32_t elem = -1;             // position in the element list
  bool start_vertex = false;     // the start is an element's start (not a chord joint)
  bool end_vertex = false;
};
static_assert(sizeof(Prim) == 80);

// A long loop's primitives, trees and near lists are megabytes a call: their lists keep their
// large blocks on the thread for the next call.
using PrimList = KeptVector<Prim>;

// The arc parts of a list of primitives, at addresses that stay while the store lives: they are
// filled in chunks that never grow past the room they were made with, each twice the last.
// Primitives copied from a list keep pointing into its store, which must outlive them.
class ArcStore {
 public:
  ArcStore() = default;
  ArcStore(const ArcStore&) = delete;
  ArcStore& operator=(const ArcStore&) = delete;
  ArcStore(ArcStore&&) = default;
  ArcStore& operator=(ArcStore&&) = default;

  const ArcPart* add(const ArcPart& part) {
    if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
      const size_t room = chunks_.empty() ? kFirst : std::min(2 * chunks_.back().capacity(), kMost);
      chunks_.emplace_back();
      chunks_.back().reserve(room);
    }
    chunks_.back().push_back(part);
    return &chunks_.back().back();
  }
  // Forgets every part but keeps the first chunk's room.
  void clear() {
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin() + 1, chunks_.end());
    if (!chunks_.empty()) chunks_.front().clear();
  }

 private:
  static constexpr size_t kFirst = 8;
  static constexpr size_t kMost = 8192;
  std::vector<KeptVector<ArcPart>> chunks_;
};

// A box in plan: the x and y of a CBox3d.
struct PlanBox {
  double x0, y0, x1, y1;
};

PlanBox PlanOf(const CBox3d& b) { return {b.min.x, b.min.y, b.max.x, b.max.y}; }

double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }
double Dist2(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TPt3d PrimPoint(const Prim& p, double u) {
  if (!p.arc) return p.a + u * (p.b - p.a);
  const ArcPart& k = *p.arc;
  const double ang = k.a0 + u * k.sweep;
  return {k.c.x + k.r * std::cos(ang), k.c.y + k.r * std::sin(ang), p.a.z + u * (p.b.z - p.a.z)};
}

TPt3d PrimTangent(const Prim& p, double u) {
  if (!p.arc) return p.b - p.a;
  const double ang = p.arc->a0 + u * p.arc->sweep;
  const double s = p.arc->sweep > 0 ? 1.0 : -1.0;
  return {-s * std::sin(ang), s * std::cos(ang), 0};
}

// Parameter of a point known to lie on the primitive's line or circle; may fall outside [0, 1].
double PrimParam(const Prim& p, const TPt3d& q) {
  if (!p.arc) {
    const TPt3d d = p.b - p.a;
    const double dd = d.x * d.x + d.y * d.y;
    return dd > 0 ? ((q.x - p.a.x) * d.x + (q.y - p.a.y) * d.y) / dd : 0.0;
  }
  const ArcPart& k = *p.arc;
  const double th = std::atan2(q.y - k.c.y, q.x - k.c.x);
  double delta = k.sweep > 0 ? th - k.a0 : k.a0 - th;
  delta = std::fmod(delta, TWO_PI);
  if (delta < 0) delta += TWO_PI;
  const double sw = std::fabs(k.sweep);
  if (delta > sw) {
    const double back = TWO_PI - delta;  // just before the start
    if (back < delta - sw) return -back / sw;
  }
  return delta / sw;
}

// Within the primitive, xAccuracy allowed at both ends; u is clamped.
bool InRange(const Prim& p, double& u) {
  const double tol = p.len > 0 ? xAccuracy / p.len : 0;
  if (u < -tol || u > 1 + tol) return false;
  u = std::clamp(u, 0.0, 1.0);
  return true;
}

CBox3d PrimBox(const Prim& p) {
  CBox3d b;
  b.AddPoint(p.a);
  b.AddPoint(p.b);
  if (p.arc) {  // the whole circle: cheap and safe
    const ArcPart& k = *p.arc;
    b.AddPoint({k.c.x - k.r, k.c.y - k.r, p.a.z});
    b.AddPoint({k.c.x + k.r, k.c.y + k.r, p.b.z});
  }
  return b;
}

// PrimBox in plan, point by point as CBox3d::AddPoint takes them in.
PlanBox PlanOf(const Prim& p) {
  PlanBox b{kEmptyBoxLimit, kEmptyBoxLimit, -kEmptyBoxLimit, -kEmptyBoxLimit};
  const auto add = [&b](double x, double y) {
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
  };
  add(p.a.x, p.a.y);
  add(p.b.x, p.b.y);
  if (p.arc) {
    const ArcPart& k = *p.arc;
    add(k.c.x - k.r, k.c.y - k.r);
    add(k.c.x + k.r, k.c.y + k.r);
  }
  return b;
}

// The range of the primitive's points along the unit direction (dx, dy) at angle phi: the ends,
// and on an arc the points where it turns along that direction when they lie in its sweep.
void PrimRange(const Prim& p, double dx, double dy, double phi, double& lo, double& hi) {
  const double a = p.a.x * dx + p.a.y * dy, b = p.b.x * dx + p.b.y * dy;
  lo = std::min(a, b);
  hi = std::max(a, b);
  if (!p.arc) return;
  const ArcPart& q = *p.arc;
  const double c = q.c.x * dx + q.c.y * dy;
  const double sw = std::fabs(q.sweep);
  for (int k = 0; k < 2; ++k) {
    const double th = phi + k * PI;
    double delta = std::fmod(q.sweep > 0 ? th - q.a0 : q.a0 - th, TWO_PI);
    if (delta < 0) delta += TWO_PI;
    if (delta <= sw || sw >= TWO_PI - 1e-12) {
      lo = std::min(lo, c + (k == 0 ? q.r : -q.r));
      hi = std::max(hi, c + (k == 0 ? q.r : -q.r));
    }
  }
}

// (dx, dy) divided by its length l, or (1, 0) when l is zero or not finite.
void MakeUnit(double& dx, double& dy, double l) {
  if (!(l > 1e-300) || !std::isfinite(l)) {
    dx = 1;
    dy = 0;
  } else {
    dx /= l;
    dy /= l;
  }
}

// The rectangle along the unit direction (dx, dy) holding primitives [lo, hi).
Rect RectAlongUnit(const Prim* prims, int lo, int hi, double dx, double dy) {
  Rect r;
  double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
  // Only an arc's range asks for the angles.
  bool arcs = false;
  for (int i = lo; i < hi && !arcs; ++i) arcs = prims[i].arc != nullptr;
  const double phi = arcs ? std::atan2(dy, dx) : 0, phiv = arcs ? std::atan2(dx, -dy) : 0;
  for (int i = lo; i < hi; ++i) {
    double a, b;
    PrimRange(prims[i], dx, dy, phi, a, b);
    u0 = std::min(u0, a);
    u1 = std::max(u1, b);
    PrimRange(prims[i], -dy, dx, phiv, a, b);
    v0 = std::min(v0, a);
    v1 = std::max(v1, b);
  }
  r.ux = dx;
  r.uy = dy;
  r.hu = 0.5 * (u1 - u0);
  r.hv = 0.5 * (v1 - v0);
  const double mu = 0.5 * (u0 + u1), mv = 0.5 * (v0 + v1);
  r.cx = mu * dx - mv * dy;
  r.cy = mu * dy + mv * dx;
  r.set_valid(std::isfinite(r.cx) && std::isfinite(r.cy) && std::isfinite(r.hu) && std::isfinite(r.hv) &&
              r.hu >= 0 && r.hv >= 0);
  return r;
}

// The rectangle along (dx, dy) holding primitives [lo, hi).
Rect RectAlong(const Prim* prims, int lo, int hi, double dx, double dy) {
  MakeUnit(dx, dy, std::hypot(dx, dy));
  return RectAlongUnit(prims, lo, hi, dx, dy);
}

// A line's rectangle runs along it; an arc's along its chord.
Rect PrimRect(const Prim& p) {
  double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
  if (p.arc && std::hypot(dx, dy) < 1e-3 * p.arc->r) {
    dx = 1;
    dy = 0;
  }
  return RectAlong(&p, 0, 1, dx, dy);
}

// PrimRect of a line, made without a square root: its length is that of the run from start to
// end (hypot does not depend on the signs), and the steps are RectAlongUnit's on one line, so the
// direction and the rectangle come out the same to the last bit.
Rect LineRect(const Prim& p) {
  double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y;
  MakeUnit(dx, dy, p.len);
  const double au = p.a.x * dx + p.a.y * dy, bu = p.b.x * dx + p.b.y * dy;
  const double av = p.a.x * -dy + p.a.y * dx, bv = p.b.x * -dy + p.b.y * dx;
  const double u0 = std::min(1e300, std::min(au, bu)), u1 = std::max(-1e300, std::max(au, bu));
  const double v0 = std::min(1e300, std::min(av, bv)), v1 = std::max(-1e300, std::max(av, bv));
  Rect r;
  r.ux = dx;
  r.uy = dy;
  r.hu = 0.5 * (u1 - u0);
  r.hv = 0.5 * (v1 - v0);
  const double mu = 0.5 * (u0 + u1), mv = 0.5 * (v0 + v1);
  r.cx = mu * dx - mv * dy;
  r.cy = mu * dy + mv * dx;
  r.set_valid(std::isfinite(r.cx) && std::isfinite(r.cy) && std::isfinite(r.hu) && std::isfinite(r.hv) &&
              r.hu >= 0 && r.hv >= 0);
  return r;
}

// The primitive's own rectangle.
Rect RectOf(const Prim& p) { return p.arc ? p.arc->rect : LineRect(p); }

// r, along its own axis, made to hold rectangle o as well as what it held.
void ExtendRect(Rect& r, const Rect& o) {
  if (!r.valid() || !o.valid()) {
    r.set_valid(false);
    return;
  }
  const double vx = -r.uy, vy = r.ux;
  const double cu = (o.cx - r.cx) * r.ux + (o.cy - r.cy) * r.uy;
  const double cv = (o.cx - r.cx) * vx + (o.cy - r.cy) * vy;
  const double eu = o.hu * std::fabs(o.ux * r.ux + o.uy * r.uy) + o.hv * std::fabs(-o.uy * r.ux + o.ux * r.uy);
  const double ev = o.hu * std::fabs(o.ux * vx + o.uy * vy) + o.hv * std::fabs(-o.uy * vx + o.ux * vy);
  const double u0 = std::min(-r.hu, cu - eu), u1 = std::max(r.hu, cu + eu);
  const double v0 = std::min(-r.hv, cv - ev), v1 = std::max(r.hv, cv + ev);
  const double mu = 0.5 * (u0 + u1), mv = 0.5 * (v0 + v1);
  r.cx += mu * r.ux + mv * vx;
  r.cy += mu * r.uy + mv * vy;
  r.hu = 0.5 * (u1 - u0);
  r.hv = 0.5 * (v1 - v0);
}

// Whether two rectangles grown by grow meet (no separating axis among their four). Rounding is
// allowed for: a few units in the last place of the coordinates.
bool RectsMeet(const Rect& a, const Rect& b, double grow) {
  if (!a.valid() || !b.valid()) return true;
  const double dx = b.cx - a.cx, dy = b.cy - a.cy;
  const double slack = grow + 1e-12 * (1 + std::fabs(a.cx) + std::fabs(a.cy) + a.hu + a.hv);
  const double axes[4][2] = {{a.ux, a.uy}, {-a.uy, a.ux}, {b.ux, b.uy}, {-b.uy, b.ux}};
  for (const auto& d : axes) {
    const double ra = a.hu * std::fabs(a.ux * d[0] + a.uy * d[1]) + a.hv * std::fabs(-a.uy * d[0] + a.ux * d[1]);
    const double rb = b.hu * std::fabs(b.ux * d[0] + b.uy * d[1]) + b.hv * std::fabs(-b.uy * d[0] + b.ux * d[1]);
    if (std::fabs(dx * d[0] + dy * d[1]) > ra + rb + 2 * slack) return false;
  }
  return true;
}

// A rectangle along (dx, dy) holding rectangles a and b.
Rect RectOfRects(double dx, double dy, const Rect& a, const Rect& b) {
  Rect r;
  const double l = std::hypot(dx, dy);
  if (!(l > 1e-300) || !std::isfinite(l)) {
    dx = 1;
    dy = 0;
  } else {
    dx /= l;
    dy /= l;
  }
  r.ux = dx;
  r.uy = dy;
  r.cx = a.cx;
  r.cy = a.cy;
  r.hv = 0;  // valid
  ExtendRect(r, a);
  ExtendRect(r, b);
  return r;
}

Rect PointRect(const TPt3d& q) {
  Rect r;
  r.cx = q.x;
  r.cy = q.y;
  r.hv = 0;
  r.set_valid(std::isfinite(q.x) && std::isfinite(q.y));
  return r;
}

bool BoxesMeet2d(const PlanBox& a, const PlanBox& b, double grow) {
  return !(a.x1 + grow < b.x0 || b.x1 + grow < a.x0 || a.y1 + grow < b.y0 || b.y1 + grow < a.y0);
}

bool BoxesMeet2d(const CBox3d& a, const CBox3d& b, double grow) { return BoxesMeet2d(PlanOf(a), PlanOf(b), grow); }
bool BoxesMeet2d(const CBox3d& a, const PlanBox& b, double grow) { return BoxesMeet2d(PlanOf(a), b, grow); }

double DistToPrim(const Prim& p, const TPt3d& q) {
  double u = PrimParam(p, q);
  if (!p.arc) {
    u = std::clamp(u, 0.0, 1.0);
    return Dist2(q, PrimPoint(p, u));
  }
  if (u >= 0 && u <= 1) return std::fabs(Dist2(q, p.arc->c) - p.arc->r);
  return std::min(Dist2(q, p.a), Dist2(q, p.b));
}

std::shared_ptr<Geom::GeomBase> CurveOf(const CFeature& f) {
  CFeature copy(f);
  if (copy.type == kFeatCurveSpan) copy.resolve_curve_ref(0);
  auto g = copy.make_geom();
  if (g) return g;
  auto s = std::make_shared<Geom::Spline>();
  if (copy.to_spline(*s, true)) return s;
  return nullptr;
}

// The arc's primitive, its circle (and with rect its rectangle) put in arcs; false (arcs left alone)
// for a circle too small.
bool ArcPrimOf(const CFeature& f, Prim& p, ArcStore& arcs, bool rect) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  ArcPart k;
  p.a = f.start();
  p.b = f.end();
  k.c = {c.centre[0], c.centre[1], c.centre[2]};
  k.r = c.radius;
  if (!(k.r > xAccuracy)) return false;
  k.a0 = std::atan2(p.a.y - k.c.y, p.a.x - k.c.x);
  const double a1 = std::atan2(p.b.y - k.c.y, p.b.x - k.c.x);
  double sw = c.direction ? a1 - k.a0 : k.a0 - a1;
  sw = std::fmod(sw, TWO_PI);
  if (sw < 0) sw += TWO_PI;
  if (SamePoint2d(p.a, p.b) && sw * k.r <= xAccuracy) sw = TWO_PI;
  k.sweep = c.direction ? sw : -sw;
  p.len = std::fabs(k.sweep) * k.r;
  if (rect) {
    p.arc = &k;
    k.rect = PrimRect(p);
  }
  p.arc = arcs.add(k);
  return true;
}

void AddLine(PrimList& out, const TPt3d& a, const TPt3d& b, int32_t index, int elem) {
  Prim p;
  p.a = a;
  p.b = b;
  p.len = Dist2(a, b);
  p.index = index;
  p.elem = elem;
  out.push_back(p);
}

double ChordDeviation(const TPt3d& a, const TPt3d& b, const TPt3d& q) {
  const TPt3d d = b - a;
  const double l = std::hypot(d.x, d.y);
  if (l <= 1e-15) return Dist2(a, q);
  return std::fabs(Cross2(d, q - a)) / l;
}

void Chords(const Geom::GeomBase& g, double t0, double t1, const TPt3d& p0, const TPt3d& p1,
            int depth, std::vector<TPt3d>& pts) {
  const double tol = kChordFactor * xAccuracy;
  const TPt3d q1 = g.eval(t0 + 0.25 * (t1 - t0));
  const TPt3d qm = g.eval(0.5 * (t0 + t1));
  const TPt3d q3 = g.eval(t0 + 0.75 * (t1 - t0));
  const double dev = std::max({ChordDeviation(p0, p1, q1), ChordDeviation(p0, p1, qm),
                               ChordDeviation(p0, p1, q3)});
  if (dev <= tol || depth >= kMaxChordDepth) {
    pts.push_back(p1);
    return;
  }
  const double tm = 0.5 * (t0 + t1);
  Chords(g, t0, tm, p0, qm, depth + 1, pts);
  Chords(g, tm, t1, qm, p1, depth + 1, pts);
}

// Primitives of one element; false when it gives none. rects false: an arc's rectangle is left
// unmade, for a caller that only takes their boxes.
bool ElementPrims(const CFeature& f, int32_t index, int elem, PrimList& out, ArcStore& arcs, bool rects = true) {
  const size_t first = out.size();
  const int32_t t = f.type;
  if (t == kFeatPoint) return false;
  if (IsStraightKind(f)) {
    AddLine(out, f.start(), f.end(), index, elem);
  } else if (IsCircleKind(t)) {
    Prim p;
    if (ArcPrimOf(f, p, arcs, rects)) {
      p.index = index;
      p.elem = elem;
      out.push_back(p);
    } else {
      AddLine(out, f.start(), f.end(), index, elem);
    }
  } else {
    auto g = CurveOf(f);
    if (!g) {
      // A tool-axis line without its curve form still moves straight in XYZ.
      if (t != kFeatLineABC && t != kFeatRapidABC) return false;
      AddLine(out, f.start(), f.end(), index, elem);
    } else {
      // Quarter points are always nodes, so t = 0.5 and 0.75 lie exactly on the chords.
      std::vector<TPt3d> pts{g->eval(0.0)};
      for (int q = 0; q < 4; ++q) {
        const double t0 = q * 0.25, t1 = (q + 1) * 0.25;
        const TPt3d p0 = pts.back();
        Chords(*g, t0, t1, p0, g->eval(t1), 0, pts);
      }
      for (size_t i = 0; i + 1 < pts.size(); ++i) AddLine(out, pts[i], pts[i + 1], index, elem);
    }
  }
  if (out.size() == first) return false;
  out[first].start_vertex = true;
  out.back().end_vertex = true;
  return true;
}

struct RawPt {
  double up, ul;
  bool tangent;
};

// Points shared by two primitives: up to two crossings or one tangent touch, or, when they run
// together, the ends of the shared stretch (overlap true).
void IntersectPrims(const Prim& P, const Prim& L, std::vector<RawPt>& out, bool& overlap) {
  out.clear();
  overlap = false;
  const double tol = xAccuracy;
  const double tight = std::max(xAccuracy * 2e-6, 1e-12);
  auto add = [&](const TPt3d& q, bool tangent) {
    double up = PrimParam(P, q), ul = PrimParam(L, q);
    if (InRange(P, up) && InRange(L, ul)) out.push_back({up, ul, tangent});
  };
  auto shared_stretch = [&]() {
    // Ends of either primitive that lie on the other, ordered along the probe.
    std::vector<RawPt> c;
    auto cand = [&](const TPt3d& q) {
      double up = PrimParam(P, q), ul = PrimParam(L, q);
      if (InRange(P, up) && InRange(L, ul)) c.push_back({up, ul, true});
    };
    cand(P.a);
    cand(P.b);
    cand(L.a);
    cand(L.b);
    if (c.empty()) return;
    std::sort(c.begin(), c.end(), [](const RawPt& x, const RawPt& y) { return x.up < y.up; });
    const RawPt lo = c.front(), hi = c.back();
    if ((hi.up - lo.up) * P.len <= tol) {
      out.push_back({lo.up, lo.ul, false});  // the two only touch end to end
      return;
    }
    overlap = true;
    out.push_back(lo);
    out.push_back(hi);
  };
  if (!P.arc && !L.arc) {
    const TPt3d d1 = P.b - P.a, d2 = L.b - L.a;
    const double l1 = std::hypot(d1.x, d1.y), l2 = std::hypot(d2.x, d2.y);
    if (l1 <= 1e-15 || l2 <= 1e-15) return;
    const double h0 = Cross2(d1, L.a - P.a) / l1, h1 = Cross2(d1, L.b - P.a) / l1;
    if (std::fabs(h0) <= tol && std::fabs(h1) <= tol) return shared_stretch();
    const double den = Cross2(d1, d2);
    if (den == 0) return;
    const double up = Cross2(L.a - P.a, d2) / den;
    add(P.a + up * d1, false);
    return;
  }
  if (P.arc && L.arc) {
    const ArcPart &pk = *P.arc, &lk = *L.arc;
    const double d = Dist2(pk.c, lk.c);
    // Two circles lie within d + |r1 - r2| of each other all round: within the tolerance they
    // are one circle, as two lines within it of each other are one line. Crossing them would
    // give two points where the rounding of their centres happens to put them.
    if (d + std::fabs(pk.r - lk.r) <= tol) return shared_stretch();
    if (d <= tight) return;
    const double r1 = pk.r, r2 = lk.r;
    if (d > r1 + r2 + tight || d < std::fabs(r1 - r2) - tight) return;
    const TPt3d u = {(lk.c.x - pk.c.x) / d, (lk.c.y - pk.c.y) / d, 0};
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double hh = r1 * r1 - x * x;
    const TPt3d base = {pk.c.x + x * u.x, pk.c.y + x * u.y, 0};
    // Two crossings within the tolerance of their midpoint are one touch.
    if (std::fabs(d - (r1 + r2)) <= tight || std::fabs(d - std::fabs(r1 - r2)) <= tight || hh <= 0 ||
        hh <= tol * tol) {
      add(base, true);
      return;
    }
    const double h = std::sqrt(hh);
    add({base.x - h * u.y, base.y + h * u.x, 0}, false);
    add({base.x + h * u.y, base.y - h * u.x, 0}, false);
    return;
  }
  // A line and an arc, in either order.
  const Prim& ln = P.arc ? L : P;
  const ArcPart& ar = P.arc ? *P.arc : *L.arc;
  const TPt3d d = ln.b - ln.a;
  const double dd = d.x * d.x + d.y * d.y;
  if (dd <= 1e-30) return;
  const TPt3d f = ln.a - ar.c;
  const double u0 = -(f.x * d.x + f.y * d.y) / dd;
  const TPt3d foot = {ln.a.x + u0 * d.x, ln.a.y + u0 * d.y, 0};
  const double h = Dist2(foot, ar.c);
  if (h > ar.r + tight) return;
  const double half = h < ar.r ? std::sqrt(ar.r * ar.r - h * h) : 0.0;
  // A line nearer the circle than tight touches it; so does one whose two crossings would lie
  // within the tolerance of their midpoint, the foot. So does a line that runs within the
  // tolerance of the circle all the way between its two crossings and meets it there at an angle
  // the side tests take for tangent: the crossings lie further apart along the two than the
  // tolerance, but where they fall is only where rounding puts the line, and on a loop that
  // leaves the circle along that line one of them may fall off the line's end, leaving the other
  // to count as a crossing of its own.
  if (std::fabs(h - ar.r) <= tight || half <= tol ||
      (ar.r - h <= tol && half <= kTangentCross * ar.r)) {
    add(foot, true);
    return;
  }
  const double s = half / std::sqrt(dd);
  add({foot.x - s * d.x, foot.y - s * d.y, 0}, false);
  add({foot.x + s * d.x, foot.y + s * d.y, 0}, false);
}

struct Prepared {
  PrimList prims;
  ArcStore arcs;                   // the arcs' parts of prims
  std::vector<int32_t> elems;      // element indices in loop order
  std::vector<int32_t> elem_prim;  // per element: its first primitive
  bool closed = true;
  int32_t first = -1, last = -1;
};

void PrepareLoop(CLoopReader& loop, CFeature& scratch, Prepared& out) {
  out = Prepared{};
  if (loop.random()) {
    auto& r = static_cast<CRandomReader&>(loop);
    if (r.first() >= 0 && r.last() >= r.first()) {
      const size_t n = size_t(r.last() - r.first()) + 1;
      out.prims.reserve(n);
      out.elems.reserve(n);
      out.elem_prim.reserve(n);
    }
  }
  TPt3d first_pt, last_pt;
  uint32_t read = 0;
  for (loop.reset(); !loop.at_end(); loop.next()) {
    // The clock is asked every 64 elements only: the spin needs no finer grain.
    if ((read++ & 63) == 0) {
      const uint32_t now = TickCount();
      if (now >= gNextSpinTick) {
        gNextSpinTick = now + 20;
        SpinCursor(-32);
      }
    }
    loop.current(scratch);
    if (!IsLoopMotionKind(scratch.type) || scratch.u.std_feat.state == 0) continue;
    const int32_t index = loop.index();
    const size_t before = out.prims.size();
    if (!ElementPrims(scratch, index, static_cast<int>(out.elems.size()), out.prims, out.arcs)) continue;
    if (out.elems.empty()) first_pt = out.prims.front().a;
    last_pt = out.prims.back().b;
    out.elems.push_back(index);
    out.elem_prim.push_back(int32_t(before));
  }
  if (loop.random()) {
    auto& r = static_cast<CRandomReader&>(loop);
    out.first = r.first();
    out.last = r.last();
    out.closed = !out.elems.empty() && SamePoint2d(first_pt, last_pt);
  }
}

// A run of consecutive elements of a prepared loop taken as a loop of their own: primitives
// [p0, p0 + np) and elements [e0, e0 + ne). Primitives keep their positions in the whole list.
struct PrimView {
  const Prepared* lp = nullptr;
  int p0 = 0, np = 0;
  int e0 = 0, ne = 0;
  bool closed = true;

  const Prim& prim(int j) const { return lp->prims[size_t(p0 + j)]; }
  int32_t elem(int k) const { return lp->elems[size_t(e0 + k)]; }
};

PrimView WholeView(const Prepared& lp) {
  PrimView v;
  v.lp = &lp;
  v.np = static_cast<int>(lp.prims.size());
  v.ne = static_cast<int>(lp.elems.size());
  v.closed = lp.closed;
  return v;
}

struct Cand {
  LoopHit hit;
  int loop_key;   // primitive boundary id, -1 inside
  int probe_key;
  int loop_prim;
  int probe_prim;
  bool joint;     // at a joint between chords of one curve
};

// True when j is a hit at a joint between two chords of one curve and o a hit on either of them
// (neither from a stretch the probe shares with the loop).
bool JointOf(const Cand& j, const Cand& o, const PrimView& v) {
  const int np = v.np;
  if (!j.joint || j.loop_key < 0 || np == 0 || o.loop_prim < 0 || j.hit.overlap || o.hit.overlap)
    return false;
  const int k = j.loop_key % np, before = (k - 1 + np) % np;
  return (o.loop_prim == k || o.loop_prim == before) && v.prim(o.loop_prim).index == v.prim(k).index;
}

}  // namespace

bool IsLoopMotionKind(int32_t t) {
  return t == 0 || t == 1 || t == 2 || t == 3 || t == 5 || t == 12 || t == 16 || t == 17 ||
         t == 18 || t == 19 || (t >= 32 && t <= 38) || t == 44;
}

bool LoopElementEval(const CFeature& f, double t, TPt3d* point, TPt3d* tangent) {
  if (f.type == kFeatPoint) return false;
  if (IsStraightKind(f) || IsCircleKind(f.type)) return f.eval(t, point, tangent);
  auto g = CurveOf(f);
  if (!g) {
    if (f.type != kFeatLineABC && f.type != kFeatRapidABC) return false;
    const TPt3d s = f.start(), e = f.end();
    if (point) *point = s + t * (e - s);
    if (tangent) *tangent = e - s;
    return true;
  }
  if (point) *point = g->eval(t);
  if (tangent && !g->eval_tan(t, *tangent)) return false;
  return true;
}

FeaturePair::FeaturePair() {
  probe.set_type(kFeatNothing);
  feature.set_type(kFeatNothing);
}

void FeaturePair::set_line_probe(const TPt3d& start, const TPt3d& end) {
  probe.set_type(kFeatLine);
  probe.set_start(start);
  probe.set_end(end);
}

void CollectLoopIntersectionsTol(CLoopReader& loop, const CBox3d* box, FeaturePair& pair,
                                 LoopHitCallback callback, double tolerance) {
  XAccuracyScope scope(tolerance);
  CollectLoopIntersections(loop, box, pair, callback);
}

namespace {

// Boxes of runs of consecutive primitives, halved down to a few primitives each. A path keeps
// near its neighbours, so most runs far from a probe are passed over whole. A query lists, in loop
// order, exactly the primitives whose own box meets the query box grown by grow.
class PrimTree {
 public:
  void build(const PrimList& prims) {
    nodes_.clear();
    // Halving stops at runs of kLeaf or fewer, so leaves hold more than kLeaf / 2 each: about n / 2
    // nodes at most, made without moving the ones made already.
    nodes_.reserve(prims.size() / 2 + 2);
    if (!prims.empty()) make(prims, 0, static_cast<int>(prims.size()));
  }
  // Only primitives in [lo, hi) are listed; with a rectangle, only those whose own rectangle
  // meets it as well (a primitive meeting the query's primitive meets both).
  void query(const PrimList& prims, const CBox3d& q, const Rect* qr, double grow, int lo,
             int hi, std::vector<int>& out) const {
    out.clear();
    if (!nodes_.empty() && lo < hi) visit(prims, 0, q, qr, grow, lo, hi, out);
  }
  // The pairs (i, j) of this tree's primitive i and other's j that a query of i's box and
  // rectangle would list, by one walk of both trees: node pairs apart are passed over whole, where
  // a query per primitive starts from the root each time. out is in no order.
  void pairs(const PrimList& mine, const PrimTree& other, const PrimList& theirs,
             double grow, KeptVector<std::pair<int, int>>& out) const {
    if (!nodes_.empty() && !other.nodes_.empty()) pair_nodes(mine, 0, other, theirs, 0, grow, out);
  }
  // Primitive i changed: the boxes above it take its new box in (they may stay larger).
  void grow(const PrimList& prims, int i) {
    for (int id = nodes_.empty() ? -1 : 0; id >= 0;) {
      Node& n = nodes_[size_t(id)];
      const CBox3d pb = PrimBox(prims[size_t(i)]);
      n.box.Extend(pb);
      ExtendRect(n.rect, RectOf(prims[size_t(i)]));
      if (!Finite(pb)) n.open = true;
      if (n.left < 0) break;
      id = i < nodes_[size_t(n.left)].hi ? n.left : n.right;
    }
  }

 private:
  static constexpr int kLeaf = 8;
  struct Node {
    CBox3d box;
    Rect rect;  // along the run from its first point to its last
    bool open = false;  // a box that cannot be trusted (not finite): always looked into
    int lo = 0, hi = 0, left = -1, right = -1;
  };
  KeptVector<Node> nodes_;

  static bool Finite(const CBox3d& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) &&
           std::isfinite(b.max.y);
  }
  int make(const PrimList& prims, int lo, int hi) {
    const int id = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    Node n;
    n.lo = lo;
    n.hi = hi;
    const double dx = prims[hi - 1].b.x - prims[lo].a.x, dy = prims[hi - 1].b.y - prims[lo].a.y;
    if (hi - lo > kLeaf) {
      const int mid = lo + (hi - lo) / 2;
      n.left = make(prims, lo, mid);
      n.right = make(prims, mid, hi);
      // The children's boxes hold the same primitives: a box per level from the primitives
      // themselves would read each of them once per level.
      const Node &l = nodes_[size_t(n.left)], &r = nodes_[size_t(n.right)];
      n.box = l.box;
      n.box.Extend(r.box);
      n.open = l.open || r.open;
      n.rect = RectOfRects(dx, dy, l.rect, r.rect);
    } else {
      for (int i = lo; i < hi; ++i) {
        const CBox3d pb = PrimBox(prims[i]);
        n.box.Extend(pb);
        if (!Finite(pb)) n.open = true;
      }
      n.rect = RectAlong(prims.data(), lo, hi, dx, dy);
    }
    nodes_[id] = n;
    return id;
  }
  // A node's box holds its primitives' boxes and its rectangle their rectangles, so two nodes
  // apart hold no pair of primitives that meet.
  void pair_nodes(const PrimList& mine, int ia, const PrimTree& other, const PrimList& theirs,
                  int ib, double grow, KeptVector<std::pair<int, int>>& out) const {
    const Node& a = nodes_[size_t(ia)];
    const Node& b = other.nodes_[size_t(ib)];
    if (!a.open && !b.open && (!BoxesMeet2d(a.box, b.box, grow) || !RectsMeet(a.rect, b.rect, grow))) return;
    if (a.left < 0 && b.left < 0) {
      // The query's own test at a primitive, the probe's rectangle first. Rectangles are made
      // only for the pairs whose boxes meet, each once.
      PlanBox theirBoxes[kLeaf];
      Rect theirRects[kLeaf];
      bool theirMade[kLeaf] = {};
      for (int j = b.lo; j < b.hi; ++j) theirBoxes[j - b.lo] = PlanOf(theirs[size_t(j)]);
      for (int i = a.lo; i < a.hi; ++i) {
        const PlanBox mineBox = PlanOf(mine[size_t(i)]);
        Rect mineRect;
        bool mineMade = false;
        for (int j = b.lo; j < b.hi; ++j) {
          if (!BoxesMeet2d(mineBox, theirBoxes[j - b.lo], grow)) continue;
          if (!mineMade) {
            mineRect = RectOf(mine[size_t(i)]);
            mineMade = true;
          }
          if (!theirMade[j - b.lo]) {
            theirRects[j - b.lo] = RectOf(theirs[size_t(j)]);
            theirMade[j - b.lo] = true;
          }
          if (RectsMeet(mineRect, theirRects[j - b.lo], grow)) out.emplace_back(i, j);
        }
      }
      return;
    }
    if (b.left < 0 || (a.left >= 0 && a.hi - a.lo >= b.hi - b.lo)) {
      pair_nodes(mine, a.left, other, theirs, ib, grow, out);
      pair_nodes(mine, a.right, other, theirs, ib, grow, out);
    } else {
      pair_nodes(mine, ia, other, theirs, b.left, grow, out);
      pair_nodes(mine, ia, other, theirs, b.right, grow, out);
    }
  }
  void visit(const PrimList& prims, int id, const CBox3d& q, const Rect* qr, double grow,
             int lo, int hi, std::vector<int>& out) const {
    const Node& n = nodes_[id];
    if (n.hi <= lo || n.lo >= hi) return;
    if (!n.open && (!BoxesMeet2d(q, n.box, grow) || (qr && !RectsMeet(*qr, n.rect, grow)))) return;
    if (n.left < 0) {
      for (int i = std::max(n.lo, lo); i < std::min(n.hi, hi); ++i)
        if (BoxesMeet2d(q, PlanOf(prims[i]), grow) && (!qr || RectsMeet(*qr, RectOf(prims[i]), grow)))
          out.push_back(i);
      return;
    }
    visit(prims, n.left, q, qr, grow, lo, hi, out);
    visit(prims, n.right, q, qr, grow, lo, hi, out);
  }
};

// Clears the hits and turns the probe into primitives. False when nothing is collected: the probe
// does not move, or it lies away from the loop's box (the pair is then settled).
// The probe's primitives; false when it does not move.
bool ProbePrims(const CFeature& probe, PrimList& out, ArcStore& arcs) {
  out.clear();
  return probe.u.std_feat.state != 0 && IsLoopMotionKind(probe.type) && ElementPrims(probe, -1, 0, out, arcs);
}

// StartCollection with the probe's primitives made already (active: ProbePrims's answer).
bool StartWith(const CBox3d* box, FeaturePair& pair, const PrimList& probe, bool active,
               bool& carried_at_start);

bool StartCollection(const CBox3d* box, FeaturePair& pair, PrimList& probe, ArcStore& arcs,
                     bool& carried_at_start) {
  const bool active = ProbePrims(pair.probe, probe, arcs);
  return StartWith(box, pair, probe, active, carried_at_start);
}

bool StartWith(const CBox3d* box, FeaturePair& pair, const PrimList& probe, bool active,
               bool& carried_at_start) {
  const double tol = xAccuracy;
  pair.hits.clear();
  pair.start_on_loop = 0;
  pair.start_carried = 0;
  carried_at_start = false;
  if (pair.carried.valid) {
    LoopHit h = pair.carried.hit;
    h.probe_place = 2;
    h.distance = 0;
    pair.hits.push_back(h);
    pair.start_on_loop = 1;
    pair.start_carried = 1;
    carried_at_start = true;
  }
  pair.end_hit = PendingHit{};
  pair.vertex = PendingHit{};
  pair.next_vertex = PendingHit{};
  pair.overlap_seen = 0;

  CBox3d pbox;
  for (const Prim& p : probe) pbox.Extend(PrimBox(p));
  if (!active || (box && !BoxesMeet2d(*box, pbox, 2 * tol))) {
    pair.clear_carried();
    return false;
  }
  return true;
}

// For each primitive of a probe, the loop's primitives a query of the tree would list for it, in
// loop order: [at[k], at[k + 1]) of idx for the probe's primitive k.
struct NearLists {
  const int* at = nullptr;
  const int* idx = nullptr;
};

// Hits of the probe's primitives on the prepared loop. tree: the loop's primitives grouped by box,
// so that only those near a probe primitive are tested; null tests them all. lists (with a tree
// over the whole loop): what the tree's queries would give, found already. Either way the
// primitives are met in loop order, so the hits and their order do not depend on it.
void FinishCollection(const PrimView& lp, const PrimTree* tree, FeaturePair& pair,
                      const PrimList& probe, bool carried_at_start, CLoopReader* loop,
                      LoopHitCallback callback, const NearLists* lists = nullptr) {
  const double tol = xAccuracy;
  std::vector<double> cum(probe.size() + 1, 0.0);
  for (size_t i = 0; i < probe.size(); ++i) cum[i + 1] = cum[i] + probe[i].len;
  const double total = cum.back();

  const int np = lp.np;
  std::vector<int> near;
  // The view's primitives near a box, as positions in the view.
  const auto near_box = [&](const CBox3d& q, const Rect& qr) {
    tree->query(lp.lp->prims, q, &qr, 2 * tol, lp.p0, lp.p0 + np, near);
    for (int& i : near) i -= lp.p0;
    return int(near.size());
  };

  // A primitive near the probe's primitive pi: the query's answer, or its list. The list of the
  // first primitive holds every primitive near its start point, which the query's own test at a
  // primitive then picks out.
  const auto near_prim = [&](int pi, const CBox3d& q, const Rect& qr, bool point) {
    if (!lists) return near_box(q, qr);
    near.clear();
    for (int k = lists->at[pi]; k < lists->at[pi + 1]; ++k) {
      const int i = lists->idx[k];
      if (!point || (BoxesMeet2d(q, PlanOf(lp.lp->prims[size_t(i)]), 2 * tol) &&
                     RectsMeet(qr, RectOf(lp.lp->prims[size_t(i)]), 2 * tol)))
        near.push_back(i);
    }
    return int(near.size());
  };

  // Probe start on the loop, also when the probe leaves the loop at a glancing angle. A primitive
  // within tol of a point has its box within tol of it.
  {
    CBox3d at;
    at.AddPoint(probe.front().a);
    const int count = tree ? near_prim(0, at, PointRect(probe.front().a), true) : np;
    for (int n = 0; n < count; ++n)
      if (DistToPrim(lp.prim(tree ? near[n] : n), probe.front().a) <= tol) pair.start_on_loop = 1;
  }

  std::vector<Cand> cands;
  std::vector<RawPt> raw;
  std::vector<TPt3d> stretch_starts;  // overlaps not recorded: their vertex hits go
  for (int pi = 0; pi < static_cast<int>(probe.size()); ++pi) {
    const Prim& P = probe[pi];
    const CBox3d pbox = PrimBox(P);
    const PlanBox pplan = PlanOf(pbox);
    // Lists are taken whole: the probe's rectangle is asked for by a query only.
    const int count = tree ? near_prim(pi, pbox, lists ? Rect{} : RectOf(P), false) : np;
    for (int n = 0; n < count; ++n) {
      const int li = tree ? near[n] : n;
      const Prim& L = lp.prim(li);
      if (!BoxesMeet2d(pplan, PlanOf(L), 2 * tol)) continue;
      bool overlap = false;
      IntersectPrims(P, L, raw, overlap);
      if (overlap) {
        pair.overlap_seen = 1;
        std::vector<RawPt> keep;
        if (pair.record_overlap_start) keep.push_back(raw[0]);
        if (pair.record_overlap_end || !pair.record_overlap_start) keep.push_back(raw[1]);
        if (!pair.record_overlap_end && !pair.record_overlap_start)
          stretch_starts.push_back(PrimPoint(L, raw[0].ul));
        if (!pair.record_overlap_end && !pair.record_overlap_start) keep.front().tangent = false;
        raw = keep;
      }
      for (const RawPt& rp : raw) {
        Cand c{};
        LoopHit& h = c.hit;
        TPt3d q = PrimPoint(L, rp.ul);
        const double dist = cum[pi] + rp.up * P.len;
        const bool at_pstart = dist <= tol;
        const bool at_pend = total - dist <= tol && !at_pstart;
        // z along the probe: linear on lines and chords, the centre's z on an arc unless helical.
        const TPt3d pp = PrimPoint(P, rp.up);
        q.z = (P.arc && !pair.helical_z) ? P.arc->c.z : pp.z;
        if (pair.saved_valid && pair.saved.index == L.index) {
          const TPt3d ps = probe.front().a, pe = probe.back().b;
          if (std::fabs(q.x - ps.x) <= LIN_TOL && std::fabs(q.y - ps.y) <= LIN_TOL) q = ps;
          else if (std::fabs(q.x - pe.x) <= LIN_TOL && std::fabs(q.y - pe.y) <= LIN_TOL) q = pe;
        }
        h.point[0] = q.x;
        h.point[1] = q.y;
        h.point[2] = q.z;
        h.distance = at_pstart ? 0.0 : dist;
        h.probe_place = at_pstart ? 2 : at_pend ? 3 : 0;
        h.probe_index = -1;
        h.overlap = overlap ? 1 : 0;
        h.tangent = (rp.tangent || overlap) ? 1 : 0;
        h.index = L.index;
        h.place = 0;
        c.loop_key = c.probe_key = -1;
        c.loop_prim = li;
        c.probe_prim = pi;
        const bool at_lstart = rp.ul * L.len <= tol;
        const bool at_lend = !at_lstart && (1 - rp.ul) * L.len <= tol;
        if (at_lstart) {
          c.loop_key = li;
          if (L.start_vertex) h.place = 2;
          else c.joint = true;
        } else if (at_lend) {
          c.loop_key = (li + 1 < np) ? li + 1 : (lp.closed ? 0 : np);
          if (!L.end_vertex) {
            c.joint = true;
          } else if (L.elem - lp.e0 + 1 < lp.ne) {
            h.index = lp.elem(L.elem - lp.e0 + 1);
            h.place = 2;
          } else if (lp.closed) {
            h.index = lp.elem(0);
            h.place = 2;
          } else if (pair.commit_last_vertex) {
            h.place = 3;
          } else {
            continue;  // the open end is not reported without commit_last_vertex
          }
        }
        if (rp.up * P.len <= tol) c.probe_key = pi;
        else if ((1 - rp.up) * P.len <= tol) c.probe_key = pi + 1;
        // A tangent touch inside both curves is not a crossing.
        if (h.tangent && !h.overlap && h.place == 0 && h.probe_place == 0) continue;
        cands.push_back(c);
      }
    }
  }

  // One point per shared end and per chord joint.
  std::vector<bool> gone(cands.size(), false);
  for (size_t i = 0; i < cands.size(); ++i) {
    if (gone[i]) continue;
    for (size_t j = i + 1; j < cands.size(); ++j) {
      if (gone[j]) continue;
      const Cand &a = cands[i], &b = cands[j];
      const bool same_loop_end = a.loop_key >= 0 && a.loop_key == b.loop_key;
      const bool same_probe_end =
          a.probe_key >= 0 && a.probe_key == b.probe_key && a.loop_prim == b.loop_prim;
      // A probe passing within tol of a joint between two chords of one curve meets the curve
      // there once, however far apart a shallow probe meets the two chords themselves.
      const Cand* at_joint = JointOf(a, b, lp) ? &a : JointOf(b, a, lp) ? &b : nullptr;
      if (!same_loop_end && !same_probe_end && !at_joint) continue;
      if (!at_joint && Dist2(a.hit.pt(), b.hit.pt()) > tol) continue;
      if (at_joint == &b) {
        // The hit at the joint itself stands for the pair.
        std::swap(cands[i], cands[j]);
        at_joint = &a;
      }
      gone[j] = true;
      if (b.hit.overlap) cands[i].hit.overlap = 1, cands[i].hit.tangent = 1;
      if (at_joint == nullptr && same_loop_end && a.joint) at_joint = &a;
      if (at_joint && !a.hit.overlap && !b.hit.overlap) {
        // The curve crosses the probe there, or only touches it: the chords' far ends on the
        // same side of the probe make a touch, which is dropped.
        const int k = at_joint->loop_key;
        const Prim& before = lp.prim((k - 1 + np) % np);
        const Prim& after = lp.prim(k % np);
        const TPt3d q = at_joint->hit.pt();
        const Prim& P = probe[at_joint->probe_prim];
        double up = PrimParam(P, q);
        up = std::clamp(up, 0.0, 1.0);
        const TPt3d tan = PrimTangent(P, up);
        const double s0 = Cross2(tan, before.a - q);
        const double s1 = Cross2(tan, after.b - q);
        if (s0 * s1 > 0) gone[i] = true;
      }
      if (gone[i]) break;
    }
  }

  for (size_t i = 0; i < cands.size(); ++i) {
    if (gone[i] || cands[i].hit.overlap) continue;
    for (const TPt3d& q : stretch_starts)
      if (Dist2(q, cands[i].hit.pt()) <= tol) gone[i] = true;
  }

  for (size_t i = 0; i < cands.size(); ++i) {
    if (gone[i]) continue;
    const LoopHit& h = cands[i].hit;
    if (h.probe_place == 2) pair.start_on_loop = 1;
    if (h.probe_place == 3) {
      if (pair.end_hits) pair.end_hits->push_back(h);
      if (!pair.end_hit.valid) {
        pair.end_hit.valid = 1;
        pair.end_hit.hit = h;
      }
      continue;
    }
    if (carried_at_start && pair.carried.valid && !pair.hits.empty() && h.probe_place == 2 &&
        pair.hits.front().probe_place == 2) {
      pair.hits.front() = h;
      pair.clear_carried();
      continue;
    }
    auto it = std::upper_bound(pair.hits.begin(), pair.hits.end(), h.distance,
                               [](double d, const LoopHit& x) { return d < x.distance; });
    pair.hits.insert(it, h);
  }
  pair.carried = pair.end_hit;
  if (callback && loop) {
    LoopCursor cursor;
    cursor.loop = loop;
    cursor.closed = !loop->random() || lp.closed;
    cursor.first = lp.lp->first;
    cursor.last = lp.lp->last;
    callback(cursor, pair);
  }
}

}  // namespace

void CollectLoopIntersections(CLoopReader& loop, const CBox3d* box, FeaturePair& pair,
                              LoopHitCallback callback) {
  PrimList probe;
  ArcStore arcs;
  bool carried_at_start = false;
  if (!StartCollection(box, pair, probe, arcs, carried_at_start)) return;
  Prepared lp;
  PrepareLoop(loop, pair.feature, lp);
  FinishCollection(WholeView(lp), nullptr, pair, probe, carried_at_start, &loop, callback);
}

struct CPreparedLoop::Impl {
  Prepared lp;
  PrimTree tree;
  CFeature last;  // the element the reader gave last: what a collection leaves in pair.feature
  bool read_any = false;
  bool random = false;  // read by a random reader: closed when its ends meet

  void prepare(CLoopReader& loop) {
    last.set_type(kFeatNothing);
    loop.reset();
    read_any = !loop.at_end();
    random = loop.random();
    PrepareLoop(loop, last, lp);
    tree.build(lp.prims);
  }
};

CPreparedLoop::CPreparedLoop(CLoopReader& loop, double tolerance)
    : impl_(std::make_unique<Impl>()), tolerance_(tolerance) {
  XAccuracyScope scope(tolerance);
  impl_->prepare(loop);
}

CPreparedLoop::CPreparedLoop(CPath& path, int32_t first, int32_t last, double tolerance)
    : impl_(std::make_unique<Impl>()), tolerance_(tolerance) {
  XAccuracyScope scope(tolerance);
  CPathReader r(&path, first, last);
  impl_->prepare(r);
}

CPreparedLoop::~CPreparedLoop() = default;

void CPreparedLoop::collect(const CBox3d* box, FeaturePair& pair) const {
  XAccuracyScope scope(tolerance_);
  PrimList probe;
  ArcStore arcs;
  bool carried_at_start = false;
  if (!StartCollection(box, pair, probe, arcs, carried_at_start)) return;
  if (impl_->read_any) pair.feature = impl_->last;
  FinishCollection(WholeView(impl_->lp), &impl_->tree, pair, probe, carried_at_start, nullptr, nullptr);
}

bool CPreparedLoop::plan_box(CBox3d& box) const {
  box.SetEmpty();
  for (const Prim& p : impl_->lp.prims) box.Extend(PrimBox(p));
  return !impl_->lp.prims.empty();
}

void CPreparedLoop::collect_range(int32_t from, int32_t to, FeaturePair& pair) const {
  XAccuracyScope scope(tolerance_);
  const Prepared& lp = impl_->lp;
  PrimView v;
  v.lp = &lp;
  v.e0 = int(std::lower_bound(lp.elems.begin(), lp.elems.end(), from) - lp.elems.begin());
  const int e1 = int(std::upper_bound(lp.elems.begin(), lp.elems.end(), to) - lp.elems.begin());
  v.ne = std::max(0, e1 - v.e0);
  v.p0 = v.ne > 0 ? lp.elem_prim[size_t(v.e0)] : 0;
  const int p1 = v.ne == 0 ? 0 : e1 < int(lp.elems.size()) ? lp.elem_prim[size_t(e1)] : int(lp.prims.size());
  v.np = std::max(0, p1 - v.p0);
  // A reader over the run finds it closed when its first and last points meet.
  v.closed = v.np > 0 && SamePoint2d(v.prim(0).a, v.prim(v.np - 1).b);
  PrimList probe;
  ArcStore arcs;
  bool carried_at_start = false;
  if (!StartCollection(nullptr, pair, probe, arcs, carried_at_start)) return;
  FinishCollection(v, &impl_->tree, pair, probe, carried_at_start, nullptr, nullptr);
}

void CPreparedLoop::refresh(int32_t index, const CFeature& f) {
  XAccuracyScope scope(tolerance_);
  Impl& m = *impl_;
  Prepared& lp = m.lp;
  const auto at = std::lower_bound(lp.elems.begin(), lp.elems.end(), index);
  const bool had = at != lp.elems.end() && *at == index;
  const int e = int(at - lp.elems.begin());
  PrimList fresh;
  // The new parts join the loop's store; those of the primitives replaced stay there unused.
  const bool has =
      IsLoopMotionKind(f.type) && f.u.std_feat.state != 0 && ElementPrims(f, index, e, fresh, lp.arcs);
  if (!had && !has) return;
  const int p0 = e < int(lp.elems.size()) ? lp.elem_prim[size_t(e)] : int(lp.prims.size());
  const int p1 = !had ? p0 : e + 1 < int(lp.elems.size()) ? lp.elem_prim[size_t(e) + 1] : int(lp.prims.size());
  if (had && p1 - p0 == int(fresh.size())) {
    for (size_t k = 0; k < fresh.size(); ++k) {
      lp.prims[size_t(p0) + k] = fresh[k];
      m.tree.grow(lp.prims, p0 + int(k));
    }
  } else {
    // The element gained or lost primitives: the lists are spliced and the tree made again.
    const int shift = int(fresh.size()) - (p1 - p0);
    const int elem_shift = (has ? 1 : 0) - (had ? 1 : 0);
    lp.prims.erase(lp.prims.begin() + p0, lp.prims.begin() + p1);
    lp.prims.insert(lp.prims.begin() + p0, fresh.begin(), fresh.end());
    for (size_t k = size_t(p0) + fresh.size(); k < lp.prims.size(); ++k) lp.prims[k].elem += elem_shift;
    if (had) {
      lp.elems.erase(lp.elems.begin() + e);
      lp.elem_prim.erase(lp.elem_prim.begin() + e);
    }
    if (has) {
      lp.elems.insert(lp.elems.begin() + e, index);
      lp.elem_prim.insert(lp.elem_prim.begin() + e, p0);
    }
    for (size_t k = size_t(e) + (has ? 1 : 0); k < lp.elem_prim.size(); ++k) lp.elem_prim[k] += shift;
    m.tree.build(lp.prims);
  }
  if (m.random)
    lp.closed = !lp.elems.empty() && SamePoint2d(lp.prims.front().a, lp.prims.back().b);
}

struct CProbeRun::Impl {
  const CPreparedLoop* loop = nullptr;
  std::vector<CFeature> probes;  // empty when made from a reader
  int count = 0;
  PrimList prims;     // every probe's primitives, one probe after the other
  ArcStore arcs;      // their arcs' parts
  KeptVector<int> first;       // per probe: its first primitive (one more at the end)
  KeptVector<uint8_t> active;  // per probe: it moves
  KeptVector<int> at, idx;     // per primitive: the loop's primitives near it, in loop order

  // One more probe: its primitives after the others'.
  void add(const CFeature& f, PrimList& one) {
    first.push_back(int(prims.size()));
    const bool moves = ProbePrims(f, one, arcs);
    active.push_back(moves ? 1 : 0);
    if (moves) prims.insert(prims.end(), one.begin(), one.end());
    ++count;
  }

  // The near lists of every probe primitive on the loop's, once all the probes are in.
  void find_near(const PrimTree& loop_tree, const PrimList& loop_prims) {
    first.push_back(int(prims.size()));
    PrimTree tree;
    tree.build(prims);
    KeptVector<std::pair<int, int>> pairs;
    tree.pairs(prims, loop_tree, loop_prims, 2 * xAccuracy, pairs);
    // Grouped by probe primitive, each group in loop order as a query lists it.
    at.assign(prims.size() + 1, 0);
    for (const auto& pr : pairs) ++at[size_t(pr.first) + 1];
    for (size_t i = 1; i < at.size(); ++i) at[i] += at[i - 1];
    idx.resize(pairs.size());
    KeptVector<int> fill(at.begin(), at.end() - 1);
    for (const auto& pr : pairs) idx[size_t(fill[size_t(pr.first)]++)] = pr.second;
    for (size_t i = 0; i < prims.size(); ++i) std::sort(idx.begin() + at[i], idx.begin() + at[i + 1]);
  }
};

CProbeRun::CProbeRun(const CPreparedLoop& loop, std::vector<CFeature> probes) : impl_(std::make_unique<Impl>()) {
  XAccuracyScope scope(loop.tolerance_);
  Impl& m = *impl_;
  m.loop = &loop;
  m.probes = std::move(probes);
  m.first.reserve(m.probes.size() + 1);
  m.active.reserve(m.probes.size());
  m.prims.reserve(m.probes.size());
  PrimList one;
  for (const CFeature& f : m.probes) m.add(f, one);
  m.find_near(loop.impl_->tree, loop.impl_->lp.prims);
}

CProbeRun::CProbeRun(const CPreparedLoop& loop, LoopCursor& probes) : impl_(std::make_unique<Impl>()) {
  XAccuracyScope scope(loop.tolerance_);
  Impl& m = *impl_;
  m.loop = &loop;
  const size_t n = probes.first >= 0 && probes.last >= probes.first ? size_t(probes.last - probes.first) + 1 : 0;
  m.first.reserve(n + 1);
  m.active.reserve(n);
  m.prims.reserve(n);
  PrimList one;
  CFeature f;
  for (int32_t i = probes.first; i <= probes.last && i >= 0; ++i) {
    if (!probes.read_feature(i, f)) break;
    m.add(f, one);
  }
  m.find_near(loop.impl_->tree, loop.impl_->lp.prims);
}

CProbeRun::~CProbeRun() = default;

int CProbeRun::size() const { return impl_->count; }

void CProbeRun::collect(int k, const CBox3d* box, FeaturePair& pair) const {
  const Impl& m = *impl_;
  const CPreparedLoop::Impl& loop = *m.loop->impl_;
  XAccuracyScope scope(m.loop->tolerance_);
  if (!m.probes.empty()) pair.probe = m.probes[size_t(k)];
  const PrimList probe(m.prims.begin() + m.first[size_t(k)], m.prims.begin() + m.first[size_t(k) + 1]);
  bool carried_at_start = false;
  if (!StartWith(box, pair, probe, m.active[size_t(k)] != 0, carried_at_start)) return;
  if (loop.read_any) pair.feature = loop.last;
  NearLists lists;
  lists.at = m.at.data() + m.first[size_t(k)];
  lists.idx = m.idx.data();
  FinishCollection(WholeView(loop.lp), &loop.tree, pair, probe, carried_at_start, nullptr, nullptr, &lists);
}

bool LoopPlanBox(CLoopReader& loop, CBox3d& box) {
  // The boxes of the primitives PrepareLoop makes, one element at a time: a long loop's box needs
  // neither its primitives kept nor their rectangles.
  box.SetEmpty();
  PrimList prims;
  ArcStore arcs;
  CFeature scratch;
  bool any = false;
  for (loop.reset(); !loop.at_end(); loop.next()) {
    loop.current(scratch);
    if (!IsLoopMotionKind(scratch.type) || scratch.u.std_feat.state == 0) continue;
    prims.clear();
    arcs.clear();
    if (!ElementPrims(scratch, loop.index(), 0, prims, arcs, false)) continue;
    for (const Prim& p : prims) box.Extend(PrimBox(p));
    any = true;
  }
  return any;
}
