#pragma once
// Toolpath elements back into part geometry of the current workgroup: one element at a time
// (FeatureToGeo, for toolpath readers and machining engines showing what they make), the
// toolpaths of the selected complete operations (ToolpathToGeometry), the end points of their
// moves (ToolpathToPoints) and smooth curves through runs of short line moves
// (ToolpathToSplines).
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;

// The element's geometry (a point; a line or arc between two new connected point entities; a
// full circle alone; a curve), marked by its move class and drawn. Nothing for an element that
// is no motion or cannot be made a spline.
void FeatureToGeo(const CFeature& f);
// A line element with the move class in attribute field 0, through FeatureToGeo.
void SegmentToGeo(const TPt3d& start, const TPt3d& end, int32_t moveClass);
void SegmentToGeoXYZ(double sx, double sy, double sz, double ex, double ey, double ez, int32_t moveClass);

// One undo step (kind 17, none when no operation qualifies); every selected complete
// operation's toolpath read as geometry in the operation's first coordinate system (a
// temporary machine CS replaced by the part's own like it, made when there is none).
void ToolpathToGeometry();
// One undo step (kind 10); the points of the moves of every selected complete operation.
void ToolpathToPoints();
// Curves through runs of line moves of every selected complete operation with more than two
// elements; mode: the interpolation method, turnLimit in degrees, step the resampling length.
void ToolpathToSplines(int32_t mode, double turnLimit, double step);

// ---- the pieces, for the commands above ----
// The points of one path's moves, as point entities in CS cs.
void AddPathMovePoints(CPath& path, int16_t cs);
// The curves of one path for a tool of radius r.
void FitPathSplines(CPath& path, double r, int32_t mode, double cosLimit, double step);
// The polyline resampled at equal lengths near step: c = trunc(total / step) steps; the first
// and the last input point kept. A run shorter than one step (c = 0) gives its last point only.
std::vector<TPt3d> ResamplePolyline(const std::vector<TPt3d>& points, double step);

// Hands FeatureToGeo to the path layer (SetFeatureGeometrySink) at start-up.
void InstallToolpathGeometry();
