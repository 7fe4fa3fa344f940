#pragma once
// What the path writer needs of the element geometry classes and the segmenting readers, which
// are not built yet. Each answers "not done" so that the writer keeps the element as it is.
#include <vector>

#include "pathdata/feature.h"

// Joins next onto pending as one spline (both turned into splines, next's appended to
// pending's, pending taking the joined spline). False, pending unchanged, until the spline
// element form exists.
bool JoinFeaturesAsSpline(CFeature& pending, const CFeature& next);

// The straight segments of a spline, 3-D arc or spiral within the tolerance, as the three- and
// five-axis segmenting readers give them. False, out empty, until those readers exist.
bool SegmentFeatureForWriter(const CFeature& element, double tolerance, std::vector<CFeature>& out);
