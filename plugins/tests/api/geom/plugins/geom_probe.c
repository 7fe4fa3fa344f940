/* Reaches the 2-D geometry, the workgroups, the coordinate systems and the profiler through the
   exported functions alone, as a plug-in written in C does. Each answer goes, one line each, to
   the file KV_PLUGIN_RECORD names. Dispatch 1 walks the selection, 2 makes and renames a
   workgroup, 3 makes a CS turned 30 degrees about Z and maps a point through it and back, 6
   reads the profile paths; 4 and 5 are the two halves of a run across a save and a reopen: 4
   counts the geometry and makes the workgroup and the CS, keeping their numbers, 5 reads them
   back. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

static int32_t gWG = 0, gCS = 0;

int32_t init_plugin(char* title) {
  strcpy(title, "Geometry probe");
  return 0;
}

static void WalkSelection(void) {
  int32_t n = -1, id = 0, r;
  r = qv_GetNumGeoSel(0, &n);
  record("selected %d (%d)", n, r);
  r = qv_GetNumGeoSel(2, &n);
  record("selected lines %d (%d)", n, r);
  record("kind 7 %d", qv_ResetGeoSel(7));
  qv_ResetGeoSel(0);
  while (qv_GetNextGeoSel(&id) == 0) record("next %d", id);
  qv_ResetGeoSel(2);
  while (qv_GetNextGeoSel(&id) == 0) record("next line %d", id);
}

static int32_t MakeWorkgroup(void) {
  char name[256];
  int32_t wg = 0, count = 0;
  int32_t r = qv_NewWG(&wg);
  record("new workgroup %d", r);
  record("rename %d", qv_SetWGName(wg, "KV probe"));
  qv_GetWGName(wg, name);
  qv_GetWGCount(&count);
  record("workgroup name \"%s\" of %d", name, count);
  return wg;
}

static int32_t MakeCS(void) {
  double m[12];
  const double z[3] = {0, 0, 1};
  int32_t cs = 0;
  qv_RotationMatrix(m, z, 30 * 3.14159265358979323846 / 180);
  record("new cs %d", qv_NewCS(&cs));
  record("matrix %d", qv_SetCS(cs, m));
  record("name %d", qv_SetCSName(cs, "KV 30"));
  record("offset %d", qv_SetCSWFO(cs, 2));
  return cs;
}

/* Rounding below the printed digits shows no sign. */
static double Clean(double x) { return fabs(x) < 5e-7 ? 0.0 : x; }

/* (1, 0, 0) of the CS into the part CS with the CS's own matrix, and back with its inverse. */
static void MapThrough(int32_t cs) {
  double m[12], p[3] = {1, 0, 0};
  char name[256];
  int32_t wfo = -1;
  qv_GetCSName((int16_t)cs, name);
  qv_GetCSWFO((int16_t)cs, &wfo);
  record("cs name \"%s\" offset %d", name, wfo);
  if (qv_GetCSLocalWP((int16_t)cs, m) != 0) {
    record("no matrix");
    return;
  }
  qv_TransformPos(m, p);
  record("in the part %.6f %.6f %.6f", Clean(p[0]), Clean(p[1]), Clean(p[2]));
  qv_InvertMatrix(m);
  qv_TransformPos(m, p);
  record("back %.6f %.6f %.6f", Clean(p[0]), Clean(p[1]), Clean(p[2]));
}

static void ReadProfile(void) {
  int32_t n = -1, i, r = qv_GetProfilerPathCount(&n);
  record("profile paths %d (%d)", n, r);
  for (i = 0; i < n; ++i) {
    int32_t outer = -1, selected = -1;
    double c[3] = {0, 0, 0}, radius = 0;
    qv_GetProfilerPathOuter(i, &outer);
    qv_GetProfilerPathSelected(i, &selected);
    r = qv_GetProfilerCircle(i, c, &radius);
    if (r == 0)
      record("path %d outer %d selected %d circle %.4f %.4f r %.4f", i, outer, selected, c[0], c[1], radius);
    else
      record("path %d outer %d selected %d (%d)", i, outer, selected, r);
  }
}

int32_t dispatch(int32_t command) {
  int32_t points = -1, lines = -1, circles = -1;
  char name[256];
  switch (command) {
    case 1:
      WalkSelection();
      return 0;
    case 2:
      gWG = MakeWorkgroup();
      return 0;
    case 3:
      gCS = MakeCS();
      MapThrough(gCS);
      return 0;
    case 4:
      qv_GetNumPoints(&points);
      qv_GetNumLines(&lines);
      qv_GetNumCircles(&circles);
      record("points %d lines %d circles %d", points, lines, circles);
      gWG = MakeWorkgroup();
      gCS = MakeCS();
      return 0;
    case 5:
      name[0] = 0;
      record("workgroup again %d", qv_GetWGName(gWG, name));
      record("workgroup name \"%s\"", name);
      MapThrough(gCS);
      return 0;
    case 6:
      ReadProfile();
      return 0;
    default:
      return -1;
  }
}
