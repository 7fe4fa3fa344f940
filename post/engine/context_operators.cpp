/*
 * Evaluates the context-dependent expression operators and the node distance. Operands arrive as
 * MathVal and results leave through Plain, without an axis, except that tracking can return a
 * value that carries one. The two table operators share the ItemsOf and TableResult helpers, and
 * the two node queries share NodeTransform. The definition, units, operation and stepper state are
 * read again at each evaluation, so the same operands can give another result later in a run. Some
 * evaluations also change shared state: node queries set the axis values, and tracking queues a
 * pending output.
 */
#include "post/engine/context_operators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/steppers/stepper_events.h"
#include "platform/vecmat.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/line_end.h"
#include "post/builtins/sequence_booleans.h"
#include "post/definition/post_lookups.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_tool_list.h"
#include "post/output/axis_math_values.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "services/log.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace PE = Korvanex::PostEngine;

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int32_t kNearestLimit = 32767;  // a table item counts only nearer than this
constexpr int32_t kRotaryMillBoolean = 186;
constexpr int32_t kCustomDataOpBoolean = 39;

// A missing operand reads as 0, so the operators need not check the length of the vector first.
double Operand(const std::vector<MathVal>& v, size_t i) { return i < v.size() ? v[i].value : 0.0; }
MathVal Plain(double v) { return MathVal{v, nullptr}; }

// Toward zero to 32 bits; NaN counts as 0 and values beyond the range take its nearest limit.
int32_t TruncToInt32(double v) {
  // NaN has to be tested first, because it fails both range comparisons below and would reach the
  // cast. Casting NaN or an out-of-range double to an integer is undefined behaviour.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::trunc(v));
}

std::set<std::string>& Notices() {
  static std::set<std::string> notices;
  return notices;
}
// The whole text is the key, so the same message with another table number or value is logged as a
// separate notice.
void NoteOnce(const std::string& text) {
  if (Notices().insert(text).second) KvLogInfo("%s", text.c_str());
}

// The data items of a table: 1 to the header's count, no more than the table holds.
struct TableItems {
  // Null when there is nothing to read; count is then 0. Item may only be called with 1 to count,
  // as entry 0 is the header. The pointer is borrowed from the loaded definition and must not
  // outlive it.
  const PE::Table* table = nullptr;
  int32_t count = 0;
  const PE::TableItem& Item(int32_t i) const { return table->table[static_cast<size_t>(i)]; }
  double Code(int32_t i) const { return std::atof(Item(i).code.c_str()); }
};

TableItems ItemsOf(int32_t number) {
  TableItems items;
  const auto& def = PE::PostFormPtr();
  if (!def) return items;
  const auto it = def->tables.find(number);
  if (it == def->tables.end() || it->second.table.empty()) return items;
  items.table = &it->second;
  const int32_t stored = static_cast<int16_t>(it->second.table.front().speed);
  const int32_t present = static_cast<int32_t>(it->second.table.size()) - 1;
  if (stored > present)
    NoteOnce("Table " + std::to_string(number) + " counts " + std::to_string(stored) + " items but holds " +
             std::to_string(present) + ": only those are read");
  // The header is not trusted beyond the entries present: a header of 5 in a table of four
  // entries, itself included, gives 3. A negative header gives 0.
  items.count = std::max(0, std::min(stored, present));
  return items;
}

// The result of a lookup that found item i (0: none).
MathVal TableResult(const TableItems& items, int32_t i, bool index) {
  if (i <= 0) return Plain(0.0);
  return Plain(index ? static_cast<double>(i) : items.Code(i));
}

// Reached for every cause of a zero count alike: no definition loaded, an unknown table number, an
// empty table, or a header that counts nothing.
MathVal NoItems(const char* what, int32_t number) {
  NoteOnce(std::string(what) + " " + std::to_string(number) + " has no items: the lookup gives 0");
  return Plain(0.0);
}

bool MetricPart() { return !PartUnitsInches(); }

// The factor that takes a value in output units into units that are metric or not.
double FactorInto(bool metric) {
  // With metric output and an inch target, 50.8 is multiplied by 1/25.4 and becomes 2. With inch
  // output and a metric target, 2 becomes 50.8.
  const bool outputMetric = PostOutputIsMetric();
  if (metric == outputMetric) return 1.0;
  return outputMetric ? 1.0 / kMmPerInch : kMmPerInch;
}

// An id without a built-in function counts as false.
bool Boolean(int32_t id) {
  BuiltinBooleanFn fn = BooleanBuiltin(id);
  return fn && fn();
}

// The slot is checked for the given state before it is fetched. Null stands for both an empty slot
// and an unknown kind.
PostAxisOutputPtr SlotOutput(int32_t kind, int32_t slot, int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (kind == 1) return set.CheckLinear(slot, state) ? set.GetLinear(slot) : nullptr;
  if (kind == 2) return set.CheckRotary(slot, state) ? set.GetRotary(slot) : nullptr;
  return nullptr;
}

// The transform of the second node's frame in the first's at the current state's axis values.
trMatrix NodeTransform(const std::string& first, const std::string& second) {
  const AxisStateRecord& rec = GetStepState(GetCurStepStateID(false, true));
  // Must come before the transform is read, so that the frames stand at this state's positions and
  // not at those set earlier. Nothing here puts the former values back.
  SetAxisVals(rec.axisValues);
  const CPostKinematicTree& tree = PostKinematicTree();
  const AxisStateContext c = StateContextOf(rec);
  const MachTree::NodePtr a = FindPostNode(tree, first, c);
  if (!a) ThrowPostException("Machine tree node not found: " + first);
  const MachTree::NodePtr b = FindPostNode(tree, second, c);
  if (!b) ThrowPostException("Machine tree node not found: " + second);
  trMatrix m;
  MachTree::GetNodeTransform(*b, *a, m);
  return m;
}

double Component(const TPt3d& p, int32_t c) { return c == 0 ? p.x : (c == 1 ? p.y : p.z); }

}  // namespace

PE::FormatPtr ResolveNamedFormat(const std::string& name) {
  // An axis name wins over a label of the same name. The axis format is copied into a new object,
  // so the result does not depend on the axis staying alive.
  if (const PostAxisOutputPtr axis = FindAxisOutputByName(name)) {
    auto f = std::make_shared<PE::Format>(AxisOutputFormat(*axis));
    return f;
  }
  if (PE::HasLabelFormat(name)) {
    const PE::FormatPtr f = PE::GetLabelFormat(name, UseMetricFormats());
    // A label can exist without a format for the current units. The name itself is then compiled
    // as a format text, as if the label were unknown.
    if (f) return f;
  }
  return PE::CompileFormat(name);
}

MathVal RoundOperator::Evaluate(const std::vector<MathVal>& operands) const {
  // Resolved at every evaluation: the units and the axes may change between two.
  const PE::FormatPtr format = ResolveNamedFormat(formatName_);
  return Plain(PE::RoundToFormat(Operand(operands, 0), *format));
}

MathVal ScaleOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const auto& def = PE::PostFormPtr();
  if (!def || !def->formInfo.allowInchMetricCombo)
    ThrowPostException("Scale function can not work if the post does not define output units");
  // The factor stays 1 for an unknown kind and for an operation without a toolpath.
  double factor = 1.0;
  if (kind_ == 0) factor = FactorInto(MetricPart());
  if (kind_ == 1 && OpHasToolpath(CurGlobalOp().op)) {
    const PostOpInstance w = CurWhichOp();
    const QVTools::QV_MarskTool* tool = QVTools::GetTool(GetPostOpTool(OpInstID{w.op, w.inst}));
    // Without a tool object the value stays in output units.
    if (tool) factor = FactorInto(tool->GetUnits() == QVTools::kToolMM);
  }
  return Plain(Operand(operands, 0) * factor);
}

MathVal TableOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const TableItems items = ItemsOf(table_);
  if (items.count == 0) return NoItems("Table", table_);
  // Held in 64 bits so that the subtraction below cannot overflow when the operand was clamped to
  // a 32-bit limit.
  const int64_t k = TruncToInt32(Operand(operands, 0));
  int32_t best = 0;
  int64_t nearest = kNearestLimit;
  for (int32_t i = 1; i <= items.count; ++i) {
    const int64_t d = std::llabs(k - static_cast<int64_t>(items.Item(i).speed));
    // The strict comparison keeps the first of equally near items. With speeds 100 and 200, an
    // operand of 150.9 is cut to 150, both distances are 50, and item 1 is chosen.
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  if (best == 0) {
    NoteOnce("Table " + std::to_string(table_) + " has no item within 32766 of " + std::to_string(k) +
             ": its last item is taken");
    best = items.count;
  }
  return TableResult(items, best, index_);
}

MathVal GearRangeOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const TableItems items = ItemsOf(table_);
  if (items.count == 0) return NoItems("Gear range table", table_);
  const double v = Operand(operands, 0);
  // The search stops at the first limit above the value, so the order of the items decides. With
  // limits 500 and 1500, a value of 499 gives range 1 and 500 gives range 2. NaN is below no limit
  // and ends at the last range.
  for (int32_t r = 1; r <= items.count; ++r)
    if (v < static_cast<int16_t>(items.Item(r).speed)) return TableResult(items, r, index_);
  NoteOnce("Gear range table " + std::to_string(table_) + " has no range above " + std::to_string(v) +
           ": its last range is taken");
  return TableResult(items, items.count, index_);
}

MathVal TrackingOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const MathVal m = operands.empty() ? MathVal{} : operands.front();
  AxisVal v = ToAxisVal(m);
  // The operand's own axis and conversion history are kept only when both kind and slot match;
  // otherwise the value is rebuilt from the bare number below.
  const bool onTarget = v.info && AxisKindOf(*v.info) == std::pair<int32_t, int32_t>{kind_, slot_};
  if (!onTarget) {
    const int32_t state = GetCurStepStateID(false, true);
    const PostAxisOutputPtr target = SlotOutput(kind_, slot_, state);
    if (!target) return Plain(m.value);
    // The number is taken as the target axis's value as it would be written.
    AxisValInfo context;
    context.stateID = state;
    v = AxisVal(m.value, context, target);
    // Marks these conversions as already done, so that ToOutput below does not apply them a second
    // time to a number that is already in output terms.
    for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale})
      AxisValFlags::Assign(v.provenance.flags.applied, bit, true);
  }
  const auto& def = PE::PostFormPtr();
  // In this case the value goes back unrounded and without its axis, and nothing is queued. The
  // info pointer is set by now: either the operand matched the slot or the target was found.
  if (def && def->wasPSTUPgrade && v.info->definition.unwrapedAxis && Boolean(kRotaryMillBoolean) &&
      Boolean(kCustomDataOpBoolean))
    return Plain(v.value);
  v.ToOutput(AxisOutputFormat(*v.info));
  // Taken before v is queued, so that the value cannot be measured against itself. What is queued
  // is v, not the relative value.
  const AxisVal written = RelativeValue(v);
  RecordPendingOutput(v, false);
  return ToMathVal(written);
}

MathVal SyncIndexOperator::Evaluate(const std::vector<MathVal>& operands) const {
  // Rounding down differs from truncation below zero: -0.5 becomes -1 and selects kind 1, while
  // 0.9 becomes 0 and selects kind 4.
  const double x = std::floor(Operand(operands, 0));
  if (std::isnan(x) || x < -1.0) return Plain(0.0);
  const int16_t op = CurWhichOp().op;
  if (op <= 0) return Plain(0.0);
  const int32_t n = TruncToInt32(x);
  auto either = [op](int32_t a, int32_t b) {
    // A number of 0 means that the operation has no sync point of that kind, which is what brings
    // in the second kind.
    const int32_t s = OpSyncPointNumber(op, a);
    return s != 0 ? s : OpSyncPointNumber(op, b);
  };
  if (n == 0) return Plain(either(4, 7));
  if (n == -1) return Plain(either(1, 8));
  return Plain(SyncNumberFor(GetPostSyncOrder(GetOpSync(op, 7), n)));
}

MathVal NodeVectorOperator::Evaluate(const std::vector<MathVal>& operands) const {
  const trMatrix m = NodeTransform(first_, second_);
  TPt3d d{Operand(operands, 0), Operand(operands, 1), Operand(operands, 2)};
  // Applies only the rotation, since a direction has no position; NodeDistance reads the
  // translation of the same matrix.
  TransformNorm(d, m);
  return Plain(Component(d, component_));
}

double NodeDistance(const std::string& first, const std::string& second, int32_t component) {
  const trMatrix m = NodeTransform(first, second);
  // Keeps the row index inside the matrix: -1 reads x and 7 reads z.
  const int32_t c = std::clamp(component, 0, 2);
  // Column 3 holds the translation. The unit factor brings it into output units, which the
  // direction above does not need.
  return m.m[c][3] * PostRun().unitFactor;
}

// Without this call, a later run in the same process would stay silent about a table that an
// earlier run had already reported.
void ClearContextOperatorNotices() { Notices().clear(); }
