#pragma once
// Point comparisons coordinate by coordinate (a box test, not a distance test).
#include "platform/vecmat.h"

// Each of x, y and z differs by no more than tolerance.
bool PointsEqualWithin(const TPt3d& a, const TPt3d& b, double tolerance);
// The same within the point tolerance in force (xAccuracy, which computations set for their
// run); SamePoint3d gives the same answer.
bool PointsEqualTol(const TPt3d& a, const TPt3d& b);
