/*
 * Gives each motion of a path the id of the chosen face nearest to it. Control runs from a
 * region's path through its single moves to a search over the faces, which asks the modeller for
 * one distance per face. A distance or index of -1 passes up that chain as "no answer" and ends in
 * the move being left as it was.
 */
#include "solids/profiles/face_stamps.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/georef.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "solids/table/modeller_boxes.h"

// The point goes from the current CS to the face's CS and then to modeller units; the result comes
// back in the reverse order, so both ends of the measured distance are in the CS and units of p.
double DistanceToFace(const FaceLoopFace& entry, const TPt3d& p) {
  const CBiFace face = FaceOf(entry);
  if (!face.is()) return -1;
  TPt3d q = p;
  TransformPosCS(q, GetCurCS(), entry.cs, true);
  CBiPoint at(q);
  BiPointToModeller(at);
  double u = 0, v = 0, u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  if (!face.param(at, &u, &v) || !face.param_bounds(&u0, &u1, &v0, &v1)) return -1;
  // The face's surface within its parameter box: a wall's plane ends at the wall's edges.
  u = std::clamp(u, std::min(u0, u1), std::max(u0, u1));
  // The bounds are sorted first because std::clamp needs its lower limit not above its upper one.
  v = std::clamp(v, std::min(v0, v1), std::max(v0, v1));
  CBiPoint on;
  if (!face.eval(u, v, &on)) return -1;
  BiPointFromModeller(on);
  TPt3d o = on.pt3d();
  TransformPosCS(o, entry.cs, GetCurCS(), true);
  return std::sqrt((o.x - p.x) * (o.x - p.x) + (o.y - p.y) * (o.y - p.y) + (o.z - p.z) * (o.z - p.z));
}

int32_t NearestStampFace(const FaceStamps& stamps, const TPt3d& p) {
  int32_t best = -1;
  double nearest = 0;
  for (size_t i = 0; i < stamps.faces.size(); ++i) {
    const double d = DistanceToFace(stamps.faces[i].face, p);
    if (d < 0) continue;
    // The first of equally near faces (a corner arc between two walls) keeps the move.
    if (best < 0 || d < nearest - 1e-9) {
      best = int32_t(i);
      nearest = d;
    }
  }
  return best;
}

void StampPathMoves(CPath& path, int32_t first, int32_t last, const FaceStamps& stamps) {
  if (stamps.empty() || !path.is_open()) return;
  // Indexes outside the path are cut off: -3 .. 99 on a path of 10 becomes 0 .. 9, and an empty
  // path gives last = -1, so the loop does not run.
  last = std::min(last, path.count() - 1);
  CFeature f;
  for (int32_t i = std::max(0, first); i <= last; ++i) {
    if (!path.get(i, f) || !IsReaderMotion(f)) continue;
    TPt3d mid{};
    TPt3d tangent{};
    if (!f.eval(0.5, &mid, &tangent)) continue;
    // The middle decides because an end point is shared with the neighbouring move and may lie
    // just as near to that move's face.
    const int32_t k = NearestStampFace(stamps, mid);
    if (k < 0) continue;
    const FaceStamp& s = stamps.faces[size_t(k)];
    *f.ref() = GeoRef{s.id, kGeoSolid};
    if (stamps.stamping && s.markMoves) f.set_nibble(0, 1, false);
    // f is a local copy, so the new reference and class reach the path only through this put.
    path.put(i, f);
  }
}

void StampRegionMoves(CRgnContainer& set, const FaceStamps& stamps) {
  StampPathMoves(set.path, 0, set.path.count() - 1, stamps);
}
