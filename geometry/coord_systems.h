#pragma once
// Conversions between coordinate systems used by the geometry access layer. A conversion
// reports whether it happened: a caller that gets false keeps its record or point unconverted
// and must not pretend it is in the target CS.
#include "geometry/entity_records.h"

#include <cstdint>

// Converts a point (three doubles, in place) from CS `from` to CS `to`. True and the point
// unchanged when from == to.
bool TransformPosCS(double* point, int16_t from, int16_t to, bool workpieceFlag = true);

// Re-express a copied record in CS `cs` and store `cs` in it. True when nothing needed doing.
bool SetPointCS(trPoint& rec, int16_t cs);
bool SetLineCS(trLine& rec, int16_t cs);
bool SetCircleCS(trCircle& rec, int16_t cs);  // false also when the planes are not parallel

// The current CS number (0 none).
int16_t GetCurCS();
