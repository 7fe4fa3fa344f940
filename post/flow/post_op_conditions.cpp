/*
 * Answers what a walk through a flow has to know about its operations: whether one turns or mills,
 * which one changes the tool next, and whether a clearance move is due. Small condition classes
 * test a single operation, and the searches pass them to GetNextOpInFlow; two of the searches
 * start again from {0, 1} when nothing follows, so they wrap round the flow. Settling an
 * undetermined lathe mode relies on the remembered previous tool, which must be current by then.
 * The tool-change condition depends on the grouping string kept here.
 */
#include "post/flow/post_op_conditions.h"

#include "document/custom_fields.h"
#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/flow/post_op_queries.h"
#include "tools/keys/tool_info.h"

namespace {

// The operation's integer custom value of that name (a 4-byte field of its custom data).
bool CustomInt(int16_t op, const char* field, int32_t& out) {
  int32_t size = 0, offset = 0, flag = 0;
  // The size test protects the caller's integer: a field of another size must not be copied into
  // its 4 bytes.
  if (!GetOpCustomDataFieldSize(op, field, &size, &offset, &flag) || size != 4) return false;
  return GetOpCustomDataField(op, field, &out);
}

int32_t RecordTool(const OpInstID& op) {
  const trPostOperation* rec = FindPostOpRecord(op);
  // A missing record reads as tool 0, so callers treat it like an operation without a tool.
  return rec ? rec->tool : 0;
}

int32_t Settled(int32_t mode) { return mode == 2 ? 0 : mode; }

bool Same(const OpInstID& a, const OpInstID& b) { return a.op == b.op && a.inst == b.inst; }

}  // namespace

bool HasDefinedMode::test(const OpInstID& op) const { return LatheMode(op) != 2; }

int32_t LatheMode(const OpInstID& op) {
  // A lathe utility does not stop here; it goes on to the machine type and then to its custom
  // value.
  if (IsPostableLatheOp(op.op) && !IsLUtilityOp(op.op)) return 1;
  if (op.op > 0 && GetOpMachineType(op.op) == 0) return 0;
  int32_t value = 0;
  if (op.op <= 0 || !CustomInt(op.op, "LatheMode", value)) return 2;
  if (value == -1) return 2;
  return value == 1 ? 1 : 0;
}

OpInstID GetNextOpWithToolModeInFlow(const OpInstID& op) {
  const HasDefinedMode cond;
  OpInstID found{};
  if (GetNextOpInFlow(op, found, cond)) return found;
  // The search wraps to the flow's start, so the result may lie before op.
  if (GetNextOpInFlow(OpInstID{0, 1}, found, cond)) return found;
  return op;
}

// Example: an undetermined operation uses tool 12 while tool 7 is remembered. If the next
// operation with a known mode also uses tool 12 and turns, the result is 1; if it uses tool 9, the
// result is 0. Had tool 12 been remembered, the previous operation's recorded mode would be taken
// instead.
int32_t OpLatheModeInContext(const OpInstID& op, const OpInstID& previous) {
  const int32_t mode = LatheMode(op);
  if (mode != 2) return mode;
  const int32_t tool = RecordTool(op);
  if (tool > 0) {
    if (GetToolType(tool) == 1) return 1;
    if (previous.op == 0 || tool != PostPrevOpMemory().tool) {
      const OpInstID next = GetNextOpWithToolModeInFlow(op);
      // The operation's own mode is 2 here, so the search can return it only as its "nothing
      // found" answer. Just the nearest known operation is compared; a later one with the same
      // tool is not looked for.
      if (Same(next, op) || RecordTool(next) != tool) return 0;
      return Settled(LatheMode(next));
    }
  } else if (previous.op == 0) {
    // Without a tool there is nothing to match, so the next known operation decides whatever tool
    // it uses.
    const OpInstID next = GetNextOpWithToolModeInFlow(op);
    if (Same(next, op)) return 0;
    return Settled(LatheMode(next));
  }
  const trPostOperation* prev = FindPostOpRecord(previous);
  return prev ? prev->latheMode : 0;
}

bool IsDrillForPost(int16_t op) {
  if (IsOpStdMillDrill(op)) return true;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def && def->drillingInfo.stepperStyleDrills && qv_IsOp5AxisDrill(op);
}

bool ToolCountsForChange(int32_t tool) { return tool > 0 && GetToolStatus(tool) == 2 && IsToolATC(tool); }

bool DiffToolID::test(const OpInstID& op) const {
  const int32_t tool = GetOpTool(op.op);
  // An operation without a counting tool never satisfies the condition, so the searches pass over
  // it instead of taking it for a change.
  return ToolCountsForChange(tool) && GetToolID(tool) != key_;
}

DiffIDInPos::DiffIDInPos(int32_t key) : DiffToolID(key), position_(GetToolTGPos(key)) {}

bool DiffIDInPos::test(const OpInstID& op) const {
  return GetToolTGPos(GetOpTool(op.op)) == position_ && DiffToolID::test(op);
}

DiffIDInPosTG::DiffIDInPosTG(int32_t key) : DiffIDInPos(key), turretGroup_(GetToolTG(key)) {}

bool DiffIDInPosTG::test(const OpInstID& op) const {
  const int32_t tool = GetOpTool(op.op);
  // The position is already compared here, so the test goes straight to DiffToolID and skips the
  // DiffIDInPos step.
  return GetToolTGPos(tool) == position_ && GetToolTG(tool) == turretGroup_ && DiffToolID::test(op);
}

bool NewToolOp::test(const OpInstID& op) const {
  if (GetOpTool(op.op) <= 0) return false;
  const trPostOperation* rec = FindPostOpRecord(op);
  return rec && rec->toolChange;
}

std::string& PostToolChangeGrouping() {
  static std::string grouping;
  return grouping;
}

std::unique_ptr<OpCondition> MakeToolChangeCondition(int32_t key) {
  // The comparison is exact and case-sensitive; an empty or unknown grouping falls back to
  // comparing identities alone. The caller owns the condition.
  const std::string& g = PostToolChangeGrouping();
  if (g == "TOOLGROUP") return std::make_unique<DiffIDInPosTG>(key);
  if (g == "POSITION") return std::make_unique<DiffIDInPos>(key);
  return std::make_unique<DiffToolID>(key);
}

int32_t ToolChangeKey(int32_t tool) {
  if (tool <= 0) return -1;
  // Tool 7 with identity 40 gives 40 in an automatic-tool-change position and 7 elsewhere.
  return IsToolATC(tool) ? GetToolID(tool) : tool;
}

OpInstID GetNextNewToolOp(const OpInstID& start) {
  OpInstID found{0, 1};
  if (!GetNextOpInFlow(start, found, NewToolOp())) return OpInstID{0, 1};
  return found;
}

bool HasSpinCtrl::test(const OpInstID& op) const { return op.op > 0 && GetOpUseSpindleRPM(op.op); }

bool GetNextOpInFlowWithSpindleControl(const OpInstID& start, OpInstID& out) {
  return GetNextOpInFlow(start, out, HasSpinCtrl());
}

int16_t NextChangeTool(const OpInstID& op, int32_t key, OpInstID* out) {
  const std::unique_ptr<OpCondition> c = MakeToolChangeCondition(key);
  OpInstID found{0, 1};
  // Example: operations 1, 2 and 3 load identities 10, 10 and 20. From operation 3 with key 20
  // nothing follows, so the second search starts at the front and finds operation 1.
  if (!GetNextOpInFlow(op, found, *c) && !GetNextOpInFlow(OpInstID{0, 1}, found, *c)) found = op;
  if (out) *out = found;
  return GetPostOpRecord(found).tool;
}

bool FlowUsesSeveralToolIDs(int32_t flow) {
  int32_t reference = 0;
  for (const auto& [inst, rec] : PostOpRecords()) {
    if (!rec || !rec->postOp || rec->postOp->flow != flow) continue;
    const int32_t tool = rec->postOp->tool;
    if (!ToolCountsForChange(tool)) continue;
    const int32_t id = GetToolID(tool);
    // The first counting tool supplies the reference; identities 5, 5, 8 return true at the third.
    // A flow without counting tools returns false.
    if (reference <= 0) {
      reference = id;
    } else if (id != reference) {
      return true;
    }
  }
  return false;
}

bool PartClearanceCondition() {
  const PostOpInstance prev = PrevWhichOp();
  const PostOpInstance cur = CurWhichOp();
  if (prev.op <= 0) return true;
  if (OpStartsOffPart(cur.op) || OpEndsOffPart(prev.op)) return true;
  const trPostOperation* rec = FindPostOpRecord(OpInstID{prev.op, prev.inst});
  if (!rec || rec->tool <= 0) return true;
  // Reached only when both operations stay on the part at their shared boundary and the previous
  // one has a tool. The working operation comes first in the pair.
  return IsOpPairRecorded(OpInstID{cur.op, cur.inst}, OpInstID{prev.op, prev.inst});
}
