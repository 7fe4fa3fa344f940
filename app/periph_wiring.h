#pragma once
// The peripheral dialogs' place in the program: the tour's steps open the cam profile dialog and
// the digitiser calibration, and menu 16 command 113 opens the calibration while a tablet is
// present (the menu's "TabletPresent" term answers the same); the start-up step and the idle
// step "PumpDDEMessages" register the part type with the desktop (once) and take the desktop's
// open requests to the main window.
void WirePeriphery();
