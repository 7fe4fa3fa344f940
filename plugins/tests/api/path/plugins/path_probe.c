/* Builds a path of every feature kind through the exported functions, reads it back feature by
   feature and writes what it read, one line each, to the file KV_PLUGIN_RECORD names (dispatch
   1). Dispatch 5 takes the toolpath of the part's first contour operation, writes its feature
   count, box, direction and end points, moves it down by 0.05 and stores it back. Any other code
   is refused. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

/* The title goes into the caller's buffer, which must hold at least 11 bytes: ten characters and
   the closing zero. */
int32_t init_plugin(char* title) {
  strcpy(title, "Path probe");
  return 0;
}

/* A value as the answer file shows it: six significant digits, noise below 1e-9 and -0 as 0. */
static const char* V(char* buf, double x) {
  if (fabs(x) < 1e-9) x = 0;
  snprintf(buf, 32, "%.6g", x);
  /* The buffer is handed back so that a call can stand directly among the arguments of a printf. */
  return buf;
}

/* Appends to line, which must already be a terminated string with room to spare, as strcat does
   not check. Each coordinate needs a buffer of its own: V returns the buffer it was given, and all
   three are read by the one snprintf, so a shared one would print the same number three times. */
static void P(const char* key, const double* p, char* line) {
  char a[32], b[32], c[32];
  char part[160];
  snprintf(part, sizeof part, " %s=%s,%s,%s", key, V(a, p[0]), V(b, p[1]), V(c, p[2]));
  strcat(line, part);
}

static void D(const char* key, double x, char* line) {
  char a[32];
  char part[96];
  snprintf(part, sizeof part, " %s=%s", key, V(a, x));
  strcat(line, part);
}

static void I(const char* key, int32_t x, char* line) {
  char part[96];
  snprintf(part, sizeof part, " %s=%d", key, (int)x);
  strcat(line, part);
}

/* The multi-axis kinds, made on a feature object and appended: a five-axis line, an axis move,
   an axis synchronisation and a node position. */
static void BuildMultiAxis(QvPathHandle path) {
  const double s[3] = {4, 0, 0}, e[3] = {5, 1, 2}, sa[3] = {10, 20, 30}, ea[3] = {40, 50, 60};
  API_Feature* f = NULL;
  qv_AxisMoveRec2 axis;
  qv_kNodePos node;
  if (qv_CreateEmptyFeat(&f) != 0 || !f) return;
  /* One feature object serves all four kinds: it is filled, appended and filled again, so each
     append has to come before the next setter. It is deleted once, at the end. */
  qv_SetFeatLineABC(f, s, sa, e, ea, 7, 1, 1, 1);
  qv_SetFeatABCRotAxisEndUnknown(f, 1, 1);
  qv_PathAddFeat(path, f);
  memset(&axis, 0, sizeof axis);
  strcpy(axis.name, "B");
  axis.mode = 0;
  axis.value = 90;
  axis.nodeType = 3;
  qv_SetFeatAxisMove2(f, 2.5, 1, &axis);
  qv_PathAddFeat(path, f);
  qv_SetFeatAxisSynch(f, 1, "X1", "X2");
  qv_PathAddFeat(path, f);
  memset(&node, 0, sizeof node);
  node.kind = 2;
  /* ReadBack prints points[1] under p2, so this is the one coordinate set there and the others go
     in as 0. */
  node.points[1][2] = 7.5;
  qv_SetFeatSetNodePos(f, &node);
  qv_PathAddFeat(path, f);
  qv_DeleteFeat(f);
}

/* Results of the add calls are not checked here. A refused feature shows in ReadBack's count
   instead, which is 16 when each of the twelve calls below and the four in BuildMultiAxis adds
   one. */
static void Build(QvPathHandle path) {
  /* Chosen for whole lengths: o to l1 is 5 (3, 4, 5 triangle), l1 to l2 is 5 and o to down is 2. */
  const double pt[3] = {1, 2, 3}, o[3] = {0, 0, 0}, l1[3] = {3, 4, 0}, l2[3] = {3, 4, 5}, down[3] = {0, 0, -2};
  const double x1[3] = {1, 0, 0}, z[3] = {0, 0, 1}, y[3] = {0, 1, 0};
  /* Both ends lie 2 from the centre (1, 1), which must agree with the radius passed to
     qv_PathAddArc. Seen from the centre they are at 0 and 90 degrees. */
  const double as[3] = {3, 1, 0}, ae[3] = {1, 3, 0}, ac[3] = {1, 1, 0};
  const double shape[6] = {0, 0, 1, 2, 0, 0};
  /* The multiplicities must add up to points + degree + 1: 4 + 4 = 8 = 4 + 3 + 1. Four at each end
     makes the cubic start and finish on its outer control points. */
  const int32_t mults[2] = {4, 4};
  const double knots[2] = {0, 1};
  /* Four numbers a point, the weight last. The third point starts at index 8, (3, 2, 0) with
     weight 1, and is the one ReadBack prints as ctrl2 and w2. */
  const double ctrl[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1};
  const uint8_t data[4] = {1, 2, 3, 4};
  qv_CToolValue feed;
  memset(&feed, 0, sizeof feed);
  feed.reals[0] = 85;
  qv_PathAddPoint(path, pt);
  qv_PathAddLine(path, o, l1, 1);
  qv_PathAddLine(path, l1, l2, 0);
  qv_PathAddLine(path, o, down, 2);
  qv_PathAddLineIJK(path, o, z, x1, y, 1);
  qv_PathAddArc(path, as, ae, ac, 2, 1);
  qv_PathAddShape(path, 2, shape, 0);
  qv_PathAddCurve(path, 3, 2, 4, mults, knots, ctrl);
  qv_PathAddCTool(path, 17, pt, &feed);
  qv_PathAddDwell(path, 1, 2.5);
  qv_PathAddCustom(path, "Probe", NULL, 1.5, 2.5, 4, data);
  qv_PathAddPartMove(path, 1, 2, pt, NULL, NULL);
  BuildMultiAxis(path);
}

static void ReadBack(QvPathHandle path) {
  /* A failed count leaves n at 0, so nothing is read and the file shows count=0. */
  int32_t n = 0, i;
  qv_GetPathNumFeat(path, &n);
  record("count=%d", (int)n);
  for (i = 0; i < n; ++i) {
    char line[1024], name[32];
    int32_t type = -1, k = 0, m = 0, c = 0;
    double p[3], q[3], a[3], b[3], r = 0, s = 0, e = 0;
    line[0] = '\0';
    qv_GetPathFeatType(path, i, &type);
    qv_GetPathFeatName(path, i, name);
    snprintf(line, sizeof line, "feat %d type=%d name=%s", (int)i, (int)type, name);
    switch (type) {
      case 1:
        qv_GetPathPoint(path, i, p);
        P("point", p, line);
        break;
      case 2: case 8: case 13:
        qv_GetPathLine(path, i, p, q);
        P("start", p, line);
        P("end", q, line);
        qv_GetPathFeatLen(path, i, &r);
        D("length", r, line);
        break;
      case 7:
        qv_GetPathLineIJK(path, i, p, a, q, b);
        P("start", p, line);
        P("axis", a, line);
        P("end", q, line);
        P("axis", b, line);
        break;
      case 3:
        qv_GetPathArcEnds(path, i, p, q, &k);
        qv_GetPathCircle(path, i, a, &r);
        qv_GetPathArcAngles(path, i, &s, &e);
        I("ccw", k, line);
        P("centre", a, line);
        D("radius", r, line);
        D("from", s, line);
        D("to", e, line);
        break;
      case 4: {
        int32_t ms[8];
        double ks[8], cs[32];
        /* The counts are fetched first because the arrays hold 8 knots and 8 points of four
           numbers. A larger curve gets its counts printed and no data. */
        qv_GetPathCurve(path, i, &k, &m, &c);
        I("degree", k, line);
        I("knots", m, line);
        I("points", c, line);
        if (m <= 8 && c <= 8 && qv_GetPathCurveData(path, i, ms, ks, cs) == 0) {
          I("mult0", ms[0], line);
          I("mult1", ms[m - 1], line);
          D("last", ks[m - 1], line);
          P("ctrl2", cs + 8, line);
          D("w2", cs[11], line);
        }
        break;
      }
      case 9: {
        qv_CToolValue v;
        memset(&v, 0, sizeof v);
        qv_GetPathCTool(path, i, &k, p, &v);
        I("code", k, line);
        P("at", p, line);
        D("value", v.reals[0], line);
        break;
      }
      case 14:
        qv_GetPathFeatDwell(path, i, &k, &r);
        I("revolutions", k, line);
        D("amount", r, line);
        break;
      case 18: {
        double pair[2];
        char own[32];
        qv_GetPathFeatCustom(path, i, own, pair, &s, &e, &k);
        D("t0", pair[0], line);
        D("t1", pair[1], line);
        D("value1", s, line);
        D("value2", e, line);
        I("length", k, line);
        break;
      }
      case 19:
        /* The third triple is fetched into a but not written to the file. */
        qv_GetPathFeatPartMove(path, i, &k, &m, p, q, a);
        I("first", k, line);
        I("second", m, line);
        P("p1", p, line);
        P("p2", q, line);
        break;
      case 10: case 25: case 26: case 27: {
        API_Feature* f = NULL;
        /* Leaves only the switch, so the feature still gets its field0 and its line in the file. */
        if (qv_GetPathFeat(path, i, &f) != 0 || !f) break;
        if (type == 10) {
          int32_t tool = 0, wp = 0, flag = 0, mask = 0;
          qv_GetFeatEnds(f, p, q);
          qv_GetFeatABCEnds(f, a, b);
          qv_GetFeatABCContext(f, &tool, &wp, &flag);
          qv_GetFeatABCEndUnknownAxes(f, &mask);
          P("start", p, line);
          P("abc", a, line);
          P("end", q, line);
          P("abc", b, line);
          I("tool", tool, line);
          I("piece", wp, line);
          I("flag", flag, line);
          I("unknown", mask, line);
        } else if (type == 25) {
          qv_AxisMoveRec2 rec[2];
          qv_GetFeatAxisMove(f, &r, &k);
          D("value", r, line);
          I("axes", k, line);
          /* The axis record is read for a single axis only; with any other number just the value
             and the count are written. */
          if (k == 1 && qv_GetFeatAxisMoveData2(f, rec) == 0) {
            char part[96];
            snprintf(part, sizeof part, " axis=%s", rec[0].name);
            strcat(line, part);
            I("mode", rec[0].mode, line);
            D("at", rec[0].value, line);
            I("node", rec[0].nodeType, line);
          }
        } else if (type == 26) {
          /* Two names of up to 255 characters and the text around them come to at most 542, so
             part holds them uncut. */
          char t1[256], t2[256], part[600];
          qv_GetFeatAxisSynch(f, &k, t1, t2);
          snprintf(part, sizeof part, " kind=%d first=%s second=%s", (int)k, t1, t2);
          strcat(line, part);
        } else {
          qv_kNodePos pos;
          qv_GetFeatSetNodePos(f, &pos);
          I("kind", pos.kind, line);
          P("p2", pos.points[1], line);
        }
        /* The feature object fetched above belongs to this case and is deleted here for all four
           kinds. */
        qv_DeleteFeat(f);
        break;
      }
      default: break;
    }
    /* The switch reuses k, so it is set to a marker first: field0=-77 means the call wrote
       nothing, not that an old value was left over. */
    k = -77;
    qv_GetPathFeatAtt(path, i, 0, &k);
    I("field0", k, line);
    k = 0;
    m = 0;
    if (qv_GetPathFeatRef(path, i, &k, &m) == 0) I("ref", k, line);
    record("%s", line);
  }
  {
    double s3[3], e3[3];
    char line[256];
    line[0] = '\0';
    if (qv_GetPathEndPts(path, s3, e3) == 0) {
      P("from", s3, line);
      P("to", e3, line);
    }
    record("ends%s", line);
  }
}

/* The first milling contour operation, 0 when there is none. */
static int32_t FirstContour(void) {
  /* Operations count from 1. If the last number cannot be read, last stays 0 and the loop does not
     run. */
  int32_t last = 0, op;
  qv_GetLastOp(&last);
  for (op = 1; op <= last; ++op) {
    int32_t machine = -1, kind = -1;
    /* An operation whose info cannot be read is passed over, not taken as a match. */
    if (qv_GetOpInfoI(op, 9, &machine) == 0 && machine == 0 && qv_GetOpInfoI(op, 10, &kind) == 0 && kind == 1)
      return op;
  }
  return 0;
}

/* Every step's status is recorded as it happens, so the file shows how far a failed run came.
   Having no contour is not caught separately: operation 0 goes to qv_GetOpPath, and a failure
   there ends with -3. */
static int32_t LowerFirstContour(void) {
  const double down[3] = {0, 0, -0.05};
  const int32_t op = FirstContour();
  QvPathHandle path = NULL;
  int32_t n = -1, dir = -1, status;
  double box[6], s3[3], e3[3];
  char line[256];
  record("operation=%d", (int)op);
  status = qv_GetOpPath(op, &path);
  record("get=%d", (int)status);
  if (status != 0 || !path) return -3;
  qv_GetPathNumFeat(path, &n);
  record("count=%d", (int)n);
  line[0] = '\0';
  if (qv_GetPathBBox(path, box) == 0) {
    /* The box is six numbers, the low corner first and the high corner from index 3. */
    P("min", box, line);
    P("max", box + 3, line);
  }
  record("box%s", line);
  status = qv_GetPathDirection(path, &dir);
  record("direction=%d ccw=%d", (int)status, (int)dir);
  line[0] = '\0';
  status = qv_GetPathEndPts(path, s3, e3);
  if (status == 0) {
    P("from", s3, line);
    P("to", e3, line);
  }
  record("ends=%d%s", (int)status, line);
  record("translate=%d", (int)qv_PathTranslate(path, down));
  /* The move changes the path held here, so it has to come before this call hands the path to the
     operation. */
  record("set=%d", (int)qv_SetOpPath(op, path));
  qv_PathDelete(path);
  /* What the operation holds now. */
  line[0] = '\0';
  /* Asked of the operation and not of the path, which is already deleted, so the line shows what
     was really stored. */
  if (qv_GetOpPathEndPts(op, s3, e3) == 0) {
    P("from", s3, line);
    P("to", e3, line);
  }
  record("stored%s", line);
  return 0;
}

/* The negative answers tell the failures apart: -1 an unknown code, -2 no path could be created,
   -3 from LowerFirstContour when the operation gave no path. */
int32_t dispatch(int32_t command) {
  QvPathHandle path = NULL;
  if (command == 5) return LowerFirstContour();
  if (command != 1) return -1;
  if (qv_PathCreate(&path) != 0 || !path) return -2;
  Build(path);
  ReadBack(path);
  qv_PathDelete(path);
  return 0;
}
