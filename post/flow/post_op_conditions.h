#pragma once
// Operation conditions of the neighbour searches, and the lathe mode of an operation: whether
// the post turns it (1), mills it (0) or cannot tell from the operation alone (2).
#include <cstdint>
#include <memory>
#include <string>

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

// Whether a part-clearance move belongs between the working operation and the one before it:
// always without a previous operation, when the working one starts off the part or the previous
// one ends off it, or when the previous one's record has no tool; inside the operation's
// approach (its steps not yet finished) when the program iterator recorded the pair as one with
// a move between; otherwise true.
bool PartClearanceCondition();

// ---- Tool-change conditions and searches ----
// A tool counts for the tool-change searches when it exists in the part's list (status 2) and
// sits in an automatic-tool-change position.
bool ToolCountsForChange(int32_t tool);

// An operation whose counting tool has another identity than the key.
class DiffToolID : public OpCondition {
 public:
  explicit DiffToolID(int32_t key) : key_(key) {}
  bool test(const OpInstID& op) const override;

 protected:
  int32_t key_;
};
// The same, among the tools in the key's position of its turret group.
class DiffIDInPos : public DiffToolID {
 public:
  explicit DiffIDInPos(int32_t key);
  bool test(const OpInstID& op) const override;

 protected:
  int32_t position_;
};
// The same, among the tools in the key's position and turret group.
class DiffIDInPosTG : public DiffIDInPos {
 public:
  explicit DiffIDInPosTG(int32_t key);
  bool test(const OpInstID& op) const override;

 private:
  int32_t turretGroup_;
};
// An operation with a tool whose post record changes the tool.
class NewToolOp final : public OpCondition {
 public:
  bool test(const OpInstID& op) const override;
};

// The run's tool-change grouping ("TOOLGROUP", "POSITION" or anything else), empty at a run's
// start.
std::string& PostToolChangeGrouping();
// The condition the grouping chooses: DiffIDInPosTG, DiffIDInPos or DiffToolID over the key.
std::unique_ptr<OpCondition> MakeToolChangeCondition(int32_t key);
// The tool-change key of a tool: -1 without a tool, its identity in an automatic-tool-change
// position, else its number.
int32_t ToolChangeKey(int32_t tool);
// The first operation after start in its flow whose post record changes the tool; {0, 1} none.
OpInstID GetNextNewToolOp(const OpInstID& start);
// An operation that uses a spindle speed (its "use spindle RPM" switch; every operation of a
// single-flow part).
class HasSpinCtrl final : public OpCondition {
 public:
  bool test(const OpInstID& op) const override;
};
// The first operation after start in its flow that uses a spindle speed; false when none.
bool GetNextOpInFlowWithSpindleControl(const OpInstID& start, OpInstID& out);
// The tool of the next operation the tool-change condition accepts (from the flow's first
// operation when none follows; op itself when none at all), that operation into out.
int16_t NextChangeTool(const OpInstID& op, int32_t key, OpInstID* out = nullptr);
// A flow loads counting tools of more than one identity.
bool FlowUsesSeveralToolIDs(int32_t flow);
