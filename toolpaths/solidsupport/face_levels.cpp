#include "toolpaths/solidsupport/face_levels.h"

namespace {
FaceZLevelsProc gFaceZLevels = nullptr;
}

void CollectFaceZLevels(const trOpInfo& info, std::vector<double>& levels) {
  if (gFaceZLevels) gFaceZLevels(info, levels);
}

FaceZLevelsProc SetFaceZLevelsProc(FaceZLevelsProc proc) {
  const FaceZLevelsProc old = gFaceZLevels;
  gFaceZLevels = proc;
  return old;
}
