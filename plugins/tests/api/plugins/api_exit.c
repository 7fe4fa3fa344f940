/* A plug-in that asks the program to end as soon as it is loaded: its set-up calls qv_Exit and
   writes the answer to the file KV_PLUGIN_RECORD names; its unload, called as the program shuts
   down, writes a line too, so a run that ended by its own exit path says so. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "API exit");
  record("exit asked (%d)", qv_Exit());
  return 0;
}

int32_t dispatch(int32_t command) {
  record("command %d", command);
  return 0;
}

int32_t unload(int32_t id) {
  (void)id;
  record("unloaded");
  return 0;
}
