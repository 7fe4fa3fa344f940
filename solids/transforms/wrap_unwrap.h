#pragma once
// Wrapping the selected flat geometry round the work piece's rotary axis and unwrapping it back
// into the flat form of the current CS (whose third axis is the radial direction). Points are
// mapped one by one; lines and circles become curves first, and curves are sampled, mapped
// point by point and fitted again.

// The geometry menu's commands: nothing when nothing is selected or the rotary axis of the
// current CS's work piece does not lie in the CS's XY plane; otherwise one undo step (kind 10)
// around the preparation, the work and the finish of the selection.
void UnwrapSelectionCommand();
void WrapSelectionCommand();

// Whether the rotary axis of the current CS's work piece lies in the CS's XY plane: the
// commands' condition, which the menu's enabling reads too.
bool CanWrapInCurrentCS();

// The work on the prepared selection; true when the user stopped it (what was mapped so far
// stays, inside the command's undo step).
bool UnwrapSelection();
bool WrapSelection();
