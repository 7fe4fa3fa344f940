#pragma once
// Small plane and point helpers shared by the curve library: line distances, tangent lines,
// quadrants and the duplicate tests of result lists. Comparisons use xAccuracy at call time.
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"

// Squared distance of p from the infinite line through a and b; from a itself when a and b
// coincide within xAccuracy in x, y and z.
double LineDistanceSq(const TPt3d& p, const TPt3d& a, const TPt3d& b);

// Lines (p1, d1) and (p2, d2): true and the point of the second line nearest the first (their
// meeting point when they meet); false when d2 is not longer than 1e-15 or the lines are parallel.
bool TangentLinesMeet(const TPt3d& p1, const TPt3d& d1, const TPt3d& p2, const TPt3d& d2,
                      TPt3d& out);

// origin + length x (cos, sin) of the angle in degrees; z is the origin's. Returns point.
TPt3d& PointAtAngle(TPt3d& point, const TPt3d& origin, double angleDeg, double length);

// 1 to 4 by the signs of p - centre in x and y; on an axis (within xAccuracy) 1, 2, 3 or 4 for
// +x, +y, -x, -y, with *onAxis set.
int QuadrantOf(const TPt3d& p, const TPt3d& centre, bool* onAxis = nullptr);

// True when no entry lies within xAccuracy of p in each of x, y and z.
bool IsNewParamPoint(const TPt3d& p, const std::vector<ParamPoint>& list);
bool IsNewCurveHit(const TPt3d& p, const std::vector<CurveHit>& list);

// Wraps t into [0, 1) on a closed curve (t outside [0, 1] only), else clamps it to the nearer
// end and marks that end (-1 start, +1 end; 0 inside).
double WrapOrClamp(double t, bool closed, int& mark);
