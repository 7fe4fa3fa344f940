#pragma once
// The shell's windows made at start-up, in their order: the actions palette, the three
// tile-list palettes placed on the desk, the display-options toolbar (window 121), and the
// palette images with the playback dialog's resources for the windows that ask for them later.
// True when the actions palette and the toolbar were made.
bool CreateShellWindows();
