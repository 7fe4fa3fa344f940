/* Gives a post program a feed and a switch by name, registered while it initialises. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

static double feed(const char* text) {
  record("post_feed number %s", text);
  return 12.5;
}
static bool feed_on(const char* text) {
  record("post_feed boolean %s", text);
  return true;
}
int32_t init_plugin(char* title) {
  record("post_feed init %d %d", qv_SetPostNumberCallBack("PLUGIN_FEED", feed),
         qv_SetPostBooleanCallBack("plugin_feed_on", feed_on));
  strcpy(title, "Post Feed");
  return 0;
}
int32_t dispatch(int32_t command) { return command; }
int32_t unload(int32_t id) {
  record("post_feed unload %d %d", qv_ClearPostNumberCallBack("PLUGIN_FEED"), qv_ClearPostBooleanCallBack("PLUGIN_FEED_ON"));
  return id;
}
