/*
 * Serves two preference records through function pointers that another layer installs, so nothing
 * here knows where they are stored. Each getter loads a fresh copy on every call and picks what it
 * needs from it, so no value is cached here. The exchange pair converts the part record to and
 * from a little-endian byte layout, and the storing half goes through a pointer of its own.
 */
#include "pathdata/regions/part_mach_pref.h"

#include <cstring>

#include "geometry/plane_geom.h"
#include "platform/le_bytes.h"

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
  // Filled before the loader runs, so a field the loader leaves alone keeps its default, and a
  // missing loader is no error.
  out = DefaultPartMachiningPref();
  if (gLoader) gLoader(out);
}

void SetPartMachiningPrefLoader(void (*loader)(PartMachiningPref&)) { gLoader = loader; }

int32_t GetPartMachSetting(int32_t which) {
  PartMachiningPref p;
  LoadPartMachiningPref(p);
  return which != 0 ? p.latheCRCMode : p.millCRCMode;
}

namespace {
bool PartFlag(int i) {
  PartMachiningPref p;
  LoadPartMachiningPref(p);
  return p.flags[i] != 0;
}
}  // namespace

bool IsPartMachFirstFlagOn() { return PartFlag(0); }
bool IsPartMachSecondFlagOn() { return PartFlag(1); }
bool IsPartMachThirdFlagOn() { return PartFlag(2); }

int32_t GetPartCRCMode(int32_t machineType) { return GetPartMachSetting(machineType == 0 ? 0 : 1); }

bool GetPartMachPrefFlag17() { return IsPartMachSecondFlagOn(); }

namespace {
void (*gMachLoader)(MachiningPref&) = nullptr;
}  // namespace

void LoadMachiningPref(MachiningPref& out) {
  // Without a loader the result is all zeros, not the defaults of DefaultMachiningPref, whose
  // choices are 3 and whose switches are 1.
  out = MachiningPref{};
  if (gMachLoader) gMachLoader(out);
}

void SetMachiningPrefLoader(void (*loader)(MachiningPref&)) { gMachLoader = loader; }

MachiningPref DefaultMachiningPref() {
  MachiningPref p{};
  p.bytes[0] = 3;  // 32-bit little-endian 3: no choice
  p.bytes[4] = 3;
  std::memset(p.bytes + 10, 1, kMachiningPrefSwitches);
  return p;
}

bool IsMachPrefFirstFlagOn() {
  MachiningPref p;
  LoadMachiningPref(p);
  return p.bytes[8] != 0;
}

bool IsMachPrefSecondFlagOn() {
  MachiningPref p;
  LoadMachiningPref(p);
  return p.bytes[9] != 0;
}

void GetMachiningPrefSwitches(uint8_t out[kMachiningPrefSwitches]) {
  MachiningPref p;
  LoadMachiningPref(p);
  std::memcpy(out, p.bytes + 10, kMachiningPrefSwitches);
}

bool GetMachPrefFlag8() { return IsMachPrefFirstFlagOn(); }
bool GetMachPrefFlag9() { return IsMachPrefSecondFlagOn(); }

namespace {
void (*gPartStorer)(const PartMachiningPref&) = nullptr;

}  // namespace

void SetPartMachiningPrefStorer(void (*storer)(const PartMachiningPref&)) { gPartStorer = storer; }

void GetPartMachiningPrefs(void* record) {
  if (!record) return;
  PartMachiningPref p;
  LoadPartMachiningPref(p);
  auto* r = static_cast<uint8_t*>(record);
  PutLEDouble(r, p.tolerance);
  PutLE32(r + 8, p.millCRCMode);
  PutLE32(r + 12, p.latheCRCMode);
  // A stored flag byte of 5 goes out as 1, which the setter's test for exactly 1 then accepts on
  // the way back.
  for (int i = 0; i < 3; ++i) PutLE32(r + 16 + 4 * i, p.flags[i] != 0 ? 1 : 0);
}

void SetPartMachiningPrefs(const void* record) {
  // Without a storer the call is dropped silently; the caller gets no sign of it.
  if (!record || !gPartStorer) return;
  const auto* r = static_cast<const uint8_t*>(record);
  PartMachiningPref p{};
  p.tolerance = GetLEDouble(r);
  p.millCRCMode = GetLE32(r + 8);
  p.latheCRCMode = GetLE32(r + 12);
  for (int i = 0; i < 3; ++i) p.flags[i] = GetLE32(r + 16 + 4 * i) == 1 ? 1 : 0;
  gPartStorer(p);
}
