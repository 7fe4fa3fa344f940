#pragma once
// The distance of a point from a straight segment, as the chord tests of the surface walks ask it.
#include "platform/vecmat.h"

// The squared 3-D distance from p to the nearest point of the segment a-b; from a when the
// segment is no longer than the part tolerance (xAccuracy) in every coordinate.
double SquaredDistanceToSegment(const TPt3d& p, const TPt3d& a, const TPt3d& b);
