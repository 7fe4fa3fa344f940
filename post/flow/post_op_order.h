#pragma once
// The order in which the post meets the operation instances of each flow (its flow iterator's
// order, not the operation table's), and the neighbour searches over it.
#include <vector>

#include "pathdata/steppers/mach_tree.h"

// A filter on operation instances.
class OpCondition {
 public:
  virtual ~OpCondition() = default;
  virtual bool test(const OpInstID& op) const = 0;
};

// The flow's instances in posting order (flow from 1), built on first use.
const std::vector<OpInstID>& GetFlowOpList(int32_t flow);
// Empties every flow's list (the next query builds it again).
void ClearFlowOpLists();
// 0-based place of the instance in the current post flow; post error "Op not found".
int32_t PostOpIndex(const OpInstID& inst);
// The first instance after start in start's flow that cond accepts; a start of operation 0
// searches the current post flow from its first instance on (that one included).
bool GetNextOpInFlow(const OpInstID& start, OpInstID& out, const OpCondition& cond);
// The nearest instance before start in its flow that cond accepts.
bool GetPrevOpInFlow(const OpInstID& start, OpInstID& out, const OpCondition& cond);

// The next instance of start's flow with a toolpath and another tool than start's. The class of
// the same name holds its condition (a class and a function may share a name; `::` finds the
// class).
struct GetNextPostOpDiffTool {
  // An operation with a toolpath and a post record whose tool differs from the held one.
  class DiffTool final : public OpCondition {
   public:
    explicit DiffTool(int32_t tool) : tool_(tool) {}
    bool test(const OpInstID& op) const override;

   private:
    int32_t tool_;
  };
};
bool GetNextPostOpDiffTool(const OpInstID& start, OpInstID& out);

// A condition from a plain function.
class OpTest final : public OpCondition {
 public:
  explicit OpTest(bool (*fn)(const OpInstID&)) : fn_(fn) {}
  bool test(const OpInstID& op) const override { return fn_ && fn_(op); }

 private:
  bool (*fn_)(const OpInstID&);
};
