#include "post/flow/post_feature_states.h"

#include <utility>

#include "post/flow/arc_words.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"

void BeginFeatureStates() {
  ResetFeatureStepStates();
  PostProgItr& main = PostMainItrStarted();
  SetStepState(15, PostStartState());
  SetStepState(0, main.PrevState());
  CopyStepState(0, 16);
  CopyStepState(16, 12);
  SetStepState(17, main.CurState());
  CopyStepState(17, 18);
}

void StartFeatureSteps(const PostFeatFilter& filter) {
  PostProgItr& main = PostMainItrStarted();
  SetStepState(15, PostStartState());
  SetStepState(16, main.PrevState());
  SetStepState(17, main.CurState());
  CopyStepState(17, 18);
  ResetStepState(21);
  PlaceCursorOnOp(GetStepState(15));
  FindNextFeatureStep(filter);
}

void StartIteratorFeatureSteps(const PostFeatFilter& filter) {
  PostProgItr& main = PostMainItrStarted();
  const bool found = main.FindEvent(filter, {});
  BeginFeatureStates();
  if (found && main.NextEvent(filter, {})) {
    SetStepState(18, main.CurState());
    return;
  }
  ResetStepState(18);
}

void FindNextFeatureStep(const PostFeatFilter& filter) {
  PostProgItr& main = PostMainItrStarted();
  if (main.NextEvent(filter, {})) {
    SetStepState(18, main.CurState());
  } else {
    ResetStepState(18);
  }
}

bool NextFeatureStep(const PostFeatFilter& filter) {
  FlushPendingOutputs();
  if (!IsStepStateFilled(18)) return false;
  CopyStepState(16, 12);
  CopyStepState(17, 16);
  CopyStepState(18, 17);
  if (GetStepState(17).feat.feature.type == kFeatPoint) CopyStepState(17, 16);
  // Arc words are modal only from arc to arc.
  const int32_t type = GetStepState(17).feat.feature.type;
  if (type != kFeatCircle && type != kFeatArcThread) ResetArcMemory(kArcWordForgotten);
  ResetStepState(21);
  FindNextFeatureStep(filter);
  return true;
}

void OperationChangeSteps(bool keepLoopStates) {
  const bool hasPrevious = PrevGlobalOp().op > 0;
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
  if (keepLoopStates) return;
  for (int32_t n : {2, 28, 4, 5, 6, 7, 1, 29, 30, 3, 25, 26, 27, 31, 32, 33, 34}) ResetStepState(n);
}

void SetStepStateFeatureType(int32_t state, int32_t type) {
  AxisStateRecord rec = GetStepState(state);
  rec.feat.feature.set_type(type);
  SetStepState(state, rec);
}

void SetStepStateAxisValues(int32_t state, MachTree::NamedAxisVals values) {
  AxisStateRecord rec = GetStepState(state);
  rec.axisValues = std::move(values);
  SetStepState(state, rec);
}

namespace {
void CopyOrStart(int32_t s, int32_t to) { CopyStepState(IsStepStateFilled(s) ? s : 28, to); }
}  // namespace

void SetSubStepStart(int32_t s) { CopyOrStart(s, 19); }
void SetSubStepCurrent(int32_t s) { CopyOrStart(s, 20); }
void SetSubStepCurrentAxes(int32_t s, MachTree::NamedAxisVals values) {
  SetSubStepCurrent(s);
  SetStepStateAxisValues(20, std::move(values));
}

void SetPointStep(const TPt3d& point) {
  SetSubStepCurrent(17);
  AxisStateRecord rec = GetStepState(20);
  rec.feat.feature.set_start(point);
  rec.feat.feature.set_end(point);
  SetStepState(20, rec);
  PlaceStepStateAtPoint(point, 20);
}

void SetPointStepFeature(const TPt3d& point, const StepFeatureRecord& feature, double time) {
  SetSubStepCurrent(17);
  AxisStateRecord rec = GetStepState(20);
  rec.feat = feature;
  rec.time = time;
  SetStepState(20, rec);
  PlaceStepStateDirect(point, 20);
}

void CopyFeatureToSubStep() {
  CopyStepState(16, 19);
  AxisStateRecord rec = GetStepState(19);
  rec.feat = GetStepState(17).feat;
  SetStepState(19, rec);
}
