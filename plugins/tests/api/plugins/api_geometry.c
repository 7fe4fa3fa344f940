/* Edits the open part's geometry as a user would: a closed outline of four lines, a full
   circle, a shape of a line and a half-circle arc and a point are added; the circle grows, the
   point goes again, the outline's chain is selected and the selected shapes are built: their
   count, each one's turning sense (from the signed area of its elements' starts) and the middle
   of its first element. Each geometry number and result it is
   answered goes, one line each, to the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define MAX_LINES 4096

int32_t init_plugin(char* title) {
  strcpy(title, "API geometry");
  return 0;
}

static int32_t before[MAX_LINES], after[MAX_LINES];

/* The first line of the list after that the list before lacks; -1 when none. */
static int32_t FirstNewLine(void) {
  int32_t i, j;
  for (i = 0; i < MAX_LINES && after[i] >= 0; ++i) {
    int32_t known = 0;
    for (j = 0; j < MAX_LINES && before[j] >= 0; ++j)
      if (before[j] == after[i]) known = 1;
    if (!known) return after[i];
  }
  return -1;
}

int32_t dispatch(int32_t command) {
  const double outline[] = {10, 10, 0, 12, 10, 0, 12, 11, 0, 10, 11, 0, 10, 10, 0};
  const double centre[] = {15, 10, 0};
  const double shape[] = {20, 10, 0, 22, 10, 1, 22, 12, 0};
  const double spot[] = {25, 10, 0};
  int32_t r, first, circle, bulge, point, count = 0;
  double radius = 0, at[3] = {0, 0, 0};
  (void)command;
  memset(before, 0xff, sizeof before);
  memset(after, 0xff, sizeof after);
  qv_GetLineList(before);
  r = qv_CreatePolyLine(5, outline);
  qv_GetLineList(after);
  first = FirstNewLine();
  record("polyline %d first line %d", r, first);
  circle = qv_CreateCircle(centre, 1.0, 0);
  record("circle %d", circle);
  bulge = qv_CreateShape(3, shape);
  record("shape %d", bulge);
  point = qv_CreatePoint(spot, 0);
  record("point %d", point);
  r = qv_EditCircle(circle, centre, 1.5, 0);
  qv_GetGeoCircle(circle, -1, at, &radius);
  record("edit circle %d radius %.4f centre %.4f %.4f", r, radius, at[0], at[1]);
  record("edit circle as a line %d", qv_EditCircle(first, centre, 2.0, 0));
  r = qv_DeleteGeo(point);
  record("delete point %d again %d", r, qv_DeleteGeo(point));
  r = qv_ClearGeoSel(0);
  record("clear selection %d", r);
  r = qv_AddGeoConnectListSel(first, 0);
  qv_GetGeoConnectList(first, &count, NULL);
  record("chain selected %d of %d", r, count);
  r = qv_BuildSelectedShapesList(1, 0, &count);
  record("selected shapes %d count %d", r, count);
  for (first = 0; first < count; ++first) {
    double area = 0, start[3], next[3], mid[3] = {0, 0, 0};
    int32_t k = 0;
    if (qv_EvalSelShapePoint(first, 0, 0, 0.0, start) != 0) break;
    for (k = 0; qv_EvalSelShapePoint(first, k, 0, 1.0, next) == 0; ++k) {
      double from[3];
      qv_EvalSelShapePoint(first, k, 0, 0.0, from);
      area += from[0] * next[1] - next[0] * from[1];
    }
    qv_EvalSelShapePoint(first, 0, 0, 0.5, mid);
    record("shape %d elements %d clockwise %d middle %.4f %.4f %.4f", first, k, area < 0 ? 1 : 0, mid[0], mid[1],
           mid[2]);
  }
  r = qv_DeleteSelectedShapesList();
  record("shapes deleted %d again %d", r, qv_DeleteSelectedShapesList());
  return 0;
}
