#pragma once
// The step the linear-axis solve takes towards a target: a least-squares move of up to three
// linear axes from their columns (how the measured position moves per unit of each) and the
// residual left at the pose.
#include <cstddef>

// One step of the linear-axis solve: the least-squares move d of the n (at most three) axes for
// the columns J and the residual r, from the normal equations (JᵀJ) d = Jᵀr by elimination with
// partial pivoting. An axis whose pivot ends below 1e-15 is not moved (moves false).
struct LinearAxisStep {
  double by[3] = {};
  bool moves[3] = {};
};
// The step, with the elimination of the last columns asked replayed on r alone while the
// columns stand bit for bit as they were (the solve of each block mostly asks the same columns).
LinearAxisStep NormalEquationStep(const double (&J)[3][3], size_t n, const double (&r)[3]);
