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

int32_t GetPartCRCMode(int32_t machineType) {
  PartMachiningPref p;
  LoadPartMachiningPref(p);
  return machineType == 0 ? p.millCRCMode : p.latheCRCMode;
}

bool GetPartMachPrefFlag17() {
  PartMachiningPref p;
  LoadPartMachiningPref(p);
  return p.flags[1] != 0;
}

namespace {
void (*gMachLoader)(MachiningPref&) = nullptr;
}  // namespace

void LoadMachiningPref(MachiningPref& out) {
  out = MachiningPref{};
  if (gMachLoader) gMachLoader(out);
}

void SetMachiningPrefLoader(void (*loader)(MachiningPref&)) { gMachLoader = loader; }

bool GetMachPrefFlag8() {
  MachiningPref p;
  LoadMachiningPref(p);
  return p.bytes[8] != 0;
}

bool GetMachPrefFlag9() {
  MachiningPref p;
  LoadMachiningPref(p);
  return p.bytes[9] != 0;
}
