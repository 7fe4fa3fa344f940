// Path and curve algorithms for plug-ins: whole-path transforms, restarts and segmentation,
// closedness and point tests, the projection of a point onto a path, the monotonic-in-Y rewrite,
// and the transforms of single feature objects.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/path/api_path.h"
#include "services/res_access.h"
#include "solids/transforms/drill_sort.h"

namespace {

TPt3d PointOf(const double* p) { return {p[0], p[1], p[2]}; }

// The comparison is made axis by axis, so the points may differ by tol in x, y and z at once and
// still agree, about 1.73 tol apart.
bool Agree(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The path's contents become what the reader yields.
void ReplaceByReader(CPath& path, CLoopReader& reader) {
  // The reader is drained into a vector before the path is cleared, so clearing cannot take away
  // features that are still to be read.
  std::vector<CFeature> out;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) out.push_back(reader.current(f));
  path.clear();
  for (const CFeature& e : out) path.append(e);
}

void SegmentPath(CPath& path, double tolerance, int mode) {
  if (path.count() == 0) return;
  // The features are copied to a temporary path, and the segments are read from that copy while
  // the original is rewritten. The copied range is inclusive, which is why an empty path has
  // already returned: its range would be 0..-1.
  CPath source;
  source.open(2, -1);
  path.copy_to(source, 0, path.count() - 1);
  CPathReader reader(&source, 0, source.count() - 1);
  CSegReader segments(reader, tolerance, mode);
  ReplaceByReader(path, segments);
  // The source closes last because the segment reader pulls its features from it throughout
  // ReplaceByReader.
  source.close();
}

bool HasSplines(CPath& path) {
  // The search takes a mask with one bit per feature type and gives an index, negative when no
  // feature matches. A path that is not open counts as having no splines.
  return path.is_open() && path.find_type((1ull << kFeatSpline) | (1ull << kFeatSplineIJK)) >= 0;
}

// The angle in degrees, brought into 0 up to 360. Straight down, atan2 gives -90, the floor of
// -0.25 is -1, and the result is 270.
double PlanAngle(double dx, double dy) {
  const double a = std::atan2(dy, dx) * 180.0 / M_PI;
  return a - std::floor(a / 360.0) * 360.0;
}

// The arc angles as the path query reports them: the end above the start counter-clockwise,
// below it clockwise.
void ArcAngles(const CFeature& f, const TPt3d& c, double& s, double& e) {
  s = PlanAngle(f.start().x - c.x, f.start().y - c.y);
  e = PlanAngle(f.end().x - c.x, f.end().y - c.y);
  // Counter-clockwise from 350 to 10 the end becomes 370, a sweep of +20; clockwise from 10 to 350
  // it becomes -10, a sweep of -20. Equal angles give a full turn, so e - s is never zero here.
  if (f.u.std_feat.feat_type.acircle.direction == 1) {
    if (e <= s) e += 360.0;
  } else if (e >= s) {
    e -= 360.0;
  }
}

// The nearest point of one feature to p and its parameter in [0, 1].
void Nearest(CFeature f, const TPt3d& p, TPt3d& q, double& t) {
  // An arc that climbs in z becomes a spline, because the circle branch below works in the plane
  // and takes its z from the start alone. The feature is passed by value, so the caller's arc
  // keeps its type.
  if (IsCircleKind(f.type) && f.start().z != f.end().z) f.make_spline(false);
  const int32_t type = f.type;
  if (type == kFeatPoint) {
    q = f.start();
    t = 0;
    return;
  }
  if (IsPlainStraight(type) || type == kFeatLineABC || type == kFeatRapidABC) {
    TPt3d u = f.end() - f.start();
    const double len = f.length();
    u.normalize(1.0, 1e-15);
    // The offset from the start is projected on the unit direction and divided by the length: on a
    // line from (0,0,0) to (10,0,0) the point (4,3,0) gives 4 / 10 = 0.4. A zero length gives 0
    // instead of a division by zero, and the clamp keeps the result on the line.
    t = len > 0 ? ((p - f.start()).x * u.x + (p - f.start()).y * u.y + (p - f.start()).z * u.z) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    f.eval(t, &q, nullptr);
    return;
  }
  if (IsCircleKind(type)) {
    const FeatCircle& arc = f.u.std_feat.feat_type.acircle;
    const TPt3d c = FeatureCentre(f);
    TPt3d v{p.x - c.x, p.y - c.y, 0};
    v.normalize(1.0, 1e-15);
    // The arc cosine covers only 0 to 180 degrees, so a direction with negative y is mirrored:
    // (0,-1) gives 90, then 270.
    double a = std::acos(std::clamp(v.x, -1.0, 1.0)) * 180.0 / M_PI;
    if (v.y < 0) a = 360.0 - a;
    double s = 0, e = 0;
    ArcAngles(f, c, s, e);
    const TPt3d onCircle{c.x + arc.radius * v.x, c.y + arc.radius * v.y, f.start().z};
    if (Agree(f.start(), f.end(), xAccuracy)) {
      q = onCircle;
      // The angle from the start is wrapped into one turn. With the start at 0 and the point at 90
      // degrees, the parameter is 0.25 counter-clockwise and 0.75 clockwise.
      const double w = (a - s) - std::floor((a - s) / 360.0) * 360.0;
      t = arc.direction == 1 ? w / 360.0 : 1.0 - w / 360.0;
      return;
    }
    const double sign = arc.direction == 0 ? -1.0 : 1.0;
    const double A = sign * ((f.start().y - c.y) * v.x - (f.start().x - c.x) * v.y);
    const double B = sign * ((f.end().x - c.x) * v.y - (f.end().y - c.y) * v.x);
    if (A <= 0 && B <= 0) {
      q = onCircle;
      // The angle is moved to the side of s on which e lies, so that the quotient falls between 0
      // and 1. With s = 350, e = 370 and a = 0, a becomes 360 and t is 0.5.
      if (arc.direction == 0 && a > s) a -= 360.0;
      if (arc.direction == 1 && a < s) a += 360.0;
      t = (a - s) / (e - s);
      return;
    }
    if ((p - f.end()).length() >= (p - f.start()).length()) {
      q = f.start();
      t = 0;
    } else {
      q = f.end();
      t = 1;
    }
    return;
  }
  t = f.param(p);
  q = f.point_at(t);
}

}  // namespace

extern "C" {

// ---- Whole-path operations ----

int32_t qv_PathReverse(QvPathHandle path) {
  if (!path) return -1;
  path->reverse();
  return 0;
}

int32_t qv_PathTranslate(QvPathHandle path, const double* vector3) {
  if (!path || !vector3) return -1;
  trMatrix m;
  TranslationMatrix(m, PointOf(vector3));
  path->transform(m);
  return 0;
}

int32_t qv_PathRotate(QvPathHandle path, const double* centre3, const double* axis3, double degrees) {
  if (!path || !centre3 || !axis3) return -1;
  const TPt3d c = PointOf(centre3);
  const double r = degrees * M_PI / 180.0;
  trMatrix m;
  // The centre is moved to the origin, the turn is made there and the centre is moved back. The
  // matrix is classified only when all three steps are in it.
  TranslationMatrix(m, TPt3d{-c.x, -c.y, -c.z});
  trMatrix rot;
  RotationMatrix(rot, PointOf(axis3), std::sin(r), std::cos(r));
  ConcatMatrices(rot, m);
  TranslateMatrix(rot, c);
  ClassifyMatrix(rot);
  path->transform(rot);
  return 0;
}

int32_t qv_PathTransform(QvPathHandle path, const double* matrix12) {
  if (!path || !matrix12) return -1;
  path->transform(ApiMatrix(matrix12));
  return 0;
}

int32_t qv_PathRestartClosed(QvPathHandle path, int32_t i, double t) {
  if (!path) return -1;
  path->restart_at(i, t);
  return 0;
}

int32_t qv_PathSegment(QvPathHandle path, int32_t mode, double tolerance) {
  if (!path) return -1;
  // Mode 0 selects the reader's mode 1, and every other value its mode 2.
  SegmentPath(*path, tolerance, mode != 0 ? 2 : 1);
  return 0;
}

int32_t qv_PathHasSplines(QvPathHandle path, int32_t* has) {
  if (!path || !has) return -1;
  *has = HasSplines(*path) ? 1 : 0;
  return 0;
}

int32_t qv_SegmentPathSplines(QvPathHandle path) {
  if (!path) return -1;
  // A path without splines is not rewritten at all; with one, the whole path goes through the
  // segment reader.
  if (HasSplines(*path)) SegmentPath(*path, xAccuracy, 1);
  return 0;
}

// ---- Queries ----

int32_t qv_IsPathClosed(QvPathHandle path) {
  // An empty path has no ends to compare and answers -1 like a null handle, so callers must
  // compare the result with 1 and not merely test it for nonzero.
  if (!path || path->count() == 0) return -1;
  CFeature first, last;
  path->get(0, first);
  path->get(path->count() - 1, last);
  return Agree(first.start(), last.end(), xAccuracy) ? 1 : 0;
}

int32_t qv_PointInPath(QvPathHandle path, const double* point3, int32_t* inside, int32_t* onPath) {
  // The closedness test also rejects a null handle and an empty path, so the reader's range below
  // is valid.
  if (!point3 || qv_IsPathClosed(path) != 1) return -1;
  // The test runs at a thousandth of the tolerance; the scope puts it back on every way out.
  XAccuracyScope fine(xAccuracy / 1000.0);
  CPathReader reader(path, 0, path->count() - 1);
  bool on = false;
  const bool outside = PointOutsideLoop(PointOf(point3), reader, nullptr, on);
  if (inside) *inside = !outside && !on ? 1 : 0;
  if (onPath) *onPath = on ? 1 : 0;
  return 0;
}

int32_t qv_ProjPointOnPath(QvPathHandle path, const double* point3, double* nearest3, double* position,
                           double* distance) {
  if (!path || !point3) return -1;
  const TPt3d p = PointOf(point3);
  // On an empty path the point itself comes back, with position 0 and distance 0.
  TPt3d best = p;
  double bestPos = 0, bestDist = 0;
  const int32_t n = path->count();
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!path->get(i, f)) continue;
    TPt3d q;
    double t = 0;
    Nearest(f, p, q, t);
    const double d = (p - q).length();
    // Ties keep the earlier feature.
    if (i == 0 || d < bestDist) {
      best = q;
      // The integer part is the feature and the fraction the place in it: 2.25 is a quarter of the
      // way along the third feature. qv_PathAddPathPortion reads positions the same way.
      bestPos = i + t;
      bestDist = d;
    }
  }
  if (nearest3) {
    nearest3[0] = best.x;
    nearest3[1] = best.y;
    nearest3[2] = best.z;
  }
  if (position) *position = bestPos;
  if (distance) *distance = bestDist;
  return 0;
}

int32_t qv_MakePathMonotonic(QvPathHandle path) {
  if (!path) return -1;
  const int32_t n = path->count();
  if (n == 0) return 0;
  CBox3d box;
  path->bbox(box, 0, n - 1);
  CFeature first, last;
  path->get(0, first);
  path->get(n - 1, last);
  if (last.end().y < first.end().y) {
    path->reverse();
    // Reversing changes which feature comes first, so it is read again before its x and z are
    // used.
    path->get(0, first);
  }
  if (first.end().x < 0) path->mirror(0, 0.0);
  const double z0 = first.start().z;
  double mx = box.max.x, my = box.max.y;
  std::vector<CFeature> all(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    path->get(i, all[size_t(i)]);
    mx = std::min(mx, all[size_t(i)].start().x);
    my = std::min(my, all[size_t(i)].end().y);
  }
  const TPt3d shift{-mx, -my, -z0};
  std::vector<CFeature> kept;
  bool started = false, inDip = false;
  TPt3d dipEnd;
  for (int32_t i = 0; i < n; ++i) {
    CFeature& f = all[size_t(i)];
    f.translate(shift);
    // Features that are not moves never reach the kept list and so disappear from the path.
    if (!IsMoveElemKind(f.type)) continue;
    const double sy = f.start().y, ey = f.end().y;
    if (!started) {
      // Everything before the first move that touches y = 0 is dropped. The exact comparison
      // relies on the shift having brought the lowest feature end to 0.
      if (sy != 0 && ey != 0) continue;
      if (!(i == 0 && sy == 0) && ey == 0) f.set_start({0, 0, 0});
      kept.push_back(f);
      started = true;
      continue;
    }
    if (f.type == kFeatCircle) continue;
    const bool falling = sy > ey;
    if (falling) {
      if (!inDip && !kept.empty()) {
        inDip = true;
        dipEnd = kept.back().end();
      }
      continue;
    }
    if (inDip) {
      // A dip lasts until a move ends at least as high as the point where it began. After a kept
      // end at y = 5, the moves 5 to 3 and 3 to 4 are dropped, and 4 to 8 is kept, starting from
      // the old end at 5.
      if (ey < dipEnd.y) continue;
      f.set_start(dipEnd);
      inDip = false;
    }
    kept.push_back(f);
  }
  path->clear();
  for (const CFeature& f : kept) path->append(f);
  return 0;
}

// ---- Feature objects ----

int32_t qv_ReverseFeat(API_Feature* feature) {
  if (!feature) return -1;
  feature->feat.reverse();
  return 0;
}

int32_t qv_TransformFeat(API_Feature* feature, const double* matrix12) {
  if (!feature) return -1;
  // The feature functions tell a null object (-1) from a null argument (-2), while the path
  // functions above answer -1 for both.
  if (!matrix12) return -2;
  feature->feat.transform(ApiMatrix(matrix12, false));
  return 0;
}

}  // extern "C"

// ---- Sorting the geometry selection ----


extern "C" int32_t qv_SortFeats(int32_t kind, int32_t flagA, double first, double second, int32_t flagB,
                                int32_t flagC) {
  return SortFeatsForPlugIn(kind, flagA, first, second, flagB, flagC);
}
