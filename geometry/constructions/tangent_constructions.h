#pragma once
// Circles and lines tangent to given lines and circles, written as candidates into a solution
// block: a candidate circle refers to its centre point (reference 3) and its contact points
// (references 1 and 2), a candidate line to the contact points at its ends. Point references are
// 0-based positions in the block's point array. Every routine empties the block first and returns
// the number of candidates, or a negative code for degenerate input; none of them alerts.
//
// Only the lines of segments matter, and only the centre, radius and direction of arcs: the
// candidates touch the whole circle. A circle of radius below 0.0001 counts as a point.
// Mode 0 asks for every candidate; modes 1 and 2 for the ones that suit the directions.
#include <cstdint>

#include "geometry/georef.h"
#include "geometry/plane_geom.h"

inline constexpr double kTangentPointRadius = 0.0001;  // a circle below this is a point

int TangentCirclesLineLine(const trLineGeo& line1, const trLineGeo& line2, double radius,
                           int32_t direction, int mode, SolutionBlock& block);
int TangentCirclesLineCircle(const trLineGeo& line, const trCircleGeo& arc, double radius,
                             int32_t direction, int mode, SolutionBlock& block);
int TangentCirclesCircleCircle(const trCircleGeo& arc1, const trCircleGeo& arc2, double radius,
                               int32_t direction, int mode, SolutionBlock& block);
// The inscribed and escribed circles of three lines (up to 4).
int TangentCirclesThreeLines(const trLineGeo& line1, const trLineGeo& line2,
                             const trLineGeo& line3, SolutionBlock& block);
int TangentLinesCircleCircle(const trCircleGeo& arc1, const trCircleGeo& arc2, int mode,
                             SolutionBlock& block);
// Lines of direction angleDeg touching the circle; each runs 5 inches from its contact point.
int TangentLinesAtAngle(const trCircleGeo& circle, double angleDeg, int mode, SolutionBlock& block);
// The two lines parallel to the segment at the distance, left side first: 2, or 0 for a segment
// without plan length.
int OffsetLinesOfSegment(const trLineGeo& segment, double distance, SolutionBlock& block);
// The unnormalised left normal (start.y - end.y, end.x - start.x); false when the segment's plan
// length is below the tolerance.
bool SegmentNormal(const trLineGeo& segment, double& nx, double& ny, double tolerance);

// The shape spreadsheet's fillet of two of its lines: one circle in the block, its contact points
// and centre at point positions 1, 2 and 0 (not counted). False for parallel lines.
bool FilletLines(const GeoRef& lineRef1, const GeoRef& lineRef2, double radius, int32_t direction,
                 SolutionBlock& block);

// A candidate circle: its centre point (kind 2) and then the circle naming it as reference 3, with
// the centre's z and references 1, 2, 4 to 6 none. Returns the circle's position, or -1 (nothing
// written) when the block has no room for both.
int AddCandidateCircle(SolutionBlock& block, const TPt3d& centre, double radius, int32_t direction);

// ---- Reading and writing candidate records of a block ----
struct trLine;
struct trCircle;
struct trPoint;
bool GetSolutionLineRec(const SolutionBlock& block, int index, trLine& out);
bool PutSolutionLineRec(SolutionBlock& block, int index, const trLine& rec);
bool GetSolutionCircleRec(const SolutionBlock& block, int index, trCircle& out);
bool PutSolutionCircleRec(SolutionBlock& block, int index, const trCircle& rec);
bool GetSolutionPointRec(const SolutionBlock& block, int index, trPoint& out);
bool PutSolutionPointRec(SolutionBlock& block, int index, const trPoint& rec);
