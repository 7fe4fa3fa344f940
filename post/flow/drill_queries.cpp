/*
 * Answers questions about an operation from its info record, stored toolpath, custom data and, for
 * turning, its post record. The kind predicates load the info record first and compare machine
 * type and kind, so an operation that cannot be looked up gives false. The geometric queries open
 * the toolpath themselves and read points from it. The attribute functions share one route: the
 * name is split into group and key, the schema gives the type, and the value is read as raw bytes,
 * with the working operation's post text as the fallback.
 */
#include "post/flow/drill_queries.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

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
#include "post/flow/post_op_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_conditions.h"
#include "post/output/op_frames.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/post_texts.h"
#include "services/custom_op_registries.h"

namespace {

constexpr double kSameTol = 0.00005;
constexpr int32_t kRLevelControl = 55;  // a tool-control element that changes the R level

// The number and status are checked before the record is read; callers use info only after a true
// result.
bool OpInfoOf(int16_t op, trOpInfo& info) { return op > 0 && GetOpStatus(op) != 0 && GetOpInfo(&info, op) != nullptr; }
bool IsKind(int16_t op, int32_t machine, int32_t kind) {
  trOpInfo info;
  return OpInfoOf(op, info) && info.get(OpInfoCommon::kMachineType) == machine && info.get(OpInfoCommon::kKind) == kind;
}
bool IsMill(int16_t op, int32_t kind) { return IsKind(op, 0, kind); }

bool FiveAxisCustomOp(int16_t op) { return IsMill(op, 4) && GetOpCustomName(op) == k5AxisTypeName; }

// The peck values of a five-axis drill, a mill drill or a lathe drill.
double PeckField(int16_t op, bool retract) {
  // This test has to come first: a five-axis custom operation is also a mill operation and would
  // otherwise be read through the drill fields at the end.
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
      // A type not caught here is not rejected outright; SameDrillPattern still requires both
      // paths to have the same type at that index.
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
  // The schema must declare the field as type 4 before the read, because the value is written into
  // a 32-bit integer. The read has to succeed, but the cycle number itself is not judged here.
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
  // "Tools.MoveTool" gives "MoveTool" and matches; "MoveTool." ends with the dot, keeps its whole
  // text and does not match.
  const std::string last = dot == std::string::npos || dot + 1 == name.size() ? name : name.substr(dot + 1);
  return strcasecmp(last.c_str(), "MoveTool") == 0;
}

bool IsOpCSTilted(int16_t op) {
  trOpInfo info;
  if (!OpInfoOf(op, info) || info.get(OpInfoCommon::kMachineType) != 0) return false;
  const trMatrix* m = GetCSMatrix(GetOpCS(op));
  if (!m) return false;
  bool flagged = false;
  // MatrixPlanar also reports through flagged, and a set flag counts as tilted even when the
  // matrix itself tests as planar. The call stands on the left so that the flag is written before
  // it is read.
  return !MatrixPlanar(*m, &flagged) || flagged;
}

double GetOpCutDepth(int16_t op) {
  trOpInfo info;
  if (op <= 0 || !OpInfoOf(op, info)) return 0.0;
  if (info.get(OpInfoCommon::kMachineType) == 1) {
    // A turning cycle's depth from its station: a rough cycle's X step of a pass, a thread's cut.
    const OpInstID first{op, 1};
    const auto it = PostOpRecords().find(first);
    // Instance 1 may have no record, or a record without lathe data; both give a depth of 0.
    if (it == PostOpRecords().end() || !it->second || !it->second->latheOp) return 0.0;
    const trLatheOperation& s = *it->second->latheOp;
    const int32_t kind = GetOpTurnCycleCode(first);
    // The stored step may carry a sign, and the depth drops it: -2.5 gives 2.5.
    if (kind == 3 || kind == 4 || kind == 5) return std::fabs(s.rPShift.taperX);
    return kind == 7 ? std::fabs(s.rThread.cutDepth) : 0.0;
  }
  if (info.get(OpInfoCommon::kMachineType) != 0) return 0.0;
  const int32_t kind = info.get(OpInfoCommon::kKind);
  if (kind == 1 || kind == 2) return info.GetDepthPerCut();
  if (kind != 0) return 0.0;
  // Special cycles take their depth from the record and return before the toolpath is opened.
  if (OpInfoDrill::IsSpecialCycle(info.get(OpInfoDrill::kCycle))) return info.GetDepthPerCut();
  CPath path = OpenOpToolpath(op, false);
  TPt3d bottom;
  int32_t at = 0;
  if (!path.is_open() || !path.first_point(&bottom, &at)) return 0.0;
  // An R level of 5 and a first point at Z -20 give a depth of 25. Later holes are not looked at,
  // even if they are deeper.
  return info.get(OpInfoCommon::kClearance0) - bottom.z;
}

bool IsLatheCutNormalNegative(int32_t axis, int16_t op) {
  if (axis < 0 || axis > 2 || op <= 0) return false;
  const auto it = PostOpRecords().find(OpInstID{op, 1});
  // The post half of the record is required as well, because the work piece for the cutting frame
  // is taken from it below.
  if (it == PostOpRecords().end() || !it->second || !it->second->latheOp || !it->second->postOp ||
      !IsPostableLatheOp(op))
    return false;
  CPath path = OpenOpToolpath(op, false);
  if (path.has_no_moves(false)) return false;
  TPt3d first, last;
  int32_t at = 0;
  if (!path.first_point(&first, &at) || !path.last_point(&last, &at)) return false;
  TPt3d d{last.x - first.x, last.y - first.y, last.z - first.z};
  // Without a direction there is no normal, and a zero vector would have no meaningful sign.
  if (d.x == 0 && d.y == 0 && d.z == 0) return false;
  const bool match = IsOpToolCutDirMatch(op);
  if (match) d.y = -d.y;
  TPt3d n{-d.y, d.x, 0};
  // Together with the negated d.y, a match reverses only the Y part of the normal: for tool side 1
  // the result is (dy, -dx) without a match and (dy, dx) with one. Changing either step alone
  // would turn the X part as well.
  if ((GetOpToolSide(op) == 1) != match) n = TPt3d{-n.x, -n.y, -n.z};
  // Into the tool's cutting frame on the operation's work piece.
  const trMatrix cutting = GetToolCuttingCSMatrix(GetOpTool(op), it->second->postOp->workpiece);
  TransformNorm(n, cutting);
  const double c = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
  // Just the sign counts, so the normal need not have unit length; a component of exactly zero
  // gives false.
  return c < 0;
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
  // Elements are compared by index, so the counts must agree before the loop starts.
  if (n != b.count() || n <= 1) return false;
  TPt3d firstA, firstB;
  int32_t ia = 0, ib = 0;
  if (!a.first_point(&firstA, &ia) || !b.first_point(&firstB, &ib)) return false;
  // First holes at Z -12 and -2 give a shift of -10, and every later pair must show the same -10
  // within the tolerance. This lets a whole pattern sit at another height and still match.
  const double dz = firstA.z - firstB.z;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  // Without a loaded post definition the stricter rule of one Z for all holes stays off.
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
    // The types are already known to be equal, so testing one of the two elements is enough.
    if (IsPatternBreaker(fa.type)) return false;
    if (fa.type == kFeatCTool) {
      const bool ra = ctool::Code(fa) == kRLevelControl, rb = ctool::Code(fb) == kRLevelControl;
      // Other tool controls may differ in code and content; a mismatch arises only when one side
      // changes the R level and the other does not.
      if (ra != rb) return false;
      if (ra && (!Near(ctool::At<double>(fa, 12), ctool::At<double>(fb, 12)) ||
                 !Near(ctool::At<double>(fa, 20), ctool::At<double>(fb, 20))))
        return false;
    }
  }
  return true;
}

void ResolveOpAttributeName(int16_t op, const std::string& name, std::string& group, std::string& key) {
  group.clear();
  key.clear();
  // A field of the operation's custom drill cycle is read from the cycle's own stream.
  std::string macro, stream;
  CustomDataField field;
  // The chain runs in order of need: the macro name leads to the stream name, the stream to its
  // descriptor, and then the field is looked up. The whole name is tried, colons included, and a
  // failure at any step falls through to the split at the colon.
  if (qv_cdc_GetOpCustomDrillCycleMacroName(op, macro) && qv_cdc_GetCustomDrillCycleStreamName(macro, stream) &&
      qv_cdc_CreateCustomDrillCycleDataDescriptor(stream) &&
      CustomDataDescriptors::FindField(stream.c_str(), name.c_str(), &field)) {
    group = stream;
    key = name;
    return;
  }
  const size_t colon = name.find(':');
  if (colon == std::string::npos) {
    key = name;
    return;
  }
  group = name.substr(0, colon);
  const size_t next = name.find(':', colon + 1);
  // "Setup:Depth:x" gives group "Setup" and key "Depth"; ":Depth" gives an empty group and so
  // means the operation's own data.
  key = name.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
}

namespace {

// The post text the working operation holds under a name ("PSSTART:" or "PSEND:" and its name).
std::string WorkingOpPostText(const std::string& name) {
  // The text belongs to the current working operation, which need not be the operation number
  // passed to the attribute functions.
  const PostOpInstance& w = CurWhichOp();
  return LookupPostTextValue(OpInstID{w.op, w.inst}, name);
}
// The attribute's bytes, as long as its schema makes it; empty when it cannot be read.
std::string ReadOpAttribute(int16_t op, const std::string& group, const std::string& key) {
  CustomDataField field;
  const std::string descriptor = group.empty() ? GetOpCustomName(op) : group;
  if (!CustomDataDescriptors::FindField(descriptor.c_str(), key.c_str(), &field) || field.length <= 0) return {};
  // The readers receive a bare pointer without a size, so the buffer must already have the full
  // length from the schema.
  std::string bytes(static_cast<size_t>(field.length), '\0');
  const bool read = group.empty() ? GetOpCustomDataField(op, key.c_str(), bytes.data())
                                  : GetOpCustomStreamDataField(op, group.c_str(), key.c_str(), bytes.data()) != 0;
  return read ? bytes : std::string();
}
template <typename T>
double AsNumber(const std::string& bytes) {
  // Too few bytes count as 0. Copying into a T avoids any demand on the alignment of the text's
  // storage.
  if (bytes.size() < sizeof(T)) return 0.0;
  T v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return static_cast<double>(v);
}
// The run-wide text buffer the text attributes are read into.
std::string& AttributeTextBuffer() {
  static std::string text;
  return text;
}

}  // namespace

int32_t GetOpAttributeType(int16_t op, const std::string& group, const std::string& key) {
  if (op <= 0) return 0;
  CustomDataField field;
  const std::string descriptor = group.empty() ? GetOpCustomName(op) : group;
  return CustomDataDescriptors::FindField(descriptor.c_str(), key.c_str(), &field) ? field.type : 0;
}

double GetOpAttributeNumber(const std::string& name, int16_t op) {
  std::string group, key;
  ResolveOpAttributeName(op, name, group, key);
  const int32_t type = GetOpAttributeType(op, group, key);
  // Numeric types are settled here: if their bytes cannot be read the result is 0, without trying
  // the post text. Text attributes and unknown names go on to the fallback below, where strtod
  // takes the leading number, so "12.5mm" gives 12.5 and "abc" gives 0.
  if (type == 1 || type == 2 || type == 4 || type == 8) {
    const std::string bytes = ReadOpAttribute(op, group, key);
    switch (type) {
      case 1: return AsNumber<int8_t>(bytes);
      case 2: return AsNumber<int16_t>(bytes);
      case 4: return AsNumber<int32_t>(bytes);
      default: return AsNumber<double>(bytes);
    }
  }
  const std::string text = WorkingOpPostText(name);
  return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

int32_t GetOpAttributeInt(const std::string& name, int16_t op) {
  // The fraction is cut toward zero, 2.9 to 2 and -2.9 to -2; the number has to fit 32 bits.
  return static_cast<int32_t>(GetOpAttributeNumber(name, op));
}

std::string GetOpAttributeText(const std::string& name, int16_t op) {
  std::string group, key;
  ResolveOpAttributeName(op, name, group, key);
  // Numeric attributes take this branch too: they are not formatted as text, and the post text
  // under the name is returned instead.
  if (GetOpAttributeType(op, group, key) < 9) return WorkingOpPostText(name);
  std::string& buffer = AttributeTextBuffer();
  buffer.clear();
  const std::string bytes = ReadOpAttribute(op, group, key);
  buffer.assign(bytes.c_str());  // up to its first zero byte
  return buffer;
}

bool HasOpAttribute(const std::string& name, int16_t op) {
  std::string group, key;
  ResolveOpAttributeName(op, name, group, key);
  // An attribute counts as present when the schema declares it, whether or not its value can be
  // read.
  return GetOpAttributeType(op, group, key) >= 1 || !WorkingOpPostText(name).empty();
}
