#pragma once
// The peripheral dialogs' place in the program: the cam profile dialog and the digitiser
// calibration opened by the tour's steps and by their commands.
void WirePeriphery();
