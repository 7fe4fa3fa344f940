#pragma once
// The posting state of the operation flow that the built-ins and the flow share: which
// operation the post stands on, whether it is inside the operation loop, the innermost loop's
// kind, the current flow, the loop stack with its break flag, and the sync numbers.
//
// The operation pairs are BuiltinState().iGlobalOp and BuiltinState().iWhichOp
// (post/builtins/builtin_dispatch.h): `first` is the current instance, `second` the previous
// one (the operation the loop stood on before its last advance).
#include <cstdint>
#include <vector>

#include "post/run/program_setup.h"

struct PostOpInstance;

// An operation is active: the operation loop runs.
extern bool PostOpActive;
// The current operation's toolpath has been passed (set by the operation loop's end).
extern bool PostOpDone;
// A step loop has ended; cleared when a loop starts and when a run starts.
extern bool PostLoopFinished;
// Code of the innermost post loop: 0 none below the operation loop, 6 a pass-1 feature loop, 7
// the mill-drill feature loop; the loop built-ins also use 1 to 5.
extern int32_t PostLoopKind;
// The loop-break flag: set by a break inside a loop body, it makes the loop's closing command
// pop instead of jumping back. Pushing and popping a loop start clear it.
extern bool PostLoopEnded;
// Reverses the cutter-compensation side; cleared when a run starts, set by a built-in.
extern bool PostCRCReverse;
// The current post flow (1-based); the run's value, set by the flow loops. Inline: a posting step
// asks it several times.
inline int32_t& PostCurrentFlow() { return PostRun().currentFlow; }
// The work piece the run last worked on: the leaving operation's when the operation loop moves
// on; -1 before the loop left any operation.
int32_t& PostCurrentWorkpiece();

// The operation progress of a run: the switch the flow and operation loops turn on, and one
// count of the operations met per flow (index flow - 1), each started at 0 by the loop that
// walks that flow. The form's bar shows the sum against the run's operation count.
struct PostOpProgressState {
  bool on = false;
  std::vector<int32_t> opCounts;
  int32_t passed = 0;  // the sum of opCounts at the last step
};
PostOpProgressState& PostOpProgress();

// The current and the previous half of the pairs.
PostOpInstance& CurGlobalOp();
PostOpInstance& PrevGlobalOp();
PostOpInstance& CurWhichOp();
PostOpInstance& PrevWhichOp();

// The sync number of a 1-based index: 0 for an index of 0 or less; otherwise the run's start
// number plus (index - 1) times the increment, wrapped into the span up to the end number when
// the end number lies above the start.
int32_t SyncNumberFor(int32_t index);

// ---- Loop stack (record indices of the running frame) ----
// Pushes the running frame's record index: the loop's opening command, so that a jump back
// goes on with the first record of the body.
void PushLoopStart();
// The running frame goes back to the top of the stack, which stays; nothing when empty.
void JumpToLoopStart();
// Removes the top (nothing when empty).
void PopLoopStart();
int32_t LoopStackDepth();
// Empties the loop stack: the loops of a run go with it, also when a post error ended it inside
// one.
void ClearLoopStack();

// The state a posting run starts with: no operation active, flow 1, an empty loop stack.
void ResetPostFlowState();
