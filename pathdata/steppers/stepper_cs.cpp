/*
 * Forwards the steppers' coordinate-system calls to the geometry database, handing matrices back
 * by value so that callers hold their own copy; equal systems get a default-constructed matrix
 * without a lookup.
 */
#include "pathdata/steppers/stepper_cs.h"

#include "geometry/coord_systems.h"

namespace StepCS {
trMatrix MatrixCSToCS(int16_t from, int16_t to, bool workpieceFlag) {
  if (from == to) return trMatrix{};
  return *GetMatrixCSToCS(from, to, workpieceFlag);
}
trMatrix CSMatrix(int16_t cs) { return *GetCSMatrix(cs); }
trMatrix CSInvMatrix(int16_t cs) { return *GetCSInvMatrix(cs); }
TPt3d& TransformPos(TPt3d& p, int16_t from, int16_t to) { return TransformPosCS(p, from, to, true); }
TPt3d& TransformVec(TPt3d& v, int16_t from, int16_t to) { return TransformVecCS(v, from, to); }
int32_t CSWorkpiece(int16_t cs) { return GetCSWorkpiece(cs); }
}  // namespace StepCS
