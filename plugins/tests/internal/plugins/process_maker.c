/* Makes processes in the part the script opened, as the program's own modules and the public
   creators do, and writes what it was answered, one line each, to the file KV_PLUGIN_RECORD
   names: a process of no operation kind for tool 1, the mill creators' processes with their
   machine type, kind and tool, the refusals of a taken slot, a missing tool and a number out of
   range, and a process made again after the list was cleared. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Process maker");
  return 0;
}

/* The machine type (+0) and kind (+4) of a process's information record, and its tool. */
static void Describe(const char* what, int32_t process) {
  static uint8_t info[4096];
  int32_t machine = -9, kind = -9, tool = -9, rc, rt;
  rc = qvi_GetTrOpInfoProc(process, info);
  memcpy(&machine, info, sizeof machine);
  memcpy(&kind, info + 4, sizeof kind);
  rt = qv_GetProcInfoI(process, 20, &tool);
  record("%s process=%d record=%d machine=%d kind=%d tool=%d/%d", what, process, rc, machine, kind, rt, tool);
}

int32_t dispatch(int32_t command) {
  int32_t tool = -9, rc, again;
  if (command != 1) return -1;

  rc = qvi_CreateNoOpProcess(1, 1);
  again = qvi_CreateNoOpProcess(1, 1);
  record("noop rc=%d again=%d", rc, again);
  Describe("noop", 1);
  record("noop.bad process0=%d process100=%d tool999=%d", qvi_CreateNoOpProcess(0, 1),
         qvi_CreateNoOpProcess(100, 1), qvi_CreateNoOpProcess(6, 999));

  record("contour rc=%d", qv_CreateMContourProcess(2, 1));
  Describe("contour", 2);
  record("pocket rc=%d", qv_CreatePocketProcess(3, 1));
  Describe("pocket", 3);
  record("drill rc=%d", qv_CreateDrillProcess(4, 1));
  Describe("drill", 4);
  record("drill.bad tool999=%d process0=%d process100=%d", qv_CreateDrillProcess(5, 999), qv_CreateDrillProcess(0, 1),
         qv_CreateDrillProcess(100, 1));
  tool = -9;
  record("drill.bad.left rc=%d", qv_GetProcInfoI(5, 9, &tool));
  rc = qv_CopyProcess(2, 7);
  again = qv_CopyProcess(3, 7);
  record("copy rc=%d onto.taken=%d", rc, again);
  Describe("copy", 7);

  record("clear rc=%d", qv_ClearProcessList());
  tool = -9;
  record("cleared rc=%d", qv_GetProcInfoI(2, 9, &tool));
  record("pocket.after.clear rc=%d", qv_CreatePocketProcess(2, 1));
  Describe("pocket.after.clear", 2);
  return 0;
}
