#pragma once
// Measures of arcs and segments: sweeps, lengths, points along them, parameters of points,
// projections, distances and the normalised line equation. Conventions as in plane_geom.h:
// xAccuracy for coincidence, degrees counter-clockwise, the direction rule of ArcCounterClockwise.
// Parameters along a segment are unclamped: 0 at the start, 1 at the end.
#include "geometry/plane_geom.h"

// ---- Arc measures ----

// Swept angle in degrees in [0, 360), except 360 when start and end coincide (a full circle).
double ArcSweepDeg(const trCircleGeo& arc);
double ArcLength(const trCircleGeo& arc);      // plan length
double ArcPathLength(const trCircleGeo& arc);  // along a helix when the ends differ in z
// The point at fraction t of the sweep; z runs linearly from start to end.
TPt3d ArcPointAt(const trCircleGeo& arc, double t);
// Sweep in radians from start to end about centre in the direction of travel, in [0, 2 pi).
double SweepAngle3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, int32_t direction);
// The point at fraction t of the arc from start to end about centre in the given direction;
// z is the centre's z.
TPt3d ArcPointFrom3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, double t,
                      int32_t direction);
// The same point as ArcPointAt, as the toolpath arc geometry evaluates it.
TPt3d ArcEvalGeom(const trCircleGeo& arc, double t);
// The middle of the sweep (z the mean of the ends); tangent, when given, the plan direction of
// travel there (not normalised).
TPt3d ArcMidPoint(const trCircleGeo& arc, TPt3d* tangent);
double ArcParamOfPoint(const trCircleGeo& arc, const TPt3d& p);  // by length, not clamped
double ArcParamByAngle(const trCircleGeo& arc, const TPt3d& p);  // by angle, not clamped
double ArcZAtPoint(const trCircleGeo& arc, const TPt3d& p, bool helical);
double ArcHeight(const trCircleGeo& arc);  // height of the arc above its chord
bool ArcIsMajor(const trCircleGeo& arc);   // more than half a circle
// Moves p onto the arc's circle (and to the matching height of a helix); tangent, when given,
// receives the unit direction of travel there. Returns p.
TPt3d& ProjectToArc(TPt3d& p, const trCircleGeo& arc, TPt3d* tangent);

// ---- Segment measures ----

double SegmentParam2d(const trLineGeo& segment, const TPt3d& p);
double SegmentParam3d(const trLineGeo& segment, const TPt3d& p);
TPt3d& ProjectToLine2d(TPt3d& p, const trLineGeo& segment);  // z kept
TPt3d& ProjectToLine3d(TPt3d& p, const trLineGeo& segment);
// Foot of the perpendicular from p in plan (out's z not written); the start, z included, for a
// segment shorter than xAccuracy in both x and y.
void PerpendicularFoot(const TPt3d& p, const trLineGeo& segment, TPt3d& out);
double SegmentZAtPoint(const trLineGeo& segment, const TPt3d& p);
TPt3d SegmentPointAt(const trLineGeo& segment, double t);
TPt3d LerpPoints(const TPt3d& a, const TPt3d& b, double t);
TPt3d& MidPoint3d(TPt3d& out, const TPt3d& a, const TPt3d& b);
// The point distance back from end towards start (plan), at the end's z.
TPt3d& PointBackFromEnd(TPt3d& out, const TPt3d& start, const TPt3d& end, double distance);
// a x + b y + c is the signed distance from the line, positive to the left of travel. False for a
// segment without plan length.
bool LineEquation(const trLineGeo& segment, double& a, double& b, double& c);
inline constexpr double kNoLineDistance = 9999999999.0;
double LineEquationValue(const TPt3d& p, const trLineGeo& segment);
// Perpendicular from the line through p: its foot becomes a point record of the block and p
// becomes the far end. 1, or 0 when the segment has no length.
int PerpendicularThroughPoint(const trLineGeo& segment, TPt3d& p, SolutionBlock& block);
bool PointOnSegmentCheck(const trLineGeo& segment, const TPt3d& p);
bool PointOnArcCheck(const trCircleGeo& arc, bool alongArc, const TPt3d& p);

// ---- Distances ----

double DistSqPointLineXY(const TPt3d& p, const TPt3d& a, const TPt3d& b);
double DistPointLineXY(const TPt3d& p, const TPt3d& a, const TPt3d& b);
double DistSqPointLine3d(const TPt3d& p, const TPt3d& a, const TPt3d& b);
double DistPointLine3d(const TPt3d& p, const TPt3d& a, const TPt3d& b);
double DistPointCircle(const TPt3d& p, const trCircleGeo& circle);
// Distance to the nearer point where the line from p through the centre meets the circle.
// Uses the scratch tables and leaves its candidates there.
double DistPointCircleNearest(const TPt3d& p, const trCircleGeo& arc);

// ---- Points at an angle and circles ----

TPt3d& PointOnCircleAt(const TPt3d& centre, double angleDeg, double distance, TPt3d& out);
TPt3d PointOnCircleAt(const TPt3d& centre, double angleDeg, double distance);
bool PointInCircle(const TPt3d& p, const trCircleGeo& circle);  // on the circle counts as in
// Plan circumcircle; false for collinear points.
bool CircleFrom3Points(const TPt3d& p1, TPt3d p2, TPt3d p3, double& cx, double& cy, double& r);
// x and y scaled to the length; (length, 0) with z kept and false when the plan length is at
// most threshold.
bool ScalePlanToLength(TPt3d& v, double length, double threshold);
