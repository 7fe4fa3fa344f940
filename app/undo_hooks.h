#pragma once
// Connects the undo manager with the parts of the program that sit above it or below it: the
// tool table's states and commit step, the menu refresh after every push, and the undo seams
// of the geometry layer and of the solid-operation guard.
void InstallUndoHooks();
