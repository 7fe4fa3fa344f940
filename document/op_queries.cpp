/*
 * Turns operation records into answers about tolerances, feeds, cuts and allowances. A record is
 * read at fixed byte offsets, so the queries first settle machine type and kind and only then
 * choose the offset. Part-wide values come in through GetPartMachiningDefaults, which uses an
 * installed query when there is one. The functions that take an operation number check its status,
 * fetch a copy of its record and pass that copy to the record queries. Two function pointers, for
 * the defaults and for the error check, are the state kept here, and both have a fallback while
 * null.
 */
#include "document/op_queries.h"
#include "document/part_io.h"

#include "document/custom_fields.h"
#include "document/op_info_setters.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/op_access.h"
#include "geometry/coord_systems.h"
#include "services/alerts.h"

#include <cmath>

namespace {

// Tested at each call of GetPartMachiningDefaults, so setting it back to null returns the queries
// to the fallback values.
PartMachiningDefaults (*gDefaultsQuery)() = nullptr;

bool IsLathe(const trOpInfo& info) { return info.machineType() == 1; }
bool IsMill(const trOpInfo& info) { return info.machineType() == 0; }

// Lathe records and mill records that carry no tolerance of their own.
bool FixedTolerance(const trOpInfo& info, double* out) {
  // Among mill records this takes kinds 0 and 3. The two constants are the same length, since
  // 0.005 inch x 25.4 = 0.127 mm.
  if (IsLathe(info) || (IsMill(info) && !IsContourPocketInfo(info) && !IsSurfaceInfo(info))) {
    *out = GetPartMachiningDefaults().inch ? 0.005 : 0.127;
    return true;
  }
  // Contour, pocket and surface records and machine type 2 end here with out untouched, so a
  // caller may read it only after a true result.
  return false;
}

// Offsets count bytes and need no alignment: the lathe block has a flag at 587 and its double at
// 588. The reader must match the stored type, because nothing here checks it.
double D(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<double>{offset}); }
int32_t I(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<int32_t>{offset}); }
uint8_t B(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<uint8_t>{offset}); }

// Mill allowance block places of kinds 1 to 4 (drill records keep theirs elsewhere).
constexpr int32_t kMillBlock = 3592, kMillAltBlock = 3664;
// Both machine types keep the alternate block 72 bytes after the primary one (587 + 72 = 659, 3592
// + 72 = 3664), and the same inner offsets are used in all four blocks.
constexpr int32_t kLatheBlock = 587, kLatheAltBlock = 659;

// The record's byte counts only while the part-wide option is on. When both are set, the alternate
// allowance is read from the primary fields and the record's own alternate fields are ignored.
bool UseAltIsPrimary(const trOpInfo& info) {
  const bool option = GetPartMachiningDefaults().altAllowanceOption;
  return option && B(info, IsLathe(info) ? 558 : 3563) != 0;
}

// Gives the block an alternate reader must use. A mill record gives 3592 when the alternate
// follows the primary and 3664 otherwise.
int32_t SelectedAltBlock(const trOpInfo& info) {
  const bool primary = UseAltIsPrimary(info);
  if (IsLathe(info)) return primary ? kLatheBlock : kLatheAltBlock;
  return primary ? kMillBlock : kMillAltBlock;
}

}  // namespace

PartMachiningDefaults GetPartMachiningDefaults() {
  PartMachiningDefaults d;
  if (gDefaultsQuery) {
    d = gDefaultsQuery();
    // The plug-in switch turns the alternate-allowance option on whatever the part says.
    d.altAllowanceOption = d.altAllowanceOption || GetCheckSameAsEntry();
    return d;
  }
  // Without a query all three tolerances get the same preference value, so a record's choice
  // between the first and second default makes no difference. kindParamA keeps its initial 0.0.
  d.altAllowanceOption = GetCheckSameAsEntry();
  d.autoClearanceOption = rPart.info.latheClearanceFlag != 0;
  d.inch = PartUnitsInches();
  d.tolerance1 = d.tolerance2 = d.tolerance3 = GetPartMachiningTol();
  return d;
}

void SetPartMachiningDefaultsQuery(PartMachiningDefaults (*query)()) { gDefaultsQuery = query; }

double GetPartMachiningTol() {
  PartMachiningPref pref;
  LoadPartMachiningPref(pref);
  return pref.tolerance;
}

double OpDefaultSpacing(int16_t op, int32_t elementType) {
  // The status test comes before the fetch, so an operation not in use drops through to the part
  // tolerance, as does a stored spline tolerance of zero or less.
  if (elementType == 16 && op > 0 && GetOpStatus(op) != 0) {
    trOpInfo info{};
    if (GetOpInfo(&info, op) && info.machineType() == 0 && info.kind() == 4) {
      const double tol = info.get(OpInfoSurface::kSplineTolerance);
      if (tol > 0) return tol;
    }
  }
  return GetPartMachiningTol();
}

bool IsContourPocketInfo(const trOpInfo& info) {
  return IsMill(info) && (info.kind() == 1 || info.kind() == 2);
}
bool IsSurfaceInfo(const trOpInfo& info) { return IsMill(info) && info.kind() == 4; }
bool IsDrillInfo(const trOpInfo& info) { return IsMill(info) && info.kind() == 0; }

std::string GetStdOpTypeName(const trOpInfo& info) {
  // The position in each table is the record's kind, so the order of the names is fixed. Both
  // tables need five entries, because a single range check serves the two.
  static const char* const kMill[] = {"std.milldrill", "std.millcontour", "std.millpocket",
                                      "std.millthreadmill", "std.millsurface"};
  static const char* const kLathe[] = {"std.lathecontour", "std.latherough", "std.lathethread",
                                       "std.lathedrill", "std.latheutility"};
  const int32_t k = info.kind();
  if (k < 0 || k > 4) return {};
  if (info.machineType() == 0) return kMill[k];
  if (info.machineType() == 1) return kLathe[k];
  return {};
}

std::string GetOpTypeName(const trOpInfo& info) {
  // Tested before the custom name is read, so a record of machine type 2 gives an empty name even
  // if it carries a custom one.
  if (info.machineType() == 2) return {};
  std::string name = info.customName();
  return name.empty() ? GetStdOpTypeName(info) : name;
}

bool IsLUtilityInfo(const trOpInfo& info) { return IsLathe(info) && info.kind() == 4; }
bool IsSpecialDrillCycle(int32_t cycle) { return OpInfoDrill::IsSpecialCycle(cycle); }
bool IsInfoSpecialDrill(const trOpInfo& info) {
  return IsDrillInfo(info) && IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle));
}
bool IsOpInfoDrillSpecial(const trOpInfo& info) {
  // The second test reads a field common to the records without asking for the kind, so a record
  // that is no drill also answers true when that field is set.
  return IsInfoSpecialDrill(info) || info.get(OpInfoCommon::kSpecialDrill) != 0;
}
bool IsAutoClearanceInfo(const trOpInfo& info) {
  return IsLathe(info) && info.get(OpInfoLathe::kAutoClearance) != 0;
}
bool InfoUsesAutoClearance(const trOpInfo& info) {
  // Stricter than IsAutoClearanceInfo: the part-wide switch must be on as well, and lathe kind 4
  // is left out whatever its own byte says.
  return GetPartMachiningDefaults().autoClearanceOption && IsLathe(info) && info.kind() != 4 &&
         info.get(OpInfoLathe::kAutoClearance) != 0;
}
double PartClearanceDistance() { return rPart.info.latheClearance; }
bool HasOwnClearanceMoves(const trOpInfo& info) {
  return info.get(OpInfoLathe::kOwnClearanceMoves) != 0;
}
bool OpUsesAutoClearance(int16_t op) {
  if (GetOpStatus(op) != 2) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  return InfoUsesAutoClearance(info);
}

bool trOpInfo::UsesSpecialCS(int16_t cs) const {
  // The record's own byte is looked at first, at an offset that depends on the record. Only mill
  // records have it read, since the machine type test stops the others.
  if (machineType() != 0 || bytes[OpInfoMill::RotaryBlockOffset(*this)] == 0) return false;
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (!hooks.offersRotaryPositioning || !hooks.offersRotaryPositioning()) return false;
  const StepperServices& steps = GetStepperServices();
  // An unset service counts as a no. The pointer is tested before the call, so the answer is false
  // until the stepper services are installed.
  return MachineHasRotaryAxis() && steps.IsWPAxisInCSPlane && steps.IsWPAxisInCSPlane(cs);
}

bool trOpInfo::IsMultiChain() const { return IsContourPocketInfo(*this) && B(*this, 3523) != 0; }

double GetOpInfoTolerance(const trOpInfo& info) {
  double fixed;
  // Records with a fixed tolerance leave before the part defaults are fetched for the selection
  // below.
  if (FixedTolerance(info, &fixed)) return fixed;
  const PartMachiningDefaults d = GetPartMachiningDefaults();
  if (IsContourPocketInfo(info)) {
    // A set byte means the record carries its own tolerance. Otherwise the selector picks a
    // default: 0 gives tolerance1, any other value tolerance2. Surface records follow the same
    // pattern at other offsets.
    if (B(info, 3524)) return D(info, 3472);
    return I(info, 3525) == 0 ? d.tolerance1 : d.tolerance2;
  }
  if (IsSurfaceInfo(info)) {
    if (B(info, 3175)) return D(info, 3268);
    return I(info, 3171) == 0 ? d.tolerance1 : d.tolerance2;
  }
  return 0.0;  // machine type 2
}

namespace {
// A tolerance that contour/pocket and surface records keep when they have their own, else the
// part-wide default.
double OwnOrDefault(const trOpInfo& info, int32_t contourAt, int32_t surfaceAt, double deflt) {
  // The fixed value wins over both the record and the default, so GetTol2 and GetTol3 give a lathe
  // record in an inch part 0.005 whatever deflt is.
  double fixed;
  if (FixedTolerance(info, &fixed)) return fixed;
  if (IsContourPocketInfo(info)) return B(info, 3524) ? D(info, contourAt) : deflt;
  if (IsSurfaceInfo(info)) return B(info, 3175) ? D(info, surfaceAt) : deflt;
  return 0.0;
}
}  // namespace

double trOpInfo::GetTol2() const {
  return OwnOrDefault(*this, 3480, 3276, GetPartMachiningDefaults().tolerance2);
}

double trOpInfo::GetTol3() const {
  return OwnOrDefault(*this, 3488, 3284, GetPartMachiningDefaults().tolerance3);
}

// Unlike the second and third tolerances, this one has no own-value flag and no part default:
// contour, pocket and surface records give the stored number as it is, even when it is 0.
double trOpInfo::GetTol4() const {
  double fixed;
  if (FixedTolerance(*this, &fixed)) return fixed;
  if (IsContourPocketInfo(*this)) return D(*this, 3496);
  if (IsSurfaceInfo(*this)) return D(*this, 3292);
  return 0.0;
}

// Uses the same own-value bytes as the tolerances, 3524 and 3175, so one flag switches a record's
// tolerances and this value together.
double trOpInfo::GetKindParamA() const {
  if (IsContourPocketInfo(*this))
    return B(*this, 3524) ? D(*this, 3452) : GetPartMachiningDefaults().kindParamA;
  if (IsSurfaceInfo(*this))
    return B(*this, 3175) ? D(*this, 453) : GetPartMachiningDefaults().kindParamA;
  return 0.0;
}

double trOpInfo::GetKindParamB() const {
  if (IsContourPocketInfo(*this)) return D(*this, 3460);
  if (IsSurfaceInfo(*this)) return D(*this, 3260);
  return 0.0;
}

// The result tells a stored 0.0 from a record without the field. out may be null, and when given
// it is written in both cases, with 0.0 for a record that lacks the value.
bool trOpInfo::GetKindParamC(double* out) const {
  double v = 0.0;
  bool found = false;
  if (IsContourPocketInfo(*this)) {
    v = D(*this, 3547);
    found = true;
  } else if (IsSurfaceInfo(*this)) {
    v = D(*this, 3328);
    found = true;
  }
  if (out) *out = v;
  return found;
}

double trOpInfo::GetKindParamD() const {
  if (IsContourPocketInfo(*this)) return D(*this, 3177);
  if (IsInfoSpecialDrill(*this)) return D(*this, 3205);
  return 0.0;
}

double trOpInfo::GetFeed(int32_t tool) const {
  if (IsLathe(*this)) {
    switch (kind()) {
      case 0:
      case 1:
        return D(*this, 512);
      case 2:
        // The feed per turn of a thread with several starts is starts x the stored value: 2 starts
        // with 0.05 stored give 0.1.
        return double(get(OpInfoLathe::kThreadStarts)) * D(*this, 495);
      case 3: {
        const int32_t cycle = get(OpInfoLathe::kDrillCycle);
        // Drill cycles 2 and 3 take the feed from the tool's thread, not from the record. In an
        // inch part a pitch of 20 gives 1 / 20 = 0.05; otherwise the pitch is used as it is.
        if (cycle == 2 || cycle == 3) {
          const double pitch = GetMTlThreadPitch(tool);
          if (!GetPartMachiningDefaults().inch) return pitch;
          return pitch != 0.0 ? 1.0 / pitch : 0.0;  // threads per inch to a feed per turn
        }
        return D(*this, 481);
      }
      // Lathe kind 4 ends here with 0.0. GetOpFeedRate therefore handles utility operations before
      // it calls this method.
      default:
        return 0.0;
    }
  }
  // A drill with a special cycle has its feed at a place of its own; a plain drill uses 3129,
  // which GetEntryFeed reads for both.
  if (IsDrillInfo(*this)) return IsInfoSpecialDrill(*this) ? D(*this, 3167) : D(*this, 3129);
  if (IsMill(*this) && kind() == 3) return D(*this, 3162);
  if (IsSurfaceInfo(*this)) return D(*this, 437);
  // Reached by mill kinds 1 and 2, and also by records of machine type 2, which no earlier test
  // catches.
  return D(*this, 3169);
}

double trOpInfo::GetEntryFeed(int32_t tool) const {
  // Lathe kinds 0 and 1 have an entry feed of their own. The other lathe kinds use the cutting
  // feed, so tool matters only for the thread-based drill cycles.
  if (IsLathe(*this)) return kind() <= 1 && kind() >= 0 ? D(*this, 504) : GetFeed(tool);
  if (IsDrillInfo(*this)) return D(*this, 3129);
  if (IsMill(*this) && kind() == 3) return D(*this, 3162);
  if (IsSurfaceInfo(*this)) return D(*this, 429);
  return D(*this, 3161);
}

int32_t trOpInfo::GetNumCuts(bool* fromRecord) const {
  // Cleared before the first return, so a caller can tell a count of 1 that was stored from the 1
  // given to records without a count.
  if (fromRecord) *fromRecord = false;
  if (!IsMill(*this)) return 1;
  bool stored = false;
  if (kind() == 1)
    stored = I(*this, 3238) == 0 && B(*this, 3392) != 0;
  else if (kind() == 2)
    stored = (I(*this, 3238) == 0 || I(*this, 3213) == 2) && B(*this, 3392) != 0;
  // Both cut kinds need the byte at 3392. Kind 1 also needs 0 at 3238, while kind 2 accepts either
  // that or a 2 at 3213.
  if (stored) {
    if (fromRecord) *fromRecord = true;
    return get(OpInfoCut::kDepthCuts);
  }
  if (IsInfoSpecialDrill(*this)) {
    if (fromRecord) *fromRecord = true;
    return get(OpInfoDrill::kBoreZLevels);
  }
  return 1;
}

bool IsOpInfoRapidIn(const trOpInfo& info) {
  if (!IsMill(info)) return false;
  // A drill counts as rapid in unless three things hold together: a special cycle, a retract plane
  // field of 0 and a zero byte at 3364. A plain drill is therefore true without its bytes being
  // read.
  if (IsDrillInfo(info))
    return !(IsInfoSpecialDrill(info) && info.get(OpInfoDrill::kRetractPlane) == 0 &&
             B(info, 3364) == 0);
  if (IsContourPocketInfo(info)) return B(info, 3207) != 0;
  if (info.kind() == 3) return B(info, 3170) != 0;
  if (IsSurfaceInfo(info)) return B(info, 421) != 0;
  return false;
}

double GetOpInfoStockTol(const trOpInfo& info) { return info.GetTol2(); }
double GetOpInfoFixtureTol(const trOpInfo& info) { return info.GetTol3(); }
double GetOpInfoCheckTol(const trOpInfo& info) { return info.GetTol4(); }
double GetOpInfoCheckStock(const trOpInfo& info) { return info.GetKindParamB(); }

namespace {
bool IsSurfaceKind0(const trOpInfo& info) { return IsSurfaceInfo(info) && I(info, 425) == 0; }
}  // namespace

bool IsSurfacePatternMode(const trOpInfo& info) {
  return IsSurfaceKind0(info) && I(info, 3336) == 2 && I(info, 3344) == 1;
}

int32_t GetOpOutputMode(const trOpInfo& info, int32_t tool) {
  if (!IsSurfaceKind0(info)) return 0;
  // The tool number is tested first, so the type and radius lookups are not made for numbers below
  // 1. Type 99 is treated as no tool.
  const bool none = tool < 1 || GetToolType(tool) == 99;
  // A radius of 0.25 with a corner radius of 0.25 counts as a ball; the same radius with a corner
  // of 0.03 does not, and the result is 0.
  const bool ball = !none && std::fabs(GetMTlRad(tool) - GetMTlCornerRad(tool)) <= xAccuracy;
  return none || ball ? I(info, 3300) : 0;
}

int32_t trOpInfo::GetStockMode() const {
  if (IsLathe(*this)) return I(*this, 550);
  // The drill's stored number is reduced to two modes, 1 for a stored 1 and 0 for anything else,
  // so a drill never reports the per-block mode 2.
  if (IsDrillInfo(*this)) return I(*this, 3374) == 1 ? 1 : 0;
  if (IsMill(*this)) return I(*this, 3555);
  return 0;
}

int32_t trOpInfo::GetAltStockMode() const {
  if (IsDrillInfo(*this)) {
    const int32_t alt = I(*this, 3403);
    // A stored 3 follows the primary mode, 1 stays 1 and any other number becomes 0. With 3 stored
    // and a primary mode of 1, the result is 1.
    return alt == 1 ? 1 : alt == 3 ? GetStockMode() : 0;
  }
  if (IsLathe(*this)) return UseAltIsPrimary(*this) ? I(*this, 550) : I(*this, 554);
  if (IsMill(*this)) return UseAltIsPrimary(*this) ? I(*this, 3555) : I(*this, 3559);
  return 0;
}

int32_t trOpInfo::GetStockSubMode() const {
  if (IsLathe(*this)) return I(*this, 583);
  // A fixed 2 matches neither 0 nor 1, the two sub-modes that read allowance blocks, so block
  // reading stays closed to drills here too.
  if (IsDrillInfo(*this)) return 2;
  if (IsMill(*this)) return I(*this, 3588);
  return 0;
}

int32_t trOpInfo::GetAltStockSubMode() const {
  if (IsLathe(*this)) return UseAltIsPrimary(*this) ? I(*this, 583) : I(*this, 655);
  if (IsDrillInfo(*this)) return 2;
  if (IsMill(*this)) return UseAltIsPrimary(*this) ? I(*this, 3588) : I(*this, 3660);
  return 0;
}

// Mode 0 and mode 1 each read one fixed place. Mode 2 reads the block, where the flag byte comes
// first and the value one byte later, for a mill record 3592 and 3593. With the flag clear or
// another sub-mode, the answer is 0.0.
double trOpInfo::GetStockA() const {
  const int32_t mode = GetStockMode();
  const bool lathe = IsLathe(*this), drill = IsDrillInfo(*this);
  if (mode == 0) return D(*this, lathe ? 567 : drill ? 3378 : 3572);
  if (mode == 1) return D(*this, lathe ? 559 : drill ? 3394 : 3564);
  const int32_t sub = GetStockSubMode();
  if (mode == 2 && (sub == 0 || sub == 1)) {
    const int32_t block = lathe ? kLatheBlock : kMillBlock;
    if (B(*this, block)) return D(*this, block + 1);
  }
  return 0.0;
}

double trOpInfo::GetStockB() const {
  const int32_t mode = GetStockMode();
  const bool lathe = IsLathe(*this), drill = IsDrillInfo(*this);
  if (mode == 0) return D(*this, lathe ? 575 : drill ? 3386 : 3580);
  // Mode 1 has a single value, so it skips both tests and gives 0.0. In mode 2 only sub-mode 1 has
  // a second value.
  if (mode == 2 && GetStockSubMode() == 1) {
    const int32_t block = lathe ? kLatheBlock : kMillBlock;
    // The third value of the block acts as the switch for the second. For a mill record the double
    // at 3618 must be at least 5e-05 before the one at 3610 is given.
    if (D(*this, block + 26) >= kSmallLength) return D(*this, block + 18);
  }
  return 0.0;
}

// Drill records have no alternate pair of their own: the alternate mode (from +3403) picks
// between the drill's single value and its pair, the same fields GetStockA reads, so that an
// alternate allowance that "follows the primary" (3) reads the primary one; mode 0 of an
// alternate value of its own reads the drill's alternate place, 3415, as GetAltStockB does.
double trOpInfo::GetAltStockA() const {
  const int32_t mode = GetAltStockMode();
  if (IsDrillInfo(*this)) {
    const int32_t alt = I(*this, 3403);
    if (mode == 1) return D(*this, 3394);
    if (mode == 0) return alt == 3 ? D(*this, 3378) : D(*this, 3415);
    return 0.0;
  }
  const bool lathe = IsLathe(*this), primary = UseAltIsPrimary(*this);
  // Mode, offsets and block all hang on the same UseAltIsPrimary answer. A change to one must be
  // made to the others, or a mode from one set would pick a value from the other.
  if (mode == 1) return D(*this, lathe ? (primary ? 559 : 631) : (primary ? 3564 : 3636));
  if (mode == 0) return D(*this, lathe ? (primary ? 567 : 639) : (primary ? 3572 : 3644));
  const int32_t sub = GetAltStockSubMode();
  if (mode == 2 && (sub == 0 || sub == 1)) {
    const int32_t block = SelectedAltBlock(*this);
    if (B(*this, block)) return D(*this, block + 1);
  }
  return 0.0;
}

double trOpInfo::GetAltStockB() const {
  const int32_t mode = GetAltStockMode();
  if (IsDrillInfo(*this)) {
    // In mode 0 a drill whose alternate is its own reads 3415 here as in GetAltStockA, so both
    // values come out equal. Mode 1 gives 0.0.
    if (mode == 0) return I(*this, 3403) == 3 ? D(*this, 3386) : D(*this, 3415);
    return 0.0;
  }
  const bool lathe = IsLathe(*this), primary = UseAltIsPrimary(*this);
  if (mode == 0) return D(*this, lathe ? (primary ? 575 : 647) : (primary ? 3580 : 3652));
  if (mode == 2 && GetAltStockSubMode() == 1) {
    const int32_t block = SelectedAltBlock(*this);
    if (D(*this, block + 26) >= kSmallLength) return D(*this, block + 18);
  }
  return 0.0;
}

bool trOpInfo::HasStock() const {
  const int32_t mode = GetStockMode();
  const bool lathe = IsLathe(*this);
  // A value has to exceed 5e-05, so zero, rounding residue and negative allowances all count as no
  // stock.
  if (mode == 0) return D(*this, lathe ? 567 : 3572) > kSmallLength;
  if (mode == 1) return D(*this, lathe ? 559 : 3564) > kSmallLength;
  const int32_t sub = GetStockSubMode();
  if (mode == 2 && (sub == 0 || sub == 1)) {
    const int32_t block = lathe ? kLatheBlock : kMillBlock;
    return B(*this, block) && D(*this, block + 1) > kSmallLength;
  }
  return false;
}

bool trOpInfo::HasAltStock() const {
  // When the alternate follows the primary, the whole question goes to HasStock. Past this line
  // the record's own alternate fields can be read directly.
  if (UseAltIsPrimary(*this)) return HasStock();
  const bool lathe = IsLathe(*this);
  const int32_t mode = I(*this, lathe ? 554 : 3559);
  const int32_t sub = I(*this, lathe ? 655 : 3660);
  if (mode == 0) return D(*this, lathe ? 639 : 3644) > kSmallLength;
  if (mode == 1) return D(*this, lathe ? 631 : 3636) > kSmallLength;
  if (mode == 2 && (sub == 0 || sub == 1)) {
    const int32_t block = lathe ? kLatheAltBlock : kMillAltBlock;
    return B(*this, block) && D(*this, block + 1) > kSmallLength;
  }
  return false;
}

double ToolStepFromFraction(int32_t tool, double fraction) {
  // Only tool type 0 scales by the diameter; for other types the number is already the length.
  // With radius 0.25, a fraction of 0.4 gives 2 x 0.25 x 0.4 = 0.2.
  return GetToolType(tool) == 0 ? 2.0 * GetMTlRad(tool) * fraction : fraction;
}

double ToolStepFromValue(int32_t tool, double value) { return ToolStepFromFraction(tool, value); }

double ToolDiameterFraction(int32_t tool, double length) {
  // Undoes ToolStepFromFraction: 0.2 with radius 0.25 gives 0.2 / 0.5 = 0.4. A zero radius takes
  // the same path as a tool of another type, which avoids dividing by zero.
  const double r = GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0;
  return r > 0.0 ? length / (2.0 * r) : length;
}

namespace {
// Shared gate of the two step queries. The tool number is checked before any tool lookup is made.
bool StepApplies(int32_t tool, const trOpInfo& info) {
  return tool > 0 && GetToolStatus(tool) == 2 && IsContourPocketInfo(info) &&
         GetToolType(tool) == 0;
}
}  // namespace

double GetRadiusLessStep(int32_t tool, const trOpInfo& info) {
  if (!StepApplies(tool, info)) return -1.0;
  const double v = GetMTlRad(tool) - ToolStepFromFraction(tool, D(info, 3512));
  // Held at 0 so that a real result can't be mistaken for the -1 above. With radius 0.5, a
  // fraction of 0.25 gives 0.5 - 0.25 = 0.25, while 0.6 would give -0.1 and becomes 0.
  return v < 0.0 ? 0.0 : v;
}

double GetDiameterStep(int32_t tool, const trOpInfo& info) {
  if (!StepApplies(tool, info)) return 0.0;
  return ToolStepFromValue(tool, D(info, 3366));
}

// ---- Per-block allowance values ---------------------------------------------------------------------
// Offsets inside a block: flag +0, value +1; first flag +9, first +10, second +18, third +26;
// signed flag +34, signed value +35, side +43 (mill records only).

namespace {

// Carries the chosen block and sub-mode together, so First, Value and Signed work alike on primary
// and alternate allowances. Block 0 can stand for none because the real blocks start at 587 or
// later.
struct BlockView {
  int32_t block = 0;  // 0: not in per-block mode
  int32_t subMode = -1;
};

BlockView Primary(const trOpInfo& info) {
  BlockView v;
  // Drills and machine type 2 have no blocks, so they leave with block 0 and the readers below
  // answer with their neutral value.
  if (info.GetStockMode() != 2 || IsDrillInfo(info) || info.machineType() > 1) return v;
  v.block = info.machineType() == 1 ? kLatheBlock : kMillBlock;
  v.subMode = info.GetStockSubMode();
  return v;
}

BlockView Alternate(const trOpInfo& info) {
  BlockView v;
  if (info.GetAltStockMode() != 2 || IsDrillInfo(info) || info.machineType() > 1) return v;
  v.block = SelectedAltBlock(info);
  v.subMode = info.GetAltStockSubMode();
  return v;
}

double First(const trOpInfo& info, BlockView v) {
  // Needs its own flag at +9, apart from the block's flag at +0. Since 0.0 is also the answer when
  // nothing applies, a caller can't tell that from a stored zero.
  if (!v.block || (v.subMode != 0 && v.subMode != 1) || !B(info, v.block + 9)) return 0.0;
  return D(info, v.block + 10);
}

bool Value(const trOpInfo& info, BlockView v, int32_t subMode, int32_t at, bool min,
           double* out) {
  // Cleared before the tests, so a false result leaves 0.0 in out and not an old value. out may be
  // null when only the yes or no is wanted.
  if (out) *out = 0.0;
  if (!v.block || v.subMode != subMode) return false;
  const double value = D(info, v.block + at);
  // With min set, values under 5e-05 and negative ones count as absent. Without it, any stored
  // number is passed on, even 0.
  if (min && value < kSmallLength) return false;
  if (out) *out = value;
  return true;
}

bool Signed(const trOpInfo& info, BlockView v, double* value, bool* side) {
  if (value) *value = 0.0;
  if (side) *side = false;
  if (!v.block || info.machineType() != 0 || (v.subMode != 0 && v.subMode != 1)) return false;
  // The size is compared without its sign, so -0.01 is accepted and handed on as -0.01. Only
  // values closer to zero than 5e-05 are dropped.
  if (!B(info, v.block + 34) || std::fabs(D(info, v.block + 35)) < kSmallLength) return false;
  if (value) *value = D(info, v.block + 35);
  if (side) *side = B(info, v.block + 43) != 0;
  return true;
}

}  // namespace

double trOpInfo::GetStockBlockFirst() const { return First(*this, Primary(*this)); }
double trOpInfo::GetAltStockBlockFirst() const { return First(*this, Alternate(*this)); }
bool trOpInfo::GetStockBlockSecond(double* out) const {
  return Value(*this, Primary(*this), 0, 18, false, out);
}
bool trOpInfo::GetAltStockBlockSecond(double* out) const {
  return Value(*this, Alternate(*this), 0, 18, false, out);
}
bool trOpInfo::GetStockBlockThird(double* out) const {
  return Value(*this, Primary(*this), 1, 26, false, out);
}
bool trOpInfo::GetAltStockBlockThird(double* out) const {
  return Value(*this, Alternate(*this), 1, 26, false, out);
}
// Reads the same place as GetStockBlockThird, but in sub-mode 0 instead of 1 and with the minimum
// applied, so at most one of the two answers true for a record.
bool trOpInfo::GetStockBlockThirdMin(double* out) const {
  return Value(*this, Primary(*this), 0, 26, true, out);
}
bool trOpInfo::GetAltStockBlockThirdMin(double* out) const {
  return Value(*this, Alternate(*this), 0, 26, true, out);
}
bool trOpInfo::GetStockBlockSigned(double* value, bool* side) const {
  return Signed(*this, Primary(*this), value, side);
}
bool trOpInfo::GetAltStockBlockSigned(double* value, bool* side) const {
  return Signed(*this, Alternate(*this), value, side);
}

bool IsOpStdDrill(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  // Mill drills are settled by this call. The stored record below then only has to answer for the
  // others, where kind 3 is the lathe drill.
  if (IsOpStdMillDrill(op)) return true;
  // In place: normalising leaves a lathe record as stored, and this is asked at every step.
  const trOpInfo* info = StoredOpInfo(op);
  return info && info->machineType() != 0 && info->kind() == 3;
}

bool IsTapOp(int16_t op) {
  if (!IsOpStdDrill(op)) return false;
  const int32_t cycle = GetOp5AxisCycleType(op);
  return cycle == 2 || cycle == 3;
}

namespace {

// Asks for the stored status, where the quiet accessors ask GetOpStatus. True means the alert has
// been raised and the caller must return its neutral value.
bool MissingOp(int16_t op, const char* name) {
  if (GetOpStoredStatus(op) != 0) return false;
  std::string text = std::string(name) + ": Bad op status";
  OK_Alert(text.c_str());
  return true;
}

// A lathe utility operation's own 8-byte custom value.
bool CustomDouble(int16_t op, const char* field, double* out) {
  int32_t size = 0, offset = 0, flag = 0;
  // The size must be that of a double before the field is read into out. A missing field or one of
  // another size gives false.
  if (!GetOpCustomDataFieldSize(op, field, &size, &offset, &flag) || size != 8) return false;
  return GetOpCustomDataField(op, field, out);
}

}  // namespace

int32_t GetOpSpindleDir(int16_t op) {
  if (MissingOp(op, "GetOpSpindleDir")) return 0;
  trOpInfo info;
  GetOpInfo(&info, op);
  return InfoSpindleDir(info, GetOpTool(op), GetCSWorkpiece(GetOpCS(op)));
}

int32_t GetOpWorkpiece(int16_t op) {
  if (op <= 0) return 0;
  if (MissingOp(op, "GetOpWorkpiece")) return 0;
  return GetCSWorkpiece(GetOpCS(op));
}

uint8_t GetOpToolSide(int16_t op) {
  if (MissingOp(op, "GetOpToolSide")) return 2;
  trOpInfo info;
  return GetOpInfo(&info, op)->get(OpInfoCommon::kToolSide);
}

int16_t GetOpEffectiveCS(int16_t op) {
  if (GetOpStatus(op) == 0) return 0;
  const int16_t alt = GetOpAltCS(op);
  return alt != 0 ? alt : GetOpCS(op);
}

int32_t GetOpToolTG(int16_t op) {
  const int32_t tool = GetOpStatus(op) == 0 ? 0 : GetOpTool(op);
  return tool > 0 ? GetToolTG(tool) : 0;
}

double GetOpTapPitch(int16_t op) {
  const int32_t tool = GetOpStatus(op) == 0 ? 0 : GetOpTool(op);
  // Without a tool, or with one that is not type 0, the pitch is 0 before the kind is looked at.
  // Kinds 10 and 17 are the ones with a pitch here.
  if (tool <= 0 || GetToolType(tool) != 0) return 0;
  const int32_t kind = GetToolKind(tool);
  if (kind != 10 && kind != 17) return 0;
  const double x = GetMTlThreadPitch(tool);
  if (!GetPartMachiningDefaults().inch) return x;
  return x != 0 ? 1.0 / x : 0.0;
}

double GetOpFeedRate(int16_t op) {
  if (GetOpStatus(op) == 0) return 0;
  trOpInfo info;
  GetOpInfo(&info, op);
  // Utility operations come first because their feed is a custom field and GetFeed would give 0.
  // Taps come next, since their pitch replaces the record's feed.
  if (IsLUtilityInfo(info)) {
    double v = 0;
    return CustomDouble(op, "FeedRate", &v) ? v : 0.0;
  }
  if (IsTapOp(op)) return GetOpTapPitch(op);
  return info.GetFeed(GetOpTool(op));
}

double GetOpEntryFeedRate(int16_t op) {
  if (GetOpStatus(op) == 0) return 0;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (IsLUtilityInfo(info)) {
    double v = 0;
    // The cutting feed stands in when there is no usable entry feed; the second lookup runs only
    // after the first fails.
    if (CustomDouble(op, "EntryFeedRate", &v) || CustomDouble(op, "FeedRate", &v)) return v;
    return 0;
  }
  if (IsTapOp(op)) return GetOpTapPitch(op);
  return info.GetEntryFeed(GetOpTool(op));
}

bool InfoUsesCompensation(const trOpInfo& info) {
  // The flag alone is not enough: it may be set on a record whose kind does not allow
  // compensation.
  return info.get(OpInfoCommon::kCutterComp) != 0 && info.AllowsCutterComp();
}

bool OpUsesCompensation(int16_t op) {
  if (MissingOp(op, "GetOpCRCOffset")) return false;
  trOpInfo info;
  return InfoUsesCompensation(*GetOpInfo(&info, op));
}

bool IsLUtilityOp(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  trOpInfo info;
  return GetOpInfo(&info, op) && IsLUtilityInfo(info);
}

int32_t GetOpFlow(int16_t op) {
  trOpInfo info;
  if (GetOpStatus(op) == 0 || !GetOpInfo(&info, op)) return 0;
  if (IsLUtilityInfo(info)) {
    const int32_t own = info.get(OpInfoLathe::kUtilityFlow);
    // A utility flow of 0 or less means none is set, and the operation falls through to the flow
    // of its tool's turret group.
    if (own > 0) return own;
  }
  return GetTGFlow(GetToolTG(GetOpTool(op)));
}

namespace {
int32_t (*gFirstOpError)(int16_t) = nullptr;
}  // namespace

void SetFirstOpErrorHook(int32_t (*firstError)(int16_t op)) { gFirstOpError = firstError; }

bool ValidOp(int16_t op) {
  if (!gFirstOpError) return GetOpStatus(op) != 0;
  const int32_t code = gFirstOpError(op);
  return code == 0 || code == 9;
}

int16_t GetOpNumberFromKey(int16_t key) {
  // The range is checked before the status lookup, so keys outside 1 to 16000 give 0 without a
  // lookup.
  if (key <= 0 || key > 16000) return 0;
  return GetOpStatus(key) != 0 ? key : int16_t(0);
}

bool IsOpBottomDepth(int16_t) { return false; }

int32_t GetOpListNumber(int16_t op) { return op >= 1 && op <= kMaxOps ? op : -1; }
int32_t GetOpListSubNumber(int16_t op) { return op >= 1 && op <= kMaxOps ? 0 : -1; }
