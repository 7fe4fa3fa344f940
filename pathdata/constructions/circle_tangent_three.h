#pragma once
// Circles through or tangent to three elements, each a point, a line (infinite, fixed by its two
// ends) or a circle (an arc counts as its whole circle): the problem of Apollonius and its
// degenerate cases. The candidates go into a solution block, each circle named by its centre
// point (kind 2, added just before it) as reference 3.
#include <cstdint>
#include <vector>

#include "geometry/solution_block.h"
#include "pathdata/elements/feature.h"

struct TangentCircle {
  double x = 0, y = 0, r = 0;
};

// The block is emptied first. Returns the number of candidates left after candidates within the
// tolerance (centre x, y and radius) of an earlier one are dropped; each gets the z of the first
// element's start. An element of another type gives 0.
int CirclesTangentTo3(const trFeature& e1, const trFeature& e2, const trFeature& e3,
                      SolutionBlock& block, double tolerance);
// The construction's entry: the same with xAccuracy as the tolerance.
int CircleTangentThree(const trFeature& e1, const trFeature& e2, const trFeature& e3,
                       SolutionBlock& block);

// The tip radius of a tool drawn as two flanks: with t = h tan(angle), the flank lines run from
// (-w, h) to (t - w, 0) and from (w, h) to (w - t, 0); the first circle (in the solver's order)
// tangent to both and through the origin whose centre height lies in (0, h] gives the radius.
// 0 done, -1 no circle at all, -2 none of them qualifies (radius untouched).
int32_t qvi_CalcBEMTipRad(double halfWidth, double angleDeg, double height, double* radius);

// a x^2 + b x + c = 0. False when there is no real root (or a and b both vanish).
bool SolveQuadratic(double a, double b, double c, double& x1, double& x2);
void DropDuplicateCandidates(std::vector<TangentCircle>& list, double tolerance);
