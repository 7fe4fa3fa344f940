#pragma once
// A hole's type from its segments, its validation (with the missing thread pitches from the
// thread tables), the comparison of two holes, the depth queries of the drilling cycles with
// their reference record, and the reversal of a through hole. The C functions are declared in
// plugins/api/qv_plugin.h.
#include <cstdint>
#include <vector>

#include "plugins/api/qv_plugin.h"

struct HoleFeatureRec;
struct HoleSegment;

// The type rules over a stack of segments, top first: 1 to 9 (9 a hole of no recognised form).
int32_t HoleTypeOfSegments(const std::vector<HoleSegment>& segments);

// A through hole turned round: top and bottom exchanged, the axis negated, the segments rebuilt
// from the bottom (their gaps kept, cones turned), the type worked out again; the bottom point is
// not recomputed.
void ReverseHoleRecord(HoleFeatureRec& rec);

// Hands the depth and level queries to the drilling code (toolpaths/holes/hole_queries.h); once
// at start-up.
void InstallHoleFeatureQueries();
