#pragma once
// A plug-in entry: the host's handle on one command a plug-in offers (its library, its menu
// item, its command code) and the four calls into it. Native plug-ins are shared objects; a
// command a plug-in registers with its own functions is a native entry without a library.
// Managed plug-ins are not hosted here: their entry never loads.
#include "platform/modules.h"

#include <cstddef>
#include <cstdint>

class CPluginInfo {
 public:
  CPluginInfo() = default;
  CPluginInfo(const CPluginInfo&) = default;
  CPluginInfo& operator=(const CPluginInfo&) = default;
  // The table releases an entry through this class; the library a native entry holds stays
  // loaded (clones share it), so destruction frees nothing but the entry.
  virtual ~CPluginInfo() = default;

  virtual bool canInit() = 0;
  virtual int32_t doInit() = 0;
  virtual int32_t doDispatch(int32_t command) = 0;
  virtual int32_t doGetInfo(int32_t code, intptr_t a, intptr_t b) = 0;
  virtual int32_t doUnload() = 0;
  virtual CPluginInfo* clone() const = 0;
  // What the loader does to an entry whose load failed before deleting it: a native entry
  // frees its library.
  virtual void discard() {}

  // Copies with truncation, always NUL-terminated.
  void SetLibraryPath(const char* path);
  void SetFileName(const char* name);
  void SetTitle(const char* text);

  int16_t menuId = -1;
  int16_t menuItem = -1;
  int32_t dispatchId = 0;
  char libraryPath[260] = {};
  char fileName[260] = {};
  char title[80] = {};
};

using PlugInCommandProc = int32_t (*)(int32_t value);

class CUnmanagedPluginInfo : public CPluginInfo {
 public:
  bool canInit() override;
  int32_t doInit() override;
  int32_t doDispatch(int32_t command) override;
  int32_t doGetInfo(int32_t code, intptr_t a, intptr_t b) override;
  int32_t doUnload() override;
  CPluginInfo* clone() const override;
  void discard() override;

  // A command with its own functions: the entry calls them and no library.
  void SetFunctions(PlugInCommandProc dispatch, PlugInCommandProc unload);
  ModuleRef library() const { return library_; }

 private:
  ModuleRef library_ = nullptr;
  PlugInCommandProc dispatchProc_ = nullptr;
  PlugInCommandProc unloadProc_ = nullptr;
};

// Managed assemblies need a runtime this platform does not have: such an entry never loads.
class CManagedPluginInfo : public CPluginInfo {
 public:
  bool canInit() override { return false; }
  int32_t doInit() override { return -1; }
  int32_t doDispatch(int32_t) override { return -2; }
  int32_t doGetInfo(int32_t, intptr_t, intptr_t) override { return -2; }
  int32_t doUnload() override { return -2; }
  CPluginInfo* clone() const override { return new CManagedPluginInfo(*this); }
};
