/*
 * Maps a table number to its editor dialog, 1 for threads and 2 for bolts; a number without an
 * editor only logs a line.
 */
#include "ui/wizards/hole_info_dialogs.h"

#include "services/log.h"
#include "ui/wizards/hole/hole_tables.h"

void OpenHoleInfoDialog() { KvLogInfo("hole information dialog: not available, nothing opened"); }

void OpenHoleTableEditor(int32_t table) {
  switch (table) {
    case 1: ShowThreadTable(); break;
    case 2: ShowBoltTable(); break;
    default: KvLogInfo("hole-table editor %d: no such editor", int(table)); break;
  }
}
