#pragma once
// The Z levels a face-mill process cuts at, and the flat levels of the pocket's slab route.
#include <vector>

struct trOpInfo;

// The face-mill levels, highest first: the even steps from the top to the floor
// (FaceMillLevels), unless a routine was set in their place.
void CollectFaceZLevels(const trOpInfo& info, std::vector<double>& levels);

// The routine that answers for CollectFaceZLevels (tests set one); null restores the even
// steps. Returns the routine it replaces.
using FaceZLevelsProc = void (*)(const trOpInfo& info, std::vector<double>& levels);
FaceZLevelsProc SetFaceZLevelsProc(FaceZLevelsProc proc);

// A flat level of the solids with its use flag. A pocket cuts at every level, but only a used
// one ends a slab group: the unused levels above it are cut as slabs of that group.
struct FaceZLevel {
  double z = 0;
  bool used = true;
};
// The levels, highest first, with their use flags: the routine set with
// SetFaceZLevelFlagsProc, else every level of the routine set with SetFaceZLevelsProc, each
// used; none while neither is set.
void CollectFaceZLevelFlags(const trOpInfo& info, std::vector<FaceZLevel>& levels);
using FaceZLevelFlagsProc = void (*)(const trOpInfo& info, std::vector<FaceZLevel>& levels);
FaceZLevelFlagsProc SetFaceZLevelFlagsProc(FaceZLevelFlagsProc proc);
