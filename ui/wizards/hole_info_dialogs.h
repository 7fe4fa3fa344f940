#pragma once
// The hole information dialog (the bore-information module) and the two hole-table editors that
// the preferences module opens. The module is not built yet: its call opens nothing and says so
// in the log. The editors are the table dialogs of the thread table (1) and the bolt table (2).
#include <cstdint>

// Would open the hole information dialog and store its values as the defaults of dialog 191.
void OpenHoleInfoDialog();
// Opens hole-table editor 1 (threads) or 2 (bolts); another number is refused.
void OpenHoleTableEditor(int32_t table);
