#pragma once
// How the renderer finds the preferences module among the loaded plug-ins. The plug-in host
// fills this lookup when it loads modules; until then the lookup sees our own preferences
// module ("settingsui.dll") as the one loaded plug-in.
#include <cstdint>
#include <string>

struct PlugInEntryInfo {
  std::string name;  // the module's file name as the plug-in reports it
};

using PlugInGetInfoProc = int64_t (*)(int32_t message, int64_t argument, void* pointer);

struct PlugInLookup {
  int32_t (*count)() = nullptr;
  bool (*entry)(int32_t index, PlugInEntryInfo* info) = nullptr;
  int64_t (*call)(int32_t index, int32_t message, int64_t argument, void* pointer) = nullptr;
};

// Null puts the stand-in back.
void SetPlugInLookup(const PlugInLookup* lookup);

int32_t GetNumPlugIns();
bool GetPlugInEntryInfo(int32_t index, PlugInEntryInfo* info);
// 0 for an index outside the loaded plug-ins.
int64_t CallPlugInGetInfo(int32_t index, int32_t message, int64_t argument, void* pointer);
