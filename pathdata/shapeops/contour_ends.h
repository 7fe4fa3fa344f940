#pragma once
// Small path operations of the contour writers: turning a direction in plan, extending an open
// contour at its ends and conditioning a contour through its record's reader.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// v's XY part turned counter-clockwise by degrees (z kept). With snap, an axis-parallel vector
// (|x| or |y| at most 5e-5) is returned unchanged and the result is snapped to the axes the same
// way.
TPt3d RotateVectorXY(const TPt3d& v, double degrees, bool snap);

// Writes input into output with its two ends extended along first and second (tool: the tool's
// reference direction, or null); direction is the region's direction flag.
void ExtendPathEnds(const TPt3d& first, const TPt3d& second, const TPt3d* tool, int32_t direction,
                    CPath& input, CPath& output);

// Rewrites path through the record's contour reader when the record asks for it, the direction
// is not 2 and the path has motion elements; otherwise leaves it unchanged.
void ConditionContourPath(const trOpInfo& record, int32_t direction, CPath& path);
