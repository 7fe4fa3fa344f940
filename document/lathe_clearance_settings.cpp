/*
 * Maps the settings to and from the open part's record; any nonzero stored flag reads as true and
 * is stored back as 1.
 */
#include "document/lathe_clearance_settings.h"

#include "document/part_io.h"

LatheClearanceSettings GetLatheClearanceSettings() {
  LatheClearanceSettings s;
  s.autoClearance = rPart.info.latheClearanceFlag != 0;
  s.distance = rPart.info.latheClearance;
  return s;
}

void SetLatheClearanceSettings(const LatheClearanceSettings& settings) {
  rPart.info.latheClearanceFlag = settings.autoClearance ? 1 : 0;
  rPart.info.latheClearance = settings.distance;
}
