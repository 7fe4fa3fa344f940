#pragma once
// The expression operators that keep values across operations: numbered variables, saved and
// recalled by an index the program computes (the global number named by the index's "%d"
// text, so numbered variable 12 and the variable "12" are one entry), and the entries of named
// number maps. Only the operands' values are used; the results are plain numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "post/interp/eval_stacks.h"

// The "%d" text of an index truncated toward zero to 32 bits: NaN counts as 0, values beyond
// the 32-bit range take its nearest limit.
std::string NumberedVariableName(double index);

// Index, value: stores the value; the result is 0.
class SaveVarOperator : public PostMathOperator {
 public:
  int NumOperands() const override { return 2; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;
};

// Index: the stored value, 0 when none.
class RecallVarOperator : public PostMathOperator {
 public:
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;
};

// Key, value: stores the value in the map (created when absent); the result is 0.
class SetMapOperator : public PostMathOperator {
 public:
  explicit SetMapOperator(std::string mapName) : mapName_(std::move(mapName)) {}
  int NumOperands() const override { return 2; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  std::string mapName_;
};

// Key: the map's value for the key; 0 from a map that does not exist, which stays absent.
class GetMapOperator : public PostMathOperator {
 public:
  explicit GetMapOperator(std::string mapName) : mapName_(std::move(mapName)) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  std::string mapName_;
};
