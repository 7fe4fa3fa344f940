/* The machine as a plug-in sees it: its command sets and reads back five-axis values through the
   engine's callbacks, reads the machine list, the current machine's coolants and drill cycles,
   the free and last tool numbers, and walks the machine's tree with a visitor of its own. It
   writes what it learns, one line each, to the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

/* A visitor: the table first, its own counts after it. */
struct Counter {
  qv_node_visitor base;
  int32_t nodes, axes, linear, rotary;
};

static void CountNode(qv_node_visitor* self, const qv_node* node) {
  struct Counter* c = (struct Counter*)self;
  int32_t type = -1;
  ++c->nodes;
  if (qv_GetAxisNodeInfo(node, &type, 0) != 0) return;
  ++c->axes;
  if (type == 0) ++c->linear;
  if (type == 1) ++c->rotary;
}
static uint8_t NeverDone(qv_node_visitor* self) {
  (void)self;
  return 0;
}
static const qv_node_visitor_ops kCounterOps = {CountNode, NeverDone};

static void FiveAxis(void) {
  qv_named_callback_proc proc = 0;
  int32_t value = -9, r1, r2;
  double d = 0.625, back = -9;
  char text[1024];
  record("five-axis version %d", qv_Get5AxisApiVersion());
  r1 = qv_Get5AxisSessionInfoI(1, &value);
  record("session value 1 %d (%d)", value, r1);
  /* The session has no setter of its own: the engine's callback is asked directly. */
  r1 = qv_GetNamedCallback("cb5AxisApiSetInfo", &proc);
  r2 = proc ? ((qv_5axis_set_proc)proc)(1, 0, 1, 4711, 0, 0) : -9;
  record("session set (%d %d)", r1, r2);
  value = -9;
  r1 = qv_Get5AxisSessionInfoI(1, &value);
  record("session read back %d (%d)", value, r1);
  value = -9;
  r1 = qv_Get5AxisSessionInfoI(2, &value);
  record("session value 2 %d (%d)", value, r1);
  r1 = qv_Set5AxisOpInfoD(1, 20, &d);
  r2 = qv_Get5AxisOpInfoD(1, 20, &back);
  record("operation 1 field 20 set (%d) read %.4f (%d)", r1, back, r2);
  strcpy(text, "kept text");
  r1 = qv_Set5AxisOpInfoS(1, 21, text);
  text[0] = 0;
  r2 = qv_Get5AxisOpInfoS(1, 21, text);
  record("operation 1 field 21 set (%d) read \"%s\" (%d)", r1, text, r2);
  r1 = qv_Set5AxisOpInfoI(16000, 1, 1);
  r2 = qv_Get5AxisProcInfoI(1, 1, &value);
  record("operation 16000 (%d) process 1 (%d)", r1, r2);
}

static void MachineList(void) {
  const int32_t count = qv_GetMTKCount();
  int32_t i;
  record("machines %d current %d", count, qv_GetCurrentMTK());
  for (i = 0; i < count; ++i) {
    char name[256], file[256], key[256];
    int32_t r0 = qv_GetMTKInfoS(i, 0, name), r1 = qv_GetMTKInfoS(i, 1, file), r2 = qv_GetMTKInfoS(i, 2, key);
    record("machine %d \"%s\" \"%s\" \"%s\" (%d %d %d)", i, name, file, key, r0, r1, r2);
  }
}

static void CurrentMachine(void) {
  int32_t count = -9, i;
  qv_GetMTKNumCoolant(&count);
  record("coolants %d", count);
  for (i = 0; i < count; ++i) {
    int32_t code = -9;
    char name[64] = "";
    int32_t r = qv_GetMTKCoolant(i, &code, name);
    record("coolant %d code %d \"%s\" (%d)", i, code, name, r);
  }
  count = -9;
  qv_GetMTKNumCustomDrill(&count);
  record("drill cycles %d", count);
  for (i = 0; i < count; ++i) {
    int32_t type = -9, r, m;
    char name[64] = "", macro[64] = "-";
    r = qv_GetMTKCustomDrill(i, &type, name);
    m = qv_GetMTKCustomDrillMacroID(i, macro);
    record("drill cycle %d type %d \"%s\" (%d) macro \"%s\" (%d)", i, type, name, r, macro, m);
  }
}

static void Tools(void) {
  int32_t free = -9, last = -9;
  int32_t r1 = qv_GetFreeTool(&free), r2 = qv_GetLastTool(&last);
  record("tools free %d (%d) last %d (%d)", free, r1, last, r2);
}

static void Tree(void) {
  qv_node* root = 0;
  qv_node* parent = 0;
  struct Counter c;
  int32_t r;
  memset(&c, 0, sizeof c);
  c.base.ops = &kCounterOps;
  r = qv_MakeMTKTree(&root);
  record("tree (%d) walk (%d)", r, qv_VisitNodes(root, &c.base));
  record("tree nodes %d axes %d linear %d rotary %d", c.nodes, c.axes, c.linear, c.rotary);
  r = qv_GetNodeParent(root, &parent);
  record("root's parent (%d) empty %d", r, parent != 0 && qv_GetAxisNodeVal(parent, 0) == -2);
  qv_DeleteNode(parent);
  qv_DeleteNode(root);
}

int32_t init_plugin(char* title) {
  strcpy(title, "API machine");
  return 0;
}

int32_t dispatch(int32_t command) {
  record("command %d", command);
  FiveAxis();
  MachineList();
  CurrentMachine();
  Tools();
  Tree();
  return 0;
}
