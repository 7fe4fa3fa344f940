/*
 * Holds the hole wizard's preferences: one record of defaults for inch parts and one for metric,
 * plus the chamfer and tip angle tables. A read starts from built-in defaults, lays the stored
 * little-endian bytes over them and returns a fresh copy, while the angle tables live in two
 * globals that must be loaded before use and saved after edits. EditHoleWizardPrefs ties these
 * together by loading, handing record and tables to the dialog hook, saving, then notifying the
 * hole page. UpgradeHoleWizardPrefs brings older stored records to the current layout and removes
 * those it can't use.
 */
#include "ui/wizards/hole/hole_prefs.h"

#include <cmath>
#include <cstring>

#include "document/partio/dlog_defaults.h"
#include "geometry/plane_geom.h"
#include "platform/in_win_dialog.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"

namespace {

// The first two types hold the preferences record for inch and metric parts; the other two hold
// the angle tables, which both unit systems share.
const ResType kEngV = FourCC("EngV");
const ResType kMetV = FourCC("MetV");
const ResType kChma = FourCC("chma");
const ResType kTipa = FourCC("tipa");


// Every stored field by its offset; the record's packed layout is its stored layout.
enum class F { kI16, kI32, kF64 };
struct Field {
  size_t offset;
  F kind;
};
// Offsets must match HoleWizardPrefs byte for byte and stay ascending, since decoding stops at the
// first field that doesn't fit. The last field ends at 338 + 8 = 346. The angle table function
// pointer has no entry, so it is not stored.
constexpr Field kFields[] = {
    {0, F::kI16},   {2, F::kF64},   {10, F::kF64},  {18, F::kF64},  {26, F::kI16},  {28, F::kF64},
    {36, F::kF64},  {44, F::kF64},  {52, F::kF64},  {60, F::kF64},  {68, F::kI16},  {70, F::kF64},
    {78, F::kF64},  {86, F::kF64},  {94, F::kF64},  {102, F::kF64}, {110, F::kF64}, {118, F::kF64},
    {126, F::kF64}, {134, F::kF64}, {142, F::kF64}, {150, F::kF64}, {158, F::kF64}, {166, F::kF64},
    {174, F::kF64}, {182, F::kF64}, {190, F::kF64}, {198, F::kF64}, {206, F::kF64}, {214, F::kF64},
    {222, F::kF64}, {230, F::kF64}, {238, F::kF64}, {246, F::kF64}, {254, F::kF64}, {262, F::kF64},
    {270, F::kF64}, {278, F::kF64}, {286, F::kF64}, {294, F::kF64}, {302, F::kI32}, {306, F::kI32},
    {310, F::kF64}, {318, F::kF64}, {326, F::kI32}, {330, F::kF64}, {338, F::kF64},
};

size_t Width(F kind) { return kind == F::kI16 ? 2 : kind == F::kI32 ? 4 : 8; }

// The inch lengths that a metric record takes through RoundMetricDefault.
constexpr size_t kConverted[] = {2,   10,  28,  36,  44,  60,  78,  86,  94,  102, 110, 118, 126, 142, 150,
                                 158, 166, 174, 182, 190, 198, 206, 214, 222, 230, 238, 246, 270, 318};

// The values keep the order in which they were stored or added. The selected index is only
// remembered for the dialog; it isn't checked against the size, saved, or reset by a load.
struct AngleTable {
  std::vector<double> values;
  int32_t selected = 0;
};
// Shared by the count and entry functions, AngleTableAccess, and the load and save functions.
// Edits stay in memory until SaveAngleTables.
AngleTable gChamferAngles, gTipAngles;

AngleTable* TableOf(int32_t table) {
  if (table == 0) return &gChamferAngles;
  if (table == 1) return &gTipAngles;
  return nullptr;
}

DlogDefaults PrefsRecord() {
  DlogDefaults record(kHoleWizardPrefsWindow);
  record.SetFile(DlogDefaults::File::kPrefs);
  return record;
}

// The table's resource, made from its defaults when missing; null without the file.
Handle AngleResource(ResType type, const char* name, std::initializer_list<double> defaults, bool purgeable) {
  // Valid file numbers start at 1; without a file the caller gets null and ReadTable leaves its
  // table empty.
  if (refnums.prefsRefNum < 1) return nullptr;
  Handle h = GetPrefsRes(type, 0);
  if (h) return h;
  h = NewHandle(Size(defaults.size() * 8));
  if (!h) return nullptr;
  size_t i = 0;
  // The resource is a bare run of 8-byte little-endian doubles with no count, so the number of
  // entries follows from its size.
  for (double v : defaults) PutLEDouble(reinterpret_cast<uint8_t*>(*h) + 8 * i++, v);
  AddPrefsResCk(h, type, 0, name);
  if (!purgeable) HNoPurge(h);
  // Fetched again rather than returning the new handle, so the caller gets what the file now holds
  // under this type.
  return GetPrefsRes(type, 0);
}

void ReadTable(Handle h, AngleTable& table) {
  table.values.clear();
  if (!h) return;
  // A purgeable resource may have lost its data while its handle stays valid, so it is loaded
  // before the handle is dereferenced.
  LoadResource(h);
  if (!*h) return;
  // Leftover bytes short of a full entry are ignored: 20 bytes give 2 angles.
  const size_t n = size_t(GetHandleSize(h)) / 8;
  for (size_t i = 0; i < n; ++i) table.values.push_back(GetLEDouble(reinterpret_cast<const uint8_t*>(*h) + 8 * i));
}

void WriteTable(ResType type, const AngleTable& table) {
  if (refnums.prefsRefNum < 1) return;
  Handle h = GetPrefsRes(type, 0);
  // The resource isn't created here; LoadAngleTables does that, so load before saving.
  if (!h) return;
  // Resizing first makes the stored size match the count, which is how ReadTable finds the number
  // of entries. An emptied table is stored with zero bytes.
  SetHandleSize(h, Size(table.values.size() * 8));
  for (size_t i = 0; i < table.values.size(); ++i) PutLEDouble(reinterpret_cast<uint8_t*>(*h) + 8 * i, table.values[i]);
  // Marks the resource as modified; without it the Resource Manager wouldn't write the new bytes
  // to the file.
  ChangedResource(h);
}

}  // namespace

void EncodeHoleWizardPrefs(const HoleWizardPrefs& prefs, uint8_t out[kHoleWizardPrefsSize]) {
  // Bytes that belong to no field are written as zero, so equal settings give equal records.
  std::memset(out, 0, kHoleWizardPrefsSize);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&prefs);
  for (const Field& f : kFields) {
    switch (f.kind) {
      case F::kI16: {
        int16_t v;
        // Copied with memcpy because the packed offsets, such as 2 and 10 for doubles, aren't
        // aligned for direct access.
        std::memcpy(&v, base + f.offset, 2);
        PutLE16(out + f.offset, v);
        break;
      }
      case F::kI32: {
        int32_t v;
        std::memcpy(&v, base + f.offset, 4);
        PutLE32(out + f.offset, v);
        break;
      }
      case F::kF64: {
        double v;
        std::memcpy(&v, base + f.offset, 8);
        PutLEDouble(out + f.offset, v);
        break;
      }
    }
  }
}

// Fields the data doesn't reach keep what the caller put there, so fill the record with defaults
// first.
void DecodeHoleWizardPrefs(const uint8_t* data, size_t length, HoleWizardPrefs* prefs) {
  uint8_t* base = reinterpret_cast<uint8_t*>(prefs);
  for (const Field& f : kFields) {
    // With 230 bytes the field at 222 still fits, since 222 + 8 = 230, but the one at 230 ends the
    // loop.
    if (f.offset + Width(f.kind) > length) break;
    switch (f.kind) {
      case F::kI16: {
        const int16_t v = GetLE16(data + f.offset);
        std::memcpy(base + f.offset, &v, 2);
        break;
      }
      case F::kI32: {
        const int32_t v = GetLE32(data + f.offset);
        std::memcpy(base + f.offset, &v, 4);
        break;
      }
      case F::kF64: {
        const double v = GetLEDouble(data + f.offset);
        std::memcpy(base + f.offset, &v, 8);
        break;
      }
    }
  }
}

// Converts inches to millimetres and rounds to a plain number, with fewer decimals the larger the
// value. 0.05 becomes 1.27 and then 1; 0.025 becomes 0.635 and then 0.6; 0.001 becomes 0.0254 and
// then 0.03. The argument is changed in place and also returned.
double RoundMetricDefault(double& value) {
  double v = value * 25.4;
  int k = -1;
  if (v > 0.99995) k = 0;
  else if (v > 0.09995) k = 1;
  else if (v > 0.00995) k = 2;
  else if (v > 0.00095) k = 3;
  else if (v > 0.00005) k = 4;
  else if (v > -0.00004) k = 5;
  // Values at or below -0.00004 match no step and are converted without rounding.
  if (k >= 0) {
    const double scale = std::pow(10.0, k);
    v = std::floor(v * scale + 0.5) / scale;
  }
  value = v;
  return v;
}

// The numbers are written in inches and converted afterwards for metric, so a new length has to be
// added to kConverted as well. Percentages, counts and mode values stay out of that list and are
// the same in both systems.
HoleWizardPrefs DefaultHoleWizardPrefs(bool metric) {
  HoleWizardPrefs p{};
  p.version = kHoleWizardPrefsVersion;
  p.chamferClearance = 0.05;
  p.maxDrillWithoutPilot = 1.0;
  p.pilotPercent = 90;
  p.chamferDwellRevs = 2;
  p.smallHoleLimit = 0.375;
  p.spotDrillDiameter = 0.25;
  p.spotDepth = 0.05;
  p.tapValue = 90;
  p.spotFaceLimit = 0.25;
  p.counterboreDwellRevs = 2;
  p.reamPreDrillPercent = 10;
  p.reamStockLeast = 0.001;
  p.reamStockMost = 0.01;
  p.boreClassLimit = 2.0;
  p.chamferMillClearance = 0.05;
  p.countersinkOversize = 0.1;
  p.boreThruClearance = 0.25;
  p.backBoreClearance = 0.25;
  p.borePreDrillPercent = 10;
  const double small[5] = {0.05, 0.025, 0.05, 0.01, 0.025};
  const double large[5] = {0.1, 0.05, 0.1, 0.02, 0.05};
  for (int i = 0; i < 5; ++i) {
    p.smallBoreAllowances[i] = small[i];
    p.largeBoreAllowances[i] = large[i];
  }
  p.fineBoreShiftSmall = 0.005;
  p.fineBoreShiftLarge = 0.015;
  p.circleMillValue = 0.05;
  p.maxMillDiameter = 1.0;
  p.roughMillPercent = 50;
  p.roughMillToolPercent = 25;
  p.finishSplitLimit = 0.01;
  p.finishMillPercentA = 10;
  p.finishMillPercentC = 5;
  p.finishMillPercentB = 25;
  p.finishMillDiffers = 0;
  p.millingMode = 1;
  p.peckPercent = 100;
  p.peckAmount = 0.05;
  p.peckKind = 0;
  p.chipBreakPercent = 10;
  p.peckRatio = 200;
  p.angleTableAccess = AngleTableAccess;
  if (metric) {
    uint8_t* base = reinterpret_cast<uint8_t*>(&p);
    // Works by byte offset on the packed record. A drill limit of 1.0 becomes 25.4 and then 25.
    for (size_t at : kConverted) {
      double v;
      std::memcpy(&v, base + at, 8);
      RoundMetricDefault(v);
      std::memcpy(base + at, &v, 8);
    }
  }
  return p;
}

void GetHoleWizardPrefs(HoleWizardPrefs* out) {
  if (!out) return;
  // The open part's units choose which set of defaults the read starts from.
  HoleWizardPrefs p = DefaultHoleWizardPrefs(!PartUnitsInches());
  if (refnums.prefsRefNum < 1) {
    // The accessor's own alert says the file is missing; the defaults answer.
    (void)GetPrefsRes(PartUnitsInches() ? kEngV : kMetV, kHoleWizardPrefsWindow);
  } else {
    uint8_t bytes[kHoleWizardPrefsSize];
    // The buffer holds the defaults before Load runs, so whatever Load leaves alone decodes back
    // to its default.
    EncodeHoleWizardPrefs(p, bytes);
    PrefsRecord().Load(bytes, sizeof bytes);
    DecodeHoleWizardPrefs(bytes, sizeof bytes, &p);
  }
  // The pointer means something only in the running program, so it is set here rather than read
  // from the stored bytes.
  p.angleTableAccess = AngleTableAccess;
  *out = p;
}

void SaveHoleWizardPrefs(const HoleWizardPrefs& prefs) {
  uint8_t bytes[kHoleWizardPrefsSize];
  EncodeHoleWizardPrefs(prefs, bytes);
  const DlogDefaults record = PrefsRecord();
  // A record that doesn't exist yet goes through Load with the new values as its starting bytes;
  // Save is used only for one already there.
  if (!record.Exists()) {
    record.Load(bytes, sizeof bytes);
    return;
  }
  record.Save(bytes, sizeof bytes);
}

namespace HolePrefs {
namespace {
// Reads the whole record again on every call, so the accessors below see a saved change at once. A
// loop should keep the value in a local, especially as a missing file can raise an alert on each
// read.
HoleWizardPrefs Now() {
  HoleWizardPrefs p;
  GetHoleWizardPrefs(&p);
  return p;
}
}  // namespace
double ChamferClearance() { return Now().chamferClearance; }
double MaxDrillWithoutPilot() { return Now().maxDrillWithoutPilot; }
double PilotPercent() { return Now().pilotPercent; }
int32_t ChamferDwellRevs() { return Now().chamferDwellRevs; }
double SmallHoleLimit() { return Now().smallHoleLimit; }
double SpotDrillDiameter() { return Now().spotDrillDiameter; }
double SpotDepth() { return Now().spotDepth; }
double TapValue() { return Now().tapValue; }
double SpotFaceLimit() { return Now().spotFaceLimit; }
int32_t CounterboreDwellRevs() { return Now().counterboreDwellRevs; }
double ReamPreDrillPercent() { return Now().reamPreDrillPercent; }
double ReamStockLeast() { return Now().reamStockLeast; }
double ReamStockMost() { return Now().reamStockMost; }
double BoreClassLimit() { return Now().boreClassLimit; }
double ChamferMillClearance() { return Now().chamferMillClearance; }
double CountersinkOversize() { return Now().countersinkOversize; }
double BoreThruClearance() { return Now().boreThruClearance; }
double BackBoreClearance() { return Now().backBoreClearance; }
double BorePreDrillPercent() { return Now().borePreDrillPercent; }
// An index outside 0 to 4 gives 0 without reading the record.
double SmallBoreAllowance(int32_t i) { return i >= 0 && i < 5 ? Now().smallBoreAllowances[i] : 0; }
double LargeBoreAllowance(int32_t i) { return i >= 0 && i < 5 ? Now().largeBoreAllowances[i] : 0; }
double FineBoreShiftSmall() { return Now().fineBoreShiftSmall; }
double FineBoreShiftLarge() { return Now().fineBoreShiftLarge; }
double CircleMillValue() { return Now().circleMillValue; }
double MaxMillDiameter() { return Now().maxMillDiameter; }
double RoughMillPercent() { return Now().roughMillPercent; }
double RoughMillToolPercent() { return Now().roughMillToolPercent; }
double FinishSplitLimit() { return Now().finishSplitLimit; }
double FinishMillPercentA() { return Now().finishMillPercentA; }
double FinishMillPercentC() { return Now().finishMillPercentC; }
double FinishMillPercentB() { return Now().finishMillPercentB; }
int32_t FinishMillDiffers() { return Now().finishMillDiffers; }
int32_t MillingMode() { return Now().millingMode; }
double PeckPercent() { return Now().peckPercent; }
double PeckAmount() { return Now().peckAmount; }
int32_t PeckKind() { return Now().peckKind; }
double ChipBreakPercent() { return Now().chipBreakPercent; }
double PeckRatio() { return Now().peckRatio; }
}  // namespace HolePrefs

// Counts what is in memory, so it is 0 until LoadAngleTables has run.
int32_t ChamferAngleTableCount() { return int32_t(gChamferAngles.values.size()); }
int32_t TipAngleTableCount() { return int32_t(gTipAngles.values.size()); }
// Out of range gives 0, which can't be told from a stored 0; check the count first.
double ChamferAngleTableEntry(int32_t i) {
  return i >= 0 && i < ChamferAngleTableCount() ? gChamferAngles.values[size_t(i)] : 0;
}
double TipAngleTableEntry(int32_t i) { return i >= 0 && i < TipAngleTableCount() ? gTipAngles.values[size_t(i)] : 0; }

// Replaces both tables in memory, so edits not yet saved are lost. A missing resource is first
// created with 45 for the chamfer, or 118 and 180 for the tip. Without a preferences file both
// tables end up empty.
void LoadAngleTables() {
  Handle chamfer = AngleResource(kChma, "Chamfer Angles", {45.0}, true);
  Handle tip = AngleResource(kTipa, "Tip Angles", {118.0, 180.0}, false);
  ReadTable(chamfer, gChamferAngles);
  ReadTable(tip, gTipAngles);
}

void SaveAngleTables() {
  WriteTable(kChma, gChamferAngles);
  WriteTable(kTipa, gTipAngles);
}

// One entry point for the preferences dialog: table 0 is the chamfer, 1 the tip, and the operation
// picks count, read, add, remove, clear, or set and get the selection. Only a read outside the
// table returns -1; an unknown table or operation returns 0, the same as success.
int32_t AngleTableAccess(int32_t table, int32_t operation, double* value, int32_t index) {
  AngleTable* t = TableOf(table);
  if (!t) return 0;
  switch (operation) {
    case 0: return int32_t(t->values.size());
    case 1:
      if (index < 0 || size_t(index) >= t->values.size()) return -1;
      if (value) *value = t->values[size_t(index)];
      return 0;
    case 2:
      if (value) {
        bool present = false;
        // Duplicates are found by exact comparison. Adding 118 to 118 and 180 changes nothing,
        // while adding 90 puts it last; the table itself isn't sorted.
        for (double v : t->values) present = present || v == *value;
        if (!present) t->values.push_back(*value);
      }
      return 0;
    case 3:
      if (value) {
        for (auto it = t->values.begin(); it != t->values.end(); ++it) {
          if (*it == *value) {
            t->values.erase(it);
            // Erasing invalidates the iterator, so the loop must stop here. One entry is enough
            // because adding refuses duplicates.
            break;
          }
        }
      }
      return 0;
    case 4:
      t->values.clear();
      t->values.shrink_to_fit();
      return 0;
    case 5: t->selected = index; return 0;
    case 6: return t->selected;
    default: return 0;
  }
}

bool PrefsFileOpenCk() {
  if (refnums.prefsRefNum != -1) return true;
  OK_Alert(GetWizardString1(11, nullptr));
  return false;
}

void EditHoleWizardPrefs() {
  if (!PrefsFileOpenCk()) return;
  HoleWizardPrefs record;
  GetHoleWizardPrefs(&record);
  // The earlier value is restored afterwards, not simply cleared, so a call made from inside
  // another dialog leaves that dialog's state intact.
  const bool wasInDialog = bInWinDialog;
  bInWinDialog = true;
  // Loaded just before the dialog so that it edits the stored angles and the save below has
  // resources to write to.
  LoadAngleTables();
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  // The dialog edits the record in place and the tables through its access function.
  if (hooks.callBoreInfo) hooks.callBoreInfo(&record);
  // The hook's outcome isn't consulted: tables and record are written back whatever happened in
  // the dialog.
  SaveAngleTables();
  bInWinDialog = wasInDialog;
  SaveHoleWizardPrefs(record);
  // The page is told only after both saves, so a refresh that reads the preferences gets the new
  // values.
  if (hooks.notifyHolePage) hooks.notifyHolePage(1);
  if (hooks.requestHolePageRefresh) hooks.requestHolePageRefresh(0);
  if (hooks.refreshHolePage) hooks.refreshHolePage();
}

namespace {

// The stored record of one unit system replaced by `bytes` under the same type and id.
void ReplacePrefsRecord(ResType type, const uint8_t* bytes, size_t size) {
  // The old record goes first; otherwise two resources would share one type and id.
  DeleteResFromFile(refnums.prefsRefNum, type, kHoleWizardPrefsWindow, false);
  Handle h = NewHandle(Size(size));
  if (!h) return;
  std::memcpy(*h, bytes, size);
  AddPrefsResCk(h, type, kHoleWizardPrefsWindow, type == kEngV ? "Defaults.Eng" : "Defaults.Met");
}

// The stored bytes of one unit system's record; false when it has none.
bool StoredPrefs(ResType type, std::vector<uint8_t>* out) {
  Handle h = nullptr;
  if (GetResFromFile(refnums.prefsRefNum, type, kHoleWizardPrefsWindow, true, &h) != noErr || !h || !*h) return false;
  // Copied out of the handle because the upgrade deletes the resource before it writes the
  // replacement.
  out->assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + GetHandleSize(h));
  return true;
}

// The smallest byte count accepted for a version. Numbers other than 1 and 2 get the current size,
// so the caller sorts out later and invalid versions itself.
size_t SizeOfVersion(int16_t v) {
  return v == 1 ? kHoleWizardPrefsV1Size : v == 2 ? kHoleWizardPrefsV2Size : kHoleWizardPrefsSize;
}

}  // namespace

void UpgradeHoleWizardPrefs() {
  if (refnums.prefsRefNum < 1) return;
  // Both unit systems are upgraded in one pass, whatever units the open part has.
  for (const ResType type : {kEngV, kMetV}) {
    std::vector<uint8_t> bytes;
    if (!StoredPrefs(type, &bytes)) continue;
    // The version sits in the first two bytes; a record too short to hold it counts as version 0
    // and is treated as damaged below.
    const int16_t v = bytes.size() >= 2 ? GetLE16(bytes.data()) : int16_t(0);
    const bool later = v > kHoleWizardPrefsVersion;
    // A later version is excluded first, because its size can't be judged here. A record longer
    // than its version needs is accepted.
    const bool damaged = !later && (v < 1 || bytes.size() < SizeOfVersion(v));
    if (later || damaged) {
      // The defaults apply from the next read on.
      KvLogInfo("hole wizard preferences: the stored %s record (version %d, %zu bytes) is %s; it is removed",
                type == kEngV ? "inch" : "metric", int(v), bytes.size(), later ? "of a later version" : "damaged");
      DeleteResFromFile(refnums.prefsRefNum, type, kHoleWizardPrefsWindow, false);
      continue;
    }
    if (v == kHoleWizardPrefsVersion) continue;
    std::vector<uint8_t> record = bytes;
    if (v == 1) {
      std::vector<uint8_t> two(kHoleWizardPrefsV2Size, 0);
      PutLE16(two.data(), 2);
      // Version 2 inserts two doubles at offset 222. The 220 bytes from offset 2 to 221 stay in
      // place, and the 108 bytes that followed move up by 16, from 222 to 238, ending at 346.
      std::memcpy(two.data() + 2, record.data() + 2, 220);
      double small = 0.005, large = 0.015;
      // The inserted defaults are in inches, so a metric record gets them converted: 0.005 becomes
      // 0.127 and then 0.1, 0.015 becomes 0.381 and then 0.4.
      if (type == kMetV) {
        RoundMetricDefault(small);
        RoundMetricDefault(large);
      }
      PutLEDouble(two.data() + 222, small);
      PutLEDouble(two.data() + 230, large);
      std::memcpy(two.data() + 238, record.data() + 222, 108);
      record = two;
    }
    std::vector<uint8_t> three(kHoleWizardPrefsSize, 0);
    PutLE16(three.data(), kHoleWizardPrefsVersion);
    // Fields keep their offsets from version 2 on, so bytes 2 to 345 are copied unchanged under
    // the new version number. That range ends where the last entry of kFields ends; anything past
    // it stays zero.
    std::memcpy(three.data() + 2, record.data() + 2, 344);
    ReplacePrefsRecord(type, three.data(), three.size());
  }
}
