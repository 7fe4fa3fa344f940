/* Opens the utility markers dialog for the operation its dispatch code names, through the
   operation menu's command, and writes the operation's utility items before and after (read
   once the dialog is closed again: they cannot be read while it is open). */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "../host/plugins/record.h"

static void record_items(const char* when, int32_t op) {
  int32_t count = -1;
  const int32_t answer = qv_GetNumUtilToolEx(op, &count);
  record("opener %s count %d answer %d", when, count, answer);
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = -1, source = -1, element = -1, intValue = -1;
    double param = -1, value = -1;
    char text[256] = "";
    const int32_t got = qv_GetUtilToolEx(op, &kind, &source, &element, &param, &value, &intValue, text, i);
    record("opener %s item %d answer %d kind %d source %d element %d value %g", when, i, got, kind, source,
           element, value);
  }
}

int32_t init_plugin(char* title) {
  strcpy(title, "Utility Markers Opener");
  return 0;
}

int32_t dispatch(int32_t op) {
  record_items("before", op);
  qv_DoAttributeMenu(2, 2, op, 0, 0);
  record("opener open %d for %d", qv_IsUtilMarkerDlogOpen(), qv_GetUtilMarkerDlogOp());
  record("opener close %d", qv_CloseUtilMarkerDlog());
  record_items("after", op);
  return 0;
}

int32_t unload(int32_t id) { return id; }
