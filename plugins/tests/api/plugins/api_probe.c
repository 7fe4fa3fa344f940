/* Registers a named callback, an import filter, a data-change callback and two texts when it is
   loaded; its command asks the program the questions a plug-in starts with and writes the
   answers, one line each, to the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

/* Loading and commands are two phases joined by static state. init_plugin keeps each
   registration's result in gRegistered, and dispatch records those results, then goes through the
   same name, filter, callback and text list to see what the program holds. The program calls back
   into the small Probe functions, whose counters tell how often they ran. No counter is reset
   between commands, so a repeated command records running totals. */
#define PROBE_CALLBACK_NAME "ApiProbe.Answer"
#define PROBE_TEXT_LIST 5

static int32_t gNamedCalls = 0;
static int32_t gDataChangeCalls = 0;
static int32_t gRegistered[5] = {-9, -9, -9, -9, -9};

static void ProbeAnswer(void) { ++gNamedCalls; }
static void ProbeDataChanged(void) { ++gDataChangeCalls; }
/* Opens no file: a non-null path gives 0, a null one -1. dispatch only compares its address. */
static int32_t ProbeImport(const char* path) { return path ? 0 : -1; }

int32_t init_plugin(char* title) {
  strcpy(title, "API probe");
  gRegistered[0] = qv_AddNamedCallback(PROBE_CALLBACK_NAME, ProbeAnswer);
  gRegistered[1] = qv_AddImportFilter("Probe parts", "*.prb", ProbeImport);
  gRegistered[2] = qv_AddZURDataCB(3, ProbeDataChanged);
  gRegistered[3] = qv_AddAPIStr(PROBE_TEXT_LIST, "probe text one");
  gRegistered[4] = qv_AddAPIStr(PROBE_TEXT_LIST, "probe text two");
  return 0;
}

int32_t dispatch(int32_t command) {
  int32_t a = -9, b = -9, r1, r2;
  record("command %d registered %d %d %d %d %d", command, gRegistered[0], gRegistered[1], gRegistered[2],
         gRegistered[3], gRegistered[4]);

  r1 = qv_GetFreeOp(&a);
  r2 = qv_GetLastOp(&b);
  record("operations free %d (%d) last %d (%d)", a, r1, b, r2);
  /* Reset so that a value the next calls leave unwritten shows as -9, not as an operation number. */
  a = b = -9;
  r1 = qv_GetFreeProcess(&a);
  r2 = qv_GetLastProcess(&b);
  record("processes free %d (%d) last %d (%d)", a, r1, b, r2);

  {
    /* 9 is neither off nor on, so an unwritten switch stands out in the record. */
    uint8_t facet = 9, complete = 9;
    qv_GetHandleFacetBodies(&facet);
    qv_GetHandleOnlyCompleteOps(&complete);
    record("switches facet bodies %d only complete %d", facet, complete);
  }
  a = -9;
  r1 = qv_GetLanguage(&a);
  record("language %d (%d)", a, r1);
  record("precision kind 0 %d kind 6 %d kind 10 %d kind 19 %d", qv_GetNETPrecision(0), qv_GetNETPrecision(6),
         qv_GetNETPrecision(10), qv_GetNETPrecision(19));

  {
    qv_named_callback_proc found = 0;
    r1 = qv_GetNamedCallback(PROBE_CALLBACK_NAME, &found);
    if (found) found();
    r2 = qv_AddNamedCallback(PROBE_CALLBACK_NAME, ProbeAnswer);
    record("named callback (%d) own %d calls %d again %d unknown %d", r1, found == ProbeAnswer, gNamedCalls, r2,
           qv_GetNamedCallback("ApiProbe.Missing", &found));
  }

  {
    char description[256], pattern[256];
    qv_import_filter_proc proc = 0;
    int32_t count = -9;
    qv_GetImportFilterCount(&count);
    description[0] = pattern[0] = 0;
    /* Indexes start at 0: with 3 filters the last is 2. Without filters the call is skipped,
       leaving both texts empty and the result -9. */
    r1 = count > 0 ? qv_GetImportFilter(count - 1, description, pattern, &proc) : -9;
    record("import filters %d last \"%s\" \"%s\" own %d (%d)", count, description, pattern, proc == ProbeImport, r1);
  }

  /* Fired before the callback is registered again, so on the first command this call meets only
     the registration made at load. */
  r1 = qv_CallZURDataCallbacks(3);
  r2 = qv_AddZURDataCB(3, ProbeDataChanged);
  record("data change (%d) calls %d again %d kind 8 %d", r1, gDataChangeCalls, r2, qv_CallZURDataCallbacks(8));

  {
    char text[256];
    int32_t count = -9;
    qv_CountAPIStrs(PROBE_TEXT_LIST, &count);
    record("texts %d", count);
    for (int32_t i = 0; i < count; ++i) {
      text[0] = 0;
      r1 = qv_GetAPIStr(PROBE_TEXT_LIST, i, text);
      record("text %d \"%s\" (%d)", i, text, r1);
    }
  }

  {
    int32_t n, id;
    /* Counts from 1 until the first non-zero result, the only way out. With two resources, n stops
       at 3, and the line after the loop records that refusal and the id it left. */
    for (n = 1;; ++n) {
      id = -9;
      r1 = qv_GetIndexedPGroupID(n, &id);
      if (r1 != 0) break;
      record("process resource %d id %d", n, id);
    }
    record("process resource %d gives %d and %d", n, r1, id);
  }
  {
    uint8_t undo = 9;
    qv_GetMultiUndo(&undo);
    record("multiple undo %d", undo);
  }
  return 0;
}
