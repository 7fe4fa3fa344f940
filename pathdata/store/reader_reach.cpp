/*
 * Takes the furthest reach of each feature along a direction and keeps the greatest.
 */
#include "pathdata/store/reader_reach.h"

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/path_reader.h"

double ReaderMaxProjection(CLoopReader& reader, const TPt3d& origin, const TPt3d& direction) {
  const TPlane plane{origin, direction};
  double best = -3.4e38;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    double d;
    // d starts without a value, so max_along is tested before the comparison.
    if (f.max_along(plane, d, nullptr) && d > best) best = d;
  }
  return best;
}
