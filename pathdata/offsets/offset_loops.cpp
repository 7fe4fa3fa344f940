#include "pathdata/offsets/offset_loops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/loops/kept_memory.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

bool IsBridge(const CFeature& f) { return f.type == kFeatLine && f.u.std_feat.generated != 0; }

int32_t NextBridge(CPath& p, int32_t from) {
  CFeature f;
  for (int32_t i = std::max(from, 0); i < p.count(); ++i)
    if (p.get(i, f) && IsBridge(f)) return i;
  return -1;
}

void CopyPiece(CPath& p, CPathPos from, CPathPos to, CPath& q) {
  CTrimReader r(&p, from, to);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) q.append(r.current(f));
}

// The path started at element i (elements i .. n-1, then 0 .. i-1).
void CopyRotated(CPath& p, int32_t i, CPath& out) {
  CFeature f;
  const int32_t n = p.count();
  for (int32_t k = 0; k < n; ++k)
    if (p.get((i + k) % n, f)) out.append(f);
}

}  // namespace

bool HasBridgeLine(CPath& path) { return NextBridge(path, 0) >= 0; }

namespace {

// The first element of after that meets the prepared before range, as FindBridgeCrossing takes it.
// pair: the collector, kept from one run of after elements to the next as one walk over them keeps it.
bool FirstCrossing(CRandomReader& after, const CPreparedLoop& beforeLoop, int32_t nextToBridge, BridgeCrossing& out,
                   FeaturePair& pair) {
  for (after.reset(); !after.at_end(); after.next()) {
    pair.clear_carried();
    after.current(pair.probe);
    beforeLoop.collect(nullptr, pair);
    if (pair.hits.empty()) continue;
    // The element just before the bridge ends where the bridge starts: touching there is no
    // crossing.
    const LoopHit* hit = &pair.hits[0];
    if (hit->index == nextToBridge && hit->place == 2) {
      if (pair.hits.size() < 2) continue;
      hit = &pair.hits[1];
    }
    out.point = hit->pt();
    out.before = hit->index;
    out.after = after.index();
    out.kind = hit->place;
    return true;
  }
  return false;
}

// FindBridgeCrossing for the bridge at element k of the path, the elements from..k-1 before it and
// k+1..last after it. The crossing mostly lies a few elements past the bridge: the elements after
// it are read in widening runs, as a reader decodes a block of them wherever it starts.
bool CrossingAfterBridge(CPath& path, int32_t from, int32_t k, int32_t last, BridgeCrossing& out) {
  CPathReader beforeRange(&path, from, k - 1);
  CReverseReader before(beforeRange, true);
  const int32_t nextToBridge = before.first();
  const CPreparedLoop beforeLoop(before, 0.001 * xAccuracy);
  FeaturePair pair;
  for (int64_t a = int64_t(k) + 1, run = 8; a <= last; a += run, run = std::min<int64_t>(run * 8, 1 << 20)) {
    CPathReader after(&path, int32_t(a), int32_t(std::min<int64_t>(a + run - 1, last)));
    if (FirstCrossing(after, beforeLoop, nextToBridge, out, pair)) return true;
  }
  return false;
}

}  // namespace

bool FindBridgeCrossing(CRandomReader& after, CRandomReader& before, BridgeCrossing& out) {
  const int32_t nextToBridge = before.first();
  // The before range is read once and every probe tests only the elements near it: testing the
  // whole range again for each element after the bridge made long offsets quadratic per bridge.
  // The hits, and so the first one taken, are those of a collection over the whole range.
  const CPreparedLoop beforeLoop(before, 0.001 * xAccuracy);
  FeaturePair pair;
  return FirstCrossing(after, beforeLoop, nextToBridge, out, pair);
}

bool TrimLoopsAtBridges(CPath& path, bool dropMarkers, bool strict, CPath& out) {
  CPath q;
  if (!q.open(2, -1)) return false;
  CPathPos s{0, 0.0};
  int32_t search = 0;
  const int32_t last = path.count() - 1;
  for (;;) {
    const int32_t k = NextBridge(path, search);
    if (k < 0) {
      CopyPiece(path, s, CPathPos{last, 1.0}, q);
      out.swap(q);
      q.close();
      return true;
    }
    if (k == 0 || k == last) return false;
    BridgeCrossing c;
    if (k - 1 < s.index || !CrossingAfterBridge(path, s.index, k, last, c)) {
      if (strict) return false;
      search = k + 1;
      continue;
    }
    CFeature fb, fa;
    path.get(c.before, fb);
    path.get(c.after, fa);
    const double g = fb.param(c.point), o = fa.param(c.point);
    if (c.before < s.index || (c.before == s.index && s.parameter > g)) throw TrimException("invalid hits");
    CopyPiece(path, s, CPathPos{c.before, g}, q);
    if (!dropMarkers) {
      CFeature f;
      for (int32_t i = c.before; i <= c.after; ++i)
        if (path.get(i, f) && !IsMoveElemKind(f.type)) q.append(f);
    }
    s = CPathPos{c.after, o};
    search = c.after;
  }
}

namespace {

// A place where the offset crosses itself, seen from the element it lies on: walking that element
// forwards past it, the winding number just left of the path changes by step.
struct SelfCrossing {
  CPathPos at;
  TPt3d point;
  int step = 0;
};

bool Before(const CPathPos& a, const CPathPos& b) {
  return a.index < b.index || (a.index == b.index && a.parameter < b.parameter);
}

int SignOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

// The side (1 left, -1 right, 0 on it) of the probe on which a point lies: a line's (or a ray's)
// carrier, an arc's circle.
struct ProbeSide {
  bool arc = false;
  TPt3d a, dir, centre;
  double radius = 0;
  int turn = 1;  // an arc's: 1 counter-clockwise (left is inside), -1 clockwise
  int operator()(const TPt3d& p) const {
    if (!arc) return SignOf(Cross2(dir, TPt3d{p.x - a.x, p.y - a.y, 0}));
    return turn * SignOf(radius - std::hypot(p.x - centre.x, p.y - centre.y));
  }
};

ProbeSide SideOfLine(const TPt3d& from, const TPt3d& to) {
  ProbeSide s;
  s.a = from;
  s.dir = TPt3d{to.x - from.x, to.y - from.y, 0};
  return s;
}

ProbeSide SideOf(const CFeature& f) {
  if (f.type != kFeatCircle) return SideOfLine(f.start(), f.end());
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  ProbeSide s;
  s.arc = true;
  s.centre = TPt3d{c.centre[0], c.centre[1], 0};
  s.radius = c.radius;
  s.turn = c.direction == 1 ? 1 : -1;
  return s;
}

// The side (1 left, -1 right, 0 along) of direction `along` to which the other path runs after
// the hit, and the side it came from. A hit at a vertex of the other path stands for every
// contact the collector finds within its tolerance of that vertex, on either element meeting
// there: the other path is judged where it enters and where it leaves that reach, on the probe's
// own carrier, so that a vertex it merely touches counts for nothing, and a crossing just outside
// the reach, which the collector reports on its own, is not met again through the tangent of the
// element it lies on (an element nearly along the probe crosses it well away from the vertex).
bool HitSides(CPath& path, const LoopHit& h, const TPt3d& along, const ProbeSide& side, double tol, int& before,
              int& after) {
  const int32_t n = path.count();
  if (h.place == 2 || h.place == 3) {
    const int32_t next = h.place == 2 ? h.index : (h.index + 1) % n;
    const int32_t prev = (next + n - 1) % n;
    CFeature fp, fn;
    if (!path.get(prev, fp) || !path.get(next, fn)) return false;
    const double lp = fp.length(), ln = fn.length();
    if (!(lp > 0) || !(ln > 0)) return false;
    before = side(fp.point_at(std::max(0.0, 1 - tol / lp)));
    after = side(fn.point_at(std::min(1.0, tol / ln)));
    return true;
  }
  CFeature f;
  TPt3d t;
  if (!path.get(h.index, f) || !f.deriv_at(std::clamp(f.param(h.pt()), 0.0, 1.0), t)) return false;
  before = -SignOf(Cross2(along, t));
  after = SignOf(Cross2(along, t));
  return true;
}

// The winding number of the offset just left of element i's middle (or of the point at
// parameter at), from a ray along the element's normal (away to its left, or to its right: the
// winding there is one lower), turned by skew radians, every crossing counted with its sense.
// False when the ray leaves from a crossing (another element within near of its start; 10 times
// the accuracy unless given), runs along an element or touches one: another ray is then tried.
bool WindingLeftOf(CPath& path, const CPreparedLoop& loop, int32_t i, bool toLeft, double reach, int& winding,
                   double skew = 0, double at = 0.5, double near = -1) {
  if (near < 0) near = 10 * xAccuracy;
  CFeature f;
  TPt3d t;
  if (!path.get(i, f) || !IsMoveElemKind(f.type) || !f.deriv_at(at, t)) return false;
  const TPt3d m = f.point_at(at), normal = toLeft ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
  const double c = std::cos(skew), s = std::sin(skew);
  const TPt3d dir{c * normal.x - s * normal.y, s * normal.x + c * normal.y, 0};
  FeaturePair pair;
  pair.set_line_probe(m, TPt3d{m.x + reach * dir.x, m.y + reach * dir.y, m.z});
  loop.collect(nullptr, pair);
  winding = toLeft ? 0 : 1;
  bool own = false;
  for (const LoopHit& h : pair.hits) {
    if (h.index == i && !own && h.distance <= near) {
      own = true;  // the ray's start on the element itself
      continue;
    }
    int before = 0, after = 0;
    if (!HitSides(path, h, dir, SideOfLine(m, pair.probe.end()), loop.tolerance(), before, after) || after == 0)
    if (before == after) continue;  // a vertex the ray only touches
    winding += after;  // crossing to the ray's left: the point lies to that element's left
  }
  return own;
}

// A contact the collector reports at an end of the probe: from element probe, at its end (the
// vertex with the next element) or at its start (the vertex with the one before).
struct EndContact {
  int32_t vertex;  // the probe vertex: the element it starts
  LoopHit hit;
};

// The crossings of element i with the elements after its neighbour, found by the prepared loop's
// range search: every contact its collector reports inside the probe, judged by the sides the
// paths take there. Contacts at the probe's ends go to ends, to be judged at the vertex.
void ProbeSelfCrossings(CPath& path, const CPreparedLoop& loop, int32_t i, std::vector<SelfCrossing>& out,
                        std::vector<EndContact>& ends) {
  const int32_t n = path.count();
  const int32_t to = i == 0 ? n - 2 : n - 1;
  CFeature f, g;
  if (to < i + 2 || !path.get(i, f) || !IsMoveElemKind(f.type)) return;
  FeaturePair pair;
  pair.probe = f;
  std::vector<LoopHit> atEnd;
  pair.end_hits = &atEnd;
  loop.collect_range(i + 2, to, pair);
  const ProbeSide side = SideOf(f);
  pair.hits.insert(pair.hits.end(), atEnd.begin(), atEnd.end());
  for (const LoopHit& h : pair.hits) {
    if (h.index <= i + 1 || h.overlap || !path.get(h.index, g)) continue;
    if (h.probe_place == 2 || h.probe_place == 3) {
      ends.push_back(EndContact{h.probe_place == 2 ? i : i + 1, h});
      continue;
    }
    const double t = std::clamp(f.param(h.pt()), 0.0, 1.0);
    TPt3d along;
    if (!f.deriv_at(t, along)) continue;
    int before = 0, after = 0;
    if (!HitSides(path, h, along, side, loop.tolerance(), before, after) || after == 0 || before == after) continue;
    // Walking on past it, the other element runs on to our left (after 1): the region just left
    // of us lies to its right, one winding lower; walking the other element on, ours runs to
    // its right and the winding left of it rises.
    out.push_back(SelfCrossing{CPathPos{i, t}, h.pt(), -after});
    const double u = h.place == 2 ? 0.0 : h.place == 3 ? 1.0 : std::clamp(g.param(h.pt()), 0.0, 1.0);
    out.push_back(SelfCrossing{CPathPos{h.index, u}, h.pt(), after});
  }
}

// The side of the other path near its vertex v (the start of element next) on which a point lies:
// left where the direction to it turns from the next element's counter-clockwise before it meets
// the way back along the element before.
int CornerSide(CPath& path, int32_t next, const TPt3d& x) {
  const int32_t n = path.count();
  CFeature fp, fn;
  TPt3d tin, tout;
  if (!path.get((next + n - 1) % n, fp) || !path.get(next, fn) || !fp.deriv_at(1, tin) || !fn.deriv_at(0, tout))
    return 0;
  const TPt3d v = fn.start();
  const double dx = x.x - v.x, dy = x.y - v.y;
  if (dx == 0 && dy == 0) return 0;
  auto ccw = [](double fx, double fy, double tx, double ty) {
    double a = std::atan2(fx * ty - fy * tx, fx * tx + fy * ty);
    return a < 0 ? a + TWO_PI : a;
  };
  const double toX = ccw(tout.x, tout.y, dx, dy), toBack = ccw(tout.x, tout.y, -tin.x, -tin.y);
  if (toX == 0 || toX == toBack) return 0;
  return toX < toBack ? 1 : -1;
}

// The crossings at the probe's own vertices: the contacts the collector reports within its
// tolerance of the vertex between two elements, from either of them (a contact just before the
// end of one element may lie off the next altogether), met once each. The path crosses the other
// there where it enters and leaves that reach on two sides of the other element (or corner).
void VertexCrossings(CPath& path, double tol, std::vector<EndContact>& ends, std::vector<SelfCrossing>& out) {
  const int32_t n = path.count();
  // The other side of a contact: an element's inside (2 index) or a vertex (2 index + 1, index the
  // element starting there).
  auto key = [n](const LoopHit& h) -> int64_t {
    if (h.place == 2) return 2 * int64_t(h.index) + 1;
    if (h.place == 3) return 2 * int64_t((h.index + 1) % n) + 1;
    return 2 * int64_t(h.index);
  };
  std::sort(ends.begin(), ends.end(), [&](const EndContact& a, const EndContact& b) {
    return a.vertex != b.vertex ? a.vertex < b.vertex : key(a.hit) < key(b.hit);
  });
  CFeature fb, fa, g;
  for (size_t k = 0; k < ends.size(); ++k) {
    const EndContact& e = ends[k];
    if (k > 0 && ends[k - 1].vertex == e.vertex && key(ends[k - 1].hit) == key(e.hit)) continue;
    const int32_t v = e.vertex;
    // An element next to the vertex's own two meets them at their other ends: no crossing here.
    if (e.hit.index == (v + 1) % n || (e.hit.place == 3 && e.hit.index == v)) continue;
    if (!path.get((v + n - 1) % n, fb) || !path.get(v, fa) || !path.get(e.hit.index, g)) continue;
    const double lb = fb.length(), la = fa.length();
    if (!(lb > 0) || !(la > 0)) continue;
    const TPt3d pb = fb.point_at(std::max(0.0, 1 - tol / lb)), pa = fa.point_at(std::min(1.0, tol / la));
    const LoopHit& h = e.hit;
    int sb = 0, sa = 0;
    if (h.place == 2 || h.place == 3) {
      const int32_t next = h.place == 2 ? h.index : (h.index + 1) % n;
      sb = CornerSide(path, next, pb);
      sa = CornerSide(path, next, pa);
    } else {
      const ProbeSide side = SideOf(g);
      sb = side(pb);
      sa = side(pa);
    }
    if (sb == 0 || sa == 0 || sb == sa) continue;
    // From the other's side sb to sa: the other runs on to the side of us that sb names.
    const int after = sb;
    out.push_back(SelfCrossing{CPathPos{v, 0.0}, h.pt(), -after});
    const double u = h.place == 2 ? 0.0 : h.place == 3 ? 1.0 : std::clamp(g.param(h.pt()), 0.0, 1.0);
    out.push_back(SelfCrossing{CPathPos{h.index, u}, h.pt(), after});
  }
}

// A line or arc of the offset in the plain form the crossing sweep computes with: its ends, for an
// arc the circle, start angle and signed sweep (radians), its length and its plan box.
struct PlainElem {
  bool arc = false;
  double ax = 0, ay = 0, bx = 0, by = 0;
  double cx = 0, cy = 0, r = 0, a0 = 0, sweep = 0;
  double len = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The element as the collector takes it apart, when it gives a single line or a single partial arc
// long enough for the sweep to judge; false otherwise. tol: the collector's tolerance.
bool PlainOf(const CFeature& f, double tol, PlainElem& e) {
  const TPt3d a = f.start(), b = f.end();
  e.ax = a.x, e.ay = a.y, e.bx = b.x, e.by = b.y;
  if (f.type == kFeatLine) {
    e.arc = false;
    e.len = std::hypot(b.x - a.x, b.y - a.y);
    e.x0 = std::min(a.x, b.x), e.x1 = std::max(a.x, b.x), e.y0 = std::min(a.y, b.y), e.y1 = std::max(a.y, b.y);
  } else if (f.type == kFeatCircle) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    e.arc = true;
    e.cx = c.centre[0], e.cy = c.centre[1], e.r = c.radius;
    if (!(e.r > 1000 * tol)) return false;
    e.a0 = std::atan2(a.y - e.cy, a.x - e.cx);
    double sw = c.direction ? std::atan2(b.y - e.cy, b.x - e.cx) - e.a0 : e.a0 - std::atan2(b.y - e.cy, b.x - e.cx);
    sw = std::fmod(sw, TWO_PI);
    if (sw < 0) sw += TWO_PI;
    // A whole circle, or one that nearly is: left to the collector.
    if (sw * e.r <= 1000 * tol || (TWO_PI - sw) * e.r <= 1000 * tol) return false;
    e.sweep = c.direction ? sw : -sw;
    e.len = sw * e.r;
    e.x0 = std::min(a.x, b.x), e.x1 = std::max(a.x, b.x), e.y0 = std::min(a.y, b.y), e.y1 = std::max(a.y, b.y);
    // The quarter points the arc passes.
    for (int k = 0; k < 4; ++k) {
      const double th = k * (PI / 2);
      double delta = std::fmod(e.sweep > 0 ? th - e.a0 : e.a0 - th, TWO_PI);
      if (delta < 0) delta += TWO_PI;
      if (delta > sw) continue;
      const double x = e.cx + e.r * std::cos(th), y = e.cy + e.r * std::sin(th);
      e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
    }
  } else {
    return false;
  }
  return e.len > 1000 * tol;
}

// The parameter of a point on the element's line or circle, as the collector reckons it; may fall
// outside [0, 1].
double PlainParam(const PlainElem& e, double x, double y) {
  if (!e.arc) {
    const double dx = e.bx - e.ax, dy = e.by - e.ay, dd = dx * dx + dy * dy;
    return ((x - e.ax) * dx + (y - e.ay) * dy) / dd;
  }
  const double th = std::atan2(y - e.cy, x - e.cx);
  double delta = std::fmod(e.sweep > 0 ? th - e.a0 : e.a0 - th, TWO_PI);
  if (delta < 0) delta += TWO_PI;
  const double sw = std::fabs(e.sweep);
  if (delta > sw) {
    const double back = TWO_PI - delta;  // just before the start
    if (back < delta - sw) return -back / sw;
  }
  return delta / sw;
}

TPt3d PlainPoint(const PlainElem& e, double u) {
  if (!e.arc) return TPt3d{e.ax + u * (e.bx - e.ax), e.ay + u * (e.by - e.ay), 0};
  const double ang = e.a0 + u * e.sweep;
  return TPt3d{e.cx + e.r * std::cos(ang), e.cy + e.r * std::sin(ang), 0};
}

// The unit tangent at the point (x, y) of the element.
TPt3d PlainTangent(const PlainElem& e, double x, double y) {
  if (!e.arc) return TPt3d{(e.bx - e.ax) / e.len, (e.by - e.ay) / e.len, 0};
  const double s = e.sweep > 0 ? 1.0 : -1.0;
  return TPt3d{-s * (y - e.cy) / e.r, s * (x - e.cx) / e.r, 0};
}

struct PlainCrossing {
  double up, ul;  // parameters on the probe and on the other element
  TPt3d point;    // on the other element, as the collector places it
};

// Where the probe p meets element l, for pairs the sweep can judge alone: every contact lies well
// inside both elements and crosses at an angle, or none comes near (within ten times the
// tolerance) where the collector would look. False when the pair is anything else (a touch, a
// contact near an end, elements that run together): the collector must settle it.
bool CrossPlain(const PlainElem& p, const PlainElem& l, double tol, std::vector<PlainCrossing>& out) {
  const double m = 10 * tol;
  // A point of the two carriers: ignored when it lies clearly off either element, kept when it
  // lies clearly inside both, anything between is left to the collector.
  auto take = [&](double x, double y) {
    // Off either box by more than m, a point lies further than m along either way off its ends.
    if (x < p.x0 - m || x > p.x1 + m || y < p.y0 - m || y > p.y1 + m || x < l.x0 - m || x > l.x1 + m ||
        y < l.y0 - m || y > l.y1 + m)
      return true;
    const double ul = PlainParam(l, x, y);
    const TPt3d q = PlainPoint(l, ul);
    const double up = PlainParam(p, q.x, q.y);
    const double sp = up * p.len, sl = ul * l.len;
    if (sp < -m || sp > p.len + m || sl < -m || sl > l.len + m) return true;
    if (sp < m || sp > p.len - m || sl < m || sl > l.len - m) return false;
    out.push_back(PlainCrossing{up, ul, q});
    return true;
  };
  if (!p.arc && !l.arc) {
    const double d1x = p.bx - p.ax, d1y = p.by - p.ay, d2x = l.bx - l.ax, d2y = l.by - l.ay;
    const double h0 = (d1x * (l.ay - p.ay) - d1y * (l.ax - p.ax)) / p.len;
    const double h1 = (d1x * (l.by - p.ay) - d1y * (l.bx - p.ax)) / p.len;
    if (std::fabs(h0) <= m && std::fabs(h1) <= m) return false;  // nearly one line
    const double den = d1x * d2y - d1y * d2x;
    const double sine = std::fabs(den) / (p.len * l.len);
    const double up = den != 0 ? ((l.ax - p.ax) * d2y - (l.ay - p.ay) * d2x) / den : 1e300;
    if (!(std::fabs(up) < 1e200)) {
      // Parallel, apart: the ends of each lie off the other's line.
      return std::fabs(h0) > m && std::fabs(h1) > m;
    }
    const double x = p.ax + up * d1x, y = p.ay + up * d1y;
    const size_t had = out.size();
    if (!take(x, y)) return false;
    // A crossing so flat that an element's ends lie within the tolerance of the other's line.
    return out.size() == had || (sine * p.len > 4 * m && sine * l.len > 4 * m);
  }
  if (p.arc && l.arc) {
    const double d = std::hypot(l.cx - p.cx, l.cy - p.cy), r1 = p.r, r2 = l.r;
    if (d + std::fabs(r1 - r2) <= m) return false;  // one circle
    if (d > r1 + r2 + m || d < std::fabs(r1 - r2) - m) return true;
    if (std::fabs(d - (r1 + r2)) <= m || std::fabs(d - std::fabs(r1 - r2)) <= m) return false;
    const double ux = (l.cx - p.cx) / d, uy = (l.cy - p.cy) / d;
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double hh = r1 * r1 - x * x;
    if (hh <= m * m) return false;
    const double h = std::sqrt(hh), bx = p.cx + x * ux, by = p.cy + x * uy;
    return take(bx - h * uy, by + h * ux) && take(bx + h * uy, by - h * ux);
  }
  const PlainElem& ln = p.arc ? l : p;
  const PlainElem& ar = p.arc ? p : l;
  const double dx = ln.bx - ln.ax, dy = ln.by - ln.ay, dd = dx * dx + dy * dy;
  const double u0 = -((ln.ax - ar.cx) * dx + (ln.ay - ar.cy) * dy) / dd;
  const double fx = ln.ax + u0 * dx, fy = ln.ay + u0 * dy;
  const double h = std::hypot(fx - ar.cx, fy - ar.cy);
  if (h > ar.r + m) return true;
  if (std::fabs(h - ar.r) <= m) return false;  // a touch, or nearly
  const double half = std::sqrt(ar.r * ar.r - h * h);
  if (half <= m || half <= 2 * kTangentCross * ar.r) return false;
  const double s = half / std::sqrt(dd);
  return take(fx - s * dx, fy - s * dy) && take(fx + s * dx, fy + s * dy);
}

// The cells of a uniform grid over the plan, each listing the elements that pass within a margin
// of it, so that two elements that meet share a cell.
class CrossingGrid {
 public:
  // perMean: cells along the mean element's length. Its lists are kept on the thread from one grid
  // to the next: a long path's come back as fresh pages otherwise.
  template <class Elems, class Ids>
  CrossingGrid(const Elems& elems, const Ids& ids, double margin, double perMean = 4) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, total = 0;
    for (int32_t i : ids) {
      const PlainElem& e = elems[size_t(i)];
      x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0), x1 = std::max(x1, e.x1), y1 = std::max(y1, e.y1);
      total += e.len;
    }
    margin_ = margin;
    x0_ = x0 - 2 * margin, y0_ = y0 - 2 * margin;
    const double w = x1 - x0 + 4 * margin, h = y1 - y0 + 4 * margin;
    // Cells a quarter of the mean element long (perMean 4), at most 16 per element.
    size_ = std::max(total / double(std::max<size_t>(ids.size(), 1)) / perMean, 1e-9);
    const double most = 16.0 * double(ids.size()) + 4096;
    if (w / size_ * (h / size_) > most) size_ = std::sqrt(w * h / most);
    nx_ = std::max(1, int(std::ceil(w / size_)));
    ny_ = std::max(1, int(std::ceil(h / size_)));
    // (cell, element) in element order, then counted into lists per cell.
    KeptVector<std::pair<int32_t, int32_t>> entries;
    entries.reserve(ids.size() * 8);
    elemFirst_.assign(elems.size() + 1, 0);
    for (int32_t i : ids) {
      const size_t before = entries.size();
      Visit(elems[size_t(i)], [&](int32_t c) {
        if (entries.size() == before || entries.back().first != c) entries.emplace_back(c, i);
      });
      elemFirst_[size_t(i) + 1] = int32_t(entries.size() - before);
    }
    for (size_t k = 1; k < elemFirst_.size(); ++k) elemFirst_[k] += elemFirst_[k - 1];
    elemCells_.resize(entries.size());
    cellFirst_.assign(size_t(nx_) * size_t(ny_) + 1, 0);
    for (const auto& en : entries) ++cellFirst_[size_t(en.first) + 1];
    for (size_t k = 1; k < cellFirst_.size(); ++k) cellFirst_[k] += cellFirst_[k - 1];
    cellElems_.resize(entries.size());
    KeptVector<int32_t> fill(cellFirst_.begin(), cellFirst_.end() - 1);
    size_t at = 0;
    for (int32_t i : ids)
      for (int32_t k = elemFirst_[size_t(i)]; k < elemFirst_[size_t(i) + 1]; ++k, ++at) {
        elemCells_[size_t(k)] = entries[at].first;
        cellElems_[size_t(fill[size_t(entries[at].first)]++)] = i;
      }
  }

  // Every element listed in a cell within the margin of the segment from a to b, once or more.
  template <class F>
  void ForSegment(double ax, double ay, double bx, double by, F&& visit) const {
    auto cell = [&](int32_t c) {
      for (int32_t j = cellFirst_[size_t(c)]; j < cellFirst_[size_t(c) + 1]; ++j) visit(cellElems_[size_t(j)]);
    };
    Segment(ax, ay, bx, by, margin_, cell);
  }

  // Every element sharing a cell with element i, once or more.
  template <class F>
  void ForNear(int32_t i, F&& visit) const {
    for (int32_t k = elemFirst_[size_t(i)]; k < elemFirst_[size_t(i) + 1]; ++k) {
      const int32_t c = elemCells_[size_t(k)];
      for (int32_t j = cellFirst_[size_t(c)]; j < cellFirst_[size_t(c) + 1]; ++j) visit(cellElems_[size_t(j)]);
    }
  }

 private:
  double x0_ = 0, y0_ = 0, size_ = 1, margin_ = 0;
  int nx_ = 1, ny_ = 1;
  KeptVector<int32_t> elemFirst_, elemCells_, cellFirst_, cellElems_;

  int Col(double x) const { return std::clamp(int(std::floor((x - x0_) / size_)), 0, nx_ - 1); }
  int Row(double y) const { return std::clamp(int(std::floor((y - y0_) / size_)), 0, ny_ - 1); }

  // The cells within w of the segment from a to b, column by column.
  template <class F>
  void Segment(double ax, double ay, double bx, double by, double w, F& visit) const {
    const int c0 = Col(std::min(ax, bx) - w), c1 = Col(std::max(ax, bx) + w);
    for (int c = c0; c <= c1; ++c) {
      double lo = std::min(ay, by), hi = std::max(ay, by);
      const double dx = bx - ax;
      if (std::fabs(dx) > 1e-300) {
        const double xl = x0_ + c * size_ - w, xr = x0_ + (c + 1) * size_ + w;
        const double t0 = std::clamp((xl - ax) / dx, 0.0, 1.0), t1 = std::clamp((xr - ax) / dx, 0.0, 1.0);
        const double ya = ay + t0 * (by - ay), yb = ay + t1 * (by - ay);
        lo = std::min(ya, yb), hi = std::max(ya, yb);
      }
      const int r0 = Row(lo - w), r1 = Row(hi + w);
      for (int r = r0; r <= r1; ++r) visit(int32_t(r) * nx_ + c);
    }
  }

  // A line as one segment; an arc as chords, each widened by how far the arc strays from it.
  template <class F>
  void Visit(const PlainElem& e, F&& visit) const {
    if (!e.arc) return Segment(e.ax, e.ay, e.bx, e.by, margin_, visit);
    const double sw = std::fabs(e.sweep);
    const double step = e.r > 0.25 * size_ ? 2 * std::acos(1 - 0.25 * size_ / e.r) : sw;
    const int k = std::max(1, int(std::ceil(sw / std::max(step, 1e-6))));
    const double sag = e.r * (1 - std::cos(0.5 * sw / k));
    double px = e.ax, py = e.ay;
    for (int q = 1; q <= k; ++q) {
      const double ang = e.a0 + e.sweep * q / k;
      const double x = q == k ? e.bx : e.cx + e.r * std::cos(ang), y = q == k ? e.by : e.cy + e.r * std::sin(ang);
      Segment(px, py, x, y, margin_ + sag + 1e-9 * e.r, visit);
      px = x, py = y;
    }
  }
};

// The path's prepared loop, made where it is first asked for: a sweep the plain geometry settles
// needs none.
class LazyLoop {
 public:
  LazyLoop(CPath& path, double tolerance) : path_(&path), tolerance_(tolerance) {}
  explicit LazyLoop(const CPreparedLoop& made) : tolerance_(made.tolerance()), given_(&made) {}
  const CPreparedLoop& get() {
    if (given_) return *given_;
    if (!own_) own_ = std::make_unique<CPreparedLoop>(*path_, 0, path_->count() - 1, tolerance_);
    return *own_;
  }
  double tolerance() const { return tolerance_; }

 private:
  CPath* path_ = nullptr;
  double tolerance_;
  const CPreparedLoop* given_ = nullptr;
  std::unique_ptr<CPreparedLoop> own_;
};

// Every crossing of the closed path with itself, on both elements it lies on, in path order; the
// joints between neighbouring elements are no crossings. Each element is met with the elements
// after its neighbour only, so that each pair is met once. A path of lines and arcs is swept
// through a grid: a pair the plain geometry settles (clean crossings well inside both, or no
// contact) is crossed there, and an element with any other contact is probed through the prepared
// loop's range search, as every element of any other path is.
std::vector<SelfCrossing> SelfCrossings(CPath& path, LazyLoop& loop) {
  std::vector<SelfCrossing> out;
  std::vector<EndContact> ends;
  const int32_t n = path.count();
  const double tol = loop.tolerance();
  std::vector<PlainElem> elems(size_t(std::max(n, 0)));
  std::vector<uint8_t> in(size_t(std::max(n, 0)), 0);
  std::vector<int32_t> ids;
  bool plain = true;
  CFeature f;
  for (int32_t i = 0; i < n && plain; ++i) {
    if (!path.get(i, f) || !IsLoopMotionKind(f.type) || f.type == kFeatPoint || f.u.std_feat.state == 0) continue;
    plain = PlainOf(f, tol, elems[size_t(i)]);
    in[size_t(i)] = 1;
    ids.push_back(i);
  }
  if (!plain) {
    for (int32_t i = 0; i + 2 < n; ++i) ProbeSelfCrossings(path, loop.get(), i, out, ends);
  } else if (!ids.empty()) {
    const double m = 10 * tol;
    const CrossingGrid grid(elems, ids, 4 * m);
    std::vector<int32_t> stamp(size_t(n), -1);
    std::vector<std::pair<int32_t, PlainCrossing>> local;
    std::vector<PlainCrossing> raw;
    for (int32_t i = 0; i + 2 < n; ++i) {
      const int32_t to = i == 0 ? n - 2 : n - 1;
      if (to < i + 2 || !in[size_t(i)]) continue;
      const PlainElem& p = elems[size_t(i)];
      bool clean = true;
      local.clear();
      grid.ForNear(i, [&](int32_t j) {
        if (!clean || j < i + 2 || j > to || stamp[size_t(j)] == i) return;
        stamp[size_t(j)] = i;
        const PlainElem& l = elems[size_t(j)];
        if (l.x0 > p.x1 + 4 * m || p.x0 > l.x1 + 4 * m || l.y0 > p.y1 + 4 * m || p.y0 > l.y1 + 4 * m) return;
        raw.clear();
        if (!CrossPlain(p, l, tol, raw)) {
          clean = false;
          return;
        }
        for (const PlainCrossing& c : raw) local.emplace_back(j, c);
      });
      if (!clean) {
        ProbeSelfCrossings(path, loop.get(), i, out, ends);
        continue;
      }
      // The steps on both elements as ProbeSelfCrossings reckons them from the sides.
      for (const auto& [j, c] : local) {
        const TPt3d along = PlainTangent(p, c.point.x, c.point.y), other = PlainTangent(elems[size_t(j)], c.point.x, c.point.y);
        const int after = SignOf(Cross2(along, other));
        if (after == 0) continue;
        out.push_back(SelfCrossing{CPathPos{i, std::clamp(c.up, 0.0, 1.0)}, c.point, -after});
        out.push_back(SelfCrossing{CPathPos{j, std::clamp(c.ul, 0.0, 1.0)}, c.point, after});
      }
    }
  }
  VertexCrossings(path, loop.tolerance(), ends, out);
  // In path order: by element, then along it.
  std::vector<int32_t> first(size_t(n) + 1, 0);
  for (const SelfCrossing& c : out) ++first[size_t(c.at.index) + 1];
  for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  std::vector<SelfCrossing> sorted(out.size());
  {
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (const SelfCrossing& c : out) sorted[size_t(fill[size_t(c.at.index)]++)] = c;
  }
  for (int32_t i = 0; i < n; ++i)
    std::sort(sorted.begin() + first[size_t(i)], sorted.begin() + first[size_t(i) + 1],
              [](const SelfCrossing& a, const SelfCrossing& b) { return a.at.parameter < b.at.parameter; });
  return sorted;
}

// The sign of the area the closed path encloses: 1 counter-clockwise, 0 clockwise, 2 none.
int32_t AreaDirection(CPath& path) {
  double a = 0;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    const TPt3d p = f.start(), q = f.end();
    a += 0.5 * (p.x * q.y - q.x * p.y);
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = r > 0 ? f.length() / r : 0;
      const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
    }
  }
  return a > 0 ? 1 : a < 0 ? 0 : 2;
}

}  // namespace

namespace {

// How a closed offset's cut came out.
enum class ClosedCut {
  kCut,          // one loop, written out
  kUnread,       // no clean winding, or kept pieces that do not link up
  kSeveralLoops  // the true offset falls apart into several closed loops
};

// A stretch of the path kept, from one cut to the next.
struct Piece {
  CPathPos from, to;
  TPt3d start, end;
};

ClosedCut WritePieces(CPath& path, std::vector<Piece>& kept, bool dropMarkers, CPath& out);

ClosedCut CutClosedByWinding(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  if (n == 0 || (direction != 0 && direction != 1)) return ClosedCut::kUnread;
  CBox3d box;
  if (!path.bbox_2d(box)) return ClosedCut::kUnread;
  const double reach = 2 * (std::fabs(box.max.x - box.min.x) + std::fabs(box.max.y - box.min.y)) + 1;
  const CPreparedLoop loop(path, 0, n - 1, 0.001 * xAccuracy);
  LazyLoop given(loop);
  const std::vector<SelfCrossing> crossings = SelfCrossings(path, given);
  // The winding number just left of the path's start, from rays off elements spread along the
  // path: two that agree settle it (at most 64 rays are cast).
  int w = 0;
  bool found = false;
  std::vector<int> seen, stepsBefore(1, 0);  // the steps of the crossings before each one
  for (const SelfCrossing& c : crossings) stepsBefore.push_back(stepsBefore.back() + c.step);
  for (int32_t tries = 0; tries < std::min<int32_t>(2 * n, 64) && !found; ++tries) {
    const int32_t i = int32_t((int64_t(tries / 2) * 7919) % n);
    int wi = 0;
    if (!WindingLeftOf(path, loop, i, tries % 2 == 1, reach, wi)) continue;
    const CPathPos mid{i, 0.5};
    const auto k = std::lower_bound(crossings.begin(), crossings.end(), mid,
                                    [](const SelfCrossing& c, const CPathPos& p) { return Before(c.at, p); });
    wi -= stepsBefore[size_t(k - crossings.begin())];
    found = std::find(seen.begin(), seen.end(), wi) != seen.end();
    w = wi;
    seen.push_back(wi);
  }
  if (!found) return ClosedCut::kUnread;
  // The true offset bounds the region the path winds round once the way its source runs: left of
  // it winding 1 and right of it 0 counter-clockwise, 0 and -1 clockwise.
  const int keep = direction == 1 ? 1 : 0;
  std::vector<Piece> kept;
  CPathPos at{0, 0.0};
  TPt3d atPoint{};
  CFeature f;
  if (path.get(0, f)) atPoint = f.start();
  auto close = [&](const CPathPos& to, const TPt3d& toPoint) {
    if (w == keep && Before(at, to)) {
      if (!kept.empty() && kept.back().to.index == at.index && kept.back().to.parameter == at.parameter)
        kept.back().to = to, kept.back().end = toPoint;
      else
        kept.push_back(Piece{at, to, atPoint, toPoint});
    }
  };
  for (const SelfCrossing& c : crossings) {
    close(c.at, c.point);
    w += c.step;
    at = c.at;
    atPoint = c.point;
  }
  if (path.get(n - 1, f)) close(CPathPos{n - 1, 1.0}, f.end());
  return WritePieces(path, kept, dropMarkers, out);
}

// The kept pieces of a closed path, in path order, written out as one loop: the piece running to
// the path's end first when it goes on at the start.
ClosedCut WritePieces(CPath& path, std::vector<Piece>& kept, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  CFeature f;
  if (kept.empty()) return ClosedCut::kUnread;
  // A piece running to the path's end goes on at its start.
  if (kept.size() > 1 && kept.back().to.index == n - 1 && kept.back().to.parameter == 1.0 &&
      kept.front().from.index == 0 && kept.front().from.parameter == 0.0) {
    kept.insert(kept.begin(), kept.back());
    kept.pop_back();
  }
  // The kept pieces must make one closed chain: each ends where the next starts. Pieces that link
  // up in another order than the path's are put in their order along the loop; pieces that make
  // several loops are the true offset falling apart (a neck narrower than twice the distance):
  // no one loop holds it.
  const auto meets = [](const Piece& a, const Piece& b) {
    return std::hypot(a.end.x - b.start.x, a.end.y - b.start.y) <= xAccuracy;
  };
  bool inOrder = true;
  for (size_t k = 0; k < kept.size() && inOrder; ++k) inOrder = meets(kept[k], kept[(k + 1) % kept.size()]);
  if (!inOrder) {
    const size_t m = kept.size();
    std::vector<size_t> byX(m);
    for (size_t k = 0; k < m; ++k) byX[k] = k;
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return kept[a].start.x < kept[b].start.x; });
    std::vector<size_t> next(m, m);
    std::vector<int> into(m, 0);
    for (size_t k = 0; k < m; ++k) {
      const double x = kept[k].end.x;
      auto it = std::lower_bound(byX.begin(), byX.end(), x - xAccuracy,
                                 [&](size_t j, double v) { return kept[j].start.x < v; });
      int links = 0;
      for (; it != byX.end() && kept[*it].start.x <= x + xAccuracy; ++it)
        if (meets(kept[k], kept[*it])) next[k] = *it, ++links;
      if (links != 1) return ClosedCut::kUnread;
      ++into[next[k]];
    }
    for (size_t k = 0; k < m; ++k)
      if (into[k] != 1) return ClosedCut::kUnread;
    std::vector<Piece> loop;
    for (size_t k = 0; loop.size() < m; k = next[k]) {
      if (!loop.empty() && k == 0) return ClosedCut::kSeveralLoops;
      loop.push_back(kept[k]);
    }
    kept.swap(loop);
  }
  CPath q;
  if (!q.open(2, -1)) return ClosedCut::kUnread;
  for (size_t k = 0; k < kept.size(); ++k) {
    const Piece& p = kept[k];
    CopyPiece(path, p.from, p.to, q);
    if (!dropMarkers) {
      // The non-motion elements of the loop cut out after this piece.
      const Piece& next = kept[(k + 1) % kept.size()];
      for (int32_t i = p.to.index; i != next.from.index; i = (i + 1) % n)
        if (path.get(i, f) && !IsMoveElemKind(f.type)) q.append(f);
    }
  }
  out.swap(q);
  q.close();
  return ClosedCut::kCut;
}

}  // namespace


namespace {

double ReachOver(const CBox3d& box) {
  return 2 * (std::fabs(box.max.x - box.min.x) + std::fabs(box.max.y - box.min.y)) + 1;
}

// Of an element len long with crossings inside it at met (distance along it, step of the winding
// just left of it), the parameter of the middle of the widest stretch between them that lies on
// the true offset (winding keep just left of it): the winding of the widest stretch off whose
// middle winding(u, w) reads (of the four widest), the others' from the steps between. -1 when there is none at least
// minWidth long: a ray leaving close by a crossing tells nothing.
template <class Winding>
double TrueStretch(double len, std::vector<std::pair<double, int>>& met, int keep, double minWidth, Winding&& winding) {
  std::sort(met.begin(), met.end());
  const size_t m = met.size() + 1;
  std::vector<double> from(m), to(m);
  std::vector<int> steps(m, 0);
  for (size_t k = 0; k < m; ++k) {
    from[k] = k == 0 ? 0.0 : met[k - 1].first;
    to[k] = k + 1 == m ? len : met[k].first;
    steps[k] = k == 0 ? 0 : steps[k - 1] + met[k - 1].second;
  }
  // The widest stretches first, up to four, until a ray off one reads.
  std::vector<size_t> byWidth(m);
  for (size_t k = 0; k < m; ++k) byWidth[k] = k;
  std::sort(byWidth.begin(), byWidth.end(),
            [&](size_t a, size_t b) { return to[a] - from[a] > to[b] - from[b] || (to[a] - from[a] == to[b] - from[b] && a < b); });
  int w = 0;
  size_t read = m;
  for (size_t r = 0; r < std::min<size_t>(m, 4) && read == m; ++r) {
    const size_t k = byWidth[r];
    if (to[k] - from[k] <= minWidth) break;
    if (winding(0.5 * (from[k] + to[k]) / len, w)) read = k;
  }
  if (read == m) return -1;
  const int first = w - steps[read];
  size_t pick = m;
  for (size_t k = 0; k < m; ++k)
    if (first + steps[k] == keep && to[k] - from[k] > minWidth && (pick == m || to[k] - from[k] > to[pick] - from[pick]))
      pick = k;
  return pick == m ? -1 : 0.5 * (from[pick] + to[pick]) / len;
}

// Two rays must agree that the winding just left of the point is keep: one to each side, or, with
// turned, where the right one cannot be read (the loops of neighbouring corners pass close by the
// true offset on its outside), one of them turned a little, or a second one to the left turned
// (unturned, a ray along the normal of a symmetric shape may run through the crossings on its
// axis). ray(toLeft, skew, w) casts one.
template <class Ray>
bool RaysAgree(int keep, bool turned, Ray&& ray) {
  int left = 0, right = 0, turnedLeft = 0;
  if (!ray(true, 0.0, left) || left != keep) return false;
  return (ray(false, 0.0, right) && right == keep) || (turned && ray(false, 0.3719, right) && right == keep) ||
         (turned && ray(true, 0.3719, turnedLeft) && turnedLeft == keep);
}

// A start on the true offset: an element (not a bridge) whose middle has the region the offset
// winds round once on its left and the rest on its right, by rays both ways; -1 when none is found.
int32_t TrueStart(CPath& path, const CPreparedLoop& loop, int32_t direction, double reach, bool turned,
                  double* at = nullptr) {
  const int32_t n = path.count();
  const int keep = direction == 1 ? 1 : 0;
  // Off the middle the point lies clear of the crossings on the element: another element passing
  // closer to it than a hundred times the collector's tolerance is still met apart from it.
  const double near = at ? 100 * loop.tolerance() : -1;
  CFeature f, g;
  std::vector<std::pair<double, int>> met;
  for (int32_t tries = 0; tries < std::min<int32_t>(n, 256); ++tries) {
    const int32_t i = int32_t((int64_t(tries) * 7919) % n);
    if (!path.get(i, f) || IsBridge(f)) continue;
    double u = 0.5;
    if (at) {
      // With at, not the middle but a stretch of the element on the true offset that no other
      // element meets: the loops of neighbouring corners may leave only a short stretch of an
      // element on it. The clean crossings inside the element split it into stretches.
      const double len = f.length();
      if (!(len > 40 * xAccuracy)) continue;
      FeaturePair pair;
      pair.probe = f;
      loop.collect(nullptr, pair);
      met.clear();
      bool clean = true;
      for (const LoopHit& h : pair.hits) {
        // The neighbours at the ends, and contacts next to them, are left out.
        if (h.index == i || h.distance <= 10 * xAccuracy || h.distance >= len - 10 * xAccuracy) continue;
        TPt3d ti, tj;
        if (h.place != 0 || h.probe_place != 0 || h.overlap || h.tangent || !path.get(h.index, g) ||
            !f.deriv_at(std::clamp(h.distance / len, 0.0, 1.0), ti) ||
            !g.deriv_at(std::clamp(g.param(h.pt()), 0.0, 1.0), tj) || Cross2(ti, tj) == 0) {
          clean = false;
          break;
        }
        met.emplace_back(h.distance, -SignOf(Cross2(ti, tj)));
      }
      if (!clean) continue;
      u = TrueStretch(len, met, keep, 20 * xAccuracy, [&](double v, int& w) {
        return WindingLeftOf(path, loop, i, true, reach, w, 0, v, near);
      });
      if (u < 0) continue;
    }
    if (!RaysAgree(keep, turned, [&](bool toLeft, double skew, int& w) {
          return WindingLeftOf(path, loop, i, toLeft, reach, w, skew, u, near);
        }))
      continue;
    if (at) *at = u;
    return i;
  }
  return -1;
}

// The path started inside element i, at parameter at: the rest of it, the elements after it
// round to the one before, and its first part (n + 1 elements).
bool RotateToMiddleOf(CPath& path, int32_t i, CPath& rotated, double at = 0.5) {
  const int32_t n = path.count();
  if (!rotated.open(2, -1)) return false;
  CopyPiece(path, CPathPos{i, at}, CPathPos{n - 1, 1.0}, rotated);
  CopyPiece(path, CPathPos{0, 0.0}, CPathPos{i, at}, rotated);
  return true;
}

// The bridge cut from a start on the true offset: the middle of an element (not a bridge) whose
// left and right lie in and out of the region the offset winds round once, by rays both ways.
bool TrimFromTrueStart(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  CBox3d box;
  if (n == 0 || !path.bbox_2d(box)) return false;
  const CPreparedLoop loop(path, 0, n - 1, 0.001 * xAccuracy);
  const int32_t i = TrueStart(path, loop, direction, ReachOver(box), false);
  if (i < 0) return false;
  CPath rotated;
  if (!RotateToMiddleOf(path, i, rotated)) return false;
  bool ok = false;
  try {
    ok = TrimLoopsAtBridges(rotated, dropMarkers, false, out);
  } catch (...) {
    rotated.close();
    throw;
  }
  rotated.close();
  return ok;
}

// The closed path read as plain lines and arcs (every motion element one the sweep can judge),
// with a grid over them: rays and the crossings on one element found by the plain geometry, in
// time that grows with the elements near them. Any contact the plain geometry cannot settle
// makes the answer "not read".
class PlainLoop {
 public:
  PlainLoop(CPath& path, double tol) : tol_(tol) {
    const int32_t n = path.count();
    elems_.resize(size_t(std::max(n, 0)));
    in_.assign(size_t(std::max(n, 0)), 0);
    CFeature f;
    for (int32_t i = 0; i < n; ++i) {
      if (!path.get(i, f) || !IsLoopMotionKind(f.type) || f.type == kFeatPoint || f.u.std_feat.state == 0) continue;
      if (!PlainOf(f, tol, elems_[size_t(i)])) return;
      in_[size_t(i)] = 1;
      ids_.push_back(i);
    }
    if (ids_.empty()) return;
    x0_ = y0_ = 1e300, x1_ = y1_ = -1e300;
    for (int32_t i : ids_) {
      const PlainElem& e = elems_[size_t(i)];
      x0_ = std::min(x0_, e.x0), y0_ = std::min(y0_, e.y0), x1_ = std::max(x1_, e.x1), y1_ = std::max(y1_, e.y1);
    }
    // Cells as long as the mean element: a ray crosses the loop's box through few of them.
    grid_ = std::make_unique<CrossingGrid>(elems_, ids_, 40 * tol, 1.0);
    stamp_.assign(size_t(n), -1);
    plain_ = true;
  }
  bool plain() const { return plain_; }
  double tolerance() const { return tol_; }
  const PlainElem* elem(int32_t i) const {
    return i >= 0 && size_t(i) < in_.size() && in_[size_t(i)] ? &elems_[size_t(i)] : nullptr;
  }

  // The crossings inside element i with every element but it and its neighbours, as (distance
  // along it, step of the winding just left of it); false when any contact is not plain.
  bool CrossingsOn(int32_t i, std::vector<std::pair<double, int>>& out) {
    out.clear();
    const int32_t n = int32_t(elems_.size());
    const PlainElem* p = elem(i);
    if (!p) return false;
    const int32_t before = (i + n - 1) % n, after = (i + 1) % n;
    const int32_t q = ++query_;
    bool clean = true;
    std::vector<PlainCrossing> raw;
    grid_->ForNear(i, [&](int32_t j) {
      if (!clean || j == i || j == before || j == after || stamp_[size_t(j)] == q) return;
      stamp_[size_t(j)] = q;
      const PlainElem& l = elems_[size_t(j)];
      if (!Near(*p, l)) return;
      raw.clear();
      if (!CrossPlain(*p, l, tol_, raw)) {
        clean = false;
        return;
      }
      for (const PlainCrossing& c : raw) {
        const int side = SignOf(Cross2(PlainTangent(*p, c.point.x, c.point.y), PlainTangent(l, c.point.x, c.point.y)));
        if (side == 0) clean = false;
        out.emplace_back(c.up * p->len, -side);
      }
    });
    return clean;
  }

  // WindingLeftOf's winding from the point at parameter u of element i, along its normal to the
  // left or right turned by skew, out of the loop's box.
  bool Winding(int32_t i, double u, bool toLeft, double skew, int& winding) {
    const PlainElem* p = elem(i);
    if (!p) return false;
    const TPt3d m = PlainPoint(*p, u), t = PlainTangent(*p, m.x, m.y);
    const TPt3d normal = toLeft ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
    const double c = std::cos(skew), s = std::sin(skew);
    const TPt3d dir{c * normal.x - s * normal.y, s * normal.x + c * normal.y, 0};
    // Out of the box by a margin, whichever way the ray leaves.
    double reach = 1e300;
    const double margin = 1 + 100 * tol_;
    if (dir.x > 1e-12) reach = std::min(reach, (x1_ + margin - m.x) / dir.x);
    if (dir.x < -1e-12) reach = std::min(reach, (x0_ - margin - m.x) / dir.x);
    if (dir.y > 1e-12) reach = std::min(reach, (y1_ + margin - m.y) / dir.y);
    if (dir.y < -1e-12) reach = std::min(reach, (y0_ - margin - m.y) / dir.y);
    if (!(reach > 0 && reach < 1e299)) return false;
    PlainElem ray;
    ray.ax = m.x, ray.ay = m.y, ray.bx = m.x + reach * dir.x, ray.by = m.y + reach * dir.y;
    ray.len = std::hypot(ray.bx - ray.ax, ray.by - ray.ay);
    ray.x0 = std::min(ray.ax, ray.bx), ray.x1 = std::max(ray.ax, ray.bx);
    ray.y0 = std::min(ray.ay, ray.by), ray.y1 = std::max(ray.ay, ray.by);
    winding = toLeft ? 0 : 1;
    const int32_t q = ++query_;
    bool clean = true;
    std::vector<PlainCrossing> raw;
    grid_->ForSegment(ray.ax, ray.ay, ray.bx, ray.by, [&](int32_t j) {
      if (!clean || j == i || stamp_[size_t(j)] == q) return;
      stamp_[size_t(j)] = q;
      const PlainElem& l = elems_[size_t(j)];
      if (!Near(ray, l)) return;
      raw.clear();
      if (!CrossPlain(ray, l, tol_, raw)) {
        clean = false;
        return;
      }
      for (const PlainCrossing& x : raw) {
        const int after = SignOf(Cross2(dir, PlainTangent(l, x.point.x, x.point.y)));
        if (after == 0) clean = false;
        winding += after;
      }
    });
    return clean;
  }

 private:
  bool Near(const PlainElem& a, const PlainElem& b) const {
    const double m = 40 * tol_;
    return !(b.x0 > a.x1 + m || a.x0 > b.x1 + m || b.y0 > a.y1 + m || a.y0 > b.y1 + m);
  }
  double tol_;
  bool plain_ = false;
  KeptVector<PlainElem> elems_;
  KeptVector<uint8_t> in_;
  KeptVector<int32_t> ids_;
  std::unique_ptr<CrossingGrid> grid_;
  KeptVector<int32_t> stamp_;
  int32_t query_ = 0;
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// TrueStart on the plain geometry: the same choice of element, stretch and rays, none of them
// through the collector. -1 when none is found or a contact on the way is not plain.
int32_t PlainTrueStart(CPath& path, PlainLoop& plain, int32_t direction, double& at) {
  const int32_t n = path.count();
  const int keep = direction == 1 ? 1 : 0;
  CFeature f;
  std::vector<std::pair<double, int>> met;
  for (int32_t tries = 0; tries < std::min<int32_t>(n, 256); ++tries) {
    const int32_t i = int32_t((int64_t(tries) * 7919) % n);
    // The plain geometry settles contacts down to ten times the collector's tolerance (any nearer
    // one leaves the element or the ray unread): a stretch of a few hundred times it is clear. The
    // elements of a large star's true offset may be shorter than the accuracy itself.
    const double clear = 200 * plain.tolerance();
    const PlainElem* e = plain.elem(i);
    if (!e || !path.get(i, f) || IsBridge(f) || !(e->len > 2 * clear) || !plain.CrossingsOn(i, met)) continue;
    const double len = e->len;
    const double u =
        TrueStretch(len, met, keep, clear, [&](double v, int& w) { return plain.Winding(i, v, true, 0, w); });
    if (u < 0 || !RaysAgree(keep, true, [&](bool toLeft, double skew, int& w) {
          return plain.Winding(i, u, toLeft, skew, w);
        }))
      continue;
    at = u;
    return i;
  }
  return -1;
}

// A stretch of the path cut out as a loop: it leaves and comes back at one crossing.
struct CutOut {
  CPathPos from, to;
};

// CrossingAfterBridge on the plain geometry of the path's elements (null where an element is not
// plain): the elements after the bridge in turn against the few from..k-1 before it, the first
// that meets any taking its crossing nearest its start. 1 found, -1 where a contact is not plain
// or none is met within the first elements after the bridge: the collector must look.
int PlainCrossingAfterBridge(const std::vector<const PlainElem*>& elems, double tol, int32_t from, int32_t k,
                             int32_t last, BridgeCrossing& out) {
  std::vector<PlainCrossing> raw;
  const double m = 40 * tol;
  for (int32_t j = k + 1; j <= last && j <= k + 64; ++j) {
    const PlainElem* p = elems[size_t(j)];
    if (!p) return -1;
    double best = 2;
    for (int32_t b = from; b <= k - 1; ++b) {
      const PlainElem* l = elems[size_t(b)];
      if (!l) return -1;
      if (l->x0 > p->x1 + m || p->x0 > l->x1 + m || l->y0 > p->y1 + m || p->y0 > l->y1 + m) continue;
      raw.clear();
      if (!CrossPlain(*p, *l, tol, raw)) return -1;
      for (const PlainCrossing& c : raw) {
        if (c.up == best) return -1;  // two at one place
        if (c.up < best) {
          best = c.up;
          out.point = c.point;
          out.before = b;
          out.after = j;
          out.kind = 0;
        }
      }
    }
    if (best <= 1) return 1;
  }
  return -1;
}

// The bridge cut of the path from its start, as the pieces kept and the loops cut out between
// them: false where a bridge meets no crossing after it (it would be kept). Throws TrimException
// where crossings run backwards. plain: the path's elements as the plain geometry takes them (null
// where it cannot), or empty.
bool BridgePieces(CPath& path, std::vector<Piece>& kept, std::vector<CutOut>& cut,
                  const std::vector<const PlainElem*>& plain = {}) {
  const int32_t last = path.count() - 1;
  CFeature f;
  if (last < 0 || !path.get(0, f)) return false;
  CPathPos s{0, 0.0};
  TPt3d sp = f.start();
  int32_t search = 0;
  for (;;) {
    const int32_t k = NextBridge(path, search);
    if (k < 0) {
      if (!path.get(last, f)) return false;
      kept.push_back(Piece{s, CPathPos{last, 1.0}, sp, f.end()});
      return true;
    }
    if (k == 0 || k == last || k - 1 < s.index) return false;
    BridgeCrossing c;
    if ((plain.empty() || PlainCrossingAfterBridge(plain, 0.001 * xAccuracy, s.index, k, last, c) != 1) &&
        !CrossingAfterBridge(path, s.index, k, last, c))
      return false;
    CFeature fb, fa;
    path.get(c.before, fb);
    path.get(c.after, fa);
    const double g = fb.param(c.point), o = fa.param(c.point);
    if (c.before < s.index || (c.before == s.index && s.parameter > g)) throw TrimException("invalid hits");
    const CPathPos to{c.before, g};
    if (Before(s, to)) kept.push_back(Piece{s, to, sp, c.point});
    s = CPathPos{c.after, o};
    sp = c.point;
    cut.push_back(CutOut{to, s});
    search = c.after;
  }
}

// The signed area of a closed stretch of the path (one that ends where it starts), counter-
// clockwise positive, and its length.
double StretchArea(CPath& path, const CPathPos& from, const CPathPos& to, double& length) {
  CTrimReader r(&path, from, to);
  CFeature f;
  double a = 0;
  length = 0;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    if (!IsMoveElemKind(f.type)) continue;
    const TPt3d p = f.start(), q = f.end();
    a += 0.5 * (p.x * q.y - q.x * p.y);
    const double len = f.length();
    length += len;
    if (IsCircleKind(f.type)) {
      const double rad = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = rad > 0 ? len / rad : 0;
      const double seg = 0.5 * rad * rad * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
    }
  }
  return a;
}

// The signed area of a plain element's part from parameter t0 to t1 against the origin, as the
// shoelace over its ends and an arc's segment.
double PlainPartArea(const PlainElem& e, double t0, double t1) {
  const TPt3d p = t0 == 0 ? TPt3d{e.ax, e.ay, 0} : PlainPoint(e, t0);
  const TPt3d q = t1 == 1 ? TPt3d{e.bx, e.by, 0} : PlainPoint(e, t1);
  double a = 0.5 * (p.x * q.y - q.x * p.y);
  if (e.arc) {
    const double sweep = std::fabs(e.sweep) * (t1 - t0);
    const double seg = 0.5 * e.r * e.r * (sweep - std::sin(sweep));
    a += e.sweep > 0 ? seg : -seg;
  }
  return a;
}

// StretchArea from the elements as the plain geometry takes them; false where one is not plain.
bool PlainStretchArea(const std::vector<const PlainElem*>& elems, const CPathPos& from, const CPathPos& to,
                      double& area, double& length) {
  area = length = 0;
  for (int32_t j = from.index; j <= to.index; ++j) {
    const PlainElem* e = elems[size_t(j)];
    if (!e) return false;
    const double t0 = j == from.index ? from.parameter : 0.0, t1 = j == to.index ? to.parameter : 1.0;
    if (!(t1 >= t0)) return false;
    area += PlainPartArea(*e, t0, t1);
    length += e->len * (t1 - t0);
  }
  return true;
}

// The bridge cut from a start on the true offset, taken only where it shows itself right, in time
// that grows with the path's length: every bridge cut, each loop cut out winding against the
// offset (a loop running the offset's way holds part of the true offset: it falls apart there),
// and the result a loop the offset's way round that crosses itself nowhere (a loop of the offset
// that holds no bridge is not cut by them). kUnread when any of that fails: the winding cut must
// settle it. The pieces kept are those of the path itself, written out as the winding cut writes
// them, so that where both hold they give the same loop from the same start.
ClosedCut CutFromTrueStart(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  const int32_t n = path.count();
  if (n < 3 || (direction != 0 && direction != 1)) return ClosedCut::kUnread;
  const double tol = 0.001 * xAccuracy;
  int32_t i = -1;
  double at = 0.5;
  // A path of plain lines and arcs is read by the plain geometry, without the collector's tree
  // over all of it; where that cannot find the start, the collector does.
  PlainLoop plain(path, tol);
  if (plain.plain()) i = PlainTrueStart(path, plain, direction, at);
  if (i < 0) {
    CBox3d box;
    if (!path.bbox_2d(box)) return ClosedCut::kUnread;
    const CPreparedLoop loop(path, 0, n - 1, tol);
    i = TrueStart(path, loop, direction, ReachOver(box), true, &at);
  }
  if (i < 0) return ClosedCut::kUnread;
  CPath rotated;
  if (!RotateToMiddleOf(path, i, rotated, at)) return ClosedCut::kUnread;
  std::vector<Piece> pieces;
  std::vector<CutOut> cut;
  bool ok = rotated.count() == n + 1;
  // The rotated path's elements as the plain geometry takes them: the path's own, but for the two
  // parts of element i at its ends.
  std::vector<const PlainElem*> plainRotated;
  PlainElem firstPart, lastPart;
  if (ok && plain.plain()) {
    plainRotated.resize(size_t(n) + 1, nullptr);
    for (int32_t r = 1; r < n; ++r) plainRotated[size_t(r)] = plain.elem((i + r) % n);
    CFeature g;
    if (rotated.get(0, g) && IsLoopMotionKind(g.type) && PlainOf(g, tol, firstPart)) plainRotated[0] = &firstPart;
    if (rotated.get(n, g) && IsLoopMotionKind(g.type) && PlainOf(g, tol, lastPart)) plainRotated[size_t(n)] = &lastPart;
  }
  try {
    ok = ok && BridgePieces(rotated, pieces, cut, plainRotated);
  } catch (const TrimException&) {
    ok = false;
  }
  // A loop cut out lies inside the result where the result turns right at its crossing (the
  // loop goes on the way the result came), outside where it turns left. Inside it must run the
  // offset's way (the region there is the offset's twice over: an outward offset's corners),
  // outside the other way (an inward offset's): a loop outside running the offset's way is a part
  // of the true offset, a loop inside running the other way a hole in it.
  const double way = direction == 1 ? 1.0 : -1.0;
  for (size_t k = 0; ok && k < cut.size(); ++k) {
    CFeature fb, fa;
    TPt3d tin, tout;
    ok = rotated.get(cut[k].from.index, fb) && rotated.get(cut[k].to.index, fa) &&
         fb.deriv_at(cut[k].from.parameter, tin) && fa.deriv_at(cut[k].to.parameter, tout);
    const double lin = std::hypot(tin.x, tin.y), lout = std::hypot(tout.x, tout.y);
    ok = ok && lin > 0 && lout > 0;
    if (!ok) break;
    const double turn = way * Cross2(tin, tout) / (lin * lout);
    if (std::fabs(turn) < 1e-9) {
      ok = false;  // the side cannot be told
      break;
    }
    double length = 0, area = 0;
    if (plainRotated.empty() || !PlainStretchArea(plainRotated, cut[k].from, cut[k].to, area, length))
      area = StretchArea(rotated, cut[k].from, cut[k].to, length);
    const double a = way * area;
    ok = turn < 0 ? a >= -xAccuracy * length : a <= xAccuracy * length;
  }
  CFeature fi, fr;
  ok = ok && !pieces.empty() && path.get(i, fi);
  // Back onto the path: element r of the rotated path is element (i + r) % n, but for its first
  // and last, the parts of element i after and before the start.
  auto onPath = [&](const CPathPos& p) {
    if (p.index > 0 && p.index < n) return CPathPos{(i + p.index) % n, p.parameter};
    if (!rotated.get(p.index, fr)) return CPathPos{i, at};
    if (p.index == 0 && p.parameter == 0.0) return CPathPos{i, at};
    if (p.index == n && p.parameter == 1.0) return CPathPos{i, at};
    const double u = fi.param(fr.point_at(p.parameter));
    return CPathPos{i, p.index == 0 ? std::clamp(u, at, 1.0) : std::clamp(u, 0.0, at)};
  };
  if (ok)
    for (Piece& p : pieces) p.from = onPath(p.from), p.to = onPath(p.to);
  rotated.close();
  if (!ok) return ClosedCut::kUnread;
  // The first piece goes on from the last through the start inside element i.
  if (pieces.size() > 1 && pieces.front().from.index == i && pieces.back().to.index == i &&
      pieces.front().from.parameter == at && pieces.back().to.parameter == at) {
    pieces.back().to = pieces.front().to;
    pieces.back().end = pieces.front().end;
    pieces.erase(pieces.begin());
  }
  // A piece running over the path's end is two, then all in path order.
  CFeature f0, fn;
  if (!path.get(0, f0) || !path.get(n - 1, fn)) return ClosedCut::kUnread;
  const CPathPos start{0, 0.0}, end{n - 1, 1.0};
  std::vector<Piece> kept;
  if (pieces.size() == 1 && !Before(pieces[0].from, pieces[0].to)) {
    // Nothing cut: the whole path, from its own start.
    pieces[0] = Piece{CPathPos{0, 0.0}, CPathPos{n - 1, 1.0}, f0.start(), fn.end()};
  }
  for (const Piece& p : pieces) {
    if (Before(p.from, p.to)) {
      kept.push_back(p);
      continue;
    }
    kept.push_back(Piece{p.from, end, p.start, fn.end()});
    if (Before(start, p.to)) kept.push_back(Piece{start, p.to, f0.start(), p.end});
  }
  std::sort(kept.begin(), kept.end(), [](const Piece& a, const Piece& b) { return Before(a.from, b.from); });
  CPath candidate;
  if (!candidate.open(2, -1)) return ClosedCut::kUnread;
  ClosedCut result = WritePieces(path, kept, dropMarkers, candidate);
  if (result == ClosedCut::kCut) {
    bool clean = candidate.count() >= 3 && !HasBridgeLine(candidate) && AreaDirection(candidate) == direction;
    if (clean) {
      LazyLoop loop(candidate, tol);
      clean = SelfCrossings(candidate, loop).empty();
    }
    if (clean) out.swap(candidate);
    else result = ClosedCut::kUnread;
  } else {
    result = ClosedCut::kUnread;  // pieces that do not link are the winding cut's to judge
  }
  candidate.close();
  return result;
}

}  // namespace

bool CutClosedOffsetLoops(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  return CutClosedByWinding(path, direction, dropMarkers, out) == ClosedCut::kCut;
}

bool CutClosedOffsetAtBridges(CPath& path, int32_t direction, bool dropMarkers, CPath& out) {
  return CutFromTrueStart(path, direction, dropMarkers, out) == ClosedCut::kCut;
}

bool RemoveOffsetLoops(CPath& path, bool dropMarkers, bool rotateBack, CPath& out, int32_t direction) {
  CPathReader whole(&path);
  if (HasBridgeLine(path) && whole.is_closed(xAccuracy)) {
    // A closed offset is cut by winding, so that a loop running across its start is cut like any
    // other: the bridges alone, searched from a start that may lie inside a loop, would keep it.
    // Without the source's direction the offset's own area tells it: its loops are small.
    if (direction != 0 && direction != 1) direction = AreaDirection(path);
    // The bridges cut from a start on the true offset give it in time that grows with the path,
    // where the winding cut lists every place the offset crosses itself (the loops of
    // neighbouring corners cross each other many times over at larger distances); it is taken
    // where it shows itself right. Where the winding cannot be read cleanly either, the bridges
    // are cut from a start on the true offset unchecked. A true offset of several loops is not
    // cut: the bridges would join them through the neck between them, back at the part.
    if (CutFromTrueStart(path, direction, dropMarkers, out) == ClosedCut::kCut) {
      if (rotateBack) RotateToLowestSource(out);
      return true;
    }
    const ClosedCut cut = CutClosedByWinding(path, direction, dropMarkers, out);
    if (cut == ClosedCut::kSeveralLoops ||
        (cut == ClosedCut::kUnread && !TrimFromTrueStart(path, direction, dropMarkers, out)))
      return false;
    if (rotateBack) RotateToLowestSource(out);
    return true;
  }
  return TrimLoopsAtBridges(path, dropMarkers, false, out);
}

void RotateToLowestSource(CPath& path) {
  CFeature f;
  int32_t at = -1, lowest = INT32_MAX;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    if (f.u.std_feat.ref.slot < lowest) {
      lowest = f.u.std_feat.ref.slot;
      at = i;
    }
  }
  if (at <= 0) return;
  CPath t;
  if (!t.open(2, -1)) return;
  CopyRotated(path, at, t);
  path.swap(t);
  t.close();
}

void CleanPathRotating(CPath& path, CPath& out, bool usePocketCleaner, int32_t direction, int32_t option) {
  const int32_t n = path.count();
  const int32_t limit = int32_t(n * 0.35);
  for (int32_t i = 0; i < std::max(n, 1); ++i) {
    CPath t;
    if (!t.open(2, -1)) return;
    CopyRotated(path, i, t);
    out.clear();
    if (usePocketCleaner) {
      // The pocket cleaner belongs to pocketing; without it nothing is written.
      (void)option;
      auto& hook = RegionEngineHooks::Get().cleanLoopPath;
      if (hook) hook(t, out, direction);
    } else {
      RemovePathLoops(t, out, false, true, false);
    }
    t.close();
    if (out.count() > limit) return;
  }
}
