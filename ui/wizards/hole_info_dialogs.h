#pragma once
// The hole information dialog (the bore-information module) and the two hole-table editors that
// the preferences module opens. Neither the module nor the editors are built yet: each call
// opens nothing and says so in the log.
#include <cstdint>

// Would open the hole information dialog and store its values as the defaults of dialog 191.
void OpenHoleInfoDialog();
// Would open hole-table editor 1 or 2; another number is refused.
void OpenHoleTableEditor(int32_t table);
