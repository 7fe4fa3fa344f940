#pragma once
// The iterators of a posting run: the main iterator the post steps with, the checkpoint copy
// it rewinds from, the hole-cycle iterator, the start state and the run's limit and
// operation-change positions.
#include <memory>

#include "pathdata/steppers/stepper_events.h"

class PostProgItr;
class ProgItr;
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

// The post's feed values for the iterator, in output units: the first, a feed limit, is the
// built-ins' ToleranceValue187 (command 187); the second, the feed of moves marked fast, is set
// by command 601 and reaches the iterator only while it is set. Both are divided by the run's
// unit factor for the iterator.
struct PostItrFeedValues {
  double second = 1.0;
  bool secondSet = false;
};
PostItrFeedValues& PostItrFeeds();
// The iterator's two feed values from the post's ones.
double PostItrMaxFeed();
double PostItrFastFeed();
// Brings the main and checkpoint iterators to the post's feed values; when one changed (beyond
// xAccuracy) the stepper states measured with the old feeds are reset.
void SyncPostItrFeeds();
// Whether the iterator is to divide the current element of the flow into linear steps, with the
// tolerance to step by written: only for the current post flow, never re-entrant.
bool PostFeatStepQuery(ProgItr* itr, int32_t flow, double* linearTol, double* angularTol);
// A step query runs: the iterator asking is inside its own step and must not be re-created.
bool PostStepQueryRunning();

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
