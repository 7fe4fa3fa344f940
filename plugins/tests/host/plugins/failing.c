/* Refuses to initialise after it has named itself and asked for commands. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"
int32_t init_plugin(char* title) {
  strcpy(title, "Failing");
  qv_AddPlugInMenuEntry(1, "Never shown");
  record("failing init");
  return 3;
}
int32_t dispatch(int32_t command) {
  record("failing dispatch %d", command);
  return 0;
}
int32_t unload(int32_t id) {
  record("failing unload %d", id);
  return 0;
}
