#pragma once
#include <cstdint>

// The shell's window set-ups, the construction prompt and the CAD palette's levels, wired into
// the toolkit, the utility windows and the constructions.
void WireShellWindowSetups();
// The prompt window's part alone: the palette state bound to the tool state, the prompt's
// hooks, the toolkit's construction inputs and the palette's level handlers.
void WirePromptWindow();
// The construction windows 27, 28, 97 and 98: made by their opener (also through the window
// openers' set-up), item 1's busy title and window 97's framed reference point.
void WireConstructionWindows();
// The workgroup list switch (item 20 of the CAD palette, item 24 of the prompt window): a click
// held on it while it is off shows the workgroup pop-up (the current workgroup changes, or a new
// one is made) and leaves it off; otherwise it flips and opens or closes the workgroup list
// dialog (window 52). A disabled switch does nothing.
void WorkgroupListSwitch(int16_t window, int16_t item);
// The workgroup settings switch (item 19 of the CAD palette, item 25 of the prompt window): it
// flips, and window 58 opens while it is on and closes when it goes off. A disabled switch does
// nothing; a window 58 that cannot open leaves the switch off.
void WorkgroupSettingsSwitch(int16_t window, int16_t item);
// After an entity pick in the geometry window: with the CAD palette (window 10) open and its
// tool kind 0, 1 or 2, the construction prompt of that kind is started from the selection. True
// when one started.
bool StartPromptFromPick();
