#pragma once
// The feature-level stepper states as the post walks: starting a loop over the features a
// toolpath iterator yields, advancing it one feature at a time (previous, current and next
// feature in states 16, 17 and 18), the states carried over at an operation change, and the
// single-value writes of the loops.
#include <cstdint>

#include "pathdata/store/stored_path.h"
#include "post/flow/post_prog_itr.h"

// The first part of every feature-loop start: the feature states reset, 15 the run's start, 0,
// 16 and 12 the state before the loop, 17 and 18 the main iterator's current state.
void BeginFeatureStates();
// Start of a loop over the features of the current section: the main iterator at its first
// event (filtered), 18 the event after it, or empty.
void StartIteratorFeatureSteps(PostFeatFilter filter);
// Start of a loop over the program's feature steps from where the main iterator stands: 15 the
// run's start, 16 and 17 the iterator's previous and current state, the cursor placed on the
// operation of state 15, then the next event into 18.
void StartFeatureSteps(PostFeatFilter filter);
// State 18 := the next event of the main iterator, or empty at the section's end.
void FindNextFeatureStep(PostFeatFilter filter);
// One feature on: 12 := 16, 16 := 17, 17 := 18 (a POINT also becomes 16), then the next one
// into 18; false, changing nothing, when 18 is empty.
bool NextFeatureStep(PostFeatFilter filter);
// At an operation change: 10 and 13 take over 32 and 33 (when the post has a previous
// operation), 11, 14 and 8 reset, and unless keepLoopStates the operation- and loop-level
// states.
void OperationChangeSteps(bool keepLoopStates);
// The element type of a state's feature.
void SetStepStateFeatureType(int32_t state, int32_t type);

// ---- The point loop (states 19 and 20) ----
// 19 (the previous point), or 20 (the current one), := state s when it is filled, else 28.
void SetSubStepStart(int32_t s);
void SetSubStepCurrent(int32_t s);
// SetSubStepCurrent, then state 20's axis values := values.
void SetSubStepCurrentAxes(int32_t s, MachTree::NamedAxisVals values);
// The current point of the point loop: state 20 from the current feature (17), its feature
// collapsed to the point and its machine placed there through the tracked axes.
void SetPointStep(const TPt3d& point);
// The same with a feature and a time of its own, the machine placed without the tracked axes.
void SetPointStepFeature(const TPt3d& point, const StepFeatureRecord& feature, double time);
// 19 := the previous feature (16) carrying the current feature's element (17).
void CopyFeatureToSubStep();
// The state's axis values := values.
void SetStepStateAxisValues(int32_t state, MachTree::NamedAxisVals values);

// ---- The turning canned-path walk ----
// Starts the feature loop over a canned path instead of the main iterator's steps: the main
// iterator at the entering operation's start, 22 and 0 standing at the path's first move, 17
// at its end, 18 the next element; every next state read from the path advances the step
// number by 1 / (elements of the path). The walk ends with the next start or an operation
// change.
void StartCannedPathSteps(const CPath& path);
bool InCannedPathWalk();
// Drops the walk's reader and its share of the path (a run's start and end).
void EndCannedPathWalk();
// The state's feature becomes the element (converted for posting, in the state's operation)
// and its machine is placed at the element's end, or at its start (the feature then ending
// there too) when atStart.
void BuildStepStateFromFeature(const CFeature& feature, int32_t state, bool atStart);
