/* Registers three commands while it initialises: they go into a sub-menu of their own. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Three");
  qv_AddPlugInMenuEntry(11, "First");
  qv_AddPlugInMenuEntry(12, "Second");
  qv_AddPlugInMenuEntry(13, "Third");
  return 0;
}
int32_t dispatch(int32_t command) {
  int32_t me = -1;
  qv_GetCurPlugInEntry(&me);
  record("three dispatch %d as %d", command, me);
  return 0;
}
int32_t unload(int32_t id) {
  record("three unload %d", id);
  return 0;
}
