#pragma once
// The commands that open particular windows on demand: each brings its window to the front when
// its slot is open, and otherwise opens it from its dialog resource (NewDlogWindow) and runs the
// window's set-up. The menu handler, the script player, the actions palette and the process
// dialogs call them.
//
// The set-ups belong to the windows' own subsystems (the communication windows, the material
// window, the contour and helix process windows, the engraving fonts, the CAD palette, the
// digitiser calibration and the window preferences): they are reached through
// WindowOpenCommandHooks. An unset hook does the least noted beside it; a window whose dialog
// cannot be made runs no set-up.
#include <cstdint>

struct WindowOpenCommandHooks {
  // Fill the items of the window just opened (and show it where the set-up does). Unset: the
  // dialog stays as its resource made it.
  void (*setUpComWindow)() = nullptr;          // 43
  void (*setUpComSetUpWindow)() = nullptr;     // 44
  void (*setUpDlogPrefWindow)() = nullptr;     // 88
  void (*setUpConWallsWindow)() = nullptr;     // 90
  void (*setUpConPocWallsWindow)() = nullptr;  // 94
  void (*setUpHelixWindow)() = nullptr;        // 63
  // The material window (23): the database is loaded first (with its alert); unset: it is not
  // loaded, so the window does not open.
  bool (*loadMaterialDatabase)(bool alert) = nullptr;
  void (*setUpMaterialWindow)() = nullptr;
  void (*fillMaterialList)() = nullptr;
  void (*showCurrentMaterial)() = nullptr;
  // Engraving (96): the font pop-up with the installed fonts, the parametric-geometry contexts
  // of id 0 told, the engraving-pending flag cleared. Unset: nothing filled, told or cleared.
  void (*fillFontMenu)(int16_t flag) = nullptr;
  void (*notifyParamGeoContexts)(int32_t id) = nullptr;
  void (*clearEngravingPending)() = nullptr;
  // Dialog objects that open themselves: the digitiser calibration (174, CDigitCalib), the CAD
  // palette (10, CCADPal), the native "Window Prefs" dialog (95). Unset: nothing opens.
  void (*makeDigitizerCalib)() = nullptr;
  void (*makeCadPalette)() = nullptr;
  bool (*makeWindowPrefsDialog)() = nullptr;  // true when the native dialog was made
  // The CAD palette when it is open: its selection-dependent items and the workgroup caption;
  // and, when prompts are shown (unset: they are not), its prompt window placed beside it.
  void (*refreshCadSelectionItems)() = nullptr;
  void (*updateWorkgroupCaption)() = nullptr;
  bool (*promptsShown)() = nullptr;
  void (*placePromptWindow)(int16_t window, bool show) = nullptr;
  // Menu 4's items enabled and checked by the part and the display state. Unset: left as they are.
  void (*updateMenu4Items)() = nullptr;
};
void SetWindowOpenCommandHooks(const WindowOpenCommandHooks& hooks);
const WindowOpenCommandHooks& GetWindowOpenCommandHooks();

// Window numbers and the dialog resources they open from.
enum : int16_t {
  kComWindow = 43,            // DLOG 24
  kComSetUpWindow = 44,       // DLOG 25
  kMaterialWindow = 23,       // DLOG 28
  kHelixWindow = 63,          // DLOG 38
  kDlogPrefWindow = 88,       // DLOG 152
  kConWallsWindow = 90,       // DLOG 66
  kConPocWallsWindow = 94,    // DLOG 67
  kMonitorPrefWindow = 95,    // DLOG 151
  kEngravWindow = 96,         // DLOG 63
  kDigitizerCalibWindow = 174,
  kCadPaletteWindowNumber = 10,
};

void OpenComWindow();         // the menu's "OpenCommWindow" (command 76), the script player
void OpenComSetUpWindow();
void OpenConPocWallsWindow();
void OpenConWallsWindow();
void OpenDigitizerCalibWindow();
void OpenDlogPrefWindow();
void OpenHelixWindow();
void OpenMonitorPrefWindow();
// Window 96: closed when open; else opened with its font menu filled.
void ToggleEngravWindow();
// Window 10: refreshed, shown and brought forward when open, else made; then its prompt window
// beside it while prompts are shown.
void OpenCADPalette();
// The material database loaded first: false (nothing opens) when it cannot be; otherwise the
// window is brought forward or opened, filled and shown, and the answer is true.
bool OpenMaterialWindow();
// The managed posting dialog shown (ShowPostDialog) or closed (ClosePostDialog).
void SetPostDialogShown(bool shown);
// Flips the display-options toolbar's item 23, refreshes menu 4 and, with a part open, has the
// geometry window rebuilt.
void ToggleDisplayBarItem23();

// Start-up: the window table opens its dialogs through the toolkit's NewDlogWindow, and the
// toolkit's slot operations find "images.rsc" and the option file.
void WireWindowOpenCommands();
