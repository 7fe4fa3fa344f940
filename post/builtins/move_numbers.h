#pragma once
// Numbers of the move being written (arc centre, radius and sweep, helix rise, direction
// angles, length), the arc-centre and arc-radius words built from them, and the numbers of
// posting values, text-operation keywords, named callbacks and the output size.
#include <cstdint>

// The radius of the current move's arc in output units; negative over 180 degrees when the
// definition asks for it (`negFor180`).
double ArcRadiusValue();
// The arc centre along the first (index 0) or second (index 1) arc axis.
double ArcCenterValue(int32_t index);
// The arc centre along linear slot 0 to 2 as number 264 + slot gives it: absolute, or measured
// from the move's start as written; 0 when the slot is not linear at the centre state.
double ArcCenterComponent(int32_t slot);

void RegisterMoveNumberBuiltins();
