#include "post/flow/post_inter_op_steps.h"

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/step_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"

namespace {

bool IncludesOffPartSteps() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def && def->formInfo.includeOffPartInterOpSteps;
}

OpInstID Inst(const PostOpInstance& p) { return OpInstID{p.op, p.inst}; }

// The walk over [from, to]; an old-style post without a step there stands at pointState as the
// current point of a point loop, with the link flag set on it.
void WalkRange(const FlowPos& from, const FlowPos& to, int32_t pointState, bool (*markLink)(int32_t)) {
  if (!GoToPosEvent(from, to) && !NewStyleLoops()) {
    InPointLoop = true;
    SetSubStepCurrent(pointState);
    markLink(20);
    return;
  }
  StartIteratorFeatureSteps({});
}

}  // namespace

bool NewStyleLoops() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return !def || def->formInfo.allowCustomFeats || !def->formInfo.legacyLooperPost;
}

void StartApproachSteps() {
  PrepareToolpathIterator(Inst(CurGlobalOp()));
  FlowPos from;
  if (IncludesOffPartSteps()) {
    from = IsFirstOpInFlow() ? EnteringApproachStartPos() : EnteringOpChangePos();
  } else {
    // After a tool or work piece change the machine's own moves stand between the operations:
    // the walk starts where the approach does.
    from = IsToolChangeOp() || IsWorkpieceChangeOp() ? EnteringApproachStartPos() : LeavingRetractEndPos();
  }
  WalkRange(from, EnteringApproachEndPos(), 27, &MarkStepStateFlagA);
}

void StartRetractSteps() {
  PrepareToolpathIterator(Inst(PrevGlobalOp()));
  const FlowPos from = MakeOpPos(PostLeavingOp(), 1);
  const FlowPos to = IncludesOffPartSteps() && !PostOpDone ? EnteringOpChangePos() : LeavingRetractEndPos();
  WalkRange(from, to, 10, &MarkStepStateFlagB);
}

bool NextInterOpStep() { return NextFeatureStep({}); }
