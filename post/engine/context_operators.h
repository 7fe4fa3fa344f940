#pragma once
// Expression operators whose result depends on the posting context: a number rounded to a named
// format, scaled between unit systems, looked up in a speed table of the definition, tied to an
// axis of the interpolation set for tracking, mapped to a synchronisation number, or a direction
// turned between two frames of the post's machine tree. Each takes one operand (the node vector
// three) and gives a plain number unless its comment says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "post/engine/post_format.h"
#include "post/interp/eval_stacks.h"

// A format by name: the format of the post axis of that name, else the definition's label format
// of that name (compared upper-cased) for the current units, else the name compiled as a format
// text (which raises the compiler's error for a text that is none).
Korvanex::PostEngine::FormatPtr ResolveNamedFormat(const std::string& name);

class RoundOperator : public PostMathOperator {
 public:
  explicit RoundOperator(std::string formatName) : formatName_(std::move(formatName)) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  std::string formatName_;
};

// Kind 0: a value in output units into part units; kind 1: into the units of the working
// operation's tool (1 when the operation has no toolpath); any other kind unchanged. Raises
// "Scale function can not work if the post does not define output units" for a definition
// that does not allow mixed units.
class ScaleOperator : public PostMathOperator {
 public:
  explicit ScaleOperator(int32_t kind) : kind_(kind) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  int32_t kind_;
};

// Speed tables of the definition: the first entry's speed, as a 16-bit number, counts the items
// that follow it; never more are read than the table holds. Index true answers the 1-based item
// number, false the item's code read as a number (its leading number, 0 for none).
//
// The item nearest the value truncated (the first of equals), within 32,766; the last item when
// none lies that near; 0 for a table without items.
class TableOperator : public PostMathOperator {
 public:
  TableOperator(bool index, int32_t table) : index_(index), table_(table) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  bool index_;
  int32_t table_;
};

// The first range whose limit lies above the value; the last range for a value not below any
// limit; 0 for a table without items.
class GearRangeOperator : public PostMathOperator {
 public:
  GearRangeOperator(bool index, int32_t table) : index_(index), table_(table) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  bool index_;
  int32_t table_;
};

// Kind 1 names linear slot 0, 1 or 2 of the interpolation set, kind 2 rotary slot 0, 1 or 2. A
// value of another axis (or of none) is taken as already in output terms of the slot's axis;
// with the slot empty the operand's number is the result. Otherwise the value is put into
// output form, rounded once to its axis's format and queued as the axis's tracked position; the
// result is the value as it would be written (incremental in incremental mode), with its axis.
class TrackingOperator : public PostMathOperator {
 public:
  TrackingOperator(int32_t kind, int32_t slot) : kind_(kind), slot_(slot) {}
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  int32_t kind_;
  int32_t slot_;
};

// For the working operation, with n the value rounded down: 0 the number of its sync point of
// kind 4 (of kind 7 when that has none), -1 of kind 1 (else 8), n above 0 the n-th sync point of
// kind 7; 0 below -1.
class SyncIndexOperator : public PostMathOperator {
 public:
  int NumOperands() const override { return 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;
};

// The direction (x, y, z) of the second node's frame turned into the first node's frame (the
// rotation only), at the axis values of the current stepper state; its component 0, 1 or 2.
// Raises "Machine tree node not found: " and the name for a name the tree does not know.
class NodeVectorOperator : public PostMathOperator {
 public:
  NodeVectorOperator(std::string first, std::string second, int32_t component)
      : first_(std::move(first)), second_(std::move(second)), component_(component) {}
  int NumOperands() const override { return 3; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  std::string first_;
  std::string second_;
  int32_t component_;
};

// The translation of the second node's frame in the first node's frame at the current stepper
// state's axis values, component 0, 1 or 2, in output units (the node vector's error for an
// unknown name).
double NodeDistance(const std::string& first, const std::string& second, int32_t component);

// The lookups note a table they cannot answer from once per run; a run's set-up forgets them.
void ClearContextOperatorNotices();
