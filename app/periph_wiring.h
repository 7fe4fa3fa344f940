#pragma once
// The peripheral dialogs' place in the program: the tour's steps open the cam profile dialog and
// the digitiser calibration (menu 16 command 113 and its "TabletPresent" term are answered in
// event_pending.cpp), and the start-up step "PumpDDEMessages" registers the part type with the
// desktop (once) and takes the desktop's first open requests to the main window.
void WirePeriphery();
