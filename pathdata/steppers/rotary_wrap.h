#pragma once
// Wrapped geometry: geometry for a rotary operation is drawn flat in a coordinate system a whose
// third axis points radially away from the work piece's rotary axis. Along that third axis the
// flat coordinate is the depth (distance from the rotary axis); across it, in the plane normal to
// the rotary axis, it is arc length around the axis. These functions map between the flat form
// and the real position on the work piece.
//
// Everything is worked in b, the coordinate system of the rotary axis of a's work piece (its
// third axis is the rotary axis); v is the third axis of a expressed in b. A radius argument
// counts only when it is given and larger than the unit tolerance in absolute value; otherwise
// the point's own depth stands in for it. Angles are degrees unless said otherwise.
#include <cstdint>

#include "platform/vecmat.h"

// While non-zero, IsWrapActive answers false.
void SetWrapSuppressed(int32_t on);
int32_t WrapSuppressed();
bool HasWrapRadius(const double* radius);
// Whether wrapped display and picking apply to CS a.
bool IsWrapActive(int16_t a);
// Puts the flat point p (in a) on the cylinder: the across coordinate over the radius is the
// turn; the depth stays the distance from the axis. normal (when given) gets the outward normal
// in a. Returns p.
TPt3d& WrapPoint(TPt3d& p, int16_t a, const double* radius, TPt3d* normal);
// The rotary angle of the flat point p (in a); false (angle 0) when the depth or radius is below
// 0.02 x the unit tolerance.
bool WrapAngle(const TPt3d& p, int16_t a, const double* radius, double& angle);
// The inverse of WrapPoint; reference (when given) picks the turn: the angle is brought within
// 180 degrees of it.
TPt3d& UnwrapPoint(TPt3d& p, int16_t a, const double* radius, const double* reference);
// Across coordinate from arc length to degrees and back (depth not 0).
TPt3d& ArcToDegreesAcross(TPt3d& p, int16_t a);
TPt3d& DegreesToArcAcross(TPt3d& p, int16_t a);
// The same for the current CS when wrapping is active there.
TPt3d& WrapDisplayPoint(TPt3d& p);
TPt3d& UnwrapDisplayPoint(TPt3d& p);
// Distance of p (in a) from the rotary axis along v.
double WrapDepth(const TPt3d& p, int16_t a);
// The third axes of a and b point opposite ways.
bool CSZAxesOpposite(int16_t a, int16_t b);
// The angle unchanged when within 180 degrees of the reference (plus a small tolerance), else
// moved by the nearest whole number of turns.
double NormalizeAngleToRef(double reference, double angle);
