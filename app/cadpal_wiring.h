#pragma once
// The shell's window set-ups, the construction prompt and the CAD palette's levels, wired into
// the toolkit, the utility windows and the constructions.
void WireShellWindowSetups();
// The prompt window's part alone: the palette state bound to the tool state, the prompt's
// hooks, the toolkit's construction inputs and the palette's level handlers.
void WirePromptWindow();
// The construction windows 27, 28, 97 and 98: made by their opener (also through the window
// openers' set-up), item 1's busy title and window 97's framed reference point.
void WireConstructionWindows();
// After an entity pick in the geometry window: with the CAD palette (window 10) open and its
// tool kind 0, 1 or 2, the construction prompt of that kind is started from the selection. True
// when one started.
bool StartPromptFromPick();
