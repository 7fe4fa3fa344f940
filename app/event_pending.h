#pragma once
// Calls of the event loop, the idle pass and the menu commands into subsystems that are not
// built yet, under the names those subsystems will give them (see docs/pending.md). Each does
// the least until its subsystem lands: the neutral answer, never a pretended success. A
// subsystem that lands early, or a test, puts its procedure in EventPendingHooks; the
// placeholder then calls it instead. Dialog events go through the dialog layer
// (app/dialog_events.h); the keys it passes on and zoom boxes reach the window objects through
// the routing of app/toolkit_wiring.h; clicks, drags, the size box, updates and activations go
// through the dispatchers of app/window_clicks.h.
#include "app/window_clicks.h"
#include "platform/events.h"
#include "platform/windows.h"

#include <cstdint>

struct EventPendingHooks {
  // Dialog events and keyboard commands (the window clicks and updates: app/window_clicks.h).
  // handleDialogEvent is taken before the dialog layer (app/dialog_events.h HandleDialogEvent):
  // true consumes the event.
  bool (*handleDialogEvent)(EventRecord* event) = nullptr;
  bool (*doKeyDown)(EventRecord* event) = nullptr;
  void (*zoomRegistryWindow)(int16_t windowNumber, Point where, int16_t part) = nullptr;
  bool (*isNativeSubclassedWindow)(int16_t windowNumber) = nullptr;
  // Window registry: tab groups.
  bool (*isTabGroupMember)(int16_t windowNumber) = nullptr;
  void (*deactivateTabGroupMember)(int16_t windowNumber) = nullptr;
  // Geometry window: keyboard mode, viewports, view commands.
  bool (*handleGeoKeyMode)(EventRecord* event) = nullptr;
  bool (*isKeyModeActive)() = nullptr;
  bool (*geoKeyModeIdle)() = nullptr;
  void (*selectViewportWindow)(int16_t* windowNumber, Point where) = nullptr;
  // A click on a viewport splitter bar (no window of the table): true when a bar took it.
  bool (*trackSplitterBar)(Point where) = nullptr;
  void (*setZoomAnchor)(Point where) = nullptr;
  void (*doViewCommand)(int16_t command) = nullptr;
  void (*zoomViewStepDown)() = nullptr;
  void (*zoomViewStepUp)() = nullptr;
  void (*rotateViewDrag)(Point where) = nullptr;
  void (*panViewDrag)(Point where) = nullptr;
  void (*scrollListWindowLine)(int16_t windowNumber, bool up) = nullptr;
  void (*scrollSyncChart)(bool up) = nullptr;
  // Machine definitions: opens a ".mtk" file.
  void (*openMachineDefinitionFile)(const char* path) = nullptr;
  // Part documents and plug-ins.
  bool (*isPartOpen)() = nullptr;
  bool (*hasNamedCallback)(const char* name) = nullptr;
  bool (*isFormDesignerAvailable)() = nullptr;
  // Script player: an event of the running script; *stop set when the script ended.
  bool (*getScriptEvent)(EventRecord* event, bool* stop) = nullptr;
  // Help, tooltips and prompts.
  void (*showBalloonHelp)(int16_t on) = nullptr;
  void (*updatePrompt)(int16_t windowNumber) = nullptr;
  // Posting run: one time slice; true while the run goes on.
  bool (*postProcess)(bool slice) = nullptr;
  void (*killPosting)() = nullptr;
  // The idle steps of other subsystems, by name ("AutoSaveTick", "TooltipIdle", ...).
  void (*idleStep)(const char* name) = nullptr;
  // The states the menu updaters read from other subsystems, by name ("SelGeo", "CanUndo",
  // ...): false until the subsystem answers.
  bool (*menuTerm)(const char* name) = nullptr;
  // File packages: opens one; 0 when opened, -1 without a package plug-in.
  int32_t (*openFilePackage)(const char* path) = nullptr;
  // The commands of later subsystems, by name ("NewPart", "ImportFile", ...), with the
  // command number.
  void (*menuCommand)(const char* name, int32_t command) = nullptr;
  // An event of a window that is a slot's second window, not in the table itself (the prompt
  // palettes hang there): a click in its content, a key while it is in front. slot is the
  // first slot that holds it. True consumes the event.
  bool (*secondWindowEvent)(EventRecord* event, int16_t slot) = nullptr;
};
void SetEventPendingHooks(const EventPendingHooks& hooks);
const EventPendingHooks& GetEventPendingHooks();

// Dialog events: true when the dialog layer consumed the event (false: it goes on). The dialog
// layer's (app/dialog_events.h), as is RejectInvalidEditItem.
bool HandleDialogEvent(EventRecord* event);
// Keyboard commands: true asks the loop to end (false).
bool DoKeyDown(EventRecord* event);
// DoUpdate, DoActivate, DoContentClick, DoDragWindow, DoGrowWindow: app/window_clicks.h.
// DoCloseBox: the actions palette's (app/actions_palette.h).
void ZoomRegistryWindow(int16_t windowNumber, Point where, int16_t part);
bool RejectInvalidEditItem(const EventRecord* event);  // false: nothing to refuse
bool IsNativeSubclassedWindow(int16_t windowNumber);
bool IsTabGroupMember(int16_t windowNumber);
void DeactivateTabGroupMember(int16_t windowNumber);

bool HandleGeoKeyMode(EventRecord* event);  // false: the mode is off
bool GeoKeyModeIdle();                      // false: the mode is off
bool GeoKeyModeActive();                    // the geometry window's keyboard mode is on
void OpenMachineDefinitionFile(const char* path);
void SelectViewportWindow(int16_t* windowNumber, Point where);
bool TrackSplitterBar(Point where);
void SetZoomAnchor(Point where);
void DoViewCommand(int16_t command);
void ZoomViewStepDown();
void ZoomViewStepUp();
void RotateViewDrag(Point where);
void PanViewDrag(Point where);
void ScrollListWindowLine(int16_t windowNumber, bool up);
void ScrollSyncChart(bool up);

bool IsPartOpen();  // false while parts cannot be opened
// Whether a plug-in registered the named callback (qv_GetNamedCallback).
bool HasNamedCallback(const char* name);
bool IsFormDesignerAvailable();
// The script player's next event through the hook (the player's GetScriptEvent); false: no script
// runs.
bool ShellScriptEvent(EventRecord* event, bool* stop);

void ShowBalloonHelp(int16_t on);
// CloseTooltip: ui/framework/tooltips.h.
void UpdatePrompt(int16_t windowNumber);
// The idle loop's way to the posting run (filled by the wiring with the run's PostProcess and
// KillPosting).
bool IdlePostProcess(bool slice);  // false: no run goes on
void IdleKillPosting();
void RunIdleStep(const char* name);
bool MenuTerm(const char* name);
int32_t ShellOpenFilePackage(const char* path);
void RunPendingMenuCommand(const char* name, int32_t command);

// The owners of named commands, menu terms and idle steps register one handler each; the same
// handler again changes nothing, so wiring that runs twice is harmless. The handler registered
// last is asked first, so a subsystem wired later can take a name before those wired under it.
// A command goes to the first handler that takes it (true), then to the hooks' menuCommand; a
// term to the first handler that knows it (true, its state in *state), then to menuTerm; an
// idle step to each handler until one answers that the step was its own (true), then to
// idleStep (a step several subsystems share, such as the text caret's, is answered false).
using MenuCommandHandler = bool (*)(const char* name, int32_t command);
using MenuTermHandler = bool (*)(const char* name, bool* state);
using IdleStepHandler = bool (*)(const char* name);
void RegisterMenuCommandHandler(MenuCommandHandler handler);
void RegisterMenuTermHandler(MenuTermHandler handler);
void RegisterIdleStepHandler(IdleStepHandler handler);
// Forgets every registered handler (a test that wires its own).
void ClearNamedHandlers();
