#pragma once
// Posting runs over a replayed part on a shipped machine: the posting state a test starts from
// and leaves behind, and the arcs of hand-written toolpaths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/element_fixtures.h"
#include "platform/events.h"
#include "platform/os.h"
#include "post/output/post_output.h"
#include "post/run/posting_settings.h"
#include "platform/quickdraw.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "services/ticks.h"

namespace posttest {

// Before a test's run: no run state, callbacks, custom post types or hooks of an earlier one.
inline void StartPostingTest() {
  ResetPostingRunState();
  ClearPostCallBacks();
  ClearCustomPostTypes();
  ResetBuiltinState();
  SetPostIteratorHooks({});
  SetPostFlowHooks({});  // the run installs what it needs
  SetPostItrDataHooks(PostItrDataHooks{});
}

// After it: the run cleaned up and the posting services as the next test expects them.
inline void EndPostingTest() {
  if (Korvanex::PostEngine::PostFormPtr()) PostCleanup();
  ClearPostCallBacks();
  ClearCustomPostTypes();
  SetPostDefinitionForRun(nullptr);
  SetInterOpCalcFactory(nullptr);
  SetPostItrDataHooks(PostItrDataHooks{});
  ClearPostItrData();
  KillExpOps();
  ResetPostingRunState();
  SetTickSource(nullptr);
  FlushEvents(everyEvent, 0);
  QDShutdown();
}

// Posts the part headless with the settings: the run's lines without their line ends (the alert
// log, emptied first, holds its error report).
inline std::vector<std::string> PostHeadless(const std::shared_ptr<PostingSettings>& settings) {
  OSKClearMessageBoxLog();
  EXPECT_TRUE(InitPost(settings, false));
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
  std::vector<std::string> lines;
  for (std::string l : PostFiles().Lines()) {
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Links operations as a plain retract to a level, a traverse there and a plunge; `seen`, when
// given, is told the exit and entry positions of every link.
class LevelLink : public InterOpCalc {
 public:
  // framed: the link carries the operation end and start markers, as the machine's own link
  // calculators write them (the post finds an operation's start state by them).
  // pieced: the link is cut into its retract, middle and approach by the machine's markers, and
  // the approach down to the next operation is marked as one (move code 14), so the post finds
  // the point it comes down from.
  explicit LevelLink(double level, void (*seen)(const TPt3d& exit, const TPt3d& entry) = nullptr,
                     bool framed = false, bool pieced = false)
      : level_(level), seen_(seen), framed_(framed), pieced_(pieced) {}
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath& result) override {
    if (seen_) seen_(exit.pos, entry.pos);
    CFeature marker;
    if (framed_) result.append(MakeMarkerFeature("MRK.PI.InterOp Op End", marker));
    const TPt3d up{exit.pos.x, exit.pos.y, level_}, over{entry.pos.x, entry.pos.y, level_};
    const std::pair<TPt3d, TPt3d> moves[] = {{exit.pos, up}, {up, over}, {over, entry.pos}};
    for (size_t i = 0; i < 3; ++i) {
      if (pieced_ && i == 1) result.append(MakeMarkerFeature("MRK.PI.InterOp Retract End", marker));
      if (pieced_ && i == 2) result.append(MakeMarkerFeature("MRK.PI.InterOp Approach Start", marker));
      CFeature f;
      f.set_type(kFeatRapid);
      f.set_start(moves[i].first);
      f.set_end(moves[i].second);
      if (pieced_ && i == 2) f.set_nibble(5, 14, false);
      result.append(f);
    }
    if (framed_) result.append(MakeMarkerFeature("MRK.PI.InterOp Op Start", marker));
  }
  // After a park (a tool change) a pieced link comes down to the next operation from the level
  // above it, that approach marked as one.
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath& result) override {
    if (!pieced_) return;
    CFeature marker;
    result.append(MakeMarkerFeature("MRK.PI.InterOp Approach Start", marker));
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start({entry.pos.x, entry.pos.y, level_});
    f.set_end(entry.pos);
    f.set_nibble(5, 14, false);
    result.append(f);
    if (framed_) result.append(MakeMarkerFeature("MRK.PI.InterOp Op Start", marker));
  }

 private:
  double level_;
  void (*seen_)(const TPt3d&, const TPt3d&);
  bool framed_;
  bool pieced_;
};

// A test's posting run with the level link between operations: the posting state started and
// settings that post with `post` into `output`.
inline std::shared_ptr<PostingSettings> StartLinkedPostingRun(const std::string& post, const std::string& output) {
  StartPostingTest();
  SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
    return std::make_unique<LevelLink>(1, nullptr, true);
  });
  auto settings = std::make_shared<PostingSettings>();
  settings->PostProcessorFile = PostFileInfo::FromPath(post);
  settings->OutputFiles[1] = PostFileInfo::FromPath(output);
  return settings;
}

}  // namespace posttest
