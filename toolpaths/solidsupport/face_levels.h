#pragma once
// The Z levels of the planar faces a face-mill process selects on its solids.
#include <vector>

struct trOpInfo;

// Appends the levels, highest first. Not built yet: the list is left empty unless a routine was
// set in its place.
void CollectFaceZLevels(const trOpInfo& info, std::vector<double>& levels);

// The routine that answers for CollectFaceZLevels until the solids answer themselves (tests set
// one); null restores the empty answer. Returns the routine it replaces.
using FaceZLevelsProc = void (*)(const trOpInfo& info, std::vector<double>& levels);
FaceZLevelsProc SetFaceZLevelsProc(FaceZLevelsProc proc);

// A flat level of the solids with its use flag. A pocket cuts at every level, but only a used
// one ends a slab group: the unused levels above it are cut as slabs of that group.
struct FaceZLevel {
  double z = 0;
  bool used = true;
};
// The levels, highest first, with their use flags: the routine set with
// SetFaceZLevelFlagsProc, else every level of CollectFaceZLevels, each used.
void CollectFaceZLevelFlags(const trOpInfo& info, std::vector<FaceZLevel>& levels);
using FaceZLevelFlagsProc = void (*)(const trOpInfo& info, std::vector<FaceZLevel>& levels);
FaceZLevelFlagsProc SetFaceZLevelFlagsProc(FaceZLevelFlagsProc proc);
