/* Adds items of its own to a menu of its own: a command with its own functions whose name holds
   the toolbox's metacharacters, a separator and a sub-menu. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

static int32_t item_dispatch(int32_t value) {
  record("items item %d", value);
  return 40 + value;
}
static int32_t item_unload(int32_t value) {
  record("items item unload %d", value);
  return 0;
}
int32_t init_plugin(char* title) {
  strcpy(title, "Items");
  int32_t menu = qv_AddPlugInMenu("Plug Tools");
  record("items menu %d same %d", menu, qv_AddPlugInMenu("PLUG TOOLS"));
  record("items command %d", qv_AddPlugInMenuItem(5, menu, "A/B!C", 0, item_dispatch, item_unload));
  record("items separator %d", qv_AddPlugInMenuItem(0, menu, "ignored", 2, NULL, NULL));
  record("items submenu %d", qv_AddPlugInMenuItem(0, menu, "More", 1, NULL, NULL));
  return 0;
}
int32_t dispatch(int32_t command) {
  record("items dispatch %d", command);
  return 0;
}
