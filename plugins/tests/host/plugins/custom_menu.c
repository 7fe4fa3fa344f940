/* Adds items of its own to the attribute pop-up of custom menu number 47 and asks to be told of
   a choice; choosing the separator takes its callback off again. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

static void chosen(int32_t menu, int32_t item, int64_t data) {
  record("custom_menu chosen %d item %d data %lld", menu, item, (long long)data);
  if (item == 0) record("custom_menu removed %d", qv_RemoveCustomMenuCallback(chosen));
}

int32_t init_plugin(char* title) {
  char text[301];
  memset(text, 'w', 300);
  text[300] = 0;
  strcpy(title, "Custom menu");
  record("custom_menu refused %d", qv_AddCustomMenuItem(14, -1, "No", 1, 0, 1, 0));
  record("custom_menu add %d", qv_AddCustomMenuItem(47, -1, "Mark;(it", 5, 1, 1, 500));
  record("custom_menu add %d", qv_AddCustomMenuItem(47, 0, text, 6, 0, 0, 600));
  record("custom_menu count %d", qv_GetCustomMenuItemCount(19));
  record("custom_menu count %d", qv_GetCustomMenuItemCount(47));
  record("custom_menu callback %d", qv_SetCustomMenuCallback(chosen, 1));
  record("custom_menu callback %d", qv_SetCustomMenuCallback(chosen, 2));
  return 0;
}

int32_t dispatch(int32_t command) {
  record("custom_menu dispatch %d", command);
  return 0;
}
