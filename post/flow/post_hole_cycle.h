#pragma once
// The hole-cycle iterator of the mill-drill feature loop: a copy of the main posting iterator
// that walks the expanded cycle of one drilled hole, motion by motion, from its
// "MRK.PI.StartMillDrillHole" marker to the hole's end.
#include "pathdata/steppers/stepper_events.h"

// Starts the walk at the hole of the current feature; false when no hole start was found
// before the end of the current loop section. State 23 takes the hole's start.
bool StartHoleCycle();
// The next motion of the hole's cycle; the walk is done at the hole's end or the program's.
void HoleCycleNext();
bool HoleCycleDone();
// The hole-cycle iterator stands at the hole's end: the first leaving marked element when the
// post is at the last step of its loop, else the "MRK.PI.EndMillDrillHole" marker.
bool AtHoleEnd();
const AxisStateRecord& GetHoleCycleState();
// The state before the hole-cycle iterator's last move.
const AxisStateRecord& GetHoleCyclePrevState();
// Releases the hole-cycle iterator and forgets the walk (a run's end).
void ClearHoleCycle();
