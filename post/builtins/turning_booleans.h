#pragma once
// Booleans of the turning station of the working operation: its direction kind, cycle style and
// option bytes, whether the operation is posted as a canned cycle of the post, and whether its
// lathe tool has the centre form.
#include <cstdint>

// The post definition describes the canned cycle of op's cycle kind (a non-empty `Cycle`
// label): rough turn, rough face, pattern shift or threading, or the finish cycle of a lathe
// contour. The cycle kind is the working operation's.
bool PostHasLatheCycleFor(int16_t op);

void RegisterTurningBooleanBuiltins();
