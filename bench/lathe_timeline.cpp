// Lathe operation timeline timings: a two-flow part on the shipped mill-turn with 30 lathe
// operations of 10,000 features each (15 per flow), links framed by the timeline markers and a
// clock that charges every step its length at one feed. Times the quick-mode rebuild of the
// operation order, the full run-time estimation with lengths, and prints the features per
// second and the quick/full ratio.
//   bench_lathe_timeline [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/mill_bench_part.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/store/op_access.h"
#include "document/lathe_clearance_settings.h"
#include "document/op_setters.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathe/flow_timing.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"

#include <cstring>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_lathe_timeline";
constexpr int32_t kOps = 30;
constexpr int32_t kFeatures = 10000;
constexpr double kFeed = 10.0;

double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / kFeed; }

void Mark(const char* name, CPath& out) {
  CFeature m;
  out.append(MakeMarkerFeature(name, m));
}
void Rapid(const TPt3d& a, const TPt3d& b, CPath& out) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.set_start(a);
  f.set_end(b);
  out.append(f);
}

// Retract to X 2, travel, plunge, framed as the machine's link calculators frame a link.
class FramedLink : public InterOpCalc {
 public:
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath& out) override {
    Out(&exit.pos, out);
    In(entry.pos, out);
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos*, CPath& out) override {
    Out(&exit.pos, out);
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath& out) override {
    In(entry.pos, out);
  }

 private:
  static void Out(const TPt3d* exit, CPath& out) {
    Mark("MRK.PI.InterOp Op End", out);
    Rapid(*exit, TPt3d{2, exit->y, exit->z}, out);
    Mark("MRK.PI.InterOp Last Synch Pos", out);
  }
  static void In(const TPt3d& entry, CPath& out) {
    Mark("MRK.PI.InterOp First Synch Pos", out);
    Rapid(TPt3d{2, entry.y, entry.z}, entry, out);
    Mark("MRK.PI.InterOp Op Start", out);
  }
};

void SetUpPart() {
  bench::SetUpReplayPart(kProgram, "millturn_2flow.mtk");
  InstallLatheTiming();
  for (int32_t t = 1; t <= 2; ++t) {
    if (QVTools::CreateMarskTool(t, QVTools::ToolType(1), "", nullptr) != 0) bench::Fail(kProgram, "making a tool");
    QVTools::GetTool(t)->SetTG(t);
    QVTools::GetTool(t)->SetTGPos(1);
    SetToolStatus(t, 2);
  }
  SetInterOpCalcFactory(
      [](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> { return std::make_unique<FramedLink>(); });
  ProgItr::SetStepTimeHook(&LengthAtFeed);

  // Odd operations on flow 1 (tool 1), even ones on flow 2 (tool 2): a face-down zig-zag of
  // short lines along the spindle axis.
  for (int16_t op = 1; op <= kOps; ++op) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(1);
    info.setKind(0);
    if (!NewOp(op)) bench::Fail(kProgram, "making an operation");
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, int16_t(op % 2 == 1 ? 1 : 2));
    CPath p;
    if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0))
      bench::Fail(kProgram, "opening a toolpath");
    CFeature f;
    f.set_type(kFeatLine);
    for (int32_t i = 0; i < kFeatures; ++i) {
      const double x = 1.0 - (i % 100) * 0.001, z = -(i / 100) * 0.01;
      f.set_start(TPt3d{x, 0, z});
      f.set_end(TPt3d{x - 0.001, 0, (i % 100) == 99 ? z - 0.01 : z});
      p.append(f);
    }
    p.close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-lathe-timeline", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  SetUpPart();
  if (!MachDefQuery::LathePart()) bench::Fail(kProgram, "the mill-turn as a lathe part");
  const double features = double(kOps) * kFeatures;

  InvalidateLatheOpTimeline();
  const Clock::time_point q0 = Clock::now();
  UpdateRunTimeOpOrder();
  const Clock::time_point q1 = Clock::now();
  const size_t events = GetLatheOpEvents().size();

  RTCalcParams full;
  full.mode = 0;
  full.lengths = 1;
  full.choice = 1;
  RunTimeCalc info;
  const Clock::time_point f0 = Clock::now();
  BuildRunTimeInfo(info, full);
  const Clock::time_point f1 = Clock::now();
  double cut = 0;
  for (const RTBlockInfo& i : info.items) cut += i.cut;

  const double quick = Seconds(q0, q1), whole = Seconds(f0, f1);
  std::printf("operations / features   %12d / %d\n", kOps, int(features));
  std::printf("UpdateRunTimeOpOrder    %12.3f s   %12.0f features/s   %zu events\n", quick,
              quick > 0 ? features / quick : 0.0, events);
  std::printf("BuildRunTimeInfo (full) %12.3f s   %12.0f features/s   %zu items, cut %.1f, total %.2f min\n", whole,
              whole > 0 ? features / whole : 0.0, info.items.size(), cut, info.total);
  std::printf("quick / full            %12.3f\n", whole > 0 ? quick / whole : 0.0);

  // One run of the automatic clearances after a request for all of them: the timeline is built
  // again and every operation of both flows is recomputed.
  SetLatheClearanceSettings({true, 0.1});
  for (int16_t op = 1; op <= kOps; ++op) SetLOpAutoClearance(op, true);
  TriggerClearanceRecalc(1);
  const Clock::time_point c0 = Clock::now();
  AutoCalcClearances();
  const Clock::time_point c1 = Clock::now();
  const double clear = Seconds(c0, c1);
  std::printf("AutoCalcClearances      %12.3f s   %12.0f features/s\n", clear, clear > 0 ? features / clear : 0.0);

  ProgItr::SetStepTimeHook(nullptr);
  SetInterOpCalcFactory(nullptr);
  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
