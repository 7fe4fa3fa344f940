/* Replays the part's program through the exported program-iterator functions alone and writes,
   one line per operation to the file KV_PLUGIN_RECORD names, the number of positions the flow
   stood on the operation's own toolpath, the first and last of those points and the run time
   there; then whether the last operation's run time agrees with the run-time replay's end time.
   Each call is made before its line is written: the order in which C evaluates arguments is not
   fixed. */
#include <math.h>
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
} OpTrack;

int32_t init_plugin(char* title) {
  strcpy(title, "Replay probe");
  return 0;
}

/* The point the step ends at: the element a flow reports is the part of its line the step
   covers. */
static int32_t StepEnd(void* itr, double* point) {
  double s[3];
  return qv_GetProgItrFeatLine(itr, 1, s, point) == 0 ? 0 : -1;
}

static double Clean(double v) { return fabs(v) < 5e-5 ? 0.0 : v; }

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
    double p[3], minutes = 0;
    OpTrack* t = NULL;
    if (qv_GetProgItrOpNum(itr, 1, &op) != 0 || op < 1) continue;
    if (qv_GetProgItrFeatState(itr, 1, &state) != 0 || state != 0) continue;
    if (StepEnd(itr, p) != 0) continue;
    if (qv_ProgIteratorTime(itr, &minutes) != 0) minutes = -1;
    for (i = 0; i < count; ++i)
      if (ops[i].op == op) t = &ops[i];
    if (!t) {
      if (count == KV_MAX_OPS) continue;
      t = &ops[count++];
      t->op = op;
      memcpy(t->first, p, sizeof p);
    }
    ++t->positions;
    memcpy(t->last, p, sizeof p);
    t->minutes = minutes;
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

int32_t dispatch(int32_t code) {
  if (code == 1) return Replay();
  return -1;
}
