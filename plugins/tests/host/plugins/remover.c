/* Removes its own sub-menu, and with it the entry that is running, from inside its dispatch. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Remover");
  qv_AddPlugInMenuEntry(31, "Remove Me");
  qv_AddPlugInMenuEntry(32, "Stay");
  return 0;
}
int32_t dispatch(int32_t command) {
  int32_t menu = qv_AddPlugInMenu("Remover");
  int32_t removed = qv_RemovePlugInMenu(menu);
  int32_t me = -1;
  qv_GetCurPlugInEntry(&me);
  record("remover dispatch %d removed menu %d: %d, still %d", command, menu, removed, me);
  return 0;
}
