#pragma once
// Places in the operations the post works on, as positions of the current post flow: the start
// of a phase of an operation, the current repeat section and the next one, the approach and
// retract the program iterator recorded, and the moves of the main iterator to an operation's
// start, through its toolpath and to the first event of a section.
#include <cstdint>

#include "pathdata/steppers/flow_pos.h"

// The index within a phase that stands for its last position.
constexpr int32_t kLastInPhase = 2147483647;

// The operations the post is leaving and entering (the run's pair, saved with its iterators).
void SetPostOpPair(const OpInstID& leaving, const OpInstID& entering);

// The first (index 0) or the last position of a phase of an operation at the given repeat
// indexes; post error "Op not found" when the instance is not in the current flow.
FlowPos MakeOpPos(const OpInstID& op, int32_t phase, int32_t rotation = 0, int32_t origin = 0, int32_t depth = 0);
FlowPos MakeOpPosLast(const OpInstID& op, int32_t phase, int32_t rotation = 0, int32_t origin = 0,
                      int32_t depth = 0);
// The same position with the index within its phase set to the last one.
FlowPos PhaseEndOf(const FlowPos& pos);

FlowPos EnteringOpStartPos();
FlowPos LeavingOpEndPos();
FlowPos EnteringApproachEndPos();
// The positions the program iterator recorded; post errors "Approach start pos not found",
// "Op change pos not found" and "Retract end pos not found" when there is none.
FlowPos EnteringApproachStartPos();
FlowPos LeavingOpChangePos();
FlowPos EnteringOpChangePos();
FlowPos LeavingRetractEndPos();
// The entering operation's start, or the leaving operation's retract end without one.
FlowPos OpRangeEndPos();
// The leaving operation's end, or the entering operation's approach start without one.
FlowPos OpStartPos();
// The entering operation's toolpath at the loop state's indexes, and its approach.
FlowPos CurLoopPos();
FlowPos CurLoopApproachPos();
// The section after the one of CurLoopPos: the next depth pass (phase 10), origin (7) or
// rotation (4), or the end of the operation (phase 1).
void NextSectionPos(FlowPos& out);
// 1 after, 2 before or 3 during the entering operation.
int32_t PhaseFromOp(const FlowPos& pos);

// Moves the main iterator to the start of the entering operation (through the rest of the
// leaving one) and makes the checkpoint there; post error "Couldn't find op start".
void GoToOpStart(const OpInstID& leaving, const OpInstID& entering);
// Runs the main iterator through the rest of an operation's toolpath.
void SkipToOpEnd(const OpInstID& op);
// The main iterator at the first event at or after pos, within limit (which becomes the run's
// limit; pos becomes its operation-change position).
bool GoToPosEvent(const FlowPos& pos, const FlowPos& limit);
bool GoToLoopSection();

// Calls, loop rounds and stops of SkipToOpEnd in this run.
struct SkipToOpEndCounts {
  int32_t calls = 0, rounds = 0, stops = 0;
};
SkipToOpEndCounts& GetSkipToOpEndCounts();
