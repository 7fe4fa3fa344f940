#pragma once
// The preference records at start-up: the machining records' loaders, the part's machining copy
// applied when a part is opened or made, the print window's (51) kept values, and the store of
// every window's kept values when it closes without a dialog object.
#include <cstdint>

void WirePrefWindows();

// The display preferences window (95): its show mode, caption and size go to the settings store,
// its other choices are the toolbox's user metrics. The save stores nothing while the window
// hosts a native window; otherwise it answers 0 or the store's status.
int32_t SaveWindowStatePrefs();
void ShowWindowStatePrefs();
