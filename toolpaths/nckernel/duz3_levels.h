#pragma once
// The levels the Duz3 engine hands back to the contour code: one group per Z slice with the
// tool-offset loops found there and whether the slice forms a net. The contour code only counts
// and shows them; the engine that fills them lives beside this file.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"

// One loop of a level: its features in order. A dropped loop keeps its slot, marked removed.
struct Duz3Loop {
  std::vector<CFeature> features;
  uint8_t removed = 0;
};

struct Duz3LevelGroup {
  double z = -9999999.0;  // not set
  int32_t net = 0;        // 1 marks a level that forms a net
  std::vector<Duz3Loop> loops;
};
using Duz3LevelGroups = std::vector<std::shared_ptr<Duz3LevelGroup>>;

// Live loops (empty ones included), their features and their summed length.
int32_t LGroupLoopCount(const Duz3LevelGroup& group);
int32_t LGroupFeatureCount(const Duz3LevelGroup& group);
double LGroupLength(const Duz3LevelGroup& group);
// Shows the live loops in the geometry window (each loop drawn as a path at once).
void LGroupShowLoops(const Duz3LevelGroup& group);
inline bool LGroupIsNet(const Duz3LevelGroup& group) { return group.net == 1; }
