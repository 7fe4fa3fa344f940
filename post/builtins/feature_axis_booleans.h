#pragma once
// Booleans about the geometry of the move the post is about to write (which coordinates it
// changes), about the machine axes of the interpolation set at the current stepper state
// (named by an AXIS MOVE, at zero, present in the set), and about the working operation's
// custom data, named values and post-language variables.
#include <cstdint>

struct CFeature;

// The move class of a motion feature: bit 0 it moves in X or Y, bit 1 it moves in Z; 0 for a
// feature that does not move the tool (markers, control elements, dwells) or stands still.
enum : int32_t { kMoveClassXY = 1, kMoveClassZ = 2 };
int32_t FeatureMoveClass(const CFeature& f);
// Whether the feature changes coordinate i (0 X, 1 Y, 2 Z) between its start and its end; an
// arc or circle changes both coordinates of its plane.
bool FeatureMovesAlong(const CFeature& f, int32_t i);

void RegisterFeatureAxisBooleanBuiltins();
