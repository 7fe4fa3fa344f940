/*
 * Keeps a sliding window of step states over the features being posted: 16 behind, 17 current, 18
 * ahead. A start function fills the window, then NextFeatureStep shifts it and has
 * FindNextFeatureStep refill 18; an empty 18 ends the loop. The refill comes from the main
 * iterator, or from a canned path while the file's shared path reader is active. States 19 and 20
 * are derived from this window for stepping through points within a feature, so the window has to
 * be filled first.
 */
#include "post/flow/post_feature_states.h"

#include <utility>

#include "post/flow/arc_words.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/post_markers.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_state_searches.h"
#include "post/output/axis_value_queries.h"

namespace {

// The feature loop's own reader over a path (the turning canned-path walk): the path and the
// index of the next element to read.
struct PathReader {
  CPath path;
  int32_t next = 0;
  bool active = false;
  bool has_next() { return active && path.is_open() && next < path.count(); }
  // The output is reset before the attempt, so a failed read leaves a feature of type kFeatNothing
  // and not the previous element.
  bool read(CFeature& f) {
    f = CFeature{};
    f.set_type(kFeatNothing);
    return has_next() && path.get(next++, f);
  }
};
PathReader gReader;
// The empty test, made once: the feature loop asks for the next event at every element.
const PostItrTest& NoItrTest() {
  static const PostItrTest none;
  return none;
}
// Step-number share of one canned-path element; it is read only while gReader is active, and
// StartCannedPathSteps sets it anew for each walk.
double gCannedStep = 0;

void ReleasePathReader() { gReader = PathReader{}; }

// Canned-path states are built on records taken from the main iterator; clearing the four flags
// keeps that record's spindle changes from showing up again on the path's elements.
void ClearSpindleChanges(int32_t state) {
  AxisStateRecord& rec = ChangeStepState(state);
  rec.partDirChanged = rec.toolDirChanged = rec.partSpeedChanged = rec.toolSpeedChanged = 0;
}

}  // namespace

void BeginFeatureStates() {
  ResetFeatureStepStates();
  PostProgItr& main = PostMainItrStarted();
  SetStepState(15, PostStartState());
  SetStepState(0, main.PrevState());
  // Not CopyStepState: a stepper post may not ask for state 0, but its walk starts from it.
  SetStepState(16, AxisStateRecord(FlowStepState(0)));
  CopyStepState(16, 12);
  SetStepState(17, main.CurState());
  CopyStepState(17, 18);
  ReleasePathReader();
}

void StartFeatureSteps(PostFeatFilter filter) {
  PostProgItr& main = PostMainItrStarted();
  SetStepState(15, PostStartState());
  SetStepState(16, main.PrevState());
  SetStepState(17, main.CurState());
  CopyStepState(17, 18);
  ResetStepState(21);
  PlaceCursorOnOp(GetStepState(15));
  FindNextFeatureStep(filter);
}

void StartIteratorFeatureSteps(PostFeatFilter filter) {
  PostProgItr& main = PostMainItrStarted();
  // The first event must be found before BeginFeatureStates, which copies the iterator's current
  // state into 17. With a single matching event, 17 holds it and 18 ends up empty.
  const bool found = main.FindEvent(filter, {});
  BeginFeatureStates();
  if (found && main.NextEvent(filter, {})) {
    SetStepState(18, main.CurState());
    return;
  }
  ResetStepState(18);
}

void FindNextFeatureStep(PostFeatFilter filter) {
  if (gReader.active) {
    CFeature f;
    if (!gReader.read(f)) {
      ResetStepState(18);
      return;
    }
    BuildStepStateFromFeature(f, 18, false);
    AxisStateRecord& rec = ChangeStepState(18);
    // The share is added to the number state 18 already holds, so it accumulates from read to
    // read: on a four-element path each read here adds 0.25.
    rec.stepNumber += gCannedStep;
    rec.position.StepEnd += gCannedStep;
    ClearSpindleChanges(18);
    return;
  }
  PostProgItr& main = PostMainItrStarted();
  if (main.NextEvent(filter, NoItrTest())) {
    SetStepState(18, main.CurState());
  } else {
    ResetStepState(18);
  }
}

bool NextFeatureStep(PostFeatFilter filter) {
  // Pending outputs go out before the shift, while the states still describe the feature they were
  // left at; this happens even when 18 is empty.
  FlushPendingOutputs();
  if (!IsStepStateFilled(18)) return false;
  ShiftFeatureStepStates();
  // With the point in both 16 and 17, the step has no travel between its previous and current
  // state.
  if (GetStepState(17).feat.feature.type == kFeatPoint) CopyStepState(17, 16);
  // Arc words are modal only from arc to arc.
  const int32_t type = GetStepState(17).feat.feature.type;
  if (type != kFeatCircle && type != kFeatArcThread) ResetArcMemory(kArcWordForgotten);
  ResetStepState(21);
  FindNextFeatureStep(filter);
  return true;
}

void OperationChangeSteps(bool keepLoopStates) {
  ReleasePathReader();
  const bool hasPrevious = PrevGlobalOp().op > 0;
  // States 32 and 33 must be saved into 10 and 13 before the loop below resets them.
  if (hasPrevious && IsStepStateFilled(32)) {
    CopyStepState(32, 10);
  } else {
    ResetStepState(10);
  }
  ResetStepState(11);
  if (hasPrevious && IsStepStateFilled(33)) {
    CopyStepState(33, 13);
  } else {
    ResetStepState(13);
  }
  ResetStepState(14);
  ResetStepState(8);
  if (!keepLoopStates) {
    for (int32_t n : {2, 28, 4, 5, 6, 7, 1, 29, 30, 3, 25, 26, 27, 31, 32, 33, 34}) ResetStepState(n);
  }
  PrepareToolpathIterator(OpInstID{CurGlobalOp().op, CurGlobalOp().inst});
}

void SetStepStateFeatureType(int32_t state, int32_t type) { ChangeStepState(state).feat.feature.set_type(type); }

void SetStepStateAxisValues(int32_t state, MachTree::NamedAxisVals values) {
  ChangeStepState(state).axisValues = std::move(values);
}

namespace {
void CopyOrStart(int32_t s, int32_t to) { CopyStepState(IsStepStateFilled(s) ? s : 28, to); }
}  // namespace

void SetSubStepStart(int32_t s) { CopyOrStart(s, 19); }
void SetSubStepCurrent(int32_t s) { CopyOrStart(s, 20); }
void SetSubStepCurrentAxes(int32_t s, MachTree::NamedAxisVals values) {
  // The copy replaces the whole of state 20, so the axis values have to be written after it.
  SetSubStepCurrent(s);
  SetStepStateAxisValues(20, std::move(values));
}

void SetPointStep(const TPt3d& point) {
  SetSubStepCurrent(17);
  AxisStateRecord& rec = ChangeStepState(20);
  rec.feat.feature.set_start(point);
  rec.feat.feature.set_end(point);
  PlaceStepStateAtPoint(point, 20);
}

void SetPointStepFeature(const TPt3d& point, const StepFeatureRecord& feature, double time) {
  SetSubStepCurrent(17);
  // The feature may be one of a state's own: copied first, it stays what it was.
  StepFeatureRecord taken = feature;
  AxisStateRecord& rec = ChangeStepState(20);
  rec.feat = std::move(taken);
  rec.time = time;
  PlaceStepStateDirect(point, 20);
}

void CopyFeatureToSubStep() {
  // The whole previous state comes first and only its feature is then replaced, so the machine
  // position stays that of 16.
  CopyStepState(16, 19);
  AxisStateRecord& rec = ChangeStepState(19);
  rec.feat = GetStepState(17).feat;
}

void StartCannedPathSteps(const CPath& path) {
  BeginFeatureStates();
  CPath held = path;
  const int32_t count = held.is_open() ? held.count() : 0;
  // An empty path gets a share of 0, which avoids dividing by zero.
  gCannedStep = count > 0 ? 1.0 / count : 0.0;
  const FlowPos start = EnteringOpStartPos();
  GoToPosEvent(start, PhaseEndOf(start));
  gReader = PathReader{};
  gReader.path = held;
  gReader.active = true;
  // The walk starts at the first move the post writes.
  CFeature f;
  while (gReader.has_next() && gReader.path.get(gReader.next, f) && !IsPostableMove(f)) ++gReader.next;
  for (int32_t n : {0, 1, 16, 17, 21, 22, 20, 19, 18}) ResetStepState(n);
  PostProgItr& main = PostMainItrStarted();
  CFeature first;
  const bool hasFirst = gReader.read(first);
  SetStepState(22, main.PrevState());
  ClearSpindleChanges(22);
  CopyStepState(22, 0);
  // The first element is built twice: at its start in 22, and at its end in 17 below. The walk
  // thus begins with the machine standing at the path's first point.
  if (hasFirst) BuildStepStateFromFeature(first, 22, true);
  SetStepState(17, main.CurState());
  ClearSpindleChanges(17);
  if (hasFirst) BuildStepStateFromFeature(first, 17, false);
  // State 18 needs a full record before the next element is built, since BuildStepStateFromFeature
  // replaces the feature and position but takes the operation from the record already there.
  CopyStepState(17, 18);
  for (int32_t n : {16, 21, 20, 19}) CopyStepState(22, n);
  if (gReader.has_next()) {
    CFeature next;
    gReader.read(next);
    BuildStepStateFromFeature(next, 18, false);
  } else {
    ResetStepState(18);
  }
  ClearSpindleChanges(18);
}

// Stays true after the last element has been read, until the reader is released.
bool InCannedPathWalk() { return gReader.active; }
void EndCannedPathWalk() { ReleasePathReader(); }

void BuildStepStateFromFeature(const CFeature& feature, int32_t state, bool atStart) {
  PlaceStepStateAtPoint(atStart ? feature.start() : feature.end(), state);
  // The element may be a state's own: copied first, it stays what it was.
  const CFeature element = feature;
  AxisStateRecord& rec = ChangeStepState(state);
  rec.feat = StepFeatureRecord{};
  rec.feat.feature = element;
  rec.feat.op = OpInstID{rec.op.op, 1};
  ConvertPostFeature(rec);
  // Standing before the element: its end is where the machine stands.
  if (atStart) rec.feat.feature.set_end(element.start());
}
