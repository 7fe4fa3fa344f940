#include "machine/progitr/op_errors.h"

#include <string>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/tg_table.h"
#include "tools/keys/tool_info.h"
#include "pathdata/store/path_tables.h"

namespace {

// True when the turret group reaches the work piece. A group without a definition leaves the
// question to the machine it belongs to: it reaches every work piece.
bool TGReachesWP(int32_t tg, int32_t wp) {
  const CTGDef* def = GetTGDef(tg);
  if (!def) return true;
  for (int32_t i = 0; i < def->get_access_wps(); ++i)
    if (def->access_wp(i).wp_id() == wp) return true;
  return false;
}

bool HasToolpath(int16_t op) {
  const int32_t index = OpSlotPathIndex(0, GetOpDataIndex(op));
  return index >= 0 && StoredPathExists(0, int16_t(index));
}

}  // namespace

bool CMTKErr_Op::same_as(const CErr& o) const {
  if (o.type() != kErrMTK) return false;
  const auto* p = dynamic_cast<const CMTKErr_Op*>(&o);
  return p && p->op == op && p->code == code;
}

void CheckOp(int16_t op, bool collectAll, CErrList& list) {
  auto report = [&](int32_t code) {
    list.add(CMTKErr_Op(op, code));
    return !collectAll;
  };
  if (GetOpStatus(op) == 0) {
    report(kOpErrMissing);
    return;
  }
  trOpInfo info;
  GetOpInfo(&info, op);
  const bool utility = IsLUtilityInfo(info);

  const int32_t flow = GetOpFlow(op);
  if ((flow <= 0 || flow > GetFlowCount()) && report(kOpErrFlow)) return;

  const int32_t tool = GetOpTool(op);
  const int32_t wp = GetOpWorkpiece(op);
  if (tool > 0) {
    if (GetToolStatus(tool) != 0) {
      if (info.machineType() == 0) {
        if (!TGToolPosSpinsTool(GetToolTG(tool), GetToolTGPos(tool)) &&
            report(kOpErrToolDoesNotSpin))
          return;
      } else if (info.machineType() == 1 && !utility && HasToolpath(op) && !IsLatheWP(wp) &&
                 report(kOpErrNotLatheWP)) {
        return;
      }
    } else if (report(kOpErrToolGone)) {
      return;
    }
  }
  if (!WPExists(wp) && report(kOpErrNoWorkPiece)) return;
  if (tool > 0 && !TGReachesWP(GetToolTG(tool), wp) && report(kOpErrUnreachable)) return;

  const std::string name = info.customName();
  const bool registered = !name.empty() && IsCustomOpTypeRegistered(name.c_str());
  if (!name.empty() && utility && !registered && report(kOpErrUtilityType)) return;

  const int32_t cycle = GetOp5AxisCycleType(op);
  if ((cycle >= 6 && cycle <= 11) || cycle == 14) {
    const std::string macro = cycle == 14 ? GetOpCustomCycleMacroName(op) : std::string();
    if (FindCustomDrillCycle(cycle, macro) < 0 && report(kOpErrDrillCycle)) return;
  }
  if (!name.empty() && info.registeredFlag() != 0 && !utility && !registered)
    list.add(CMTKErr_Op(op, kOpErrTypeGone));
}

int32_t FirstOpError(int16_t op) {
  CErrList list;
  CheckOp(op, false, list);
  if (list.count() == 0) return kOpErrNone;
  const auto* e = dynamic_cast<const CMTKErr_Op*>(&list[0]);
  return e ? e->code : kOpErrNone;
}

void CheckAllOps(CErrList& list) {
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) == 0 && GetOpStoredStatus(op) != 0) SetOpStatus(op, 0);
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) CheckOp(op, true, list);
}

void InstallOpCheck() { SetFirstOpErrorHook(&FirstOpError); }
