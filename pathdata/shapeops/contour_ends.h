#pragma once
// Small path operations of the contour writers: turning a direction in plan and extending an
// open contour at its ends.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;

// v's XY part turned counter-clockwise by degrees (z kept). With snap, an axis-parallel vector
// (|x| or |y| at most 5e-5) is returned unchanged and the result is snapped to the axes the same
// way.
TPt3d RotateVectorXY(const TPt3d& v, double degrees, bool snap);

// How far ExtendPathEnds runs an end out: far beyond any stock, so that a region closed through
// the extended ends never closes across the material.
inline constexpr double kPathEndExtension = 10000.0;

// Writes input into output with its two ends run out by kPathEndExtension: the start along first
// (the extension ends at the old start), the end along second. An end is extended only along a
// vector that leads away from the path there (a positive component along the end's outward
// tangent), so an extension never doubles back over the contour. Two vectors that are not
// opposite (the two cutting edges of a tool, which know nothing of the contour's run) are
// shared out by the ends instead: each end takes the one that leads away from it best. The
// extensions are LINEs with move class 1, boundary features that close a region but are never
// cut along. tool (the tool's reference direction, or null) is the caller's context; the vectors
// come already oriented for it. direction is the tool's side of the path (0 its left, 1 its
// right, 2 on it). A path without motion is copied unchanged.
//
// closing, when given (and the tool is on a side), is the direction in which the caller closes a
// region from the extended ends: a line from each run-out's far end towards the approach side.
// An end is then never run out along a vector from whose far end that line would come back past
// the end on the material side of the path (a run-out nearly along the closing axis, leaning the
// slightest bit under the path, would close the region round the material instead of the tool's
// side). Such an end takes instead the candidate that turns towards the tool's side, even when it
// leans back over the path, or keeps its end when none does.
void ExtendPathEnds(const TPt3d& first, const TPt3d& second, const TPt3d* tool, int32_t direction,
                    CPath& input, CPath& output, const TPt3d* closing = nullptr);
