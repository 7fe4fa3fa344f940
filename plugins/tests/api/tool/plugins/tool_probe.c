/* Reads and changes the part's tools through the program's exported functions only, one scenario
   per dispatch code, and writes what it was answered, one line each, to the file
   KV_PLUGIN_RECORD names.
     1  refusals: tool numbers without a tool, fields outside the tables, values out of range
     3  the tools listed with their kinds and radii, then tool 3's length offset set to 13, then
        tool 1's axis, orientation and section */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Tool probe");
  return 0;
}

static void Refusals(void) {
  double d[3] = {7, 7, 7};
  int32_t i = 7, ten = 10, kind = -1;
  char text[256];
  record("tool0=%d tool1000=%d tool50=%d", qv_GetToolInfoD(0, 104, d), qv_GetToolInfoD(1000, 104, d),
         qv_GetToolInfoD(50, 104, d));
  record("field.D.300=%d field.I.99=%d field.S.3=%d", qv_GetToolInfoD(1, 300, d), qv_GetToolInfoI(1, 99, &i),
         qv_GetToolInfoS(1, 3, text));
  record("front.holder.10=%d null.value=%d", qv_SetToolInfoI(1, 126, &ten), qv_SetToolInfoI(1, 3, NULL));
  record("roundover.length=%d lathe.field=%d", qv_GetToolInfoD(1, 123, d), qv_GetToolInfoD(1, 233, d));
  record("holder.text=%d", qv_SetToolInfoS(1, 10, "x"));
  qv_GetToolInfoI(1, 100, &kind);
  record("tool1.kind.after=%d value.untouched=%.1f", kind, d[0]);
}

/* Tool 1's axis on the 3-axis mill (the one-value form turns a B axis the mill does not have),
   the x extent of its section turned into XY, whole and halved, and the refusal of a drawn
   section for a tool built from its dimensions. Then the view kept by a zoom to the selection
   (none headless) is asked back. */
/* A turned zero prints as -0.0000; the answers are the numbers. */
static double Num(double v) { return v + 0.0; }

static void ToolOneOnTheMill(void) {
  double axis[3] = {9, 9, 9}, box[6] = {9, 9, 9, 9, 9, 9}, half[6] = {9, 9, 9, 9, 9, 9};
  const double home[3] = {0, 0, 0};
  double m[12];
  QvPathHandle whole = NULL, halved = NULL, shank = NULL;
  int32_t rc0 = qv_GetToolAxisVec(1, 1, 90, axis), rc1, rc2;
  record("tool1.axis rc=%d %.4f %.4f %.4f", rc0, Num(axis[0]), Num(axis[1]), Num(axis[2]));
  rc0 = qv_GetToolOrientMatrix(1, 1, home, m);
  record("tool1.orient rc=%d x=%.4f %.4f %.4f t=%.4f %.4f %.4f", rc0, Num(m[0]), Num(m[4]), Num(m[8]), Num(m[3]),
         Num(m[7]), Num(m[11]));
  rc1 = qv_GetToolSectionPathEx(1, 0, &whole, NULL);
  rc2 = qv_GetToolSectionPathEx(1, 1, &halved, &shank);
  if (whole) qv_GetPathBBox(whole, box);
  if (halved) qv_GetPathBBox(halved, half);
  record("tool1.section rc=%d %d whole.x=%.4f..%.4f half.x=%.4f..%.4f shank=%d", rc1, rc2, Num(box[0]), Num(box[3]),
         Num(half[0]), Num(half[3]), shank != NULL);
  if (whole) qv_PathDelete(whole);
  if (halved) qv_PathDelete(halved);
  if (shank) qv_PathDelete(shank);
  record("tool1.drawn.section=%d tool1000.vector=%d", qv_SetToolSectionPath(1, NULL),
         qv_GetToolToTGVec(1000, 1, 0, axis));
  record("unzoom=%d", qvi_UnZoomSel());
}

static void ListAndRenumberOffset(void) {
  int32_t n = 0, list[16], k, rc, thirteen = 13, back = -1, all = 0;
  rc = qv_GetNumTools(&n);
  qv_GetNumToolsEx(&all, 1);
  record("tools=%d all=%d rc=%d", n, all, rc);
  if (n > 16) n = 16;
  qv_GetToolIndexList(list);
  for (k = 0; k < n; ++k) {
    int32_t kind = -1, error = -1;
    double radius = -1;
    qv_GetToolInfoI(list[k], 100, &kind);
    qv_GetToolInfoD(list[k], 104, &radius);
    qv_GetToolError(list[k], &error);
    record("tool=%d kind=%d radius=%.4f error=%d", list[k], kind, radius, error);
  }
  rc = qv_SetToolInfoI(3, 3, &thirteen);
  qv_GetToolInfoI(3, 3, &back);
  record("tool3.offset.set rc=%d back=%d", rc, back);
  ToolOneOnTheMill();
}

int32_t dispatch(int32_t command) {
  switch (command) {
    case 1: Refusals(); break;
    case 3: ListAndRenumberOffset(); break;
    default: return -1;
  }
  return 0;
}
