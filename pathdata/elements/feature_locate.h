#pragma once
// Where a point lies on a toolpath element: 0 inside, 1 outside, 2 at the start, 3 at the end.
// Line-like elements (line, rapid, thread and the two tool-axis straight kinds) are located along
// their segment, arc-like ones (circle, arc thread) on their arc; every other kind is "outside".
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"

bool IsLineLikeFeature(int32_t type);  // 1, 3, 12, 32, 33
bool IsArcLikeFeature(int32_t type);   // 2, 44
trLineGeo FeatureLineGeo(const trFeature& f);

int LocateOnFeature(const trFeature& element, const TPt3d& p, bool onCircleKnown);
// The same with xAccuracy replaced by the tolerance for the call.
int LocateOnFeatureTol(const trFeature& element, const TPt3d& p, double tolerance,
                       bool onCircleKnown);
