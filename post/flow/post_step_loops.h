#pragma once
// The step loops that walk the moves joining one operation to the next: the retract that leaves
// an operation, the traverse and approach that enter the next one, or both around an
// operation's own steps. Each walk runs the main iterator's event steps over a range of the
// current flow and shows them to the post as the feature loop does (previous, current and next
// step in states 16, 17 and 18).
#include <cstdint>

#include "pathdata/steppers/flow_pos.h"

enum class StepWalkKind {
  FromPrevOp,  // the previous operation's retract end (or the approach start) to the toolpath
  ToNextOp,    // the operation's end to its retract end
  WithLink,    // the previous operation's retract end (or the approach start) to the retract end
};

struct StepWalkRange {
  FlowPos from, to;
  bool empty = true;  // nothing to walk: the positions the links record are missing
  // The walk enters the operation from its own approach start: no earlier operation's retract
  // left the tool anywhere the program knows.
  bool fromOwnApproach = false;
};

// The range of a walk around an operation; prev is the operation before it ({0, 1} for none).
StepWalkRange StepWalkRangeFor(StepWalkKind kind, const OpInstID& prev, const OpInstID& cur);

// Starts a walk: the main iterator at the first event of the range, the run's limit at its end
// (the old limit kept for EndStepWalk). False when the range holds no event; the current step
// is then the one before the walk, so the loop's single pass moves nowhere. A walk from an
// operation's own approach start first stands at the start of the approach's first move, as a
// rapid to it: the approach starts from a point no written move reached.
bool StartStepWalk(const StepWalkRange& range);
// One step on; false at the end of the range.
bool NextStepWalk();
// The run's limit back as it stood before the walk.
void EndStepWalk();

// Whether the post writes the moves between operations itself: its definition allows custom
// features, or it is not a legacy looper post. Such a post never gets a link pass.
bool PostHandlesLinks();
// Whether a walk of this kind needs the single-move link pass: the iterator recorded no link
// steps where the walk would start, and the post does not handle links itself.
bool StepWalkNeedsLinkPass(StepWalkKind kind, const OpInstID& prev, const OpInstID& cur);
// Starts the link pass: the piece the post steps ends at the state the walk kind names (the
// next operation's position seen from the previous one into an operation, the next operation's
// start out of it, the walk's first step around it; the operation's start state when that one is
// not there), and the stepping flag is set so that the step states are the piece's (19, 20).
void StartLinkPass(StepWalkKind kind);
// Clears the stepping flag; whether it was set.
bool EndLinkPass();
