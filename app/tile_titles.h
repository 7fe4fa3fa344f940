#pragma once
// The titles of the dialogs that follow the current process: the refresh callback of the process
// list (app/tile_lists.h). A lathe process of kind 1 to 4 titles its dialog (windows 69, 70, 71,
// 208) and a mill process of kind 0 to 4 the mill process dialog (131) as text 8 of string list
// 50, " #", the process number, a blank and the kind's name (text kind + 1 of list 331 for the
// lathe, 330 for the mill). When a lathe process's dialog is not open but window 214 is, that
// window's object is retitled (its SetTitle) instead; otherwise a dialog not open is left alone.
#include <cstdint>

void RetitleProcessDialog(int16_t process);
// The dialog window a process's title goes to (0 none).
int16_t ProcessDialogWindow(int16_t process);

// The operation list's refresh: while the current operation is a lathe utility operation and the
// utility window (208) is open, it is titled text 12 of string list 50, " #", the operation
// number, a blank and text 5 of list 331.
void RetitleUtilityWindowForOp(int16_t op);
