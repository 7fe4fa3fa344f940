#include "tools/profiles/profile_pen.h"

#include <cmath>

#include "geometry/constructions/tangent_constructions.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_services.h"

namespace QVTools {

namespace {

void ApplyStyle(CFeature& f, const ProfileStyle& style) {
  f.ref()->slot = style.mark;
  if (style.nonCutting) f.set_nibble(0, 1, true);
}

// A contact point a candidate circle of the block names (reference 1 or 2); false when the
// construction wrote none.
bool CandidateContact(const SolutionBlock& block, const trCircle& c, int which, TPt3d& out) {
  trPoint p;
  if (c.cref[which].type != kGeoPoint || !GetSolutionPointRec(block, c.cref[which].slot, p))
    return false;
  out = TPt3d{p.x, p.y, 0};
  return true;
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

void MapPointsFrom(CPath& path, int32_t first, TPt3d (*fn)(const TPt3d&)) {
  CFeature f;
  for (int32_t i = first; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    f.set_start(fn(f.start()));
    f.set_end(fn(f.end()));
    if (f.type == kFeatCircle) SetFeatureCentre(f, fn(FeatureCentre(f)));
    path.put(i, f);
  }
}

void QuarterTurn(CPath& path, int32_t first) {
  MapPointsFrom(path, first, [](const TPt3d& p) { return TPt3d{p.y, -p.x, 0}; });
}

void MirrorFeature(CFeature& f, int axis) { f.mirror(axis == 0 ? 1 : 0, 0.0); }

void MirrorFrom(CPath& path, int32_t first, int axis) {
  CFeature f;
  for (int32_t i = first; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    MirrorFeature(f, axis);
    path.put(i, f);
  }
}

void AppendMirrored(CPath& path, int32_t first, int axis) {
  // The mirror turns an arc's sense and travelling it backwards turns it again: each copy keeps
  // the direction flag it was drawn with.
  const int32_t last = path.count() - 1;
  CFeature f;
  for (int32_t i = last; i >= first; --i) {
    if (!path.get(i, f)) continue;
    MirrorFeature(f, axis);
    f.reverse();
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

// Each construction helper below works in a block of its own: drawing an outline leaves the
// candidates of a construction in progress (the shared solution list) alone.
int LineCircleMeet(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double r, TPt3d out[2]) {
  SolutionBlock block;
  trCircleGeo circle;
  circle.radius = r;
  circle.centre = c;
  const int n = IntersectLineArc(trLineGeo{a1, a2}, circle, block);
  if (n <= 0) return 0;
  // The block holds the far meeting first and the near one second, also when the two coincide.
  trPoint far, near;
  if (!GetSolutionPointRec(block, 0, far) || !GetSolutionPointRec(block, 1, near)) return 0;
  out[0] = TPt3d{near.x, near.y, 0};
  if (n == 1) return 1;
  out[1] = TPt3d{far.x, far.y, 0};
  return 2;
}

bool FilletTwoLines(const TPt3d& a1, const TPt3d& a2, const TPt3d& b1, const TPt3d& b2, double r,
                    TPt3d& centre, TPt3d& onA, TPt3d& onB) {
  SolutionBlock block;
  if (TangentCirclesLineLine(trLineGeo{a1, a2}, trLineGeo{b1, b2}, r, 0, 0, block) < 4)
    return false;
  // Mode 0 gives the sides (+1, +1), (-1, -1), (-1, +1), (+1, -1) in that order, where +1 puts
  // the centre right of a line: a right turn wants the first, a left turn the second.
  const double turn = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
  trCircle c;
  if (!GetSolutionCircleRec(block, turn < 0 ? 0 : 1, c)) return false;
  if (!CandidateContact(block, c, 0, onA) || !CandidateContact(block, c, 1, onB)) return false;
  centre = TPt3d{c.centre[0], c.centre[1], 0};
  return true;
}

int CirclesTangentLineCircle(const TPt3d& a1, const TPt3d& a2, const TPt3d& c, double rc,
                             double r, TangentCircle out[8]) {
  SolutionBlock block;
  trCircleGeo circle;
  circle.radius = rc;
  circle.centre = c;
  const int n = TangentCirclesLineCircle(trLineGeo{a1, a2}, circle, r, 0, 0, block);
  int count = 0;
  for (int i = 0; i < n && count < 8; ++i) {
    trCircle k;
    if (!GetSolutionCircleRec(block, i, k)) continue;
    TangentCircle& t = out[count];
    t.centre = TPt3d{k.centre[0], k.centre[1], 0};
    if (!CandidateContact(block, k, 0, t.onLine)) continue;
    // A circle below the point radius is touched at its centre.
    if (!CandidateContact(block, k, 1, t.onCircle)) t.onCircle = TPt3d{c.x, c.y, 0};
    ++count;
  }
  return count;
}

}  // namespace QVTools
