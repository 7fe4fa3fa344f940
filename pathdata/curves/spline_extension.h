#pragma once
// The continuation of a spline feature beyond one of its ends, as the profile markers' offsets
// reach past a spline.
#include <cstdint>

class CFeature;

// Beyond the start (a LINE ending at the start) or the end (a LINE beginning there): the
// tangent line as long as the spline. Only this straight continuation is built, which is what
// mode 0 asks for; mode 1 gets it as well. False for a feature that is no spline or has no
// tangent there.
bool ExtendSplineFeature(const CFeature& f, bool atStart, uint8_t mode, CFeature& out);
