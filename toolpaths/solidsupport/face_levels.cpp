#include "toolpaths/solidsupport/face_levels.h"

#include "toolpaths/solidsupport/depth_levels.h"

namespace {
FaceZLevelsProc gFaceZLevels = nullptr;
}

void CollectFaceZLevels(const trOpInfo& info, std::vector<double>& levels) {
  if (gFaceZLevels) gFaceZLevels(info, levels);
  else FaceMillLevels(info, levels);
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
  // The face-mill steps are no flat levels of the solids: only a routine set in their place
  // gives the slab route levels.
  if (!gFaceZLevels) return;
  std::vector<double> zs;
  gFaceZLevels(info, zs);
  for (double z : zs) levels.push_back({z, true});
}

FaceZLevelFlagsProc SetFaceZLevelFlagsProc(FaceZLevelFlagsProc proc) {
  const FaceZLevelFlagsProc old = gFaceZLevelFlags;
  gFaceZLevelFlags = proc;
  return old;
}
