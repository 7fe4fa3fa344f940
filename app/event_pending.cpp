/*
 * Passes the shell's calls on to whatever subsystem has been wired in, through one table of hooks
 * and three lists of named handlers. Most calls go straight to their hook; with none set, a
 * question is answered false and an action does nothing. Menu commands, menu terms and idle steps
 * arrive by name: names dealt with here are tested first, then the registered handlers are asked,
 * newest first, and the table's general hook comes last. The lists stand apart from the table, so
 * replacing the table leaves registered handlers in place.
 */
#include "app/event_pending.h"

#include "app/dde_manager.h"
#include "app/window_layout_wiring.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/opcreate/profiler_queries.h"
#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/machining_checks.h"
#include "toolpaths/pocket/level_shape_lists.h"
#include "ui/dialogs/digit_calib.h"
#include "ui/framework/about_box.h"

namespace {
EventPendingHooks gHooks;
}  // namespace

// Replaces the whole table, so wiring that adds a hook must start from a copy of the present one;
// a fresh table would drop the hooks others have set.
void SetEventPendingHooks(const EventPendingHooks& hooks) { gHooks = hooks; }
const EventPendingHooks& GetEventPendingHooks() { return gHooks; }

// DoKeyDown: app/key_commands.cpp.

void ZoomRegistryWindow(int16_t windowNumber, Point where, int16_t part) {
  if (gHooks.zoomRegistryWindow) gHooks.zoomRegistryWindow(windowNumber, where, part);
}

bool IsNativeSubclassedWindow(int16_t n) {
  return gHooks.isNativeSubclassedWindow && gHooks.isNativeSubclassedWindow(n);
}

bool IsTabGroupMember(int16_t n) { return gHooks.isTabGroupMember && gHooks.isTabGroupMember(n); }

void DeactivateTabGroupMember(int16_t n) {
  if (gHooks.deactivateTabGroupMember) gHooks.deactivateTabGroupMember(n);
}

// True ends the event's dispatch before second windows, dialogs and the key commands see it.
bool HandleGeoKeyMode(EventRecord* event) {
  return gHooks.handleGeoKeyMode && gHooks.handleGeoKeyMode(event);
}

bool GeoKeyModeActive() { return gHooks.isKeyModeActive && gHooks.isKeyModeActive(); }

void OpenMachineDefinitionFile(const char* path) {
  if (gHooks.openMachineDefinitionFile) gHooks.openMachineDefinitionFile(path);
}

bool GeoKeyModeIdle() { return gHooks.geoKeyModeIdle && gHooks.geoKeyModeIdle(); }

// The number goes in and out: DoMouseDown looks up its window from the value left here, which
// stays as found when no hook is set.
void SelectViewportWindow(int16_t* windowNumber, Point where) {
  if (gHooks.selectViewportWindow) gHooks.selectViewportWindow(windowNumber, where);
}

bool TrackSplitterBar(Point where) { return gHooks.trackSplitterBar && gHooks.trackSplitterBar(where); }

void SetZoomAnchor(Point where) {
  if (gHooks.setZoomAnchor) gHooks.setZoomAnchor(where);
}

void DoViewCommand(int16_t command) {
  if (gHooks.doViewCommand) gHooks.doViewCommand(command);
}

void ZoomViewStepDown() {
  if (gHooks.zoomViewStepDown) gHooks.zoomViewStepDown();
}

void ZoomViewStepUp() {
  if (gHooks.zoomViewStepUp) gHooks.zoomViewStepUp();
}

void RotateViewDrag(Point where) {
  if (gHooks.rotateViewDrag) gHooks.rotateViewDrag(where);
}

void PanViewDrag(Point where) {
  if (gHooks.panViewDrag) gHooks.panViewDrag(where);
}

void ScrollListWindowLine(int16_t n, bool up) {
  if (gHooks.scrollListWindowLine) gHooks.scrollListWindowLine(n, up);
}

void ScrollSyncChart(bool up) {
  if (gHooks.scrollSyncChart) gHooks.scrollSyncChart(up);
}

// False without a hook, which makes DoWheelEvent ignore the wheel.
bool IsPartOpen() { return gHooks.isPartOpen && gHooks.isPartOpen(); }

// Unlike the plain questions, this one has a real answer without a hook: the plug-in registry is
// asked, and 0 means the name was found. The procedure itself is not used.
bool HasNamedCallback(const char* name) {
  if (gHooks.hasNamedCallback) return gHooks.hasNamedCallback(name);
  NamedCallbackProc proc = nullptr;
  return qv_GetNamedCallback(name, &proc) == 0;
}

bool IsFormDesignerAvailable() {
  return gHooks.isFormDesignerAvailable && gHooks.isFormDesignerAvailable();
}

// The stop flag is cleared first, so a caller never reads an old value when no hook is there to
// write it.
bool ShellScriptEvent(EventRecord* event, bool* stop) {
  if (stop) *stop = false;
  return gHooks.getScriptEvent && gHooks.getScriptEvent(event, stop);
}

void ShowBalloonHelp(int16_t on) {
  if (gHooks.showBalloonHelp) gHooks.showBalloonHelp(on);
}


void UpdatePrompt(int16_t n) {
  if (gHooks.updatePrompt) gHooks.updatePrompt(n);
}

bool IdlePostProcess(bool slice) { return gHooks.postProcess && gHooks.postProcess(slice); }

void IdleKillPosting() {
  if (gHooks.killPosting) gHooks.killPosting();
}

namespace {

std::vector<MenuCommandHandler> gCommandHandlers;
std::vector<MenuTermHandler> gTermHandlers;
std::vector<IdleStepHandler> gIdleHandlers;

// Null is ignored and a repeat keeps its first place: adding A, B, A leaves A, B, so B is still
// asked before A.
template <class Fn>
void AddOnce(std::vector<Fn>& list, Fn fn) {
  if (fn && std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
}

}  // namespace

void RegisterMenuCommandHandler(MenuCommandHandler handler) { AddOnce(gCommandHandlers, handler); }
void RegisterMenuTermHandler(MenuTermHandler handler) { AddOnce(gTermHandlers, handler); }
void RegisterIdleStepHandler(IdleStepHandler handler) { AddOnce(gIdleHandlers, handler); }

// Empties the three lists only; the hook table keeps its entries.
void ClearNamedHandlers() {
  gCommandHandlers.clear();
  gTermHandlers.clear();
  gIdleHandlers.clear();
}

void RunIdleStep(const char* name) {
  // The desktop's open requests, queued by the instance socket, reach the main window here.
  if (name && std::strcmp(name, "PumpDDEMessages") == 0) PumpDDEMessages();
  if (name == nullptr) return;
  // A copy: an idle step may wire another subsystem.
  const std::vector<IdleStepHandler> handlers = gIdleHandlers;
  // The first handler to return true takes the step, so a later registration can override an
  // earlier one.
  for (auto h = handlers.rbegin(); h != handlers.rend(); ++h)
    if ((*h)(name)) return;
  if (gHooks.idleStep) gHooks.idleStep(name);
}

bool MenuTerm(const char* name) {
  // The loop repair switch of pocket levels answers its own check mark.
  if (name && std::strcmp(name, "SolidRebuildFlag2") == 0) return IsLoopRepairOn();
  // The profiler answers its own two.
  if (name && std::strcmp(name, "IsProfilerActive") == 0) return ProfilerOn();
  if (name && std::strcmp(name, "AnyProfilerPathSelected") == 0) return AnyProfilerPathSelected();
  // The calibration command of menu 16 needs a tablet.
  if (name && std::strcmp(name, "TabletPresent") == 0) return IsTabletPresent();
  // Handlers may compare the name without testing it, as the Edit menu's term handler does, so
  // null must stop here.
  if (name == nullptr) return false;
  // This walks the list itself, not a copy, so a term handler must not register another term while
  // it is being asked.
  for (auto h = gTermHandlers.rbegin(); h != gTermHandlers.rend(); ++h) {
    bool state = false;
    // The return value says the handler knows the term, and state carries the answer: a known term
    // that is off ends the search with false.
    if ((*h)(name, &state)) return state;
  }
  return gHooks.menuTerm && gHooks.menuTerm(name);
}

int32_t ShellOpenFilePackage(const char* path) {
  return gHooks.openFilePackage ? gHooks.openFilePackage(path) : qv_OpenFilePackage(path);
}

// Name and number together choose the command: "MenuCommand" with 53 passes every test here and
// reaches the Edit menu's handler as Duplicate, while "MenuItem" with 53 is not a Duplicate to
// that handler.
void RunPendingMenuCommand(const char* name, int32_t command) {
  if (name && std::strcmp(name, "OpenAboutBox") == 0) {
    ShowAboutBox();
    return;
  }
  if (name && std::strcmp(name, "MenuItem") == 0 && ToggleLoopRepairFromMenu(command)) return;
  // Items 3, 8 and 9 of the solid check menu are the machining checks of the selected faces.
  if (name && std::strcmp(name, "MenuItem") == 0 && RunMachiningCheckMenuItem(command)) return;
  // Close All of the Windows menu and the Window submenu are the window registry's.
  if (name && std::strcmp(name, "MenuItem") == 0 && RunWindowLayoutMenuItem(command)) return;
  // Menu 16 command 113, the digitiser calibration: offered only with a tablet, so a script
  // asking for it without one gets nothing, as the disabled item would.
  if (name && std::strcmp(name, "MenuCommand") == 0 && command == kDigitCalibCommand) {
    if (IsTabletPresent()) OpenDigitCalib();
    return;
  }
  if (name == nullptr) return;
  const std::vector<MenuCommandHandler> handlers = gCommandHandlers;
  for (auto h = handlers.rbegin(); h != handlers.rend(); ++h)
    if ((*h)(name, command)) return;
  if (gHooks.menuCommand) gHooks.menuCommand(name, command);
}
