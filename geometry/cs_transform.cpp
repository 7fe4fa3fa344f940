/*
 * Puts the given transform in front of the CS's stored matrix, working on a copy.
 */
#include "geometry/cs_transform.h"

#include "geometry/coord_systems.h"

void TransformCS(int16_t cs, const trMatrix& matrix) {
  if (cs <= 0 || !IsValidCS(cs)) return;
  const trMatrix* current = GetCSMatrix(cs);
  if (!current) return;
  trMatrix m = matrix;
  ConcatMatrices(m, *current);
  SetCSMatrix(cs, m, true);
}
