// The run-time estimation over the program iterator of the current machine, and its exported
// queries.
#include <algorithm>
#include <new>

#include "document/op_services.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/tg_index_time.h"
#include "toolpaths/lathe/run_time.h"

namespace {

// Adapts one owned ProgItr to the replay interface. The queries hold no state of their own, so
// what they answer is the iterator's position after the last Next() or SkipFlowToPathEnd(), and
// ClearFlowEvents() changes what the event queries see.
class ProgItrReplay final : public RunTimeReplay {
 public:
  explicit ProgItrReplay(const ProgItrSettings& settings) { itr_.Reset(settings); }
  int32_t FlowCount() const override { return itr_.flow_count(); }
  int32_t TGCount() const override { return int32_t(itr_.get_impl().TGStates.size()); }
  bool Next() override { return itr_.Next(); }
  double Clock() const override { return itr_.GetTime(); }
  bool FlowIsDone(int32_t flow) const override { return itr_.FlowIsDone(flow); }
  bool FlowHasPending(int32_t flow) const override { return itr_.FlowHasPending(flow); }
  bool FlowFeat(int32_t flow, CFeature& out) const override { return itr_.GetFlowFeat(flow, out); }
  int32_t FlowPosKind(int32_t flow) const override { return itr_.GetFlowPosKind(flow); }
  OpInstID CurOpInst(int32_t flow) const override { return itr_.GetCurOpInst(flow).id; }
  OpInstID NextOpInst(int32_t flow) const override { return itr_.GetNextOpInst(flow).id; }
  int32_t FlowTool(int32_t flow) const override { return itr_.GetFlowTool(flow); }
  bool FlowEventCode(int32_t flow, int32_t& code) const override { return itr_.GetLastEventKind(flow, code); }
  // A flow without an event list (null) counts as not having met the event.
  bool FlowMetEvent(int32_t flow, int32_t kind) const override {
    const std::vector<int32_t>* kinds = itr_.GetFlowEventKinds(flow);
    return kinds && std::find(kinds->begin(), kinds->end(), kind) != kinds->end();
  }
  void ClearFlowEvents(int32_t flow) override { itr_.ClearFlowEvents(flow); }
  // Only the ids are handed on, in the iterator's own order; the flag stored with each is dropped.
  std::vector<int64_t> ReleasedSyncs() const override {
    std::vector<int64_t> ids;
    for (const auto& [id, flag] : itr_.GetReleasedSyncs()) ids.push_back(id);
    return ids;
  }
  StateKey FlowStateKey(int32_t flow) const override {
    const ProgItr::FlowStateKey k = itr_.GetFlowStateKey(flow);
    return StateKey{{k.kind, k.op, k.inst, k.repeat, k.code}};
  }
  bool SkipFlowToPathEnd(int32_t flow) override { return itr_.SkipFlowToPathEnd(flow); }
  int32_t ToolTG(int32_t tool) const override { return GetToolTG(tool); }
  double TGIndexTime(int32_t tg, int32_t fromTool, int32_t toTool) const override {
    // tg_state() is reached through a const_cast because this query is const; the state is only
    // read here. A tool group without a state costs 0.0 index time.
    const TGState* s = const_cast<ProgItr&>(itr_).tg_state(tg);
    return s ? GetTGIndexTime(s->Index, fromTool, toTool) : 0.0;
  }
  CErrList Errors() const override { return itr_.GetErrors(); }

 private:
  ProgItr itr_;
};

// The iterator's sixteen switches from the options: the clock unless only lengths are asked,
// quick mode (fast-forward) when timing without lengths, checks with errors.
ProgItrSettings SettingsFor(const RTCalcParams& p) {
  ProgItrSettings s;
  // A path length query (mode 2 with lengths) turns both the clock and fast-forward off, while a
  // mode 0 query keeps the clock and never fast-forwards, whatever lengths says.
  s.TrackTime = p.mode != 2;
  s.Switch1 = p.mode == 0 || p.errors;
  s.Switch2 = 0;
  s.FastForward = p.mode != 0 && !p.lengths;
  s.ExpandDrillOps = 1;
  s.PreferCannedPath = s.PreferEdgePath = s.MultiFlow = 0;
  s.ReportErrors = p.errors;
  s.Switch9 = p.flagA;
  s.Switch10 = 1;
  s.OpposedSpindleStart = s.Switch12 = 0;
  s.UseOpInstances = p.flagB;
  s.SelectedOnly = s.Switch15 = 0;
  s.StartMode = p.choice;
  s.Maker = p.maker;
  return s;
}

// Builds a fresh record; null when anything fails on the way, so that no exception crosses the
// exported boundary.
RunTimeCalc* NewRunTimeInfo(uint8_t flagB) {
  try {
    // The unique_ptr owns the record until release(), so a throw from BuildRunTimeInfo frees it
    // before null is returned.
    auto info = std::make_unique<RunTimeCalc>();
    RTCalcParams p;
    p.mode = 0;
    p.lengths = 1;
    p.flagB = flagB;
    p.choice = 1;
    BuildRunTimeInfo(*info, p);
    return info.release();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace {
RunTimeReplayFactory gFactory = nullptr;
}

// Affects every later ReplayForRunTime call; setting null brings back the program iterator.
void SetRunTimeReplayFactory(RunTimeReplayFactory factory) { gFactory = factory; }

// Maker and choice are set as a pair, since SettingsFor passes them on together as Maker and
// StartMode.
void SelectOneOpMaker(RTCalcParams& params, int16_t op) {
  params.maker = std::make_shared<OneOpItrMaker>(op);
  params.choice = 2;
}

std::unique_ptr<RunTimeReplay> ReplayForRunTime(const RTCalcParams& params) {
  // An installed factory receives the raw parameters, not the switches that SettingsFor derives
  // from them.
  if (gFactory) return gFactory(params);
  return std::make_unique<ProgItrReplay>(SettingsFor(params));
}

namespace {

// The Machining item of op from a replay of the program, or of op alone on a part that is not a
// lathe part (a lathe part's operations depend on the other flows).
bool OpMachiningItem(int16_t op, RTCalcParams p, RTBlockInfo& out) {
  // The whole-program choice comes first because SelectOneOpMaker overwrites it with 2. p is a
  // copy, so the caller's parameters stay as they were, and out is written only when the item is
  // found.
  p.choice = 1;
  if (!MachDefQuery::LathePart()) SelectOneOpMaker(p, op);
  RunTimeCalc info;
  BuildRunTimeInfo(info, p);
  RunTimeItemKey key;
  key.phase = kRunMachining;
  key.from = PackedOpInstID{int16_t(op), 1};
  key.to = PackedOpInstID{0, 1};
  double start = 0, end = 0, cut = 0, rapid = 0;
  if (!FindRunTimeItem(info, key, &start, &end, &cut, &rapid)) return false;
  out.start = start;
  out.end = end;
  out.cut = cut;
  out.rapid = rapid;
  return true;
}

}  // namespace

bool OpRunTimeSeconds(int16_t op, double& seconds) {
  RTCalcParams p;
  p.mode = 0;
  RTBlockInfo item;
  if (!OpMachiningItem(op, p, item)) return false;
  // Item times are in minutes: an item from 1.25 to 2.0 gives 45 seconds.
  seconds = (item.end - item.start) * 60.0;
  return true;
}

bool OpRunPathLength(int16_t op, double& length) {
  RTCalcParams p;
  p.mode = 2;
  p.lengths = 1;
  RTBlockInfo item;
  if (!OpMachiningItem(op, p, item)) return false;
  // Cutting and rapid moves both count towards the length.
  length = item.cut + item.rapid;
  return true;
}

int32_t qv_GetRunTimeInfo(RunTimeCalc** info) { return qv_GetRunTimeInfoEx(info, 0); }

int32_t qv_GetRunTimeInfoEx(RunTimeCalc** info, int32_t instances) {
  // The return code reports only a null argument. A failed build also returns 0 but leaves *info
  // null, so callers must test the pointer, and they release a record with qv_DeleteRunTimeInfo.
  if (!info) return -1;
  *info = NewRunTimeInfo(instances != 0 ? 1 : 0);
  return 0;
}

int32_t qv_GetOpRunTimeInfo(const RunTimeCalc* info, int32_t op, double* start, double* end, double* cut,
                            double* rapid) {
  if (!info) return -1;
  RunTimeItemKey key;
  key.phase = kRunMachining;
  key.from = PackedOpInstID{int16_t(op), 1};
  key.to = PackedOpInstID{0, 1};
  // Start and end go through locals because they are scaled to seconds and either pointer may be
  // null; cut and rapid are passed straight to the lookup, unscaled. A missing item returns -3,
  // with start and end untouched.
  double s = 0, e = 0;
  if (!FindRunTimeItem(*info, key, &s, &e, cut, rapid)) return -3;
  if (start) *start = s * 60.0;
  if (end) *end = e * 60.0;
  return 0;
}

int32_t qv_DeleteRunTimeInfo(RunTimeCalc* info) {
  if (!info) return -1;
  delete info;
  return 0;
}
