#include "post/run/post_debug_readers.h"

#include "post/flow/post_op_cursor.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"

namespace {

constexpr int32_t kMoveStartState = 16;

int32_t RotaryIndex(int32_t index) { return index < 0 ? OpSpindleAxis(GetPostCurOp()) : index; }
bool InSlots(int32_t index) { return index >= 0 && index <= 2; }

}  // namespace

double DebugLinearAxisValue(int32_t index) {
  return InSlots(index) ? LinearValueAtIfPresent(index, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisValue(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryValueAtIfPresent(i, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisReading(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryCurrentValue(i, CurrentStepState()).value : 0.0;
}
