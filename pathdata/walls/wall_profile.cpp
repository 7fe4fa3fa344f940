#include "pathdata/walls/wall_profile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kThresh = 5e-5;
constexpr double kFar = 100000;
constexpr double kPi = 3.14159265358979323846;

TPt3d Unit(const TPt3d& v) {
  const double l = std::hypot(v.x, v.y);
  return l > 1e-15 ? TPt3d{v.x / l, v.y / l, 0} : TPt3d{0, 0, 0};
}
double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }

// A fillet of radius r in the corner where the line along -v meets the line along u at c.
struct Corner {
  TPt3d centre, in, out;  // tangent points on the incoming and outgoing lines
  double tangent = 0;
};
bool FilletAt(const TPt3d& c, const TPt3d& u, const TPt3d& v, double r, Corner& k) {
  const double cosT = std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0);
  const double sinT = std::sqrt(1 - cosT * cosT);
  if (sinT <= 1e-15) return false;
  k.centre = {c.x + r / sinT * (u.x + v.x), c.y + r / sinT * (u.y + v.y), 0};
  k.tangent = r * (cosT + 1) / sinT;
  k.in = {c.x + k.tangent * v.x, c.y + k.tangent * v.y, 0};
  k.out = {c.x + k.tangent * u.x, c.y + k.tangent * u.y, 0};
  return true;
}

CFeature Line(const TPt3d& a, const TPt3d& b, int32_t refType) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  f.ref()->slot = -1;
  f.ref()->type = refType;
  return f;
}

// An arc from a to b about c; its direction follows the turn from the element before (tin) to
// the element after (tout): a left turn runs counter-clockwise.
CFeature Arc(const TPt3d& a, const TPt3d& b, const TPt3d& c, double r, const TPt3d& tin,
             const TPt3d& tout) {
  CFeature f = MakeArcFeature(a, b, {c.x, c.y, 0}, r, Cross2(tin, tout) >= 0 ? 1 : 0);
  f.ref()->slot = -1;
  f.ref()->type = 2;
  return f;
}

struct StepState {
  CFeature f;
  int32_t index = 0, first = 0, last = -1;
  int32_t steps = 0, step = 0;
  int32_t prevType = -1, prevState = 0;
  bool started = false;
};
StepState gStep;

bool IsMotion(const CFeature& f) { return f.type != kFeatNothing; }

// A level line of a built profile: one of its ends lies out at a far end (an offset profile
// keeps those ends' x).
bool ReachesFarEnd(const CFeature& f) {
  return std::fabs(f.start().x) >= kFar / 2 || std::fabs(f.end().x) >= kFar / 2;
}

}  // namespace

bool BuildTaperProfile(double r1, double a, double r2, double z0, double z1, double zr, double s,
                       CPath& out) {
  const double h = z1 - z0;
  if (std::fabs(h) < kThresh) return false;
  const bool vertical = std::fabs(a) < kThresh || std::fabs(a - 90) < kThresh;
  const double ta = std::tan(a * kPi / 180);
  const double m = vertical ? 0 : h * ta;
  const TPt3d w0{0, 0, 0}, w1{m, h, 0};
  const double wallLen = std::hypot(m, h);
  const TPt3d u = Unit(w1 - w0);
  const TPt3d left{-1, 0, 0}, right{1, 0, 0};
  // The centres of fillets lie on the side the wall turns towards: above the far level for a
  // rising wall's second fillet, below it for a falling one.
  const double sgn = h < 0 ? 1 : -1;

  std::vector<CFeature> els;
  TPt3d cur = w0;        // where the chain has got to
  bool wallTaken = false;
  bool haveF1 = false;
  Corner f1;
  if (r1 > kThresh && FilletAt(w0, u, left, r1, f1)) {
    haveF1 = true;
    els.push_back(Line({-kFar, 0, 0}, f1.in, kGeoNone));
    if (f1.tangent > wallLen) {
      // The fillet takes the whole wall and ends where it reaches the far height.
      wallTaken = true;
      const double dy = h - f1.centre.y;
      const TPt3d end{f1.centre.x + std::sqrt(std::max(0.0, r1 * r1 - dy * dy)), h, 0};
      els.push_back(Arc(f1.in, end, f1.centre, r1, right, u));
      cur = end;
    } else {
      els.push_back(Arc(f1.in, f1.out, f1.centre, r1, right, u));
      cur = f1.out;
    }
  } else {
    els.push_back(Line({-kFar, 0, 0}, w0, kGeoNone));
  }

  bool ended = false;  // the chain already stands at the far height
  if (wallTaken) {
    ended = true;
    if (r2 > kThresh) {
      const double cy = h + sgn * r2;  // the second centre lies r2 off the far level
      const double w = cy - f1.centre.y;
      const double q = (r1 + r2) * (r1 + r2) - w * w;
      if (q >= 0) {
        const TPt3d c2{f1.centre.x + std::sqrt(q), cy, 0};
        TPt3d meet;
        PointToward(f1.centre, c2, r2, meet);
        // The first fillet now ends where it meets the second.
        CFeature& a1 = els.back();
        a1.set_end(meet);
        const TPt3d foot{c2.x, h, 0};
        els.push_back(Arc(meet, foot, c2, r2, u, right));
        cur = foot;
      }
    }
  } else if (r2 > kThresh) {
    Corner f2;
    const TPt3d back = Unit(w0 - w1);
    const double rest = std::hypot(w1.x - cur.x, w1.y - cur.y);
    if (FilletAt(w1, right, back, r2, f2) && f2.tangent <= rest) {
      if (std::hypot(f2.in.x - cur.x, f2.in.y - cur.y) > 0) els.push_back(Line(cur, f2.in, 1));
      els.push_back(Arc(f2.in, f2.out, f2.centre, r2, u, right));
      cur = f2.out;
      ended = true;
    } else if (haveF1) {
      // No room for the wall between the fillets: the second is put against the first, so the
      // chain stays joined and tangent.
      const double cy = h + sgn * r2;  // the second centre lies r2 off the far level
      const double w = cy - f1.centre.y;
      const double q = (r1 + r2) * (r1 + r2) - w * w;
      if (q >= 0) {
        const TPt3d c2{f1.centre.x + std::sqrt(q), cy, 0};
        TPt3d meet;
        PointToward(f1.centre, c2, r2, meet);
        els.back().set_end(meet);
        const TPt3d foot{c2.x, h, 0};
        els.push_back(Arc(meet, foot, c2, r2, u, right));
        cur = foot;
        ended = true;
      }
    } else {
      // No first fillet: the second starts at the wall's foot, tangent to the far level.
      const double dy = h + sgn * r2;
      if (r2 * r2 >= dy * dy) {
        const TPt3d c2{std::sqrt(r2 * r2 - dy * dy), h + sgn * r2, 0};
        const TPt3d foot{c2.x, h, 0};
        els.push_back(Arc(cur, foot, c2, r2, u, right));
        cur = foot;
        ended = true;
      }
    }
  }
  if (!ended) {
    els.push_back(Line(cur, w1, 1));
    cur = w1;
  }
  els.push_back(Line(cur, {kFar, h, 0}, kGeoNone));

  // Sideways shift: the allowance measured square to the wall, and the wall's run between the
  // top level and the reference level. A wall within the threshold of 90 degrees counts as
  // vertical, where both terms would grow without bound: it takes the allowance alone.
  double g;
  if (std::fabs(a - 90) < kThresh) {
    g = s;
  } else {
    g = std::fabs(s) > xAccuracy ? s / std::cos(a * kPi / 180) : s;
    if (std::fabs(ta) > kThresh) g += (zr - z0) * ta;
  }
  for (CFeature& f : els) {
    if (std::fabs(g) > xAccuracy) {
      TPt3d p = f.start(), q = f.end();
      if (std::fabs(p.x) < kFar) p.x += g;
      if (std::fabs(q.x) < kFar) q.x += g;
      f.set_start(p);
      f.set_end(q);
      if (f.type == kFeatCircle) f.u.std_feat.feat_type.acircle.centre[0] += g;
    }
    out.append(f);
  }
  return true;
}

bool ProfileRise(CPath& profile, double& rise) {
  rise = 0;
  CFeature f;
  bool any = false;
  TPt3d first{}, last{};
  for (int32_t i = 0; i < profile.count(); ++i) {
    if (!profile.get(i, f) || !IsMotion(f)) continue;
    if (!any) first = f.start();
    last = f.end();
    any = true;
  }
  if (!any) return false;
  rise = last.y - first.y;
  return rise > 0;
}

void PointToward(const TPt3d& from, const TPt3d& to, double d, TPt3d& out) {
  TPt3d v = from - to;
  const double l = std::sqrt(Dot(v, v));
  v = l > 1e-15 ? v * (1 / l) : TPt3d{0, 0, 0};
  out = to + v * d;
}

void CrossLines(TPt3d& out, const TPt3d& p, const TPt3d& u, const TPt3d& q, const TPt3d& r) {
  const TPt3d w = r - q;
  const double det = Cross2(u, w);
  if (std::fabs(det) <= 1e-15) {
    out = p;
    return;
  }
  const double t = Cross2(q - p, w) / det;
  out = {p.x + t * u.x, p.y + t * u.y, p.z + t * u.z};
}

bool StepWallProfile(CPath& profile, double step, bool restart, bool backwards, TPt3d& out,
                     bool corner, bool wallOnly) {
  StepState& st = gStep;
  if (restart || !st.started) {
    st = StepState{};
    st.started = true;
    st.first = 0;
    st.last = profile.count() - 1;
    CFeature f;
    while (st.first <= st.last && profile.get(st.first, f) && !IsMotion(f)) ++st.first;
    while (st.last >= st.first && profile.get(st.last, f) && !IsMotion(f)) --st.last;
    if (wallOnly) {
      while (st.first <= st.last && profile.get(st.first, f) && (!IsMotion(f) || ReachesFarEnd(f)))
        ++st.first;
      while (st.last >= st.first && profile.get(st.last, f) && (!IsMotion(f) || ReachesFarEnd(f)))
        --st.last;
    }
    st.index = backwards ? st.last + 1 : st.first - 1;
  }
  if (step <= 0) return false;
  while (st.step >= st.steps) {
    st.index += backwards ? -1 : 1;
    if (st.index < st.first || st.index > st.last) return false;
    profile.get(st.index, st.f);
    if (backwards) st.f.reverse();
    const double len = st.f.length();
    st.steps = st.step = 0;
    if (len < xAccuracy) continue;
    int32_t n = int32_t(std::floor(len / step));
    if (n == 0 || len / step - n > 0.1) ++n;
    st.steps = n;
    const bool differs = st.f.type != st.prevType || st.f.u.std_feat.state != st.prevState;
    st.prevType = st.f.type;
    st.prevState = st.f.u.std_feat.state;
    if (corner && differs) {
      TPt3d t;
      st.f.eval(0, nullptr, &t);
      if (std::fabs(t.x) >= kThresh && std::fabs(t.y) >= kThresh) {
        out = st.f.start();
        return true;
      }
    }
  }
  ++st.step;
  out = st.f.point_at(st.step == st.steps ? 1.0 : double(st.step) / st.steps);
  return true;
}

TPt3d ProfilePointAt(CPath& profile, double y) {
  FeaturePair pair;
  pair.set_line_probe({-99999, y, 0}, {99999, y, 0});
  TPt3d first{}, last{};
  int32_t idx;
  const bool have = profile.first_point(&first, &idx) && profile.last_point(&last, &idx);
  CPathReader r(&profile);
  if (have) {
    CollectLoopIntersections(r, nullptr, pair,
                             last.x > first.x ? ProbeTransitionsLoose : ProbeTransitionsStrict);
    if (!pair.hits.empty()) return pair.hits.back().pt();
  }
  CFeature f;
  if (profile.count() > 0 && profile.get(0, f)) {
    const TPt3d s = f.type == kFeatNothing ? f.end() : f.start();
    if (std::fabs(s.y - y) <= xAccuracy) return s;
  }
  TPt3d found{0, 0, 0};
  for (int32_t i = profile.count() - 1; i >= 0; --i) {
    profile.get(i, f);
    if (f.type == kFeatNothing) continue;
    if (std::fabs(f.end().y - y) > xAccuracy) break;
    found = f.end();
    const int32_t state = f.u.std_feat.state;
    if (state != 1 && state != 3) break;
  }
  return found;
}

void OffsetWallProfile(CPath& profile, double distance, CPath& out, int32_t side) {
  OffsetSettings settings;
  settings.distance = distance;
  settings.side = side;
  settings.closed = 0;
  settings.smallFactor = 0.0002;
  CPath offset;
  if (!offset.open(2, -1)) return;
  CPathReader reader(&profile);
  StampPathCopy(reader, offset, settings, false);
  RemovePathLoops(offset, out, false, false, false);
  offset.close();
}
