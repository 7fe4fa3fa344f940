#pragma once
// Points with their surface normals (one normal per point, or none), as the face slicers and the
// exchange of measured points carry them, and their moves between coordinate systems.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

struct PointNormalSet {
  std::vector<TPt3d> points;
  std::vector<TPt3d> normals;
};

// Every position moved by m (TransformPos) and every normal turned by it (TransformNorm).
void TransformPointSet(PointNormalSet& set, const trMatrix& m);
// The set carried from CS `from` into CS `to` (work pieces included); unchanged when the two are
// the same CS. False, the set unchanged, when there is no matrix between them.
bool TransformPointSetCSToCS(PointNormalSet& set, int16_t from, int16_t to);
