#include "post/flow/post_step_loops.h"

#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_inter_op_steps.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"

namespace {

FlowPos gSavedLimit;
bool gWalkOpen = false;
bool gWalkEmpty = true;
// Where the running step loop's walk ends (its operation's retract end, or the end of its
// toolpath): the step there and those after it belong to the next loop.
FlowPos gWalkTo;

bool Recorded(bool (*lookup)(const OpInstID&, FlowPos&), const OpInstID& op, FlowPos& out) {
  return op.op > 0 && lookup(op, out) && out.FlowNum > 0;
}

// Where the moves into an operation start: the previous operation's retract end, else the
// operation's own approach start (ownApproach then set).
bool EntryStart(const OpInstID& prev, const OpInstID& cur, FlowPos& out, bool* ownApproach = nullptr) {
  if (Recorded(&ProgItrOpRetractEnd, prev, out)) return true;
  const bool own = Recorded(&ProgItrOpApproachStart, cur, out);
  if (ownApproach) *ownApproach = own;
  return own;
}

// The walk's first pass made to stand at the start of its first move, as a rapid to that point.
// When the walk's first step is that move itself, it follows as the second pass (kept here).
bool gStandPass = false;
AxisStateRecord gFirstMove;

void StandAtFirstMoveStart() {
  const bool firstIsMove = IsPathMotionType(GetStepState(17).feat.feature.type);
  const int32_t moveState = firstIsMove ? 17 : 18;
  if (!IsStepStateFilled(moveState)) return;
  const CFeature first = GetStepState(moveState).feat.feature;
  if (!IsPathMotionType(first.type)) return;
  if (firstIsMove) {
    gFirstMove = GetStepState(17);
    gStandPass = true;
  } else {
    CopyStepState(18, 17);
  }
  CFeature to;
  to.set_type(kFeatRapid);
  to.set_start(first.start());
  to.set_end(first.start());
  BuildStepStateFromFeature(to, 17, false);
}

}  // namespace

StepWalkRange StepWalkRangeFor(StepWalkKind kind, const OpInstID& prev, const OpInstID& cur) {
  StepWalkRange r;
  if (cur.op <= 0) return r;
  switch (kind) {
    case StepWalkKind::FromPrevOp:
      r.to = MakeOpPos(cur, 0);
      r.empty = !EntryStart(prev, cur, r.from, &r.fromOwnApproach);
      break;
    case StepWalkKind::ToNextOp:
      r.from = MakeOpPos(cur, 1);
      r.empty = !Recorded(&ProgItrOpRetractEnd, cur, r.to);
      break;
    case StepWalkKind::WithLink:
      if (!EntryStart(prev, cur, r.from, &r.fromOwnApproach)) r.from = MakeOpPos(cur, 0);
      if (!Recorded(&ProgItrOpRetractEnd, cur, r.to)) r.to = MakeOpPos(cur, 1);
      r.empty = false;
      break;
  }
  if (!r.empty && !FlowPosBefore(r.from, r.to)) r.empty = true;
  return r;
}

bool StartStepWalk(const StepWalkRange& range) {
  if (!gWalkOpen) gSavedLimit = GetPostLimit();
  gStandPass = false;
  gWalkOpen = true;
  gWalkTo = range.to;
  gWalkEmpty = range.empty || !GoToPosEvent(range.from, range.to);
  if (gWalkEmpty) {
    // Nothing to walk: the single pass stands where the post already is, on a step that is no
    // move, so it writes nothing.
    BeginFeatureStates();
    CopyStepState(16, 17);
    SetStepStateFeatureType(17, kFeatMarker);
    ResetStepState(18);
    return false;
  }
  StartIteratorFeatureSteps({});
  if (range.fromOwnApproach) StandAtFirstMoveStart();
  return true;
}

bool NextStepWalk() {
  if (gStandPass) {
    // From the start of the first move to the move itself; the iterator already stands after it.
    gStandPass = false;
    FlushPendingOutputs();
    CopyStepState(17, 16);
    SetStepState(17, gFirstMove);
    return true;
  }
  if (gWalkEmpty) return false;
  // With step loops the iterator runs on to the flow's end: the walk stops at its range's end.
  if (IsStepStateFilled(18) && !FlowPosBefore(StepStatePosition(18), gWalkTo)) return false;
  return NextInterOpStep();
}

void EndStepWalk() {
  gStandPass = false;
  if (gWalkOpen) RestorePostLimit(gSavedLimit);
  gWalkOpen = false;
  gWalkEmpty = true;
}

bool PostHandlesLinks() { return NewStyleLoops(); }

bool StepWalkNeedsLinkPass(StepWalkKind kind, const OpInstID& prev, const OpInstID& cur) {
  if (cur.op <= 0 || PostHandlesLinks()) return false;
  FlowPos at;
  if (kind == StepWalkKind::ToNextOp) return !Recorded(&ProgItrOpRetractEnd, cur, at);
  return !EntryStart(prev, cur, at);
}

void StartLinkPass(StepWalkKind kind) {
  const int32_t end = kind == StepWalkKind::FromPrevOp ? 10 : kind == StepWalkKind::ToNextOp ? 27 : 16;
  CopyStepState(IsStepStateFilled(end) ? end : 28, 20);
  InPointLoop = true;
}

bool EndLinkPass() {
  const bool was = InPointLoop;
  InPointLoop = false;
  return was;
}
