// The machine side of a program iterator's position for plug-ins: its axes with their values,
// types and limits, each flow's axis set, interpolation set, compensation, operation, tool,
// turret group, work piece and repeats, the spindles and rotary axes of turret groups and work
// pieces, the machine tree and transforms between its nodes, the errors of the run, the
// inter-operation events, the loaded tools, the released sync points and the flows that wait or
// have finished.
#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/prog_itr_errors.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/sync_data.h"
#include "machine/tree/rot_solutions.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/rot_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_mach_tree.h"
#include "plugins/api/api_support_checks.h"
#include "plugins/api/progitr/api_prog_itr.h"

using qvprogitr::ItrOf;

namespace {

constexpr size_t kTextMax = 255;  // the 256-byte buffers of names and messages

void CopyText(const std::string& text, char* out) {
  const size_t n = std::min(text.size(), kTextMax);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void Put3(double* out, double a, double b, double c) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
}

bool IsSystemName(const std::string& name) { return name.rfind("SystemAxis:", 0) == 0; }

// The iterator's axes in name order, the machine's and the plug-ins' custom ones together.
struct AxisEntry {
  std::string name;
  const MachTree::AxisNode* node;
};

std::vector<AxisEntry> AllAxes(const ProgItr& itr, bool customOnly, bool withSystem) {
  const auto& d = itr.get_impl();
  std::vector<AxisEntry> out;
  if (!customOnly)
    for (const auto& [name, node] : d.AxisNodes)
      if (node && (withSystem || !IsSystemName(name))) out.push_back({name, node.get()});
  for (const auto& [name, node] : d.CustomAxes)
    if (node && (withSystem || !IsSystemName(name)) && (customOnly || !d.AxisNodes.count(name)))
      out.push_back({name, node.get()});
  std::sort(out.begin(), out.end(), [](const AxisEntry& a, const AxisEntry& b) { return a.name < b.name; });
  return out;
}

const MachTree::AxisNode* FindAxis(const ProgItr& itr, const char* name, bool customOnly) {
  const auto& d = itr.get_impl();
  if (!customOnly) {
    auto it = d.AxisNodes.find(name);
    if (it != d.AxisNodes.end() && it->second) return it->second.get();
  }
  auto c = d.CustomAxes.find(name);
  return c != d.CustomAxes.end() && c->second ? c->second.get() : nullptr;
}

int32_t AxisTypeOf(const MachTree::AxisNode& a) { return CustomAxisKindToApi(int32_t(a.axis_type())); }

struct AxisOuts {
  char* names = nullptr;
  double* values = nullptr;
  int32_t* types = nullptr;
  int32_t* flags1 = nullptr;
  int32_t* flags2 = nullptr;
  double* steps = nullptr;
  double* feeds = nullptr;
};

int32_t ListAxes(void* handle, bool customOnly, const AxisOuts& o) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  // Without names or values the caller could not tell the entries apart: nothing is written.
  if (!o.names && !o.values) return 0;
  const std::vector<AxisEntry> axes = AllAxes(*itr, customOnly, false);
  for (size_t i = 0; i < axes.size(); ++i) {
    const MachTree::AxisNode& a = *axes[i].node;
    if (o.names) {
      char* slot = o.names + 16 * i;
      std::memset(slot, 0, 16);
      std::memcpy(slot, axes[i].name.data(), std::min<size_t>(axes[i].name.size(), 15));
    }
    if (o.values) o.values[i] = a.state();
    if (o.types) o.types[i] = AxisTypeOf(a);
    if (o.flags1) o.flags1[i] = a.user_flag ? 1 : 0;
    if (o.flags2) o.flags2[i] = a.turret ? 1 : 0;
    if (o.steps) o.steps[i] = a.max_step;
    if (o.feeds) o.feeds[i] = a.max_feed;
  }
  return 0;
}

int32_t AxisType(void* handle, const char* name, int32_t* type, bool customOnly) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !name) return -1;
  const MachTree::AxisNode* a = FindAxis(*itr, name, customOnly);
  if (!a) return -2;
  if (type) *type = AxisTypeOf(*a);
  return 0;
}

// The flow of the handle's iterator; a code for the caller when there is none. Flows outside the
// machine's are refused with -2 everywhere: no answer is read from past the flow list.
int32_t FlowOf(void* handle, int32_t flow, const void* out, const FlowInfo*& f) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  f = itr->flow_info(flow);
  if (!f || !out) return -2;
  return 0;
}

qv_kNodeID ApiID(const MachTree::NodeID& id) {
  if (id == MachTree::kNoneID) return qv_kNodeID{10, -1, 0};
  return qv_kNodeID{NodeTypeToApi(int32_t(id.type)), id.val.a, id.val.b};
}
qv_kNodeID ApiID(const MachTree::AxisNodePtr& axis) {
  return axis ? ApiID(axis->id()) : qv_kNodeID{10, -1, 0};
}

void InterpToApi(const InterpSet& s, qv_kNodeID* out7) {
  out7[0] = ApiID(s.ends[0]);
  out7[1] = ApiID(s.ends[1]);
  for (int i = 0; i < 3; ++i) out7[2 + i] = ApiID(s.linear[i].node);
  for (int i = 0; i < 2; ++i) out7[5 + i] = ApiID(s.rotary[i].node);
}

int32_t FlowInt(void* handle, int32_t flow, int32_t* out, int32_t (*get)(const ProgItr&, const FlowInfo&)) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, out, f)) return rc;
  *out = get(*ItrOf(handle), *f);
  return 0;
}

// ---- Turret groups and work pieces ----

int32_t TGOf(void* handle, int32_t tg, const void* out, TGState*& t) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  t = itr->tg_state(tg);
  if (!t || !out) return -2;
  return 0;
}

int32_t WPOf(void* handle, int32_t wp, const void* out, WPState*& w) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  w = itr->wp_state(wp);
  if (!w || !out) return -2;
  return 0;
}

// The rotary axis of that index (0 A, 1 B, 2 C) at or above the node; null when there is none.
MachTree::AxisNodePtr RotaryAbove(const MachTree::NodePtr& node, int32_t index) {
  if (!node || index < 0 || index > 2) return nullptr;
  return MachTree::FindAxisNode(MachTree::AxisNode::Rotary, index, node, MachTree::Up);
}

// ---- Errors ----

const ProgItrErr* ErrorAt(const ProgItr& itr, int32_t index) {
  const CErrList& list = itr.GetErrors();
  if (index < 0 || index >= list.count()) return nullptr;
  const CErr& e = list[index];
  return e.type() == kErrProgItr ? static_cast<const ProgItrErr*>(&e) : nullptr;
}

// The operation an error names; false for the kinds that name none (dead lock, sync conflict,
// limits exceeded).
template <teProgItrErr K>
bool ValueOp(const ProgItrErr& e, int32_t& op, bool wide) {
  const int32_t v = static_cast<const ProgItrErrOf<K>&>(e).value;
  op = wide ? v : int32_t(int16_t(v));
  return true;
}

bool ErrorOp(const ProgItrErr& e, int32_t& op) {
  switch (e.pi_type()) {
    case kPIErrRPM: return ValueOp<kPIErrRPM>(e, op, false);
    case kPIErrWrongTool: return ValueOp<kPIErrWrongTool>(e, op, false);
    case kPIErrBadUtilOp: return ValueOp<kPIErrBadUtilOp>(e, op, false);
    case kPIErrFeedRate: return ValueOp<kPIErrFeedRate>(e, op, false);
    case kPIErrEdgePath: return ValueOp<kPIErrEdgePath>(e, op, false);
    case kPIErrRotAxisNeeded: return ValueOp<kPIErrRotAxisNeeded>(e, op, false);
    case kPIErrSwissCollision: return ValueOp<kPIErrSwissCollision>(e, op, false);
    case kPIErrUnsupportedStock: return ValueOp<kPIErrUnsupportedStock>(e, op, false);
    case kPIErrNoAxisSet: return ValueOp<kPIErrNoAxisSet>(e, op, true);
    case kPIErrBadTurningPlane: return ValueOp<kPIErrBadTurningPlane>(e, op, true);
    case kPIErrSpinDir: op = static_cast<const ProgItrErr_SpinDir&>(e).op; return true;
    case kPIErrBadPosition: op = static_cast<const ProgItrErr_BadPosition&>(e).op; return true;
    case kPIErrBadOrientation: op = static_cast<const ProgItrErr_BadOrientation&>(e).op; return true;
    case kPIErrAxisConflict: op = static_cast<const ProgItrErr_AxisConflict&>(e).op1; return true;
    case kPIErrUtilOpErr: op = static_cast<const ProgItrErr_UtilOpErr&>(e).op; return true;
    default: return false;
  }
}

// The error at index for a query of one kind: -3 bad index, -4 another kind.
int32_t ErrorOfKind(void* handle, int32_t index, teProgItrErr kind, const ProgItrErr*& e) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  e = ErrorAt(*itr, index);
  if (!e) return -3;
  return e->pi_type() == kind ? 0 : -4;
}

int32_t ErrorAxisCount(void* handle, int32_t index, int32_t* count, teProgItrErr kind) {
  if (count) *count = 0;
  const ProgItrErr* e = nullptr;
  if (int32_t rc = ErrorOfKind(handle, index, kind, e)) return rc;
  if (!count) return -2;
  *count = kind == kPIErrLimitsExceeded ? static_cast<const ProgItrErr_LimitsExceeded*>(e)->n_axes()
                                        : static_cast<const ProgItrErr_AxisConflict*>(e)->n_axes();
  return 0;
}

int32_t ErrorAxisName(void* handle, int32_t index, int32_t axis, char* name, teProgItrErr kind) {
  const ProgItrErr* e = nullptr;
  if (int32_t rc = ErrorOfKind(handle, index, kind, e)) return rc;
  if (!name) return -2;
  const bool limits = kind == kPIErrLimitsExceeded;
  const int32_t n = limits ? static_cast<const ProgItrErr_LimitsExceeded*>(e)->n_axes()
                           : static_cast<const ProgItrErr_AxisConflict*>(e)->n_axes();
  if (axis < 0 || axis >= n) return -5;
  CopyText(limits ? static_cast<const ProgItrErr_LimitsExceeded*>(e)->axis(axis)
                  : static_cast<const ProgItrErr_AxisConflict*>(e)->axis(axis),
           name);
  return 0;
}

// ---- The loaded tools, shared by every iterator ----

// Tagged with the iterator's serial number, its reset count and its step counter: a new iterator
// at a deleted one's address, or one reset back to the same step count, never reads the list of
// another position.
struct ToolCache {
  uint64_t serial = 0, resets = 0;
  int32_t step = 0;
  bool valid = false;
  std::vector<int32_t> tools;
};
ToolCache gLoadedTools;

class ToolCollector final : public MachTree::ConstNodeVisitor {
 public:
  explicit ToolCollector(std::vector<int32_t>& out) : out_(out) {}
  void visit(const std::shared_ptr<const MachTree::Node>& node) override {
    if (auto* t = dynamic_cast<const MachTree::ToolNode*>(node.get())) out_.push_back(t->tool);
  }

 private:
  std::vector<int32_t>& out_;
};

const std::vector<int32_t>& LoadedTools(const ProgItr& itr) {
  const uint64_t serial = qvprogitr::ItrSerial(&itr), resets = qvprogitr::ItrResetCount(&itr);
  const int32_t step = itr.GetStepCount();
  ToolCache& c = gLoadedTools;
  if (!(c.valid && c.serial == serial && c.resets == resets && c.step == step && serial != 0)) {
    c.tools.clear();
    if (itr.GetTree()) {
      ToolCollector v(c.tools);
      MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(itr.GetTree()), v, MachTree::Down);
    }
    std::sort(c.tools.begin(), c.tools.end());
    c.tools.erase(std::unique(c.tools.begin(), c.tools.end()), c.tools.end());
    c.serial = serial;
    c.resets = resets;
    c.step = step;
    c.valid = true;
  }
  return c.tools;
}

// ---- The incidental-cutting instances that appeared and went at the last step, shared by
// every iterator and tagged as the loaded tools are ----

struct IncidentalCache {
  uint64_t serial = 0, resets = 0;
  int32_t step = 0;
  bool valid = false;
  std::vector<std::array<int32_t, 4>> added, removed;
};
IncidentalCache gIncidental;

std::vector<std::array<int32_t, 4>> InstancesOf(const std::vector<int32_t>& words) {
  std::vector<std::array<int32_t, 4>> out;
  for (size_t i = 0; i + 4 <= words.size(); i += 4) out.push_back({words[i], words[i + 1], words[i + 2], words[i + 3]});
  std::sort(out.begin(), out.end());
  return out;
}

const IncidentalCache& IncidentalChanges(const ProgItr& itr) {
  const uint64_t serial = qvprogitr::ItrSerial(&itr), resets = qvprogitr::ItrResetCount(&itr);
  const int32_t step = itr.GetStepCount();
  IncidentalCache& c = gIncidental;
  if (!(c.valid && c.serial == serial && c.resets == resets && c.step == step && serial != 0)) {
    const auto& d = itr.get_impl();
    const auto now = InstancesOf(d.Incidental), before = InstancesOf(d.IncidentalBefore);
    c.added.clear();
    c.removed.clear();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(c.added));
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(c.removed));
    c.serial = serial;
    c.resets = resets;
    c.step = step;
    c.valid = true;
  }
  return c;
}

int32_t IncidentalCount(void* handle, int32_t* count, bool added) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!count) return -2;
  const IncidentalCache& c = IncidentalChanges(*itr);
  *count = int32_t((added ? c.added : c.removed).size());
  return 0;
}

// Either list may be left out; with neither there is nothing to write to.
int32_t IncidentalPairs(void* handle, int32_t* tools, int32_t* workPieces, bool added) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!tools && !workPieces) return -2;
  const IncidentalCache& c = IncidentalChanges(*itr);
  const auto& list = added ? c.added : c.removed;
  for (size_t i = 0; i < list.size(); ++i) {
    if (tools) tools[i] = list[i][1];
    if (workPieces) workPieces[i] = list[i][3];
  }
  return 0;
}

// ---- Rotary values and tool positions ----

int32_t FlowToolCS(const FlowInfo& f) {
  if (!f.Active) return 0;
  if (int16_t cs = FlowFeatureCS(f)) return cs;
  return f.OpCSList && !f.OpCSList->empty() ? f.OpCSList->front() : 0;
}

// A turning operation with a toolpath whose tool is a mill tool: it asks for the tool along its
// coordinate system's Z whatever its elements say.
bool LatheOpWithMillTool(int16_t op) {
  return op > 0 && IsLatheOpWithPath(op) && !IsLUtilityOp(op) && GetToolType(GetOpTool(op)) == 0;
}

// The tool axis the flow's element asks for at t, given in the operation's coordinate system
// and answered in the part, as the rotary solver takes its directions: the element's own for
// tool-axis elements (unless a turning operation runs it with a mill tool), the cylinder's
// outward normal at the element's point for a wrapped flow, else that system's Z.
TPt3d WantedToolAxis(const FlowInfo& f, const CFeature& feat, double t) {
  const int16_t cs = f.OpCSList && !f.OpCSList->empty() ? f.OpCSList->front() : 0;
  TPt3d v{0, 0, 1};
  if (LatheOpWithMillTool(f.CurOp.id.op)) {
    // the system's Z
  } else if (IsToolAxisKind(feat.type)) {
    v = feat.tool_axis_at(t);
  } else if (f.FeatWrapped) {
    TPt3d p = feat.point_at(t), normal{0, 0, 1};
    WrapPoint(p, cs, &f.WrapDepth, &normal);
    v = normal;
  }
  if (cs != 0)
    if (const trMatrix* m = GetCSMatrix(cs)) TransformNorm(v, *m);
  return v;
}

// Whether the orientation of the tool is checked on this element: a move other than an XYZABC
// one (those give their angles outright), of an operation that is not a turning one, or a turning
// one run with a mill tool.
bool ChecksOrientation(const FlowInfo& f, const CFeature& feat) {
  if (!IsMoveElemKind(feat.type) || feat.type == kFeatDwell) return false;
  if (feat.type == kFeatLineABC || feat.type == kFeatRapidABC) return false;
  const int16_t op = f.CurOp.id.op;
  return !IsLatheOpWithPath(op) || LatheOpWithMillTool(op);
}

// A parameter lies on the element: one a rounding beyond an end is taken at that end; one further
// off, or not a number, has no solution (the solver would follow the axis past the element's ends
// or turn the axes to no angle at all).
bool ParamOnElement(double& t) {
  constexpr double kSlack = 1e-9;
  if (!(t >= -kSlack && t <= 1.0 + kSlack)) return false;
  t = std::clamp(t, 0.0, 1.0);
  return true;
}

// The values of the flow's interpolation-set rotary axes at parameter t of its current element:
// 0 and the values (first, second, 0), or -2 when there is none (no element, no step since the
// reset, a set without a linear or a rotary axis). At t = 1 the axes are read where they stand;
// before the end an XYZABC element gives its own values, a tool-axis element is followed from
// its start to t the way the machine turns along it, from where the axes stand, and a polar or
// wrapped one is posed at t; the axes go back afterwards. Other elements turn no rotary axis.
int32_t RotaryValuesAt(ProgItr& itr, int32_t flow, double t, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  const FlowInfo* f = itr.flow_info(flow);
  CFeature feat;
  if (!f || !ParamOnElement(t) || !itr.GetFlowFeat(flow, feat) || itr.GetStepCount() <= 0) return -2;
  const InterpSet& set = f->CurInterp;
  if (!set.linear[0].node || !set.rotary[0].node) return -2;
  if (t != 1.0 && IsToolAxisKind(feat.type)) {
    InterpNodes ctx = MakeRotaryContext(itr.get_impl(), *f);
    if (!ctx.tool || !ctx.workpiece) return -2;
    InterpSetSaver keep(ctx.set, 1);
    WalkIJKRotaryAxes(feat, 0.0, t, FlowFeatureCS(*f), f->RotHint, ctx);
    for (int i = 0; i < 2; ++i)
      if (const MachTree::AxisNodePtr& a = ctx.set.rotary[i].node) out[i] = a->state();
    return 0;
  }
  if (t != 1.0 && (f->FeatPolar || f->FeatWrapped) && feat.type != kFeatLineABC && feat.type != kFeatRapidABC) {
    // Polar and wrapped elements turn the rotary axes along them, posed from the step's end.
    InterpNodes ctx = MakeRotaryContext(itr.get_impl(), *f);
    if (!ctx.tool || !ctx.workpiece) return -2;
    InterpSetSaver keep(ctx.set, 1);
    if (f->FeatPolar) {
      uint8_t branch = f->PosBranch;
      SetRotaryForFeatureInCS(ctx, branch, feat, t, FlowFeatureCS(*f), 1.0);
    } else {
      const int16_t a = f->OpCSList && !f->OpCSList->empty() ? f->OpCSList->front() : 0;
      SetWrapRotary(f->CurWP, ctx, feat, t, a, f->WrapDepth, 1.0);
    }
    for (int i = 0; i < 2; ++i)
      if (const MachTree::AxisNodePtr& a = ctx.set.rotary[i].node) out[i] = a->state();
    return 0;
  }
  const bool abc = t != 1.0 && (feat.type == kFeatLineABC || feat.type == kFeatRapidABC);
  const TPt3d at = abc ? feat.abc_at(t) : TPt3d{};
  for (int i = 0; i < 2; ++i) {
    const MachTree::AxisNodePtr& a = set.rotary[i].node;
    if (!a) continue;
    const int32_t k = a->axis_index();
    out[i] = abc && k >= 0 && k <= 2 ? (k == 0 ? at.x : k == 1 ? at.y : at.z) : a->state();
  }
  return 0;
}

// The frames of a flow's rotary solution at parameter t, with the set's rotary axes standing at
// the solution's values while they are measured (they go back afterwards): rot, the turn of the
// part against the tool that the set's rotary axes make from their zeros, in the part datum's
// frame; mach, the part datum's frame into the tool's; cs, the flow's tool coordinate system into
// its work piece's frame (the identity without one). err is 3 or 4 for the first or second rotary
// axis beyond its travel limits; else 5 when the element calls for a tool axis that the tool
// does not lie along at the solution; else 0.
struct RotaryFrames {
  trMatrix rot, mach, cs;
  int32_t err = 0;
};

trMatrix RotationOnly(const trMatrix& m) {
  trMatrix r = m;
  for (int i = 0; i < 3; ++i) r.m[i][3] = 0;
  ClassifyMatrix(r);
  return r;
}

int32_t RotaryFramesAt(ProgItr& itr, int32_t flow, double t, RotaryFrames& out) {
  if (!ParamOnElement(t)) return -2;
  double angles[3];
  if (int32_t rc = RotaryValuesAt(itr, flow, t, angles)) return rc;
  const FlowInfo* f = itr.flow_info(flow);
  InterpNodes ctx = MakeRotaryContext(itr.get_impl(), *f);
  if (!ctx.tool || !ctx.workpiece) return -2;
  InterpSetSaver keep(ctx.set, 1);
  // The limits are read with a tenth of the rotary positioning tolerance to spare.
  const double spare = RotaryPosTolerance() / 10.0;
  for (int i = 0; i < 2; ++i) {
    const MachTree::AxisNodePtr& a = ctx.set.rotary[i].node;
    if (!a) continue;
    a->set_state(0);
    if (out.err == 0 && a->limits.limited &&
        (angles[i] < a->limits.min - spare || angles[i] > a->limits.max + spare))
      out.err = 3 + i;
  }
  trMatrix zeroPose;
  MachTree::GetNodeTransform(*ctx.tool, *ctx.workpiece, zeroPose);
  for (int i = 0; i < 2; ++i)
    if (const MachTree::AxisNodePtr& a = ctx.set.rotary[i].node) a->set_state(angles[i]);
  if (out.err == 0) {
    CFeature feat;
    if (itr.GetFlowFeat(flow, feat) && ChecksOrientation(*f, feat) &&
        !ToolAxisMatches(ctx, *ctx.workpiece, WantedToolAxis(*f, feat, t)))
      out.err = 5;
  }
  MachTree::GetNodeTransform(*ctx.workpiece, *ctx.tool, out.mach);
  // The tool's orientation at the zeros, then back from the one at the solution.
  out.rot = RotationOnly(zeroPose);
  ConcatMatrices(out.rot, RotationOnly(out.mach));
  GetIdentityMatrix(out.cs);
  if (const int32_t cs = FlowToolCS(*f)) {
    out.cs = *GetWorldToWPMatrix(f->CurWP);
    ConcatMatrices(out.cs, *GetCSMatrix(int16_t(cs)));
  }
  return 0;
}

void PutMatrix(const trMatrix& m, double* out12) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out12[r * 4 + c] = m.m[r][c];
}

// Zeros and the identity, as the outputs read when there is no solution.
void PutIdentity(double* out12) {
  trMatrix id;
  PutMatrix(id, out12);
}

// The tool coordinate system's transform, then the solution's matrix (the turn of the part or
// the part datum into the tool): toolpath coordinates into the turned part or the tool's frame.
int32_t RotaryMatrix(void* handle, int32_t flow, double t, double* out12, bool machine) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->flow_info(flow) || !out12) return -2;
  RotaryFrames fr;
  const int32_t rc = RotaryFramesAt(*itr, flow, t, fr);
  if (rc != 0) {
    PutIdentity(out12);
    return rc;
  }
  trMatrix m = machine ? fr.mach : fr.rot;
  ConcatMatrices(m, fr.cs);
  PutMatrix(m, out12);
  return 0;
}

}  // namespace

extern "C" {

// ---- Axes ----

int32_t qv_GetProgItrAxisCount(void* handle, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !count) return -1;
  *count = int32_t(AllAxes(*itr, false, false).size());
  return 0;
}

int32_t qv_GetProgItrCustomAxisCount(void* handle, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !count) return -1;
  *count = int32_t(itr->get_impl().CustomAxes.size());
  return 0;
}

int32_t qv_GetProgItrAxes(void* handle, char* names16, double* values, int32_t* types, double* maxSteps,
                          double* maxFeeds) {
  AxisOuts o;
  o.names = names16;
  o.values = values;
  o.types = types;
  o.steps = maxSteps;
  o.feeds = maxFeeds;
  return ListAxes(handle, false, o);
}

int32_t qv_GetProgItrAxes2(void* handle, char* names16, double* values, int32_t* types, int32_t* flags1,
                           int32_t* flags2, double* maxSteps, double* maxFeeds) {
  return ListAxes(handle, false, AxisOuts{names16, values, types, flags1, flags2, maxSteps, maxFeeds});
}

int32_t qv_GetProgItrCustomAxes(void* handle, char* names16, double* values, int32_t* types, double* maxSteps,
                                double* maxFeeds) {
  AxisOuts o;
  o.names = names16;
  o.values = values;
  o.types = types;
  o.steps = maxSteps;
  o.feeds = maxFeeds;
  return ListAxes(handle, true, o);
}

int32_t qv_GetProgItrAxisType(void* handle, const char* axis, int32_t* type) {
  return AxisType(handle, axis, type, false);
}
int32_t qv_GetProgItrCustomAxisType(void* handle, const char* axis, int32_t* type) {
  return AxisType(handle, axis, type, true);
}

int32_t qv_GetProgItrAxisLimits(void* handle, const char* axis, uint8_t* limited, double* minMax2) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !axis) return -1;
  const MachTree::AxisNode* a = FindAxis(*itr, axis, false);
  if (!a) return -2;
  if (limited) *limited = a->limits.limited ? 1 : 0;
  if (minMax2) {
    minMax2[0] = a->limits.min;
    minMax2[1] = a->limits.max;
  }
  return 0;
}

int32_t qv_GetProgItrAxisSet(void* handle, int32_t flow, char* name256) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, name256, f)) return rc;
  CopyText(f->CurAxisSet, name256);
  return 0;
}

int32_t qv_GetProgItrNextAxisSet(void* handle, int32_t flow, char* name256) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, name256, f)) return rc;
  CopyText(f->NextAxisSet, name256);
  return 0;
}

int32_t qv_GetProgItrFlowControlsAxis(void* handle, int32_t flow, const char* axis) {
  const FlowInfo* f = nullptr;
  if (!axis || FlowOf(handle, flow, axis, f) != 0) return 0;
  CFlowAxisSet set;
  if (ItrOf(handle)->GetMachDef().find_axis_set(FlowAxisSetID{MTKString(f->CurAxisSet.c_str()), flow}, &set) < 0)
    return 0;
  return set.find_axis(MTKString(axis)) >= 0 ? 1 : 0;
}

int32_t qv_GetProgItrInterpSet(void* handle, int32_t flow, qv_InterpSet* out) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, out, f)) return rc;
  InterpToApi(f->CurInterp, out->nodes);
  return 0;
}

int32_t qv_GetProgItrNextInterpSet(void* handle, int32_t flow, qv_InterpSet* out) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, out, f)) return rc;
  InterpToApi(f->NextInterp, out->nodes);
  return 0;
}

int32_t qv_GetProgItrCRCSide(void* handle, int32_t flow, int32_t* side) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const FlowInfo* f = itr->flow_info(flow);
  if (!f || !f->Active || f->CRCState == 0) return -2;
  const int32_t t = GetOpToolSide(f->CurOp.id.op);
  const bool s1 = f->CRCState == 1, t1 = t == 1;
  if (side) *side = s1 == t1 ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrCRCState(void* handle, int32_t flow, int32_t* state) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const FlowInfo* f = itr->flow_info(flow);
  if (!f) return -2;
  if (state) *state = f->Active && f->CRCState != 0 ? 1 : 0;
  return 0;
}

// ---- Operations, tools, turret groups and work pieces of a flow ----

int32_t qv_GetProgItrOpNum(void* handle, int32_t flow, int32_t* op) {
  return FlowInt(handle, flow, op, [](const ProgItr& i, const FlowInfo& f) { return int32_t(i.GetCurOp(f.FlowNum)); });
}

int32_t qv_GetProgItrNextOpNum(void* handle, int32_t flow, int32_t* op) {
  return FlowInt(handle, flow, op, [](const ProgItr& i, const FlowInfo& f) {
    const int32_t next = i.GetNextOp(f.FlowNum);
    // Older plug-ins see the next operation only while the flow leaves its operation or moves
    // between operations.
    const int32_t v = i.get_impl().Settings.Version;
    if (v >= 1 && v <= 17 && next > 0) {
      const int32_t kind = i.GetFlowPosKind(f.FlowNum);
      if (kind != 1 && kind != 2) return 0;
    }
    return next;
  });
}

int32_t qv_GetProgItrOpInstance(void* handle, int32_t flow, int32_t* inst) {
  return FlowInt(handle, flow, inst,
                 [](const ProgItr& i, const FlowInfo& f) { return int32_t(i.GetCurOpInst(f.FlowNum).id.inst); });
}
int32_t qv_GetProgItrNextOpInstance(void* handle, int32_t flow, int32_t* inst) {
  return FlowInt(handle, flow, inst,
                 [](const ProgItr& i, const FlowInfo& f) { return int32_t(i.GetNextOpInst(f.FlowNum).id.inst); });
}

int32_t qv_GetProgItrOpWFO(void* handle, int32_t flow, int32_t* cs) {
  return FlowInt(handle, flow, cs, [](const ProgItr& i, const FlowInfo& f) { return i.GetCurOpInst(f.FlowNum).cs; }) ==
                 0
             ? 1
             : 0;
}
int32_t qv_GetProgItrNextOpWFO(void* handle, int32_t flow, int32_t* cs) {
  return FlowInt(handle, flow, cs, [](const ProgItr& i, const FlowInfo& f) { return i.GetNextOpInst(f.FlowNum).cs; }) ==
                 0
             ? 1
             : 0;
}

int32_t qv_GetProgItrToolNum(void* handle, int32_t flow, int32_t* tool) {
  return FlowInt(handle, flow, tool,
                 [](const ProgItr& i, const FlowInfo& f) { return int32_t(int16_t(GetOpTool(i.GetCurOp(f.FlowNum)))); });
}
int32_t qv_GetProgItrNextToolNum(void* handle, int32_t flow, int32_t* tool) {
  return FlowInt(handle, flow, tool,
                 [](const ProgItr& i, const FlowInfo& f) { return int32_t(int16_t(GetOpTool(i.GetNextOp(f.FlowNum)))); });
}

int32_t qv_GetProgItrTGNum(void* handle, int32_t flow, int32_t* tg) {
  return FlowInt(handle, flow, tg, [](const ProgItr& i, const FlowInfo& f) { return i.GetFlowTG(f.FlowNum); });
}
int32_t qv_GetProgItrNextTGNum(void* handle, int32_t flow, int32_t* tg) {
  return FlowInt(handle, flow, tg, [](const ProgItr&, const FlowInfo& f) { return f.NextTG; });
}
int32_t qv_GetProgItrWPNum(void* handle, int32_t flow, int32_t* wp) {
  return FlowInt(handle, flow, wp, [](const ProgItr& i, const FlowInfo& f) { return i.GetFlowWP(f.FlowNum); });
}
int32_t qv_GetProgItrNextWPNum(void* handle, int32_t flow, int32_t* wp) {
  return FlowInt(handle, flow, wp, [](const ProgItr&, const FlowInfo& f) { return f.NextWP; });
}

int32_t qv_GetProgItrTGToolNum(void* handle, int32_t tg, int32_t* tool) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!tool) return -2;
  *tool = itr->GetTGToolNum(tg);  // 0 for a group the machine lacks
  return 0;
}

int32_t qv_GetProgItrTGCurWP(void* handle, int32_t tg, int32_t* wp) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!wp) return -2;
  *wp = itr->GetTGCurWP(tg);  // 1 for a group the machine lacks
  return 0;
}

int32_t qv_GetProgItrTGDir(void* handle, int32_t tg, int32_t* dir) {
  TGState* t = nullptr;
  if (int32_t rc = TGOf(handle, tg, dir, t)) return rc;
  *dir = t->Dir;
  return 0;
}

int32_t qv_GetProgItrTGRPM(void* handle, int32_t tg, double* rpm) {
  TGState* t = nullptr;
  if (int32_t rc = TGOf(handle, tg, rpm, t)) return rc;
  *rpm = t->RPM;
  return 0;
}

int32_t qv_GetProgItrTGTCPState(void* handle, int32_t tg, int32_t* on) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!on) return -2;
  const TGState* t = itr->tg_state(tg);
  *on = t && t->TCPState ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrTGAngle(void* handle, int32_t tg, int32_t axis, double* angle) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const TGState* t = itr->tg_state(tg);
  const MachTree::AxisNodePtr a = t ? RotaryAbove(t->Node, axis) : nullptr;
  if (!a) return -2;
  if (angle) *angle = a->state();
  return 0;
}

int32_t qv_GetProgItrTGAngles(void* handle, int32_t tg, double* angles3) {
  TGState* t = nullptr;
  if (int32_t rc = TGOf(handle, tg, angles3, t)) return rc;
  for (int32_t i = 0; i < 3; ++i) {
    const MachTree::AxisNodePtr a = RotaryAbove(t->Node, i);
    angles3[i] = a ? a->state() : 0.0;
  }
  return 0;
}

int32_t qv_SetProgItrTGAngle(void* handle, int32_t tg, int32_t axis, double angle) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->tg_state(tg) || axis < 0 || axis > 2) return -2;
  itr->SetTGAngle(tg, axis, angle);  // a group without that axis keeps its state
  return 0;
}

int32_t qv_GetProgItrWPDir(void* handle, int32_t wp, int32_t* dir) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, dir, w)) return rc;
  *dir = w->Dir;
  return 0;
}

int32_t qv_GetProgItrWPRPM(void* handle, int32_t wp, double* rpm) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, rpm, w)) return rc;
  *rpm = w->RPMSet && w->RPM > 0 ? w->RPM : 0.0;
  return 0;
}

int32_t qv_GetProgItrWPRPMFixed(void* handle, int32_t wp, int32_t* fixed) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, fixed, w)) return rc;
  *fixed = w->RPMFixed ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrWPSUPM(void* handle, int32_t wp, double* supm) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, supm, w)) return rc;
  if (w->RPMFixed) return -2;
  *supm = w->SUPM;
  return 0;
}

int32_t qv_GetProgItrWPLinked(void* handle, int32_t wp, int32_t* linked) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !linked) return -1;
  WPState* w = itr->wp_state(wp);
  if (!w) return -2;
  *linked = w->LinkedWP > 0 ? w->LinkedWP : 0;
  return 0;
}

int32_t qv_GetProgItrWPAngle(void* handle, int32_t wp, int32_t axis, double* angle) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, angle, w)) return rc;
  if (axis < 0 || axis > 2) return -2;
  const MachTree::AxisNodePtr a = RotaryAbove(w->Node, axis);
  *angle = a ? a->state() : 0.0;
  return 0;
}

int32_t qv_GetProgItrWPAngles(void* handle, int32_t wp, double* angles3) {
  WPState* w = nullptr;
  if (int32_t rc = WPOf(handle, wp, angles3, w)) return rc;
  for (int32_t i = 0; i < 3; ++i) {
    const MachTree::AxisNodePtr a = RotaryAbove(w->Node, i);
    angles3[i] = a ? a->state() : 0.0;
  }
  return 0;
}

int32_t qv_SetProgItrWPAngle(void* handle, int32_t wp, int32_t axis, double angle) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->wp_state(wp) || axis < 0 || axis > 2) return -2;
  itr->SetWPAngle(wp, axis, angle);
  return 0;
}

int32_t qv_GetProgItrWPPos(void* handle, int32_t, double* point3) {
  if (!ItrOf(handle)) return -1;
  if (!point3) return -2;
  Put3(point3, 0, 0, 0);
  return 0;
}

// ---- Repeats ----

#define KV_FLOW_FIELD(Name, Field)                                                                 \
  int32_t qv_GetProgItr##Name(void* handle, int32_t flow, int32_t* out) {                        \
    return FlowInt(handle, flow, out, [](const ProgItr&, const FlowInfo& f) { return f.Field; }); \
  }
KV_FLOW_FIELD(ZPasses, ZPasses)
KV_FLOW_FIELD(ZPassIndex, ZPassIndex)
KV_FLOW_FIELD(Rotations, Rotations)
KV_FLOW_FIELD(RotationIndex, RotationIndex)
KV_FLOW_FIELD(Origins, Origins)
KV_FLOW_FIELD(OriginIndex, OriginIndex)
#undef KV_FLOW_FIELD

int32_t qv_GetProgItrHasReparent(void* handle, int32_t flow, uint8_t* has) {
  const FlowInfo* f = nullptr;
  if (int32_t rc = FlowOf(handle, flow, has, f)) return rc;
  *has = f->HasReparent ? 1 : 0;
  return 0;
}

// ---- Machine tree and definition ----

int32_t qv_GetProgItrTree(void* handle, qv_node** out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  *out = nullptr;
  if (!itr->GetTree()) return -3;
  *out = new (std::nothrow) qv_node{itr->GetTree()};
  return 0;
}

int32_t qv_GetProgItrPrevTree(void* handle, qv_node** out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  *out = nullptr;
  if (!itr->GetTree()) return -3;
  MachTree::NodePtr copy = MachTree::CopyTree(itr->GetTree());
  for (const MachTree::NamedAxisVal& v : itr->GetPrevAxisVals())
    if (MachTree::AxisNodePtr a = MachTree::AsAxis(MachTree::FindNodeByName(v.name, copy))) a->set_state(v.value);
  *out = new (std::nothrow) qv_node{std::move(copy)};
  return 0;
}

int32_t qv_GetProgItrNodeTransform(void* handle, const char* from, const char* to, double* matrix12) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->GetTree()) return -2;
  if (!from || !to || !matrix12) return -3;
  const MachTree::NodePtr a = MachTree::FindNodeByName(from, itr->GetTree());
  const MachTree::NodePtr b = MachTree::FindNodeByName(to, itr->GetTree());
  if (!a || !b) return -3;
  trMatrix m;
  MachTree::GetNodeTransform(*a, *b, m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrix12[r * 4 + c] = m.m[r][c];
  return 0;
}

int32_t qv_GetProgItrMachDef(void* handle, void** def) {
  if (def) *def = nullptr;
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!def) return -2;
  *def = const_cast<CMachDef*>(&itr->GetMachDef());
  return 0;
}

int32_t qv_GetProgItrMutableMachDef(void* handle, void** def) {
  if (def) *def = nullptr;
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!def) return -2;
  *def = &itr->GetMutableMachDef();
  return 0;
}

// ---- Errors ----

int32_t qv_GetProgItrErrorCount(void* handle, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!count) return -2;
  *count = itr->GetErrors().count();
  return 0;
}

int32_t qv_GetProgItrErrorType(void* handle, int32_t index, int32_t* type) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const ProgItrErr* e = ErrorAt(*itr, index);
  if (!e) return -3;
  if (!type) return -2;
  *type = ProgItrErrorToApi(int32_t(e->pi_type()));
  return 0;
}

int32_t qv_GetProgItrErrorOp(void* handle, int32_t index, int32_t* op) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const ProgItrErr* e = ErrorAt(*itr, index);
  if (!e) return -3;
  if (!op) return -2;
  int32_t v = 0;
  if (!ErrorOp(*e, v)) return -4;
  *op = v;
  return 0;
}

int32_t qv_GetProgItrLimitErrorAxisCount(void* handle, int32_t index, int32_t* count) {
  return ErrorAxisCount(handle, index, count, kPIErrLimitsExceeded);
}
int32_t qv_GetProgItrLimitErrorAxisName(void* handle, int32_t index, int32_t axis, char* name256) {
  return ErrorAxisName(handle, index, axis, name256, kPIErrLimitsExceeded);
}
int32_t qv_GetProgItrConflictErrorAxisCount(void* handle, int32_t index, int32_t* count) {
  return ErrorAxisCount(handle, index, count, kPIErrAxisConflict);
}
int32_t qv_GetProgItrConflictErrorAxisName(void* handle, int32_t index, int32_t axis, char* name256) {
  return ErrorAxisName(handle, index, axis, name256, kPIErrAxisConflict);
}

int32_t qv_GetProgItrUtilOpErrorMsg(void* handle, int32_t index, char* message256) {
  const ProgItrErr* e = nullptr;
  if (int32_t rc = ErrorOfKind(handle, index, kPIErrUtilOpErr, e)) return rc;
  if (!message256) return -2;
  CopyText(static_cast<const ProgItrErr_UtilOpErr*>(e)->message, message256);
  return 0;
}

// ---- Events, loaded tools, syncs ----

int32_t qv_GetProgItrInterOpEventCount(void* handle, int32_t flow, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const std::vector<int32_t>* kinds = itr->GetFlowEventKinds(flow);
  if (!kinds) return -2;
  if (count) *count = int32_t(kinds->size());
  return 0;
}

int32_t qv_GetProgItrInterOpEvent(void* handle, int32_t flow, int32_t index, int32_t* event) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const std::vector<int32_t>* kinds = itr->GetFlowEventKinds(flow);
  if (!kinds || index < 0 || index >= int32_t(kinds->size())) return -2;
  if (event) *event = InterOpEventToApi((*kinds)[size_t(index)]);
  return 0;
}

int32_t qv_GetProgItrNumLoadedTools(void* handle, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!count) return -2;
  *count = int32_t(LoadedTools(*itr).size());
  return 0;
}

int32_t qv_GetProgItrLoadedTools(void* handle, int32_t* tools) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!tools) return -2;
  const std::vector<int32_t>& list = LoadedTools(*itr);
  std::copy(list.begin(), list.end(), tools);
  return 0;
}

int32_t qv_GetProgItrNumReleasedSyncs(void* handle, int32_t* count) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!count) return -2;
  *count = int32_t(itr->GetReleasedSyncs().size());
  return 0;
}

int32_t qv_GetProgItrReleasedSyncID(void* handle, int32_t index, qv_SyncID* id) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!id) return -2;
  const auto& list = itr->GetReleasedSyncs();
  if (index < 0 || index >= int32_t(list.size())) return -3;
  const SyncID s = SyncID::unpack(list[size_t(index)].first);
  id->first = s.number;
  id->second = s.coupling;
  return 0;
}

int32_t qv_GetProgItrFlowBlocked(void* handle, int32_t flow, int32_t* blocked) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!blocked) return -2;
  if (flow < 0 || flow > 32) return -3;
  *blocked = itr->FlowHasPending(flow) ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrFlowDone(void* handle, int32_t flow, int32_t* done) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!done) return -2;
  if (flow < 0 || flow > 32) return -3;
  *done = itr->FlowIsDone(flow) ? 1 : 0;
  return 0;
}

int32_t qv_GetProgItrState(void* handle, int32_t flow, ProgItrFlowState* out) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  FlowPos pos;
  if (!itr->GetFlowInfo(flow, pos)) return -2;
  if (!out) return 0;
  return RenderPosToApi(pos, *out);
}

// ---- Flow 1 and work piece 1 ----

int32_t qv_GetProgOpNum(void* itr, int32_t* op) { return qv_GetProgItrOpNum(itr, 1, op); }
int32_t qv_GetProgNextOpNum(void* itr, int32_t* op) { return qv_GetProgItrNextOpNum(itr, 1, op); }
int32_t qv_GetProgZPasses(void* itr, int32_t* n) { return qv_GetProgItrZPasses(itr, 1, n); }
int32_t qv_GetProgZPassIndex(void* itr, int32_t* n) { return qv_GetProgItrZPassIndex(itr, 1, n); }
int32_t qv_GetProgRotations(void* itr, int32_t* n) { return qv_GetProgItrRotations(itr, 1, n); }
int32_t qv_GetProgRotationIndex(void* itr, int32_t* n) { return qv_GetProgItrRotationIndex(itr, 1, n); }
int32_t qv_GetProgOrigins(void* itr, int32_t* n) { return qv_GetProgItrOrigins(itr, 1, n); }
int32_t qv_GetProgOriginIndex(void* itr, int32_t* n) { return qv_GetProgItrOriginIndex(itr, 1, n); }
int32_t qv_GetProgSpindleRPM(void* itr, double* rpm) { return qv_GetProgItrWPRPM(itr, 1, rpm); }
int32_t qv_GetProgSpindleRPMFixed(void* itr, int32_t* fixed) { return qv_GetProgItrWPRPMFixed(itr, 1, fixed); }

// ---- Rotary values and tool positions ----

int32_t qv_GetProgItrRotAngles(void* handle, int32_t flow, double t, double* angles3) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->flow_info(flow) || !angles3) return -2;
  return RotaryValuesAt(*itr, flow, t, angles3);
}

int32_t qv_GetProgWorkpieceAngles(void* handle, double* angles3) {
  const int32_t rc = qv_GetProgItrRotAngles(handle, 1, 1.0, angles3);
  if (rc == 0)
    for (int i = 0; i < 3; ++i) angles3[i] *= M_PI / 180.0;
  return rc;
}

int32_t qv_GetProgItrTGPos(void* handle, int32_t tg, int32_t tool, int32_t wp, double* point3) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  TGState* t = itr->tg_state(tg);
  if (!t || !point3 || tool < 0 || wp < 0) return -2;
  const bool groupNode = (tool & 0x8000) != 0;
  const int32_t n = tool & 0x7FFF;
  const int32_t w = wp != 0 ? wp : t->CurWP;
  WPState* ws = itr->wp_state(w);
  if (wp != 0 && !ws) return -2;
  if (!ws || !ws->Node || !t->Node) {
    Put3(point3, 0, 0, 0);
    return 0;
  }
  MachTree::NodePtr from = groupNode ? t->Node : t->Tool;
  MachTree::NodePtr to = FrameNodeFor(ws->Node);
  MachTree::NodePtr copy;
  if (!groupNode && n != 0 && n != t->tool_number()) {
    // Another tool of the group is loaded on a copy of the tree, whose axes stand as the
    // iterator's do: the replay's own tree keeps its tools.
    if (GetToolStatus(n) != 2 || GetToolTG(n) != tg || !itr->GetTree()) return -3;
    copy = MachTree::CopyTree(itr->GetTree());
    const MachTree::NodePtr g = MachTree::FindNodeByID(t->Node->id(), copy, MachTree::Down);
    const MachTree::NodePtr w = MachTree::FindNodeByID(ws->Node->id(), copy, MachTree::Down);
    if (!g || !w) return -3;
    from = LoadToolOnTG(g, n, false);
    to = FrameNodeFor(w);
    if (!from) return -3;
  }
  if (!from || !to) return -2;
  trMatrix m;
  // The work piece's rotary axes stand at 0 for the calculation, the group's too for its node.
  GetNodeTransformZeroed(from, to, (groupNode ? (2 << 16) : 0) | 2, m);
  Put3(point3, m.m[0][3], m.m[1][3], m.m[2][3]);
  return 0;
}

int32_t qv_GetProgItrRotMatrix(void* handle, int32_t flow, double t, double* matrix12) {
  return RotaryMatrix(handle, flow, t, matrix12, false);
}

int32_t qv_GetProgItrMachMatrix(void* handle, int32_t flow, double t, double* matrix12) {
  return RotaryMatrix(handle, flow, t, matrix12, true);
}

int32_t qv_GetProgWorkpieceRotMatrix(void* handle, double* matrix12) {
  return qv_GetProgItrRotMatrix(handle, 1, 1.0, matrix12);
}

int32_t qv_GetProgItrRotError(void* handle, int32_t flow, double t, int32_t* error) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!itr->flow_info(flow) || !error) return -2;
  *error = 0;
  RotaryFrames fr;
  const int32_t rc = RotaryFramesAt(*itr, flow, t, fr);
  if (rc != 0) return rc;
  *error = fr.err;
  return 0;
}

int32_t qv_GetProgItrToolCS(void* handle, int32_t flow, int32_t* cs) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  const FlowInfo* f = itr->flow_info(flow);
  if (!f || !cs) return -2;
  *cs = FlowToolCS(*f);
  return 0;
}

int32_t qv_GetProgToolCS(void* handle, int32_t* cs) { return qv_GetProgItrToolCS(handle, 1, cs); }

int32_t qv_GetProgItrNumNewIncidentalCuttingInstances(void* handle, int32_t* count) {
  return IncidentalCount(handle, count, true);
}
int32_t qv_GetProgItrNumRemovedIncidentalCuttingInstances(void* handle, int32_t* count) {
  return IncidentalCount(handle, count, false);
}
int32_t qv_GetProgItrNewIncidentalCuttingInstances(void* handle, int32_t* tools, int32_t* workPieces) {
  return IncidentalPairs(handle, tools, workPieces, true);
}
int32_t qv_GetProgItrRemovedIncidentalCuttingInstances(void* handle, int32_t* tools, int32_t* workPieces) {
  return IncidentalPairs(handle, tools, workPieces, false);
}

}  // extern "C"
