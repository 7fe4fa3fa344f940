#include "post/builtins/op_selectors.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "machine/progitr/post_itr_data.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/output/post_output.h"
#include "document/operations.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/feature_sub_steps.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_step_states.h"
#include "post/run/post_callbacks.h"
#include "post/run/named_functions.h"
#include "post/interp/record_loop.h"
#include "post/flow/post_op_conditions.h"
#include "post/run/post_op_records.h"
#include "post/run/pre_load.h"
#include "post/run/run_settings.h"
#include "document/op_setters.h"

namespace {

OpInstID Id(const PostOpInstance& p) { return OpInstID{p.op, p.inst}; }
PostOpInstance Inst(const OpInstID& id) { return PostOpInstance{id.op, id.inst}; }


// Operations that move the tool: those with a toolpath.
class MovesTool final : public OpCondition {
 public:
  bool test(const OpInstID& op) const override { return OpHasToolpath(op.op); }
};
class AnyOp final : public OpCondition {
 public:
  bool test(const OpInstID&) const override { return true; }
};

// The flow's summary operations: nothing when the flow has none.
void SelectIf(const OpInstID& op, bool nonZeroOnly) {
  if (nonZeroOnly ? op.op != 0 : op.op > 0) CurWhichOp() = Inst(op);
}
void C_SelectFlowFirstToolOp() { SelectIf(GetFlowFirstToolOp(-1), false); }
void C_SelectFlowLastToolOp() { SelectIf(GetFlowLastToolOp(-1), true); }
void C_SelectFlowLastOp() { SelectIf(GetFlowLastOp(-1), true); }
void C_SelectFlowFirstOp() {
  PrevWhichOp() = PostOpInstance{0, 1};
  StepHereOnce = true;
  const OpInstID first = GetFlowFirstOp(-1);
  CurWhichOp() = first.op > 0 ? Inst(first) : PostOpInstance{0, 1};
}

void C_SelectNextMovingOp() {
  OpInstID found{};
  if (!GetNextOpInFlow(Id(CurWhichOp()), found, MovesTool())) return;
  PrevWhichOp() = CurWhichOp();
  CurWhichOp() = Inst(found);
}
void C_SelectNextOp() {
  const OpInstID next = GetNextOpNum(Id(CurWhichOp()), true);
  if (next.op == 0) return;
  PrevWhichOp() = CurWhichOp();
  CurWhichOp() = Inst(next);
}

// While a move is stepped the previous step is the stepper's own: the selectors keep out.
bool SteppingAMove() { return InPointLoop || InstalledAxisStateStepper() != nullptr; }

// The operation before `op` in its flow, as instance 1; `fallback` when there is none.
PostOpInstance OpBefore(const OpInstID& op, int16_t fallback) {
  OpInstID before{};
  return PostOpInstance{GetPrevOpInFlow(op, before, AnyOp()) ? before.op : fallback, 1};
}
void C_SelectPrevMovingOp() {
  if (PostOpDone || InstalledAxisStateStepper()) return;
  SetPrevStepModifier(true);
  OpInstID found{};
  if (!GetPrevOpInFlow(Id(CurWhichOp()), found, MovesTool())) return;
  CurWhichOp() = Inst(found);
  PrevWhichOp() = OpBefore(found, found.op);
}
void C_SelectPrevGlobalOp() {
  if (SteppingAMove()) return;
  SetPrevStepModifier(true);
  const PostOpInstance prev = PrevGlobalOp();
  if (prev.op == 0) return;
  CurWhichOp() = prev;
  PrevWhichOp() = OpBefore(Id(prev), prev.op);
}

// The first other operation at the working operation's start (7) or end (8) sync.
void SelectSyncPartner(int32_t kind) {
  const int16_t working = CurWhichOp().op;
  if (working <= 0) return;
  std::vector<int32_t> ops;
  if (!GetPostSyncOps(GetOpSync(working, kind), 0, ops) || ops.size() < 2) return;
  for (int32_t op : ops)
    if (op != working) {
      CurWhichOp() = PostOpInstance{int16_t(op), 1};
      return;
    }
}
void C_SelectStartSyncPartner() { SelectSyncPartner(7); }
void C_SelectEndSyncPartner() { SelectSyncPartner(8); }

// Command 767: the latest operation before the working one on its part station (its work
// piece's time order) that mills or turns with the spindle speed of its own.
bool PassesSpindleTest(const OpInstID& op) {
  const int32_t mode = LatheMode(op);
  return mode == 0 || (mode == 1 && GetOpUseSpindleRPM(op.op));
}
void C_SelectPrevSpindleOpOnStation() {
  const OpInstID working = Id(CurWhichOp());
  const trPostOperation* rec = working.op > 0 ? FindPostOpRecord(working) : nullptr;
  if (!rec || rec->workpiece < 0 || rec->workpiece >= kWPTimeLists) return;
  double start = 0;
  if (!GetPostOpTimes(working, &start, nullptr)) return;
  const std::vector<WPTimeEntry>& table = WPTimeList(rec->workpiece);
  const auto before = [](const WPTimeEntry& e, const WPTimeEntry& key) {
    if (e.start != key.start) return e.start < key.start;
    if (e.inst.op != key.inst.op) return e.inst.op < key.inst.op;
    return e.inst.inst < key.inst.inst;
  };
  const auto at = std::lower_bound(table.begin(), table.end(), WPTimeEntry{start, working}, before);
  if (at == table.begin() || at == table.end()) return;
  for (auto it = at; it != table.begin();) {
    --it;
    if (PassesSpindleTest(it->inst)) {
      CurWhichOp() = Inst(it->inst);
      return;
    }
  }
}

void RunCustomCommand(const std::string& name) {
  if (const CustomPostCommand fn = FindCustomPostCommand(name)) fn(name.c_str());
}
void C_NextOpWithSC() { RunCustomCommand("NextOpWithSC"); }
void C_RunCustomCommand() {
  std::string name = GetRequiredLiteral();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  RunCustomCommand(name);
}

void C_UsePrevState() {
  if (!BooleanIs(5)) StepBackOnce = true;
}
// At the walk's last step there is no next step to look at: the plug-ins' event 12 runs instead.
void C_UseNextState() {
  if (BooleanIs(6)) {
    CallPostCallBacks(12, nullptr, false);
    return;
  }
  StepAheadOnce = true;
}

// ---- Navigation: the next operation, the next tool ----
// The operation after the walk's one in the post's operation order; operation 0 when none.
OpInstID NextGlobalOp() { return GetNextOpNum(Id(CurGlobalOp()), false); }
// Commands 393 and 475: the next operation becomes the working one, the one before it the
// previous working one (393 keeps the old one when there is none before it, 475 takes none).
void LookAtNextOp(bool keepPrevious) {
  const OpInstID next = NextGlobalOp();
  if (next.op <= 0) return;
  CurWhichOp() = Inst(next);
  OpInstID before{};
  if (GetPrevOpInFlow(next, before, AnyOp()))
    PrevWhichOp() = Inst(before);
  else if (!keepPrevious)
    PrevWhichOp() = PostOpInstance{0, 1};
}
void C_LookAtNextOp() {
  if (PostOpDone || SteppingAMove()) return;
  CodeState().LookAheadFlag = true;
  StepBackOnce = true;
  LookAtNextOp(true);
}
void C_LookAtNextOpAlt() {
  CodeState().LookAheadFlag = true;
  LookAtNextOp(false);
}
void C_NextFlowOp() {
  if (SteppingAMove()) return;
  StepAheadOnce = true;
  OpInstID next{};
  if (!GetNextOpInFlow(Id(CurWhichOp()), next, AnyOp())) return;
  PrevWhichOp() = CurWhichOp();
  CurWhichOp() = Inst(next);
}
void C_NextDiffToolOp() {
  OpInstID next{};
  CurWhichOp() = Inst(GetNextPostOpDiffTool(Id(CurWhichOp()), next) ? next : GetFlowFirstToolOp(-1));
}

// The operations whose tool differs from the working one's and lies above (or below) a limit.
class NewToolBeyond final : public OpCondition {
 public:
  NewToolBeyond(int32_t limit, int32_t tool, bool over) : limit_(limit), tool_(tool), over_(over) {}
  bool test(const OpInstID& op) const override {
    const int32_t t = GetOpTool(op.op);
    return t != tool_ && (over_ ? t > limit_ : t < limit_);
  }

 private:
  int32_t limit_, tool_;
  bool over_;
};
// Commands 461 and 462: the tool to pre-stage, the working operation left where it is.
void Pretool(bool over) {
  const int32_t limit = StringToInt(GetRequiredLiteral());
  const int16_t working = CurWhichOp().op;
  const int32_t tool = working > 0 ? GetOpTool(working) : 0;
  OpInstID found{};
  if (GetNextOpInFlow(Id(CurWhichOp()), found, NewToolBeyond(limit, tool, over))) WriteToolCode(GetOpTool(found.op));
}
void C_PretoolOver() { Pretool(true); }
void C_PretoolUnder() { Pretool(false); }
void C_OpenOutputFile() { PostFiles().OpenCurrent(); }
// The operation counter stamped into the working operation's post record (of its first
// instance, as the level labels are): 498 counts one more into the first label number, 494
// stamps the count as it stands into the second one.
trPostOperation& WorkingOpRecord() { return GetPostOpRecord(OpInstID{CurWhichOp().op, 1}); }
void C_NextOpCounter() {
  trPostOperation& rec = WorkingOpRecord();
  rec.chainSub = ++CodeState().OpCounter;
}
void C_StampOpCounter() { WorkingOpRecord().postState = CodeState().OpCounter; }

void C_StartRepLoop() {
  if (const BuiltinCommandFn fn = CommandBuiltin(188)) fn();
}

}  // namespace

void RegisterOpSelectorBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {715, &C_SelectFlowFirstToolOp}, {739, &C_SelectFlowLastToolOp},  {740, &C_SelectFlowLastOp},
      {762, &C_SelectFlowFirstOp},     {741, &C_SelectNextMovingOp},    {744, &C_SelectNextOp},
      {742, &C_SelectPrevMovingOp},    {743, &C_SelectPrevGlobalOp},    {723, &C_SelectStartSyncPartner},
      {724, &C_SelectEndSyncPartner},  {942, &C_NextOpWithSC},          {734, &C_RunCustomCommand},
      {730, &C_UsePrevState},          {714, &C_UseNextState},          {393, &C_LookAtNextOp},
      {475, &C_LookAtNextOpAlt},       {428, &C_NextFlowOp},            {483, &C_NextDiffToolOp},
      {461, &C_PretoolOver},           {462, &C_PretoolUnder},          {402, &C_OpenOutputFile},
      {459, &C_StartRepLoop},          {767, &C_SelectPrevSpindleOpOnStation},
      {494, &C_StampOpCounter},        {498, &C_NextOpCounter},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
