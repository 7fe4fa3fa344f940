#include "app/pending_calls.h"

#include "display/geowindow/geo_ports.h"

#include "app/start_files.h"
#include "app/window_table.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/part_preview.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "plugins/host/plugin_table.h"
#include "services/alerts.h"
#include "services/log.h"

#include <string>

namespace {

PendingCallHooks gHooks;

}  // namespace

void SetPendingCallHooks(const PendingCallHooks& hooks) { gHooks = hooks; }
const PendingCallHooks& GetPendingCallHooks() { return gHooks; }

int16_t GetFrontWorkWindow() {
  return gHooks.getFrontWorkWindow ? gHooks.getFrontWorkWindow() : kNoWindow;
}

void FrameActivePalette(bool active) {
  if (gHooks.frameActivePalette) gHooks.frameActivePalette(active);
}

void SetRegistryState(int16_t windowNumber, int16_t state) {
  if (gHooks.setRegistryState) gHooks.setRegistryState(windowNumber, state);
}

bool IsGeoOffscreenWorldOpen() {
  if (gHooks.geoOffscreenWorldExists) return gHooks.geoOffscreenWorldExists();
  return GeoOffscreenPortExists();
}

int32_t ShellOpenPart(const char* path) {
  if (gHooks.openPart) return gHooks.openPart(path);
  if (!path || !*path) return -1;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : p.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0 || name.empty() || name.size() > 255) {
    OK_Alert("'", path, "' could not be opened: its folder cannot be reached.");
    return -1;
  }
  Str255 counted;
  c2pstrcpy(counted, name.c_str());
  return OpenPartFile(counted, wd, false) ? 0 : -1;
}

bool CloseOpenPart(bool noQuestion, bool save) {
  if (gHooks.closePart) {
    gHooks.closePart(noQuestion, save);
    return true;
  }
  return ClosePart(noQuestion, save);
}

bool IsQuietPartOpen() { return InQuietPartOpen(); }

int32_t SavePart(int32_t flags1, int32_t flags2, bool quiet) {
  if (gHooks.savePart) return gHooks.savePart(flags1, flags2, quiet);
  return SaveCurrentPart(flags1, true, 0) ? 0 : -1;
}

bool CompactPartHolderSolids() {
  return gHooks.compactPartHolderSolids && gHooks.compactPartHolderSolids();
}

uint8_t GetCurrentUnitFlag() { return GetDefaultPartInfo().units; }

bool SelectMachineByName(const char* name) {
  if (gHooks.selectMachineByName) return gHooks.selectMachineByName(name);
  KvLogInfo("machine \"%s\": the machine subsystem is not there yet; selection passed",
            name ? name : "");
  return true;
}

bool SelectDefaultMachine() {
  if (gHooks.selectDefaultMachine) return gHooks.selectDefaultMachine();
  KvLogInfo("default machine: the machine subsystem is not there yet; selection passed");
  return true;
}

void RunStartupMacro(const char* argument) {
  if (gHooks.runStartupMacro) {
    gHooks.runStartupMacro(argument);
    return;
  }
  // The macro module is a plug-in like any other: found in the table by its file name.
  constexpr char kMacroModule[] = "ScriptRunner.so";
  using StartupMacroProc = void (*)(const char* argument);
  const int32_t n = LookupPlugInEntry(kMacroModule, nullptr, nullptr);
  auto proc = ModuleEntry<StartupMacroProc>(GetPlugInLibrary(n), "StartupMacro");
  if (!proc) {
    KvLogInfo("start-up macro \"%s\": no macro module \"%s\" is loaded", argument ? argument : "", kMacroModule);
    return;
  }
  proc(argument ? argument : "");
}

