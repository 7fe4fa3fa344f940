/* Replays the part's program through the exported program-iterator functions alone, drilling
   hole by hole as the machine does, and writes, one line per operation to the file
   KV_PLUGIN_RECORD names, the number of positions the flow stood on the operation's own toolpath
   at feed, the first and last of those points and the run time at the operation's end (the
   marker the links put there; the operation's last position where the links mark none); then
   whether the last operation's run time agrees with the run-time replay's end time.
   It then registers the post command "KV_PROBE", which a post calls by name at each operation:
   the command reads the post variable KVOP, writes "(KV PROBE OP n)" into the NC program and
   sets the post's boolean KVSEEN; and the post boolean "KVSEEN", through which the post reads
   that flag back.
   Each call is made before its line is written: the order in which C evaluates arguments is not
   fixed. */
#include <math.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define KV_MAX_OPS 64

typedef struct OpTrack {
  int32_t op;
  int32_t positions;
  double first[3], last[3];
  double minutes;
  int32_t marked; /* the minutes are those of the operation's end marker */
} OpTrack;

int32_t init_plugin(char* title) {
  strcpy(title, "Replay probe");
  return 0;
}

/* The point the step ends at: the element a flow reports is the part of it the step covers (a
   line's or an arc's end; a hole's point). */
static int32_t StepEnd(void* itr, double* point) {
  double s[3];
  int32_t ccw = 0;
  if (qv_GetProgItrFeatLine(itr, 1, s, point) == 0) return 0;
  if (qv_GetProgItrFeatArcEnds(itr, 1, s, point, &ccw) == 0) return 0;
  return qv_GetProgItrFeatPoint(itr, 1, point) == 0 ? 0 : -1;
}

static double Clean(double v) { return fabs(v) < 5e-5 ? 0.0 : v; }

/* The marker the links put at an operation's end. */
static int32_t AtOpEnd(void* itr) {
  char name[33];
  double pair[2], a = 0, b = 0;
  int32_t length = 0;
  memset(name, 0, sizeof name);
  if (qv_GetProgItrFeatCustom(itr, 1, name, pair, &a, &b, &length) != 0) return 0;
  return strncmp(name, "MRK.PI.InterOp Op End", 32) == 0;
}

/* A rapid of any kind: RAPID, RAPID XYZABC, RAPID XYZIJK. */
static int32_t AtRapid(void* itr) {
  int32_t type = -1;
  return qv_GetProgItrFeatType(itr, 1, &type) == 0 && (type == 8 || type == 11 || type == 12);
}

static int32_t Replay(void) {
  OpTrack ops[KV_MAX_OPS];
  int32_t count = 0, i, rc;
  void* itr = NULL;
  ProgItrResetOptions r;
  RunTimeCalc* info = NULL;
  memset(ops, 0, sizeof ops);
  memset(&r, 0, sizeof r);
  if (qv_GetProgIterator(&itr) != 0 || !itr) {
    record("iterator=none");
    return -1;
  }
  r.Version = 22;
  r.AllOps = 1;
  /* Every hole's cycle, as the run-time replay times it; the links mark the operations' starts
     and ends only with the place holders on. */
  r.ExpandDrillOps = 1;
  r.OpPlaceHolders = 1;
  r.TrackTime = 1;
  r.LazyIJKSolutions = 1;
  r.CopyToolpaths = 1;
  r.MaxFeedLength = 0.25;
  r.MaxRapidLength = -1.0;
  rc = qv_ProgIteratorReset(itr, &r);
  if (rc != 0) {
    record("reset=%d", rc);
    qv_ProgIteratorDelete(itr);
    return -1;
  }
  while (qv_ProgIteratorNext(itr) == 0) {
    int32_t op = 0, state = -1;
    double p[3], minutes = -1;
    OpTrack* t = NULL;
    if (qv_GetProgItrOpNum(itr, 1, &op) != 0 || op < 1) continue;
    for (i = 0; i < count; ++i)
      if (ops[i].op == op) t = &ops[i];
    if (!t) {
      if (count == KV_MAX_OPS) continue;
      t = &ops[count++];
      t->op = op;
    }
    /* The operation runs to the marker of its end; without one, to its last position. */
    if (qv_ProgIteratorTime(itr, &minutes) == 0 && !t->marked) {
      t->minutes = minutes;
      t->marked = AtOpEnd(itr);
    }
    if (qv_GetProgItrFeatState(itr, 1, &state) != 0 || state != 0) continue;
    if (AtRapid(itr) || StepEnd(itr, p) != 0) continue;
    if (t->positions++ == 0) memcpy(t->first, p, sizeof p);
    memcpy(t->last, p, sizeof p);
  }
  qv_ProgIteratorDelete(itr);
  for (i = 0; i < count; ++i) {
    const OpTrack* t = &ops[i];
    record("op %d positions %d first %.4f %.4f %.4f last %.4f %.4f %.4f minutes %.4f", t->op, t->positions,
           Clean(t->first[0]), Clean(t->first[1]), Clean(t->first[2]), Clean(t->last[0]), Clean(t->last[1]),
           Clean(t->last[2]), Clean(t->minutes));
  }
  if (count > 0 && qv_GetRunTimeInfo(&info) == 0 && info) {
    double end = -1;
    rc = qv_GetOpEndTime(info, ops[count - 1].op, &end);
    qv_DeleteRunTimeInfo(info);
    if (rc != 0)
      record("end time=%d", rc);
    else if (fabs(end - ops[count - 1].minutes * 60.0) <= 1e-6 * (1.0 + fabs(end)))
      record("end time agrees");
    else
      record("end time %.6f seconds, replay %.6f minutes", end, ops[count - 1].minutes);
  } else {
    record("end time=none");
  }
  return 0;
}

/* The post command: the operation number the post put into KVOP, as a comment line of the
   program; then the flag the post tests after the call. */
static int32_t ProbeCommand(const char* text) {
  double op = -1;
  char line[64];
  (void)text;
  if (qv_GetPostVarD("KVOP", &op) != 0) return -1;
  snprintf(line, sizeof line, "(KV PROBE OP %d)", (int)lround(op));
  if (qv_OutputPostLine(line, 0) != 0) return -1;
  return qv_SetPostVarB("KVSEEN", 1);
}

/* The post's boolean KVSEEN, read by its name in another letter case. */
static bool SeenFlag(const char* text) {
  int32_t v = 0;
  (void)text;
  return qv_GetPostVarB("kvseen", &v) == 0 && v == 1;
}

static void RegisterPostFunctions(void) {
  const int32_t command = qv_SetPostCommandCallBack("KV_PROBE", &ProbeCommand);
  const int32_t boolean = qv_SetPostBooleanCallBack("KVSEEN", &SeenFlag);
  record("post command %d boolean %d", command, boolean);
}

int32_t dispatch(int32_t code) {
  if (code == 1) {
    const int32_t rc = Replay();
    RegisterPostFunctions();
    return rc;
  }
  return -1;
}
