// Spline evaluation arrives with the stored curve data; until then no curve can be evaluated.
#include "geometry/curve_data.h"

bool CurvePointAt(int16_t wg, int32_t slot, double t, int16_t cs, double* point) { return false; }
