/*
 * Picks between the toolbox's region call and the program's own run conversion by system version,
 * and reads the main device's pixel depth through its handles.
 */
#include "toolpaths/lathe/display_utils.h"

#include "platform/toolbox_util.h"
#include "services/port_utils.h"

namespace {
constexpr int16_t kToolboxRegionVersion = 0x0700;
}

OSErr ConvertBitMapToRegion(RgnHandle rgn, const BitMap* bm) {
  if (gSysEnvRec.systemVersion < kToolboxRegionVersion) return BitMapRunsToRegion(rgn, bm);
  return BitMapToRegion(rgn, bm);
}

bool MainDeviceHas256Colors() {
  GDHandle device = GetMainDevice();
  return (*(*device)->gdPMap)->pixelSize >= 8;
}
