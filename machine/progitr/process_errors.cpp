#include "machine/progitr/process_errors.h"

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/tool_errors.h"

namespace {

constexpr OpInfoField<int32_t> kLatheDrillCycle{437};

bool IsLatheUtilityInfo(const trOpInfo& info) { return info.machineType() == 1 && info.kind() == 4; }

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
  // Processes keep no macro name of their own yet: a type-14 cycle needs one registered
  // under the empty name.
  return FindCustomDrillCycle(type, std::string());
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
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0) CollectProcessErrors(n, list);
}

bool IsProcessValid(int16_t n) {
  const int32_t code = GetProcessError(n);
  return code == kProcErrNone || code == kProcErrTypeGone;
}
