#include "post/flow/drill_queries.h"

#include <strings.h>

#include <cmath>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/ctool_fields.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_op_conditions.h"
#include "services/custom_op_registries.h"

namespace {

constexpr double kSameTol = 0.00005;
constexpr int32_t kRLevelControl = 55;  // a tool-control element that changes the R level

bool OpInfoOf(int16_t op, trOpInfo& info) { return op > 0 && GetOpStatus(op) != 0 && GetOpInfo(&info, op) != nullptr; }
bool IsKind(int16_t op, int32_t machine, int32_t kind) {
  trOpInfo info;
  return OpInfoOf(op, info) && info.get(OpInfoCommon::kMachineType) == machine && info.get(OpInfoCommon::kKind) == kind;
}
bool IsMill(int16_t op, int32_t kind) { return IsKind(op, 0, kind); }

bool FiveAxisCustomOp(int16_t op) { return IsMill(op, 4) && GetOpCustomName(op) == k5AxisTypeName; }

// The peck values of a five-axis drill, a mill drill or a lathe drill.
double PeckField(int16_t op, bool retract) {
  if (FiveAxisCustomOp(op)) return retract ? GetOp5AxisPeckRetract(op) : GetOp5AxisPeckClear(op);
  trOpInfo info;
  if (!OpInfoOf(op, info)) return 0.0;
  if (info.get(OpInfoCommon::kMachineType) == 1)
    return retract ? info.get(OpInfoLathe::kPeckRetract) : info.get(OpInfoLathe::kPeckClear);
  return retract ? info.get(OpInfoDrill::kPeckRetract) : info.get(OpInfoDrill::kPeckClear);
}

bool Near(double a, double b) { return std::fabs(a - b) <= kSameTol; }
// Moves that make a drill path something other than a pattern of holes.
bool IsPatternBreaker(int32_t type) {
  switch (type) {
    case kFeatLine: case kFeatCircle: case kFeatRapid: case kFeatCurveSpan: case kFeatThread:
    case kFeatArcThread:
      return true;
    default:
      return (type >= 16 && type <= 19) || (type >= 32 && type <= 38);
  }
}
bool HasStoredPath(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  return slot >= 0 && StoredPathExists(0, slot);
}

}  // namespace

bool IsOp5AxisDrillOp(int16_t op) {
  if (!FiveAxisCustomOp(op) || !OpPathHasIJK(op)) return IsDrillForPost(op);
  CustomDataField field;
  int32_t cycle = 0;
  return CustomDataDescriptors::FindField(k5AxisDrillStream, "CycleType", &field) && field.type == 4 &&
         GetOpCustomStreamDataField(op, k5AxisDrillStream, "CycleType", &cycle) != 0;
}

bool IsDrillCycle(int16_t op, int32_t cycle) { return IsOp5AxisDrillOp(op) && GetOpDrillCycleType(op) == cycle; }

double GetOpPeckValue(int16_t op) {
  const int32_t cycle = GetOpDrillCycleType(op);
  return PeckField(op, cycle == 5 || cycle == 6 || cycle == 8);
}

bool IsMillThreadOp(int16_t op) { return IsMill(op, 3); }
bool IsContourLikeOp(int16_t op) { return IsMill(op, 1) || (IsMill(op, 0) && GetOpDrillCycleType(op) == 13); }
bool IsPocketLikeOp(int16_t op) { return IsMill(op, 2) || (IsMill(op, 0) && GetOpDrillCycleType(op) == 12); }
bool IsLatheIJKOp(int16_t op) {
  trOpInfo info;
  return OpInfoOf(op, info) && info.get(OpInfoCommon::kMachineType) == 1 && info.get(OpInfoCommon::kKind) != 4 &&
         OpPathHasIJK(op);
}

bool IsMoveToolOp(int16_t op) {
  if (op <= 0) return false;
  const std::string name = GetOpCustomName(op);
  const size_t dot = name.rfind('.');
  const std::string last = dot == std::string::npos || dot + 1 == name.size() ? name : name.substr(dot + 1);
  return strcasecmp(last.c_str(), "MoveTool") == 0;
}

bool IsOpCSTilted(int16_t op) {
  trOpInfo info;
  if (!OpInfoOf(op, info) || info.get(OpInfoCommon::kMachineType) != 0) return false;
  const trMatrix* m = GetCSMatrix(GetOpCS(op));
  if (!m) return false;
  bool flagged = false;
  return !MatrixPlanar(*m, &flagged) || flagged;
}

bool SameDrillPattern(int16_t later, int16_t earlier) {
  for (int16_t op : {later, earlier})
    if (op < 1 || !IsMill(op, 0) || !HasStoredPath(op)) return false;
  if (GetOpProcessID(later) != GetOpProcessID(earlier) || GetOpCS(later) != GetOpCS(earlier) ||
      GetOpFlow(later) != GetOpFlow(earlier))
    return false;
  CPath a = OpenOpToolpath(later, false);
  CPath b = OpenOpToolpath(earlier, false);
  const int32_t n = a.count();
  if (n != b.count() || n <= 1) return false;
  TPt3d firstA, firstB;
  int32_t ia = 0, ib = 0;
  if (!a.first_point(&firstA, &ia) || !b.first_point(&firstB, &ib)) return false;
  const double dz = firstA.z - firstB.z;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  const bool sameZ = def && def->formInfo.noDrillSubsWithZ;
  CFeature fa, fb;
  for (int32_t i = 0; i < n; ++i) {
    if (!a.get(i, fa) || !b.get(i, fb) || fa.type != fb.type) return false;
    if (fa.type == kFeatPoint) {
      const TPt3d pa = fa.end(), pb = fb.end();
      if (!Near(pa.x, pb.x) || !Near(pa.y, pb.y)) return false;
      if (sameZ && !Near(pa.z, firstA.z)) return false;
      if (!Near(pa.z - pb.z, dz)) return false;
      continue;
    }
    if (IsPatternBreaker(fa.type)) return false;
    if (fa.type == kFeatCTool) {
      const bool ra = ctool::Code(fa) == kRLevelControl, rb = ctool::Code(fb) == kRLevelControl;
      if (ra != rb) return false;
      if (ra && (!Near(ctool::At<double>(fa, 12), ctool::At<double>(fb, 12)) ||
                 !Near(ctool::At<double>(fa, 20), ctool::At<double>(fb, 20))))
        return false;
    }
  }
  return true;
}

void ResolveOpAttributeName(int16_t, const std::string& name, std::string& group, std::string& key) {
  group.clear();
  key.clear();
  // A custom drill cycle's stream names come first once the custom drill cycle interface gives
  // them (docs/pending.md): until then no operation uses one.
  const size_t colon = name.find(':');
  if (colon == std::string::npos) {
    key = name;
    return;
  }
  group = name.substr(0, colon);
  const size_t next = name.find(':', colon + 1);
  key = name.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
}
