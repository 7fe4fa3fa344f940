/* Asks for the points along every element of one operation's toolpath, spaced 0.05 apart, from
   element 0 until the program answers -1 (past the toolpath). The operation is the part's first
   mill contour, found through the operation fields (machine type 0, kind 1). Each line of the file KV_PLUGIN_RECORD names is one answer:
     "point <element> <x> <y> <z> <value>"   for every point of an element's list, in order,
     "none <element> <result>"                for an element that gives no list,
     "end <element> <result>"                 for the first index answered with -1. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "API feature points");
  return 0;
}

static int32_t FirstContour(void) {
  int32_t last = 0, op;
  qv_GetLastOp(&last);
  for (op = 1; op <= last; ++op) {
    int32_t machine = -1, kind = -1;
    if (qv_GetOpInfoI(op, 9, &machine) == 0 && machine == 0 && qv_GetOpInfoI(op, 10, &kind) == 0 && kind == 1)
      return op;
  }
  return 0;
}

int32_t dispatch(int32_t command) {
  const int32_t op = FirstContour();
  int32_t element;
  (void)command;
  record("operation %d", op);
  for (element = 0; element < 1000000; ++element) {
    FeatPointList* list = NULL;
    int32_t count = 0, i;
    const int32_t r = qv_CreateOpFeatPoints(op, element, 0.05, &list);
    if (r == -1) {
      record("end %d %d", element, r);
      return 0;
    }
    if (r != 0 || !list) {
      record("none %d %d", element, r);
      continue;
    }
    qv_FeatPointsCount(list, &count);
    for (i = 0; i < count; ++i) {
      double p[3] = {0, 0, 0}, value = -1;
      qv_GetFeatPoint(list, i, p, &value);
      record("point %d %.17g %.17g %.17g %.17g", element, p[0], p[1], p[2], value);
    }
    /* The entry past the last one is refused. */
    if (qv_GetFeatPoint(list, count, NULL, NULL) != -2) record("past the end read %d", element);
    qv_FeatPointsDelete(list);
  }
  return 0;
}
