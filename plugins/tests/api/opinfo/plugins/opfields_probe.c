/* Reads and changes operation and process fields through the program's exported functions only,
   one scenario per dispatch code, and writes what it was answered, one key=value line each, to
   the file KV_PLUGIN_RECORD names.
     1  field round trips on the first pocket and the first lathe thread
     2  refusals: read-only fields, unknown fields, operations that do not exist
     3  a comment round trip, wide and 8-bit
     4  the first pocket's stored process item changed to a speed of 1625
     7  the first pocket's spindle speed read, set to 1750 and read back */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Operation fields");
  return 0;
}

/* The first operation of a machine type and kind, 0 when there is none. */
static int32_t FindOp(int32_t machine, int32_t kind) {
  int32_t last = 0, op;
  qv_GetLastOp(&last);
  for (op = 1; op <= last; ++op) {
    int32_t m = -1, k = -1;
    if (qv_GetOpInfoI(op, 9, &m) != 0 || m != machine) continue;
    if (qv_GetOpInfoI(op, machine == 0 ? 10 : 11, &k) == 0 && k == kind) return op;
  }
  return 0;
}

static void RoundTrips(void) {
  const int32_t pocket = FindOp(0, 2), thread = FindOp(1, 2);
  double d[3] = {0, 0, 0};
  double set = 1750.0, tpi = 10.0;
  int32_t i = 0, mode = 2, rc;
  record("pocket=%d thread=%d", pocket, thread);
  rc = qv_GetOpInfoD(pocket, 24, d);
  record("pocket.speed=%.4f rc=%d", d[0], rc);
  rc = qv_SetOpInfoD(pocket, 24, &set);
  qv_GetOpInfoD(pocket, 24, d);
  record("pocket.speed.set rc=%d back=%.4f", rc, d[0]);
  rc = qv_SetOpInfoI(pocket, 274, &mode);
  qv_GetOpInfoI(pocket, 274, &i);
  record("pocket.facing.set rc=%d back=%d", rc, i);
  rc = qv_SetOpInfoD(thread, 61, &tpi);
  qv_GetOpInfoD(thread, 62, d);
  record("thread.tpi.set rc=%d pitch=%.4f", rc, d[0]);
  rc = qv_GetOpInfoI(thread, 64, &i);
  record("thread.starts=%d rc=%d", i, rc);
}

static void Refusals(void) {
  const int32_t pocket = FindOp(0, 2);
  double d[3] = {0, 0, 0}, v = 1.0;
  int32_t i = 0;
  char text[256];
  uint16_t wide[256];
  record("readonly.25=%d", qv_SetOpInfoD(pocket, 25, &v));
  record("readonly.499=%d", qv_SetOpInfoD(pocket, 499, &v));
  record("unknown.D=%d", qv_GetOpInfoD(pocket, 11, d));
  record("unknown.I=%d", qv_GetOpInfoI(pocket, 12, &i));
  record("unknown.S=%d", qv_GetOpInfoS(pocket, 1, text));
  record("unknown.WS=%d", qv_GetOpInfoWS(pocket, 1, (char16_t*)wide));
  record("op0=%d op-5=%d op16001=%d", qv_GetOpInfoD(0, 24, d), qv_GetOpInfoD(-5, 24, d),
         qv_GetOpInfoD(16001, 24, d));
  record("lathe.field.on.mill=%d", qv_GetOpInfoI(pocket, 11, &i));
}

static void Comment(void) {
  const int32_t pocket = FindOp(0, 2);
  static const uint16_t text[] = {'a', '\r', 'b', 0};
  uint16_t wide[16];
  char narrow[32];
  int32_t length = -1, rc, n;
  rc = qv_SetOpInfoWS(pocket, 511, (const char16_t*)text);
  qv_GetOpInfoI(pocket, 496, &length);
  record("comment.set rc=%d length=%d", rc, length);
  memset(wide, 0, sizeof wide);
  rc = qv_GetOpInfoWS(pocket, 511, (char16_t*)wide);
  for (n = 0; n < 16 && wide[n]; ++n) {}
  record("comment.wide rc=%d units=%d third=%d", rc, n, (int)wide[2]);
  rc = qv_GetOpInfoS(pocket, 511, narrow);
  record("comment.narrow rc=%d bytes=%d", rc, (int)strlen(narrow));
  rc = qv_SetOpInfoS(pocket, 0, "plain");
  rc = qv_GetOpInfoS(pocket, 0, narrow);
  record("comment.8bit rc=%d text=%s", rc, narrow);
}

static void ProcessItem(void) {
  const int32_t pocket = FindOp(0, 2);
  double d[8] = {0}, speed = 1625.0;
  int32_t rc;
  rc = qv_GetOpProcInfoD(pocket, 1, 213, d);
  record("item.speed=%.1f rc=%d", d[0], rc);
  rc = qv_SetOpProcInfoD(pocket, 1, 213, &speed);
  qv_GetOpProcInfoD(pocket, 1, 213, d);
  record("item.speed.set rc=%d back=%.1f", rc, d[0]);
  qv_GetOpProcInfoD(pocket, 0, 213, d);
  record("own.speed=%.1f", d[0]);
}

static void DemoSpeed(void) {
  const int32_t pocket = FindOp(0, 2);
  double d[3] = {0, 0, 0}, speed = 1750.0;
  int32_t rc = qv_GetOpInfoD(pocket, 24, d);
  record("pocket=%d speed=%.1f rc=%d", pocket, d[0], rc);
  rc = qv_SetOpInfoD(pocket, 24, &speed);
  qv_GetOpInfoD(pocket, 24, d);
  record("set rc=%d speed=%.1f", rc, d[0]);
}

int32_t dispatch(int32_t command) {
  switch (command) {
    case 1: RoundTrips(); break;
    case 2: Refusals(); break;
    case 3: Comment(); break;
    case 4: ProcessItem(); break;
    case 7: DemoSpeed(); break;
    default: return -1;
  }
  return 0;
}
