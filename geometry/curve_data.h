#pragma once
// Stored curve data of a workgroup: the splines behind curve entities.
#include <cstdint>

// The stored curve of slot in workgroup wg evaluated at parameter t and expressed in cs.
// False, and point untouched, when it cannot be evaluated.
bool CurvePointAt(int16_t wg, int32_t slot, double t, int16_t cs, double* point);
