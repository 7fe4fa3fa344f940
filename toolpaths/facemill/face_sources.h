#pragma once
// Where face-mill boundaries come from when they are taken from solids: the process's selected
// bodies, whether its faces lie at one level and the face regions built from them (the solid
// selection mode is asked through document/opcreate/proc_geo_sources.h). The solids layer lies above the toolpaths and fills these calls at start-up;
// until then each gives its neutral answer.
#include <cstdint>
#include <vector>

struct trOpInfo;
struct CRgnContainer;

// Answer of BuildFaceRegions when the user stopped the build (as a 16-bit value).
inline constexpr int16_t kFaceRegionsStopped = int16_t(60280);

struct FaceSourceHooks {
  void (*getProcessSolidList)(int16_t process, std::vector<int32_t>& bodies) = nullptr;
  bool (*isSingleFaceLevel)(int16_t process, int32_t firstBody) = nullptr;
  int32_t (*buildFaceRegions)(int32_t firstBody, int32_t tool, const trOpInfo& info, int32_t flag,
                              const std::vector<double>& levels, CRgnContainer* regions) = nullptr;
};
void SetFaceSourceHooks(const FaceSourceHooks& hooks);
const FaceSourceHooks& GetFaceSourceHooks();

// The bodies the process selects (empty until the solids layer answers). First body: -1 none.
void GetProcessSolidList(int16_t process, std::vector<int32_t>& bodies);
// The process's face selection lies at one level; false until the solids layer answers.
bool IsSingleFaceLevel(int16_t process, int32_t firstBody);
// Fills regions with one region per level from the selected faces: 0, or kFaceRegionsStopped
// when the user stopped. Until the solids layer answers: 0 with no region added.
int32_t BuildFaceRegions(int32_t firstBody, int32_t tool, const trOpInfo& info, int32_t flag,
                         const std::vector<double>& levels, CRgnContainer* regions);
