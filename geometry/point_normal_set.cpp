#include "geometry/point_normal_set.h"

#include "geometry/coord_systems.h"

void TransformPointSet(PointNormalSet& set, const trMatrix& m) {
  for (TPt3d& p : set.points) TransformPos(p, m);
  for (TPt3d& n : set.normals) TransformNorm(n, m);
}

bool TransformPointSetCSToCS(PointNormalSet& set, int16_t from, int16_t to) {
  if (from == to) return true;
  const trMatrix* m = GetMatrixCSToCS(from, to, true);
  if (!m) return false;
  const trMatrix copy = *m;  // the matrix is the CS layer's scratch: keep it through the loop
  TransformPointSet(set, copy);
  return true;
}
