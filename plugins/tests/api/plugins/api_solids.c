/* Walks the first solid of the part the script opened through the exported solid functions only:
   the solid list, its lumps, faces (both id forms) and edges, its box, a tessellation, an ASCII
   STL file beside the file KV_PLUGIN_RECORD names ("block.stl"), a ray through the middle of its
   box from below, a plane surface read back, a convex split of an L, a text attribute on the
   solid, a feature set of its first face, the modeller's checks of the solid and its first face,
   and the work piece's default stock body before and after its stock is fitted to what is
   visible. Each answer is one recorded line.
   Code 0 makes solids instead: the outline chain of the demo part's larger plate (4 x 3 inches,
   corners of radius 0.5; its first line, the part's first, is the bottom side from (0.5, 0) to
   (3.5, 0)) is selected and extruded 0.5 inch up into a solid, which is copied and checked; its
   faces are written as binary STL ("plate.stl") through a face buffer, and the default stock of
   work piece 1, fitted to what is visible, as "stock.stl". */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Solid API probe");
  return 0;
}

/* The folder of the record file, with its "/". */
static void Beside(const char* name, char* out, size_t size) {
  const char* path = getenv("KV_PLUGIN_RECORD");
  const char* slash = path ? strrchr(path, '/') : NULL;
  size_t n = slash ? (size_t)(slash - path) + 1 : 0;
  if (n + strlen(name) + 1 > size) n = 0;
  memcpy(out, path, n);
  strcpy(out + n, name);
}

static void Solid(int32_t solid) {
  int32_t lumps = -1, faces = -1, edges = -1, i, same = 1, rc, rc2;
  int32_t ids[64];
  int64_t whole[64];
  double box[6] = {0, 0, 0, 0, 0, 0};
  /* Each call is made before its line is recorded: the order in which C evaluates the
     arguments of one call is not fixed. */
  rc = qv_GetSolNumLumps(solid, &lumps);
  record("lumps rc=%d n=%d", rc, lumps);
  rc = qv_GetSolNumFaces(solid, &faces);
  record("faces rc=%d n=%d", rc, faces);
  rc = qv_GetSolNumEdges(solid, &edges);
  record("edges rc=%d n=%d", rc, edges);
  if (faces < 0 || faces > 64) return;
  rc = qv_GetSolFaceList(solid, ids);
  rc2 = qv_GetSolFaceListLM(solid, whole);
  record("face list rc=%d lm rc=%d", rc, rc2);
  /* Both forms name the same faces in the same order: the compact id keeps the low word's
     low 14 bits in every form. */
  for (i = 0; i < faces; ++i) same = same && ((uint32_t)ids[i] & 0x3FFFu) == ((uint64_t)whole[i] & 0x3FFFu);
  record("face ids agree=%d", same);
  rc = qv_GetSolBBox(solid, box);
  record("box rc=%d min=(%.4f %.4f %.4f) max=(%.4f %.4f %.4f)", rc, box[0], box[1], box[2], box[3], box[4], box[5]);
  {
    qv_tess_record* tess = NULL;
    int32_t facets = -1;
    rc = qv_GetSolTess(solid, 0, 0.001, &tess);
    rc2 = qv_GetTessFacetCount(tess, &facets);
    record("tess rc=%d facets rc=%d n=%d", rc, rc2, facets);
    record("tess free=%d", qv_FreeTess(tess));
  }
  {
    char stl[1024];
    Beside("block.stl", stl, sizeof stl);
    record("stl rc=%d", qv_STLExportTol(stl, solid, 0.001));
    record("stl of no solid rc=%d", qv_STLExportTol(stl, 0, 0.001));
  }
  {
    /* Up through the middle of the box, from below it. */
    const double start[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, box[2] - 1};
    const double up[3] = {0, 0, 1};
    int32_t hits = -1, hit[4];
    double at[12];
    rc = qv_PickSolVector(solid, start, up, 4, &hits, at, hit);
    record("ray rc=%d hits=%d", rc, hits);
    for (i = 0; i < hits && i < 4; ++i) record("hit %d at=(%.4f %.4f %.4f)", i + 1, at[3 * i], at[3 * i + 1], at[3 * i + 2]);
    rc = qv_PickSolVector(solid, start, up, -1, &hits, at, hit);
    record("ray with no room rc=%d hits=%d", rc, hits);
  }
}

static void Surface(void) {
  const double origin[3] = {1, 2, 3}, normal[3] = {0, 0, 2}, ref[3] = {1, 0, 0};
  void* plane = NULL;
  int32_t kind = -1, rc;
  double o[3] = {0, 0, 0}, n[3] = {0, 0, 0}, x[3], r;
  record("plane rc=%d", qv_CreateSurfPlane(origin, normal, ref, &plane));
  rc = qv_GetSurfType(plane, &kind);
  record("plane kind rc=%d kind=%d", rc, kind);
  rc = qv_GetSurfPlane(plane, o, n, x);
  record("plane read rc=%d origin=(%.4f %.4f %.4f) normal=(%.4f %.4f %.4f)", rc, o[0], o[1], o[2], n[0], n[1], n[2]);
  record("plane as sphere rc=%d", qv_GetSurfSphere(plane, &r, o, n, x));
  record("plane freed=%d", qv_DeleteSurf(plane));
}

static void Polygons(void) {
  /* An L of seven points (closed), not convex; two convex pieces or more. */
  const double l[21] = {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0};
  struct PolyList* pieces = NULL;
  int32_t count = -1, rc;
  record("L convex=%d", qv_IsPolyConvex(7, l));
  record("L split rc=%d", qv_MakeConvexPolys(7, l, 0, &pieces));
  rc = qv_GetPolyListCount(pieces, &count);
  record("L pieces rc=%d n=%d", rc, count);
  record("L freed=%d", qv_DeletePolyList(pieces));
}

/* The demo part's work piece has no stock yet: no body. Fitted to what is visible (the part's
   geometry and the block) it has one. */
static void Stock(void) {
  void* body = (void*)1;
  int32_t tag = 0, rc;
  rc = qv_MakeDefaultStockBody(1, &body);
  record("stock body before the fit rc=%d null=%d", rc, body == NULL);
  record("fit rc=%d", qv_ShrinkWrapVisible());
  body = NULL;
  rc = qv_MakeDefaultStockBody(1, &body);
  record("stock body rc=%d held=%d", rc, body != NULL);
  rc = qv_GetTempBodyID(body, &tag);
  record("stock tag rc=%d set=%d", rc, tag != 0);
  record("stock freed=%d", qv_DeleteTempBody(body));
  body = (void*)1;
  rc = qv_MakeDefaultStockBody(0, &body);
  record("stock of work piece 0 rc=%d null=%d", rc, body == NULL);
}

/* A text attribute on the solid, set and read back through the part's attribute lists. */
static void Attribute(int32_t solid) {
  void* list = NULL;
  void* value = NULL;
  int32_t def = -1, rc, size = -1;
  char text[32] = "";
  rc = qv_InstallAttDef("Probe note", 3);
  record("attribute definition rc=%d", rc);
  rc = qv_GetPartAttDef("Probe note", &def);
  record("attribute index rc=%d found=%d", rc, def >= 0);
  rc = qv_AddSolidAttList(solid, &list);
  record("attribute list rc=%d made=%d", rc, list != NULL);
  rc = qv_AddAttribute(list, def, &value);
  record("attribute rc=%d", rc);
  rc = qv_SetAttributeText(value, "clamp here");
  record("attribute set text=%d as int=%d", rc, qv_SetAttributeInt(value, 3));
  rc = qv_GetAttributeText(value, text);
  qv_GetAttributeTextSize(value, &size);
  record("attribute read rc=%d text=%s size=%d", rc, text, size);
}

/* A feature set holding the solid's first face, found again by its name in other letters. */
static void FeatureSet(int32_t solid) {
  int64_t whole[64];
  int32_t id = -1, found = -2, count = -1, rc;
  rc = qv_CreateFeature("Probe set", 0, NULL, 0, &id);
  record("feature set rc=%d", rc);
  qv_GetSolFaceListLM(solid, whole);
  record("feature face rc=%d", qv_AddFaceToFeature(id, solid, whole[0]));
  rc = qv_GetFeatureID("PROBE SET", &found);
  record("feature found rc=%d same=%d", rc, found == id);
  rc = qv_GetNumFeatures(&count);
  record("feature sets rc=%d n=%d", rc, count);
}

/* The modeller's checks of the solid and of its first face: a block has no fault, so no fault
   text is there to read. */
static void Check(int32_t solid) {
  int32_t faults = -1, rc, ids[64];
  char text[256] = "stale";
  rc = qv_CheckSolValid(solid, &faults);
  record("check rc=%d faults=%d", rc, faults);
  rc = qv_GetSolError(0, text);
  record("fault text rc=%d empty=%d", rc, text[0] == 0);
  faults = -1;
  qv_GetSolFaceList(solid, ids);
  rc = qv_CheckFaceValid(solid, ids[0], &faults);
  record("face check rc=%d faults=%d", rc, faults);
}

static void MakePlate(void) {
  const double up[3] = {0, 0, 1};
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0}, box[6] = {0, 0, 0, 0, 0, 0};
  int32_t lines = -1, first = 0, selected = -1, solid = -1, copy = -1, faults = -1, count = -1, cs = 0, rc;
  int32_t* ids;
  void* buffer = NULL;
  char path[1024];
  rc = qv_GetNumLines(&lines);
  record("lines rc=%d n=%d", rc, lines);
  if (lines <= 0) return;
  ids = (int32_t*)malloc(sizeof(int32_t) * (size_t)lines);
  if (!ids) return;
  qv_GetLineList(ids);
  first = ids[0];
  free(ids);
  rc = qv_GetGeoLine(first, -1, start, end);
  record("first line rc=%d from=(%.4f %.4f) to=(%.4f %.4f)", rc, start[0], start[1], end[0], end[1]);
  record("clear selection rc=%d", qv_ClearGeoSel(0));
  rc = qv_AddGeoConnectListSel(first, 0);
  qv_GetNumGeoSel(0, &selected);
  record("chain selected rc=%d entities=%d", rc, selected);
  rc = qv_CreateSolExtrude(up, 0.0, 0.5, 0, &solid);
  record("extrude rc=%d solid=%d", rc, solid);
  qv_GetNumGeoSel(0, &selected);
  record("selection after the extrusion n=%d", selected);
  rc = qv_GetSolBBox(solid, box);
  record("box rc=%d min=(%.4f %.4f %.4f) max=(%.4f %.4f %.4f)", rc, box[0], box[1], box[2], box[3], box[4], box[5]);
  rc = qv_CopySolid(solid, &copy);
  record("copy rc=%d solid=%d", rc, copy);
  rc = qv_CheckSolValid(solid, &faults);
  record("check rc=%d faults=%d", rc, faults);
  faults = -1;
  rc = qv_CheckSolValid(copy, &faults);
  record("copy check rc=%d faults=%d", rc, faults);
  rc = qv_GetSolCS(solid, &cs);
  record("solid cs rc=%d cs=%d", rc, cs);
  rc = qv_BufferSolidFacesOfType(solid, 100, cs, &buffer);
  record("buffer rc=%d held=%d", rc, buffer != NULL);
  Beside("plate.stl", path, sizeof path);
  record("faces stl rc=%d", qv_BufferedFacesToSTL(buffer, path, "plate", 1.0));
  record("buffer freed=%d", qv_DeleteBufferedFaces(buffer));
  record("fit rc=%d", qv_ShrinkWrapVisible());
  Beside("stock.stl", path, sizeof path);
  record("stock stl rc=%d", qv_DefaultStockToSTL(1, 0, path, "stock"));
  rc = qv_GetNumSol(&count);
  record("solids rc=%d n=%d", rc, count);
}

int32_t dispatch(int32_t command) {
  int32_t count = -1, list[64], rc;
  if (command == 0) {
    MakePlate();
    return 0;
  }
  if (command != 2) return -1;
  rc = qv_GetNumSol(&count);
  record("solids rc=%d n=%d", rc, count);
  if (count > 0 && count <= 64) {
    rc = qv_GetSolList(list);
    record("list rc=%d first=%d", rc, list[0]);
    Solid(list[0]);
    Attribute(list[0]);
    FeatureSet(list[0]);
    Check(list[0]);
  }
  Surface();
  Polygons();
  Stock();
  return 0;
}
