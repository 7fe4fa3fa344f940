#pragma once
// The coordinate-system calls of the steppers, kept apart from the element record because the
// geometry database's headers and the record each define a GeoRef of their own.
#include <cstdint>

#include "platform/vecmat.h"

namespace StepCS {
trMatrix MatrixCSToCS(int16_t from, int16_t to, bool workpieceFlag);
trMatrix CSMatrix(int16_t cs);     // CS to part
trMatrix CSInvMatrix(int16_t cs);  // part to CS
TPt3d& TransformPos(TPt3d& p, int16_t from, int16_t to);
TPt3d& TransformVec(TPt3d& v, int16_t from, int16_t to);
int32_t CSWorkpiece(int16_t cs);
}  // namespace StepCS
