#pragma once
// Booleans about where the post stands: its loop, the operation sequence (tool changes, first
// and last operations of the flow), and the move it is about to write (rapid, arc, circle in
// the current plane, markers, the arc limits of the definition).
#include <cstdint>

struct CFeature;

// The feature of the current move's end state.
const CFeature& CurrentMoveFeature();
// The loop operation machines in the plane last written (always for a lathe operation the post
// turns).
bool OpPlaneIsCurrent();
// Custom features reach the post: the definition allows them, a stepper post, or stepper-style
// repeats.
bool PostAllowsCustomFeats();

void RegisterStepBooleanBuiltins();
