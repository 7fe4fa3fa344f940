#include "pathdata/shapeops/chain_operations.h"

#include "pathdata/shapeops/shape_combine.h"

void RunChainOperation(int32_t operation, bool keepSources) {
  if (operation < kCombineUnion || operation > kCombineSplit) return;
  // Fewer than two chains is answered by the combination itself, which then changes nothing.
  CombineSelectedShapes(operation, !keepSources);
}
