/* Makes two operations of its own on the open part and walks a contour: a drilling over three
   points with the part's drill, a cut at a depth round a rectangle with one rounded corner with
   the end mill, then the closed chain of the part's first line. What it is answered goes, one
   line each, to the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define DRILL_TOOL 3
#define END_MILL 1
#define CHAIN_START 21 /* line 1: slot 1 x 20 + type 1 */

int32_t init_plugin(char* title) {
  strcpy(title, "API operations");
  return 0;
}

static void Drill(void) {
  /* The hole bottoms; the level handed over as the depth is the record's clearance pair, the
     level the cycle starts feeding from. */
  const double points[] = {1.0, 4.0, -0.3, 1.5, 4.0, -0.3, 2.0, 4.0, -0.3};
  int32_t op = -9, made, again;
  int32_t free = qv_GetFreeOp(&op);
  made = qv_CreateDrillOp(op, DRILL_TOOL, 0.1, 3, points);
  again = qv_CreateDrillOp(op, DRILL_TOOL, 0.1, 3, points);
  record("drill operation %d (%d) made %d again %d", op, free, made, again);
}

static void Shape(void) {
  /* Counter-clockwise from (5, -3): the corner at (8, -3) rounded with radius 0.5, a quarter
     circle whose bulge (its sagitta) is 0.5 (1 - cos 45 degrees). */
  const double bulge = 0.14644660940672624;
  const double shape[] = {5.0, -3.0, 0.0, 7.5, -3.0, bulge, 8.0, -2.5, 0.0,
                          8.0, -1.0, 0.0, 5.0, -1.0, 0.0, 5.0, -3.0, 0.0};
  int32_t op = -9, made;
  int32_t free = qv_GetFreeOp(&op);
  made = qv_CreateShapeMillOp(op, END_MILL, -0.1, 6, shape, -0.1);
  record("shape operation %d (%d) made %d", op, free, made);
}

static void Chain(void) {
  int32_t ids[64];
  int32_t count = 64, i, type = 0;
  int32_t r = qv_GetGeoList(CHAIN_START, &count, ids);
  record("chain of %d (%d)", count, r);
  for (i = 0; i < count && i < 64; ++i) {
    double a = 0, b = 0;
    qv_GetGeoType(ids[i], &type);
    if (type == 3) {
      r = qv_GetGeoArcAngles(ids[i], -1, &a, &b);
      record("%d arc %.4f %.4f (%d)", ids[i], a, b, r);
    } else {
      record("%d type %d", ids[i], type);
    }
  }
}

int32_t dispatch(int32_t command) {
  (void)command;
  Drill();
  Shape();
  Chain();
  return 0;
}
