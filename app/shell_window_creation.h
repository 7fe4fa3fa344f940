#pragma once
// The shell's windows made at start-up, in their order: the main window's background (window
// 0, 'WIND' 1, over the main screen less the menu bar, behind every other window) shown with
// the start-screen picture, the actions palette (window 2), the
// three tile-list palettes (3, 4, 5), the list command palette (8) in the desk's bottom right
// corner, the lists arranged by the desk and those two palettes and shown (the tool list at the
// left edge under the menu bar), the display-options toolbar (121) between the tool list and
// the actions palette, and the palette images with the playback dialog's resources for the
// windows that ask for them later. True when the actions palette and the toolbar were made.
bool CreateShellWindows();

// Window 0 from 'WIND' 1, sized to the main screen less the menu bar and moved just below it;
// the start-screen picture loaded and drawn in it once it shows. True when it is there (made
// before or now).
bool OpenMainBackgroundWindow();

// The main screen changed: window 0 takes the new screen less the menu bar and the start-screen
// picture of the new size, drawn in it; the actions palette, the three tile lists and the
// display-options toolbar are made again for the new screen. The lists keep what they showed
// (first tile shown, selection) and are sized for the new desk; the tool list is shown when the
// palette's tool-list switch is on, the CAM palette placed with the operations and processes
// lists when its switch is on and hidden when it is off (the two lists then shown again when
// they were). Nothing without window 0. Always true (a display-change step).
bool RebuildShellWindows();

// After the main screen changed: the list command palette (8) in the new screen's bottom right
// corner, the actions palette at its right edge one pixel below the menu bar, the display-options
// toolbar between the tool list and the actions palette (one pixel narrower than as it opens)
// when the three are there, the modifier-key palette docked left of window 8. Always true (a
// display-change step).
bool PlaceShellWindows();
