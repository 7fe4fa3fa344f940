#pragma once
// The two display options of the solid history window, which its context menu (menu 306,
// entries 4 and 5) shows checked and turns over. The window itself reads them when it lays out
// its list. Process-wide, off at start.
//
// value -1 reads the option; 0 or 1 sets it. The answer is the option's state afterwards.
#include <cstdint>

bool HistoryDisplayOptionA(int32_t value);
bool HistoryDisplayOptionB(int32_t value);
