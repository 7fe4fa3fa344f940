/*
 * Switches the program to another machine and brings what depends on it back in line. Dialogs and
 * listeners tied to the old machine are dealt with first, then the definition is loaded, and
 * display, palettes, coordinate system, lists and part check follow. Facts about the old machine
 * are taken before the load, because both machines occupy the same global definition. Work in
 * other subsystems goes through a shared set of hooks, and an unset hook is skipped.
 */
#include "app/context/machine_change.h"

#include <string>

#include "app/actions_palette.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_select.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/dlog/dlog_defaults_registry.h"

namespace {
MachineSwitchHooks gHooks;

constexpr int16_t kAllWindows = 375;
constexpr int16_t kUnitDefaultsWindow = 19;
constexpr int16_t kProcessDialogWindow = 131;
constexpr int16_t kCAMPaletteWindow = 13;
constexpr int16_t kTransformPaletteWindow = 31;
constexpr int16_t kOpListWindow = 3, kToolListWindow = 4, kProcessListWindow = 5;
constexpr int32_t kFileMachineChanging = 10, kFileMachineChanged = 5;
constexpr int32_t kProcessDialogClosed = 27;

// The name is reported before its step runs, so a listener hears it even when the hook behind the
// step is unset.
void Step(const char* name) {
  if (gHooks.step) gHooks.step(name);
}
void Run(void (*hook)()) {
  if (hook) hook();
}
bool PartIsOpen() { return refnums.docRefNum > 0; }

// The last-opened process's dialog goes first, and plug-ins hear of it, so no dialog shows
// values of a machine that is about to go.
void CloseLastProcessDialog() {
  CloseWindowByNumber(kProcessDialogWindow);
  if (gLastOpenedProcess < 0) return;
  const int32_t p = gLastOpenedProcess;
  // Cleared before the callbacks run, so a callback that reads it finds no last-opened process,
  // and a nested call does not announce the same closing again.
  gLastOpenedProcess = -1;
  std::string type;
  // A free process slot has no operation info to read; the type name then stays empty.
  if (GetProcessStatus(int16_t(p)) != 0) {
    trOpInfo info;
    GetProcessOpInfo(&info, int16_t(p));
    type = GetOpTypeName(info);
  }
  OpCallEventCallbacks(kProcessDialogClosed, p, 0, nullptr);
  OpCustomTypeEvent("", kProcessDialogClosed, p, 0, nullptr);
  OpCustomTypeEvent(type.c_str(), kProcessDialogClosed, p, 0, nullptr);
}

void RedrawWindow(int16_t window) {
  if (WindowPtr w = GetWindowOfNumber(window)) {
    const Rect all = w->portRect;
    InvalWindowRect(w, &all);
  }
}

// The current CS stays when it is valid; else the first valid CS of the list becomes current.
void MakeValidCSCurrent() {
  const int16_t cur = GetCurCS();
  if (cur != 0 && IsValidCS(cur)) return;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    // The list index follows only when the switch succeeded; otherwise the next entry is tried. If
    // none can be made current, the current CS stays as it was.
    if (cs != 0 && IsValidCS(cs) && SetCurCS(cs, true)) {
      SetCurCSListIndex(i);
      return;
    }
  }
}

void CheckAndRedraw() {
  Step("CheckPartAgainstMachine");
  Run(gHooks.checkPartAgainstMachine);
}
}  // namespace

void SetMachineSwitchHooks(const MachineSwitchHooks& hooks) { gHooks = hooks; }
const MachineSwitchHooks& GetMachineSwitchHooks() { return gHooks; }

// A failed load does not end the sequence: every later step still runs against whatever definition
// is in place, and only the return value tells the caller.
int16_t SetCurrentMachine(int32_t index) {
  const bool convertMode = gHooks.partConvertMode && gHooks.partConvertMode();
  bool setUp = false;
  if (convertMode && gHooks.modelPartSetUp) {
    // Runs while the old machine is still loaded. Its result is kept, because the matching
    // conversion at the end runs only if this set-up did.
    Step("QSXPartSetUp");
    setUp = gHooks.modelPartSetUp(index);
  }
  Step("CloseProcessDialog");
  CloseLastProcessDialog();
  Step("FileIOMachineChanging");
  CallFileIOCallbacks(kFileMachineChanging, nullptr);
  // Both values must be read before the load, which replaces the definition they describe.
  const bool wasLathe = IsLatheMachine(the_machine_def);
  const bool hadLive = HasLiveTooling();
  Step("ResetMachineCaches");
  Run(gHooks.resetMachineCaches);
  Step("SelectMachine");
  const int16_t loaded = SelectMachine(index) ? 1 : 0;
  Step("UpdateAxisLabels");
  UpdateAxisLabels(kAllWindows);
  ChangedDefaults(kUnitDefaultsWindow);
  RefreshGeoWindow(false, nullptr);
  ClearPathCache();
  SetRenderCurrent(false, -1, false);
  Run(gHooks.rebuildIteratorData);
  const bool isLathe = IsLatheMachine(the_machine_def);
  const bool kindChanged = isLathe != wasLathe;
  // Live tooling matters only when the new machine is a lathe. Going from a lathe without it to
  // one with it rebuilds the palette but leaves the view alone, since the kind has not changed.
  if (kindChanged || (isLathe && HasLiveTooling() != hadLive)) {
    Step("RecreateCAMPalette");
    Run(gHooks.recreateCAMPalette);
  }
  Step("UpdateDisplayToolbar");
  Run(gHooks.updateDisplayToolbar);
  if (!GetWindowOfNumber(kActionsWindow)) {
    Step("ValidCurrentCS");
    MakeValidCSCurrent();
  }
  if (kindChanged && PartIsOpen()) {
    Step("ViewNormalAndFit");
    Run(gHooks.viewNormalAndFit);
  }
  Step("SetPartChanged");
  SetPartChanged(true);
  Run(gHooks.rebuildMachineAxisDisplay);
  Step("FileIOMachineChanged");
  CallFileIOCallbacks(kFileMachineChanged, the_machine_def.machine_name);
  Step("DeselectAllTileLists");
  DeselectAllTileLists(false);
  if (PartIsOpen()) {
    // In part-convert mode the check waits until after the conversion, so it sees the converted
    // part. Either way it runs once per switch.
    if (!convertMode) CheckAndRedraw();
    Step("RedrawLists");
    for (int16_t w : {kOpListWindow, kProcessListWindow, kToolListWindow}) RedrawWindow(w);
    if (GetWindowOfNumber(kTransformPaletteWindow)) {
      Step("ReopenTransformPalette");
      // The palette is closed and opened anew so that it is set up under the new machine; one that
      // was not open stays closed.
      CloseWindowByNumber(kTransformPaletteWindow);
      OpenDupAndPalette(false);
    }
  }
  if (setUp && gHooks.modelPartConvert) {
    Step("QSXPartConvert");
    gHooks.modelPartConvert();
  }
  if (convertMode && PartIsOpen()) CheckAndRedraw();
  return loaded;
}

// Turns the 1 or 0 of the switch into the plug-in convention: 1 becomes 0, and 0 becomes -1.
int32_t qv_SetCurrentMTK(int32_t index) { return SetCurrentMachine(index) ? 0 : -1; }
