/*
 * Filters elements on their way into a path by comparing their ends in x and y only; z plays no
 * part, so a straight move along z counts as one whose ends meet.
 */
#include "pathdata/xform/motion_clean.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

void AppendMotionClean(const CFeature& f, CPath& path) {
  if (!IsPathMotionType(f.type)) return;
  const TPt3d s = f.start(), e = f.end();
  const double dx = std::fabs(e.x - s.x), dy = std::fabs(e.y - s.y);
  const bool arc = f.type == kFeatCircle || f.type == kFeatArcThread;
  if (dx <= xAccuracy && dy <= xAccuracy) {
    const double tight = 2e-4 * xAccuracy;
    if (dx <= tight && dy <= tight) {
      if (arc) path.append(f);
      return;
    }
    if (arc) {
      // The caller's arc is const, so a copy is retyped.
      CFeature g(f);
      g.set_type(f.type == kFeatCircle ? int32_t(kFeatLine) : int32_t(kFeatThread));
      g.set_start(s);
      g.set_end(e);
      path.append(g);
      return;
    }
  }
  path.append(f);
}
