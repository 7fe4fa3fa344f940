#pragma once
// The tick clock of the services (sixtieths of a second, as TickCount), with a seam so that
// tests can drive time instead of waiting for it.
#include <cstdint>

uint32_t CurrentTicks();
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);  // null: the toolbox's TickCount again
