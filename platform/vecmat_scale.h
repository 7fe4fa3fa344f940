#pragma once
// Scale matrices and the test of an uneven scale in the XY plane (vecmat.cpp). Kept apart from
// vecmat.h, which nearly every file includes, so that the few users pay for them alone.
#include "platform/vecmat.h"

// True when the matrix does not scale the XY plane uniformly: the images of the X and Y axes
// differ in length or are not square to each other (a circle would map to an ellipse).
bool MatrixScaleNonUniform2d(const trMatrix& mat);
// The scaling by scales.x, scales.y and scales.z along the axes, no translation.
trMatrix& ScalingMatrix(trMatrix& mat, const TPt3d& scales);
// The scaling by scales about `point` instead of the origin: point stays where it is and every
// other point p goes to point + scales * (p - point). Scales of -1 on the mirrored axes and 1 on
// the others give the mirror through the planes that pass through point.
trMatrix& MirrorMatrix(trMatrix& mat, const TPt3d& scales, const TPt3d& point);
