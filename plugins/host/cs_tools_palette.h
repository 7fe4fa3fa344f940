#pragma once
// The coordinate-system tools palette: a tool window (122, from dialog 71) of nine icon buttons
// that change the current CS. Each command first acts on the selection and opens its CS dialog
// when the selection does not allow it: 1 the origin, 2 and 3 the first and second axis, 4 the
// whole CS from the selected geometry; 6, 7 and 8 align it with the top, front and side view of
// its work piece, 9 resets its rotation (button 5 stays disabled). The buttons, the keyboard's
// CS mode and the palette's context menu share one dispatcher; a CS that may not be modified
// (locked, or required by the machine) disables every button and refuses every command.
//
// Flags: a and b come from the modifier keys (b is the copy flag of the CS editing commands, a
// the "through" or "level" choice), c and d choose how the CS is built from geometry (from the
// plane of the selection, along a selected Z axis).
#include <cstdint>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

constexpr int16_t kCSToolsWindow = 122;
constexpr int16_t kCSToolsDlog = 71;
constexpr int16_t kCSToolsItems = 9;
constexpr int16_t kCSToolsIconParameter = 6;
// The actions palette and its item that opens this one.
constexpr int16_t kCSToolsActionsWindow = 2;
constexpr int16_t kCSToolsActionsItem = 10;
// The localised strings of the context menu's entries.
constexpr int16_t kCSToolsStrings = 14;

// What the palette reaches of the shell above. Empty: the palette stays where its dialog puts it;
// the CS command does nothing.
struct CSToolsShellHooks {
  // An item's rectangle in global coordinates; false when its window is not open.
  bool (*itemGlobalRect)(int16_t window, int16_t item, Rect* out) = nullptr;
  // The window manager's command on the current CS (its deletion); with the flag clear it first
  // checks that the CS may be modified and asks.
  void (*runCSCommand)(bool flag) = nullptr;
};
void SetCSToolsShellHooks(const CSToolsShellHooks& hooks);
const CSToolsShellHooks& GetCSToolsShellHooks();

// The CS dialogs the commands fall back to and the repaint of the geometry window; each dialog
// opener brings its window forward when it is open. Defaults: the CS creation dialogs and the
// geometry window's repaint.
struct CSToolsDialogs {
  void (*origin)(bool b) = nullptr;                          // CS Origin, window 157
  void (*axis)(int16_t variant, bool a, bool b) = nullptr;   // CS Axis, 158 (0) and 161 (1)
  void (*set)(bool a, bool b) = nullptr;                     // CS Set, 159
  void (*prefs)() = nullptr;                                 // CS Preferences, 160
  void (*refreshGeoWindow)() = nullptr;
};
CSToolsDialogs DefaultCSToolsDialogs();
void SetCSToolsDialogs(const CSToolsDialogs& dialogs);

// Opens window 122 and sets it up (true), or closes it through the window closer (false).
void ShowCSToolsPalette(bool show);
// Items 1 to 9 icon buttons, 5 disabled, the others as the current CS may change; placed beside
// item 10 of the actions palette, shown, and the CS window's caption written.
void InitCSToolsPalette();
// Commands 1 to 9 on the current CS; `unused` is not read. 0 when refused (outside 1 to 9,
// command 5, a CS that may not be modified, a disabled button or a click released elsewhere);
// 1 once the command ran and the axis labels of every window were rewritten.
int32_t DoCSToolCommand(int16_t command, int32_t unused, bool a, bool b, uint8_t c, uint8_t d);
// The palette's item handler: a click on item n runs command n with the modifier keys' flags.
void HandleCSPaletteItem(int16_t item, const EventRecord* event);

// The context menu of the palette's items 2, 3, 4 and 6 to 9 (state ids 308, 309, 310 and 312
// to 315): the entries' texts by the dialog preferences' first flag, and the answer to an entry
// (variant) chosen on a palette item.
void CSToolsContextFill(MenuHandle menu, int16_t stateId);
void CSToolsContextAnswer(int16_t variant, int16_t item);
// The dispatcher the answers run through: DoCSToolCommand, unless another is set (null: back to
// it). Tests set one to record the flags each entry passes.
using CSToolCommandProc = int32_t (*)(int16_t command, int32_t unused, bool a, bool b, uint8_t c, uint8_t d);
void SetCSToolCommandProc(CSToolCommandProc proc);
// Registers the fill and the answer as the owner of window 122's context menu.
void InstallCSToolsContextMenu();

// The CS palette's commands of the dialogs check: 1 and 2 a new CS row (orientation flag clear
// and set), 3 the window manager's CS command, 5 and 6 the selection carried into the current CS
// (re-expressed, reassigned), 8 the CS Preferences dialog. Others: nothing.
void DoCSPaletteCommand(int16_t command);
