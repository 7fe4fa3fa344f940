#pragma once
// The coordinate system of a work piece's first rotary axis: its third axis is the rotary axis.
// A principal direction gives one of the work piece's standard machine CSs (X: the YZ CS, Y: the
// ZX CS, Z and a lathe work piece: the XY CS); any other direction gives a temporary CS built
// about it, which lives while a copy of the holder's reference does.
#include <cstdint>

#include "geometry/machine_cs.h"

// wp is 1-based. Returns out.
TempCSRef& GetWPAxisCSRef(TempCSRef& out, int32_t wp);
// Answers the steppers' GetWPAxisCSRef with it.
void InstallWPAxisCSService();
