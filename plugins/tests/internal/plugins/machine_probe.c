/* Drives the tool, work-piece, part-data and hole-recognition side of the internal interface on
   the part the script opened, after choosing the shipped mill-turn machine, and writes what it
   was answered, one line each, to the file KV_PLUGIN_RECORD names. Numbers are written rounded
   so that the answers read the same on every build. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Machine probe");
  return 0;
}

static double Round4(double v) {
  const double r = floor(v * 10000.0 + 0.5) / 10000.0;
  return r == 0.0 ? 0.0 : r; /* no "-0" in the answers */
}

/* Tool 1, a flat end mill of radius 5 made here: its cutting part reaches out to the radius. */
static void Profile(void) {
  QviToolProfile* p = NULL;
  double box[6];
  int32_t rc, n = 0, boxRc = -9;
  record("tool.create rc=%d", qv_CreateMillTool(1, 5.0, 0.0, 50.0));
  rc = qvi_GetToolProfilePoints(1, 1, 0, 0.0, 0, &p);
  memset(box, 0, sizeof box);
  if (rc == 0 && p && p->profile) {
    qv_GetPathNumFeat((QvPathHandle)p->profile, &n);
    boxRc = qv_GetPathBBox((QvPathHandle)p->profile, box);
  }
  record("profile rc=%d features=%d box rc=%d radius=%g bottom=%g", rc, n > 0, boxRc, Round4(box[3]), Round4(box[1]));
  rc = qvi_DestroyToolProfilePoints(&p);
  record("profile.destroy rc=%d after=%d null=%d", rc, p == NULL, qvi_GetToolProfilePoints(1, 1, 0, 0.0, 0, NULL));
}

/* Frame 2 to frame 1 and back: the product is the identity, the rotation orthonormal. */
static void Frames(void) {
  double a[12], b[12];
  int32_t rc1, rc2, i, j, k;
  double worst = 0.0;
  memset(a, 0, sizeof a);
  memset(b, 0, sizeof b);
  rc1 = qvi_GetToolCSConvertMatrix(1, 2, 1, 0, a);
  rc2 = qvi_GetToolCSConvertMatrix(1, 1, 2, 0, b);
  for (i = 0; i < 3; ++i)
    for (j = 0; j < 3; ++j) {
      double s = 0.0;
      for (k = 0; k < 3; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      worst = fmax(worst, fabs(s - (i == j ? 1.0 : 0.0)));
    }
  record("frames rc=%d,%d identity=%d", rc1, rc2, worst < 1e-9);
  record("frames.bad kind=%d side=%d", qvi_GetToolCSConvertMatrix(1, 5, 1, 0, a),
         qvi_GetToolCSConvertMatrix(1, 2, 1, 2, a));
}

static void Stock(void) {
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  const int32_t rc = qvi_SetWPStockMax(1, 1, -2.0);
  qvi_GetWPStockMax(1, 0, &maxX);
  qvi_GetWPStockMax(1, 1, &maxY);
  qvi_GetWPStockMin(1, 0, &minX);
  qvi_GetWPStockMin(1, 1, &minY);
  record("stock.set rc=%d max=%g,%g min=%g,%g", rc, Round4(maxX), Round4(maxY), Round4(minX), Round4(minY));
}

/* A named block stored with the part, its size asked first, then read back; a buffer one byte
   too short gets nothing. */
static void CustomData(void) {
  char text[] = "turned on the mill-turn";
  char back[64];
  int32_t size = (int32_t)sizeof text, rc, rc2, rc3, shortSize;
  rc = qvi_SerializePartCustomData("MachineProbe", &size, text, 1);
  size = 0;
  rc2 = qvi_SerializePartCustomData("MachineProbe", &size, NULL, 0);
  memset(back, 0, sizeof back);
  shortSize = size - 1;
  rc3 = qvi_SerializePartCustomData("MachineProbe", &shortSize, back, 0);
  record("custom.write rc=%d size rc=%d n=%d short rc=%d n=%d untouched=%d", rc, rc2, size, rc3, shortSize,
         back[0] == 0);
  size = (int32_t)sizeof back;
  rc = qvi_SerializePartCustomData("MachineProbe", &size, back, 0);
  record("custom.read rc=%d n=%d text=%s", rc, size, back);
}

static int32_t gStages[8][2];
static int32_t gStageCount = 0;

static int32_t RunHoleFr(int32_t stage, int32_t argument) {
  if (gStageCount < 8) {
    gStages[gStageCount][0] = stage;
    gStages[gStageCount][1] = argument;
    ++gStageCount;
  }
  return 0;
}

static void Holes(void) {
  int32_t rc, i, solids = 0;
  qv_GetNumSol(&solids);
  rc = qv_AddNamedCallback("cbRunHoleFr", (qv_named_callback_proc)RunHoleFr);
  record("holes.register rc=%d solids=%d", rc, solids);
  rc = qvi_DetectHoles(solids);
  record("holes.detect rc=%d stages=%d", rc, gStageCount);
  for (i = 0; i < gStageCount; ++i) record("holes.stage %d %d", gStages[i][0], gStages[i][1] > 0);
}

int32_t dispatch(int32_t command) {
  char file[256];
  int32_t rc;
  if (command != 1) return -1;
  rc = qv_SetCurrentMTKFromFilename("millturn_2flow.mtk");
  memset(file, 0, sizeof file);
  qv_GetMTKInfoS(qv_GetCurrentMTK(), 1, file);
  record("machine rc=%d file=%s", rc, file);
  Profile();
  Frames();
  Stock();
  CustomData();
  Holes();
  return 0;
}
