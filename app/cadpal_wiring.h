#pragma once
// The shell's window set-ups, the construction prompt and the CAD palette's levels, wired into
// the toolkit, the utility windows and the constructions.
void WireShellWindowSetups();
// The prompt window's part alone: the palette state bound to the tool state, the prompt's
// hooks, the toolkit's construction inputs and the palette's level handlers.
void WirePromptWindow();
