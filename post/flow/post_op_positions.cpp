/*
 * Turns an operation and its repeat indexes into positions of the current flow and moves the main
 * iterator to them. The helpers for the entering and leaving operation read the pair stored by
 * SetPostOpPair, so it has to be set first, as GoToOpStart does. The current section's indexes
 * come from the shared loop state. Other positions are looked up among those the program iterator
 * recorded, and a failed lookup ends in a post error.
 */
#include "post/flow/post_op_positions.h"

#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/run/post_exception.h"

namespace {

SkipToOpEndCounts gSkipCounts;

// PostOpIndex throws when op is not in the current flow, so a position is built only for that
// flow's operations. NextOp {0, 1} stands for no operation.
FlowPos MakePos(const OpInstID& op, int32_t phase, int32_t rotation, int32_t origin, int32_t depth, int32_t index) {
  FlowPos p;
  p.FlowNum = PostCurrentFlow();
  p.CurOp = op;
  p.NextOp = OpInstID{0, 1};
  p.OpCounter = PostOpIndex(op);
  p.RotationIndex = rotation;
  p.OriginIndex = origin;
  p.ZPassIndex = depth;
  p.FeatState = phase;
  p.FeatIndex = index;
  p.StepEnd = 0;
  p.ElapsedTime = 0;
  return p;
}

bool HasOp(const OpInstID& op) { return op.op > 0; }

FlowPos Recorded(bool (*lookup)(const OpInstID&, FlowPos&), const OpInstID& op, const char* message) {
  FlowPos p;
  // A lookup that succeeds but leaves no flow number counts as not found.
  if (!lookup(op, p) || p.FlowNum <= 0) ThrowPostException(message);
  return p;
}

}  // namespace

void SetPostOpPair(const OpInstID& leaving, const OpInstID& entering) {
  PostLeavingOp() = leaving;
  PostEnteringOp() = entering;
}

FlowPos MakeOpPos(const OpInstID& op, int32_t phase, int32_t rotation, int32_t origin, int32_t depth) {
  return MakePos(op, phase, rotation, origin, depth, 0);
}

FlowPos MakeOpPosLast(const OpInstID& op, int32_t phase, int32_t rotation, int32_t origin, int32_t depth) {
  return MakePos(op, phase, rotation, origin, depth, kLastInPhase);
}

FlowPos PhaseEndOf(const FlowPos& pos) {
  FlowPos p = pos;
  p.FeatIndex = kLastInPhase;
  return p;
}

FlowPos EnteringOpStartPos() { return MakeOpPos(PostEnteringOp(), 0); }
FlowPos LeavingOpEndPos() { return MakeOpPos(PostLeavingOp(), 1); }
FlowPos EnteringApproachEndPos() { return MakeOpPosLast(PostEnteringOp(), 3); }

FlowPos EnteringApproachStartPos() {
  return Recorded(&ProgItrOpApproachStart, PostEnteringOp(), "Approach start pos not found");
}
FlowPos LeavingOpChangePos() { return Recorded(&ProgItrOpChangePos, PostLeavingOp(), "Op change pos not found"); }
FlowPos EnteringOpChangePos() { return Recorded(&ProgItrOpChangePos, PostEnteringOp(), "Op change pos not found"); }
FlowPos LeavingRetractEndPos() {
  return Recorded(&ProgItrOpRetractEnd, PostLeavingOp(), "Retract end pos not found");
}

FlowPos OpRangeEndPos() { return HasOp(PostEnteringOp()) ? EnteringOpStartPos() : LeavingRetractEndPos(); }
FlowPos OpStartPos() { return HasOp(PostLeavingOp()) ? LeavingOpEndPos() : EnteringApproachStartPos(); }

FlowPos CurLoopPos() {
  const PostLoopState& s = GetPostLoopState();
  return MakeOpPos(PostEnteringOp(), 0, s.rotationIndex, s.originIndex, s.depthIndex);
}

FlowPos CurLoopApproachPos() {
  const PostLoopState& s = GetPostLoopState();
  // The innermost index above 0 decides: rotation 2, origin 1 and depth 0 give phase 9; all at 0
  // give 3.
  const int32_t phase = s.depthIndex > 0 ? 12 : s.originIndex > 0 ? 9 : s.rotationIndex > 0 ? 6 : 3;
  return MakeOpPos(PostEnteringOp(), phase, s.rotationIndex, s.originIndex, s.depthIndex);
}

// Counts like an odometer, depth fastest and rotation slowest. With 2 depth cuts and 3 origins,
// origin 1 at depth 1 carries over to origin 2 at depth 0, phase 7.
void NextSectionPos(FlowPos& out) {
  out = CurLoopPos();
  const int16_t op = out.CurOp.op;
  out.ZPassIndex += 1;
  out.FeatState = 10;
  if (out.ZPassIndex < OpDepthRepeatCount(op)) return;
  out.ZPassIndex = 0;
  out.OriginIndex += 1;
  out.FeatState = 7;
  if (out.OriginIndex < OpOriginCount(op)) return;
  out.OriginIndex = 0;
  out.RotationIndex += 1;
  out.FeatState = 4;
  if (out.RotationIndex < OpRotationCount(op)) return;
  out.RotationIndex = 0;
  out.FeatState = 1;
}

int32_t PhaseFromOp(const FlowPos& pos) {
  switch (pos.FeatState) {
    case 1: return 1;
    case 3: return 2;
    case 2: return pos.CurOp == PostEnteringOp() ? 2 : 1;
    default: return 3;
  }
}

void SkipToOpEnd(const OpInstID& op) {
  ++gSkipCounts.calls;
  PostProgItr& main = PostMainItrStarted();
  const FlowPos p = MakeOpPos(op, 0);
  // Seeks only forward: for an earlier position SeekTo could fall back to the checkpoint or
  // restart the iterator.
  if (FlowPosBefore(main.CurPos(), p)) main.SeekTo(p);
  // The program iterator has no raw run to a toolpath's end: the post steps through the rest
  // of the toolpath, which leaves the iterator where the fast run would. An iterator already
  // past the operation's end stays where it is.
  const FlowPos end = MakeOpPos(op, 1);
  while (FlowPosBefore(main.CurPos(), end)) {
    ++gSkipCounts.rounds;
    // A failed step leaves the position short of the end, so the loop would not finish without the
    // break.
    if (!main.Next()) {
      ++gSkipCounts.stops;
      break;
    }
  }
}

void GoToOpStart(const OpInstID& leaving, const OpInstID& entering) {
  // The pair comes first because OpStartPos reads it below.
  SetPostOpPair(leaving, entering);
  if (leaving.op != 0) SkipToOpEnd(leaving);
  if (!PostMainItrStarted().SeekTo(OpStartPos())) ThrowPostException("Couldn't find op start");
  // A later SeekTo back to this operation can then resume from the checkpoint instead of
  // restarting the iterator.
  MakePostCheckpoint();
}

// FindEvent tests the current step before it advances, so an event at pos itself is found. On
// false, the change position and the limit stay set.
bool GoToPosEvent(const FlowPos& pos, const FlowPos& limit) {
  SetOpChangePos(pos);
  SetPostLimit(limit);
  PostProgItr& main = PostMainItrStarted();
  if (!main.SeekTo(pos)) return false;
  return main.FindEvent({}, {});
}

bool GoToLoopSection() {
  const FlowPos pos = CurLoopPos();
  return GoToPosEvent(pos, PhaseEndOf(pos));
}

SkipToOpEndCounts& GetSkipToOpEndCounts() { return gSkipCounts; }
