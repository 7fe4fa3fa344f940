#pragma once
// The iterators of a posting run: the main iterator the post steps with, the checkpoint copy
// it rewinds from, the hole-cycle iterator, the start state and the run's limit and
// operation-change positions.
#include <memory>

#include "pathdata/steppers/stepper_events.h"

class PostProgItr;
struct ProgItrSettings;

void InitPostIterators();
void ReleasePostIterators();
void ReleaseHoleCycleIterator();
// The checkpoint becomes a copy of the main iterator (which must exist).
void MakePostCheckpoint();
void BuildPostItrOptions(ProgItrSettings& out);

PostProgItr* PostMainItr();
// The main iterator, the run's iterators started first when there are none yet.
PostProgItr& PostMainItrStarted();
PostProgItr* PostCheckpointItr();
PostProgItr* PostHoleCycleItr();
void SetPostHoleCycleItr(std::unique_ptr<PostProgItr> itr);
const AxisStateRecord& PostStartState();
// The current post flow of the main iterator is finished (true without a main iterator).
bool PostCurFlowDone();

// The range of the event searches and toolpath iterators.
void SetPostLimit(const FlowPos& pos);
void SwapPostLimit(const FlowPos& pos, FlowPos& old);
void RestorePostLimit(const FlowPos& saved);
const FlowPos& GetPostLimit();
bool PostRangeOver(const PostProgItr& itr);
void SetOpChangePos(const FlowPos& pos);
const FlowPos& GetOpChangePos();

// Set when the plain linear outputs' origin frame turns with a rotary axis.
extern bool PostOriginRotates;

// A copy of the main and checkpoint iterators with the operation pair of the post, to restore
// any number of times. Copies of the handle share the record.
struct SavedProgItrState {
  struct impl;
  std::shared_ptr<impl> p;
};
SavedProgItrState SaveProgItrState();
void RestoreProgItrState(const SavedProgItrState& saved);
// The operations the post is leaving and entering.
OpInstID& PostLeavingOp();
OpInstID& PostEnteringOp();
