/*
 * Keeps the user's park values for one flow axis set at a time in two shared sets: gMachSet lists
 * the axes the source machine definition offers, gUserSet holds the user's records for them. A
 * load builds gMachSet first, then fills gUserSet from the part, else from the custom settings,
 * else from the machine itself. A changed record goes into gUserSet, then into the live
 * the_machine_def, then to the stores. The tool-change functions at the end turn a work piece,
 * turret group and axis number into a park location and axis name, and then go through the same
 * record functions.
 */
#include "machine/workpieces/park_positions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/memory.h"
#include "services/res_access.h"

using machtables::PartIsOpen;

namespace {

// Records carry the park location's index in the source definition, and ApplyUserAxisRes uses the
// same index in the live one, so both definitions must list their park locations in the same
// order.
std::unique_ptr<ParkPositionSet> gMachSet;
std::unique_ptr<ParkPositionSet> gUserSet;

// Shifting puts the low byte first whatever the host's byte order: 0x01020304 is stored as 04 03
// 02 01.
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}
void PutLEDouble(uint8_t* p, double d) {
  uint64_t v;
  // Copies the bit pattern instead of converting the number, so GetLEDouble returns exactly the
  // double that was stored.
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
double GetLEDouble(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// FAS number and machine name are both part of the key, so each machine name has its own values:
// FAS 2 on a machine named M gives "MRK ParkingPos, FAS #2, 'M'". Stored data is found by this
// exact text, so a changed format would no longer reach what was saved earlier. Text beyond 511
// characters is cut.
std::string FormatFASKey(const char* fmt, int32_t fas) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, int(fas), the_machine_def.machine_name);
  return buf;
}

// Park location index and axis name identify a record. Mode and value are left out, so a key made
// by MakeUserAxisRes with its default mode and value still finds the record.
bool SameRecord(const UserAxisResInfo& a, const UserAxisResInfo& b) {
  return a.parkIndex == b.parkIndex && std::strncmp(a.axisName, b.axisName, sizeof a.axisName) == 0;
}

const CFlowAxisSet* FASOf(const CMachDef& d, int32_t fas) { return fas >= 0 ? d.axis_set(fas) : nullptr; }

// 0 means no such FAS as well as no default work piece, which is why callers test for a number
// above 0 before they use a part offset.
int32_t DefaultWPOf(const CMachDef& d, int32_t fas) {
  const CFlowAxisSet* s = FASOf(d, fas);
  return s ? s->default_wp() : 0;
}

// The position of the record's axis within its park location of the live definition, 0 when
// either is missing; the part offset is read along that position.
int AxisPosInLoc(const CMachDef& d, const UserAxisResInfo& r) {
  const CParkLoc* loc = d.park_loc(r.parkIndex);
  const int k = loc ? loc->find_axis(r.axisName) : -1;
  return k < 0 ? 0 : k;
}

std::vector<uint8_t> EncodeSet(const ParkPositionSet& set, bool toApp) {
  std::vector<uint8_t> bytes(set.records.size() * kUserAxisResBytes);
  for (size_t i = 0; i < set.records.size(); ++i) {
    UserAxisResInfo r = set.records[i];
    // Changes the copy r, so the set in memory stays in document units. With 1000 document units
    // to the metre and an offset of 0.02, a value of 120 is stored as 120 / 1000 - 0.02 = 0.1, and
    // LoadUserAxisRes gets it back as (0.1 + 0.02) * 1000 = 120.
    if (toApp) r.value = r.value / MetresToDoc() - UserAxisResOffset(set, r);
    EncodeUserAxisRes(r, bytes.data() + i * kUserAxisResBytes);
  }
  return bytes;
}

void StoreUserSetEverywhere() {
  if (!gUserSet) return;
  if (PartIsOpen()) StoreUserAxisRes(*gUserSet, false);
  StoreUserAxisRes(*gUserSet, true);
}

// Makes the sets those of fas unless they already are.
void EnsureLoaded(int32_t fas) {
  if (fas < 0) return;
  // Loading reads the stores again and may write to them, so it is skipped while both sets already
  // belong to fas.
  if (!gUserSet || gUserSet->fas != fas || !gMachSet || gMachSet->fas != fas) LoadParkSets(fas, false);
}

// The FAS of a park-location identifier in the live definition, -1 when none.
int32_t FASOfLoc(const ParkLocID& id) { return the_machine_def.find_axis_set(id.fas); }

// The result points into gUserSet->records and holds only until the next load or append, so the
// setters copy the record before they change it. It is null when the user set has no record for
// the axis.
UserAxisResInfo* FindInUser(const ParkLocID& id, const char* axis) {
  const int32_t fas = FASOfLoc(id);
  if (fas < 0 || !axis) return nullptr;
  EnsureLoaded(fas);
  if (!gUserSet) return nullptr;
  const UserAxisResInfo key = MakeUserAxisRes(the_machine_def.find_park_loc(id), axis);
  const int j = FindUserAxisRes(*gUserSet, key);
  return j < 0 ? nullptr : &gUserSet->records[size_t(j)];
}

// The range check keeps the index inside the three letters: linear axis 2 is Z, rotary axis 0 is
// A.
bool Letter(char c, bool linear, int32_t axis) {
  if (axis < 0 || axis > 2) return false;
  return c == (linear ? "XYZ" : "ABC")[axis];
}

bool ParkQuery(int32_t wp, int32_t tg, int32_t axis, bool linear, ParkAxisQuery& q) {
  q = ParkAxisQuery{};
  q.wp = wp;
  q.tg = tg;
  q.axis = axis;
  q.linear = linear ? 1 : 0;
  q.event = 3;
  return FindAutoParkAxis(q);
}

}  // namespace

void EncodeUserAxisRes(const UserAxisResInfo& r, uint8_t out[kUserAxisResBytes]) {
  PutLE32(out, uint32_t(r.parkIndex));
  PutLE32(out + 4, uint32_t(r.mode));
  std::memcpy(out + 8, r.axisName, 16);
  // Byte 23 is the last of the 16 name bytes that start at 8, so a stored name always ends in a
  // NUL.
  out[23] = 0;
  PutLEDouble(out + 24, r.value);
}

void DecodeUserAxisRes(const uint8_t in[kUserAxisResBytes], UserAxisResInfo& r) {
  r.parkIndex = int32_t(GetLE32(in));
  r.mode = int32_t(GetLE32(in + 4));
  std::memcpy(r.axisName, in + 8, 16);
  r.axisName[15] = 0;  // a stored name without its terminator is cut, never read past
  r.value = GetLEDouble(in + 24);
}

// A name longer than 15 characters is cut to fit with its terminator; a null axis leaves the name
// empty.
UserAxisResInfo MakeUserAxisRes(int32_t parkIndex, const char* axis, int32_t mode, double value) {
  UserAxisResInfo r;
  r.parkIndex = parkIndex;
  r.mode = mode;
  r.value = value;
  if (axis) std::snprintf(r.axisName, sizeof r.axisName, "%s", axis);
  return r;
}

std::string ParkingPosKey(int32_t fas) { return FormatFASKey("MRK ParkingPos, FAS #%d, '%s'", fas); }
std::string ShareUserAxisValsKey(int32_t fas) { return FormatFASKey("MRK ShareUserAxisVals, FAS #%d, '%s'", fas); }

// ---- Sets -------------------------------------------------------------------------------------------

int32_t LoadParkSets(int32_t fas, bool saveBack) {
  if (fas < 0) return 0;
  auto mach = std::make_unique<ParkPositionSet>();
  mach->fas = fas;
  // Comes before the user set because LoadUserAxisRes drops, and ApplyUserAxisRes ignores, any
  // record that gMachSet does not contain.
  FillFromMachine(*mach, false, true, false);
  gMachSet = std::move(mach);
  gUserSet = std::make_unique<ParkPositionSet>();
  gUserSet->fas = fas;
  LoadUserParkSet(saveBack);
  return int32_t(gUserSet->records.size());
}

// The first store with data wins: the open part, then the custom settings, then the machine's own
// values. saveBack matters only for the first case, where it also copies the part's records to the
// custom settings.
void LoadUserParkSet(bool saveBack) {
  if (!gUserSet) return;
  std::vector<uint8_t> bytes;
  const std::string key = ParkingPosKey(gUserSet->fas);
  if (PartIsOpen() && GetPartCustomData(key, bytes) && !bytes.empty()) {
    LoadUserAxisRes(bytes, false);
    AddMissingMachRecords();
    if (saveBack) StoreUserAxisRes(*gUserSet, true);
    return;
  }
  if (GetCustomSetting(key, bytes) && !bytes.empty()) {
    LoadUserAxisRes(bytes, true);
    AddMissingMachRecords();
    // Even a plain load writes here: the open part had no records, so it receives those remembered
    // for the machine.
    if (PartIsOpen()) StoreUserAxisRes(*gUserSet, false);
    return;
  }
  // Without an external tool change the flag is true, so park type 2 axes start in mode 3, or 0
  // for a lathe part, instead of mode 1.
  FillFromMachine(*gUserSet, true, true, !HasExtToolChange());
}

void LoadUserAxisRes(const std::vector<uint8_t>& bytes, bool fromApp) {
  if (!gUserSet) return;
  gUserSet->records.clear();
  // Reads whole records only: 70 bytes give two records and the last 6 bytes are ignored.
  for (size_t at = 0; at + kUserAxisResBytes <= bytes.size(); at += kUserAxisResBytes) {
    UserAxisResInfo r;
    DecodeUserAxisRes(bytes.data() + at, r);
    // Drops records whose axis the machine no longer offers at that park location, for instance
    // after the definition has changed.
    if (IsUserAxisResInMachine(r)) gUserSet->records.push_back(r);
  }
  for (UserAxisResInfo& r : gUserSet->records) {
    if (fromApp) r.value = (r.value + UserAxisResOffset(*gUserSet, r)) * MetresToDoc();
    ApplyUserAxisRes(r);
  }
}

// Completes a stored list that lacks axes the machine offers. Each one comes in with its value
// from gMachSet, in mode 1 if the FAS has a default work piece and mode 3 if not, and is stored
// and applied at once.
void AddMissingMachRecords() {
  if (!gMachSet || !gUserSet) return;
  const std::vector<UserAxisResInfo> offered = gMachSet->records;
  for (const UserAxisResInfo& m : offered)
    if (FindUserAxisRes(*gUserSet, m) < 0) AppendUserAxisRes(*gUserSet, m, true);
}

// Appends to set.records without clearing it, so a set that already has records would get
// duplicates. onlyType2 limits the result to axes whose value is left to the part; save writes the
// set to both stores, the part's only while one is open.
void FillFromMachine(ParkPositionSet& set, bool save, bool onlyType2, bool initFlag) {
  // What the machine offers comes from the definition as it was loaded, not from the live one
  // that carries the part's values.
  const CMachDef copy = GetMachineSourceDef();
  const CFlowAxisSet* fas = FASOf(copy, set.fas);
  if (fas) {
    for (int i = 0; i < copy.park_loc_count(); ++i) {
      const CParkLoc* loc = copy.park_loc(i);
      if (!(loc->id().fas == fas->id()) || loc->n_axes() == 0) continue;
      for (int j = 0; j < loc->n_axes(); ++j) {
        if (onlyType2 && loc->axis_info(j).type != 2) continue;
        UserAxisResInfo r = MakeUserAxisRes(i, loc->axis_name(j)());
        InitUserAxisRes(copy, set.fas, r, initFlag);
        set.records.push_back(r);
      }
    }
  }
  if (!save) return;
  if (PartIsOpen()) StoreUserAxisRes(set, false);
  StoreUserAxisRes(set, true);
}

// Custom settings get metres without the part offset, the part gets the values as they are in
// memory. The old entry is removed first, so an empty set leaves no entry and the next load moves
// on to the next source.
void StoreUserAxisRes(const ParkPositionSet& set, bool toApp) {
  const std::string key = ParkingPosKey(set.fas);
  if (toApp) {
    RemoveCustomSetting(key);
    if (set.records.empty()) return;
    const std::vector<uint8_t> bytes = EncodeSet(set, true);
    PutCustomSetting(key, bytes.data(), bytes.size());
  } else {
    RemovePartCustomData(key);
    if (!set.records.empty()) SetPartCustomData(key, EncodeSet(set, false));
  }
}

// With save on, it is gUserSet that gets stored, not the set passed in, so callers that save pass
// *gUserSet.
void AppendUserAxisRes(ParkPositionSet& set, const UserAxisResInfo& rec, bool save) {
  set.records.push_back(rec);
  if (!save) return;
  StoreUserSetEverywhere();
  ApplyUserAxisRes(rec);
}

void AddUserAxisRes(int32_t fas, const UserAxisResInfo& rec) {
  if (fas < 0) return;
  // For another FAS the user set starts out empty here; the stored records are not read as
  // LoadParkSets would do.
  if (!gUserSet || gUserSet->fas != fas) {
    auto mach = std::make_unique<ParkPositionSet>();
    mach->fas = fas;
    FillFromMachine(*mach, false, true, false);
    gMachSet = std::move(mach);
    gUserSet = std::make_unique<ParkPositionSet>();
    gUserSet->fas = fas;
  }
  AppendUserAxisRes(*gUserSet, rec, true);
}

// Each pass replaces the sets of the one before, so the last FAS stays loaded; what lasts from the
// others is what was applied to the_machine_def and stored.
void LoadAllParkSets(bool saveBack) {
  for (int i = 0; i < the_machine_def.axis_set_count(); ++i) LoadParkSets(i, saveBack);
}

void ClearParkSets() {
  gMachSet.reset();
  gUserSet.reset();
}

// The set belongs to this file: the pointer dies with the next load of a FAS or with
// ClearParkSets.
const ParkPositionSet* GetMachParkSet() { return gMachSet.get(); }
const ParkPositionSet* GetUserParkSet() { return gUserSet.get(); }

// ---- Records ------------------------------------------------------------------------------------------

int FindUserAxisRes(const ParkPositionSet& set, const UserAxisResInfo& rec) {
  for (size_t i = 0; i < set.records.size(); ++i)
    if (SameRecord(set.records[i], rec)) return int(i);
  return -1;
}

bool IsUserAxisResInMachine(const UserAxisResInfo& rec) {
  return gMachSet && FindUserAxisRes(*gMachSet, rec) >= 0;
}

bool GetUserAxisResInfo(int32_t j, UserAxisResInfo& out) {
  if (!gUserSet || j < 0 || size_t(j) >= gUserSet->records.size()) return false;
  out = gUserSet->records[size_t(j)];
  return true;
}

// Replaces an existing record only, never adds one. The whole user set is then written again,
// since a store holds all records of a FAS under one key.
bool ReplaceUserAxisRes(const UserAxisResInfo& rec) {
  if (!gUserSet) return false;
  const int j = FindUserAxisRes(*gUserSet, rec);
  if (j < 0) return false;
  gUserSet->records[size_t(j)] = rec;
  ApplyUserAxisRes(rec);
  StoreUserSetEverywhere();
  return true;
}

// With allParkLocs the mode and value go to the same axis name at every park location of the FAS.
// A location without a record for that axis makes the result false, but the others are still
// changed.
bool SetUserAxisRes(int32_t fas, const UserAxisResInfo& rec, bool allParkLocs) {
  EnsureLoaded(fas);
  if (!gUserSet || gUserSet->fas != fas) return false;
  if (!allParkLocs) return ReplaceUserAxisRes(rec);
  const CFlowAxisSet* s = FASOf(the_machine_def, fas);
  if (!s) return false;
  bool all = true;
  for (int i = 0; i < the_machine_def.park_loc_count(); ++i) {
    if (!(the_machine_def.park_loc(i)->id().fas == s->id())) continue;
    UserAxisResInfo r = rec;
    r.parkIndex = i;
    if (!ReplaceUserAxisRes(r)) all = false;
  }
  return all;
}

// Only mode 1 values are relative to the default work piece, so other modes get 0 and are merely
// scaled between metres and document units.
double UserAxisResOffset(const ParkPositionSet& set, const UserAxisResInfo& rec) {
  const int32_t wp = DefaultWPOf(the_machine_def, set.fas);
  if (rec.mode != 1 || wp <= 0) return 0;
  return GetWPPartOffsetCoord(wp, AxisPosInLoc(the_machine_def, rec));
}

// Translates the machine's park type into a user mode and value. Mode 3 with value 0 is set first
// and stays wherever no case fits, such as an axis that is missing from the location or is neither
// rotary nor linear.
void InitUserAxisRes(const CMachDef& copy, int32_t fas, UserAxisResInfo& rec, bool initFlag) {
  const CParkLoc* loc = copy.park_loc(rec.parkIndex);
  const int k = loc ? loc->find_axis(rec.axisName) : -1;
  rec.mode = 3;
  rec.value = 0;
  if (k < 0) return;
  const CAxisParkInfo p = loc->axis_info(k);
  const int32_t wp = DefaultWPOf(copy, fas);
  const int node = FindMachNode(copy, rec.axisName);
  const auto* ax = node >= 0 ? dynamic_cast<const CAxisDef*>(copy.node(node)) : nullptr;
  const bool rotary = ax && ax->axis_type() == CAxisDef::kRotary;
  const bool linear = ax && ax->axis_type() == CAxisDef::kLinear;
  const double F = MetresToDoc();
  const double offset = wp > 0 ? GetWPPartOffsetCoord(wp, k) : 0;
  switch (p.type) {
    case 0:
    case 5:
      if (rotary) {
        rec.mode = 2;
        // A rotary value is an angle, so it is not scaled by MetresToDoc() as linear values are.
        rec.value = p.value;
      } else if (linear) {
        const double v = p.value * F;
        // A linear position within xAccuracy of zero counts as not parking; a larger one, of
        // either sign, becomes a fixed value.
        if (std::fabs(v) <= xAccuracy) {
          rec.mode = 0;
        } else {
          rec.mode = 2;
          rec.value = v;
        }
      }
      break;
    case 2:
      if (wp > 0) {
        rec.value = p.value * F - offset;
        // initFlag keeps the computed value but leaves the axis out of mode 1, so the value is
        // there when the user switches parking on.
        rec.mode = initFlag ? (MachDefQuery::LathePart() ? 0 : 3) : 1;
      }
      break;
    case 3:
    case 4:
    case 6:
      if (rotary) {
        rec.mode = 2;
        rec.value = p.value;
      } else if (linear && wp > 0) {
        rec.mode = 2;
        rec.value = p.value * F - offset;
      }
      break;
    default:  // 1, and types above 6: the axis parks with park type 1
      break;
  }
}

// Carries a record into the live definition, but only for an axis in gMachSet, so axes whose park
// value the machine fixes itself are left alone. Starting from the axis's present info keeps its
// other fields.
void ApplyUserAxisRes(const UserAxisResInfo& rec) {
  if (!IsUserAxisResInMachine(rec) || !gMachSet) return;
  CParkLoc* loc = the_machine_def.park_loc(rec.parkIndex);
  const int k = loc ? loc->find_axis(rec.axisName) : -1;
  if (k < 0) return;
  CAxisParkInfo info = loc->axis_info(k);
  if (rec.mode == 0) {
    info.type = 0;
    info.value = 0;
  } else if (rec.mode == 1 && DefaultWPOf(the_machine_def, gMachSet->fas) > 0) {
    info.type = 2;
    info.value = rec.value / MetresToDoc();
  } else {
    info.type = 1;
    info.value = 0;
  }
  loc->set_axis(rec.axisName, info);
}

// ---- By park location -------------------------------------------------------------------------------

bool GetUserParkPos(const ParkLocID& id, const char* axis, double* value, int32_t* mode) {
  const UserAxisResInfo* r = FindInUser(id, axis);
  if (!r) return false;
  if (value) *value = r->value;
  if (mode) *mode = r->mode;
  return true;
}
bool GetUserParkMode(const ParkLocID& id, const char* axis, int32_t& mode) {
  return GetUserParkPos(id, axis, nullptr, &mode);
}
bool GetUserParkValue(const ParkLocID& id, const char* axis, double& value) {
  return GetUserParkPos(id, axis, &value, nullptr);
}

bool SetUserParkPos(const ParkLocID& id, const char* axis, double value, int32_t mode) {
  UserAxisResInfo* r = FindInUser(id, axis);
  if (!r) return false;
  UserAxisResInfo changed = *r;
  changed.value = value;
  changed.mode = mode;
  return SetUserAxisRes(FASOfLoc(id), changed, false);
}
bool SetUserParkMode(const ParkLocID& id, const char* axis, int32_t mode) {
  UserAxisResInfo* r = FindInUser(id, axis);
  if (!r) return false;
  UserAxisResInfo changed = *r;
  changed.mode = mode;
  return SetUserAxisRes(FASOfLoc(id), changed, false);
}
bool SetUserParkValue(const ParkLocID& id, const char* axis, double value) {
  UserAxisResInfo* r = FindInUser(id, axis);
  if (!r) return false;
  UserAxisResInfo changed = *r;
  changed.value = value;
  return SetUserAxisRes(FASOfLoc(id), changed, false);
}

// Builds a temporary set from the source definition on each call, with all park types, so it also
// answers for axes that have no user record and leaves the loaded sets alone. The index is looked
// up in the source definition too, to match the records.
bool GetMachParkPos(const ParkLocID& id, const char* axis, double* value, int32_t* mode) {
  const int32_t fas = FASOfLoc(id);
  if (fas < 0 || !axis) return false;
  ParkPositionSet temp;
  temp.fas = fas;
  FillFromMachine(temp, false, false, false);
  const int j = FindUserAxisRes(temp, MakeUserAxisRes(GetMachineSourceDef().find_park_loc(id), axis));
  if (j < 0) return false;
  if (value) *value = temp.records[size_t(j)].value;
  if (mode) *mode = temp.records[size_t(j)].mode;
  return true;
}
bool GetMachParkMode(const ParkLocID& id, const char* axis, int32_t& mode) {
  return GetMachParkPos(id, axis, nullptr, &mode);
}
bool GetMachParkValue(const ParkLocID& id, const char* axis, double& value) {
  return GetMachParkPos(id, axis, &value, nullptr);
}

// ---- Over every FAS -----------------------------------------------------------------------------------

static bool IsLinearName(const char* n) { return n[0] == 'X' || n[0] == 'Y' || n[0] == 'Z'; }

// True at the first X, Y or Z axis found in mode 1. The search loads one FAS after another, so the
// sets afterwards belong to the FAS where it stopped.
bool GetUseParkingPositions() {
  for (int i = 0; i < the_machine_def.axis_set_count(); ++i) {
    LoadParkSets(i, false);
    for (const UserAxisResInfo& r : gUserSet->records)
      if (IsLinearName(r.axisName) && r.mode == 1) return true;
  }
  return false;
}

// Changes only the mode of X, Y and Z axes, so their values survive switching off and on again.
// The result is the number of axis sets visited, not of records changed.
int32_t SetUseParkingPositions(bool on) {
  const int n = the_machine_def.axis_set_count();
  for (int i = 0; i < n; ++i) {
    LoadParkSets(i, false);
    // Loops over a copy because SetUserAxisRes writes into gUserSet->records, and would replace
    // the set if it had to reload.
    const std::vector<UserAxisResInfo> records = gUserSet->records;
    for (UserAxisResInfo r : records) {
      if (!IsLinearName(r.axisName)) continue;
      r.mode = on ? 1 : (MachDefQuery::LathePart() ? 0 : 3);
      SetUserAxisRes(i, r, false);
    }
  }
  return n;
}

// The part's bytes go before the custom setting; out is untouched when neither has any.
bool GetShareUserAxisVals(int32_t fas, std::vector<uint8_t>& out) {
  const std::string key = ShareUserAxisValsKey(fas);
  std::vector<uint8_t> bytes;
  if (!(PartIsOpen() && GetPartCustomData(key, bytes) && !bytes.empty())) {
    bytes.clear();
    GetCustomSetting(key, bytes);
  }
  if (bytes.empty()) return false;
  out = bytes;
  return true;
}

void SetShareUserAxisVals(int32_t fas, int32_t value) {
  const std::string key = ShareUserAxisValsKey(fas);
  // Only the low byte is kept: 257 is stored as 1.
  const uint8_t b = uint8_t(value & 0xFF);
  if (PartIsOpen()) {
    RemovePartCustomData(key);
    SetPartCustomData(key, {b});
  }
  RemoveCustomSetting(key);
  PutCustomSetting(key, &b, 1);
}

// ---- Tool-change park questions --------------------------------------------------------------------------

int32_t FindAxisSetByName(const MTKString& name) {
  for (int i = 0; i < the_machine_def.axis_set_count(); ++i)
    if (the_machine_def.axis_set(i)->id().name == name) return i;
  return -1;
}

// Goes from the work piece's entry in the turret group's access list to the name of its default
// axis set, and from that name to the index; -1 if any step fails.
int32_t GetFASForWPAndTG(int32_t wp, int32_t tg) {
  const int32_t a = FindTGAccessWP(wp, tg);
  const CTGDef* d = GetTGDef(tg);
  if (a < 0 || !d) return -1;
  return FindAxisSetByName(d->access_wp(a).default_axis_set());
}

int32_t FindFlowTGForWP(int32_t flow, int32_t wp) {
  for (int32_t tg = 1; tg <= GetTGMaxID(); ++tg) {
    const CTGDef* d = GetTGDef(tg);
    if (d && d->get_flow() == flow && FindTGAccessWP(wp, tg) >= 0) return tg;
  }
  return 0;
}

// The event and the FAS select an automatic park entry, which names the park location to search.
// q.loc and q.axisName are filled in only on success.
bool FindAutoParkAxis(ParkAxisQuery& q) {
  const int32_t fas = GetFASForWPAndTG(q.wp, q.tg);
  const CFlowAxisSet* s = FASOf(the_machine_def, fas);
  if (!s) return false;
  const CAutoParkInfo* a = the_machine_def.auto_park_loc(CAutoParkID{q.event, s->id()});
  if (!a) return false;
  const ParkLocID id{a->park_loc, s->id()};
  const CParkLoc* loc = the_machine_def.park_loc(the_machine_def.find_park_loc(id));
  if (!loc) return false;
  for (int j = 0; j < loc->n_axes(); ++j) {
    const MTKString name = loc->axis_name(j);
    // Only the first letter counts, so an axis named X1 answers for X; if several fit, the first
    // in the location wins.
    if (!name.empty() && Letter(name()[0], q.linear != 0, q.axis)) {
      q.loc = id;
      q.axisName = name;
      return true;
    }
  }
  return false;
}

bool GetParkAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t& mode) {
  mode = 3;
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, true, q)) return false;
  // An axis that is not park type 2 has no user record, so the machine's own mode answers for it.
  // The result is true once the location has the axis, even if mode keeps its default of 3.
  if (!GetUserParkMode(q.loc, q.axisName(), mode)) GetMachParkMode(q.loc, q.axisName(), mode);
  return true;
}

bool GetParkAxisPos(int32_t wp, int32_t tg, int32_t axis, double& value) {
  value = 0;
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, true, q)) return false;
  if (!GetUserParkValue(q.loc, q.axisName(), value)) GetMachParkValue(q.loc, q.axisName(), value);
  return true;
}

// Rotary axes are answered from the machine definition alone; user records are not consulted.
bool GetMachParkRotAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t& mode) {
  mode = 3;
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, false, q)) return false;
  GetMachParkMode(q.loc, q.axisName(), mode);
  return true;
}

bool GetMachParkRotAxisPos(int32_t wp, int32_t tg, int32_t axis, double& value) {
  value = 0;
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, false, q)) return false;
  GetMachParkValue(q.loc, q.axisName(), value);
  return true;
}

// The axis that may not be set is Y (1) on a lathe work piece and Z (2) on any other; with an
// external tool change none may be set.
bool CanSetParkAxis(int32_t wp, int32_t axis) {
  if (HasExtToolChange()) return false;
  return IsLatheWP(wp) ? axis != 1 : axis != 2;
}

bool SetParkAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t mode) {
  if (!CanSetParkAxis(wp, axis)) return false;
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, true, q) || !SetUserParkMode(q.loc, q.axisName(), mode)) return false;
  // Sent only after the record has been changed and stored, so a refused change notifies nobody.
  NotifyMachineDataChanged();
  return true;
}

bool SetParkAxisPos(int32_t wp, int32_t tg, int32_t axis, double value) {
  ParkAxisQuery q;
  if (!ParkQuery(wp, tg, axis, true, q) || !SetUserParkValue(q.loc, q.axisName(), value)) return false;
  NotifyMachineDataChanged();
  return true;
}

bool GetWPAutoParkXYZ(int32_t wp, int32_t flow, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  const int32_t tg = FindFlowTGForWP(flow, wp);
  if (tg == 0) return false;
  bool any = false;
  // The call stands before || any so that it runs for every axis; the other way round, the loop
  // would stop reading after the first axis found.
  for (int32_t axis = 0; axis < 3; ++axis) any = GetParkAxisPos(wp, tg, axis, out[axis]) || any;
  return any;
}

bool SetWPAutoParkXYZ(int32_t wp, int32_t flow, const double values[3]) {
  const int32_t tg = FindFlowTGForWP(flow, wp);
  if (tg == 0) return false;
  bool any = false;
  // Same order as in GetWPAutoParkXYZ, so one stored axis does not keep the next from being set.
  // An axis that fails leaves the others stored.
  for (int32_t axis = 0; axis < 3; ++axis) any = SetParkAxisPos(wp, tg, axis, values[axis]) || any;
  return any;
}

bool FindToolChangeRecord(int32_t wp, int32_t tg, uint8_t out[76]) {
  if (!PartIsOpen()) return false;
  Handle h = GetDocRes(FourCC("tchg"), int16_t(wp), true);
  if (!h || !*h) return false;
  const size_t size = size_t(GetHandleSize(h));
  const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
  // Steps through whole 76-byte records: 160 bytes hold two, at 0 and 76, and the last 8 bytes are
  // not read.
  for (size_t at = 0; at + 76 <= size; at += 76) {
    if (int32_t(GetLE32(bytes + at)) == tg) {
      std::memcpy(out, bytes + at, 76);
      return true;
    }
  }
  return false;
}
