#pragma once
// The contour passes of the boundary shapes of one level of a 2-D contour: one pass record per
// shape (material-only shapes make none), a closed walk round the shape from a start where the
// leads fit, with the approach, cutter compensation on and off, lead-in and lead-out moves, spring
// passes and an overlap. Shapes whose depths are cut by wall passes get those instead.
#include <cstdint>

#include "toolpaths/pocket/pass_records.h"

class CFeature;
class trPockShapes;
struct trOpInfo;

// setting: the cut-direction setting (the side of the leads). When the wall passes cut the depths
// of a vertical-wall contour, W's depth count is set to 1 and its overlap and spring passes to 0.
void BuildContourPasses(trPockShapes& set, trOpInfo& W, int32_t tool, trPassList& passes, int32_t setting);

// The joint between a's end and b's start: 2 when their tangents agree within the sine limit, 0
// for a turn towards the cutting side (left for direction flag 0), 1 for a turn away from it.
int32_t FeatureJoinKind(const CFeature& a, const CFeature& b, int32_t direction_flag, double sine_limit);
