#pragma once
// Moves cut from the positions of a feature stepper: multi-axis moves (XYZABC, XYZIJK) and
// moves of a flow wrapped around its rotary axis are collected into a list of tool frames and
// stamped frame by frame with the tool turned to each frame's axis; curved moves in a fixed axis
// (splines, 3-D arcs, spirals) are stamped pixel by pixel between their stepper positions.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class FeatStepper;

// Tool frames of one feature: column 3 the tip, column 2 the tool axis, in the feature's CS.
using StepList = std::vector<trMatrix>;

// False (list untouched) for feature types other than 18, 19, 32, 33, 35, 36 and 38, and when
// no stepper can be made for the feature.
bool CollectAxisSteps(StepList& steps, const CFeature& feature, int16_t tool);
bool NeedsWrapStepping(const CFeature& feature, int16_t cs);
// True when the list holds steps afterwards.
bool CollectWrapSteps(StepList& steps, const CFeature& feature, int16_t cs, int16_t op,
                      int32_t flowSlot);
// False when the list holds fewer than 2 steps; cs is the CS of the frames.
bool StampAxisSteps(const StepList& steps, int16_t cs, bool show, int32_t wpSlot, int32_t flowSlot);
void StepFeatureCut(const CFeature& feature, bool show, int32_t wpSlot, int32_t flowSlot);
void StampStepperPositions(FeatStepper& stepper, bool show, int32_t wpSlot, int32_t flowSlot);
// A wrapped straight or curved move swept with the slot's wrap envelope.
void SweepWrappedCut(const CFeature& feature, int16_t cs, bool complete, bool show, int32_t wpSlot,
                     int32_t flowSlot);
// pos in render space.
void AdvanceWrapEnvelope(const TPt3d& pos, bool first, int32_t wpSlot, int32_t flowSlot);
// Shows the flow's tool at the feature's start without rendering the move; true when placed.
bool PlaceToolAtFeatureStart(const CFeature& feature, int16_t tool, int16_t renderCS,
                             int16_t featCS, int32_t wpSlot, int32_t flowSlot);

// The work piece (1 without an axis block) and the tool (0 without one) an XYZABC move names.
int32_t XYZABCWorkpiece(const CFeature& feature);
int16_t XYZABCTool(const CFeature& feature);

// Step lengths of wrapped moves (document units) for the slot's wrap radius.
double WrapLinearStep(int16_t tool, int32_t flowSlot);
double WrapChordStep(int16_t tool, int32_t flowSlot);
double WrapStepLength(const CFeature& feature, int16_t cs, int32_t flowSlot);
