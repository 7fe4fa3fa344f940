/* A pocket toolpath in one call: its command turns the selected chain of the part into a path and
   a region, asks for a pocket path inside it with a quarter-inch tool, writes that path into a
   new operation on the part's end mill (tool 1) and posts the part. The free tool number and the
   last process number before and after the pocket call, and each result, go one line each to
   the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define END_MILL 1

/* The 120-byte options record, little-endian, fields at their offsets. */
static void put_i(unsigned char* rec, int offset, int32_t v) { memcpy(rec + offset, &v, sizeof v); }
static void put_d(unsigned char* rec, int offset, double v) { memcpy(rec + offset, &v, sizeof v); }

int32_t init_plugin(char* title) {
  strcpy(title, "API pocket");
  return 0;
}

int32_t dispatch(int32_t command) {
  unsigned char options[120];
  void* region = 0;
  void* chain = 0;
  void* pocket = 0;
  int32_t count = 0, tool = 0, process = 0, op = 0, result;
  record("command %d", command);
  result = qv_BuildSelectedShapesList(1, 0, &count);
  record("shapes %d count %d", result, count);
  if (result != 0 || count < 1) return 0;
  record("chain path %d", qv_BuildSelShapePath(0, &chain));
  qv_CreateEmptyRegion(&region, 1);
  record("region loop %d", qv_AddRegionLoop(region, chain, 1));

  memset(options, 0, sizeof options);
  put_i(options, 4, 1);        /* an offset pocket */
  put_d(options, 8, 0.125);    /* tool radius */
  put_d(options, 16, 0.1);     /* step-over */
  put_d(options, 24, 0.1);     /* retract height */
  put_d(options, 32, 0.5);     /* clearance height */
  put_d(options, 40, -0.25);   /* bottom */
  put_d(options, 88, 0.25);
  put_d(options, 96, 0.25);

  qv_GetFreeTool(&tool);
  qv_GetLastProcess(&process);
  record("before: free tool %d last process %d", tool, process);
  result = qv_CreatePocketPathEx(options, region, &pocket, 0, 0);
  record("pocket %d", result);
  qv_GetFreeTool(&tool);
  qv_GetLastProcess(&process);
  record("after: free tool %d last process %d", tool, process);
  qv_DeleteRegion(region);
  qv_PathDelete(chain);
  qv_DeleteSelectedShapesList();
  if (result != 0) return 0;

  qv_GetFreeOp(&op);
  record("path operation %d", qv_CreatePathMillOp(op, END_MILL, 0.0, pocket));
  qv_PathDelete(pocket);
  record("posting %d", qv_DoPosting(0));
  return 0;
}
