#pragma once
// The two display options of the solid history window: whether solid names there show the body
// id and the operation kind. They are kept in the defaults record of window 127 under 'EngV'
// whatever the unit system (8 bytes: 32-bit show-ids, then 32-bit show-kinds; non-zero is on),
// made with ids on and kinds off when missing. Without a defaults file the program's own copy
// serves. Its context menu (menu 306, entries 4 and 5) shows them checked and turns them over.
//
// value -1 reads the option; 0 or 1 sets it (and saves the record). The answer is the option's
// state afterwards.
#include <cstdint>

bool HistoryShowBodyIds(int32_t value);
bool HistoryShowOpKinds(int32_t value);

// The names the history menu uses.
inline bool HistoryDisplayOptionA(int32_t value) { return HistoryShowBodyIds(value); }
inline bool HistoryDisplayOptionB(int32_t value) { return HistoryShowOpKinds(value); }
