#include "toolpaths/pocket/link_routing.h"

void RouteLinkLine(trPockShapes&, CFeature&, PathBuffer&) {}

void RouteLinkPoint(const TPt3d& point, int32_t feature, trPockShapes&, double, CPath&, TPt3d& moved,
                    int32_t& moved_feature) {
  moved = point;
  moved_feature = feature;
}

bool AddOverlapMove(const TPt3d& start, int32_t feature, trPockShapes&, double, CPath&, TPt3d& end,
                    int32_t& end_feature) {
  end = start;
  end_feature = feature;
  return false;
}

bool AddSpringPasses(const TPt3d&, int32_t, const trOpInfo&, trPockShapes&, CPath&) { return false; }

void BuildEntryMove(const TPt3d&, const trShape&, int32_t, CPath&) {}
