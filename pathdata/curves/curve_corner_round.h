#pragma once
// Tangent breaks between the Bezier segments of a spline replaced by small fillet arcs: each
// corner gets an arc of radius 10 x the unit tolerance / turn angle in the corner's own plane,
// converted to segments of the spline's degree, with both neighbours cut back to its tangent
// points. Splines of degree below 3 with a corner come back as degree 3.
#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

// Rounds every corner, then puts the offset fitting's last X axis back to (1, 0, 0).
void SmoothSplineCorners(Geom::Spline& spline);
// Rounds every corner in place; false when the spline had none (or is not in Bezier form).
bool FilletSplineCorners(Geom::Spline& spline);
// The corner point moved to the origin, then the rotation taking normal onto zAxis.
trMatrix CornerPlaneMatrix(const TPt3d& corner, const TPt3d& normal, const TPt3d& zAxis);
// Whether joint j (control point j x degree) is a corner; theta gets the turn in radians.
bool SplineJointIsCorner(const Geom::Spline& spline, int32_t j, double* theta);
