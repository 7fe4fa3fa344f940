#pragma once
// The program's own utility and engraving dialogs: the standard utility type layouts registered
// at start-up, and the engraving defaults of window 96 in the dialog-defaults registry.
void WireUtilAndEngravingDialogs();

#include <cstdint>

// Opens a lathe utility process for editing: window 208 is closed first; with the dialog
// preferences' modifier key held the program's own utility dialog takes it, otherwise the
// machine-simulation module's dialog. False when nothing opened (a process without utility
// data is alerted, text 80 of list 911).
bool OpenUtilityProcessDialog(int16_t process);
