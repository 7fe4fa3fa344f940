/*
 * Turns a described hole into a list of drilling and milling processes, and stores and reloads the
 * hole with its process group. CreateStepProcesses clears the old list and walks the wanted steps;
 * for each one with a tool, CreateStepProcess opens a slot, loads the defaults and lets
 * FillStepProcess write cycle, heights and feeds before the record is stored. The step tools must
 * already stand in the hole, since depths and diameters are read from them. FinishHoleWizard then
 * works on the finished processes. The plug-in entries at the end drive the same path from a hole
 * record, under options held in one module-wide variable.
 */
#include "ui/wizards/hole/step_processes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/part_io.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "tools/keys/tool_info.h"
#include "tools/material/cutting_data_lookup.h"
#include "tools/material/speeds_feeds.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/processdlg/drill_rules.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/step_tools.h"

using HoleWiz::HoleRecord;

namespace {

const ResType kPhol = FourCC("phol");
constexpr int16_t kHoleFeatureKind = 6;
constexpr int32_t kProcessListUndo = 7;  // the process list's new-and-delete state

// Process records are addressed by byte offset, so the type chosen must match the width of the
// field: the int32 at 3337 fills 3337 to 3340, and the byte at 3341 is already another field.
template <class T>
OpInfoField<T> At(int32_t offset) {
  return OpInfoField<T>{offset};
}
void SetD(trOpInfo& r, int32_t at, double v) { r.set(At<double>(at), v); }
void SetI(trOpInfo& r, int32_t at, int32_t v) { r.set(At<int32_t>(at), v); }
void SetS(trOpInfo& r, int32_t at, int16_t v) { r.set(At<int16_t>(at), v); }
void SetB(trOpInfo& r, int32_t at, uint8_t v) { r.set(At<uint8_t>(at), v); }
double GetD(const trOpInfo& r, int32_t at) { return r.get(At<double>(at)); }
int32_t GetI(const trOpInfo& r, int32_t at) { return r.get(At<int32_t>(at)); }

AutoWizOptions gAutoWiz;

int16_t CurrentGroup() { return GetCurrentGroupId(); }

// The tool of a step as it stands in the hole.
int32_t StepToolOf(CWizHole& hole, int32_t step) { return hole.stepTool[step]; }

// The hole-recognition value of code 4080 (the number of thread pitches the tap stops short);
// without the hole recognition module it is not available.
bool HoleRecognitionPitches(double* value) {
  (void)value;
  return false;
}

}  // namespace

// ---- Hole records --------------------------------------------------------------------------------

void WriteHoleRecord(const HoleRecord& record) {
  const int16_t group = CurrentGroup();
  if (group <= 0 || refnums.docRefNum < 1) return;
  // The old record goes first, so that the group never holds two records under the same id.
  DeleteHoleRecord(group);
  Handle h = NewHandle(Size(kHoleRecordSize));
  if (!h) return;
  std::memcpy(*h, record.bytes, kHoleRecordSize);
  // From here the handle is a resource of the document, which is why it is not disposed of here.
  // It is made purgeable only after it has been added.
  AddDocResCk(h, kPhol, group, "Process hole data");
  HPurge(h);
}

void DeleteHoleRecord(int16_t group) {
  if (refnums.docRefNum < 1) return;
  Handle h = GetDocRes(kPhol, group, false);
  if (h) RemoveResHandle(h, true);
}

bool HasHoleRecord(int16_t group) { return refnums.docRefNum >= 1 && GetDocRes(kPhol, group, false) != nullptr; }

bool ReadHoleRecord(int16_t group, HoleRecord* out) {
  if (refnums.docRefNum < 1) return false;
  Handle h = GetDocRes(kPhol, group, true);
  // A resource handle can outlive its data: a purged block leaves a valid handle with a null
  // pointer in it, so both levels are tested.
  if (!h || !*h) return false;
  // The size is checked before the copy because the copy takes a fixed number of bytes; a shorter
  // record would be read past its end.
  if (GetHandleSize(h) != Size(kHoleRecordSize)) {
    KvLogInfo("hole record of group %d refused: %ld bytes, not %zu", int(group), long(GetHandleSize(h)), kHoleRecordSize);
    return false;
  }
  // A null `out` is allowed and turns the call into a test that a usable record exists.
  if (out) std::memcpy(out->bytes, *h, kHoleRecordSize);
  return true;
}

void SaveHoleToProcess() {
  CWizHole* hole = CurrentWizHole();
  if (!hole) return;
  // Zeroed first, so bytes that SaveRecord does not set are stored as 0 and not as stack contents.
  HoleRecord record{};
  hole->SaveRecord(&record);
  WriteHoleRecord(record);
}

void OpenWizardOnRecord(const HoleRecord& record, int16_t page) {
  SetHoleKind(record.kind());
  if (!CurrentWizHole()) {
    KvLogInfo("hole record of kind %d: no hole of that kind", int(record.kind()));
    return;
  }
  // The record is loaded before the open wizard is closed, so a record that fails to load leaves
  // the window as it is. The page can be set only once the wizard is open again.
  if (!LoadCurrentHole(record)) return;
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  if (hooks.isHoleWizardOpen && hooks.isHoleWizardOpen() && hooks.closeHoleWizard) hooks.closeHoleWizard();
  if (hooks.openHoleWizard) hooks.openHoleWizard();
  if (hooks.advanceWizard) hooks.advanceWizard(page);
}

void LoadHoleFromProcess(int16_t group, int16_t page) {
  HoleRecord record{};
  if (!ReadHoleRecord(group, &record)) return;
  OpenWizardOnRecord(record, page);
}

// ---- Step values ---------------------------------------------------------------------------------

int32_t PeckCycle(CWizHole& hole, int32_t step) {
  // Compares the step's depth with the drill diameter, in percent: 2 deep with a 0.5 drill gives
  // 400. Up to and including the preference limit the hole is drilled in one go (cycle 0); above
  // it the preference picks cycle 4 or 5. A zero diameter counts as ratio 0, which avoids the
  // division.
  const double top = StepTopZ(hole, step), bottom = top - StepDepth(hole, step);
  const double dd = DrillDiameter(hole);
  const double ratio = std::fabs(dd) > 0 ? (top - bottom) / dd * 100 : 0;
  if (ratio < HolePrefs::PeckRatio() + kHoleTol) return 0;
  return HolePrefs::PeckKind() != 0 ? 4 : 5;
}

int32_t StepCycleType(CWizHole& hole, int32_t step) {
  // The number returned is stored at 3109, and FillStepProcess switches on it to decide which
  // cycle parameters to write. A new number here therefore needs a look at that switch and at the
  // tap test in FinishHoleWizard.
  switch (step) {
    case SpotStep:
      // In spot mode 0 the centre drill makes the hole.
      return SpotMode(hole) != 0 ? 0 : PeckCycle(hole, step);
    case DrillStep:
    case FinalDrillStep: return PeckCycle(hole, step);
    case ChamferStep:
    case CounterboreStep: return 0;
    case TapStep: return hole.GetRigidTap() == 1 ? 3 : 2;
    case RoughReamStep:
    case ReamStep:
    case CountersinkStep: return 1;
    case RoughMillStep: return 12;
    case FinishMillStep:
    case ChamferMillStep: return 13;
    case RoughBoreStep:
    // Cycles 7 and 6 are not offered everywhere; without them the bore falls back to cycle 1,
    // which needs no parameters of its own.
    case SemiBoreStep: return IsDrillCycleAvailable(7) ? 7 : 1;
    case FinishBoreStep: return IsDrillCycleAvailable(6) ? 6 : 1;
    default: return 8;
  }
}

double StepTopZ(CWizHole& hole, int32_t step) {
  // Steps numbered from RoughBackBoreStep up start below the part. With the top at 0, a through
  // depth of 1 and a bottom clearance of 0.1 they start at -1.1. This relies on the back-bore
  // steps being the last in the step numbering.
  if (step >= RoughBackBoreStep) return hole.topZ - GetThroughDepth(hole) - hole.GetBottomClearance();
  return hole.topZ;
}

namespace {

// Steps 10, 13 and 14: the bar's lead and the bored length.
double BoreLength(CWizHole& hole, int32_t tool) {
  double length = 0;
  switch (hole.Kind()) {
    case kBoreHole: length = hole.depth; break;
    case kBoreThruHole: length = GetThroughDepth(hole) + hole.GetBottomClearance(); break;
    case kBackBoreHole: length = hole.depth + hole.GetBottomClearance(); break;
    default: break;
  }
  // A hole of another kind adds no length, so only the bar's lead remains.
  return GetMTlLeadTip(tool) + length;
}

double BoltCounterbore(CWizHole& hole) {
  if (hole.Kind() != kBoltHole) return 0;
  const double depth = hole.GetSecondDepth();
  return depth > 0 ? depth : 0;
}

}  // namespace

double StepDepth(CWizHole& hole, int32_t step) {
  // Gives the distance from StepTopZ down to the step's end, positive downwards. The tool is read
  // from the hole, so the step must have been matched first; the result changes with the tool's
  // angles and flute length.
  const int32_t t = StepToolOf(hole, step);
  const double d = 2 * GetMTlRad(t), dd = DrillDiameter(hole), dp = DrillDepth(hole);
  switch (step) {
    case SpotStep: {
      const int32_t mode = SpotMode(hole);
      double depth = 0;
      // Modes 0 and 1 have no separate drill step, so the spotting tool goes to the full hole
      // depth including its point. Mode 2 only marks the hole. Mode 3 goes as deep as the chamfer
      // needs.
      if (mode == 0 || mode == 1) {
        depth = PointDepth(dp, dd, GetMTlTipAngle(t));
      } else if (mode == 2) {
        depth = HolePrefs::SpotDepth();
      } else if (GetMTlType(t) == 7) {
        depth = GetMTlFluteLen(t) + ConeLength(GetMTlTipAngle(t) / 2, d) + ChamferDepth(hole, GetMTlDraftAngle(t), d);
      } else {
        depth = ChamferDepth(hole, GetMTlTipAngle(t) / 2, 0);
      }
      // In modes 1 and 3 the spotting tool also cuts the chamfer, and on a bolt hole that chamfer
      // sits at the floor of the counterbore, so the counterbore's depth comes on top.
      if (hole.Kind() == kBoltHole && (mode == 1 || mode == 3)) depth += BoltCounterbore(hole);
      return depth;
    }
    case DrillStep:
    case FinalDrillStep:
      switch (hole.Kind()) {
        // The drill stops half an inch short of the face depth, the same length in either unit: a
        // depth of 2 inches is drilled to 1.5.
        case kSpotFaceHole: return hole.depth - (PartUnitsInches() ? 0.5 : 12.7);
        case kBoreThruHole:
        case kBackBoreHole: return PointDepth(dp, dd, GetMTlTipAngle(t)) + hole.GetBottomClearance();
        default: return PointDepth(dp, dd, GetMTlTipAngle(t));
      }
    case ChamferStep:
    case CountersinkStep:
    case ChamferMillStep: {
      double depth = 0;
      const int32_t type = GetMTlType(t);
      if (type == 1) {
        depth = ConeLength(GetMTlDraftAngle(t), 2 * hole.chamferSize) + HolePrefs::ChamferMillClearance();
      } else if (type == 7 && d <= ThreadOrHoleDiameter(hole)) {
        depth = GetMTlFluteLen(t) + ConeLength(GetMTlTipAngle(t) / 2, d) + ChamferDepth(hole, GetMTlDraftAngle(t), d);
      } else if (type == 7 || type == 6 || type == 8) {
        depth = ChamferDepth(hole, GetMTlTipAngle(t) / 2, 0);
      } else if (type == 11) {
        // A type 11 tool has a flat tip, so its cone begins at twice the tip radius and not at 0.
        depth = ChamferDepth(hole, GetMTlTipAngle(t) / 2, 2 * GetMTlTipRad(t));
      }
      return depth + BoltCounterbore(hole);
    }
    case TapStep:
    case RoughReamStep:
    case ReamStep: {
      if (hole.depthToFullDiameter == 0) return hole.depth;
      double depth = hole.GetSecondDepth();
      double pitches = 0;
      if (HoleRecognitionPitches(&pitches)) {
        const double pitch = GetMTlThreadPitch(t);
        // The pitch is a length in metric parts but a count per inch in inch parts: 2 pitches take
        // off 3 at a pitch of 1.5 mm, and 0.1 at 20 per inch. The lower bound on the inch value
        // keeps the division from blowing up.
        if (!PartUnitsInches()) depth -= pitches * pitch;
        else if (pitch > 0.001) depth -= pitches / pitch;
      }
      return depth;
    }
    case CounterboreStep:
      if (hole.Kind() == kBoltHole) return hole.GetSecondDepth();
      if (hole.Kind() == kSpotFaceHole) return hole.depth;
      return 0;
    case RoughMillStep:
    case FinishMillStep: return hole.Kind() == kBoreThruHole ? GetThroughDepth(hole) : hole.depth;
    case RoughBoreStep:
    case SemiBoreStep:
    case FinishBoreStep: return BoreLength(hole, t);
    // Back boring cuts upwards, hence the negative depth. Starting at -1.1 with a length of 0.55,
    // the bottom written by FillStepProcess is -1.1 + 0.55 = -0.55, above the start.
    default: return -BoreLength(hole, t);
  }
}

double MillAllowance(CWizHole& hole, int32_t step) {
  // Only rough milling leaves stock, and how much depends on what follows it. With allowances c =
  // 0.02 and a = 0.01, steps 13 and 14 together leave 0.03, step 9 or 14 leaves 0.01, and step 13
  // alone leaves 0.02. The test for both must come first, or the sum would never be reached.
  if (step != RoughMillStep) return 0;
  const bool small = hole.diameter < HolePrefs::BoreClassLimit();
  const auto single = [&](int32_t i) { return small ? HolePrefs::SmallBoreAllowance(i) : HolePrefs::LargeBoreAllowance(i); };
  const double a = single(4), c = single(2);
  const bool w9 = hole.stepWanted[9] != 0, w13 = hole.stepWanted[13] != 0, w14 = hole.stepWanted[14] != 0;
  if (w13 && w14) return c + a;
  if (w9 || w14) return a;
  if (w13) return c;
  return 0;
}

// ---- Filling a process ------------------------------------------------------------------------------

void AdjustDrillDefaults(trOpInfo& r) {
  if (GetI(r, 529) == 3) SetI(r, 529, 4);
  SetI(r, 541, 1);
  SetI(r, 537, 1);
  if (GetI(r, 545) == 2) SetI(r, 545, 1);
  // Reads 402 and 410 as the defaults left them. FillStepProcess later overwrites those two but
  // not 492 and 500, so the order of the two calls decides what ends up here.
  SetD(r, 492, GetD(r, 402));
  SetD(r, 509, 0);
  SetD(r, 500, -GetD(r, 410));
}

void FillStepProcess(CWizHole& hole, int32_t step, trOpInfo& r) {
  // The numbered parts build on each other: 508 is derived from 3341, the dwell needs the spindle
  // speed at 65, and the milling block copies the feed at 3129. Moving a part up would make it
  // read the defaults instead.
  const int32_t tool = StepToolOf(hole, step);
  const double d = 2 * GetMTlRad(tool), dd = DrillDiameter(hole);
  const HoleWizardPrefs prefs = [] {
    HoleWizardPrefs p;
    GetHoleWizardPrefs(&p);
    return p;
  }();
  // 1 and 2: heights and the fixed settings.
  const double top = StepTopZ(hole, step);
  SetD(r, 410, top);
  SetD(r, 402, top - StepDepth(hole, step));
  // Measured from the top of the hole and not from the step's own top, so a back-bore step that
  // starts below the part still gets its clearance heights above it.
  for (int32_t at : {41, 49, 57}) SetD(r, at, hole.topZ + hole.clearance);
  SetD(r, 3271, hole.clearance);
  SetI(r, 9, 1);
  SetB(r, 3341, 1);
  SetB(r, 3334, 1);
  SetB(r, 3335, 1);
  SetS(r, 436, -1);
  SetI(r, 3337, 3);
  SetI(r, 3163, 0);
  SetI(r, 3433, 0);
  for (int32_t at : {3161, 3358, 3461}) SetB(r, at, 0);
  for (int32_t at : {3350, 3462, 428, 440}) SetD(r, at, 0);
  SetS(r, 426, 0);
  SetS(r, 438, 0);
  // 3: hole-feature mode when the selection is hole features only.
  const CSelectList& selection = GetGeoSelectList();
  // One selected item of another kind is enough to turn this mode off, and so is an empty
  // selection.
  const bool holeFeatures = selection.CountOfKind(0) == 0 && selection.CountOfKind(2) == 0 &&
                            selection.CountOfKind(kHoleFeatureKind) > 0 &&
                            selection.Count() == selection.CountOfKind(kHoleFeatureKind);
  if (holeFeatures) {
    SetI(r, 545, 4);
    // Clearing 3341 here is what makes the byte at 508 become 1 in part 4.
    SetB(r, 3341, 0);
    SetI(r, 3433, 1);
    SetI(r, 529, 2);
    SetI(r, 533, 2);
    SetD(r, 517, 0);
    SetD(r, 3271, 0);
  } else {
    for (int32_t at : {529, 533, 545}) SetI(r, at, 1);
  }
  // 4.
  SetB(r, 508, r.get(At<uint8_t>(3341)) == 0 ? 1 : 0);
  // 5: the cutting data of the new process; a speed of 0 leaves the rest as the defaults give it.
  CuttingDataRow entry{};
  double speed = 0, chipLoad = 0;
  // When no row is found, the speed and feed of the defaults stay and the filling goes on.
  if (LookupCuttingData(&entry, &speed, &chipLoad)) {
    const double rpm = CalcSpindleSpeedAlerting(speed);
    if (std::fabs(rpm) <= kHoleTol) return;
    SetD(r, 65, rpm);
    SetD(r, 3129, CalcFeedRate(rpm, chipLoad, FeedIsPerTooth(entry)));
  }
  // 6: the cycle and its parameters.
  const int32_t c = StepCycleType(hole, step);
  SetI(r, 3109, c);
  const double spindle = GetD(r, 65);
  switch (c) {
    case 0: {
      // -1 means that the step has no dwell setting and the default stays. A setting of 0 is still
      // written, as a dwell of 0.
      int32_t revs = -1;
      if (step == ChamferStep) revs = prefs.chamferDwellRevs;
      if (step == CounterboreStep || step == CountersinkStep) revs = prefs.counterboreDwellRevs;
      // Without a speed the dwell in seconds has no meaning: it keeps its default.
      if (revs >= 0 && spindle > kHoleTol) SetD(r, 3113, revs * 60.0 / spindle);
      break;
    }
    case 2: SetD(r, 3153, prefs.tapValue); break;
    case 4:
      SetD(r, 3121, prefs.peckPercent / 100);
      SetD(r, 3137, prefs.peckAmount);
      break;
    case 5:
      SetD(r, 3121, prefs.peckPercent / 100);
      // The preference is a percentage of the drill diameter: 10 with a 0.5 drill gives 0.05.
      SetD(r, 3145, prefs.chipBreakPercent / 100 * dd);
      break;
    case 6: SetD(r, 3145, hole.diameter < prefs.boreClassLimit ? prefs.fineBoreShiftSmall : prefs.fineBoreShiftLarge); break;
    default: break;
  }
  // 7: by step.
  switch (step) {
    case SpotStep:
      SetI(r, 3337, 0);
      SetD(r, 3350, -prefs.spotDepth);
      SetD(r, 3462, -StepDepth(hole, SpotStep));
      break;
    case ChamferStep: SetI(r, 3337, 1); break;
    case TapStep:
    case CounterboreStep: SetI(r, 3337, 2); break;
    default: break;
  }
  if (step == ChamferMillStep) SetI(r, 3337, 1);
  if (step == RoughMillStep || step == FinishMillStep || step == ChamferMillStep) {
    SetB(r, 16, uint8_t(prefs.millingMode));
    SetI(r, 3185, 0);
    // The feed is taken over from part 5, so the milling block shares the value just calculated
    // there.
    SetD(r, 3167, GetD(r, 3129));
    SetD(r, 3229, 90.0);
    SetD(r, 3237, prefs.circleMillValue);
    SetD(r, 3253, hole.diameter);
    SetI(r, 3183, 0);
    SetD(r, 3261, dd);
    SetD(r, 3189, MillAllowance(hole, step));
    if (step == RoughMillStep) {
      SetD(r, 3175, 0);
      SetD(r, 3221, 0);
      SetD(r, 3245, 0);
      SetD(r, 3197, prefs.roughMillPercent / 100);
      // A percentage of the tool diameter turned into a length: 50 with a 0.5 mill gives 0.25.
      SetD(r, 3213, prefs.roughMillToolPercent / 100 * d);
    } else {
      const bool small = hole.diameter < prefs.boreClassLimit;
      const double* column = small ? prefs.smallBoreAllowances : prefs.largeBoreAllowances;
      SetD(r, 3197, 0);
      SetD(r, 3175, prefs.finishMillPercentA / 100 * d);
      SetD(r, 3221, prefs.finishMillPercentB / 100 * d);
      SetD(r, 3245, prefs.finishMillPercentC / 100 * d);
      SetD(r, 3213, hole.depth);
      SetI(r, 3183, column[4] - column[3] > prefs.finishSplitLimit ? 1 : 0);
      // Replaces the hole diameter written above by the chamfer's outer diameter: a 0.5 hole with
      // a 0.05 chamfer gives 0.6.
      if (step == ChamferMillStep) SetD(r, 3253, 2 * hole.chamferSize + hole.diameter);
    }
    // Called last in this block, once all the circular-milling fields stand in the record.
    FinishCircleMillData(r);
  }
  // 8.
  if (GetI(r, 3337) == 3 && holeFeatures) {
    SetB(r, 3461, 1);
    SetD(r, 3462, 0);
  }
}

namespace {

void CreateStepProcess(CWizHole& hole, int32_t step, int16_t n) {
  const int32_t tool = hole.stepTool[step];
  if (tool <= 0) return;
  NewProcessSlot(n);
  SetProcessStatus(n, 1);
  SetProcessTool(n, int16_t(tool));
  SetProcessMachineType(n, 0);
  SetProcessType(n, 0, false);
  SetProcessStatus(n, 2);
  // The cutting data lookup in FillStepProcess takes no process number, so the new process must be
  // the current one before the record is filled.
  SetCurrentProcess(n);
  trOpInfo record{};
  GetProcessOpInfo(&record, n);
  LoadProcessDefaults(record, 0);
  record.setMachineType(0);
  record.setKind(0);
  AdjustDrillDefaults(record);
  FillStepProcess(hole, step, record);
  // Until this call the changes exist only in the local copy of the record.
  SetProcessOpInfo(n, record);
  if (GetHoleWizardHooks().updateCAMPaletteItems) GetHoleWizardHooks().updateCAMPaletteItems();
}

}  // namespace

void CreateStepProcesses(CWizHole& hole) {
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  // The old list and the new processes are one undo step.
  BeginMultipleUndo();
  if (hooks.deleteAllProcesses) {
    hooks.deleteAllProcesses();
  } else {
    PushUndoState(kProcessListUndo);
    for (int16_t n = kMaxProcesses; n >= 1; --n)
      if (GetProcessStatus(n) != 0) DeleteProcess(n);
  }
  CSelectList& selection = GetGeoSelectList();
  // The processes work in the coordinate system of the first selected item, or in the current one
  // when nothing is selected. It is set before the first process is created.
  uint16_t cs = GetCurOpCS();
  if (selection.Count() > 0) {
    selection.StartWalkAll();
    GeoRef ref{};
    if (selection.Next(&ref)) cs = uint16_t(GetGeoCS(ref));
  }
  SetCurOpCS(cs);
  if (CurTypeLathe() && hooks.setCAMPaletteMachine) hooks.setCAMPaletteMachine(false);
  int16_t n = 0;
  for (int32_t step = 0; step < kHoleStepCount; ++step) {
    if (!hole.stepWanted[step]) continue;
    // Counted before the tool is looked at: with three wanted steps and no tool for the second,
    // processes 1 and 3 are made. Steps that are not wanted use up no number.
    ++n;
    CreateStepProcess(hole, step, n);
  }
  EndMultipleUndo();
}

void CreateCurrentHoleProcesses() {
  if (CWizHole* hole = CurrentWizHole()) CreateStepProcesses(*hole);
}

void FinishHoleWizard() {
  CWizHole* hole = CurrentWizHole();
  if (hole && hole->depthToFullDiameter) {
    for (int16_t n = 1; n <= 98; ++n) {
      if (GetProcessStatus(n) != 2) continue;
      trOpInfo r{};
      GetProcessOpInfo(&r, n);
      if (r.kind() != 0) continue;
      const int32_t cycle = GetI(r, 3109);
      if (cycle != 2 && cycle != 3) continue;
      // Compares the end of the hole's drill point with the tap's bottom. With the top at 0, a
      // point depth of 0.8 and a tap to -0.9, -0.8 > -0.9 holds and the alert appears. It only
      // informs, and only about the first such process.
      if (GetD(r, 410) - PointDepth(hole->depth, hole->diameter, hole->GetTipAngle()) > GetD(r, 402)) {
        char first[256], second[256], text[600];
        getlocalresstr(first, 911, 35);
        getlocalresstr(second, 911, 96);
        std::snprintf(text, sizeof text, "%s%d %s", first, int(n), second);
        OK_Alert(text);
        break;
      }
    }
  }
  // Without hole features in the selection, the finished processes of kind 0 all get 3433 = 0 and
  // 3337 = 6, replacing the values FillStepProcess wrote. Those that already have both are not
  // stored again.
  if (GetGeoSelectList().CountOfKind(kHoleFeatureKind) == 0) {
    for (int16_t n = 1; n <= 98; ++n) {
      if (GetProcessStatus(n) != 2) continue;
      trOpInfo r{};
      GetProcessOpInfo(&r, n);
      if (r.kind() != 0) continue;
      if (GetI(r, 3433) == 0 && GetI(r, 3337) == 6) continue;
      SetI(r, 3433, 0);
      SetI(r, 3337, 6);
      SetProcessOpInfo(n, r);
    }
  }
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  if (hooks.pressDoIt) hooks.pressDoIt(hooks.anyOperationSelected && hooks.anyOperationSelected() ? 2 : 1);
}

// ---- Automatic wizard -------------------------------------------------------------------------------

void SetAutoWizOptions(const AutoWizOptions& options) {
  gAutoWiz = options;
  // A value out of range is replaced by the first valid one, not by the nearest: a counterbore
  // tool of 20 becomes 11, not 13.
  if (gAutoWiz.chamferTool < 1 || gAutoWiz.chamferTool > 5) gAutoWiz.chamferTool = 1;
  if (gAutoWiz.counterboreTool < 11 || gAutoWiz.counterboreTool > 13) gAutoWiz.counterboreTool = 11;
  if (gAutoWiz.millTool != 12 && gAutoWiz.millTool != 13) gAutoWiz.millTool = 12;
}

AutoWizOptions GetAutoWizOptions() { return gAutoWiz; }

int32_t MakeWizardHole(const HoleRecord& given, int16_t page, bool steps, bool changed) {
  if (!rPart.open) return -1;
  HoleRecord record = given;
  // The step switches lie in the record as consecutive 4-byte integers from offset 68, so step 2
  // would be at 76. The change is made in a copy; the caller's record stays as it was.
  if (record.kind() == kTapHole && HoleRecordInt(record, 240) != 0) SetHoleRecordInt(record, 68 + 4 * TapStep, 1);
  OpenWizardOnRecord(record, page);
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  if (changed && hooks.notifyHolePage) hooks.notifyHolePage(0);
  if (steps && hooks.notifyHolePage) hooks.notifyHolePage(1);
  if (gAutoWiz.automatic != 0 && gAutoWiz.createTools != 0) {
    CreateCurrentHoleProcesses();
    // Done before FinishHoleWizard, which asks whether an operation is selected to choose the
    // value it passes to the Do-It.
    if (hooks.deselectOperationTiles) hooks.deselectOperationTiles();
    FinishHoleWizard();
  }
  return 0;
}

int32_t SetAutoWizOptionsEntry(const int32_t* options) {
  if (!options) return -1;
  AutoWizOptions o;
  // The array must hold seven integers, in the order that GetAutoWizOptionsEntry writes them.
  // Reading the options back gives the values after SetAutoWizOptions has replaced the invalid
  // tools.
  o.automatic = options[0];
  o.second = options[1];
  o.third = options[2];
  o.createTools = options[3];
  o.chamferTool = options[4];
  o.counterboreTool = options[5];
  o.millTool = options[6];
  SetAutoWizOptions(o);
  return 0;
}

int32_t GetAutoWizOptionsEntry(int32_t* options) {
  if (!options) return -1;
  const AutoWizOptions o = GetAutoWizOptions();
  const int32_t fields[7] = {o.automatic, o.second, o.third, o.createTools, o.chamferTool, o.counterboreTool, o.millTool};
  std::memcpy(options, fields, sizeof fields);
  return 0;
}

int32_t MakeHWHoleEntry(void* data, int32_t page, int32_t steps, int32_t changed) {
  if (!data) return -1;
  HoleRecord record;
  // The whole record is copied before its version is known, so the caller's block must have the
  // full record size whatever version it carries.
  std::memcpy(record.bytes, data, kHoleRecordSize);
  if (record.version() != kHoleRecordVersion) return -1;
  // The caller's record comes back as the wizard took it (a rigid tap's step switched on).
  if (record.kind() == kTapHole && HoleRecordInt(record, 240) != 0) {
    SetHoleRecordInt(record, 68 + 4 * TapStep, 1);
    std::memcpy(data, record.bytes, kHoleRecordSize);
  }
  return MakeWizardHole(record, int16_t(page), steps != 0, changed != 0);
}
