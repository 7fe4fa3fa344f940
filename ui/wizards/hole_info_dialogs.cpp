#include "ui/wizards/hole_info_dialogs.h"

#include "services/log.h"

void OpenHoleInfoDialog() { KvLogInfo("hole information dialog: not available, nothing opened"); }

void OpenHoleTableEditor(int32_t table) {
  if (table != 1 && table != 2) {
    KvLogInfo("hole-table editor %d: no such editor", int(table));
    return;
  }
  KvLogInfo("hole-table editor %d: not available, nothing opened", int(table));
}
