#pragma once
// A fillet arc of a given radius between two toolpath elements (lines and arcs), as the tool
// outlines and the path offsetter round their corners.
#include <cstdint>

#include "pathdata/elements/feature.h"

// The fillet is written into result (an arc element: radius, direction, start on element1, end on
// element2, centre) whenever a candidate exists. True only when each contact lies strictly inside
// its element. Uses the scratch tables.
bool FilletFeatures(const CFeature& element1, const CFeature& element2, double radius,
                    int32_t direction, CFeature& result);
