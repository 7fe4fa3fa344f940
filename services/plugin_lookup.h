#pragma once
// The loaded plug-ins as the program's modules see them: how many there are, each one's name and
// file path, and its "getinfo" entry. The plug-in host installs the look-up over its table of
// loaded modules; the renderer puts a stand-in behind it (display/opengl/plugin_lookup.h) that
// is used while nothing else is installed. Without either there are no plug-ins.
#include <cstdint>
#include <string>

struct PlugInEntryInfo {
  std::string name;  // the module's file name as the plug-in reports it
  std::string path;  // the file the module was loaded from
};

using PlugInGetInfoProc = int64_t (*)(int32_t message, int64_t argument, void* pointer);

struct PlugInLookup {
  int32_t (*count)() = nullptr;
  bool (*entry)(int32_t index, PlugInEntryInfo* info) = nullptr;
  int64_t (*call)(int32_t index, int32_t message, int64_t argument, void* pointer) = nullptr;
};

// Installs a look-up (copied); null goes back to the stand-in, or to none.
void SetPlugInLookup(const PlugInLookup* lookup);
// The look-up used while none is installed (copied; null: none).
void SetPlugInLookupStandIn(const PlugInLookup* standIn);
// The stand-in as it is set (empty members when none), for a look-up that lists it after its own.
PlugInLookup GetPlugInLookupStandIn();

int32_t GetNumPlugIns();
// False for an index outside the loaded plug-ins.
bool GetPlugInEntryInfo(int32_t index, PlugInEntryInfo* info);
// The plug-in's "getinfo" answer, with the in-dialog flag (bInWinDialog) set while it runs; 0
// for an index outside the loaded plug-ins.
int64_t CallPlugInGetInfo(int32_t index, int32_t message, int64_t argument, void* pointer);
