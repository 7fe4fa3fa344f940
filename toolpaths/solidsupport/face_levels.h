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
