#pragma once
// The font dialog lives in a module of its own ("TypefaceChooser.so" in the program folder),
// loaded once on first use: its entry "InitUI" runs once after loading, "ShowFontUI" opens the
// dialog on each request. Both take no arguments and return nothing the program reads. A
// missing module or entry makes the call do nothing, without a message. The module is reached
// from the context menu of type 172 (menu 508) and released at program end.
#include <cstdint>

constexpr const char* kFontDialogModuleName = "TypefaceChooser.so";
constexpr int16_t kFontContextMenuType = 172;
constexpr int16_t kFontContextMenu = 508;

// Nothing when the module is loaded already; otherwise loads it from the program folder (the
// path form: from path) and calls "InitUI" when the module exports it.
void InitFontDialogModule();
void InitFontDialogModuleFrom(const char* path);
bool IsFontDialogModuleLoaded();
// Nothing before the module is loaded; otherwise "ShowFontUI" runs with the in-dialog flag set,
// and the flag is clear again when it returns.
void ShowFontDialog();
// Releases the module: non-zero when it was released, 0 when nothing was loaded (no handle is
// passed on then). The handle is forgotten, so a later use loads the module again.
int FreeFontDialogModule();

// The procedures of the context menu type 172: the fill before the menu shows loads the module;
// item 1 (as a 16-bit value) of the answer opens the dialog, other items do nothing.
void OnFontMenuFill();
void OnFontMenuItem(int32_t item);

// The in-dialog flag the window layer reads (the shell's bInWinDialog). Empty: not told.
struct FontDialogHooks {
  void (*setInWinDialog)(bool on) = nullptr;
};
void SetFontDialogHooks(const FontDialogHooks& hooks);
