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
// opposite are a tool's two cutting edges, first running into its nose and second away from it
// (the body lies between -first and second); they know nothing of the contour's run, so each end
// takes the line along either edge, either way, that leads away from it best without standing in
// the tool's way: with the nose at the end, no part of the body may lie on the material side of
// the run-out, and where the nose itself rides on the contour's last stretch the run-out may not
// turn towards the tool (direction 1: the tool on the right of the run, 0: on its left). Either
// would hold the tool off that stretch. When no edge will do, that end runs straight on along its
// tangent. With stopAtAxis a run-out from an end on or above the spindle axis (y 0) stops where it
// reaches the axis, and is not used when it would stop at once or within the contour's extent
// along the axis (a region closed through it would cut across the part).
//
// closing, when given (and the tool is on a side), is the direction in which the caller closes a
// region from the extended ends: a line from each run-out's far end towards the approach side.
// An end is then never run out along a vector from whose far end that line would come back past
// the end on the material side of the path (a run-out nearly along the closing axis, leaning the
// slightest bit under the path, would close the region round the material instead of the tool's
// side), nor straight on where that line would come back over the run-out and the path. When
// that refuses a run-out that would otherwise do and no other does, the end runs off to the
// tool's side instead: along a tool's edges by two lines, straight on by kPathEndExtension and
// from there as far again off the path to the tool's side, so that a tool riding the last stretch
// still reaches its end; otherwise, or when those do not fit, by one line straight off the path
// to the tool's side. An end keeps its end when that is refused too.
//
// The extensions are LINEs with move class 1, boundary features that close a region but are never
// cut along. tool (the tool's reference direction, or null) is the caller's context. A path
// without motion is copied unchanged.
void ExtendPathEnds(const TPt3d& first, const TPt3d& second, const TPt3d* tool, int32_t direction,
                    CPath& input, CPath& output, bool stopAtAxis = false,
                    const TPt3d* closing = nullptr);
