#include "toolpaths/holes/hole_module.h"

#include "document/op_services.h"
#include "platform/modules.h"
#include "services/folders.h"
#include "services/log.h"

#include <string>

namespace {
HoleModuleEntries gEntries;
bool gLoaded = false;  // a double's entries are installed

constexpr const char* kModuleName = "BoreFinder.so";
constexpr const char* kEntryNames[] = {
    "qvhf_LoadGroupInfo",    "qvhf_FreeGroupInfo",    "qvhf_GetNumGroup",      "qvhf_GetGroupNumFeat",
    "qvhf_GetGroupInfo",     "qvhf_GetGroupFeatList", "qvhf_ReverseHole",      "qvhf_CopyPaste",
    "qvhf_ChangeHoleWG",     "qvhf_GetNumFeat",       "qvhf_GetFeatSelected",  "qvhf_SetFeatSelected",
    "qvhf_GetNumGroups",     "qvhf_GetGroupSelected", "qvhf_SetGroupSelected", "qvhf_CreateGroup",
    "qvhf_CheckPart",        "qvhf_OpenFileCallback", "qvhf_ReloadBoreInfoCallback"};
constexpr size_t kEntryCount = sizeof kEntryNames / sizeof kEntryNames[0];
static_assert(kEntryCount == 19);

ModuleRef gModule = nullptr;
bool gTried = false;
bool (*gPartOpen)() = nullptr;

bool PartOpen() { return !gPartOpen || gPartOpen(); }
void* gBound[kEntryCount] = {};

bool TryLoad() {
  gTried = true;
  char folder[1024] = {};
  GetCatFolderPath(folder, sizeof folder);
  ModuleRef module = LoadModuleIn(folder, kModuleName);
  if (!module) {
    KvLogDebug("hole recognition: no module %s in %s", kModuleName, folder);
    return false;
  }
  using InitProc = int32_t (*)(int32_t*);
  InitProc init = ModuleEntry<InitProc>(module, "init_plugin");
  const char* missing = init ? nullptr : "init_plugin";
  for (size_t i = 0; i < kEntryCount && !missing; ++i)
    if (!(gBound[i] = FindModuleEntry(module, kEntryNames[i]))) missing = kEntryNames[i];
  if (missing) {
    KvLogDebug("hole recognition: %s has no entry %s; it is not used in this run", kModuleName, missing);
    for (void*& entry : gBound) entry = nullptr;
    FreeModule(module);
    return false;
  }
  int32_t zero = 0;
  init(&zero);
  gModule = module;
  return true;
}
}  // namespace

int32_t CallBoreFinderDispatch() {
  if (!gModule) return -2;
  using DispatchProc = int32_t (*)(int32_t);
  DispatchProc dispatch = ModuleEntry<DispatchProc>(gModule, "dispatch");
  if (!dispatch) return -2;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.setInWinDialog) hooks.setInWinDialog(true);
  const int32_t answer = dispatch(0);
  if (hooks.setInWinDialog) hooks.setInWinDialog(false);
  return answer;
}

void SetBoreFinderPartOpenQuery(bool (*partOpen)()) { gPartOpen = partOpen; }

void FreeBoreFinder() {
  FreeModule(gModule);
  gModule = nullptr;
  for (void*& entry : gBound) entry = nullptr;
}

void ResetBoreFinderForTests() {
  FreeBoreFinder();
  gTried = false;
}

void SetHoleModule(const HoleModuleEntries* entries) {
  gEntries = entries ? *entries : HoleModuleEntries{};
  gLoaded = entries != nullptr;
}

bool LoadBoreFinder() {
  if (gLoaded) return PartOpen();
  if (!gModule && !gTried) TryLoad();
  return gModule != nullptr && PartOpen();
}

int32_t qv_GetHFStartDepth(int32_t hole, int16_t cs, const HoleDepthRef* ref, int32_t mode,
                           double* z) {
  return gLoaded && gEntries.getStartDepth ? gEntries.getStartDepth(hole, cs, ref, mode, z) : -1;
}

int32_t qv_GetHFEndDepth(int32_t tool, int32_t hole, int16_t cs, const HoleDepthRef* ref,
                         int32_t mode, double* z, double* diameter, double* diameter2) {
  return gLoaded && gEntries.getEndDepth
             ? gEntries.getEndDepth(tool, hole, cs, ref, mode, z, diameter, diameter2)
             : -1;
}

int32_t qv_GetHFRStartLevels(int32_t hole, int16_t cs, double* first, double* second) {
  return gLoaded && gEntries.getStartLevels ? gEntries.getStartLevels(hole, cs, first, second)
                                            : -1;
}

int32_t qv_SetHFDepthFirstHole(int32_t hole, int32_t count, const uint8_t* flags, bool useFlags,
                               HoleDepthRef* out) {
  return gLoaded && gEntries.setDepthFirstHole
             ? gEntries.setDepthFirstHole(hole, count, flags, useFlags, out)
             : -1;
}

int32_t qv_GetHoleTopZ(int32_t hole, int16_t cs, double* z) {
  return gLoaded && gEntries.getTopZ ? gEntries.getTopZ(hole, cs, z) : -1;
}

int32_t qv_CreateHoleFeatureCS(int32_t hole, int16_t* cs) {
  return gLoaded && gEntries.createHoleCS ? gEntries.createHoleCS(hole, cs) : -1;
}

int32_t qv_GetHoleFeatureInfoD(int32_t hole, int32_t code, double* out) {
  return gLoaded && gEntries.getInfoD ? gEntries.getInfoD(hole, code, out) : -1;
}

int16_t qv_GetHoleFeatureWPCS(int32_t hole) {
  return gLoaded && gEntries.getWorkpieceCS ? gEntries.getWorkpieceCS(hole) : int16_t(-1);
}
