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

// a x^2 + b x + c = 0. False when there is no real root (or a and b both vanish).
bool SolveQuadratic(double a, double b, double c, double& x1, double& x2);
void DropDuplicateCandidates(std::vector<TangentCircle>& list, double tolerance);
