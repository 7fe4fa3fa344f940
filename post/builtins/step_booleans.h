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

// Where the operation the running command addresses stands in the flow. At a tool change: also
// when no operation is active or the post has none. First in its flow: the loop has a further
// operation and none before it, or its post record says so. On another work piece: it is not
// the flow's first operation with a tool, and its work piece differs from the one the run last
// worked on (when the run worked on one).
bool IsToolChangeOp();
bool IsFirstOpInFlow();
bool IsWorkpieceChangeOp();

void RegisterStepBooleanBuiltins();
