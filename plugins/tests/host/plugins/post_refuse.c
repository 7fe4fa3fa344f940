/* Refuses every posting run at its start. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

/* Registers a callback for post event 0 that answers -1 and records 1 for a null argument, 0 for
   any other. */
static int32_t refuse(void* argument) {
  record("post_refuse start %d", argument == NULL);
  return -1;
}
int32_t init_plugin(char* title) {
  record("post_refuse init %d", qv_SetPostCallBack(0, refuse));
  strcpy(title, "Post Refuse");
  return 0;
}
int32_t dispatch(int32_t command) { return command; }
int32_t unload(int32_t id) { return id; }
