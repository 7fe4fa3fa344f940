#pragma once
// The point loop driven by a feature stepper: the current feature (state 17) walked in
// sub-steps from the previous one (state 16), each sub-step becoming the point loop's current
// point (state 20) with its piece of the element and a time between the two states' times.
#include <memory>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/stepper_events.h"

// A stepper over a state's element: the element with its operation and the flow's polar and
// wrap flags (the record's third and fourth flag bytes, and its wrap radius), in machine
// context from the given axis values and interpolation set, limited by the caller's options;
// reset to its first sub-step. Empty when no stepper suits the element.
std::shared_ptr<FeatStepper> MakeFeatureStepper(const FeatStepper::SegParams& options, const StepFeatureRecord& feat,
                                                const MachTree::NamedAxisVals& startAxes,
                                                const InterpSetInfo& interp);

// Builds the stepper over state 17 from state 16 and installs it.
void StartFeatureSubSteps(const FeatStepper::SegParams& options);
// Makes the stepper the current one (the one before is released), sets InPointLoop, starts
// the point loop from the current feature (CopyFeatureToSubStep) and writes the first sub-step.
void InstallSubStepper(std::shared_ptr<FeatStepper> stepper);
// The next sub-step into state 20, the last point becoming state 19. False, with the stepper
// released and InPointLoop cleared, at the feature's end (which is state 17 itself), without a
// stepper, or when the loop has been broken.
bool NextFeatureSubStep();
// State 20 := the stepper's current point, with the element of the feature state (17, or 24 in
// the mill-drill loop) trimmed to the sub-step and a time interpolated between the previous
// feature state (16, or 23) and it.
void WriteSubStepState();
bool HasSubStepper();
void ReleaseSubStepper();

// ---- The axis-state stepper slot (the stepped-move loops) ----
// The slot is the sub-stepper above; InPointLoop is its stepping flag, so while a stepper is
// installed the post reads the current piece as the move (state 19 its start, 20 its end).
// Installs the stepper: the first piece becomes current. An empty stepper installs nothing.
void InstallAxisStateStepper(std::shared_ptr<FeatStepper> stepper);
// A stepper over the current move (state 17) from the machine of state 16 with these limits,
// installed; false, with nothing installed, when no stepper suits the move.
bool InstallFractionStepper(const FeatStepper::SegParams& limits);
// The next piece, the last one (ending at the move's end) included: true with the piece
// current; false, with the stepper released and the stepping flag cleared, past the last
// piece, without a stepper, or when the loop has been broken.
bool StepAxisStateStepper();
// The installed stepper, null without one.
const FeatStepper* InstalledAxisStateStepper();
