#pragma once
// The windows the shell creates through dialogs of their own subsystems: the CS and workgroup
// list dialogs (windows 57 and 52, with their captions), the cam dialog of the CAD palette's
// shapes, and the mouse position palette (window 150). The dialogs' owners fill the hooks; until
// they do, nothing is made and the command opens nothing.
#include <cstdint>
#include <string>

inline constexpr int16_t kCSListWindow = 57;
inline constexpr int16_t kWGListWindow = 52;
inline constexpr int16_t kMousePosWindow = 150;

struct ShellDialogHooks {
  // Creates (when not yet created) and shows the list dialog of window 57 (CCSListDlg) or 52
  // (CWGListDlg) under the caption; false when none was made.
  bool (*createListDialog)(int16_t window, const std::string& caption) = nullptr;
  // The mouse position palette (CMousePos), in its lathe layout or not.
  bool (*createMousePosPalette)(bool latheLayout) = nullptr;
  bool (*mousePosLastLathe)() = nullptr;  // the palette last used its lathe layout
};
void SetShellDialogHooks(const ShellDialogHooks& hooks);
const ShellDialogHooks& GetShellDialogHooks();

// The caption of list window 57 (text 11 of string list 14) or 52 (text 1 of list 15).
std::string ListDialogCaption(int16_t window);
// Windows 57 and 52 only, when not open: the dialog made and shown, then selected.
void CreateListDialog(int16_t window);
// Selects an open window 150; otherwise makes the palette, in its lathe layout when it last used
// it or the part is a lathe part without live tooling.
void OpenMousePosPalette();
// The actions palette's windows 57 and 52 go through CreateListDialog; the others as before.
void WireListDialogOpeners();
