/*
 * Projects the start point along d onto the body's faces, keeps the projections that lie ahead,
 * sorts them by distance and copies out the nearest few.
 */
#include "solids/bi/body_ray.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solids/bi/bi_errors.h"
#include "solids/bi/face_projection.h"

int BiPickBody(CBiId body, int, const CBiPoint& p, const CBiVector& d, int maxhits, double* points, CBiId* ids) {
  const CBiBody b(body);
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!b.is() || len == 0) {
    BiErrorSet(b.is() ? kBiErrBadArgument : kBiErrNoSuchEntity);
    return -1;
  }
  struct Hit {
    double t;
    CBiPoint at;
    CBiId id;
  };
  std::vector<Hit> hits;
  // A face the line misses reports its miss; those are not errors of the cast.
  const int silent = BiErrorSilent(1);
  for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      CBiPoint at;
      if (BiFaceProjVec(f, p, d, &at) != 0) continue;
      // Dividing by len makes this a true distance even when d is not a unit vector: from the
      // origin along (0, 0, 2), a point at (0, 0, 3) gives 6 / 2 = 3.
      const double along = ((at.x - p.x) * d.x + (at.y - p.y) * d.y + (at.z - p.z) * d.z) / len;
      if (along < -1e-9) continue;
      hits.push_back({along, at, f.id()});
    }
  BiErrorSet(0);
  BiErrorSilent(silent);
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& c) { return a.t < c.t; });
  // A negative maxhits counts as 0. The limit applies to what is written; the return value is
  // still the full number of hits.
  const int n = std::min(int(hits.size()), std::max(maxhits, 0));
  for (int i = 0; i < n; ++i) {
    if (points) {
      points[3 * i] = hits[size_t(i)].at.x;
      points[3 * i + 1] = hits[size_t(i)].at.y;
      points[3 * i + 2] = hits[size_t(i)].at.z;
    }
    if (ids) ids[i] = hits[size_t(i)].id;
  }
  return int(hits.size());
}
