#include "pathdata/regions/part_mach_pref.h"

#include "geometry/plane_geom.h"

namespace {
void (*gLoader)(PartMachiningPref&) = nullptr;
}  // namespace

PartMachiningPref DefaultPartMachiningPref() {
  PartMachiningPref p{};
  p.tolerance = PartUnitsInches() ? 0.001 : 0.01;
  p.millCRCMode = 0;
  p.latheCRCMode = 0;
  p.flags[0] = 1;
  p.flags[1] = 1;
  p.flags[2] = 0;
  return p;
}

void LoadPartMachiningPref(PartMachiningPref& out) {
  out = DefaultPartMachiningPref();
  if (gLoader) gLoader(out);
}

void SetPartMachiningPrefLoader(void (*loader)(PartMachiningPref&)) { gLoader = loader; }
