#pragma once
// The geometry window's Select Other submenu and tool-path picking in the program: every click in
// window 9 tells the submenu its modifiers (forgetting the current pick on a click without the
// control key) before the click goes on, tool paths join the pick searches, and the operation
// menu over a picked tool path runs the operations list's commands.
//
// The context menus reach the submenu through BuildSelectOtherMenu (the last step of filling a
// geometry-window menu) and HandleSelectOtherChoice (first when a choice comes back), in
// ui/framework/select_other.h.
void WireSelectOther();
