#pragma once
// The Z levels of the planar faces a face-mill process selects on its solids.
#include <vector>

struct trOpInfo;

// Appends the levels, highest first. Not built yet: the list is left empty.
void CollectFaceZLevels(const trOpInfo& info, std::vector<double>& levels);
