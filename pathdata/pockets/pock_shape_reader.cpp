/*
 * Reads one pocket shape through the general path reader by handing it the shape's feature range,
 * or an empty one for a missing shape.
 */
#include "pathdata/pockets/pock_shape_reader.h"

#include "pathdata/pockets/pocket_shapes.h"

namespace {
// A shape that never got features reads as empty (first above last keeps the range as given).
int32_t FirstOf(const trShape* s) { return s && s->has_features() ? s->first : 1; }
int32_t LastOf(const trShape* s) { return s && s->has_features() ? s->last : 0; }
trShape* ShapeOf(trPockShapes& set, int32_t i) { return set.valid_shape(i) ? &set.shape(i) : nullptr; }
}  // namespace

CPockShapeReader::CPockShapeReader(trPockShapes& set, int32_t shape)
    : CPathReader(&set.path, FirstOf(ShapeOf(set, shape)), LastOf(ShapeOf(set, shape))),
      shape_(ShapeOf(set, shape)) {}

CPockShapeReader::CPockShapeReader(trShape& shape, CPath& path)
    : CPathReader(&path, FirstOf(&shape), LastOf(&shape)), shape_(&shape) {}

bool CPockShapeReader::bbox_2d(CBox3d& box) {
  if (!shape_ || !path()) return CPathReader::bbox_2d(box);
  // The box comes from the shape's cache, grown by xAccuracy in x and y, so it can be slightly
  // larger than the one the base reader computes.
  box = shape_->cached_box(*path());
  return true;
}

CLoopReader* CPockShapeReader::clone() { return new CPockShapeReader(*this); }
