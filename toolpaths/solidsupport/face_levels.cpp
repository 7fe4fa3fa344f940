#include "toolpaths/solidsupport/face_levels.h"

void CollectFaceZLevels(const trOpInfo& /*info*/, std::vector<double>& /*levels*/) {}
