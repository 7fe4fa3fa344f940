// Until the coordinate-system layer exists only conversions within one CS succeed: a
// conversion between two different CSs reports failure and leaves its argument untouched.
#include "geometry/coord_systems.h"

bool TransformPosCS(double* point, int16_t from, int16_t to, bool workpieceFlag) {
  return from == to;
}

bool SetPointCS(trPoint& rec, int16_t cs) { return rec.cs == cs; }
bool SetLineCS(trLine& rec, int16_t cs) { return rec.cs == cs; }
bool SetCircleCS(trCircle& rec, int16_t cs) { return rec.cs == cs; }

int16_t GetCurCS() { return 0; }
