#pragma once
// Operation conditions of the neighbour searches, and the lathe mode of an operation: whether
// the post turns it (1), mills it (0) or cannot tell from the operation alone (2).
#include <cstdint>

#include "post/flow/post_op_order.h"

// An operation whose lathe mode is known (not 2).
class HasDefinedMode final : public OpCondition {
 public:
  bool test(const OpInstID& op) const override;
};

// 1 turning, 0 milling, 2 undetermined: a postable lathe operation that is not a lathe utility
// turns, a mill operation mills; otherwise the operation's integer "LatheMode" value decides
// (-1 or none: 2, 1: 1, anything else: 0).
int32_t LatheMode(const OpInstID& op);
// The next operation of op's flow whose lathe mode is known; else the first such operation of
// the current post flow; else op itself.
OpInstID GetNextOpWithToolModeInFlow(const OpInstID& op);
// The lathe mode an operation has in a walk of its flow, previous being the operation met
// before it ({0, ...} at the flow's start): an undetermined mode is settled from the tool, the
// next operation with a known mode that uses the same tool, or the previous operation's mode.
// The previous tool compared with is the one the operation loop remembers (PostPrevOpMemory).
int32_t OpLatheModeInContext(const OpInstID& op, const OpInstID& previous);

// The post walks the operation as a drilling operation, hole by hole: a standard mill drill, or,
// for a post with stepper-style drills, a five-axis drill operation of a plug-in.
bool IsDrillForPost(int16_t op);
