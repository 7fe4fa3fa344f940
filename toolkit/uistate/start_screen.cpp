/*
 * Keeps one process-wide record of an optional drawing module and decides whether it can be used.
 * The readiness test loads on first need, loading fills the record from the folder in force at
 * that moment, and one check of the module and its entries gives the answer. Setting another
 * folder leaves a module already loaded as it is; it counts from the next load.
 */
#include "toolkit/uistate/start_screen.h"

#include "services/folders.h"
#include "services/log.h"

namespace {

StartScreenModule gModule;
std::string gFolder;

// A cleared record fails at the first test, so callers need no separate check for a missing
// module.
bool Usable(const StartScreenModule& r) {
  return r.module && r.drawNoPartBG && r.startSplashScreen && r.writeSplashStatus && r.getSplashWindowHandle &&
         r.endSplash && r.drawAboutBG;
}

}  // namespace

StartScreenModule& GetStartScreenModule() { return gModule; }

void SetStartScreenModuleFolder(const std::string& folder) { gFolder = folder; }

std::string StartScreenModuleFolder() {
  if (!gFolder.empty()) return gFolder;
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) != 0) return {};
  return folder;
}

bool LoadStartScreenModule(StartScreenModule& rec) {
  // The old module goes first: the next line overwrites the only handle this record has to it, and
  // the old entries with it.
  if (rec.module) FreeModule(rec.module);
  rec = StartScreenModule{};
  rec.module = LoadModuleIn(StartScreenModuleFolder(), kStartScreenModuleName);
  rec.loadTried = true;
  if (rec.module) {
    rec.drawNoPartBG = ModuleEntry<DrawNoPartBGProc>(rec.module, "DrawNoPartBG");
    rec.startSplashScreen = FindModuleEntry(rec.module, "StartSplashScreen");
    rec.writeSplashStatus = FindModuleEntry(rec.module, "WriteSplashStatus");
    rec.getSplashWindowHandle = FindModuleEntry(rec.module, "GetSplashWindowHandle");
    rec.endSplash = FindModuleEntry(rec.module, "EndSplash");
    rec.drawAboutBG = FindModuleEntry(rec.module, "DrawAboutBG");
  }
  if (Usable(rec)) return true;
  if (rec.module) {
    KvLogDebug("%s lacks one of its six entries: not used", kStartScreenModuleName);
    FreeModule(rec.module);
    rec = StartScreenModule{};
  }
  return false;
}

bool IsStartScreenModuleReady(StartScreenModule& rec) {
  if (!rec.loadTried) LoadStartScreenModule(rec);
  return Usable(rec);
}

void UnloadStartScreenModule(StartScreenModule& rec) {
  if (rec.module) FreeModule(rec.module);
  rec = StartScreenModule{};
}
