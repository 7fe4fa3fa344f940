#pragma once
// Moving the part origin in the program: geometry menu command 64 opens the part-origin window,
// the undo of an origin shift replays the move, the move reaches the work-piece table, the views
// and the cut-part render, and the tour opens window 37.
void WireMoveOrigin();
