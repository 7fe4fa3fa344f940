#include "pathdata/twotip/two_tip_paths.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/store/stored_path.h"

namespace {

bool EndsMeetXY(const CFeature& f, double tol) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
}

}  // namespace

bool AppendFeatureFixArc(const CFeature& element, CPath& path) {
  if (!IsPathMotionType(element.type)) return false;
  const double eps = xAccuracy;
  if (EndsMeetXY(element, 0.0002 * eps)) {
    // A closed curve is a whole loop on its own; only straight moves and points vanish.
    const bool closedCurve = IsCircleKind(element.type) ||
                             (!IsStraightKind(element) && element.type != kFeatPoint &&
                              element.length() > 0.0002 * eps);
    if (!closedCurve) return false;
    path.append(element);
    return true;
  }
  if (IsCircleKind(element.type) && EndsMeetXY(element, eps)) {
    CFeature line(element);
    line.set_type(element.type == kFeatArcThread ? kFeatThread : kFeatLine);
    line.set_start(element.start());
    line.set_end(element.end());
    path.append(line);
    return true;
  }
  path.append(element);
  return true;
}

TPt3d TipAxisNormal(const TPt3d& tip) {
  const double l = std::hypot(tip.x, tip.y);
  if (l <= 1e-15) return {1, 0, 0};
  return {-tip.y / l, tip.x / l, 0};
}

int TipSide(const TPt3d& v, const TPt3d& normal, int side) {
  const double x = v.x * normal.x + v.y * normal.y;
  if (std::fabs(x) < 5e-5) return -1;
  return (x > 0) != (side == 1) ? 1 : 0;
}

bool IsMajorArc(const CFeature& f) {
  if (!IsCircleKind(f.type)) return false;
  const TPt3d s = f.start(), e = f.end();
  if (std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy) return true;
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  // The end lies to the right of the chord's start direction seen from a counter-clockwise arc's
  // centre side when the arc sweeps more than half a turn.
  const double ux = s.x - c.centre[0], uy = s.y - c.centre[1];
  const double vx = e.x - c.centre[0], vy = e.y - c.centre[1];
  double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);  // -pi .. pi, ccw positive
  if (c.direction != 1) sweep = -sweep;
  if (sweep < 0) sweep += 2 * PI;
  return sweep > PI;
}

bool ParallelSameWay(const CFeature& p, const CFeature& v) {
  const TPt3d a = p.end() - p.start(), b = v.end() - v.start();
  const double cross = a.x * b.y - a.y * b.x;
  const double la = a.x * a.x + a.y * a.y, lb = b.x * b.x + b.y * b.y;
  if (cross * cross > la * lb * 5e-5 * 5e-5) return false;
  return p.type == kFeatRapid || a.x * b.x + a.y * b.y >= 0;
}

CTwoTipBuffer::CTwoTipBuffer(CPath* path) : PathBuffer(path, PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * 180 / PI)) {}

CTwoTipBuffer::~CTwoTipBuffer() { flush(); }

bool CTwoTipBuffer::try_merge(CFeature& pending, const CFeature& next) {
  if (pending.type != kFeatLine || next.type != kFeatLine) return false;
  const int cls = next.nibble(0);
  if (cls < 0 || (cls & 2) == 0) return false;
  const TPt3d back = next.end(), from = pending.start();
  if (std::fabs(back.x - from.x) > xAccuracy || std::fabs(back.y - from.y) > xAccuracy) return false;
  pending.set_end(back);
  return true;
}

void AddTipSwitch(int new_tip, int main_tip, const TPt3d& d, const TPt3d& point, bool marked,
                  PathBuffer& buffer) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  const TPt3d other = point - d;
  if (new_tip == main_tip) {
    f.set_start(other);
    f.set_end(point);
  } else {
    f.set_start(point);
    f.set_end(other);
  }
  f.set_nibble(0, marked ? 3 : 2, false);
  buffer.add(f);
}

void FixLoopStart(CPath& path) {
  const int32_t n = path.count();
  if (n <= 2) return;
  CFeature last, second;
  if (!path.get(n - 1, last) || last.type != kFeatLine || !path.get(1, second)) return;
  const TPt3d p = second.start(), a = last.start(), b = last.end();
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  if (l <= 0) return;
  // The line equation's value at p: its distance from the line.
  if (std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l > xAccuracy) return;
  if (LocateOnSegment(trLineGeo{a, b}, p) != kLocInside) return;
  CPath rebuilt;
  if (!rebuilt.open(2, -1)) return;
  path.copy_to(rebuilt, 1, n - 2);
  last.set_end(p);
  rebuilt.append(last);
  path.swap(rebuilt);
  rebuilt.close();
}

namespace {

bool IsSwitchLine(const CFeature& f) {
  if (f.type != kFeatLine) return false;
  const int cls = f.nibble(0);
  return cls >= 0 && (cls & 2) != 0;
}

TPt3d ArcCentre(const CFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  return {c.centre[0], c.centre[1], c.centre[2]};
}

double ArcRadius(const CFeature& f) { return f.u.std_feat.feat_type.acircle.radius; }

// The tip of an arc's direction at its start (at_end false) or end, falling back to the radial
// direction the tangent turns towards when the tangent runs along the tip axis.
int ArcTip(const CFeature& f, bool at_end, const TPt3d& n, int side) {
  TPt3d t;
  int v = f.deriv_at(at_end ? 1.0 : 0.0, t) ? TipSide(t, n, side) : -1;
  const double r = ArcRadius(f);
  if (v >= 0 || r <= 0) return v;
  const TPt3d c = ArcCentre(f);
  const TPt3d radial = at_end ? (f.end() - c) * (1.0 / r) : (c - f.start()) * (1.0 / r);
  return TipSide(radial, n, side);
}

// The point of the circle at centre + k * radius * n, at the arc's height there.
TPt3d CirclePoint(const CFeature& arc, const TPt3d& n, double k) {
  const TPt3d c = ArcCentre(arc);
  const double r = ArcRadius(arc);
  return {c.x + k * r * n.x, c.y + k * r * n.y, arc.start().z};
}

// Splits arc at p (on its circle): arc keeps the part up to p, rest gets the part after it.
bool SplitArcAt(CFeature& arc, TPt3d p, CFeature& rest) {
  const double t = arc.param(p);
  if (!(t > 0 && t < 1)) return false;
  p.z = arc.point_at(t).z;
  return arc.split_at(t, &p, rest);
}

class TipWriter {
 public:
  TipWriter(const TPt3d& d, int main_tip, PathBuffer& buffer) : d_(d), main_(main_tip), buf_(buffer) {}
  // Writes a line-like element or a piece of an arc for the cutting tip.
  void write(CFeature f, int tip) {
    if (tip != main_) f.translate(TPt3d{0, 0, 0} - d_);
    buf_.add(f);
  }
  void tip_switch(int new_tip, const TPt3d& at, bool marked) {
    AddTipSwitch(new_tip, main_, d_, at, marked, buf_);
  }

 private:
  TPt3d d_;
  int main_;
  PathBuffer& buf_;
};

bool IsLineKindForTips(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatLineIJK || type == kFeatRapidIJK;
}

// The first tip the path decides, read from its start or from its end; -1 when nothing decides.
int InitialTip(CPath& source, const TPt3d& n, int side, bool from_end) {
  const int32_t count = source.count();
  CFeature f;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = from_end ? count - 1 - k : k;
    if (!source.get(i, f) || !IsPathMotionType(f.type)) continue;
    int v;
    if (IsCircleKind(f.type)) {
      v = ArcTip(f, from_end, n, side);
    } else {
      TPt3d t;
      v = f.deriv_at(from_end ? 1.0 : 0.0, t) ? TipSide(t, n, side) : -1;
    }
    if (v >= 0) return v;
  }
  return -1;
}

// Absorbs, into the switch line p (read backwards, as u is), the moves before it that run back
// over it: each such move a -> s followed by p: s -> e becomes one move a -> e. A move shorter
// than p is dropped and p starts where it started; a longer one is cut to end at p's end and
// takes p's place. The move written always starts where the one before it ends.
void AbsorbIntoSwitch(CFeature p, std::vector<CFeature>& u) {
  CFeature forward = p;  // p as the path runs, the other way round
  forward.reverse();
  while (!u.empty()) {
    CFeature& v = u.back();
    if (IsCircleKind(v.type) || !IsLineKindForTips(v.type) || !ParallelSameWay(forward, v)) break;
    if (LocateOnSegment(trLineGeo{p.start(), p.end()}, v.start()) == kLocInside) {
      p.set_start(v.start());
      forward = p;
      forward.reverse();
      u.pop_back();
      continue;
    }
    v.set_end(p.end());
    return;
  }
  u.push_back(p);
}

}  // namespace

void SplitByTips(const TPt3d& tip, int main_tip, int side, bool flip, bool from_end, CPath& source,
                 CPath& out) {
  const int32_t count = source.count();
  if (count <= 0) return;
  CPath q;
  if (!q.open(2, -1)) return;
  TPt3d d = tip;
  if (main_tip == 1) d = TPt3d{0, 0, 0} - d;
  if (!flip) d = TPt3d{0, 0, 0} - d;
  const TPt3d n = TipAxisNormal(tip);
  bool switched = false;
  int m = InitialTip(source, n, side, from_end);
  if (m < 0) m = main_tip;
  const int first_tip = m;
  TPt3d first_start{0, 0, 0};
  bool first_marked = false, have_first = false;
  {
    CTwoTipBuffer buffer(&q);
    TipWriter w(d, main_tip, buffer);
    TPt3d prev_tangent{0, 0, 0};
    bool have_prev = false;
    CFeature e;
    for (int32_t i = 0; i < count; ++i) {
      if (!source.get(i, e) || !IsPathMotionType(e.type)) continue;
      const bool arc = IsCircleKind(e.type);
      if (!arc && !IsLineKindForTips(e.type)) continue;
      const bool marked = FeatureIsMarked(e);
      if (!have_first) {
        first_start = e.start();
        first_marked = marked;
        have_first = true;
      }
      TPt3d t;
      const bool has_t = e.deriv_at(0.0, t);
      int v = arc ? ArcTip(e, false, n, side) : has_t ? TipSide(t, n, side) : -1;
      // A move that turns straight back along the tip axis is cut by the other tip.
      if (v < 0 && !arc && has_t && have_prev &&
          std::fabs(t.x * prev_tangent.x + t.y * prev_tangent.y + 1) <= 5e-5)
        v = 1 - m;
      if (v >= 0 && v != m) {
        w.tip_switch(v, e.start(), marked);
        m = v;
        switched = true;
      }
      if (arc) {
        const int end_tip = ArcTip(e, true, n, side);
        CFeature rest;
        if (end_tip >= 0 && end_tip != m) {
          // The arc changes tip inside: where its tangent runs along the tip axis.
          TPt3d x = CirclePoint(e, n, 1);
          if (LocateOnFeature(e, x, true) == kLocOutside) x = CirclePoint(e, n, -1);
          const int at = LocateOnFeature(e, x, true);
          if (at == kLocInside && SplitArcAt(e, x, rest)) {
            w.write(e, m);
            e = rest;
          }
          if (at == kLocInside || at == kLocAtStart) {
            w.tip_switch(end_tip, e.start(), marked);
            m = end_tip;
            switched = true;
          }
        } else {
          TPt3d mid;
          if (IsMajorArc(e) && e.deriv_at(0.5, mid) && TipSide(mid, n, side) == 1 - m) {
            // The arc runs through the other tip in its middle: three arcs.
            TPt3d a = CirclePoint(e, n, 1), b = CirclePoint(e, n, -1);
            double ta = e.param(a), tb = e.param(b);
            if (ta > tb) {
              std::swap(a, b);
              std::swap(ta, tb);
            }
            CFeature middle, last;
            if (SplitArcAt(e, a, middle) && SplitArcAt(middle, b, last)) {
              w.write(e, m);
              w.tip_switch(1 - m, middle.start(), marked);
              w.write(middle, 1 - m);
              w.tip_switch(m, last.start(), marked);
              e = last;
              switched = true;
            }
          }
        }
        w.write(e, m);
        if (!e.deriv_at(1.0, prev_tangent)) prev_tangent = t;
      } else {
        w.write(e, m);
        if (has_t) prev_tangent = t;
      }
      have_prev = have_prev || has_t || arc;
    }
    if (from_end && have_first && m != first_tip) {
      w.tip_switch(first_tip, first_start, first_marked);
      switched = true;
    }
  }  // the buffer writes what it holds
  if (!switched) {
    q.copy_to(out);
    q.close();
    return;
  }
  std::vector<CFeature> u;
  CFeature f;
  for (int32_t i = q.count() - 1; i >= 0; --i) {
    if (!q.get(i, f)) continue;
    f.reverse();
    if (IsSwitchLine(f))
      AbsorbIntoSwitch(f, u);
    else
      u.push_back(f);
  }
  q.close();
  CPath back;
  if (!back.open(2, -1)) return;
  for (const CFeature& g : u) AppendFeatureFixArc(g, back);
  back.copy_reversed_to(out);
  back.close();
  FixLoopStart(out);
}

TPt3d ExtendRayToPath(const TPt3d& origin, const TPt3d& direction, int32_t& index, bool forward,
                      CPath& path, CPath& out) {
  TPt3d d{direction.x, direction.y, 0};
  if (!d.ScaleXYToLength(1.0, 1e-15)) return origin;
  const double length = PartUnitsInches() ? 10000.0 : 254000.0;
  CFeature ray;
  ray.set_type(kFeatLine);
  ray.init_attributes();
  ray.set_nibble(0, 0, false);
  ray.set_start(origin);
  ray.set_end(origin + d * length);
  const double tol = 0.001 * xAccuracy;
  const int32_t count = path.count();
  double best = xMaxSingle;
  int32_t met = -1;
  std::vector<FeatHit> hits;
  CFeature f;
  const int32_t first = std::clamp<int32_t>(index, 0, std::max<int32_t>(count - 1, 0));
  for (int32_t i = first; i >= 0 && i < count; i += forward ? 1 : -1) {
    if (!path.get(i, f) || !IsPathMotionType(f.type) || f.type == kFeatPoint) continue;
    ray.intersections(f, tol, hits);
    for (const FeatHit& h : hits) {
      if (LocateOnFeatureTol(f, h.pt, tol, false) == kLocOutside) continue;
      const double s = (h.pt.x - origin.x) * d.x + (h.pt.y - origin.y) * d.y;
      if (s <= tol || s > length) continue;  // a meeting at the origin does not stop the ray
      if (s < best - tol) {
        best = s;
        met = i;
      }
    }
  }
  TPt3d end;
  if (met >= 0) {
    index = met;
    end = origin + d * best;
  } else {
    index = forward ? count : -1;
    TPt3d last = origin;
    if (forward)
      path.last_point(&last, nullptr);
    else
      path.first_point(&last, nullptr);
    const double s = std::clamp((last.x - origin.x) * d.x + (last.y - origin.y) * d.y, 0.0, length);
    end = origin + d * s;
  }
  end.z = origin.z;
  ray.set_end(end);
  AppendFeatureFixArc(ray, out);
  return end;
}

namespace {

struct StraightenPass {
  TPt3d ray;       // direction of the rays
  TPt3d a1, a2;    // an element is aligned when t.a1 < 5e-5 and t.a2 > -5e-5
  TPt3d extreme;   // an arc is cut at centre - radius * extreme
  TPt3d tip_normal;
  bool has_tip = false;
  int side = 0;      // side value of the tip test
  int tip = 0;       // tip expected
  double turn = 1;   // sign of a turn to the working side
  int arc_dir = 0;   // arcs are cut at the extreme when (mode 1) differs from (direction == arc_dir)
  int mode = 0;
  bool forward = true;
};

double DotXY(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y; }
double CrossXY(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

// The element with its start moved onto p, a point on it: arcs keep their circle. An element
// that p ends is left without a direction, to be passed over.
CFeature FromPoint(const CFeature& e, const TPt3d& p) {
  CFeature f = e;
  if (IsCircleKind(e.type)) {
    CFeature rest;
    if (SplitArcAt(f, p, rest)) return rest;
    if (LocateOnFeature(e, p, true) != kLocAtEnd) return f;
    f.set_type(kFeatLine);
  }
  f.set_start(p);
  if (IsCircleKind(e.type)) f.set_end(p);
  return f;
}

// One pass over seq (the path elements in the order read). target is the path rays run over:
// seq[k] is target's element k (forward) or the reverse of element n-1-k (backward).
void RunStraightenPass(const std::vector<CFeature>& seq, CPath& target, const StraightenPass& s,
                       CPath& result) {
  const int32_t n = static_cast<int32_t>(seq.size());
  auto tip_of = [&](const TPt3d& t) {
    if (!s.has_tip) return s.tip;
    const int f = TipSide(t, s.tip_normal, s.side);
    return f < 0 ? s.tip : f;
  };
  auto is_aligned = [&](const TPt3d& t) {
    return tip_of(t) == s.tip && DotXY(t, s.a1) < 5e-5 && DotXY(t, s.a2) > -5e-5;
  };
  // Runs a ray from p; the index of the element met in seq's numbering (n: none).
  auto ray_from = [&](const TPt3d& p, int32_t k, TPt3d& end) {
    int32_t i = s.forward ? k : n - 1 - k;
    end = ExtendRayToPath(p, s.ray, i, s.forward, target, result);
    if (s.forward) return i < 0 ? n : std::min(i, n);
    return i < 0 ? n : n - 1 - i;
  };
  TPt3d t = s.ray;
  bool ray_allowed = true;
  bool replaced = false;
  TPt3d start;
  int32_t k = 0;
  int guard = 0;
  while (k < n && guard++ < 4 * n + 16) {
    CFeature e = replaced ? FromPoint(seq[k], start) : seq[k];
    replaced = false;
    TPt3d t1;
    if (!e.deriv_at(0.0, t1)) {
      ++k;
      continue;
    }
    bool aligned = is_aligned(t1);
    if (ray_allowed && !aligned && tip_of(t1) == s.tip && s.turn * CrossXY(t, t1) > 5e-5) {
      k = ray_from(e.start(), k, start);
      t = s.ray;
      ray_allowed = true;
      replaced = true;
      continue;
    }
    TPt3d last_t = t1;
    if (IsCircleKind(e.type)) {
      const TPt3d c = ArcCentre(e);
      const double r = ArcRadius(e);
      const TPt3d x{c.x - r * s.extreme.x, c.y - r * s.extreme.y, e.start().z};
      const int at = LocateOnFeatureTol(e, x, 0.001 * xAccuracy, true);
      const int dir = e.u.std_feat.feat_type.acircle.direction;
      if ((at == kLocInside || at == kLocAtStart) && (s.mode == 1) != (dir == s.arc_dir)) {
        CFeature rest;
        TPt3d from = e.start();
        if (at == kLocInside && SplitArcAt(e, x, rest)) {
          AppendFeatureFixArc(e, result);
          from = rest.start();
        }
        k = ray_from(from, k, start);
        t = s.ray;
        ray_allowed = true;
        replaced = true;
        continue;
      }
      TPt3d t2;
      if (!e.deriv_at(1.0, t2)) t2 = t1;
      if (is_aligned(t2)) {
        aligned = true;
      } else if (!aligned) {
        CFeature rest;
        if (at == kLocInside && SplitArcAt(e, x, rest)) {
          AppendFeatureFixArc(e, result);
          start = rest.start();
          replaced = true;
          ray_allowed = false;
          t = t1;
          continue;
        }
        aligned = false;
      } else {
        aligned = false;
      }
      last_t = t2;
    }
    AppendFeatureFixArc(e, result);
    ++k;
    ray_allowed = aligned;
    t = last_t;
  }
  // A pass that stops making progress keeps the rest of the path as it is.
  for (; k < n; ++k) AppendFeatureFixArc(seq[k], result);
}

}  // namespace

void StraightenAgainstDirection(const TPt3d& v, const TPt3d& w, const TPt3d* tip, int mode,
                                CPath& source, CPath& out) {
  const double sign = mode == 0 ? -1 : 1;
  const TPt3d nv = TipAxisNormal(v) * sign, nw = TipAxisNormal(w) * sign;
  const bool has_tip = tip != nullptr;
  const TPt3d nt = has_tip ? TipAxisNormal(*tip) * sign : TPt3d{1, 0, 0};
  const TPt3d minus_w = TPt3d{0, 0, 0} - w;

  StraightenPass f;
  f.has_tip = has_tip;
  f.side = mode;
  f.mode = mode;
  f.tip_normal = nt;
  f.arc_dir = 0;
  if (mode == 1) {
    f.ray = v;
    f.a1 = nv;
    f.a2 = has_tip ? nt : nw;
    f.extreme = nv;
    f.tip = 0;
    f.turn = 1;
  } else {
    f.ray = minus_w;
    f.a1 = has_tip ? nt : nv;
    f.a2 = nw;
    f.extreme = TPt3d{0, 0, 0} - nw;
    f.tip = 1;
    f.turn = -1;
  }
  std::vector<CFeature> seq;
  CFeature e;
  // Every element keeps its index, so that a ray's element index reads straight into seq; those
  // without a direction are passed over.
  for (int32_t i = 0; i < source.count(); ++i) {
    if (!source.get(i, e)) e = CFeature();
    seq.push_back(e);
  }
  CPath a;
  if (!a.open(2, -1)) return;
  RunStraightenPass(seq, source, f, a);

  StraightenPass b;
  b.has_tip = has_tip;
  b.side = mode;
  b.mode = mode;
  b.forward = false;
  b.tip_normal = TPt3d{0, 0, 0} - nt;
  b.arc_dir = 1;
  b.turn = mode == 0 ? 1 : -1;
  if (mode == 1) {
    b.ray = minus_w;
    b.a1 = nw;
    b.a2 = has_tip ? b.tip_normal : nv;
    b.extreme = nw;
    b.tip = 1;
  } else {
    b.ray = v;
    b.a1 = has_tip ? b.tip_normal : nw;
    b.a2 = nv;
    b.extreme = TPt3d{0, 0, 0} - nv;
    b.tip = 0;
  }
  seq.clear();
  for (int32_t i = a.count() - 1; i >= 0; --i) {
    if (!a.get(i, e)) continue;
    e.reverse();
    seq.push_back(e);
  }
  CPath back;
  if (!back.open(2, -1)) {
    a.close();
    return;
  }
  RunStraightenPass(seq, a, b, back);
  a.close();
  back.copy_reversed_to(out);
  back.close();
}
