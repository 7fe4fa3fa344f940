/* Makes and reads the part's hole features through the program's exported functions only, one
   scenario per dispatch code, and writes what it was answered, one line each, to the file
   KV_PLUGIN_RECORD names.
     2  an import of kind 1: a hole at every point of the current workgroup that is joined to
        nothing (one plain segment of diameter 0.25 and depth 0.5, a 118-degree point, top at the
        point, axis +Z), each validated; the holes then grouped as "bolt circle" and saved into
        the part
     3  the holes listed with their types, groups and full depths (mode 3)
     4  a hole at each of the first three circles of the current workgroup (at its centre, its
        diameter) grouped as "circles", and one on the part's first solid holding the solid's
        first face, grouped as "solid"; each new number written */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define MAX_POINTS 256

int32_t init_plugin(char* title) {
  strcpy(title, "Hole probe");
  return 0;
}

static int32_t ImportOne(int32_t point, int32_t workgroup, int32_t* hole) {
  HoleFeatureInfoX x;
  HoleSegmentInfoX s = {1, 1, 0, 0.25, 0.25, 0, 0.5};
  double top[3] = {0, 0, 0};
  int32_t zero = -1, rc, cs;
  memset(&x, 0, sizeof x);
  rc = qv_InitImportedHole(&x, &zero);
  if (rc != 0 || zero != 0) return -100 + rc;
  x.source = 1;
  x.geoRef = point;
  x.workgroup = workgroup;
  x.pointAngle = 118;
  x.axis[0] = 0, x.axis[1] = 0, x.axis[2] = 1;
  x.endType = 1;
  if ((rc = qv_SetHoleFeatureInfoX(0, &x)) != 0) return -200 + rc;
  cs = qv_GetHoleFeatureWPCS(0);
  if ((rc = qv_GetGeoPoint(point, cs, top)) != 0) return -300 + rc;
  if ((rc = qv_SetHoleFeatureInfoD(0, 16, top)) != 0) return -400 + rc;
  if ((rc = qv_AddHoleSegment(0, &s, NULL)) != 0) return -500 + rc;
  if ((rc = qv_SetHoleSegmentInfoX(0, 1, &s)) != 0) return -600 + rc;
  if ((rc = qv_ValidateHoleFeature(0)) != 0) return -700 + rc;
  return qv_AddImportedHole(hole);
}

static void ImportAtFreePoints(void) {
  int32_t n = 0, ids[MAX_POINTS], k, wg = -1, holes[MAX_POINTS], made = 0, group = 0, rc;
  qv_GetCurWG(&wg);
  qv_GetNumPoints(&n);
  if (n > MAX_POINTS) n = MAX_POINTS;
  qv_GetPointList(ids);
  rc = qv_StartHoleImport(1);
  record("start=%d importing=%d", rc, qv_GetImportingHolesState());
  for (k = 0; k < n; ++k) {
    int32_t hole = -1;
    if (qv_IsGeoConnected(ids[k]) != 0) continue;
    rc = ImportOne(ids[k], wg, &hole);
    record("point %d: add=%d hole=%d", k + 1, rc, hole);
    if (rc == 0 && hole > 0) holes[made++] = hole;
  }
  rc = qv_FinishHoleImport();
  record("finish=%d importing=%d", rc, qv_GetImportingHolesState());
  record("group=%d", qv_CreateHoleGroup(&group, "bolt circle"));
  record("members=%d", qv_AddHolesToGroup(group, holes, made));
  record("save=%d", qv_SaveHoleFeaturesToCustomData());
}

static void ListHoles(void) {
  int32_t n = qv_NumHoleFeatures(), holes[MAX_POINTS], k, groups = qv_GetNumHoleGroups(), list[16];
  record("holes=%d groups=%d", n, groups);
  if (n > MAX_POINTS) n = MAX_POINTS;
  if (groups > 16) groups = 16;
  if (qv_GetListHoleFeatures(holes, n) != 0) return;
  if (qv_GetListHoleGroups(list) != 0) return;
  for (k = 0; k < groups; ++k) {
    char name[64] = {0};
    int32_t count = -1;
    qv_GetHoleGroupName(list[k], name);
    qv_GetGroupNumHoles(list[k], &count);
    record("group %d \"%s\" holes=%d", list[k], name, count);
  }
  for (k = 0; k < n; ++k) {
    int32_t type = -1, in = -1, first = -1, rc, calculated;
    double depth = -1, d0 = -1, d1 = -1, top[3] = {0, 0, 0};
    qv_GetHoleFeatureInfoI(holes[k], 3, &type);
    qv_GetHoleNumGroups(holes[k], &in, 1);
    if (in > 0) qv_GetHoleFeatureGroups(holes[k], &first);
    rc = qv_GetHFEndDepth(0, 0, NULL, holes[k], 3, qv_GetHoleFeatureWPCS(holes[k]), &depth, &d0, &d1);
    qv_GetHoleFeatureInfoD(holes[k], 16, top);
    calculated = qv_CalculateHoleType(holes[k]);
    record("hole %d type=%d calculated=%d groups=%d first=%d end=%d %.5f dia=%.4f top=%.4f %.4f %.4f",
           holes[k], type, calculated, in, first, rc, depth, d1, top[0], top[1], top[2]);
  }
}

/* A made hole of one plain segment, 0.5 deep, of the given diameter, with its values set. */
static int32_t MakeHole(HoleFeatureInfoX* x, double diameter, int32_t* hole) {
  HoleFeatureInfoX made;
  HoleSegmentInfoX s = {1, 1, 0, 0, 0, 0, 0.5};
  int32_t rc;
  s.startDiameter = s.endDiameter = diameter;
  memset(&made, 0, sizeof made);
  if ((rc = qv_CreateHoleFeature(hole, &made)) != 0) return -100 + rc;
  x->origin = 1;
  x->inch = made.inch;
  if ((rc = qv_SetHoleFeatureInfoX(*hole, x)) != 0) return -200 + rc;
  if ((rc = qv_AddHoleSegment(*hole, &s, NULL)) != 0) return -300 + rc;
  return 0;
}

static void HolesOnCirclesAndSolid(void) {
  int32_t n = 0, ids[MAX_POINTS], k, wg = -1, holes[4], made = 0, group = 0, solids = 0, list[64];
  qv_GetCurWG(&wg);
  qv_GetNumCircles(&n);
  if (n > MAX_POINTS) n = MAX_POINTS;
  qv_GetCircleList(ids);
  for (k = 0; k < n && made < 3; ++k) {
    HoleFeatureInfoX x;
    double centre[3] = {0, 0, 0}, radius = 0;
    int32_t hole = -1, rc;
    memset(&x, 0, sizeof x);
    x.source = 1;
    x.geoRef = ids[k];
    x.workgroup = wg;
    x.pointAngle = 118;
    x.axis[2] = 1;
    x.endType = 1;
    if (qv_GetGeoCircle(ids[k], 1, centre, &radius) != 0) continue;
    x.top[0] = centre[0], x.top[1] = centre[1], x.top[2] = centre[2];
    rc = MakeHole(&x, 2 * radius, &hole);
    record("circle %d: make=%d hole=%d", k + 1, rc, hole);
    if (rc == 0) holes[made++] = hole;
  }
  record("group=%d", qv_CreateHoleGroup(&group, "circles"));
  record("members=%d", qv_AddHolesToGroup(group, holes, made));
  qv_GetNumSol(&solids);
  if (solids > 0 && solids <= 64 && qv_GetSolList(list) == 0) {
    HoleFeatureInfoX x;
    int64_t faces[256];
    int32_t count = 0, hole = -1, rc;
    memset(&x, 0, sizeof x);
    x.source = 2;
    x.solid = list[0];
    x.workgroup = wg;
    x.pointAngle = 118;
    x.axis[2] = 1;
    x.endType = 1;
    qv_GetSolNumFaces(list[0], &count);
    if (count > 0 && count <= 256 && qv_GetSolFaceListLM(list[0], faces) == 0) {
      rc = MakeHole(&x, 0.25, &hole);
      if (rc == 0) rc = qv_AddHoleFeatureFace(hole, (uint64_t)faces[0]);
      record("solid %d: make=%d hole=%d", list[0], rc, hole);
      group = 0;
      record("group=%d", qv_CreateHoleGroup(&group, "solid"));
      record("members=%d", qv_AddHolesToGroup(group, &hole, 1));
    }
  }
}

int32_t dispatch(int32_t command) {
  switch (command) {
    case 2: ImportAtFreePoints(); break;
    case 3: ListHoles(); break;
    case 4: HolesOnCirclesAndSolid(); break;
    default: return -1;
  }
  return 0;
}
