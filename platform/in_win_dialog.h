#pragma once
// Set while the program runs code of a plug-in or a dialog module (their callbacks, hooks and
// entry calls): the window layer then leaves the event handling to the module.
extern bool bInWinDialog;
