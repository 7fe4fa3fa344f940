/* Drives the display side of the internal interface on the part the script opened and writes
   what it was answered, one line each, to the file KV_PLUGIN_RECORD names: the view record, the
   active viewport set switched and read back by its UUID, and line 1 of the current workgroup
   given the user colour green. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/host/plugins/record.h"

int32_t init_plugin(char* title) {
  strcpy(title, "Display probe");
  return 0;
}

enum { kGeosGeometry = 0x10000, kSetRecordSize = 32951 };

static void View(void) {
  QviViewRecord v;
  int32_t rc;
  memset(&v, 0, sizeof v);
  rc = qvi_GetCurView(&v);
  record("view.size=%d rc=%d scale.positive=%d", qvi_GetViewRecordSize(), rc, v.zoom > 0 ? 1 : 0);
  record("view.set rc=%d", qvi_SetCurView(&v));
  v.zoom = 0;
  record("view.set.zero rc=%d", qvi_SetCurView(&v));
}

static void ViewportSets(void) {
  static uint8_t set[kSetRecordSize];
  char uuid[64];
  int32_t active = -1, rc;
  record("sets.count=%d", qvi_GetMultiViewportCount());
  qvi_GetActiveMultiViewportSet(&active);
  record("sets.active=%d", active);
  rc = qvi_SetActiveMultiViewportSet(2);
  qvi_GetActiveMultiViewportSet(&active);
  record("sets.switch rc=%d active=%d", rc, active);
  memset(uuid, 0, sizeof uuid);
  rc = qvi_GetMultiViewportSetUUID(-1, uuid);
  record("sets.uuid rc=%d uuid=%s", rc, uuid);
  memset(set, 0, sizeof set);
  rc = qvi_GetCurrentMultiViewportSetDataFromUUID(uuid, set);
  record("sets.byuuid rc=%d size=%d uuid=%s", rc, *(const int32_t*)(set + 4), (const char*)set + 276);
  record("sets.bad what3=%d set4=%d text=%d", qvi_GetMultiViewportAttributeData(3, 0, set),
         qvi_SetActiveMultiViewportSet(4), qvi_GetCurrentMultiViewportSetDataFromUUID("no such set", set));
}

static void UserColour(void) {
  const QviColor green = {0.0, 1.0, 0.0, 0.0};
  QviColor back;
  int32_t wg = 0, rc, rc2;
  qv_GetCurWG(&wg);
  rc = qvi_SetGeosUserColor(kGeosGeometry, wg, 1 * 20 + 1, &green);
  memset(&back, 0, sizeof back);
  rc2 = qvi_GetGeosUserColor(kGeosGeometry, wg, 21, &back);
  record("colour.set rc=%d get=%d rgba=%g,%g,%g,%g", rc, rc2, back.red, back.green, back.blue, back.alpha);
  record("colour.null set=%d get=%d", qvi_SetGeosUserColor(kGeosGeometry, wg, 21, NULL),
         qvi_GetGeosUserColor(kGeosGeometry, wg, 21, NULL));
}

int32_t dispatch(int32_t command) {
  if (command != 1) return -1;
  View();
  ViewportSets();
  UserColour();
  qv_Redraw();
  return 0;
}
