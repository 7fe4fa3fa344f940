#pragma once
// Operations on two flows for the run-time, timing and timeline tests: tool n sits on turret
// group n, which belongs to flow n; and a scripted replay that hands the run-time estimation one
// element per flow and step, with a clock that advances by the step's time (one minute unless
// an element says otherwise).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathe/run_time.h"

namespace timingtest {

class TwoFlowOps : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    OpServiceHooks h;
    h.getToolTG = [](int32_t tool) { return tool; };
    h.getTGFlow = [](int32_t tg) { return tg; };
    h.flowCount = [] { return 2; };
    SetOpServiceHooks(h);
  }

  // A lathe operation (kind 4 a utility operation) with the tool of its flow and sync ids in
  // slots 0 to 5 (0 none).
  static void LatheOp(int16_t op, int32_t flow, std::vector<int32_t> syncs = {}, int32_t kind = 0) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(1);
    info.setKind(kind);
    if (kind == 4) info.set(OpInfoLathe::kUtilityFlow, flow);
    MakeOp(op, info, int16_t(flow));
    for (int32_t slot = 0; slot < int32_t(syncs.size()) && slot < 6; ++slot) SetOpSync(op, slot, syncs[size_t(slot)]);
  }
};

inline CFeature Marker(const char* name) {
  CFeature f;
  MakeMarkerFeature(name, f);
  return f;
}
inline CFeature Move(int32_t type, double length) {
  CFeature f;
  f.set_type(type);
  f.set_start(TPt3d{0, 0, 0});
  f.set_end(TPt3d{length, 0, 0});
  return f;
}
inline CFeature Cut(double length = 1) { return Move(kFeatLine, length); }
inline CFeature Rapid(double length = 1) { return Move(kFeatRapid, length); }
inline const char* kStart = "MRK.PI.InterOp Op Start";
inline const char* kEnd = "MRK.PI.InterOp Op End";
inline const char* kLastSync = "MRK.PI.InterOp Last Synch Pos";
inline const char* kFirstSync = "MRK.PI.InterOp First Synch Pos";

// One element a flow stands on in a step: the feature, the operation it is in and the one it
// starts next, its tool. A pending element holds the flow (it waits) and may carry met events.
struct FlowEl {
  CFeature feat;
  int16_t cur = 0;
  int16_t next = 0;
  int32_t tool = 0;
  bool pending = false;
  std::vector<int32_t> met;
  int32_t code = 18;
  double dt = 1;  // minutes the step takes
};

// The script: per flow, the elements of its steps; flow f is done after its last element.
class ScriptedReplay final : public RunTimeReplay {
 public:
  ScriptedReplay(std::vector<std::vector<FlowEl>> flows, int32_t tgs = 2) : flows_(std::move(flows)), tgs_(tgs) {}
  std::vector<std::vector<int64_t>> released;  // per step
  double indexTime = 0;                        // charged for a tool change back to the first
  bool allowSkip = false;
  int skips = 0;

  int32_t FlowCount() const override { return int32_t(flows_.size()); }
  int32_t TGCount() const override { return tgs_; }
  // A step takes the longest time of the flows' elements.
  bool Next() override {
    ++step_;
    bool any = false;
    double dt = 0;
    for (const auto& f : flows_)
      if (step_ < int32_t(f.size())) {
        any = true;
        dt = std::max(dt, f[size_t(step_)].dt);
      }
    if (any) clock_ += dt;
    return any;
  }
  double Clock() const override { return clock_; }
  bool FlowIsDone(int32_t flow) const override { return El(flow) == nullptr; }
  bool FlowHasPending(int32_t flow) const override { return El(flow) && El(flow)->pending; }
  bool FlowFeat(int32_t flow, CFeature& out) const override {
    const FlowEl* e = El(flow);
    if (!e || e->pending) return false;
    out = e->feat;
    return true;
  }
  int32_t FlowPosKind(int32_t flow) const override {
    const FlowEl* e = El(flow);
    return e && e->feat.type != kFeatMarker && e->cur > 0 ? 0 : 1;
  }
  OpInstID CurOpInst(int32_t flow) const override { return OpInstID{El(flow) ? El(flow)->cur : int16_t(0), 1}; }
  OpInstID NextOpInst(int32_t flow) const override {
    if (step_ < 0) return OpInstID{flows_[size_t(flow - 1)].empty() ? int16_t(0) : First(flow), 1};
    return OpInstID{El(flow) ? El(flow)->next : int16_t(0), 1};
  }
  int32_t FlowTool(int32_t flow) const override { return El(flow) ? El(flow)->tool : 0; }
  bool FlowEventCode(int32_t flow, int32_t& code) const override {
    if (!El(flow) || El(flow)->code == 18) return false;
    code = El(flow)->code;
    return true;
  }
  bool FlowMetEvent(int32_t flow, int32_t kind) const override {
    const FlowEl* e = El(flow);
    const auto c = cleared_.find(flow);
    if (!e || (c != cleared_.end() && c->second == step_)) return false;
    for (int32_t k : e->met)
      if (k == kind) return true;
    return false;
  }
  void ClearFlowEvents(int32_t flow) override { cleared_[flow] = step_; }
  std::vector<int64_t> ReleasedSyncs() const override {
    return step_ >= 0 && step_ < int32_t(released.size()) ? released[size_t(step_)] : std::vector<int64_t>{};
  }
  StateKey FlowStateKey(int32_t flow) const override {
    StateKey k;
    k.v[0] = El(flow) ? El(flow)->cur : 0;
    return k;
  }
  // Jumps to the last element of the flow's run in its current operation, one minute on.
  bool SkipFlowToPathEnd(int32_t flow) override {
    if (!allowSkip) return false;
    const auto& f = flows_[size_t(flow - 1)];
    const int16_t op = El(flow)->cur;
    int32_t last = step_;
    while (last + 1 < int32_t(f.size()) && f[size_t(last + 1)].cur == op && f[size_t(last + 1)].feat.type != kFeatMarker)
      ++last;
    if (last == step_) return false;
    step_ = last;
    clock_ += 1.0;
    ++skips;
    return true;
  }
  // Odd tools sit on turret group 1, even ones on group 2.
  int32_t ToolTG(int32_t tool) const override { return tool > 0 ? (tool - 1) % 2 + 1 : 0; }
  double TGIndexTime(int32_t, int32_t from, int32_t to) const override { return from != to ? indexTime : 0.0; }
  CErrList Errors() const override { return CErrList{}; }

 private:
  const FlowEl* El(int32_t flow) const {
    if (flow < 1 || flow > int32_t(flows_.size()) || step_ < 0) return nullptr;
    const auto& f = flows_[size_t(flow - 1)];
    return step_ < int32_t(f.size()) ? &f[size_t(step_)] : nullptr;
  }
  int16_t First(int32_t flow) const {
    for (const FlowEl& e : flows_[size_t(flow - 1)])
      if (e.next > 0) return e.next;
    return 0;
  }
  std::vector<std::vector<FlowEl>> flows_;
  int32_t tgs_;
  int32_t step_ = -1;
  double clock_ = 0;
  std::map<int32_t, int32_t> cleared_;
};

// A flow's script: each call adds the elements of one step in the operation context set last.
struct Script {
  std::vector<FlowEl> els;
  int16_t cur = 0, next = 0;
  int32_t tool = 0;
  Script& In(int16_t c, int16_t n, int32_t t) {
    cur = c, next = n, tool = t;
    return *this;
  }
  Script& Add(const CFeature& f, double dt = 1) {
    FlowEl e;
    e.feat = f;
    e.cur = cur, e.next = next, e.tool = tool;
    e.dt = dt;
    els.push_back(e);
    return *this;
  }
  Script& M(const char* name, double dt = 1) { return Add(Marker(name), dt); }
  Script& C(double len = 1, double dt = 1) { return Add(Cut(len), dt); }
  Script& R(double len = 1) { return Add(Rapid(len)); }
  Script& Wait(std::vector<int32_t> met) {
    Add(Rapid());
    els.back().pending = true;
    els.back().met = std::move(met);
    return *this;
  }
};

// A flow running op a, then op b (0: none), each with one cut, framed by the link markers.
inline Script TwoOps(int16_t a, int16_t b, int32_t toolA, int32_t toolB) {
  Script s;
  s.In(0, a, toolA).R().M(kFirstSync).R().M(kStart).In(a, b, toolA).C().M(kEnd).R().M(kLastSync).R();
  if (b > 0) s.M(kFirstSync).R().M(kStart).In(b, 0, toolB).C().M(kEnd).R().M(kLastSync).R();
  return s;
}

}  // namespace timingtest
