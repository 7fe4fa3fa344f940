/*
 * Computes numbers that a post asks for by id and pushes each as a single result, on early exits
 * too. Most start from the working operation in CurWhichOp, either querying the document for it or
 * reading its post record, so a command that moves CurWhichOp changes what they report next.
 * Others read run-wide state such as the sequence counters, the sync loop or the stopwatches.
 * RegisterOpNumberBuiltins ties the ids to the functions, and until it has run none of them is
 * installed from here.
 */
#include "post/builtins/op_numbers.h"
#include "post/flow/drill_queries.h"

#include <strings.h>

#include <map>
#include <string>

#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/builtins/sequence_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_order.h"
#include "post/interp/record_loop.h"
#include "post/output/work_offsets.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/plugin_registries.h"

namespace {

constexpr int32_t kMarker52 = 52;  // the tool-control code that number 219 counts

// Factor applied to lengths, here the peck and the depth, just before they are pushed; speeds,
// counts and times go out without it.
double Units() { return PostRun().unitFactor; }
OpInstID WhichId() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }
const trPostOperation& WhichRecord() { return GetPostOpRecord(WhichId()); }

void N_OpInstance() { PushNumericConstant(CurWhichOp().inst); }
void N_OpWorkgroup() {
  const int16_t op = CurWhichOp().op;
  PushIntegerResult(op > 0 ? GetOpWorkgroup(op) : 0);
}
// Without a working operation the count is 1 rather than 0, so number 19 gives 1 and number 128
// gives 0.
int16_t NumCuts() {
  const int16_t op = CurWhichOp().op;
  return static_cast<int16_t>(op > 0 ? GetOpNumCuts(op) : 1);
}
void N_NumCuts() { PushNumericConstant(NumCuts()); }
void N_NumCutsMinus1() { PushIntegerResult(NumCuts() - 1); }
int16_t PartCount() { return static_cast<int16_t>(PostMultiPartCount()); }
void N_PartCount() { PushIntegerResult(PartCount()); }
void N_PartCountMinus1() { PushIntegerResult(PartCount() - 1); }
// The sync loop's entry at its index; 0 while the loop has none there.
void N_ListValue() {
  const PostCodeState& c = CodeState();
  // The sign is tested before the cast to size_t, because a negative index would turn into a huge
  // unsigned one.
  const bool inList = c.SyncIndex >= 0 && size_t(c.SyncIndex) < c.SyncEntries.size();
  PushIntegerResult(inList ? c.SyncEntries[size_t(c.SyncIndex)] : 0);
}
// The multi-part counter, read as an unsigned number.
void N_MultiPartCounter() { PushNumericConstant(double(static_cast<uint32_t>(CodeState().MultiPartCounter))); }
void N_RepeatIndex() { PushIntegerResult(CodeState().RepeatIndex); }
void N_ProgramNumber() { PushIntegerResult(ProgramNumber()); }
void N_RememberedProgramNumber() { PushIntegerResult(CodeState().RememberedProgramNumber); }
void N_NextSequenceNumber() { PushIntegerResult(static_cast<int32_t>(SequenceCounter(SequenceLevel()))); }
void N_StartingSequenceNumber() { PushNumericConstant(static_cast<double>(PostRun().startingSequenceNumber)); }
void N_SequenceIncrement() { PushNumericConstant(static_cast<double>(PostRun().sequenceIncrement)); }

// The subprogram number of the operation whose subprogram this one reuses; -1 without one.
void N_ReusedSubNumber() {
  // The link is an operation number without an instance, so the lookup goes to instance 1. That is
  // also the record in which command 498 stores the operation counter as chainSub.
  const int32_t link = WhichRecord().chainHead;
  if (link < 0) {
    PushIntegerResult(-1);
    return;
  }
  PushIntegerResult(GetPostOpRecord(OpInstID{static_cast<int16_t>(link), 1}).chainSub);
}
void N_PostOpValue() { PushIntegerResult(WhichRecord().postState); }
void N_PostOpShort() { PushIntegerResult(WhichRecord().rotaryRepeats); }
void N_PostOpReal() { PushNumericConstant(WhichRecord().rotaryStep); }
// Between operations the working record does not decide the flow; the post's current flow is
// reported instead.
void N_OpFlow() { PushIntegerResult(PostOpActive ? WhichRecord().flow : PostCurrentFlow()); }
void N_OpWorkpiece() {
  // Commands 742 and 743 set this modifier when they select an earlier operation. While it is on,
  // the post's current workpiece is reported, not that of the selected operation.
  if (PrevStepModifier()) {
    PushIntegerResult(PostCurrentWorkpiece());
    return;
  }
  const int16_t op = CurWhichOp().op;
  PushIntegerResult(op > 0 ? GetOpWorkpiece(op) : 0);
}

// An instance whose post record's length offset differs from a held one.
class DiffOffset final : public OpCondition {
 public:
  // The offset is copied in, so the search compares against the starting operation's value
  // throughout. An instance without a post record fails the test and is passed over.
  explicit DiffOffset(int32_t offset) : offset_(offset) {}
  bool test(const OpInstID& op) const override {
    const trPostOperation* r = FindPostOpRecord(op);
    return r && r->tlOffset != offset_;
  }

 private:
  int32_t offset_;
};
// Without a next instance: the offset of the current flow's first instance, -1 for an empty flow.
int32_t OffsetOrFlowStart(bool found, const OpInstID& next) {
  // The fallback makes the look-ahead wrap round. With offsets 3, 3, 5 in a flow, the first
  // operation gets 5, and the last one, with nothing after it, gets the 3 of the flow's start.
  if (found) return GetPostOpRecord(next).tlOffset;
  const std::vector<OpInstID>& list = GetFlowOpList(PostCurrentFlow());
  return list.empty() ? -1 : GetPostOpRecord(list.front()).tlOffset;
}
void N_NextLengthOffset() {
  OpInstID next{0, 1};
  const bool found = GetNextOpInFlow(WhichId(), next, DiffOffset(WhichRecord().tlOffset));
  PushIntegerResult(OffsetOrFlowStart(found, next));
}
// The search stops at a change of tool, not of offset, so the result can equal the working
// operation's own offset when two tools share one.
void N_NextDiffToolOffset() {
  OpInstID next{0, 1};
  const bool found = GetNextPostOpDiffTool(WhichId(), next);
  PushIntegerResult(OffsetOrFlowStart(found, next));
}
void N_FlowCount() { PushNumericConstant(FlowCount()); }
void N_OpWFONumber() { PushNumericConstant(GetOpWFOIndex(WhichId()) + 1); }

// The literal picks the source: 0 tries sync kind 4 and then 7, -1 tries 1 and then 8, and a
// positive n goes n places on in the sync order from the operation's start sync (7). Anything
// below -1 gives 0, as does a positive n without a working operation.
void N_SyncNumberAt() {
  const int32_t n = StringToInt(GetRequiredLiteral());
  const int16_t op = CurWhichOp().op;
  // A sync number of 0 counts as no sync point here, which is what lets the second kind step in.
  auto either = [op](int32_t first, int32_t second) {
    const int32_t v = OpSyncPointNumber(op, first);
    return v != 0 ? v : OpSyncPointNumber(op, second);
  };
  int32_t v = 0;
  if (n == 0)
    v = either(4, 7);
  else if (n == -1)
    v = either(1, 8);
  else if (n > 0 && op > 0)
    v = SyncNumberFor(GetPostSyncOrder(GetOpSync(op, 7), n));
  PushIntegerResult(v);
}

// Table 0 serves number 487 and table 1 number 488. The lookup uses find, so asking for an unknown
// name gives 0 without adding an entry to the table.
template <int32_t Table>
void N_NamedCount() {
  const std::map<std::string, int32_t>& table = NamedCountTable(Table);
  const auto it = table.find(GetRequiredLiteralUpper());
  PushNumericConstant(it == table.end() ? 0 : it->second);
}

// A negative end marks a stopwatch that is still running, so the present time stands in for it and
// repeated calls give growing values. Started at 1000 and ended at 1500 it gives 500; still
// running at 1800 it gives 800. An unknown name gives 0.
void N_PerformanceTime() {
  const std::string name = GetRequiredLiteral();
  const auto& counters = PerformanceCounters();
  const auto it = counters.find(name);
  if (it == counters.end()) {
    PushNumericConstant(0.0);
    return;
  }
  const double end = it->second.end < 0 ? PerformanceMilliseconds() : it->second.end;
  PushNumericConstant(end - it->second.start);
}

// The spindle speed the replay recorded in a block of the working instance's data.
template <int32_t Block>
void N_OpInstValue() {
  // Block 2 is read only while an operation is active; blocks 0 and 1 have no such limit.
  if (Block == 2 && !PostOpActive) {
    PushNumericConstant(0.0);
    return;
  }
  bool turning = false;
  int32_t dir = 0, mode = -1;
  double rpm = 0.0;
  // Only the speed is used; the other outputs are there because the call fills them. Resetting it
  // on failure keeps a partly filled value from being pushed.
  if (!GetOpInstData(CurWhichOp().op, CurWhichOp().inst, Block, &turning, &dir, &rpm, &mode)) rpm = 0.0;
  PushNumericConstant(rpm);
}

// The groove test and its value follow the working operation, while the 5-axis and drilling
// branches follow the walk's operation. After a selector command these can be two different
// operations.
void N_PeckDepth() {
  const int16_t op = CurGlobalOp().op;
  double peck = 0.0;
  if (IsGrooveCustomOp(CurWhichOp().op))
    peck = GetGrooveValue(2);
  else if (op > 0 && IsOp5Axis(op))
    peck = GetOp5AxisPeckDepth(op);
  else
    peck = OpDrillValues(op).peck;
  PushNumericConstant(peck * Units());
}

void N_OpNumber() {
  const int16_t op = CurWhichOp().op;
  PushNumericConstant(OpListNumberValue(GetOpListNumber(op), GetOpListSubNumber(op), op));
}

// The depth of the working operation by its cycle kind, or a groove operation's fifth value.
void N_OpDepthValue() {
  const int16_t op = CurWhichOp().op;
  // Index 5 is mapped by GetGrooveValue to slot 4 of the record, hence the fifth value.
  const double depth = IsGrooveCustomOp(op) ? GetGrooveValue(5) : GetOpCutDepth(op);
  PushNumericConstant(depth * Units());
}

// Three matching features give 2. A result of -1 means either that the path has none or that it
// was not opened, since only an operation of status 2 is scanned.
void N_Marker52CountMinus1() {
  const int16_t op = CurWhichOp().op;
  if (op <= 0 || GetOpStatus(op) != 2) {
    PushNumericConstant(-1.0);
    return;
  }
  CPath path = OpenOpToolpath(op, false);
  int16_t count = 0;
  CFeature f;
  // The type is checked before ctool::Code reads the feature, so the code is taken only from
  // tool-control features.
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && f.type == kFeatCTool && ctool::Code(f) == kMarker52) ++count;
  PushNumericConstant(static_cast<int16_t>(count - 1));
}

}  // namespace

bool IsGrooveCustomOp(int16_t op) {
  return op > 0 && strcasecmp(GetOpCustomName(op).c_str(), "Marsk_Groove_7475") == 0;
}

// Calls the plug-in anew each time, with a fresh zeroed record, and keeps nothing between calls.
// The working operation is tested before the callback is looked up, so other operations never
// reach the plug-in.
double GetGrooveValue(int32_t index) {
  const int16_t op = CurWhichOp().op;
  if (index < 0 || index > 5 || !IsGrooveCustomOp(op)) return 0.0;
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbGroove7475", &proc) != 0 || !proc) return 0.0;
  GrooveCallbackRecord record;
  // The registry holds a generic function pointer, so the compiler cannot check this cast. The
  // registered function must have the GrooveCallback signature and fill the packed 72-byte layout.
  if (reinterpret_cast<GrooveCallback>(proc)(op, &record) != 1) return 0.0;
  // Swaps the last two: index 4 reads values[5] and index 5 reads values[4]. The range check above
  // keeps the index inside this table.
  static constexpr int32_t kSlot[6] = {0, 1, 2, 3, 5, 4};
  return record.values[kSlot[index]];
}

// List number 12 with sub-number 3 gives 12.0003; list number 0 for operation 7 gives 7.
// Sub-numbers stay distinct only below 10000, as 12 with 10000 gives 13, the same as list number
// 13 with sub-number 0.
double OpListNumberValue(int32_t a, int32_t b, int16_t op) { return a > 0 ? a + b * 0.0001 : double(op); }

void RegisterOpNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // The template entries are separate functions, one for each table or block, so a new table or
  // block needs its own row.
  static const NumberRow kNumbers[] = {
      {489, &N_OpInstance},
      {4, &N_OpWorkgroup},
      {19, &N_NumCuts},
      {128, &N_NumCutsMinus1},
      {35, &N_PartCount},
      {129, &N_PartCountMinus1},
      {203, &N_RepeatIndex},
      {301, &N_ListValue},
      {305, &N_MultiPartCounter},
      {40, &N_ProgramNumber},
      {134, &N_RememberedProgramNumber},
      {85, &N_NextSequenceNumber},
      {481, &N_StartingSequenceNumber},
      {482, &N_SequenceIncrement},
      {118, &N_ReusedSubNumber},
      {244, &N_PostOpValue},
      {279, &N_PostOpShort},
      {280, &N_PostOpReal},
      {293, &N_OpFlow},
      {298, &N_OpWorkpiece},
      {290, &N_NextLengthOffset},
      {291, &N_NextDiffToolOffset},
      {499, &N_FlowCount},
      {491, &N_OpWFONumber},
      {303, &N_SyncNumberAt},
      {505, &N_PerformanceTime},
      {487, &N_NamedCount<0>},
      {488, &N_NamedCount<1>},
      {395, &N_OpInstValue<0>},
      {380, &N_OpInstValue<1>},
      {381, &N_OpInstValue<2>},
      {1, &N_OpNumber},
      {10, &N_PeckDepth},
      {11, &N_OpDepthValue},
      {219, &N_Marker52CountMinus1},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);
}
