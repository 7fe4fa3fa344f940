#pragma once
// What the path writer needs of the segmenting readers, which are not built yet. It answers
// "not done" so that the writer keeps the element as it is.
#include <vector>

#include "pathdata/elements/feature.h"

// The straight segments of a spline, 3-D arc or spiral within the tolerance, as the three- and
// five-axis segmenting readers give them. False, out empty, until those readers exist.
bool SegmentFeatureForWriter(const CFeature& element, double tolerance, std::vector<CFeature>& out);
