/*
 * Loads a separate dialog module on demand and calls it through entry points looked up by name.
 * The module handle doubles as the loaded flag: while it is null a request to show the dialog does
 * nothing, and a failed load is tried again at the next menu fill.
 */
#include "display/geowindow/font_dialog_module.h"

#include <dlfcn.h>

#include <string>

#include "services/folders.h"
#include "services/log.h"

namespace {

using EntryProc = void (*)();

void* gModule = nullptr;
FontDialogHooks gHooks;

EntryProc Entry(const char* name) { return gModule ? reinterpret_cast<EntryProc>(dlsym(gModule, name)) : nullptr; }

}  // namespace

void SetFontDialogHooks(const FontDialogHooks& hooks) { gHooks = hooks; }

void InitFontDialogModuleFrom(const char* path) {
  if (gModule || !path || !*path) return;
  gModule = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!gModule) {
    KvLogDebug("font dialog module not loaded: %s", dlerror());
    return;
  }
  if (EntryProc init = Entry("InitUI")) init();
}

void InitFontDialogModule() {
  if (gModule) return;
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  // The name is appended without a separator, so the folder path has to end in one.
  InitFontDialogModuleFrom((std::string(folder) + kFontDialogModuleName).c_str());
}

bool IsFontDialogModuleLoaded() { return gModule != nullptr; }

void ShowFontDialog() {
  if (!gModule) return;
  if (gHooks.setInWinDialog) gHooks.setInWinDialog(true);
  if (EntryProc show = Entry("ShowFontUI")) show();
  if (gHooks.setInWinDialog) gHooks.setInWinDialog(false);
}

int FreeFontDialogModule() {
  if (!gModule) return 0;
  const int rc = dlclose(gModule);
  // A closed handle is never used again: the next request loads the module afresh.
  gModule = nullptr;
  return rc == 0 ? 1 : 0;
}

void OnFontMenuFill() { InitFontDialogModule(); }

void OnFontMenuItem(int32_t item) {
  // Only the low 16 bits count, so 65537 opens the dialog as well.
  if (int16_t(item) == 1) ShowFontDialog();
}
