#include "document/op_link_queries.h"

#include <cstring>
#include <map>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/steppers/mach_tree.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"

#include <cmath>

namespace {
OpWrapQueryHooks gWrapHooks;

constexpr int32_t kBoolParamType = 4;
// End-level kind of a mill drilling record: which height the drill's part-zero Z is.
constexpr OpInfoField<int32_t> kDrillEndLevelKind{3163};

bool Complete(int16_t op) { return op >= 1 && GetOpStatus(op) == 2; }

bool ToolMoves(int16_t op) { return GetToolStatus(GetOpTool(op)) == 2; }

// Shared rule of the off-part decisions: the operation says so ("EndOffPart" or "StartOffPart"),
// or works at home; either way only when it moves an axis or its tool.
bool OffPart(int16_t op, const char* declared) {
  if (!Complete(op)) return false;
  if (!GetOpBoolParam(op, declared) && !GetOpBoolParam(op, "AtHome")) return false;
  if (GetOpBoolParam(op, "MovesAxis")) return true;
  return ToolMoves(op) && GetOpBoolParam(op, "MovesTool");
}

trOpInfo InfoOf(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info;
}
}  // namespace

double trOpInfo::GetDepthPerCut() const {
  if (IsContourPocketInfo(*this)) return get(OpInfoCut::kCutDepth);
  if (IsInfoSpecialDrill(*this)) return get(OpInfoDrill::kBoreEqualZStep);
  return 0.0;
}

void SetOpWrapQueryHooks(const OpWrapQueryHooks& hooks) { gWrapHooks = hooks; }
const OpWrapQueryHooks& GetOpWrapQueryHooks() { return gWrapHooks; }

bool GetOpBoolParam(int16_t op, const char* name) {
  if (!Complete(op) || !name) return false;
  CustomDataField f;
  if (!CustomDataDescriptors::FindField(GetOpCustomName(op).c_str(), name, &f)) return false;
  if (f.type != kBoolParamType || f.length <= 0 || f.length > 8) return false;
  uint8_t value[8] = {};
  if (!GetOpCustomDataField(op, name, value)) return false;
  for (int32_t i = 0; i < f.length; ++i)
    if (value[i] != 0) return true;
  return false;
}

bool OpMovesTool(int16_t op) { return Complete(op) && ToolMoves(op) && GetOpBoolParam(op, "MovesTool"); }

bool OpMovesToolHome(int16_t op) {
  return OpMovesTool(op) && GetOpBoolParam(op, "AtHome");
}

bool OpHasToolpath(int16_t op) {
  if (!Complete(op)) return false;
  return !(IsLUtilityInfo(InfoOf(op)) && !OpMovesTool(op));
}

bool OpEndsOffPart(int16_t op) { return OffPart(op, "EndOffPart"); }
bool OpStartsOffPart(int16_t op) { return OffPart(op, "StartOffPart"); }

bool GetOpWrapInfo(int16_t op, OpWrapInfo& out) {
  out = OpWrapInfo{};
  if (op < 1 || !gWrapHooks.getOpWrapInfo) return false;
  return gWrapHooks.getOpWrapInfo(op, out);
}
bool IsWPAxisAlongCSZ(int16_t cs) { return gWrapHooks.isWPAxisAlongCSZ && gWrapHooks.isWPAxisAlongCSZ(cs); }
bool IsWPAxisInCSPlane(int16_t cs) { return gWrapHooks.isWPAxisInCSPlane && gWrapHooks.isWPAxisInCSPlane(cs); }

namespace {
bool WrapsMill(int16_t op) {
  if (!Complete(op) || GetOpMachineType(op) != 0) return false;
  OpWrapInfo wrap;
  return GetOpWrapInfo(op, wrap) && wrap.enabled;
}
}  // namespace

bool OpUsesPolarInterp(int16_t op) { return WrapsMill(op) && IsWPAxisAlongCSZ(GetOpCS(op)); }
bool OpUsesCylInterp(int16_t op) { return WrapsMill(op) && IsWPAxisInCSPlane(GetOpCS(op)); }

bool OpPathHasIJK(int16_t op) {
  if (!Complete(op)) return false;
  CPath path = OpenOpToolpath(op, false);
  // The post asks this for every feature it writes, and the scan reads the whole toolpath: the
  // answer is kept for the path state it was read from. Change stamps are unique over the
  // process, so a changed path, another one or a reopened one never matches the kept answer.
  static uint64_t knownStamp = 0;
  static bool knownAnswer = false;
  const uint64_t stamp = path.change_stamp();
  if (stamp != 0 && stamp == knownStamp) return knownAnswer;
  // The tool-axis kinds as a set of type codes, for the path's walk over its records.
  static const uint64_t kinds = [] {
    uint64_t set = 0;
    for (int32_t t = 0; t < 64; ++t)
      if (IsToolAxisKind(t)) set |= uint64_t(1) << t;
    return set;
  }();
  const bool found = path.find_type(kinds) >= 0;
  knownStamp = stamp;
  knownAnswer = found;
  return found;
}

bool OpNeedsInterpMarkers(int16_t op) {
  return OpUsesPolarInterp(op) || OpUsesCylInterp(op) || OpPathHasIJK(op);
}

bool OpPartZeroMode(int16_t op, int32_t* mode) {
  if (mode) *mode = 0;
  if (!OpHasToolpath(op) || OpStartsOffPart(op)) return false;
  const trOpInfo info = InfoOf(op);
  if (mode && IsDrillInfo(info)) *mode = info.get(kDrillEndLevelKind);
  return true;
}

double GetOpPartZeroZ(int16_t op) {
  int32_t mode = 0;
  if (!OpPartZeroMode(op, &mode)) return 0.0;
  const trOpInfo info = InfoOf(op);
  switch (mode) {
    case 0:
    case 3:
      return info.get(OpInfoCommon::kClearance0);
    case 2:
      return info.get(OpInfoCommon::kZValue);
    default:
      break;
  }
  if (gWrapHooks.partZeroThroughRotation) return gWrapHooks.partZeroThroughRotation(op);
  const OpServiceHooks& h = GetOpServiceHooks();
  return h.wpPartOffsetZ ? h.wpPartOffsetZ() : 0.0;
}

double GetOpStartZ(int16_t op) {
  if (!OpHasToolpath(op) || OpEndsOffPart(op)) return 0.0;
  return InfoOf(op).get(OpInfoCommon::kZValue);
}

void InstallOpLinkQueries() {
  OpAccessHooks hooks = GetOpAccessHooks();
  hooks.getOpPartZeroZ = [](int16_t op) { return GetOpPartZeroZ(op); };
  SetOpAccessHooks(hooks);
  StepperServices steps = GetStepperServices();
  steps.GetOpCSList = [](int16_t op) { return GetOpCSList(op); };
  steps.GetOpBaseCSList = [](int16_t op) { return GetOpBaseCSList(op); };
  // The steppers ask about operations that may be gone: their neutral answers, no alert.
  steps.GetOpTool = [](int16_t op) -> int16_t {
    return GetOpStatus(op) == 0 ? int16_t(0) : int16_t(GetOpTool(op));
  };
  steps.GetOpToolTG = [](int16_t op) { return GetOpToolTG(op); };
  steps.GetOpStatus = [](int16_t op) { return GetOpStatus(op); };
  steps.GetProcessStatus = [](int16_t n) { return GetProcessStatus(n); };
  steps.GetOpWorkpiece = [](int16_t op) { return GetOpStatus(op) == 0 ? 1 : GetOpWorkpiece(op); };
  steps.GetOpRotHint = [](int16_t op, trRotHint& hint) {
    if (GetOpStatus(op) == 0) return;
    uint8_t bytes[sizeof(trRotHint)];
    GetOpRotHint(op, bytes);
    std::memcpy(&hint, bytes, sizeof hint);
  };
  SetStepperServices(steps);
  // Wrapping and the work-piece axis tests answer from the records' rotary blocks.
  InstallRotaryQueries();
}

namespace {
// The turned CS of a rotary-positioned surface operation lives as long as its entry here: the
// list hands out numbers, and a temporary CS needs a holder to stay. An entry is made again
// when its base CS or angle changes or a rebuild of the machine-side CSs dropped it, and all go
// with the part.
struct TurnedCS {
  int16_t base = 0;
  double angle = 0;
  TempCSRef ref;
};
std::map<int16_t, TurnedCS>& TurnedCSs() {
  static std::map<int16_t, TurnedCS> entries;
  return entries;
}
void DropTurnedCSs(const char*) { TurnedCSs().clear(); }

bool IsTurnedSurfaceInfo(const trOpInfo& info) {
  return IsSurfaceInfo(info) && info.get(OpInfoSurface::kBallOptionGate) == 0 &&
         info.get(OpInfoSurface::kBallOption) == 2;
}
}  // namespace

std::vector<int16_t> GetOpCSList(int16_t op) {
  static const bool registered = [] {
    for (int32_t event : {0, 1, 2}) qv_SetFileIOCallBack(event, &DropTurnedCSs);
    return true;
  }();
  (void)registered;
  if (op < 1 || GetOpStatus(op) == 0) {
    TurnedCSs().erase(op);
    return {};
  }
  const int16_t c = GetOpEffectiveCS(op);
  const trOpInfo info = InfoOf(op);
  if (!IsTurnedSurfaceInfo(info)) {
    TurnedCSs().erase(op);
    return {c};
  }
  const double angle = info.get(OpInfoSurface::kTurnedCSAngle);
  TurnedCS& e = TurnedCSs()[op];
  if (e.ref.cs == 0 || e.base != c || e.angle != angle || !IsTempCSRefLive(e.ref)) {
    TempCSRef fresh;
    MakeRotatedTempCSRef(fresh, c, angle);
    e = TurnedCS{c, angle, fresh};
  }
  return {e.ref.cs != 0 ? e.ref.cs : c};
}

std::vector<int16_t> GetOpBaseCSList(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return {};
  return {GetOpCS(op)};
}

bool GetMOpRapidIn(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) {
    OK_Alert("GetMOpRapidIn: Bad op status");
    return false;
  }
  return IsOpInfoRapidIn(InfoOf(op));
}

bool trOpInfo::IsLimitPairAscending() const {
  return get(OpInfoCommon::kLimitPairFirst) < get(OpInfoCommon::kLimitPairSecond);
}

// No record calls for tool-geometry rewriting until the tool-geometry reader is there: the path
// is left as it is.
void trOpInfo::AdjustPathForTool(int32_t /*direction*/, CPath& /*path*/) const {}
