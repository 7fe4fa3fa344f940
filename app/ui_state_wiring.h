#pragma once
// The internal interface's reach into the shell: the actions palette's item handler, the event
// loop, the part-information defaults and the process dialogs' work-from-solids switch.
void WireInternalUiState();
