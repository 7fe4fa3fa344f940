/* Reads the solids of the part the script opened as the program's own modules do: walks the faces
   of the first solid with the face and edge interface, writing each face's surface class and box,
   and writes the solid as a Wavefront OBJ text and an FBN2 file beside the file KV_PLUGIN_RECORD
   names ("solid.obj", "solid.fbn2"), whose answers it records too. */
#include <stdint.h>
#include <string.h>

#include "plugins/internal/pxa.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Solid probe");
  return 0;
}

static int32_t gSolid = 0, gBody = 0, gFaces = 0;

static int32_t FirstSolid(int32_t solid, int32_t body) {
  gSolid = solid;
  gBody = body;
  return 1; /* the first one is enough: the walk stops here */
}

static int32_t Face(int32_t solid, int32_t body, int32_t face) {
  PxaBox box;
  int32_t rc = pxa_GetFaceBBox(face, &box);
  (void)body;
  record("face %d solid=%d class=%d edges=%d loops=%d box.rc=%d min=(%.3f %.3f %.3f) max=(%.3f %.3f %.3f)", ++gFaces,
         solid, pxa_GetFaceSurfaceClass(face), pxa_GetFaceEdgeCount(face), pxa_GetFaceLoopCount(face), rc, box.minpnt.x,
         box.minpnt.y, box.minpnt.z, box.maxpnt.x, box.maxpnt.y, box.maxpnt.z);
  return 0;
}

/* The folder of the record file, with its "/". */
static void Beside(const char* name, char* out, size_t size) {
  const char* record = getenv("KV_PLUGIN_RECORD");
  const char* slash = record ? strrchr(record, '/') : NULL;
  size_t n = slash ? (size_t)(slash - record) + 1 : 0;
  if (n + strlen(name) + 1 > size) n = 0;
  memcpy(out, record, n);
  strcpy(out + n, name);
}

int32_t dispatch(int32_t command) {
  char obj[1024], fbn2[1024];
  int32_t walked;
  if (command != 1) return -1;
  walked = pxa_ForEachSolid(FirstSolid);
  record("solids walk=%d solid=%d faces=%d edges=%d", walked, gSolid, pxa_GetBodyFaceCount(gBody),
         pxa_GetBodyEdgeCount(gBody));
  record("faces walk=%d", pxa_ForEachFace(gSolid, gBody, Face));
  Beside("solid.obj", obj, sizeof obj);
  Beside("solid.fbn2", fbn2, sizeof fbn2);
  record("obj rc=%d", qvi_ExportSolidToOBJFile(gSolid, obj, 0));
  record("fbn2 rc=%d", qvi_ExportSolidToFBFile2(gSolid, fbn2, NULL));
  record("bad solid obj=%d fbn2=%d", qvi_ExportSolidToOBJFile(gSolid + 100, obj, 0),
         qvi_ExportSolidToFBFile2(0, fbn2, NULL));
  return 0;
}
