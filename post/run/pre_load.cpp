/*
 * Turns the part's posted operations into the tables a posting run works from. PreLoadClfile reads
 * the debug switches, then LoadPostOpRecords installs the excluded set, decides whether the run
 * may go on and builds one record per remaining instance. PreProcessOpList walks the same flows
 * and writes its marks into those records, so the records have to exist first. Flow summaries,
 * time lists and debug switches live in function-local statics behind the accessors and stay until
 * they are refilled or ClearPreLoadState empties them.
 */
#include "post/run/pre_load.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <set>

#include "document/op_info.h"
#include "post/builtins/code_output.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_order.h"
#include "post/run/post_mode_queries.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/key_value_file.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int16_t kListPosting = 500;
constexpr int16_t kListPostingMore = 911;

std::vector<FlowSummary>& Summaries() {
  static std::vector<FlowSummary> list;
  return list;
}
std::array<std::vector<WPTimeEntry>, kWPTimeLists>& TimeLists() {
  static std::array<std::vector<WPTimeEntry>, kWPTimeLists> lists;
  return lists;
}
// Made empty at start-up; the pre-load fills it with write-back off, so it never writes the file.
KeyValueFile& DebugOptions() {
  static KeyValueFile switches;
  return switches;
}
int16_t g_currentTool = 0;
int32_t g_currentTG = 0;

// Quiet holds back messages only: the checks still run and a refused load still returns false.
bool Quiet() { return IsScript() || qvi_GetSilent() != 0; }

void Alert(int16_t list, int16_t index) {
  if (!Quiet()) OK_Alert(list, index);
}

// Every posted instance of every flow, in flow and posting order.
template <class F>
void ForEachPosted(F&& f) {
  const int32_t flows = FlowCount();
  // Flows count from 1. An operation posted in several instances reaches the callback once for
  // each of them.
  for (int32_t flow = 1; flow <= flows; ++flow) {
    PostOpItr it(flow);
    for (it.init(flow, nullptr); !it.done(); ++it) {
      OpInst cur;
      it.get_op(cur);
      f(flow, cur.id);
    }
  }
}

void ReadDebugOptions() {
  KeyValueFile& options = DebugOptions();
  options.SetWriteBack(0);
  // Cleared before the folder is looked up, so when that fails the run has no switches instead of
  // the last run's.
  options.Clear();
  char folder[1024];
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) != 0) return;
  // The name is joined without a separator, so the folder text has to end in one.
  const std::string path = std::string(folder) + "PostDebug.opt";
  options.Load(path.c_str());
}

}  // namespace

const std::vector<FlowSummary>& FlowSummaries() { return Summaries(); }
const std::vector<WPTimeEntry>& WPTimeList(int32_t wp) {
  static const std::vector<WPTimeEntry> none;
  // A number outside 0 to 31 gets a shared empty list, so callers can loop over the result without
  // checking the range.
  return wp >= 0 && wp < kWPTimeLists ? TimeLists()[size_t(wp)] : none;
}
const KeyValueFile& PostDebugOptions() { return DebugOptions(); }
int16_t PreLoadCurrentTool() { return g_currentTool; }
void ClearPreLoadState() {
  Summaries().clear();
  for (auto& list : TimeLists()) list.clear();
  DebugOptions().Clear();
  g_currentTool = 0;
  g_currentTG = 0;
}

// The first test that fails decides, so an operation with several problems reports one reason.
// Without a definition the answer is 0 and nothing is excluded. No path gives reason 4.
int32_t UnsupportedReason(int16_t op) {
  const auto& def = PostFormPtr();
  if (!def) return 0;
  const FormInfo& fi = def->formInfo;
  if (GetOpMachineType(op) == 1) {
    trOpInfo info{};
    GetOpInfo(&info, op);
    const int32_t kind = info.kind();
    if (kind == 4 && !fi.uOps) return 1;
    if (kind != 4 && !fi.turnOps) return 5;
    if (GetOpIDOD(op) == 4 && !fi.backsideOps) return 3;
    if (IsOpToolCutDirMatch(op) && !fi.negSideOps) return 2;
    if (kind != 4 && OpPathHasIJK(op) && !fi.supportABCTurning) return 7;
    if (GetOpDrillCycleType(op) == 14 && !fi.supportExtendedDrilling) return 9;
    return 0;
  }
  // Refuses only cycle types 2 and 3 on five-axis drilling; other cycles go on to the tests below.
  if (!fi.supportABCTapping && IsFiveAxisDrillOp(op)) {
    const int32_t c = GetOpDrillCycleType(op);
    if (c == 2 || c == 3) return 8;
  }
  if (GetOpDrillCycleType(op) == 14 && !fi.supportExtendedDrilling) return 9;
  // Tested last, so a cycle the post cannot take reports 8 or 9 even when the post takes no mill
  // operations at all.
  if (!fi.millOps) return 6;
  return 0;
}

// The steps depend on their order: exclude, check what is left, then build records. A refusal
// returns before the record table is cleared, so the earlier records are still there while the
// excluded set is already the new one.
bool LoadPostOpRecords() {
  // Cleared here and read at the end, so the answer belongs to this load alone.
  LegacyGeoRadFound() = false;

  // The excluded set is found with an iterator over the empty set, then installed whole.
  PostSkippedOps().clear();
  // A set, because an operation with several instances comes by more than once.
  std::set<int16_t> unsupported;
  ForEachPosted([&](int32_t, const OpInstID& id) {
    if (UnsupportedReason(id.op) != 0) unsupported.insert(id.op);
  });
  PostSkippedOps() = unsupported;

  bool anyPath = false;
  bool sync = false, duplicate = false;
  ForEachPosted([&](int32_t, const OpInstID& id) {
    if (OpHasToolpath(id.op)) anyPath = true;
    auto at = [&](int32_t pos) { return GetOpSync(id.op, pos) != 0; };
    // Positions 2 and 3 count singly, the others only in pairs: values at 0 and 1 set duplicate
    // but not sync, and a value at 4 alone sets neither.
    if (at(3) || at(2)) sync = true;
    if ((at(4) && at(5)) || (at(1) && at(0))) duplicate = true;
  });
  // The walk above already passes over excluded operations, so a part whose only toolpaths belong
  // to them is refused here, before the alerts that give the reasons.
  if (!anyPath) {
    Alert(kListPosting, 61);
    return false;
  }
  const auto& def = PostFormPtr();
  if (sync && !def->formInfo.supportInterOpSyncs) {
    Alert(kListPosting, 64);
    return false;
  }
  if (duplicate && !def->formInfo.supportDuplicateSyncs) {
    Alert(kListPosting, 65);
    return false;
  }

  if (!Quiet() && !unsupported.empty()) {
    // Indexed by reason code, so slot 0 stays unused.
    bool marked[10] = {};
    for (int16_t op : unsupported) {
      const int32_t r = UnsupportedReason(op);
      if (r >= 1 && r <= 9) marked[r] = true;
    }
    // One alert per reason, in a fixed order.
    static constexpr struct {
      int32_t reason;
      int16_t list, index;
    } kReasons[] = {{1, kListPosting, 42},      {3, kListPosting, 43}, {2, kListPosting, 44},
                    {7, kListPostingMore, 112}, {8, kListPosting, 62}, {9, kListPostingMore, 113},
                    {6, kListPosting, 66},      {5, kListPosting, 67}};
    for (const auto& r : kReasons)
      if (marked[r.reason]) OK_Alert(r.list, r.index);
  }

  // The range starts empty with every fill, so a repeated run does not keep the last one's.
  ResetWFORange();
  PostOpRecords().clear();
  ClearFlowOpLists();  // the drilling chains read the flows' posting order afresh
  ForEachPosted([&](int32_t, const OpInstID& id) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    FillPostOperation(id, *rec->postOp);
    PostOpRecords()[id] = std::move(rec);
  });

  // The usage record goes with the alert; a quiet run leaves neither.
  if (!Quiet() && LegacyGeoRadFound()) {
    RecordData(8, "Variable Geo-Rad", "Legacy Variable Geo-Rad Op Detected");
    OK_Alert(kListPosting, 70);
  }
  return true;
}

bool PreLoadClfile() {
  ReadDebugOptions();
  if (LathePart()) CallAutoCalcClearances();
  LastRotaryIndexAngle() = 0;
  if (!LoadPostOpRecords()) return false;
  // Reached only when the load succeeded, so a refused run skips the lathe cycles.
  if (LathePart()) PreloadLatheCycles();
  return true;
}

// Example for one flow with tools 5, 0, 7: the first operation gets firstOfFlow, firstToolOfFlow,
// toolChange and coolantChange. The second gets no tool marks. The third takes its change marks
// from the lead-in events and gets lastToolOfFlow and lastOfFlow. The summary then holds firstTool
// 5 and lastTool 7.
void PreProcessOpList() {
  Summaries().clear();
  // The time order is this run's: entries of an earlier run's part would be searched too.
  for (auto& list : TimeLists()) list.clear();
  const int32_t flows = FlowCount();
  // The lathe mode in context searches the walked flow and compares with the tool the walk
  // left; both are the operation loop's state, put back once the walk is over.
  const int32_t savedFlow = PostCurrentFlow();
  const PrevOpMemory savedPrev = PostPrevOpMemory();
  for (int32_t flow = 1; flow <= flows; ++flow) {
    PostCurrentFlow() = flow;
    // Each flow starts without a tool, so its first operation is not compared with the tool the
    // flow before it ended on.
    PostPrevOpMemory() = PrevOpMemory{};
    FlowSummary sum;
    bool hasPrev = false, hasTool = false;
    OpInstID prev{0, 1};
    // Both point into the record table and are written through after the loop, so nothing in the
    // walk may clear that table.
    trPostOperation* prevRec = nullptr;
    trPostOperation* lastToolRec = nullptr;
    PostOpItr it(flow);
    for (it.init(flow, nullptr); !it.done(); ++it) {
      OpInst cur;
      it.get_op(cur);
      const OpInstID id = cur.id;
      trPostOperation& rec = GetPostOpRecord(id);
      double start = 0, end = 0;
      // An instance without times is filed at 0 instead of being dropped. One whose work piece is
      // outside 0 to 31 gets its marks but no time entry.
      if (!GetPostOpTimes(id, &start, &end)) start = 0;
      if (rec.workpiece >= 0 && rec.workpiece < kWPTimeLists) TimeLists()[size_t(rec.workpiece)].push_back({start, id});

      // The marks are zeroed first, so walking the same records again gives the same result.
      rec.toolChange = rec.firstOfFlow = rec.firstToolOfFlow = 0;
      rec.lastToolOfFlow = rec.lastOfFlow = rec.indexChange = 0;
      if (!hasPrev) {
        rec.coolantChange = 1;
        rec.firstOfFlow = 1;
        sum.firstOp = id;
      } else {
        rec.coolantChange = GetOpCoolantCode(prev.op) != GetOpCoolantCode(id.op) ? 1 : 0;
      }
      // Asked before the tool memory below moves on to this operation, since the answer depends on
      // the tool left by the one before. Operation 0 stands for no predecessor.
      rec.latheMode = GetToolChangeKind(id, hasPrev ? prev : OpInstID{0, 1});
      if (rec.tool >= 1) {
        if (!hasTool) {
          hasTool = true;
          rec.firstToolOfFlow = 1;
          rec.toolChange = 1;
          sum.firstToolOp = id;
          sum.firstTool = rec.tool;
        } else if (hasPrev) {
          bool tgEvent = false, toolEvent = false;
          GetPostOpLeadInEvents(id, &tgEvent, &toolEvent);
          // The two marks exclude each other: when both events are reported, toolChange is 1 and
          // indexChange stays 0.
          rec.toolChange = tgEvent ? 1 : 0;
          if (!rec.toolChange) rec.indexChange = toolEvent ? 1 : 0;
        }
        g_currentTool = rec.tool;
        g_currentTG = rec.turretGroup;
        PostPrevOpMemory().tool = rec.tool;
        sum.lastToolOp = id;
        sum.lastTool = rec.tool;
        lastToolRec = &rec;
      }
      sum.lastOp = id;
      prev = id;
      prevRec = &rec;
      hasPrev = true;
    }
    // A flow that posts nothing still adds a summary, with operation 0 in it, so flow n is found
    // at index n - 1.
    Summaries().push_back(sum);
    if (hasPrev) {
      prevRec->lastOfFlow = 1;
      if (lastToolRec) lastToolRec->lastToolOfFlow = 1;
    }
  }
  PostCurrentFlow() = savedFlow;
  PostPrevOpMemory() = savedPrev;
  // Back to 0 after the walk, so PreLoadCurrentTool gives a tool only to code called while the
  // walk is going on.
  g_currentTool = 0;
  g_currentTG = 0;
  for (auto& list : TimeLists()) {
    // The lists were filled flow by flow and need sorting to mix the flows. Equal starts fall back
    // to operation, then instance: (2.0, op 7), (0, op 9), (2.0, op 3) become 9, 3, 7.
    std::stable_sort(list.begin(), list.end(), [](const WPTimeEntry& a, const WPTimeEntry& b) {
      if (a.start != b.start) return a.start < b.start;
      if (a.inst.op != b.inst.op) return a.inst.op < b.inst.op;
      return a.inst.inst < b.inst.inst;
    });
  }
}

// Without a definition the post counts as lacking support, so drills are expanded unless stepping
// is in force.
bool ExpandDrillsForRLevel() {
  const auto& def = PostFormPtr();
  return !SteppingDrillsInForce() && !(def && def->formInfo.supportRLevelChange);
}
bool ExpandDrillsForUphill() {
  const auto& def = PostFormPtr();
  return !SteppingDrillsInForce() && !(def && def->formInfo.supportUphill);
}

// PreProcessOpList compares two of these codes, so a custom value of 3 after an operation whose
// record says 1 counts as a coolant change.
int32_t GetOpCoolantCode(int16_t op) {
  if (op <= 0) return BuiltinCoolantCode();
  int32_t custom = 0;
  if (GetOpCustomParam(op, "Coolant", &custom)) return custom;
  trOpInfo info{};
  GetOpInfo(&info, op);
  return info.get(OpInfoCommon::kCoolant);
}

int32_t GetToolChangeKind(const OpInstID& inst, const OpInstID& prev) { return OpLatheModeInContext(inst, prev); }

// ---- Not built yet: neutral answers (docs/pending.md) ----
bool OpStateTest(int16_t) { return false; }
bool OpHasLegacyGeoRad(int16_t) { return false; }
int32_t BuiltinCoolantCode() { return CodeState().DefaultCoolantCode; }
DrillExpansion DrillExpansionOf(int16_t op) { return DrillExpansion{op, 1, -1}; }

