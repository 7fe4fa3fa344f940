/*
 * Loads the optional recognition module at most once, binds its entries by name and hands them out
 * while it stays loaded. LoadBoreFinder drives TryLoad, and gModule is set only after every entry
 * is bound and the module is initialised, so a non-null gModule means a complete table. The other
 * calls test gModule before they use the module's entries.
 */
#include "toolpaths/holes/hole_module.h"

#include "document/op_services.h"
#include "platform/modules.h"
#include "services/folders.h"
#include "services/log.h"

#include <cstring>
#include <string>

namespace {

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
// Set at the start of the first attempt and kept after a failure or FreeBoreFinder, so only the
// test reset permits another attempt.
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
  // gBound runs parallel to kEntryNames, which BoreFinderEntry relies on; the search stops at the
  // first name not found.
  for (size_t i = 0; i < kEntryCount && !missing; ++i)
    if (!(gBound[i] = FindModuleEntry(module, kEntryNames[i]))) missing = kEntryNames[i];
  if (missing) {
    KvLogDebug("hole recognition: %s has no entry %s; it is not used in this run", kModuleName, missing);
    // Entries already bound point into the module, so they are cleared before it is freed.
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
  // The flag is raised only around the call and lowered before the answer is returned; either step
  // is skipped when no hook is installed.
  if (hooks.setInWinDialog) hooks.setInWinDialog(true);
  const int32_t answer = dispatch(0);
  if (hooks.setInWinDialog) hooks.setInWinDialog(false);
  return answer;
}

void* BoreFinderEntry(const char* name) {
  if (!gModule || !name) return nullptr;
  for (size_t i = 0; i < kEntryCount; ++i)
    if (std::strcmp(kEntryNames[i], name) == 0) return gBound[i];
  return nullptr;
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

bool LoadBoreFinder() {
  // Loading is tried even with no part open; the part query is asked afresh at each call once a
  // module is there.
  if (!gModule && !gTried) TryLoad();
  return gModule != nullptr && PartOpen();
}
