#pragma once
// What follows the current operation when UpdateCurOpFromSel sets it from the selection: the
// shell installs the refresh of its palettes, the posting dialog and the operation menu.
using CurOpRefreshProc = void (*)();
void SetCurOpRefresh(CurOpRefreshProc proc);  // null: nothing follows
