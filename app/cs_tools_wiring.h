#pragma once
// The CS tools palette's place in the program: its clicks, its context menu, its placement beside
// the actions palette and the window manager's CS command; the workgroup list's two selection
// commands; the dialogs tour's CS Preferences step through the CS palette's command.
void WireCSTools();
