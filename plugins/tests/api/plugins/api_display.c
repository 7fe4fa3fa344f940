/* The display and interface state as a plug-in reads it from the program. Its command writes,
   to the file KV_PLUGIN_RECORD names, the command table (each entry's title, item text and three
   values, then the refused entry past the end), the display states of codes 0 to 22, the
   display information, the render mode, the balloon help, the current tiles of the tool,
   process and operation palettes and whether a main window is named. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

static void CommandTable(void) {
  void* table = NULL;
  int32_t count = -1, i, r, v1, v2, v3;
  char title[256], text[256];
  r = qv_GetCMDTable(&table);
  record("command table (%d)", r);
  if (r != 0) return;
  r = qv_GetCMDTableNumEntries(table, &count);
  record("entries (%d) %d", r, count);
  for (i = 0; i < count; ++i) {
    strcpy(title, "unset");
    strcpy(text, "unset");
    v1 = v2 = v3 = -9;
    r = qv_GetCMDTableEntryData(table, i, title, text, &v1, &v2, &v3);
    record("entry %d (%d) \"%s\" \"%s\" %d %d %d", i, r, title, text, v1, v2, v3);
  }
  v1 = -9;
  r = qv_GetCMDTableEntryData(table, count, title, text, &v1, NULL, NULL);
  record("entry %d (%d) first value %d", count, r, v1);
  record("freed (%d)", qv_FreeCMDTable(table));
}

static void DisplayStates(void) {
  int32_t code, r, value;
  for (code = 0; code <= 22; ++code) {
    value = -9;
    r = qv_GetDisplayState(code, &value);
    record("display state %d (%d) %d", code, r, value);
  }
  for (code = 0; code <= 3; ++code) {
    value = -9;
    r = qv_GetDisplayInfoI(code, &value);
    record("display info %d (%d) %d", code, r, value);
  }
  value = -9;
  r = qv_GetCurrentRenderMode(&value);
  record("render mode (%d) %d", r, value);
  value = -9;
  r = qv_GetBalloonHelp(&value);
  record("balloon help (%d) %d", r, value);
}

static void Tiles(void) {
  int32_t tool = -9, process = -9, op = -9;
  int32_t rt = qv_GetCurToolTile(&tool), rp = qv_GetCurProcTile(&process), ro = qv_GetCurOpTile(&op);
  record("current tiles: tool (%d) %d, process (%d) %d, operation (%d) %d", rt, tool, rp, process, ro, op);
  record("main window named %d", qv_GetAppWindowHandle() != NULL);
}

int32_t init_plugin(char* title) {
  strcpy(title, "API display");
  return 0;
}

int32_t dispatch(int32_t command) {
  record("command %d", command);
  CommandTable();
  DisplayStates();
  Tiles();
  return 0;
}
