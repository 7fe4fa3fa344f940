#pragma once
// Polar angles along toolpath elements. In polar interpolation a rotary axis turns the work
// about the origin of a frame so that every point of the element comes onto the frame's X axis.
// The polar angle of a point is minus the angle of its XY vector in degrees: the turn that brings
// the point onto +X. Where the element passes through the axis the position gives no angle and
// the element's tangent stands in for it.
//
// The frame (a matrix) places the element: its coordinates are taken through the matrix, and
// the rotary axis is the frame's Z axis through its origin.
#include <utility>
#include <vector>

#include "platform/vecmat.h"

class CFeature;

// XY distance from the axis to the element: the line's distance for lines and rapids, the
// distance of the circle's rim for circles, else that of the element's point nearest the axis
// (3.4e38 when it cannot be evaluated).
double FeatureAxisDistance(const CFeature& f);
// Whether the element, placed by m and flattened to z = 0, passes through the axis at a
// parameter inside [ta, tb] (either order) shrunk at both ends by 0.02 x tolerance over its
// length. Lines, rapids and (with a planar m) circles only.
bool FindAxisCrossing(const CFeature& f, double ta, double tb, const trMatrix& m, double& t);
// The polar angle of a point; false when it lies on the axis.
bool PositionPolarAngle(const TPt3d& p, double& angle);
// The polar angle of the element at t; from the tangent (reversed unless forward) on the axis.
bool PolarAngleAt(const CFeature& f, double t, const trMatrix& m, bool forward, double& angle);
// PolarAngleAt (the reference when it fails), plus 180 when plus180, within 180 degrees of the
// reference.
double PolarAngleNear(const CFeature& f, double t, const trMatrix& m, bool forward, bool plus180, double reference);
// t0, t1 and, for curved and spatial kinds, the parameters between where the placed element
// crosses x = 0 or y = 0; in the direction from t0 to t1, without near repeats.
void AxisCrossingParams(const CFeature& f, double t0, double t1, const trMatrix& m, std::vector<double>& out);
// (t0, reference) and then, for every further breakpoint, the angle continued from the one before.
void PolarAngleProfile(const CFeature& f, double t0, double t1, const trMatrix& m, bool plus180, double reference,
                       std::vector<std::pair<double, double>>& out);
double PolarAngleAtEnd(const CFeature& f, double t0, double t1, const trMatrix& m, bool plus180, double reference);
// The element through m (the path transform of the element record).
void TransformFeature(CFeature& f, const trMatrix& m);

// Interval helpers of the same family.
bool InClosedInterval(double v, double a, double b);
// Orders a and b and moves both inwards by margin; returns the new lower end.
double ShrinkInterval(double& a, double& b, double margin);
bool IsGreater(double a, double b);
double Cross2d(const TPt3d& a, const TPt3d& b);
