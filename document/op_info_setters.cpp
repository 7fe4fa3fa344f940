/*
 * Reads and writes operation parameters inside a trOpInfo record, whose byte layout depends on its
 * machine type (0 mill, 1 lathe), its kind and sometimes a stored mode. Setters pick an offset
 * from these, write the value there and, for allowances and depths, bring dependent values into
 * line. A new depth leads to a recount of the cuts, through an installed hook or through
 * CalcNumCuts. The process-level functions fetch the record of a process by number into a local
 * copy and read from that. The hooks and two flags are module-wide state, so a change to them
 * affects later calls for any record.
 */
#include "document/op_info_setters.h"

#include "document/opcreate/creation_state.h"

#include "document/op_pass_queries.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/plane_geom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each hook is tested before it is called, so an empty set is valid: the cuts are then counted
// here, the chamfer offset is left as it was, and the toolpath core counts as not loaded.
InfoSetterHooks gHooks;
bool gCheckSameAsEntry = false;
bool gClipboardWrite = false;

bool IsLathe(const trOpInfo& info) { return info.machineType() == 1; }
bool IsMill(const trOpInfo& info) { return info.machineType() == 0; }
bool IsMillDrill(const trOpInfo& info) { return IsMill(info) && info.kind() == 0; }

// An offset has no meaning by itself: the same bytes hold different fields in different families
// and kinds. Callers must settle machine type and kind before they use one.
void PutD(trOpInfo& info, int32_t offset, double x) { info.set(OpInfoField<double>{offset}, x); }
double GetD(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<double>{offset}); }

// The alternate allowances read the primary ones: the option is on and the record says so.
bool AltFollowsPrimary(const trOpInfo& info) {
  // Both conditions are needed: the part-wide option, and the record's own byte at 558 (lathe) or
  // 3563 (anything else).
  return GetPartMachiningDefaults().altAllowanceOption &&
         info.get(OpInfoField<uint8_t>{IsLathe(info) ? 558 : 3563}) != 0;
}

// Writes x at the place for the record's family (mill, lathe) and, when the alternate follows
// the primary, at its twin too (0: no twin).
void PutPair(trOpInfo& info, int32_t mill, int32_t millTwin, int32_t lathe, int32_t latheTwin,
             double x) {
  // Example: SetStockA in mode 0 on a lathe record passes 567 and 639. The value goes to 567, and
  // to 639 as well if the alternate follows.
  const bool isLathe = IsLathe(info);
  PutD(info, isLathe ? lathe : mill, x);
  const int32_t twin = isLathe ? latheTwin : millTwin;
  if (twin && AltFollowsPrimary(info)) PutD(info, twin, x);
}

// The answer of a setter that found no place for its value: the mode itself, or in mode 2 the
// sub-mode less one. Mode 3 gives 3; mode 2 with sub-mode 2 gives 1.
int32_t Unwritten(int32_t mode, int32_t sub) { return mode != 2 ? mode : sub - 1; }

}  // namespace

// ---- Allowances ---------------------------------------------------------------------------------

int32_t trOpInfo::SetStockA(double x) {
  // Any other machine type has no allowance layout here, so the record stays untouched and the
  // answer is 0.
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetStockMode(), s = GetStockSubMode();
  // Mill drill records keep the values of modes 0 and 1 at offsets of their own, and their
  // alternate follows by a mode of 3 in the record rather than by AltFollowsPrimary. Each twin
  // lies 29 bytes further on: 3378 and 3407, 3394 and 3423.
  if (IsMillDrill(*this) && (m == 0 || m == 1)) {
    const bool twin = get(OpInfoDrill::kAltAllowanceMode) == 3;
    PutD(*this, m == 0 ? 3378 : 3394, x);
    if (twin) PutD(*this, m == 0 ? 3407 : 3423, x);
    return 0;
  }
  // The comma runs the write first and then returns the number after it.
  if (m == 0) return PutPair(*this, 3572, 3644, 567, 639, x), 0;
  if (m == 1) return PutPair(*this, 3564, 3636, 559, 631, x), 0;
  if (m == 2 && s <= 1) return PutPair(*this, 3593, 3665, 588, 660, x), s - 1;
  return Unwritten(m, s);
}

// Passes 0 for both twins, so the alternate's values at 3652 and 647 stay as they are even when
// the alternate follows the primary. SetAltStockB is the one that writes both sides.
int32_t trOpInfo::SetStockB(double x) {
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetStockMode(), s = GetStockSubMode();
  if (m == 0) return PutPair(*this, 3580, 0, 575, 0, x), 0;
  if (m == 2 && s == 1) return PutPair(*this, 3610, 0, 605, 0, x), 0;
  return Unwritten(m, s);
}

// The value setters choose their offset by the current mode, so set the mode before the values. A
// later change of mode does not move a value already written. Modes outside 0 to 3 and mill drill
// records are ignored.
void trOpInfo::SetStockMode(int32_t mode) {
  if (mode < 0 || mode > 3 || IsMillDrill(*this) || (!IsMill(*this) && !IsLathe(*this))) return;
  const bool isLathe = IsLathe(*this);
  set(OpInfoField<int32_t>{isLathe ? 550 : 3555}, mode);
  if (AltFollowsPrimary(*this)) set(OpInfoField<int32_t>{isLathe ? 554 : 3559}, mode);
}

// The five words do not share one test: 529 and 533 count only at 3, 537 and 541 at 2 or 3, and
// 545 only at 2. A record with 2 at 529 and zeros in the others therefore answers false.
bool trOpInfo::HasRelativeZLevels() const {
  if (machineType() != 0 || kind() == 3) return false;
  if ((kind() == 1 || kind() == 2) && get(OpInfoField<int32_t>{3238}) == 1) return false;
  const auto word = [&](int32_t at) { return get(OpInfoField<int32_t>{at}); };
  return word(529) == 3 || word(533) == 3 || word(537) == 2 || word(537) == 3 || word(541) == 2 || word(541) == 3 ||
         word(545) == 2;
}

// Writes the offsets that SetStockA uses as twins, and passes no twin itself, so the primary value
// is not changed from here.
int32_t trOpInfo::SetAltStockA(double x) {
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetAltStockMode(), s = GetAltStockSubMode();
  if (m == 0) return PutPair(*this, 3644, 0, 639, 0, x), 0;
  if (m == 1) return PutPair(*this, 3636, 0, 631, 0, x), 0;
  if (m == 2 && s <= 1) return PutPair(*this, 3665, 0, 660, 0, x), s - 1;
  return Unwritten(m, s);
}

int32_t trOpInfo::SetAltStockB(double x) {
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetAltStockMode(), s = GetAltStockSubMode();
  // Here the primary's offset is passed as the twin: when the alternate follows the primary, a
  // value set on the alternate also lands at 3580 (mill) or 575 (lathe).
  if (m == 0) return PutPair(*this, 3652, 3580, 647, 575, x), 0;
  if (m == 2 && s == 1) return PutPair(*this, 3682, 3610, 677, 605, x), 0;
  return Unwritten(m, s);
}

int32_t trOpInfo::SetStockBlockFirst(double x) {
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetStockMode(), s = GetStockSubMode();
  if (m == 2 && s <= 1) return PutPair(*this, 3602, 3674, 597, 669, x), s - 1;
  return Unwritten(m, s);
}

int32_t trOpInfo::SetAltStockBlockFirst(double x) {
  if (!IsMill(*this) && !IsLathe(*this)) return 0;
  const int32_t m = GetAltStockMode(), s = GetAltStockSubMode();
  // A lathe record keeps its alternate block first value at 669, the twin of 597.
  if (m == 2 && s <= 1) return PutPair(*this, 3674, 0, 669, 0, x), s - 1;
  return Unwritten(m, s);
}

// Answers 0 when the count was stored and -1 when the record has no place for it. Only the count
// is written; step and cut depth keep their values until a recount.
int32_t trOpInfo::SetNumCuts(int32_t n) {
  if (n < 1 || !IsMill(*this)) return -1;
  const int32_t block = get(OpInfoCut::kDepthBlockMode);
  const bool several = get(OpInfoCut::kSeveralDepths) != 0;
  if (kind() == 0 && OpInfoDrill::IsSpecialCycle(get(OpInfoDrill::kCycle))) {
    set(OpInfoField<int16_t>{3269}, int16_t(n));
    return 0;
  }
  // A contour needs depth block mode 0. A pocket may instead have pocket type 2, whatever its
  // block mode. Both need the several-depths flag.
  if ((kind() == 1 && block == 0 && several) ||
      (kind() == 2 && (block == 0 || get(OpInfoCut::kPocketType) == 2) && several)) {
    set(OpInfoField<int16_t>{3201}, int16_t(n));
    return 0;
  }
  return -1;
}

// ---- Feeds, speed, depths -----------------------------------------------------------------------

bool SetInfoEntryFeed(trOpInfo& info, double x) {
  // Only lathe kinds 0 and 1 have a place for this feed; false tells the caller that nothing was
  // stored.
  if (IsLathe(info)) {
    if (info.kind() != 0 && info.kind() != 1) return false;
    PutD(info, 504, x);
    return true;
  }
  if (!IsMill(info)) return false;
  switch (info.kind()) {
    case 0: PutD(info, 3129, x); break;
    // Kind 3 uses offset 3162 here and in SetInfoFeed too, so for that kind the later of the two
    // calls wins.
    case 3: PutD(info, 3162, x); break;
    case 4: PutD(info, 429, x); break;
    default: PutD(info, 3161, x); break;
  }
  return true;
}

bool SetInfoFeed(trOpInfo& info, double x) {
  // Lathe feeds have rules by kind and can be refused, so the result of SetLatheParam7 is passed
  // on.
  if (IsLathe(info)) return info.SetLatheParam7(x);
  if (!IsMill(info)) return false;
  switch (info.kind()) {
    case 0: PutD(info, 3167, x); break;
    case 3: PutD(info, 3162, x); break;
    case 4: PutD(info, 437, x); break;
    default: PutD(info, 3169, x); break;
  }
  return true;
}

void SetInfoSpindleSpeed(trOpInfo& info, double x) {
  if (!IsLathe(info)) return;
  switch (info.kind()) {
    case 0:
    // The flag picks one of two slots and the other keeps its old number. Set the flag before the
    // speed, or the value ends up in the slot for the former setting.
    case 1: PutD(info, info.get(OpInfoLathe::kCSS) != 0 ? 488 : 496, x); break;
    case 2: PutD(info, 461, x); break;
    case 3: PutD(info, 65, x); break;
    default: break;
  }
}

// Stores the depth alone, without recounting cuts. Drill records take it only for a special cycle,
// at 3205 instead of 3177.
void SetInfoCutDepth(trOpInfo& info, double x) {
  if (!IsMill(info)) return;
  if (info.kind() == 1 || info.kind() == 2)
    PutD(info, 3177, x);
  else if (info.kind() == 0 && OpInfoDrill::IsSpecialCycle(info.get(OpInfoDrill::kCycle)))
    PutD(info, 3205, x);
}

// In mill records offset 402 is the bottom Z and 410 the top Z, whatever the name suggests. The
// depth is therefore 410 less 402.
void SetInfoTopDepth(int32_t tool, trOpInfo& info, double x) {
  // Lathe records keep other fields at +402 (flags, the clearance reference, stroke sync).
  if (!IsMill(info)) return;
  // This must come first: the single-cut step below and the recount both read the new value back
  // from the record.
  PutD(info, 402, x);
  const int32_t kind = info.kind();
  if (kind == 1 || kind == 2) {
    // With one cut the step is the whole depth. With 410 at 0, x at -10 and 0.5 at 3504, the step
    // at 3185 becomes 10 and the cut depth at 3177 becomes 9.5.
    if (info.get(OpInfoField<int16_t>{3201}) == 1) {
      const double step = GetD(info, 410) - GetD(info, 402);
      PutD(info, 3185, step);
      PutD(info, 3177, step - GetD(info, 3504));
      if (kind == 1 && gHooks.calcChamferOffset)
        PutD(info, 3436, gHooks.calcChamferOffset(GetD(info, 3185), tool));
    } else {
      RecountDepthCuts(info, tool);
    }
  } else if (kind == 4) {
    const double depth = std::fabs(GetD(info, 410) - x);
    const double s = GetD(info, 3244);
    // The small-length test runs first and keeps a zero step out of the division. For a depth of
    // 10, a step of 12 gives one level and is replaced by 10; a step of 4 gives three levels and
    // stays.
    if (s < kSmallLength || int16_t(std::ceil(depth / s)) <= 1) PutD(info, 3244, depth);
  }
}

// An installed hook takes the place of CalcNumCuts entirely. It receives only the record, so the
// tool matters here just for the default path, which needs its radius.
void RecountDepthCuts(trOpInfo& info, int32_t tool) {
  if (gHooks.calcNumCuts) gHooks.calcNumCuts(info);
  else CalcNumCuts(info, GetMTlRad(tool));
}

// Replaces the whole set. To change one hook, copy the result of GetInfoSetterHooks, alter it and
// pass it back; that getter returns a reference to the live set.
void SetInfoSetterHooks(const InfoSetterHooks& hooks) { gHooks = hooks; }
const InfoSetterHooks& GetInfoSetterHooks() { return gHooks; }

// ---- Process-level rules ---------------------------------------------------------------------------

int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool) {
  // 2 stands for records without a setting, such as lathe ones or mill kind 3. The swap at the end
  // exchanges only 0 and 1, so 2 passes through unchanged.
  int32_t v = 2;
  // Drill, contour, pocket and surface records are mill records: a lathe record has no setting.
  if (info.machineType() == 0) {
    switch (info.kind()) {
      case 0:
        // For a special cycle the setting is a 32-bit integer at 3185, where contour and pocket
        // records hold the double for their depth step. The kind must be known before these bytes
        // are read.
        v = OpInfoDrill::IsSpecialCycle(info.get(OpInfoDrill::kCycle))
                ? info.get(OpInfoField<int32_t>{3185})
                : info.get(OpInfoCut::kSetting);
        break;
      case 1:
      case 2: v = info.get(OpInfoCut::kSetting); break;
      case 4: v = info.get(OpInfoSurface::kSetting) != 0 ? 1 : 0; break;
      default: break;
    }
  }
  // A mill tool turning the other way climbs where the other conventionally cuts.
  if (tool > 0 && GetToolType(tool) == 0 && GetToolSpindleDir(tool, 0, false) != 0) {
    if (v == 0)
      v = 1;
    else if (v == 1)
      v = 0;
  }
  return v;
}

int32_t GetProcessInfoSetting(int16_t process) {
  if (GetProcessStatus(process) == 0) return 0;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return GetOpInfoSetting(info, GetProcessTool(process));
}

double GetProcessTolerance(int16_t process) {
  if (GetProcessStatus(process) == 0) return 0;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return GetOpInfoTolerance(info);
}

void CopyInfoParamBlock(uint8_t* out, const trOpInfo& info) {
  if (!out) return;
  // SetInfoParamBlock makes the same choice, so a block can move between kinds: taken from 492 in
  // a contour record, it goes to 554 in a record of kind 4. The caller's buffer must hold
  // kInfoParamBlockSize bytes.
  const int32_t from = info.kind() == 4 ? 554 : 492;
  std::memcpy(out, info.bytes + from, kInfoParamBlockSize);
}

void SetInfoParamBlock(trOpInfo& info, const uint8_t* block) {
  if (!block) return;
  const int32_t to = info.kind() == 4 ? 554 : 492;
  std::memcpy(info.bytes + to, block, kInfoParamBlockSize);
}

void CopyBlockValuesFromProcess(int16_t skip, trOpInfo& info) {
  uint8_t block[kInfoParamBlockSize];
  int16_t source = 0;
  // Takes the lowest-numbered process other than skip whose status is at least 2 and whose block
  // has byte 16 set. The loop ends as soon as source is set, so block still holds that process's
  // bytes afterwards.
  for (int16_t n = 1; n <= 98 && source == 0; ++n) {
    if (n == skip || GetProcessStatus(n) < 2) continue;
    trOpInfo other;
    GetProcessOpInfo(&other, n);
    CopyInfoParamBlock(block, other);
    if (block[16] != 0) source = n;
  }
  if (source == 0) return;
  trOpInfo src;
  GetProcessOpInfo(&src, source);
  const int32_t sk = src.kind();
  const bool depths = sk == 1 || sk == 2 || sk == 4;
  // A source of another kind has no depths to offer, so zeros are used, and these do overwrite 402
  // and 410 of the target.
  const double a = depths ? GetD(src, 402) : 0.0, b = depths ? GetD(src, 410) : 0.0;
  const int32_t kind = info.kind();
  int32_t base = 0;
  if (kind == 1 || kind == 2)
    base = 492;
  else if (kind == 4)
    base = 554;
  else
    return;
  // Marks the target's block as set, then copies bytes 17 to 24 and 8 to 15. The rest of the
  // target's block keeps its own values.
  info.bytes[base + 16] = 1;
  std::memcpy(info.bytes + base + 17, block + 17, 8);
  std::memcpy(info.bytes + base + 8, block + 8, 8);
  PutD(info, 402, a);
  PutD(info, 410, b);
}

void SelectTurningCS() {
  const int32_t wp = GetCSWorkpiece(int16_t(GetCurOpCS()));
  const int16_t cs = FindTurningCS(wp, false, nullptr);
  // Without a turning system for the workpiece both current selections stay as they are; otherwise
  // both change together.
  if (cs <= 0) return;
  SetCurOpCS(uint16_t(cs));
  SetCurPathCS(uint16_t(cs));
}

bool NonLatheProcessWithCoreLoaded(int16_t process) {
  if (GetProcessStatus(process) == 0 || GetProcessMachineType(process) == 1) return false;
  // Without the hook the answer is false, the same as for a core that is not loaded.
  return gHooks.toolpathCoreLoaded && gHooks.toolpathCoreLoaded();
}

// ---- Module flags --------------------------------------------------------------------------------

void SetCheckSameAsEntry(bool on) { gCheckSameAsEntry = on; }
bool GetCheckSameAsEntry() { return gCheckSameAsEntry; }
void SetClipboardWriteFlag(bool on) { gClipboardWrite = on; }
bool GetClipboardWriteFlag() { return gClipboardWrite; }

int16_t EqualizeBoreSteps(trOpInfo& info) {
  using namespace OpInfoDrill;
  const double step = info.get(kBoreZStep);
  // Cycle 15 has a single level and takes the given step unchanged, with no regard to the depth.
  if (info.get(kCycle) == 15) {
    info.set(kBoreEqualZStep, step);
    info.set(kBoreZLevels, uint16_t(1));
    return 1;
  }
  const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ);
  // A step at or below the accuracy (or not a number) would ask for endless levels.
  double n = 1;
  if (step > xAccuracy && depth > xAccuracy) {
    // The small subtraction keeps rounding from adding a level when the step divides the depth
    // exactly. For a depth of 10, a step of 2.5 gives 4 levels; a step of 3 gives 3.33, rounded up
    // to 4, and an equal step of 2.5.
    n = std::ceil(depth / step - 1e-9);
    // The count is answered in 16 signed bits: beyond that the levels grow deeper than the step.
    n = std::clamp(n, 1.0, 32767.0);
  }
  info.set(kBoreZLevels, uint16_t(n));
  info.set(kBoreEqualZStep, depth / n);
  return int16_t(n);
}

int32_t NumCutsForDepth(double depth, double step) {
  // Written as a negated comparison so that a step that is not a number also gives one cut, as
  // zero and negative steps do.
  if (!(step > 0)) return 1;
  if (!(depth > 0)) depth = 0;
  const double whole = std::floor(depth / step);
  // The count is stored in 16 bits.
  if (whole >= 32766) return 32767;
  int32_t n = int32_t(whole);
  // A remainder within the tolerance is left to the existing cuts. A depth of 10 with step 3
  // leaves 1 after three cuts, so n becomes 4. It also mends a quotient rounded just below a whole
  // number: 0.3 / 0.1 floors to 2, and the remainder of 0.1 restores the third cut.
  if (depth - n * step > UnitTolerance()) ++n;
  // A depth of zero yields no whole step, yet at least one cut is reported, which lets CalcNumCuts
  // divide by the result.
  return std::max(n, 1);
}

namespace {
double DepthOfCuts(const trOpInfo& info) {
  return info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ) - GetProcZStock(info);
}
}  // namespace

// Answers the count without storing it, so it suits a const record; CalcNumCuts applies the same
// rule and writes the results.
int32_t CalcPocketNumCuts(const trOpInfo& info) {
  if (!IsContourPocketInfo(info)) return 1;
  return NumCutsForDepth(DepthOfCuts(info), info.get(OpInfoCut::kDepthStep));
}

void UpdateSingleCutDepth(trOpInfo& info) {
  if (info.get(OpInfoCut::kDepthCuts) != 1) return;
  const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ);
  // The step takes the full depth while the cut depth leaves out the Z stock: top 5, bottom -7 and
  // stock 2 give 12 and 10. CalcNumCuts does not touch the step.
  info.set(OpInfoCut::kDepthStep, depth);
  info.set(OpInfoCut::kCutDepth, depth - info.get(OpInfoCut::kZStock));
}

int32_t CalcNumCuts(trOpInfo& info, double toolRadius) {
  // Lathe records keep no depth cuts; a drill record's bytes there hold its bore radial step.
  if (info.machineType() != 0 || info.kind() == 0) return 1;
  if (!IsContourPocketInfo(info)) {
    info.set(OpInfoCut::kDepthCuts, uint16_t(1));
    return 1;
  }
  const double depth = DepthOfCuts(info);
  const double step = info.get(OpInfoCut::kDepthStep);
  const int32_t n = NumCutsForDepth(depth, step);
  info.set(OpInfoCut::kDepthCuts, uint16_t(n));
  // The cuts are made equal, and kDepthStep stays as the requested limit, so a repeated recount
  // starts from the same number. A depth of 9 with step 4 gives 3 cuts of 3.
  info.set(OpInfoCut::kCutDepth, depth / n);
  // Without a usable radius the former ratio is kept, which also avoids a division by zero.
  if (toolRadius > 0) info.set(OpInfoCut::kStepPerRadius, step / toolRadius);
  return n;
}

// ---- Rules of the integer parameter walkers ------------------------------------------------------

bool trOpInfo::Flag402Applies() const {
  // Byte 402 is a lathe field; in mill records it is the first byte of the bottom Z.
  if (!IsLathe(*this)) return false;
  bool applies = false;
  switch (kind()) {
    case 1: {
      const int32_t method = get(OpInfoLathe::kRoughMethod);
      applies = method != 1 && method != 3 && get(OpInfoLathe::kFromRemainingStock) == 0;
      break;
    }
    case 2:
      applies = get(OpInfoLathe::kThreadNoDirection) != 1;
      break;
    case 3:
      applies = true;
      break;
    default:
      break;
  }
  // The kind only makes the flag possible; the record must also use its own clearance moves. Kind
  // 0 never gets here with applies set.
  return applies && get(OpInfoLathe::kOwnClearanceMoves) != 0;
}

void trOpInfo::SetAltStockMode(int32_t mode) {
  // Unlike SetStockMode, this accepts mill drill records and writes no second mode.
  if (mode < 0 || mode > 3) return;
  if (IsLathe(*this)) {
    set(OpInfoLathe::kAltAllowanceMode, mode);
  } else if (IsMillDrill(*this)) {
    // The drill record's mode item: 2 is "none", 1 the single allowance; it has no place for 2
    // and 3.
    if (mode == 0) set(OpInfoDrill::kAllowanceMode, int32_t(2));
    if (mode == 1) set(OpInfoDrill::kAllowanceMode, int32_t(1));
  } else if (IsMill(*this)) {
    set(OpInfoCut::kAltAllowanceMode, mode);
  }
}

// ---- Feeds, depths and tool-relative values by parameter number ---------------------------------

void trOpInfo::SetParam6(double x) {
  // Lathe records are skipped without notice, although SetInfoEntryFeed itself could store a value
  // for some of them.
  if (IsMill(*this)) SetInfoEntryFeed(*this, x);
}

void trOpInfo::SetParam7(double x) {
  if (IsMill(*this)) SetInfoFeed(*this, x);
}

bool trOpInfo::SetLatheParam7(double x) {
  switch (kind()) {
    case 0:
    case 1: PutD(*this, 512, x); return true;
    case 2: {
      // The feed of a thread is its lead: the pitch times the number of starts. A record without
      // starts keeps the lead as its pitch rather than an infinite one.
      const int16_t starts = get(OpInfoLathe::kThreadStarts);
      // A lead of 6 with 3 starts is stored as a pitch of 2.
      PutD(*this, 495, starts > 0 ? x / starts : x);
      return true;
    }
    case 3: {
      const int32_t cycle = get(OpInfoLathe::kDrillCycle);
      if (cycle == 2 || cycle == 3) return false;  // a tap's feed is its tool's pitch
      PutD(*this, 481, x);
      return true;
    }
    default: return false;
  }
}

void trOpInfo::SetParam9(int32_t tool, double x) {
  if (!IsMill(*this)) return;
  SetInfoTopDepth(tool, *this, x);
  // SetInfoTopDepth recounts contours and pockets of several cuts itself; the kinds it leaves
  // (drill, thread mill) are recounted here, which CalcNumCuts keeps to what each kind stores.
  if (kind() != 1 && kind() != 2 && kind() != 4) RecountDepthCuts(*this, tool);
}

double ToolRelativeFraction(int32_t tool, double length) { return LengthToToolDiaFraction(tool, length); }

namespace {

constexpr OpInfoField<double> kEntryShrink{3512};  // the entry radius less, as a diameter fraction

// The step-over rules of 16 and 218 hold for a mill tool in the part on a contour or pocket.
bool StepRuleApplies(int32_t tool, const trOpInfo& info) {
  // The checks run left to right, so a tool number of 0 or below never reaches the tool queries.
  return tool > 0 && GetToolStatus(tool) == 2 && GetToolType(tool) == 0 && IsContourPocketInfo(info);
}

// The stored record and tool of a process in the list (1 to 99); false for any other number and
// for a free entry, without an alert.
bool StoredProcess(int16_t process, trOpInfo* info, int16_t* tool) {
  if (process < 1 || process > 99 || GetProcessStatus(process) == 0) return false;
  const uint8_t* bytes = ProcessInfoBytes(process);
  if (!bytes) return false;
  // The caller gets a copy of the record, so changing it does not alter the process in the list.
  // Neither output is written when the answer is false.
  std::memcpy(info->bytes, bytes, kOpInfoSize);
  *tool = GetProcessTool(process);
  return true;
}

}  // namespace

double ProcessParam16(int16_t process) {
  trOpInfo info;
  int16_t tool = 0;
  // -1 means there is no such process, while 0 means the process exists but the step rule does not
  // apply to it.
  if (!StoredProcess(process, &info, &tool)) return -1;
  if (!StepRuleApplies(tool, info)) return 0;
  return PercentOfToolDia(tool, info.get(OpInfoCut::kStepFraction));
}

double ProcessParam218(int16_t process) {
  trOpInfo info;
  int16_t tool = 0;
  // Both failures give -1 here, because 0 is a real result: the radius difference is held at 0 or
  // above.
  if (!StoredProcess(process, &info, &tool) || !StepRuleApplies(tool, info)) return -1;
  return std::max(0.0, GetMTlRad(tool) - PercentOfToolDia(tool, info.get(kEntryShrink)));
}

void SetProcessParam16(int32_t tool, trOpInfo& info, double value) {
  if (StepRuleApplies(tool, info)) info.set(OpInfoCut::kStepFraction, ToolRelativeFraction(tool, value));
}

void SetProcessParam218(int32_t tool, trOpInfo& info, double value) {
  if (!StepRuleApplies(tool, info)) return;
  // The inverse of ProcessParam218: the record keeps how much less than the tool radius the value
  // is. For a radius of 5, a value of 4 stores the fraction for a length of 1; a negative value
  // counts as 0 and stores that for the full 5.
  info.set(kEntryShrink, ToolRelativeFraction(tool, GetMTlRad(tool) - std::max(0.0, value)));
}
