#pragma once
// After a splitter bar laid its panes out, the plug-in module attached to the views is told, so
// that the views follow the new layout.
#include <cstdint>

// The renderer's attached module's get-info entry called with the code and value; nothing when
// no module is attached (a negative number).
void TellViewsOfSplitterLayout(int32_t code, int32_t value);
// Makes every bar's layout call the above.
void InstallSplitterLayoutNotice();
