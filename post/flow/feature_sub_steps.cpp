/*
 * Walks the current feature piece by piece through a single stepper slot that the sub-step calls
 * and the axis-state calls share. Installing a stepper writes its first piece to state 20; each
 * later call advances it, moves the start point on and writes the next piece. When the walk ends,
 * the slot is emptied and InPointLoop is cleared. Installing and advancing both flush pending
 * outputs first, because they go on to change the states.
 */
#include "post/flow/feature_sub_steps.h"

#include <utility>

#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"

namespace {
std::shared_ptr<FeatStepper> gSubStepper;
}  // namespace

std::shared_ptr<FeatStepper> MakeFeatureStepper(const FeatStepper::SegParams& options, const StepFeatureRecord& feat,
                                                const MachTree::NamedAxisVals& startAxes,
                                                const InterpSetInfo& interp) {
  PIFeature pi;
  pi.feat = feat.feature;
  pi.op = feat.op;
  pi.polar = feat.flags[2] != 0;
  pi.wrapped = feat.flags[3] != 0;
  pi.wrap_radius = feat.wrapRadius;
  std::shared_ptr<FeatStepper> st = MakeMachFeatStepper(pi, options, &startAxes, &interp, trRotHint{});
  if (st) st->reset();
  return st;
}

// An empty stepper is installed as well: InPointLoop is set, WriteSubStepState does nothing, and
// the first NextFeatureSubStep ends the loop. InstallFractionStepper refuses that case instead.
void StartFeatureSubSteps(const FeatStepper::SegParams& options) {
  const AxisStateRecord& from = GetStepState(16);
  const MachTree::NamedAxisVals axes = from.axisValues;
  const InterpSetInfo interp = from.interp;
  InstallSubStepper(MakeFeatureStepper(options, GetStepState(17).feat, axes, interp));
}

void InstallSubStepper(std::shared_ptr<FeatStepper> stepper) {
  FlushPendingOutputs();
  // After the swap the parameter holds the former stepper, which the reset lets go before the new
  // loop starts.
  std::swap(gSubStepper, stepper);
  stepper.reset();
  InPointLoop = true;
  CopyFeatureToSubStep();
  WriteSubStepState();
}

bool HasSubStepper() { return gSubStepper != nullptr; }

void ReleaseSubStepper() { gSubStepper.reset(); }

bool NextFeatureSubStep() {
  FlushPendingOutputs();
  if (gSubStepper && !PostLoopEnded) {
    gSubStepper->next();
    // The sub-step that reaches the feature's end is the feature itself (state 17).
    if (!gSubStepper->at_end() && gSubStepper->end_value() != 1.0) {
      // Must come before the write: state 20 still holds the last point, which becomes the start
      // of the next piece.
      SetSubStepStart(20);
      WriteSubStepState();
      return true;
    }
  }
  gSubStepper.reset();
  InPointLoop = false;
  return false;
}

void WriteSubStepState() {
  if (!gSubStepper) return;
  const int32_t s = InMillDrillLoop ? 24 : 17;
  const int32_t before = InMillDrillLoop ? 23 : 16;
  const double from = gSubStepper->start_value(), at = gSubStepper->end_value();
  const AxisStateRecord& cur = GetStepState(s);
  StepFeatureRecord piece = cur.feat;
  const int32_t type = piece.feature.type;
  piece.feature.trim_to(from, at, nullptr, nullptr);
  // The type read before trimming is set again, so the piece keeps the type of the whole element
  // whatever trim_to leaves there.
  piece.feature.set_type(type);
  const double endTime = cur.time;
  const double startTime = GetStepState(before).time;
  // The end fraction places the time between the two states: from 2.0 to 6.0, a piece ending at
  // 0.25 gets (6 - 2) * 0.25 + 2 = 3.0.
  SetPointStepFeature(gSubStepper->end_pos(), piece, (endTime - startTime) * at + startTime);
}

void InstallAxisStateStepper(std::shared_ptr<FeatStepper> stepper) {
  if (stepper) InstallSubStepper(std::move(stepper));
}

bool InstallFractionStepper(const FeatStepper::SegParams& limits) {
  // Both ends are needed: state 16 gives the starting axis values, state 17 the element.
  if (!IsStepStateFilled(16) || !IsStepStateFilled(17)) return false;
  const AxisStateRecord& from = GetStepState(16);
  std::shared_ptr<FeatStepper> st = MakeFeatureStepper(limits, GetStepState(17).feat, from.axisValues, from.interp);
  if (!st) return false;
  InstallSubStepper(std::move(st));
  return true;
}

bool StepAxisStateStepper() {
  FlushPendingOutputs();
  if (gSubStepper && !PostLoopEnded) {
    gSubStepper->next();
    // Has no test for an end value of 1.0, unlike NextFeatureSubStep, so the piece that ends the
    // move is handed out too.
    if (!gSubStepper->at_end()) {
      SetSubStepStart(20);
      WriteSubStepState();
      return true;
    }
  }
  gSubStepper.reset();
  InPointLoop = false;
  return false;
}

const FeatStepper* InstalledAxisStateStepper() { return gSubStepper.get(); }
