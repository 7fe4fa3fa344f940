/*
 * Decides whether a process can make operations and gives the reason as a code. One internal
 * routine runs the tests in a fixed order; the single-code query and the collecting calls both go
 * through it after checking that the process exists. The validity calls build on the single-code
 * query. A separate check with negative codes runs before operation creation, and the last
 * function hands it and its alert to the process split as hooks.
 */
#include "machine/progitr/process_errors.h"

#include "document/processes/process_named_values.h"

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/op_table_utils.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/tool_errors.h"

namespace {

constexpr OpInfoField<int32_t> kLatheDrillCycle{437};

bool IsLatheUtilityInfo(const trOpInfo& info) { return info.machineType() == 1 && info.kind() == 4; }

// Lathe and mill drilling keep their cycle in different fields; every other machine type and kind
// answers 0.
int32_t DrillCycleType(const trOpInfo& info) {
  if (info.machineType() == 1 && info.kind() == 3) return info.get(kLatheDrillCycle);
  if (info.machineType() == 0 && info.kind() == 0) return info.get(OpInfoDrill::kCycle);
  return 0;
}

// The codes that apply to an existing process, in test order; stops after the first with
// firstOnly.
void Codes(int16_t n, bool firstOnly, std::vector<int32_t>& out) {
  trOpInfo info;
  GetProcessOpInfo(&info, n);
  // Records the code and returns firstOnly, so a test written as "condition and hit" leaves the
  // routine early only when one code is wanted; when collecting, the same line falls through to
  // the next test.
  auto hit = [&](int32_t code) {
    out.push_back(code);
    return firstOnly;
  };
  const int16_t tool = GetProcessTool(n);
  if (tool > 0) {
    CErrList tools;
    ReportToolError(tool, tools);
    if (tools.count() > 0 && hit(kProcErrTool)) return;
  }
  // On a non-lathe part machine type 1 is refused except for kind 4: type 1 with kind 3 gives
  // kProcErrMachineType, type 1 with kind 4 passes.
  if (!HasLiveTooling()) {
    const bool wrong = LathePart() ? info.machineType() != 1
                                   : info.machineType() == 1 && info.kind() != 4;
    if (wrong && hit(kProcErrMachineType)) return;
  }
  const std::string name = info.customName();
  const bool registered = !name.empty() && IsCustomOpTypeRegistered(name.c_str());
  const bool utility = IsLatheUtilityInfo(info);
  if (!name.empty() && utility && !registered && hit(kProcErrUtilityType)) return;
  if (!IsProcessDrillCycleAvailable(n) && hit(kProcErrDrillCycle)) return;
  if (!name.empty() && info.registeredFlag() != 0 && !utility && !registered)
    hit(kProcErrTypeGone);
}

}  // namespace

// The type value alone does not prove the class, so the cast must succeed before process and code
// are compared.
bool CMTKErr_Proc::same_as(const CErr& o) const {
  if (o.type() != kErrMTK) return false;
  const auto* p = dynamic_cast<const CMTKErr_Proc*>(&o);
  return p && p->process == process && p->code == code;
}

bool IsProcessDrillCycleAvailable(int16_t n) {
  trOpInfo info;
  if (GetProcessStatus(n) == 0) return true;
  GetProcessOpInfo(&info, n);
  const int32_t type = DrillCycleType(info);
  if (IsStdDrillCycle(type)) return true;
  return FindCustomDrillCycle(type, GetProcessDrillMacroName(n)) > 0;
}

int32_t GetProcessError(int16_t n) {
  if (GetProcessStatus(n) == 0) return kProcErrMissing;
  std::vector<int32_t> codes;
  Codes(n, true, codes);
  return codes.empty() ? kProcErrNone : codes.front();
}

void CollectProcessErrors(int16_t n, CErrList& list) {
  if (GetProcessStatus(n) == 0) {
    list.add(CMTKErr_Proc(n, kProcErrMissing));
    return;
  }
  std::vector<int32_t> codes;
  Codes(n, false, codes);
  for (int32_t c : codes) list.add(CMTKErr_Proc(n, c));
}

void CollectAllProcessErrors(CErrList& list) {
  // Unused numbers are skipped here, as the collector would otherwise add a missing-process record
  // for each.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0) CollectProcessErrors(n, list);
}

bool IsProcessValid(int16_t n) {
  const int32_t code = GetProcessError(n);
  return code == kProcErrNone || code == kProcErrTypeGone;
}

int32_t qvi_ValidProcess(int32_t process) {
  // The range is tested on the full 32-bit number before narrowing; 65537 would otherwise become
  // process 1.
  return process >= 1 && process <= kMaxProcesses && IsProcessValid(int16_t(process)) ? 1 : 0;
}

namespace {

constexpr double kSlack = 5e-5;
constexpr OpInfoField<double> kCutAllowance{3444};
constexpr OpInfoField<double> kSurfaceAllowance{445};

}  // namespace

int32_t CheckProcessBeforeCreation(int16_t n) {
  trOpInfo info;
  if (GetProcessStatus(n) == 0) return 0;
  GetProcessOpInfo(&info, n);
  if (!info.customName().empty()) return 0;
  const int16_t tool = GetProcessTool(n);
  if (tool < 1 || GetToolStatus(tool) != 2) return -6006;
  CErrList tools;
  ReportToolError(tool, tools);
  if (tools.count() > 0) return -6006;
  ApplyFeatureAttrDepths(info, -1);
  if (info.machineType() != 0) return 0;
  // The allowance tests need the corner radius of a mill tool; other tools skip them.
  const bool mill = GetToolType(tool) == 0;
  const double c = mill ? GetMTlCornerRad(tool) : 0.0;
  // An allowance may go down to minus the corner radius, with kSlack for rounding: at radius 0.5,
  // -0.5 passes and -0.6 fails.
  auto tooNegative = [&](double v) { return mill && v < kSlack && v < -c - kSlack; };
  const bool bottomAboveTop = info.get(OpInfoMill::kBottomZ) > info.get(OpInfoMill::kTopZ);
  switch (info.kind()) {
    case 1:
    case 2:
      if (HasSolidSelection() && tooNegative(info.get(kCutAllowance))) return -6001;
      if (IsSolidPart() && tooNegative(info.GetKindParamA())) return -6002;
      // Depth block mode 1 lifts only the bottom-above-top test; the test for geometry at several
      // heights still applies to it.
      if (bottomAboveTop && info.get(OpInfoCut::kDepthBlockMode) != 1) return -6004;
      if (info.get(OpInfoCut::kDepthBlockMode) != 0 && HasProcessGeoAtSeveralZ(n)) return -6005;
      return 0;
    case 4:
      if (tooNegative(info.get(kSurfaceAllowance))) return -6001;
      if (IsSolidPart() && tooNegative(info.GetKindParamA())) return -6002;
      if (bottomAboveTop) return -6004;
      return 0;
    default:
      return 0;
  }
}

void AlertProcessCheck(int32_t code) {
  if (qvi_GetSilent()) return;
  int16_t text = 0;
  switch (code) {
    case -6001: text = 1; break;
    case -6002: text = 2; break;
    case -6003: text = 3; break;
    case -6004: text = 11; break;
    case -6005: text = 12; break;
    // Codes without a text, such as 0 and -6006, end here without an alert.
    default: return;
  }
  OK_Alert(int16_t(120), text);
}

void InstallProcessCreationCheck() {
  ProcessCreationCheckHooks hooks;
  hooks.check = &CheckProcessBeforeCreation;
  hooks.alert = &AlertProcessCheck;
  SetProcessCreationCheckHooks(hooks);
}
