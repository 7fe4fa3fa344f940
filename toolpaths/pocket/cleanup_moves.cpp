#include "toolpaths/pocket/cleanup_moves.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/cleanup_regions.h"

namespace {

constexpr double kLineReach = 999999.9;  // half length of the probe that stands for the ray's line

bool IsCornerArc(const CFeature& f) { return f.type == kFeatCircle && f.u.std_feat.generated != 0; }

double DistXY(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool HasMotion(CPath& p) {
  if (!p.is_open()) return false;
  TPt3d q;
  return p.first_point(&q, nullptr);
}

void CopyPath(CPath& from, CPath& to) {
  to.clear();
  from.copy_to(to);
}

}  // namespace

double CleanupMargin(double distance) {
  const double unit = PartUnitsInches() ? 0.025 : 0.635;
  return std::min(unit, 0.1 * distance);
}

CleanupRay AimRay(CLoopReader& loop, const TPt3d& P) {
  CleanupRay ray{P, {1, 0, 0}};
  loop.reset();
  if (loop.at_end()) return ray;
  CFeature f;
  loop.current(f);
  TPt3d d;
  if (IsCornerArc(f)) {
    const TPt3d c = FeatureCentre(f);
    ray.origin = c;
    d = (f.start() - c) + (f.end() - c);
  } else {
    const TPt3d n = DistXY(f.end(), P) < DistXY(f.start(), P) ? f.end() : f.start();
    d = n - P;
  }
  d.z = 0;
  const double len = std::hypot(d.x, d.y);
  ray.direction = len > 1e-15 ? TPt3d{d.x / len, d.y / len, 0} : TPt3d{1, 0, 0};
  return ray;
}

bool RayHitOnLoop(CLoopReader& loop, const CleanupRay& ray, TPt3d& hit) {
  const TPt3d& o = ray.origin;
  const TPt3d& d = ray.direction;
  FeaturePair pair;
  pair.set_line_probe({o.x - kLineReach * d.x, o.y - kLineReach * d.y, o.z},
                      {o.x + kLineReach * d.x, o.y + kLineReach * d.y, o.z});
  CollectLoopIntersections(loop, nullptr, pair);
  double best = -xMaxSingle;
  bool found = false;
  for (const LoopHit& h : pair.hits) {
    const double t = h.distance - kLineReach;
    if (t > best) {
      best = t;
      hit = h.pt();
      found = true;
    }
  }
  return found;
}

bool RayEntryPoint(const CleanupRay& ray, const TPt3d& H, double R, TPt3d& E) {
  const TPt3d& o = ray.origin;
  const TPt3d& d = ray.direction;
  const double hx = H.x - o.x, hy = H.y - o.y;
  const double l = hx * d.y - hy * d.x;
  const double s2 = R * R - l * l;
  if (s2 < 0) return false;
  const double s = std::sqrt(s2), t = hx * d.x + hy * d.y;
  E = {o.x + (t - s) * d.x, o.y + (t - s) * d.y, o.z + (t - s) * d.z};
  return true;
}

void PathBandRegion(CPath& path, double width, CPathRgn& band) {
  band.reset(1, 0);
  band.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f)) band.add(f);
  TPt3d a, b;
  if (path.first_point(&a, nullptr) && path.last_point(&b, nullptr) &&
      (std::fabs(a.x - b.x) > xAccuracy || std::fabs(a.y - b.y) > xAccuracy))
    band.add(MakeLineFeature(b, a));
  band.end_shape();
  band.orient_shapes(1);
  band.offset(width, 1, nullptr);
}

bool BandCoversLoop(CPath& path, CLoopReader& loop, double R) {
  CPathRgn band;
  PathBandRegion(path, R + 2 * xAccuracy, band);
  if (band.shape_count() == 0) return false;
  CPathShapeReader outline(band, 0);
  return InsideOrCrossing(loop, outline, nullptr, nullptr, false);
}

bool TryPlunge(const TPt3d& P, const TPt3d& E, const TPt3d& T, double R, CLoopReader& loop, CPath& q) {
  q.append(MakeLineFeature(P, E));
  q.append(MakeLineFeature(E, T));
  if (BandCoversLoop(q, loop, R)) return true;
  q.clear();
  return false;
}

void BuildPlungeMove(CPath& out, CLoopReader& loop, double distance, const TPt3d& P, const TPt3d& T) {
  out.clear();
  const double R = distance - CleanupMargin(distance);
  CleanupRay ray = AimRay(loop, P);
  for (int attempt = 0; attempt < 2; ++attempt) {
    TPt3d H, E;
    // A ray that meets no feature of the loop has nothing to turn towards: the plunge ends here.
    if (!RayHitOnLoop(loop, ray, H)) return;
    if (RayEntryPoint(ray, H, R, E) && TryPlunge(P, E, T, R, loop, out)) return;
    TPt3d d{H.x - ray.origin.x, H.y - ray.origin.y, 0};
    const double len = std::hypot(d.x, d.y);
    if (len <= 1e-15) return;
    ray.direction = {d.x / len, d.y / len, 0};
  }
}

void CornerArcToChord(CFeature& f) {
  if (IsCornerArc(f)) f.type = kFeatLine;
}

bool RunsAgainstTravel(CPath& q, const TPt3d& P, const TPt3d& T) {
  const double dx = T.x - P.x, dy = T.y - P.y;
  const double dl = std::hypot(dx, dy);
  TPt3d a, b;
  if (dl <= 1e-15 || !q.first_point(&a, nullptr) || !q.last_point(&b, nullptr)) return false;
  const double vx = b.x - a.x, vy = b.y - a.y, vl = std::hypot(vx, vy);
  if (vl <= 1e-15) return false;
  return (dx * vx + dy * vy) / (dl * vl) < 0;
}

void BuildLoopWalkMove(CPath& out, CLoopReader& loop, const TPt3d& P, const TPt3d& T) {
  out.clear();
  CPath q;
  if (!q.open(2, -1)) return;
  loop.reset();
  CFeature first, f;
  bool add_first_last = false;
  if (!loop.at_end()) {
    loop.current(first);
    if (IsCornerArc(first)) {
      loop.next();
    } else if (DistXY(first.end(), P) < DistXY(first.start(), P)) {
      add_first_last = true;
      loop.next();
    }
  }
  for (; !loop.at_end(); loop.next()) {
    loop.current(f);
    CornerArcToChord(f);
    q.append(f);
  }
  if (add_first_last) q.append(first);
  if (RunsAgainstTravel(q, P, T)) q.reverse();
  TPt3d a = P, b = P;
  q.first_point(&a, nullptr);
  q.last_point(&b, nullptr);
  out.append(MakeLineFeature(P, a));
  q.copy_to(out);
  out.append(MakeLineFeature(b, T));
  q.close();
}

bool PlungeLeavesWalkBand(CPath& plunge, CPath& walk, double distance) {
  CPathRgn band;
  PathBandRegion(walk, distance + 2 * xAccuracy, band);
  if (band.shape_count() == 0) return true;
  CPathShapeReader outline(band, 0);
  CPathReader moves(&plunge);
  return moves.meets_loop(outline);
}

void BuildCleanupMove(CPath& out, CLoopReader& loop, double distance, const TPt3d& P, const TPt3d& T) {
  CPath plunge, walk;
  plunge.open(2, -1);
  walk.open(2, -1);
  BuildPlungeMove(plunge, loop, distance, P, T);
  BuildLoopWalkMove(walk, loop, P, T);
  out.clear();
  if (!HasMotion(plunge) || PlungeLeavesWalkBand(plunge, walk, distance)) CopyPath(walk, out);
  else CopyPath(plunge, out);
  plunge.close();
  walk.close();
}
