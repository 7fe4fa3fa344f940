#pragma once
// Loading a position into the point state: a post program names a point of the operation's
// frame (x, y and z, or x and z on a turned operation of an upgraded post), and the machine of
// stepper state 20 is placed there so that the axis words that follow write it. The expression
// that carries the point has no value of its own.
#include <vector>

#include "post/interp/eval_stacks.h"

// Two operands (x, y; z is 0) with the two-coordinate flag, otherwise three (x, y, z). The result is the
// plain number 0; the effect is on state 20, a copy of the source state with the linear axes
// set to the point turned from the operation frame into the frame the Z output is measured in.
class LoadFeatOperator : public PostMathOperator {
 public:
  explicit LoadFeatOperator(bool twoCoordinates) : twoCoordinates_(twoCoordinates) {}
  int NumOperands() const override { return twoCoordinates_ ? 2 : 3; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  bool twoCoordinates_;
};

// Opens the expression of a loaded position on the running frame: a math stack whose result is
// discarded, with the operator waiting for the number records that follow.
void OpenLoadFeatExpression();

void RegisterLoadFeatBuiltins();
