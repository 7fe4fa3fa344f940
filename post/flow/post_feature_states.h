#pragma once
// The feature-level stepper states as the post walks: starting a loop over the features a
// toolpath iterator yields, advancing it one feature at a time (previous, current and next
// feature in states 16, 17 and 18), the states carried over at an operation change, and the
// single-value writes of the loops.
#include <cstdint>

#include "post/flow/post_prog_itr.h"

// The first part of every feature-loop start: the feature states reset, 15 the run's start, 0,
// 16 and 12 the state before the loop, 17 and 18 the main iterator's current state.
void BeginFeatureStates();
// Start of a loop over the features of the current section: the main iterator at its first
// event (filtered), 18 the event after it, or empty.
void StartIteratorFeatureSteps(const PostFeatFilter& filter);
// Start of a loop over the program's feature steps from where the main iterator stands: 15 the
// run's start, 16 and 17 the iterator's previous and current state, the cursor placed on the
// operation of state 15, then the next event into 18.
void StartFeatureSteps(const PostFeatFilter& filter);
// State 18 := the next event of the main iterator, or empty at the section's end.
void FindNextFeatureStep(const PostFeatFilter& filter);
// One feature on: 12 := 16, 16 := 17, 17 := 18 (a POINT also becomes 16), then the next one
// into 18; false, changing nothing, when 18 is empty.
bool NextFeatureStep(const PostFeatFilter& filter);
// At an operation change: 10 and 13 take over 32 and 33 (when the post has a previous
// operation), 11, 14 and 8 reset, and unless keepLoopStates the operation- and loop-level
// states.
void OperationChangeSteps(bool keepLoopStates);
// The element type of a state's feature.
void SetStepStateFeatureType(int32_t state, int32_t type);
