#pragma once
// What plug-ins and the drilling code read and write of a hole feature: every numbered field of
// a hole and of its segments, the two records, the segment and face lists, and the hole's
// coordinate systems. The store itself is toolpaths/holes/hole_tables.h; this layer fixes how
// the interface numbers and converts it. The C functions are declared in plugins/api/qv_plugin.h.
//
// Points and directions cross the interface in the XY system of the hole's work piece; the
// record keeps them in the hole's own coordinate system.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

struct HoleFeatureRec;
struct HoleSegment;

// The one tolerance for diameters, and the one for depths, lengths and positions.
constexpr double kHoleDiaTolerance = 5e-05;
constexpr double kHoleDepthTolerance = 5e-05;

// Whether a hole import runs: while it does, hole number 0 names the import record.
bool HoleImportRunning();
void SetHoleImportRunning(bool running);

// 1..N, or 0 during an import. A freed slot keeps its number and is still accepted.
bool IsHoleNumberValid(int32_t hole);
// The record of a valid number, else null.
HoleFeatureRec* ApiHoleRec(int32_t hole);
bool IsSegmentNumberValid(const HoleFeatureRec& rec, int32_t segment);

// The length the bottom adds below the last segment: a cone tip of the point angle (end types 1
// and 3, angle strictly between 0 and 180), a ball of half the last end diameter (5), else 0.
double HoleTipDepth(const HoleFeatureRec& rec);
// The bottom point from the top point, the axis and the depth of the segments and the tip; the
// top point itself when there are no segments or the axis is of no length.
void RecalcHoleBottom(HoleFeatureRec& rec);
// Degrees, positive when the segment narrows downwards; 0 for a segment of no length.
double SegmentTaperAngle(const HoleSegment& seg);

// Segment field readers the depth and type code share (the same rules as the D and I getters).
double SegmentPitch(const HoleSegment& seg);  // mm, 0 unless threaded with a pitch above 0
