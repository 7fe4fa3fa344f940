/*
 * Builds a straight LINE feature from a spline's end position and tangent, running in the spline's
 * own direction at either end; out stays untouched when a check fails.
 */
#include "pathdata/curves/spline_extension.h"

#include "pathdata/elements/feature.h"

bool ExtendSplineFeature(const CFeature& f, bool atStart, uint8_t /*mode*/, CFeature& out) {
  if (f.type != kFeatSpline && f.type != kFeatSplineIJK) return false;
  const double len = f.length();
  TPt3d p, t;
  if (len <= 0 || !f.eval(atStart ? 0.0 : 1.0, &p, &t)) return false;
  const double tl = t.length();
  if (tl <= 0) return false;
  // Tangent rescaled to the spline's length: length 10 and tangent (0, 2, 0) give (0, 10, 0).
  const TPt3d d = t * (len / tl);
  out.clear();
  out.set_type(kFeatLine);
  if (atStart) {
    out.set_start(p - d);
    out.set_end(p);
  } else {
    out.set_start(p);
    out.set_end(p + d);
  }
  return true;
}
