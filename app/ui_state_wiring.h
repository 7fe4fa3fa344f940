#pragma once
// The internal interface's reach into the shell: the actions palette's item handler and the
// main window.
void WireInternalUiState();
