#pragma once
// The CS-to-CS matrix for path copies. Kept apart because the geometry database's headers and the
// element record both define a GeoRef of their own.
#include <cstdint>

#include "platform/vecmat.h"

// Null when either CS does not exist.
const trMatrix* PathMatrixCSToCS(int16_t from, int16_t to);
