#pragma once
// The stop rules and the tool placement of the playback loop: the stop-at-operation rule of
// the preferences, with its latch so that the playback stops once per arrival, and the tools
// of all flows placed at their first cutting positions after the flows start over.
#include <cstdint>

#include "pathdata/steppers/flow_pos.h"

class ProgItr;

// True when the playback should stop: current's flow has just arrived at the stop operation
// (the first existing operation from the stored one on) coming from another operation.
bool CheckStopAtOp(const FlowPos& previous, const FlowPos& current, bool seekPending);
void ResetStopLatches();
// Places every flow's tool at the start of its first motion feature; firstMove[k] is cleared
// for each flow placed.
void PlaceInitialTools(const ProgItr& itr, bool* firstMove);
