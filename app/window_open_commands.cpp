/*
 * Brings a window to the front when its number has an open one, and otherwise makes it from its
 * dialog and hands it to set-up functions kept in gHooks. The plain windows share OpenOrFront; the
 * engraving, CAD palette, material and preferences windows have their own sequences because they
 * toggle, refresh or need a step before the dialog. The start-up step at the end fills the window
 * table's dialog opener, through which other openers make their dialogs.
 */
#include "app/window_open_commands.h"

#include "app/start_files.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "platform/windows.h"
#include "post/run/posting_bridge.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/window_prefs.h"

namespace {

WindowOpenCommandHooks gHooks;

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// Covers hooks without arguments or result. An unset one is skipped and the steps after it still
// run.
void Run(void (*step)()) {
  if (step) step();
}

// The common form: front when open, else opened from its dialog and set up.
void OpenOrFront(int16_t window, int16_t dlog, void (*setUp)()) {
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
    return;
  }
  // The set-up runs once per opening: a failed dialog ends here, and a window already open
  // returned above without being filled again.
  if (!NewDlogWindow(dlog, window)) return;
  Run(setUp);
}

}  // namespace

void SetWindowOpenCommandHooks(const WindowOpenCommandHooks& hooks) { gHooks = hooks; }
const WindowOpenCommandHooks& GetWindowOpenCommandHooks() { return gHooks; }

void OpenComWindow() { OpenOrFront(kComWindow, 24, gHooks.setUpComWindow); }
void OpenComSetUpWindow() { OpenOrFront(kComSetUpWindow, 25, gHooks.setUpComSetUpWindow); }
void OpenConPocWallsWindow() { OpenOrFront(kConPocWallsWindow, 67, gHooks.setUpConPocWallsWindow); }
void OpenConWallsWindow() { OpenOrFront(kConWallsWindow, 66, gHooks.setUpConWallsWindow); }
void OpenDlogPrefWindow() { OpenOrFront(kDlogPrefWindow, 152, gHooks.setUpDlogPrefWindow); }
void OpenHelixWindow() { OpenOrFront(kHelixWindow, 38, gHooks.setUpHelixWindow); }

void OpenDigitizerCalibWindow() {
  if (IsOpen(kDigitizerCalibWindow)) {
    SelectWindowSlot(kDigitizerCalibWindow, 1);
    return;
  }
  Run(gHooks.makeDigitizerCalib);
}

void OpenMonitorPrefWindow() {
  if (IsOpen(kMonitorPrefWindow)) {
    SelectWindowSlot(kMonitorPrefWindow, 1);
    return;
  }
  // The dialog's items lie over the native preferences dialog: without it nothing opens.
  if (!gHooks.makeWindowPrefsDialog || !gHooks.makeWindowPrefsDialog()) return;
  if (NewDlogWindow(151, kMonitorPrefWindow)) SetUpMonitorPrefItems();
}

void ToggleEngravWindow() {
  if (IsOpen(kEngravWindow)) {
    CloseWindowByNumber(kEngravWindow);
    return;
  }
  if (!NewDlogWindow(63, kEngravWindow)) return;
  if (gHooks.fillFontMenu) gHooks.fillFontMenu(0);
  if (gHooks.notifyParamGeoContexts) gHooks.notifyParamGeoContexts(0);
  Run(gHooks.clearEngravingPending);
}

void OpenCADPalette() {
  if (IsOpen(kCadPaletteWindowNumber)) {
    // An open palette is brought up to date before it is shown and selected; a missing one is left
    // wholly to makeCadPalette.
    Run(gHooks.refreshCadSelectionItems);
    Run(gHooks.updateWorkgroupCaption);
    ShowWindowSlot(kCadPaletteWindowNumber, true);
    SelectWindowSlot(kCadPaletteWindowNumber, 1);
  } else {
    Run(gHooks.makeCadPalette);
  }
  // Reached from both branches, so a palette just made gets its prompt window as well. An unset
  // promptsShown counts as prompts being off.
  if (!gHooks.promptsShown || !gHooks.promptsShown()) return;
  if (gHooks.placePromptWindow) gHooks.placePromptWindow(kCadPaletteWindowNumber, true);
  if (WindowSlotRec* slot = WindowSlotOf(kCadPaletteWindowNumber); slot && slot->secondWindow)
    ZMKShowWindow(slot->secondWindow);
}

bool OpenMaterialWindow() {
  // Comes before the open test, so a failed load answers false even when the window is already
  // open, and leaves that window where it is.
  if (!gHooks.loadMaterialDatabase || !gHooks.loadMaterialDatabase(true)) return false;
  if (IsOpen(kMaterialWindow)) {
    SelectWindowSlot(kMaterialWindow, 1);
    return true;
  }
  if (!NewDlogWindow(28, kMaterialWindow)) return false;
  Run(gHooks.setUpMaterialWindow);
  Run(gHooks.fillMaterialList);
  Run(gHooks.showCurrentMaterial);
  ShowWindowSlot(kMaterialWindow, true);
  if (const WindowTableHooks& table = GetWindowTableHooks(); table.updateDeleteButton) table.updateDeleteButton();
  return true;
}

void SetPostDialogShown(bool shown) {
  if (shown)
    ShowPostDialog();
  else
    ClosePostDialog();
}

void ToggleDisplayBarItem23() {
  // Flipped before the menu update, because menu 4's checks follow the display state.
  SetDisplayBarItem(23, IsDisplayBarItem23On() ? 0 : 1);
  Run(gHooks.updateMenu4Items);
  RefreshGeoWindowIfPartOpen();
}

void WireWindowOpenCommands() {
  // The present hooks are copied, changed and written back whole, so entries that other wiring has
  // set survive. The toolkit hooks below are handled the same way.
  WindowTableHooks table = GetWindowTableHooks();
  table.openDialogWindow = [](int16_t dlog, int16_t window) { return NewDlogWindow(dlog, window); };
  SetWindowTableHooks(table);
  ToolkitHooks toolkit = GetToolkitHooks();
  toolkit.imagesFile = [] { return GetProgramFileRef(kImagesFileSlot); };
  toolkit.optionFile = GetOptionFileRef;
  SetToolkitHooks(toolkit);
}
