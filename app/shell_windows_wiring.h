#pragma once
// Connects the shell's window services (window helpers, tile lists, update brackets, the
// actions palette and the utility windows' handlers) to the layers below that call them through
// their hooks: the window table's close, the event loop's update and close box, the selection
// listeners of the operation and process stores, the tile menu and the start-up's initialiser.
// Each hook member is set alone, so what other wiring put into the same hook records stays.
// Run once before start-up.
void WireShellWindows();
