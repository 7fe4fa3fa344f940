/*
 * Searches, collects from or rewrites path elements through a reader, moving it forward as it
 * goes. A search that succeeds leaves the reader on the element found, so the caller must step
 * past it before searching for the next one.
 */
#include "toolpaths/holes/feature_loops.h"

#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

bool IsRapidKind(int32_t type) {
  return type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK;
}

constexpr double kSamePointXY = 1e-10;

}  // namespace

int32_t FindFeatureEndingAt(CLoopReader& reader, double x, double y) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsRapidKind(f.type)) continue;
    const TPt3d e = f.end();
    if (std::fabs(e.x - x) < kSamePointXY && std::fabs(e.y - y) < kSamePointXY)
      return reader.index();
  }
  return -1;
}

int32_t FindFeatureOfType(CLoopReader& reader, int32_t type) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (reader.current(f).type == type) return reader.index();
  }
  return -1;
}

void CollectStartPoints(CLoopReader& reader, std::vector<TPt3d>& points) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) points.push_back(reader.current(f).start());
}

void RewriteFeaturesOfType(CPathReader& reader, int32_t type, FeatureRewriteFn callback,
                           void* user, int32_t parameter) {
  CFeature f;
  CPath* path = reader.path();
  for (; !reader.at_end(); reader.next()) {
    // The callback changes the local copy f, so the change reaches the path only through put. When
    // the reader has no path the callback still runs, but its result is dropped.
    if (reader.current(f).type != type) continue;
    callback(f, user, parameter);
    if (path) path->put(reader.index(), f);
  }
}
