/*
 * Walks the motions of one drilled hole on a separate copy of the main posting iterator, so the
 * main one keeps its place. Starting the walk positions the copy and looks for the hole's start
 * marker, each further step goes to the next move element, and a shared done flag then holds the
 * walk still until it is started again or cleared.
 */
#include "post/flow/post_hole_cycle.h"

#include <memory>

#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_state_searches.h"
#include "post/flow/post_step_states.h"

namespace {

bool gDone = false;
AxisStateRecord gPrev;

PostProgItr& Hole() {
  if (!PostHoleCycleItr()) SetPostHoleCycleItr(std::make_unique<PostProgItr>(PostMainItrStarted()));
  return *PostHoleCycleItr();
}

}  // namespace

bool StartHoleCycle() {
  gDone = false;
  SetPostHoleCycleItr(std::make_unique<PostProgItr>(PostMainItrStarted()));
  PostProgItr& hole = Hole();
  const int32_t from = AtFirstLoopStep() ? 29 : GetPrevStepState(17, false);
  hole.SeekTo(GetStepState(from).position);
  const bool found = hole.FindFirst(AtCustomFeat("MRK.PI.StartMillDrillHole"), PhaseEndOf(CurLoopPos()));
  gPrev = hole.CurState();
  SetStepState(23, hole.CurState());
  // Steps off the element the search stopped at: gPrev keeps that element's state, and the walk
  // stands on the first move or is already done.
  HoleCycleNext();
  return found;
}

void HoleCycleNext() {
  if (gDone) return;
  PostProgItr& hole = Hole();
  // Taken once before the loop, so elements skipped as non-moves never become the previous state.
  gPrev = hole.CurState();
  for (;;) {
    if (!hole.Next() || AtHoleEnd()) {
      gDone = true;
      return;
    }
    if (IsMoveElemKind(hole.CurFeat().type)) return;
  }
}

bool HoleCycleDone() { return gDone; }

bool AtHoleEnd() {
  const PostProgItr& hole = Hole();
  if (AtLastLoopStep()) return Cp3Test(hole);
  return hole.CurFeat().is_marker("MRK.PI.EndMillDrillHole");
}

const AxisStateRecord& GetHoleCycleState() { return Hole().CurState(); }
const AxisStateRecord& GetHoleCyclePrevState() { return gPrev; }

void ClearHoleCycle() {
  ReleaseHoleCycleIterator();
  gDone = false;
  gPrev = AxisStateRecord{};
}
