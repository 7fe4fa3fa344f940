/*
 * Counts the passes of three nested loops through one shared state: an Each call raises a loop's
 * flag and zeroes its index and those inside it, and the matching Next call either steps that
 * index or lowers the flag. The Each call itself opens pass one, so an operation with three depth
 * cuts gets true, true, false from NextRep. The counts are asked of the current operation at each
 * Next call, not stored when the loop starts. The hooks at the end tie the depth loop to the
 * resets of the stepper states and the toolpath iterator.
 */
#include "post/flow/post_repeat_loops.h"

#include <algorithm>

#include "document/operations.h"
#include "document/op_value_queries.h"
#include "machine/interop/op_instance_queries.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/run/post_exception.h"

namespace {
PostLoopState gState;
}  // namespace

PostLoopState& GetPostLoopState() { return gState; }

bool InAnyPostLoop(const PostLoopState& s) { return s.inRotationLoop || s.inPass2FeatLoop || s.inRepeatLoop; }

void ClearPostLoopState() { gState = PostLoopState{}; }

int32_t OpRotationCount(int16_t op) {
  if (op <= 0 || GetOpMachineType(op) == 1) return 1;
  return std::max(1, GetOpWrapCount(op));
}
int32_t OpOriginCount(int16_t op) { return op <= 0 ? 1 : std::max(1, GetOpPatternCount(op)); }
int32_t OpDepthRepeatCount(int16_t op) { return std::max(1, GetOpNumCuts(op)); }

int32_t PostOpRotationCount() { return OpRotationCount(GetPostCurOp().op); }
int32_t PostOpOriginCount() { return OpOriginCount(GetPostCurOp().op); }
int32_t PostOpDepthRepeatCount() { return OpDepthRepeatCount(GetPostCurOp().op); }

void EachRotation() {
  if (InAnyPostLoop(gState)) ThrowPostException("Invalid to call EachRotation within another loop");
  gState = PostLoopState{};
  gState.inRotationLoop = 1;
}

void EachFeatPass2() {
  if (gState.inPass2FeatLoop || gState.inRepeatLoop)
    ThrowPostException("Invalid to begin a pass 2 EachFeat loop without finishing prior loop");
  gState.inPass2FeatLoop = 1;
  gState.inRepeatLoop = 0;
  gState.originIndex = gState.depthIndex = 0;
}

void EachRep() {
  if (gState.inRepeatLoop) ThrowPostException("Invalid to call EachRep loop without finishing prior loop");
  gState.inRepeatLoop = 1;
  gState.depthIndex = 0;
}

bool NextRotation() {
  if (!gState.inRotationLoop) ThrowPostException("Invalid to call NextRotation without first calling EachRotation");
  if (gState.inPass2FeatLoop || gState.inRepeatLoop)
    ThrowPostException("Invalid to call NextRotation within another loop");
  // With a count of 3 the index goes 0, 1, 2 and the third call ends the loop. The break flag is
  // only read here, so ending the loop does not lower it.
  if (!PostLoopEnded && gState.rotationIndex < PostOpRotationCount() - 1) {
    ++gState.rotationIndex;
    gState.originIndex = gState.depthIndex = 0;
    return true;
  }
  // The whole state can go, since the checks above have ruled out an open inner loop.
  ClearPostLoopState();
  return false;
}

bool NextFeatPass2() {
  if (!gState.inPass2FeatLoop)
    ThrowPostException("Invalid to call NextFeat in pass 2 without first calling EachFeat in pass 2");
  if (gState.inRepeatLoop) ThrowPostException("Invalid to call NextFeat in pass 2 within a repeat loop");
  if (!PostLoopEnded && gState.originIndex < PostOpOriginCount() - 1) {
    ++gState.originIndex;
    gState.depthIndex = 0;
    return true;
  }
  // originIndex keeps its last value, 2 after three full origins, until EachFeatPass2, a rotation
  // call or a clear zeroes it.
  gState.inPass2FeatLoop = gState.inRepeatLoop = 0;
  gState.depthIndex = 0;
  return false;
}

bool NextRep() {
  if (!gState.inRepeatLoop) ThrowPostException("Invalid to call NextRep without first calling EachRep");
  if (!PostLoopEnded && gState.depthIndex < PostOpDepthRepeatCount() - 1) {
    ++gState.depthIndex;
    return true;
  }
  gState.inRepeatLoop = 0;
  gState.depthIndex = 0;
  return false;
}

void InstallRepeatLoopHooks() {
  // Starts from the hooks already installed, so the entries not set here survive the write-back.
  PostFlowHooks hooks = GetPostFlowHooks();
  // Each depth pass asks its loop-level stepper states afresh and walks its own section.
  hooks.OpenRepeatLoop = [] {
    EachRep();
    ResetLoopStepStates();
    ResetToolpathIterator();
  };
  hooks.NextRepeatStep = [] {
    const bool again = NextRep();
    // After the last pass nothing is reset: the stepper states and the iterator stay where that
    // pass left them.
    if (again) {
      ResetLoopStepStates();
      ResetToolpathIterator();
    }
    return again;
  };
  SetPostFlowHooks(hooks);
}
