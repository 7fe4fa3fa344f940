#pragma once
// The posting run's view of the program iterator: it steps the current post flow only at the
// ends of that flow's segments, keeps a snapshot of the flow after each step (and of the step
// before), derives the spindle change flags, and replays marker steps pushed between two real
// steps before it advances the program again.
//
// The change flags compare a step's spindles with those of the last step handed to the post: a
// step that `Next` returns, or the one a search (`NextEvent`, `FindEvent`, `AdvanceTo`,
// `FindFirst`) stops at. The steps a search passes over are never seen by the post, so a spindle
// that they start or stop shows as a change of the step the search stops at.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pathdata/steppers/stepper_events.h"
#include "post/run/post_mode_queries.h"

class ProgItr;
struct FlowInfo;

// A filter on the element of a toolpath step; none accepts every element. A plain function:
// the walks ask it at every step, and every filter they use is one.
using PostFeatFilter = bool (*)(const CFeature&);

class PostProgItr;
// A test on the iterator at a step; empty holds everywhere.
using PostItrTest = std::function<bool(const PostProgItr&)>;

// A spindle as the iterator saw it before a step.
struct PostSpindleRec {
  int32_t dir = 2;  // 0 or 1 the direction flag, 2 stopped
  double rpm = 0;
  double surface = 0;
  uint8_t fixed = 0;
};

// Copies an axis-value list over another in place. A step names the axes the step before it
// named, so mostly only the values are new; a name is written only where it differs, and a list
// of another length is copied whole.
void AssignAxisValues(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from);
// Copies a step record over another in place, ending exactly as `to = from` would: the axis
// values as AssignAxisValues copies them, and a name the target holds already left as it is.
// The records a feature step writes mostly differ from the one they overwrite only in values.
void AssignStepRecord(AxisStateRecord& to, const AxisStateRecord& from);

class PostProgItr {
 public:
  PostProgItr();
  PostProgItr(const PostProgItr& o);
  PostProgItr& operator=(const PostProgItr& o);
  ~PostProgItr();

  // Back before the first step of the program, with the posting run's iterator options.
  void Start();
  // One step of the current post flow; false when the flow is finished (nothing changes then).
  bool Next(PostFeatFilter filter = nullptr);
  bool IsEventPos(PostFeatFilter filter = nullptr) const;
  bool SeekTo(const FlowPos& pos);
  bool AdvanceTo(const FlowPos& pos);
  bool FindFirst(const PostItrTest& test, const FlowPos& limit);
  bool NextEvent(PostFeatFilter filter, const PostItrTest& test);
  bool FindEvent(PostFeatFilter filter, const PostItrTest& test);
  // The current step taken again from the iterator, in place.
  void Capture() { Capture(*cur_); }
  void SaveSpindles();

  const AxisStateRecord& PrevState() const { return *prev_; }
  const AxisStateRecord& CurState() const { return *cur_; }
  AxisStateRecord& CurState() { return *cur_; }
  const FlowPos& CurPos() const { return cur_->position; }
  const CFeature& CurFeat() const { return cur_->feat.feature; }
  // A marker step to be handed out before the program advances again (last pushed first).
  void PushPendingStep(const AxisStateRecord& s) { pending_.push_back(s); }
  bool Started() const { return started_ != 0; }

  ProgItr& Itr() { return *itr_; }
  const ProgItr& Itr() const { return *itr_; }

 private:
  bool FlowDone() const;
  // One step as `Next` takes it, without making it the spindles' baseline; atEvent, when given,
  // says whether the step is an event position for the filter.
  // Inline in each walk: the feature walk (NextEvent) takes one step a feature, and a call
  // would save and restore the walk's registers around it.
  [[gnu::always_inline]] bool Advance(PostFeatFilter filter, bool* atEvent = nullptr);
  // The current step from the iterator; what the iterator does not say is taken from `was`,
  // the step before it (the current record itself when the step is taken again in place).
  void Capture(const AxisStateRecord& was);
  // The same with the current post flow's record already at hand (`ProgItr::flow_info` of the
  // current flow, looked up since the iterator last moved), not looked up again.
  void Capture(const AxisStateRecord& was, const FlowInfo* f);
  std::unique_ptr<ProgItr> itr_;
  uint8_t started_ = 0;
  uint8_t eventSinceSync_ = 0;
  // The step before and the current step: a step hands the current record on as the one before
  // and writes the next step over the record that held the step before, instead of copying.
  AxisStateRecord steps_[2];
  AxisStateRecord* prev_ = &steps_[0];
  AxisStateRecord* cur_ = &steps_[1];
  std::vector<AxisStateRecord> pending_;
  std::vector<PostSpindleRec> toolSpindles_;  // by turret group, from 1
  std::vector<PostSpindleRec> partSpindles_;  // by work piece, from 1
};

// Whether a position marks where the flows synchronise: the first step of a toolpath or of the
// retract side, or one of the iterator's inter-operation sync markers.
bool IsPostSyncPos(const FlowPos& pos, const CFeature& feat);
// The run forces step loops on whatever the post says.
extern bool forceUseStepLoops;
// Step loops are in use: the post's own setting or the run's override.
inline bool PostUsesStepLoops() { return StepLoopsInForce(); }
// Marker steps are reported: custom features or stepper-style repeats allowed, or step loops.
inline bool MarkerStepsEnabled() { return EventsOrSteppingInForce(); }
// The run-wide flag of a posting iterator's start: flow 1 reported a non-zero state word.
bool PostFlow1HasStateWord();
