/*
 * Keeps the one loaded engine library and its entry in gModule, which the functions here share.
 * Loading must come first: it fetches the entry and sends the start command through it. Later
 * commands go through that same pointer, and unloading clears it so that senders answer 0.
 */
#include "toolpaths/adv3d/adv3d_module.h"

#include "platform/modules.h"
#include "services/folders.h"
#include "toolpaths/adv3d/adv3d_host.h"

namespace {

struct Adv3DModuleState {
  ModuleRef module = nullptr;
  Adv3DRunProc entry = nullptr;
  bool loaded = false;
};
Adv3DModuleState gModule;

}  // namespace

int32_t LoadAdv3DModuleIn(const std::string& folder) {
  if (gModule.module) return 0;  // there is no reload
  gModule.module = LoadModuleIn(folder, kAdv3DModuleName);
  if (!gModule.module) {
    gModule.loaded = false;
    return 0;
  }
  gModule.entry = ModuleEntry<Adv3DRunProc>(gModule.module, kAdv3DEntryName);
  if (!gModule.entry) {
    gModule.loaded = false;
    return 0;
  }
  const int32_t result = gModule.entry(kAdv3DStart, Adv3DHostCallback, nullptr);
  // Set only after the start command returns, so while the engine handles that command the entry
  // is already present but IsAdv3DModuleLoaded still answers false.
  gModule.loaded = true;
  return result;
}

int32_t LoadAdv3DModule() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  return LoadAdv3DModuleIn(folder);
}

void UnloadAdv3DModule() {
  // A library that loaded without the entry is freed too.
  if (gModule.module) FreeModule(gModule.module);
  gModule.module = nullptr;
  gModule.entry = nullptr;
  gModule.loaded = false;
}

bool IsAdv3DModuleLoaded() { return gModule.loaded; }
bool HasAdv3DEntry() { return gModule.entry != nullptr; }

int32_t SendAdv3DCommand(int32_t command, Adv3DCallback callback, void* argument) {
  if (!gModule.entry) return 0;
  return gModule.entry(command, callback, argument);
}
