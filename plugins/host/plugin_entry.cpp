/*
 * Carries out the calls into a native plug-in by looking up its functions by name in the loaded
 * library, with a fixed result when one is missing. canInit must succeed before doInit, since it
 * sets library_; an entry given its own functions through SetFunctions skips both and dispatches
 * through the stored pointers.
 */
#include "plugins/host/plugin_entry.h"

#include <cstring>

namespace {

void CopyField(char* field, size_t size, const char* text) {
  if (!text) text = "";
  // strncpy adds no NUL when the text fills the space, so the last byte is set by hand: an 80-byte
  // title holds at most 79 characters.
  std::strncpy(field, text, size - 1);
  field[size - 1] = '\0';
}

using InitProc = int32_t (*)(char* title80);
using GetInfoProc = int32_t (*)(int32_t id, int32_t code, intptr_t a, intptr_t b);

}  // namespace

void CPluginInfo::SetLibraryPath(const char* path) { CopyField(libraryPath, sizeof libraryPath, path); }
void CPluginInfo::SetFileName(const char* name) { CopyField(fileName, sizeof fileName, name); }
void CPluginInfo::SetTitle(const char* text) { CopyField(title, sizeof title, text); }

bool CUnmanagedPluginInfo::canInit() {
  ModuleRef m = LoadModule(libraryPath);
  if (!m) return false;
  if (!FindModuleEntry(m, "init_plugin")) {
    FreeModule(m);
    library_ = nullptr;
    return false;
  }
  library_ = m;
  return true;
}

int32_t CUnmanagedPluginInfo::doInit() {
  if (!library_) return -1;
  auto init = ModuleEntry<InitProc>(library_, "init_plugin");
  if (!init) return -1;
  std::memset(title, 0, sizeof title);
  const int32_t result = init(title);
  // A plug-in that fills the whole buffer leaves a title cut at 79 characters.
  title[sizeof title - 1] = '\0';
  return result;
}

int32_t CUnmanagedPluginInfo::doDispatch(int32_t command) {
  PlugInCommandProc proc =
      library_ ? ModuleEntry<PlugInCommandProc>(library_, "dispatch") : dispatchProc_;
  return proc ? proc(command) : -2;
}

int32_t CUnmanagedPluginInfo::doGetInfo(int32_t code, intptr_t a, intptr_t b) {
  if (!library_) return -3;
  auto getinfo = ModuleEntry<GetInfoProc>(library_, "getinfo");
  return getinfo ? getinfo(dispatchId, code, a, b) : -2;
}

int32_t CUnmanagedPluginInfo::doUnload() {
  PlugInCommandProc proc = library_ ? ModuleEntry<PlugInCommandProc>(library_, "unload") : unloadProc_;
  // Having no unload function is not an error, unlike a missing dispatch, which gives -2.
  return proc ? proc(dispatchId) : 0;
}

CPluginInfo* CUnmanagedPluginInfo::clone() const { return new CUnmanagedPluginInfo(*this); }

// Clones share the library handle, so this is only for an entry that has not been cloned.
void CUnmanagedPluginInfo::discard() {
  FreeModule(library_);
  library_ = nullptr;
}

void CUnmanagedPluginInfo::SetFunctions(PlugInCommandProc dispatch, PlugInCommandProc unload) {
  dispatchProc_ = dispatch;
  unloadProc_ = unload;
  library_ = nullptr;
}
