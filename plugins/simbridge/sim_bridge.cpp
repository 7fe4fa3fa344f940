/*
 * Finds an optional simulation module on disk, obtains one session object from it and passes host
 * calls on to that object. The first call that needs the session runs the search; gSession and
 * gTried then hold the outcome, so later calls cost only a test of these two. Hooks set by the
 * host decide whether loading is allowed and let a plug-in request switch the render display. The
 * callback table at the end is separate state: it is filed and read without touching the session.
 */
#include "plugins/simbridge/sim_bridge.h"

#include "display/geowindow/geo_repaint.h"
#include "platform/modules.h"
#include "plugins/api/qv_plugin.h"
#include "services/folders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace {

SimBridgeHooks gHooks;
SimSession* gSession = nullptr;
// Set by the first attempt whatever its outcome, so a missing module does not cost a folder search
// on every forwarded call.
bool gTried = false;
// The plug-ins' machine-simulation callbacks by kind; only kind 0 is ever filed.
std::map<int32_t, void*> gMachineSimCallbacks;

// Must stay in lower case: SameNameNoCase folds only the letters of the name it is given, so a
// capital here would never match.
constexpr const char kModuleName[] = "kinemasim.so";

// Folds the ASCII letters A to Z alone, independent of the locale. The length test leaves out the
// literal's terminating zero and keeps the index below within both strings.
bool SameNameNoCase(const std::string& name) {
  if (name.size() != sizeof kModuleName - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kModuleName[i]) return false;
  }
  return true;
}

}  // namespace

const SimBridgeHooks& GetSimBridgeHooks() { return gHooks; }
void SetSimBridgeHooks(const SimBridgeHooks& hooks) { gHooks = hooks; }

std::string FindSimModule(const std::string& folder) {
  namespace fs = std::filesystem;
  // The error_code overloads keep file system errors from being thrown. A folder that cannot be
  // opened gives no entries and so an empty answer, and an error midway ends the listing with what
  // was read so far.
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // The file system's own order differs between machines; byte order of the names does not.
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  // The search goes depth first in name order. With a folder "Addons" beside "kinemasim.so",
  // "Addons" is searched first because 'A' (65) sorts before 'k' (107), and a module inside it
  // wins over the one beside it.
  for (const fs::directory_entry& e : entries) {
    const std::string name = e.path().filename().string();
    // A linked folder is not followed: a link back up the tree would never end the search.
    if (e.is_directory(ec) && !e.is_symlink(ec)) {
      std::string found = FindSimModule(e.path().string());
      // is_regular_file follows links, so a link to a module file is accepted here, while a linked
      // folder that bears the name is passed over.
      if (!found.empty()) return found;
    } else if (SameNameNoCase(name) && e.is_regular_file(ec)) {
      return e.path().string();
    }
  }
  return {};
}

bool LoadSimSession() {
  if (gSession) return true;
  if (gTried) return false;
  // Set before the checks below, so a refusal in mini-app mode uses up the attempt too, and the
  // hooks have to be in place before the first call. It also ends recursion: a forwarder called
  // while the module is still loading finds the flag set and no session, and gives its default.
  gTried = true;
  if (gHooks.isMiniAppMode && gHooks.isMiniAppMode()) return false;
  char folder[1024];
  if (qv_GetFolderPath(3, folder, sizeof folder) != 0) return false;
  const std::string path = FindSimModule(folder);
  if (path.empty()) return false;
  // The module stays loaded for the whole run, also when its object is refused.
  ModuleRef module = LoadModule(path);
  if (!module) return false;
  auto entry = ModuleEntry<GetSimSessionProc>(module, "GetSimSession");
  if (!entry) return false;
  SimSession* session = entry();
  if (!session) return false;
  // The version has to match exactly before any other method of the object is called. gSession is
  // assigned only after this test, so no forwarder can reach an object that was refused.
  if (session->GetInterfaceVersion() != kSimSessionVersion) return false;
  gSession = session;
  return true;
}

bool IsSimSessionPresent() { return gSession != nullptr; }
SimSession* CurrentSimSession() { return gSession; }

// Both are cleared together: with gTried left set, LoadSimSession would answer false from then on.
// The object itself is not released here.
void ForgetSimSession() {
  gSession = nullptr;
  gTried = false;
}

bool IsGeomWinControlMode() { return GetGeoWindowControlMode(false) != 0; }

bool SimDrawsGeomWindow() { return gSession && IsGeomWinControlMode() && gSession->DrawsGeomWindow(); }

bool IsMachSimExtraOn() { return false; }

// ---- Forwarders ---------------------------------------------------------------------------------

void SimSetHostCallback(SimHostProc proc) {
  // A true answer from LoadSimSession guarantees that gSession is not null, which is why the
  // forwarders use it without a test of their own.
  if (LoadSimSession()) gSession->SetHostCallback(proc, 0);
}
void SimOnLayoutSaved() {
  if (LoadSimSession()) gSession->OnLayoutSaved();
}
void SimSetPlaybackFlag(bool playing) {
  if (LoadSimSession()) gSession->SetPlaybackFlag(playing);
}
int32_t SimReleaseGeomWindow() { return LoadSimSession() ? gSession->ReleaseGeomWindow(0) : 0; }
int32_t SimInitRender(int32_t mode) { return LoadSimSession() ? gSession->InitRender(mode) : 0; }
void SimSetPlaybackValue(int16_t value) {
  if (LoadSimSession()) gSession->SetPlaybackValue(value);
}
void SimRedraw() {
  if (LoadSimSession()) gSession->Redraw();
}
void SimSetDisplayMode(int32_t mode) {
  if (LoadSimSession()) gSession->SetDisplayMode(mode);
}
int32_t SimShowSimWindow(void* mainWindow, int32_t flag) {
  return LoadSimSession() ? gSession->ShowSimWindow(mainWindow, flag) : -1;
}
void SimEndPlayback() {
  if (LoadSimSession()) gSession->EndPlayback(0);
}
int32_t SimPrefsChanged() { return LoadSimSession() ? gSession->OnPlaybackPrefsChanged() : 0; }
const void* SimGetPreviewImage() { return LoadSimSession() ? gSession->GetPreviewImage() : nullptr; }
int32_t SimSetDisplayToggles(bool first, bool second) {
  return LoadSimSession() ? gSession->SetDisplayToggles(first, second) : 0;
}
// Without a session the && stops before the call, so the output arguments keep whatever the caller
// put in them.
bool SimProbeRender(int32_t a, int32_t b, int32_t c, int32_t count, int32_t* outA, int32_t* outB, int32_t flag,
                    void* outRecord) {
  return LoadSimSession() && gSession->ProbeRender(a, b, c, count, outA, outB, flag, 0, outRecord, 0);
}
bool SimSaveImage(const char* path) { return LoadSimSession() && gSession->SaveImage(path); }
bool SimPrintView(void* deviceContext, bool flag) {
  return LoadSimSession() && gSession->PrintView(deviceContext, flag);
}
bool SimGetViewPoint(double* point3) { return LoadSimSession() && gSession->GetViewPoint(point3); }
int32_t SimGetMachinePath(char* buffer) { return LoadSimSession() ? gSession->GetMachinePath(buffer) : -1; }
int32_t SimSetMachinePath(const char* path) { return LoadSimSession() ? gSession->SetMachinePath(path) : -1; }
// Unlike the other bool forwarders, this one answers true when there is no session.
bool SimSuppressesUserMetric() { return LoadSimSession() ? gSession->SuppressesUserMetric() : true; }
// This forwarder and the next two have names that differ from the session methods they reach:
// IsStockReady, RewindStock and ClearStock.
bool SimQueryState(int32_t n) { return LoadSimSession() && gSession->IsStockReady(n); }
int32_t SimReplayFromStart(int32_t n) { return LoadSimSession() ? gSession->RewindStock(n) : 0; }
int32_t SimResumeAtStartOp(int32_t n) { return LoadSimSession() ? gSession->ClearStock(n) : 0; }
int32_t GetSimDisplayPrefs(int32_t which, void* record4042) {
  return LoadSimSession() ? gSession->GetDisplaySettings(which, record4042) : 0;
}
int32_t SetSimDisplayPrefs(int32_t which, const void* record4042) {
  return LoadSimSession() ? gSession->SetDisplaySettings(which, record4042) : 0;
}
double SimGetRenderVolume(int32_t workPiece) { return LoadSimSession() ? gSession->GetRenderVolume(workPiece, 0) : 0; }
void SimViewportsChanged() {
  if (LoadSimSession()) gSession->OnViewportsChanged();
}
void SimSetViewportState(int32_t state) {
  if (LoadSimSession()) gSession->SetViewportState(state, 0);
}
int32_t SimManageCustMachComponent(void* data, int32_t code, int64_t value) {
  return LoadSimSession() ? gSession->ManageCustMachComponent(data, code, value) : -1;
}
int32_t SimSetSimulationCallback(int32_t kind, void* proc, intptr_t user) {
  return LoadSimSession() ? gSession->SetSimulationCallback(kind, proc, user) : -1;
}
int32_t SimClearSimulationCallback(int32_t kind, intptr_t user) {
  return LoadSimSession() ? gSession->ClearSimulationCallback(kind, user) : -1;
}
int32_t SimSetRenderPalette(bool on, int32_t mode) { return LoadSimSession() ? gSession->SetRenderPalette(on, mode) : -1; }
int32_t SimSetSimulationData(void* data, int32_t code, int64_t value) {
  return LoadSimSession() ? gSession->SetSimulationData(data, code, value) : -1;
}
int32_t SimGetSimulationData(void* data, int32_t code, void* out) {
  return LoadSimSession() ? gSession->GetSimulationData(data, code, out) : -1;
}
int32_t SimAttachRenderWindow(void* nativeWindow) {
  return LoadSimSession() ? gSession->AttachRenderWindow(1, nativeWindow, 0) : -1;
}
int32_t SimStartRender(int32_t renderMode) { return LoadSimSession() ? gSession->StartRender(renderMode) : 0; }
int32_t SimPreviewMessage(void* window, int32_t message, intptr_t a, intptr_t b) {
  return LoadSimSession() ? gSession->PreviewMessage(window, message, a, b) : -1;
}
void SimSetPlaybackState(bool first, bool second) {
  if (LoadSimSession()) gSession->SetPlaybackState(first, second);
}
int32_t SimFrameBufferRender(int32_t value, int64_t a, int64_t b, int64_t c) {
  return LoadSimSession() ? gSession->FrameBufferRender(value, a, b, c) : -1;
}

// For code 1 with value 1 outside mode 4, the module gets (4, 1), the display enters mode 4, the
// item is toggled, the view is fitted, and the module then gets (1, 1). If the display is already
// in the state asked for, only the two module calls are made. The answer is that of the last call;
// the code 4 result is dropped.
int32_t SetSimulationDataFromPlugIn(void* data, int32_t code, int64_t value) {
  if (code == 1) {
    SimSetSimulationData(data, 4, value != 0 ? 1 : 0);
    // Read once, before any hook changes the mode, so entering and leaving cannot both run in one
    // call. A missing hook counts as not being in mode 4.
    const bool inMode4 = gHooks.inRenderMode4 && gHooks.inRenderMode4();
    if (value != 0) {
      if (!inMode4) {
        if (gHooks.setRenderMode4) gHooks.setRenderMode4();
        if (gHooks.toggleActionsItem6) gHooks.toggleActionsItem6();
        if (gHooks.fitViewToPart) gHooks.fitViewToPart();
      }
    } else if (inMode4) {
      // Setting mode 4 again with the item toggled leaves it.
      if (gHooks.setRenderMode4) gHooks.setRenderMode4();
      if (gHooks.toggleActionsItem6) gHooks.toggleActionsItem6();
    }
  }
  return SimSetSimulationData(data, code, value);
}

extern "C" {

// ---- Machine-simulation callback ----------------------------------------------------------------

int32_t SetMachineSimCallback(int32_t kind, void* proc) {
  // Filing again replaces the earlier callback. A null proc is filed like any other and counts as
  // present until it is cleared.
  if (kind != 0) return -1;
  gMachineSimCallbacks[0] = proc;
  return 0;
}

int32_t ClearMachineSimCallback(int32_t kind) {
  if (kind != 0) return -1;
  // erase gives the number of entries removed, so a second clear in a row answers -1.
  return gMachineSimCallbacks.erase(0) ? 0 : -1;
}

int32_t GetMachineSimCallback(int32_t kind, void** proc) {
  if (kind != 0) return -1;
  auto it = gMachineSimCallbacks.find(0);
  if (it == gMachineSimCallbacks.end()) return -1;
  // proc may be null when the caller only wants to know whether a callback is filed. On -1 it is
  // left untouched.
  if (proc) *proc = it->second;
  return 0;
}

}  // extern "C"
