/* Calls another plug-in through the program and checks the current plug-in number around it. */
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "record.h"

/* While it runs, dispatch finds the entry of three_entries.so that registered command 11, calls
   it, and records the current entry number before and after, so a number the call did not put back
   shows as a difference between "as" and "after". */
int32_t init_plugin(char* title) {
  int32_t during = 99;
  int32_t r = qv_GetCurPlugInEntry(&during);
  record("caller init current %d %d entry %d", r, during, qv_AddPlugInMenuEntry(21, "Call Three"));
  strcpy(title, "Caller");
  return 0;
}
int32_t dispatch(int32_t command) {
  /* A lookup that writes nothing leaves its -1 visible in the record. */
  int32_t me = -1, after = -1, other = -1, firstId = 11;
  qv_GetCurPlugInEntry(&me);
  if (qv_FindPlugInEntry("three_entries.so", NULL, &firstId, &other) != 0) {
    record("caller dispatch %d no callee", command);
    return 1;
  }
  int32_t answer = qv_CallPlugInEntry(other);
  qv_GetCurPlugInEntry(&after);
  record("caller dispatch %d as %d called %d answer %d after %d", command, me, other, answer, after);
  return 0;
}
int32_t unload(int32_t id) {
  record("caller unload %d", id);
  return 0;
}
