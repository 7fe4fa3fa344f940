#pragma once
// The actions palette (window 2): sixteen picture toggles whose on state means "shown", each
// showing or hiding one palette or work window. ToggleActionsItem handles a hit on an item; the
// close command, the close box and scripts route window closes through it so that item and
// window stay in step. The item's value (the toolkit's record of the item in window 2) is the
// only record of whether its window is meant to be shown.
//
// The windows themselves belong to other subsystems (the CAD and CAM palettes, the view
// palette, the simulation playback, the posting dialog, the document-control module, the
// plug-in and solid palettes, the synchronisation chart, the list windows): their openers and
// closers are reached through ActionsPaletteHooks. An empty hook opens, shows or tells nothing.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kActionsWindow = 2;
constexpr int16_t kActionsItems = 16;
// The window's resize identifier and flags, given to the toolbox as the palette is made.
constexpr int32_t kActionsResizeId = -2000;
constexpr int32_t kActionsResizeFlags = 6;

struct ActionsPaletteHooks {
  // Item 1: the document-control module (absent: nothing is shown).
  void (*reloadMaterialLists)() = nullptr;
  void (*showDocControl)() = nullptr;
  bool (*docControlShowing)() = nullptr;
  void (*hideDocControl)() = nullptr;
  void (*clearCurrentWorkpiece)() = nullptr;
  // Item 2: the CAD palette (created when missing, else shown again with its selection items
  // and workgroup caption refreshed); native frames of windows 10 and 13.
  void (*showCADPalette)() = nullptr;
  void (*nativeFrame)(int16_t window, bool show) = nullptr;
  void (*resetPaletteState)(int32_t how) = nullptr;  // empty: the construction palette's reset
  // Item 4: the CAM palette and its lists.
  void (*placeCAMPalette)() = nullptr;               // re-place the palette and its lists
  void (*createCAMPalette)(bool withLists) = nullptr;
  bool (*paletteWantsProcessManager)() = nullptr;
  void (*processManagerRun)(int32_t how) = nullptr;  // ProcessBook_Run: 0 start, 1 stop
  bool (*cutPartRendering)() = nullptr;
  bool (*utilityMarkersExist)() = nullptr;
  void (*showUtilityMarkers)(bool show) = nullptr;
  void (*recordCollapseState)(int16_t window) = nullptr;  // the window layout's record
  void (*tellPlugin)(int32_t message) = nullptr;     // getinfo 5, 4097, 4103 of the plug-ins
  void (*closeProcessManager)() = nullptr;           // the list manager's "Process Manager"
  void (*hideOpDataDialog)() = nullptr;
  void (*refreshGeoWindow)() = nullptr;
  void (*refreshSolidList)() = nullptr;
  bool (*geoWindowInControlMode)() = nullptr;
  // Item 5: the view palette's picture.
  void (*redrawViewPicture)() = nullptr;
  // Item 6: the simulation mode menu (the chosen mode, or -1 when cancelled), the modes and
  // the playback.
  int32_t (*simulationModeMenu)() = nullptr;
  int32_t (*storedSimulationMode)() = nullptr;       // empty: 0
  int32_t (*runningSimulationMode)() = nullptr;      // empty: -1, none
  void (*stopSimulation)() = nullptr;
  void (*setSimulationMode)(int32_t mode) = nullptr;
  void (*startPlayback)() = nullptr;
  void (*stopPlayback)() = nullptr;
  void (*openGLMessage)(int32_t message, int32_t value) = nullptr;
  // Item 7: a post callback of kind 11 refusing, and the posting dialog.
  bool (*postingRefused)() = nullptr;
  void (*showPostDialog)() = nullptr;                // ShowPostDialog
  void (*closePostDialog)() = nullptr;               // ClosePostDialog
  // Items 8 and 9: the pop-up menus of workgroups and coordinate systems.
  void (*workgroupMenu)() = nullptr;
  void (*csMenu)() = nullptr;
  // Opens (or shows) a window that is not a dialog resource of its own (52, 57, 201, 211, 172)
  // and that no owner registered an opener for (RegisterActionsWindowOpener).
  void (*showWindow)(int16_t window) = nullptr;
  // Items 10 to 13: the toolbar mode and contents of a palette opened from its DLOG.
  void (*fillPalette)(int16_t window) = nullptr;
  bool (*stashModuleOwnsList)() = nullptr;
  void (*stashModuleMessage)(int32_t message, bool on) = nullptr;
  // The close command and the close box.
  bool (*viewportManagerCloses)(int16_t window) = nullptr;
  bool (*wizardTakesClose)(int16_t window) = nullptr;
  int32_t (*nativeCloseMode)(int16_t window) = nullptr;  // 1 ignore, 2 close, 3 hide
  void (*resetSpreadsheet)() = nullptr;
};
void SetActionsPaletteHooks(const ActionsPaletteHooks& hooks);
// The windows the palette's items show, each opened by its owner: one table by window number
// (registering again replaces the window's opener; null removes it). A window without an
// opener goes to ActionsPaletteHooks::showWindow.
void RegisterActionsWindowOpener(int16_t window, void (*open)());
void ClearActionsWindowOpeners();  // tests
// Shows a window as the palette's items do: its registered opener, else the hook.
void ShowActionsWindow(int16_t window);
// The viewports and the playback's plug-in calls read and keep the preferred simulation mode of
// the actions palette's simulation button.
void WireSimulationModePref();
const ActionsPaletteHooks& GetActionsPaletteHooks();

// The editable list windows' edit mode; the CAD palette's close sets it to 3.
extern int16_t gEditableListEditMode;
// The CAM palette's mode value (3 at rest).
extern int32_t gCAMPaletteModeValue;

void ToggleActionsItem(int16_t item);
// The hit on an item that is on, as the palette's refresh after operations changed asks it: the
// item stays on and its palette or window is shown again, refreshed (the simulation runs on in
// its mode, a palette made from its dialog is filled again, a window that is up is brought up,
// not closed). Nothing for an item that is off or disabled.
void RehitActionsItem(int16_t item);
// The process and the operation last opened, still pending: events 27 and 30 to the operation
// callbacks and the custom-operation callbacks; both cleared.
void SendPendingOpEvents();
// The palette object's items 2 to 16 follow the open part: called after every event (with the
// menus) and before an item is toggled; nothing while the part's state is unchanged.
void SyncActionsEnabling();
// Makes the palette object (CActions, dialog 14000) in window 2 and gives it and the simulation
// button's hooks their shell ends: its switches start on for what is shown, and it is placed at
// the top right below the menu bar and shown. False (logged) when the dialog cannot be made.
bool OpenActionsPaletteDialog();
void OpenAnnotationPalette();
void CloseFrontWindow(int16_t window);
// A mouse-down in the close box of the window (where in global coordinates).
void DoCloseBox(WindowPtr window, int16_t windowNumber, Point where);
void CloseCADPaletteTools();
void OpenPostDialogItem();
// The document-control module's close notification, called by the module by name: releases
// item 1 and leaves no current work piece. 0.
extern "C" int32_t qvi_OnZURClose(void);

// The posting animation drawn in window 2 while posting runs: 21000 first, then 21006 to 21013,
// one step every 3 ticks or more.
constexpr int16_t kPostAnimFirst = 21000;
constexpr Rect kPostAnimRect{152, 6, 162, 14};
void StepPostingAnimation(uint32_t ticks);
int16_t PostingAnimationPicture();  // the picture shown last, 0 when not running
void StopPostingAnimation();
