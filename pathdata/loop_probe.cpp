#include "pathdata/loop_probe.h"

#include <cmath>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/path_reader.h"

bool ProbeStartInside(LoopCursor& cursor, FeaturePair& pair) {
  const TPt3d start = pair.probe.start();
  TPt3d dir = pair.probe.end() - start;
  if (IsCircleKind(pair.probe.type) && SamePoint3d(pair.probe.start(), pair.probe.end())) {
    const FeatCircle& c = pair.probe.u.std_feat.feat_type.acircle;
    dir = TPt3d{c.centre[0], c.centre[1], c.centre[2]} - start;
  }
  std::unique_ptr<CLoopReader> clone(cursor.loop->clone());
  CBox3d box;
  LoopPlanBox(*clone, box);
  box.AddPoint(start);
  // Long enough to leave the loop's box from anywhere in it.
  const double length =
      box.IsEmpty() ? 1.0 : 2.0 * std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) + 1.0;
  dir.z = 0;
  dir.normalize(length, 1e-15);  // no direction: along +x
  FeaturePair ray;
  ray.record_overlap_start = ray.record_overlap_end = 1;
  ray.set_line_probe(start, {start.x + dir.x, start.y + dir.y, start.z});
  CollectLoopIntersections(*clone, nullptr, ray);
  const size_t n = ray.hits.size();
  size_t leading = 0;
  while (leading < n && ray.hits[leading].probe_place == 2) ++leading;
  return ((n % 2) == 1) ^ (pair.callback_flag == 0) ^ ((leading % 2) == 1);
}
