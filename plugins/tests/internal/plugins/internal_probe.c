/* Calls the internal interface as the program's own modules do, on the part the script opened,
   and writes what it was answered, one key=value line each, to the file KV_PLUGIN_RECORD names:
   an operation's whole information record and its lock record, a process reference, an
   error-handling callback, and a custom drill cycle's macro name parsed and matched against the
   machine, whose dialog flags the plug-in's own named callback answers. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qv_cdc.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Internal interface");
  return 0;
}

/* The first mill operation of a kind, 0 when there is none. */
static int32_t FindOp(int32_t kind) {
  int32_t last = 0, op;
  qv_GetLastOp(&last);
  for (op = 1; op <= last; ++op) {
    int32_t m = -1, k = -1;
    if (qv_GetOpInfoI(op, 9, &m) != 0 || m != 0) continue;
    if (qv_GetOpInfoI(op, 10, &k) == 0 && k == kind) return op;
  }
  return 0;
}

static void WholeRecord(int32_t op) {
  static uint8_t info[4096];
  double speed = 1750.0, back = 0;
  int32_t rc;
  record("trOpInfo.size=%d", qvi_GetTrOpInfoSize());
  rc = qvi_GetTrOpInfoOp(op, info);
  record("trOpInfo.get rc=%d name=\"%s\"", rc, (const char*)info + 117);
  memcpy(info + 65, &speed, sizeof speed); /* a mill record's spindle speed */
  rc = qvi_SetTrOpInfoOp(op, info);
  qv_GetOpInfoD(op, 24, &back);
  record("trOpInfo.set rc=%d speed=%.1f", rc, back);
}

/* The lock record is read and written as the bytes a module exchanges, by their offsets. */
static void LockRecord(int32_t op) {
  uint8_t lock[181];
  int32_t rc, i, mask = -1, tlo = 0, value = 7;
  char flags[26];
  record("lock.size=%d", qvi_GetOpLockDataSize());
  memset(lock, 0xAB, sizeof lock);
  rc = qvi_GetOpLockData(op, (QviOpLockData*)lock);
  for (i = 0; i < 25; ++i) flags[i] = (char)('0' + lock[i]);
  flags[25] = 0;
  qv_GetOpInfoI(op, 8, &mask);
  record("lock.get rc=%d mask=%d flags=%s", rc, mask, flags);
  memset(lock, 0, sizeof lock);
  lock[4] = 1; /* the tool-length offset number, at 45 */
  memcpy(lock + 45, &value, sizeof value);
  rc = qvi_SetOpLockData(op, (const QviOpLockData*)lock);
  qv_GetOpInfoI(op, 8, &mask);
  qv_GetOpInfoI(op, 17, &tlo);
  record("lock.set rc=%d mask=%d offset=%d", rc, mask, tlo);
  memset(lock, 0, sizeof lock);
  rc = qvi_GetOpLockData(op, (QviOpLockData*)lock);
  memcpy(&value, lock + 45, sizeof value);
  record("lock.back rc=%d flag4=%d value=%d flag0=%d", rc, lock[4], value, lock[0]);
}

static void Reference(int32_t op) {
  int32_t kind = -9, geo = -9, s1 = -9, s2 = -9, rc;
  rc = qvi_SetOpProcessSliceRef(op, 3, 4);
  qvi_GetOpProcessRef(op, &kind, &geo, &s1, &s2);
  record("ref.slice rc=%d kind=%d geometry=%d slices=%d,%d", rc, kind, geo, s1, s2);
  rc = qvi_SetOpProcessGeoRef(op, 41);
  qvi_GetOpProcessRef(op, &kind, &geo, &s1, &s2);
  record("ref.geometry rc=%d kind=%d geometry=%d slices=%d,%d", rc, kind, geo, s1, s2);
  rc = qvi_SetOpProcessNullRef(op);
  qvi_GetOpProcessRef(op, &kind, &geo, &s1, &s2);
  record("ref.none rc=%d kind=%d geometry=%d slices=%d,%d", rc, kind, geo, s1, s2);
}

static int32_t Handler(const char* text, int32_t code, void* data, QviMathException* e) {
  (void)text; (void)code; (void)data; (void)e;
  return 1;
}

static void ErrorCallbacks(void) {
  const int32_t first = qvi_SetErrorHandlingCallBack(0, Handler);
  const int32_t again = qvi_SetErrorHandlingCallBack(0, Handler);
  const int32_t row1 = qvi_SetErrorHandlingCallBack(1, Handler);
  const int32_t clear = qvi_ClearErrorHandlingCallBack(0, Handler);
  const int32_t clearAgain = qvi_ClearErrorHandlingCallBack(0, Handler);
  record("error.set=%d again=%d row1=%d clear=%d clear.again=%d", first, again, row1, clear, clearAgain);
}

/* Numbers out of range, null pointers and unknown kinds answer their status codes. */
static void BadInput(int32_t op) {
  static uint8_t info[4096];
  QviOpLockData lock;
  int32_t kind = 0, geo = 0, s1 = 0, s2 = 0, out = -9;
  record("bad.trOpInfo op16001=%d process100=%d null=%d", qvi_GetTrOpInfoOp(16001, info),
         qvi_GetTrOpInfoProc(100, info), qvi_GetTrOpInfoOp(op, NULL));
  record("bad.lock op16001=%d null=%d", qvi_GetOpLockData(16001, &lock), qvi_GetOpLockData(op, NULL));
  record("bad.ref op16001=%d null=%d", qvi_GetOpProcessRef(16001, &kind, &geo, &s1, &s2),
         qvi_GetOpProcessRef(op, NULL, &geo, &s1, &s2));
  record("bad.event set41=%d state2=%d get41=%d", qvi_SetOpCallbackState(41, 1), qvi_SetOpCallbackState(3, 2),
         qvi_GetOpCallbackState(41, &out));
}

/* The cycle plug-in's side: every cycle's files are there, and a cycle uses the peck and the
   retract but no dwell. */
static int32_t FilesExist(const char* macro) {
  (void)macro;
  return 0;
}
static int32_t DialogFlags(int32_t context, const char* macro, uint8_t* flags, int32_t count) {
  record("callback.flags context=%d macro=%s count=%d", context, macro, count);
  flags[1] = 1;
  flags[3] = 1;
  flags[8] = 0;
  return 0;
}

static void DrillCycles(void) {
  char first[64], middle[64], last[64], name[64];
  int32_t entry, kind = 9, rc;
  memset(first, 0, sizeof first);
  memset(middle, 0, sizeof middle);
  memset(last, 0, sizeof last);
  rc = qv_cdc_ParseCustomCycleMacroName("kv.deeppeck.v2", first, middle, last);
  record("cdc.parse rc=%d first=%s middle=%s last=%s", rc, first, middle, last);
  /* Before the plug-in confirms their files, the machine lists no custom cycle. */
  qv_cdc_InitExtDrillCycles();
  record("cdc.unconfirmed entry=%d", qv_cdc_GetCustomCycleNumber(14, "kv.deeppeck.v2"));
  qv_AddNamedCallback("cbCustomDrillCycleFilesExist", (qv_named_callback_proc)FilesExist);
  qv_cdc_InitExtDrillCycles();
  entry = qv_cdc_GetCustomCycleNumber(14, "kv.deeppeck.v2");
  memset(name, 0, sizeof name);
  rc = qv_cdc_GetCustomMacroName(entry, name);
  record("cdc.entry=%d rc=%d name=%s tap=%d", entry, rc, name, qv_cdc_GetCustomCycleNumber(5, ""));
  record("cdc.flags.unregistered rc=%d macro=%d peck=%d dwell=%d", qv_cdc_GetMenuItemDialogFlags(3, entry),
         qv_cdc_GetDialogUseMacro(), qv_cdc_GetDialogPeck(), qv_cdc_GetDialogDwell());
  qv_AddNamedCallback("cbCustomDrillCycleGetDialogFlags", (qv_named_callback_proc)DialogFlags);
  rc = qv_cdc_GetMenuItemDialogFlags(3, entry);
  record("cdc.flags rc=%d macro=%d peck=%d clearance=%d retract=%d tap=%d dwell=%d", rc, qv_cdc_GetDialogUseMacro(),
         qv_cdc_GetDialogPeck(), qv_cdc_GetDialogClearance(), qv_cdc_GetDialogRetract(), qv_cdc_GetDialogTap(),
         qv_cdc_GetDialogDwell());
  record("cdc.bad long=%d dots=%d process100=%d", qv_cdc_IsCustomDrillCycleMacroNameValid(
             "a.b.ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"),
         qv_cdc_ParseCustomCycleMacroName("a.b.c.d", first, middle, last), qv_cdc_MatchCustomCycleMacroName(100, &kind));
}

int32_t dispatch(int32_t command) {
  int32_t pocket;
  if (command != 1) return -1;
  pocket = FindOp(2);
  record("pocket=%d", pocket);
  WholeRecord(pocket);
  LockRecord(pocket);
  Reference(pocket);
  ErrorCallbacks();
  DrillCycles();
  BadInput(pocket);
  return 0;
}
