#pragma once
// One edge of a solid into the global solid selection (the face-and-edge list), as the edge
// chains and the selection of a body's edges put them there.
#include <cstdint>

#include "solids/bi/body_interface.h"

// With toggle a listed edge is taken out and any other added; without, the edge is added.
void SelectSolidEdge(int32_t solid, UBiEntity edge, bool toggle, bool redraw);
