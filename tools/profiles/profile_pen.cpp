#include "tools/profiles/profile_pen.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_services.h"

namespace QVTools {

namespace {

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return TPt3d{a.x - b.x, a.y - b.y, 0}; }
double Dot2(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y; }
double Cross2(const TPt3d& a, const TPt3d& b) { return a.x * b.y - a.y * b.x; }
double Len(const TPt3d& a) { return std::hypot(a.x, a.y); }

void ApplyStyle(CFeature& f, const ProfileStyle& style) {
  f.ref()->slot = style.mark;
  if (style.nonCutting) f.set_nibble(0, 1, true);
}

// Rewrites every element from `first` on through fn (points and centre).
template <typename Fn>
void MapPoints(CPath& path, int32_t first, Fn fn) {
  CFeature f;
  for (int32_t i = first; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    f.set_start(fn(f.start()));
    f.set_end(fn(f.end()));
    if (f.type == kFeatCircle) SetFeatureCentre(f, fn(FeatureCentre(f)));
    path.put(i, f);
  }
}

}  // namespace

double ProfileLinearTol() { return ToolPartUnitTolerance(); }

bool IsDegenerate(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

CFeature MakeProfileLine(const TPt3d& a, const TPt3d& b, ProfileStyle style) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(TPt3d{a.x, a.y, 0});
  f.set_end(TPt3d{b.x, b.y, 0});
  ApplyStyle(f, style);
  return f;
}

CFeature MakeProfileArc(const TPt3d& a, const TPt3d& b, const TPt3d& c, double r, int32_t dir,
                        ProfileStyle style) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(TPt3d{a.x, a.y, 0});
  f.set_end(TPt3d{b.x, b.y, 0});
  FeatCircle& arc = f.u.std_feat.feat_type.acircle;
  arc.radius = r;
  arc.centre[0] = c.x;
  arc.centre[1] = c.y;
  arc.centre[2] = 0;
  arc.direction = dir;
  ApplyStyle(f, style);
  return f;
}

int32_t ProfileMark(const CFeature& f) { return f.u.std_feat.ref.slot; }

void ProfilePen::LineTo(double x, double y, bool draw, ProfileStyle style) {
  const TPt3d to{x, y, 0};
  if (draw) path_.append(MakeProfileLine(at_, to, style));
  at_ = to;
}

void ProfilePen::LineToNd(double x, double y, double tol, ProfileStyle style) {
  LineTo(x, y, !IsDegenerate(at_, TPt3d{x, y, 0}, tol), style);
}

void ProfilePen::ArcTo(double x, double y, double cx, double cy, double r, int32_t dir, bool draw,
                       ProfileStyle style) {
  const TPt3d to{x, y, 0};
  if (draw) path_.append(MakeProfileArc(at_, to, TPt3d{cx, cy, 0}, r, dir, style));
  at_ = to;
}

void QuarterTurn(CPath& path, int32_t first) {
  MapPoints(path, first, [](const TPt3d& p) { return TPt3d{p.y, -p.x, 0}; });
}

void AppendMirrored(CPath& path, int32_t first, int axis) {
  // A mirror turns an arc's sense and travelling it backwards turns it again: the direction
  // flag stays as drawn.
  const int32_t last = path.count() - 1;
  CFeature f;
  for (int32_t i = last; i >= first; --i) {
    if (!path.get(i, f)) continue;
    auto m = [axis](const TPt3d& p) { return axis == 0 ? TPt3d{p.x, -p.y, 0} : TPt3d{-p.x, p.y, 0}; };
    const TPt3d s = m(f.end());
    const TPt3d e = m(f.start());
    f.set_start(s);
    f.set_end(e);
    if (f.type == kFeatCircle) SetFeatureCentre(f, m(FeatureCentre(f)));
    path.append(f);
  }
}

void ReverseFrom(CPath& path, int32_t first) {
  const int32_t n = path.count();
  CFeature a, b;
  for (int32_t i = first, j = n - 1; i <= j; ++i, --j) {
    if (!path.get(i, a) || !path.get(j, b)) return;
    a.reverse();
    if (i == j) {
      path.put(i, a);
      return;
    }
    b.reverse();
    path.put(i, b);
    path.put(j, a);
  }
}

bool LineLineMeet(const TPt3d& a1, const TPt3d& a2, const TPt3d& b1, const TPt3d& b2, TPt3d& out) {
  const TPt3d da = Sub(a2, a1), db = Sub(b2, b1);
  const double den = Cross2(da, db);
  const double la = Len(da), lb = Len(db);
  if (la <= 1e-15 || lb <= 1e-15 || std::fabs(den) <= 1e-12 * la * lb) return false;
  const double t = Cross2(Sub(b1, a1), db) / den;
  out = TPt3d{a1.x + t * da.x, a1.y + t * da.y, 0};
  return true;
}

int LineCircleMeet(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double r, TPt3d out[2]) {
  const TPt3d d = Sub(a2, a1);
  const double l = Len(d);
  if (l <= 1e-15) return 0;
  const TPt3d u{d.x / l, d.y / l, 0};
  const double t0 = Dot2(Sub(c, a1), u);
  const TPt3d foot{a1.x + t0 * u.x, a1.y + t0 * u.y, 0};
  const double h = Len(Sub(c, foot));
  if (h > r + 1e-12) return 0;
  const double k = std::sqrt(std::fmax(0.0, r * r - h * h));
  if (k <= 1e-12) {
    out[0] = foot;
    return 1;
  }
  out[0] = TPt3d{foot.x - k * u.x, foot.y - k * u.y, 0};
  out[1] = TPt3d{foot.x + k * u.x, foot.y + k * u.y, 0};
  return 2;
}

bool FilletTwoLines(const TPt3d& a1, const TPt3d& a2, const TPt3d& b1, const TPt3d& b2, double r,
                    TPt3d& centre, TPt3d& onA, TPt3d& onB) {
  const TPt3d da = Sub(a2, a1), db = Sub(b2, b1);
  const double la = Len(da), lb = Len(db);
  if (la <= 1e-15 || lb <= 1e-15) return false;
  const double turn = Cross2(da, db) / (la * lb);
  if (std::fabs(turn) <= 1e-9) return false;
  // The inner side of the turn: left of both lines for a left turn, right for a right turn.
  const double s = turn > 0 ? 1.0 : -1.0;
  const TPt3d na{-da.y / la * s, da.x / la * s, 0};
  const TPt3d nb{-db.y / lb * s, db.x / lb * s, 0};
  const TPt3d a1o{a1.x + r * na.x, a1.y + r * na.y, 0}, a2o{a2.x + r * na.x, a2.y + r * na.y, 0};
  const TPt3d b1o{b1.x + r * nb.x, b1.y + r * nb.y, 0}, b2o{b2.x + r * nb.x, b2.y + r * nb.y, 0};
  if (!LineLineMeet(a1o, a2o, b1o, b2o, centre)) return false;
  onA = TPt3d{centre.x - r * na.x, centre.y - r * na.y, 0};
  onB = TPt3d{centre.x - r * nb.x, centre.y - r * nb.y, 0};
  return true;
}

int CirclesTangentLineCircle(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double rc,
                             double r, TangentCircle out[8]) {
  const TPt3d d = Sub(a2, a1);
  const double l = Len(d);
  if (l <= 1e-15) return 0;
  const TPt3d n{-d.y / l, d.x / l, 0};
  int count = 0;
  const double dists[2] = {rc + r, std::fabs(rc - r)};
  const int nd = r <= 0 ? 1 : 2;
  for (double side : {1.0, -1.0}) {
    const TPt3d o1{a1.x + side * r * n.x, a1.y + side * r * n.y, 0};
    const TPt3d o2{a2.x + side * r * n.x, a2.y + side * r * n.y, 0};
    for (int k = 0; k < nd; ++k) {
      TPt3d hits[2];
      const int m = LineCircleMeet(o1, o2, c, dists[k], hits);
      for (int j = 0; j < m && count < 8; ++j) {
        TangentCircle& t = out[count++];
        t.centre = hits[j];
        t.onLine = TPt3d{hits[j].x - side * r * n.x, hits[j].y - side * r * n.y, 0};
        const TPt3d v = Sub(hits[j], c);
        const double lv = Len(v);
        const TPt3d u = lv > 1e-15 ? TPt3d{v.x / lv, v.y / lv, 0} : TPt3d{1, 0, 0};
        const double reach = (k == 1 && r > rc) ? -rc : rc;
        t.onCircle = TPt3d{c.x + reach * u.x, c.y + reach * u.y, 0};
      }
    }
  }
  return count;
}

}  // namespace QVTools
