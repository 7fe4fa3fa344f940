/* Makes a pocket without the process dialogs: its command empties the process list, fills
   process 1 with a pocket process on the part's end mill (tool 1), asks for its speed and feeds,
   makes the operations of the process group and writes what it got, one line each, to the file
   KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define END_MILL 1

int32_t init_plugin(char* title) {
  strcpy(title, "API process");
  return 0;
}

int32_t dispatch(int32_t command) {
  int32_t before = 0, after = 0, op;
  double speed = 0, feed = 0, entryFeed = 0;
  int32_t result;
  record("command %d", command);
  record("clear %d", qv_ClearProcessList());
  qv_GetLastOp(&before);
  record("pocket %d", qv_CreatePocketProcess(1, END_MILL));
  result = qv_CalcFeeds(1, &speed, &feed, &entryFeed, 1);
  record("feeds %d speed %.0f feed %.2f second feed %.2f", result, speed, feed, entryFeed);
  record("calculated %d", qv_CalcProcess());
  qv_GetLastOp(&after);
  for (op = before + 1; op <= after; ++op) record("new operation %d", op);
  return 0;
}
