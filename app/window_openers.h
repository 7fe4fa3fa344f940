#pragma once
// Small openers that the menu commands, the actions palette, the palettes and some process tabs
// call to open, bring forward or toggle their windows; the palette reset and the prompt state
// of the CAD palette; and the opener of the operation data window, which asks the custom
// operations first. Their only state is the operation shown in the operation data window.
//
// Windows are made through the window table's dialog opener (WindowTableHooks::openDialogWindow,
// the toolkit's NewDlogWindow), brought forward with SelectWindowSlot and shown with
// ShowWindowSlot. What belongs to the windows' own subsystems (their initialisers, the
// operation dialog module and the operation window, the engraving fonts, the interaction of
// the CAD palette) goes through WindowOpenerHooks; an empty hook does the least noted beside it.
#include <cstdint>

#include "toolkit/slots/window_slot_ops.h"

struct WindowOpenerHooks {
  // The window's initialiser, after it was made from its dialog resource; for a window without
  // a dialog resource of its own (211 and the openers by number) it makes the window too.
  // Empty: nothing is filled and such a window is not made.
  void (*initWindow)(int16_t window) = nullptr;

  // Engraving: loads the font data while window 96 is open. Empty: nothing loaded.
  void (*loadEngravingFonts)() = nullptr;

  // The CAD palette's interaction. Empty: palettes count as set up, the palette layer as not
  // active, and each step does nothing.
  bool (*palettesSetUp)() = nullptr;
  bool (*paletteLayerActive)() = nullptr;
  // The current tool's end, in the palette state it ends from (state 15 takes its own exit first).
  void (*endInteraction)(int32_t state) = nullptr;
  void (*refreshPalettes)() = nullptr;
  void (*placePromptWindow)() = nullptr;            // PlacePromptWindow of window 11, when it exists
  void (*refreshSlot)(int16_t window) = nullptr;
  void (*resetGeoInteraction)(bool synchronise) = nullptr;
  void (*updateWorkgroupCaption)() = nullptr;
  void (*selectPromptText)() = nullptr;             // the whole text of item 5 of the prompt
  void (*clearPromptLine)() = nullptr;

  // The operation data window (215) and what opens behind it. Empty: the window layer lets it
  // open, every operation can be edited, no window is hidden or shown, no process dialog module
  // is present and no operation window opens.
  bool (*windowLayerAllows)() = nullptr;            // the window layer's query 64537
  bool (*opEditable)(int16_t op) = nullptr;
  void (*hideOpDataWindow)() = nullptr;
  void (*showOpDataWindow)(int16_t op) = nullptr;
  bool (*dlogModulesPresent)() = nullptr;           // DlogModulesPresent (1)
  void (*openOperationWindow)(int16_t op, bool withProcessDialog) = nullptr;  // OpenOperationWindow

  // After the CAD palette's reset to its resting state (the end of a construction): the hole
  // wizard's pattern page takes the palette back. Empty: nothing more.
  void (*afterPaletteReset)() = nullptr;
};
void SetWindowOpenerHooks(const WindowOpenerHooks& hooks);
const WindowOpenerHooks& GetWindowOpenerHooks();

// Window numbers and the dialog resources they are made from.
enum : int16_t {
  kPocketOptionsWindow = 89,  // DLOG 65, pocket process tabs
  kDefaultsWindow67 = 67,     // DLOG 133, menu commands
  kDefaultsWindow104 = 104,   // DLOG 136, menu commands
  kPrefsWindow51 = 51,        // DLOG 130, menu commands
  kPocketMainWindow = 62,     // DLOG 37, pocket main tab
  kUserPlungeWindow = 61,     // DLOG 36, surface main tab
  kPaletteWindow58 = 58,      // DLOG 72, palette handlers
  kWorkgroupListWindow = 53,  // 'WIND' 129
  kSummaryWindow = 55,        // 'WIND' 132
  kEngravingWindow = 96,      // DLOG 63
  kOpDataWindow = 215,
  kWindow4 = 4,
};

// Open or front: an open window is brought to the front; otherwise it is made from its dialog
// resource and its initialiser runs. For the windows of the table above with a dialog resource.
void OpenOrFrontWindow(int16_t window);
void OpenWindow51();
void OpenWindow67();
void OpenWindow104();
void OpenPocketOptionsWindow();  // 89
void OpenPocketMainWindow();     // 62
void OpenUserPlungeWindow();     // 61
// Window 58: made when missing; shown and brought to the front.
void ShowPaletteWindow58();
// Window 103, the shape offset palette: closed when open, else opened.
void ToggleShapeOffsetPalette();
// Window 211, the part station list: closed when open, else made by its initialiser and shown.
void ToggleStationListWindow();
// Any window by number: made by its initialiser when missing, then shown and brought forward.
void OpenWindowByNumber(int16_t window);
// Window 53 or 55: brought forward when open; otherwise made from its 'WIND' resource at its
// remembered place (the slot records the resource and its file), filled and shown.
void ShowListWindow(int16_t window);

// Window 4 at the left edge of the main screen, its content 3 pixels below the menu bar, shown
// without taking the front from the window that had it.
void PlaceWindow4();

// The first call opens window 96 from its dialog resource, loads the engraving fonts and closes
// it again; later calls do nothing.
void PrimeEngravingWindow();
bool EngravingWindowPrimed();
void ForgetEngravingWindowPrimed();  // the program's start again, for tests

// Back to the resting palette state (40, tool kind 12) with the construction windows closed;
// 0. Installed as the construction palette's reset.
int32_t ResetPaletteStateTo(bool bringToFront);
void InstallPaletteReset();
// A prompt state of the CAD palette: window 15 closed, 10 and 11 hidden, 11 in front, the state
// set, the prompt's text selected and its line cleared.
void EnterPromptState(int32_t state);

// Opens the operation data window for op (the process dialog with it when asked and the process
// dialog modules are there): refused with text 57 of list 911 for an operation whose tool has
// status 1, and with text 85 for one that cannot be edited; another operation shown before is
// told it closes (event 30); the operation is told it opens (event 28), and a custom operation
// other than the advanced 3-D one that answers shows its own window instead.
void OpenOpDataWindow(int16_t op, bool withProcessDialog);
// The operation's own dialog, as a double click on its tile opens it: the operation data window
// for op, without the process dialog.
void OpenOperationDialog(int16_t op);
// The operation shown in the operation data window, 0 when none, and its 32-bit copy.
int16_t GetOpDataWindowOp();
int32_t GetOpDataWindowOp32();
void SetOpDataWindowOp(int16_t op);

// ---- Process palettes and small tabs: the option and entry palettes, the workgroup and CS
// palettes. Each opens its dialog into its window and builds it (the window's set-up), or brings
// an open one to the front; 89, 61 and 62 are the openers of the table above, 90, 94 and 63 the
// window open commands' (app/window_open_commands.h).
void OpenOptionPalette89();
void OpenOptionPalette90();
void OpenOptionPalette94();
void OpenEntryPalette61();
void OpenEntryPalette62();
void OpenEntryPalette63();
// Window 58 (dialog 72): closed when open, else opened and built (BuildWGPalette).
void ToggleWGPalette();
// Window 59 (dialog 35): opened and built (BuildCSPalette), or brought to the front.
void OpenCSPalette();
// What the two geometry palettes' set-ups are (the process palettes' wiring fills them).
struct GeoPaletteBuilders {
  void (*buildWGPalette)() = nullptr;
  void (*buildCSPalette)() = nullptr;
};
void SetGeoPaletteBuilders(const GeoPaletteBuilders& builders);
