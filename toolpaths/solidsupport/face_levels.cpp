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

namespace {
FaceZLevelFlagsProc gFaceZLevelFlags = nullptr;
}

void CollectFaceZLevelFlags(const trOpInfo& info, std::vector<FaceZLevel>& levels) {
  if (gFaceZLevelFlags) {
    gFaceZLevelFlags(info, levels);
    return;
  }
  std::vector<double> zs;
  CollectFaceZLevels(info, zs);
  for (double z : zs) levels.push_back({z, true});
}

FaceZLevelFlagsProc SetFaceZLevelFlagsProc(FaceZLevelFlagsProc proc) {
  const FaceZLevelFlagsProc old = gFaceZLevelFlags;
  gFaceZLevelFlags = proc;
  return old;
}
