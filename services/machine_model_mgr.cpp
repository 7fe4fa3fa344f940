#include "services/machine_model_mgr.h"

#include <dlfcn.h>

#include <string>

#include "services/folders.h"
#include "services/log.h"

const char* const kMachineModelEntryNames[kMachineModelEntryCount] = {
    "LoadQSX",
    "UnloadQSX",
    "CreateQSXStateData",
    "CopyQSXStateData",
    "DisposeQSXStateData",
    "OnProgItrReset",
    "OverrideInitialAxisSet",
    "OverrideAxisSet",
    "SetInitialInterpNodes",
    "SetInterpNodes",
    "SetInterpAxes",
    "ForceDeduceInterpAxes",
    "MoveToParkLoc",
    "MakeToolPosChangeAxisMoves",
    "ShowUtilDlog",
    "CloseUtilDlog",
    "ProcessInCustomQSX",
    "InitForQSXReflection",
    "CheckMDDMatch",
};

MachineModelMgrHolder::~MachineModelMgrHolder() { Unload(); }

bool MachineModelMgrHolder::Load(const char* path) {
  if (module_) return true;
  if (path == nullptr || *path == 0) return false;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    KvLogDebug("machine model manager not loaded: %s", dlerror());
    return false;
  }
  module_ = module;
  for (int32_t i = 0; i < kMachineModelEntryCount; ++i)
    entries_[i] = dlsym(module_, kMachineModelEntryNames[i]);
  // Modules export the machine-match entry under one of two names.
  void*& match = entries_[static_cast<int32_t>(MachineModelEntry::CheckMDDMatch)];
  if (match == nullptr) match = dlsym(module_, kMachineModelMatchAltName);
  return true;
}

void MachineModelMgrHolder::Unload() {
  for (void*& e : entries_) e = nullptr;
  if (module_) dlclose(module_);
  module_ = nullptr;
}

void* MachineModelMgrHolder::Entry(MachineModelEntry entry) const {
  const int32_t i = static_cast<int32_t>(entry);
  if (module_ == nullptr || i < 0 || i >= kMachineModelEntryCount) return nullptr;
  return entries_[i];
}

MachineModelMgrHolder& GetMachineModelMgr() {
  static MachineModelMgrHolder holder;
  return holder;
}

bool LoadMachineModelMgr() {
  static const bool attempted = [] {
    char folder[1024];
    GetCatFolderPath(folder, sizeof folder);
    const std::string path = std::string(folder) + kMachineModelModule;
    GetMachineModelMgr().Load(path.c_str());
    return true;
  }();
  (void)attempted;
  return GetMachineModelMgr().IsLoaded();
}
