// A posting run over a replayed part: a milling operation and a drilling operation on the shipped
// 3-axis mill, the link between them computed from the real exit and entry states, and a post
// definition built in code run from its start to the end of its program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/interop/interop_services.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_file.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/builtins/builtin_table.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_toolpath_iterators.h"
#include "pathdata/steppers/stepper_events.h"
#include "machine/progitr/prog_itr.h"
#include "post/output/axis_output_info.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/run/custom_post_types.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "post/run/post_debug_readers.h"
#include "post/run/posting_settings.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;
using namespace Korvanex::PostEngine;

namespace {

// One step of the replay as the posting replay sees it.
struct Seen {
  int16_t op = 0;
  std::string marker;  // empty for a move
  int32_t type = 0;
  TPt3d s, e;
};

bool Near(const TPt3d& a, const TPt3d& b, double tol = 1e-6) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

// What the run saw, from its record callback.
struct RunSeen {
  std::vector<int32_t> records;
  bool tablesDuringRun = true;  // every record saw both operations in the iteration data
  double totalTime = -1;
  std::vector<int16_t> opsAtLoopEnd;  // the current operation at each operation loop end
  // At each feature loop end: the current feature's operation, type and end, and the tool tip
  // in the part frame there.
  struct Feature {
    int16_t op;
    int32_t type;
    TPt3d end, tip;
  };
  std::vector<Feature> features;
  // The "ToolpathEnd" event at each step of the feature loop's body.
  std::vector<bool> toolpathEndInBody;
  bool probeStates = false;
  struct State {
    int16_t op = 0;  // the operation the post stood on
    int32_t state = 0;
    int16_t recOp = 0;
    int32_t phase = -1, type = -1;
    TPt3d end;
    std::string error;
  };
  std::vector<State> states;
  // The tool tip in the part frame at the current element, at each line written while set.
  bool probeWalk = false;
  std::vector<TPt3d> walkTips;
  // What the post debugger reads as the post point (end and start) at each feature loop end.
  struct PostPoint {
    int16_t op;
    int32_t result;
    TPt3d end, start;
  };
  std::vector<PostPoint> postPoints;
};
RunSeen& Observed() {
  static RunSeen r;
  return r;
}

int32_t OnRecord(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  if (r.type != kRecCommand) return 0;
  Observed().records.push_back(r.command);
  if (r.command == 144) Observed().opsAtLoopEnd.push_back(BuiltinState().iGlobalOp.first.op);
  if (r.command == 144 && Observed().probeStates) {
    // What the states the post asks at the end of each operation stand for.
    for (int32_t n : {2, 3, 10, 27, 32}) {
      RunSeen::State st;
      st.op = BuiltinState().iGlobalOp.first.op;
      st.state = n;
      try {
        const AxisStateRecord& rec = GetStepState(n);
        st.recOp = rec.op.op;
        st.phase = rec.position.FeatState;
        st.type = rec.feat.feature.type;
        st.end = rec.feat.feature.end();
      } catch (const CPostException& e) {
        st.error = e.message;
      }
      Observed().states.push_back(st);
    }
  }
  if (r.command == 15 && Observed().probeWalk && IsStepStateFilled(17))
    Observed().walkTips.push_back(ToolTipInPart(17));
  if (r.command == 113) {
    double e[3] = {0, 0, 0}, st[3] = {0, 0, 0};
    const int32_t result = qv_GetCurrentPostPointInPathCS(0x100, e);
    qv_GetCurrentPostPointInPathCS(1, st);
    Observed().postPoints.push_back(
        {GetStepState(17).op.op, result, TPt3d{e[0], e[1], e[2]}, TPt3d{st[0], st[1], st[2]}});
  }
  if (r.command == 113) Observed().toolpathEndInBody.push_back(IsStepperEvent("ToolpathEnd"));
  if (r.command == 113 || r.command == 281) {
    const AxisStateRecord& s = GetStepState(17);
    Observed().features.push_back(
        {s.op.op, int32_t(s.feat.feature.type), s.feat.feature.end(), ToolTipInPart(17)});
  }
  if (!GetPostOpTimes(OpInstID{1, 1}, nullptr, nullptr) || !GetPostOpTimes(OpInstID{2, 1}, nullptr, nullptr))
    Observed().tablesDuringRun = false;
  Observed().totalTime = GetPostTotalTime();
  return 0;
}

// The links of the run (a plain retract, traverse and plunge at Z 2): how many, and the exit and
// entry positions of the last one.
struct LinkCalls {
  int calls = 0;
  TPt3d exit, entry;
};
LinkCalls& Links() {
  static LinkCalls l;
  return l;
}
void SeenLink(const TPt3d& exit, const TPt3d& entry) {
  ++Links().calls;
  Links().exit = exit;
  Links().entry = entry;
}

ProgCommand Cmd(int32_t id) { return {id, 100 + id, kRecCommand, 0, 0.0}; }
ProgCommand Lit(int32_t n) { return {n, 200 + n, kRecLiteral, 0, 0.0}; }

// "%", command 1, a call of segment 2 ("(OPS)", command 2), command 22 (codes the definition leaves empty), "M30".
std::shared_ptr<PostProcessor> MillPost() {
  auto def = std::make_shared<PostProcessor>();
  def->literals = {"%", "(OPS)", "M30"};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(1), {2, 300, kRecFunction, 0, 0.0}, Cmd(22), Lit(3)}};
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Lit(2), Cmd(2)}};
  def->formInfo.uOps = true;
  def->formInfo.millOps = true;  // the part holds milling and drilling operations
  return def;
}

class PostingReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    // The contour ends at (2, 2, -0.1); the two holes start at (1, 1) and (4, 1).
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
    OpWithPath(2, Drill(0, 0.1, 1.0), 1,
               {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
    posttest::StartPostingTest();
    Observed() = RunSeen{};
    Links() = LinkCalls{};
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<posttest::LevelLink>(2, &SeenLink);
    });
    AddPostCallBack(kPostEvBeforeRecord, &OnRecord);
    SetPostDefinitionForRun(MillPost());
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(dir_ + "mill.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }

  // Replays the part as the posting run does and returns every step of flow 1.
  static std::vector<Seen> Replay() {
    CreateExpOps();
    ProgItr itr;
    ProgItrSettings s;
    s.Switch2 = 0;
    s.ExpandDrillOps = 1;
    s.ReportErrors = 1;
    s.Switch10 = 1;
    s.Switch12 = 1;
    s.UseOpInstances = 1;
    s.OnReset = PostResetCallback;
    s.Maker = std::make_shared<CDrillExpItrMaker>();
    itr.Reset(s);
    std::vector<Seen> out;
    int n = 0;
    while (itr.Next() && ++n < 10000) {
      const FlowInfo* f = itr.flow_info(1);
      if (!f->Active) break;
      const CFeature& feat = f->StepFeat;
      Seen seen;
      seen.op = f->CurOp.id.op;
      seen.type = feat.type;
      if (feat.type == kFeatMarker) {
        seen.marker = feat.u.custom_feat.name;
      } else if (feat.type == kFeatLine || feat.type == kFeatRapid || feat.type == kFeatCircle) {
        seen.s = feat.point_at(0.0);
        seen.e = feat.point_at(1.0);
      } else {
        continue;
      }
      out.push_back(seen);
    }
    EXPECT_TRUE(itr.IsDone());
    KillExpOps();
    return out;
  }

  std::shared_ptr<PostingSettings> settings_;
};

}  // namespace

TEST_F(PostingReplay, TheLinkBetweenTheOperationsIsBuiltFromTheirRealExitAndEntryStates) {
  const std::vector<Seen> steps = Replay();
  // One link, between the two operations: the milling operation is retracted and the drilling
  // operation approached, so the calculator's link is the whole link.
  ASSERT_EQ(Links().calls, 1);
  EXPECT_TRUE(Near(Links().exit, {2, 2, -0.1}));  // where the contour left the tool
  EXPECT_TRUE(Near({Links().entry.x, Links().entry.y, 0}, {1, 1, 0}));  // above the first hole
  EXPECT_GE(Links().entry.z, 1.0);

  // The link's moves follow the contour's last move and lead to the first hole.
  size_t last = steps.size();
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].op == 1 && steps[i].marker.empty() && Near(steps[i].e, {2, 2, -0.1})) last = i;
  ASSERT_LT(last + 4, steps.size());
  const TPt3d entry = Links().entry;
  const TPt3d want[][2] = {{{2, 2, -0.1}, {2, 2, 2}}, {{2, 2, 2}, {1, 1, 2}}, {{1, 1, 2}, entry}};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(steps[last + 1 + k].type, kFeatRapid);
    EXPECT_TRUE(Near(steps[last + 1 + k].s, want[k][0]));
    EXPECT_TRUE(Near(steps[last + 1 + k].e, want[k][1]));
  }
  EXPECT_EQ(steps[last + 4].op, 2);
  EXPECT_EQ(steps[last + 4].marker, "MRK.PI.StartMillDrillHole");

  // Nothing closes an operation before the first, nothing opens one after the last.
  int holesEnded = 0;
  bool sawMill = false;
  for (const Seen& st : steps) {
    if (st.marker.empty()) sawMill = true;
    if (!sawMill) {
      EXPECT_NE(st.marker, kMrkOpEnd);
    }
    if (st.marker == "MRK.PI.EndMillDrillHole") ++holesEnded;
    if (holesEnded == 2) {
      for (const char* m : {kMrkFirstSynchPos, kMrkApproachStart, kMrkOpStart}) EXPECT_NE(st.marker, m);
    }
  }
  EXPECT_EQ(holesEnded, 2);
}

TEST_F(PostingReplay, ARunOverTheReplayedPartRunsItsProgramToTheEnd) {
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(bPostDone);
  PostCleanup();
  EXPECT_EQ(Observed().records, (std::vector<int32_t>{1, 2, 22}));
  EXPECT_EQ(PostFiles().Lines(), std::vector<std::string>{"%(OPS)M30"});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The replay's tables were there for every record: both operations, and the time of the
  // contour (4 length units at feed 20; rapids and the drill's feed 0 take none) and of the
  // machine's park at the program's end: to "Home", Z first from the drilling's last point
  // (4, 1, 1) up to the park height 0.15 m, then X and Y together to 0, each axis at its
  // 30 m/min. (One tool: no park between the operations.)
  EXPECT_TRUE(Observed().tablesDuringRun);
  const double rapid = 30 / 0.0254;  // inches a minute
  const double park = (0.15 / 0.0254 - 1) / rapid + std::max(4.0, 1.0) / rapid;
  EXPECT_NEAR(Observed().totalTime, 4.0 / 20.0 + park, 1e-9);
  EXPECT_EQ(Links().calls, 1);
  // The clean-up releases them with the definition.
  EXPECT_FALSE(GetPostOpTimes(OpInstID{1, 1}, nullptr, nullptr));
  EXPECT_EQ(PostFormPtr(), nullptr);
  EXPECT_FALSE(ExpOpsInUse());
}

TEST_F(PostingReplay, TheOperationLoopOfARunWalksTheFlowsOperationsInOrder) {
  // Segment 2 becomes an operation loop: "(OPS)" once per operation.
  auto def = MillPost();
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Lit(2), Cmd(144)}};
  SetPostDefinitionForRun(def);
  AxisStateRecord stale;
  stale.axisValues.push_back({"X", 1});
  SetStepState(17, stale);  // left by an earlier run
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(IsStepStateFilled(17));
  EXPECT_EQ(EnteredStepState(), kNoStepState);
  EXPECT_FALSE(PostProcess(false));
  SetStepState(17, stale);
  PostCleanup();
  EXPECT_FALSE(IsStepStateFilled(17));  // released with the run
  EXPECT_EQ(Observed().records, (std::vector<int32_t>{1, 143, 144, 144, 22}));
  EXPECT_EQ(Observed().opsAtLoopEnd, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(PostFiles().Lines(), std::vector<std::string>{"%(OPS)(OPS)M30"});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(PostingReplay, TheFeatureLoopWalksEveryStepOfTheContourAndEveryHoleOfTheDrilling) {
  // Segment 2: an operation loop around a pass-1 feature loop.
  auto def = MillPost();
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(112), Cmd(113), Cmd(144)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  std::vector<TPt3d> contour, holes;
  for (const RunSeen::Feature& f : Observed().features) {
    // The tool tip in the part frame is the toolpath's point at every step.
    EXPECT_TRUE(Near(f.tip, f.end)) << "op " << f.op << ": " << f.tip.x << " " << f.tip.y << " " << f.tip.z
                                    << " against " << f.end.x << " " << f.end.y << " " << f.end.z;
    if (f.op == 1 && f.type == kFeatLine) contour.push_back(f.end);
    if (f.op == 2) {
      EXPECT_EQ(f.type, kFeatPoint);
      holes.push_back(f.end);
    }
  }
  // Both contour lines, then one POINT at the bottom of each hole.
  ASSERT_EQ(contour.size(), 2u);
  EXPECT_TRUE(Near(contour[0], {2, 0, -0.1}));
  EXPECT_TRUE(Near(contour[1], {2, 2, -0.1}));
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_NEAR(holes[0].x, 1, 1e-9);
  EXPECT_NEAR(holes[1].x, 4, 1e-9);
  EXPECT_EQ(Observed().opsAtLoopEnd, (std::vector<int16_t>{1, 2}));
  // While the post walks a toolpath itself, its toolpath ends where its own walk does: at the
  // last step of each operation's walk and nowhere else.
  std::vector<bool> lastOfOp;
  const auto& feats = Observed().features;
  for (size_t i = 0; i < feats.size(); ++i) lastOfOp.push_back(i + 1 == feats.size() || feats[i + 1].op != feats[i].op);
  EXPECT_EQ(Observed().toolpathEndInBody, lastOfOp);
}

TEST_F(PostingReplay, TheNextPathMoveLoopEndLeavesTheWalkAtItsLastMove) {
  // The same feature loop closed by 113 and by 281. 281 ends the walk when the move it advanced
  // to is the walk's last, so the body sees every move of each operation but its last; the
  // moves it does see are the part's, in order.
  struct Case {
    int32_t loopEnd;
    std::vector<TPt3d> contour, holes;
  } cases[] = {
      {113, {{2, 0, -0.1}, {2, 2, -0.1}}, {{1, 1, -0.5}, {4, 1, -0.5}}},
      {281, {{2, 0, -0.1}}, {{1, 1, -0.5}}},
  };
  std::vector<std::vector<RunSeen::Feature>> walks;
  for (const Case& c : cases) {
    Observed() = RunSeen{};
    auto def = MillPost();
    def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(112), Cmd(c.loopEnd), Cmd(144)}};
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false)) << c.loopEnd;
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << c.loopEnd;
    PostCleanup();
    std::vector<TPt3d> contour, holes;
    for (const RunSeen::Feature& f : Observed().features) {
      if (f.op == 1 && f.type == kFeatLine) contour.push_back(f.end);
      if (f.op == 2 && f.type == kFeatPoint) holes.push_back(f.end);
    }
    ASSERT_EQ(contour.size(), c.contour.size()) << c.loopEnd;
    for (size_t i = 0; i < contour.size(); ++i) EXPECT_TRUE(Near(contour[i], c.contour[i])) << c.loopEnd << " " << i;
    ASSERT_EQ(holes.size(), c.holes.size()) << c.loopEnd;
    for (size_t i = 0; i < holes.size(); ++i) EXPECT_TRUE(Near(holes[i], c.holes[i], 1e-9)) << c.loopEnd << " " << i;
    // Each loop closes in its own operation: the operation loop still runs once per operation.
    EXPECT_EQ(Observed().opsAtLoopEnd, (std::vector<int16_t>{1, 2})) << c.loopEnd;
    walks.push_back(Observed().features);
  }
  // A break in the body leaves the loop at its first pass: the body runs once per operation, on
  // the walk's first move, and the run goes on to the next operation.
  Observed() = RunSeen{};
  auto def = MillPost();
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(112), Cmd(565), Cmd(281), Cmd(144)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  std::vector<RunSeen::Feature> firsts;
  for (size_t i = 0; i < walks[0].size(); ++i)
    if (i == 0 || walks[0][i - 1].op != walks[0][i].op) firsts.push_back(walks[0][i]);
  ASSERT_EQ(firsts.size(), 2u);
  ASSERT_EQ(Observed().features.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Observed().features[i].op, int16_t(i + 1)) << i;
    EXPECT_EQ(Observed().features[i].type, firsts[i].type) << i;
    EXPECT_TRUE(Near(Observed().features[i].end, firsts[i].end)) << i;
  }
  EXPECT_EQ(Observed().opsAtLoopEnd, (std::vector<int16_t>{1, 2}));
  // 281's walk is 113's with each operation's last move left out.
  std::vector<RunSeen::Feature> expected;
  const auto& full = walks[0];
  for (size_t i = 0; i < full.size(); ++i)
    if (i + 1 < full.size() && full[i + 1].op == full[i].op) expected.push_back(full[i]);
  ASSERT_EQ(walks[1].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(walks[1][i].op, expected[i].op) << i;
    EXPECT_EQ(walks[1][i].type, expected[i].type) << i;
    EXPECT_TRUE(Near(walks[1][i].end, expected[i].end)) << i;
  }
}

TEST_F(PostingReplay, TheShippedPostWritesEachOperationsToolChangeAndSpindleStartInOrder) {
  // The canned cycle asks the drilling's start state, which the link's markers frame; its hole
  // loop starts the first hole from the approach the link marks.
  SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
    return std::make_unique<posttest::LevelLink>(2, &SeenLink, true, true);
  });
  // The contour turns at 1200, the drilling runs on a second tool at 800.
  trOpInfo contourInfo = Contour(1, 0);
  contourInfo.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  OpWithPath(1, contourInfo, 1,
             {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
  MillTool(2, 1, 2);
  trOpInfo drillInfo = Drill(0, 0.1, 1.0);
  drillInfo.set(OpInfoCommon::kSpindleSpeed, 800.0);
  // A feed of its own: the controller refuses a cycle at feed 0.
  drillInfo.set(OpInfoDrill::kEntryFeed, 5.0);
  OpWithPath(2, drillInfo, 2, {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Move(kFeatRapid, {4, 1, -0.5}, {4, 1, 1})});
  SetPostDefinitionForRun(nullptr);
  settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  // Each operation's moves follow its tool change, work offset (both share the work piece's) and
  // spindle start; the drilling writes its two holes as one canned cycle. Each operation's comment
  // names it and its tool (this run has no language file for the kinds' names); the part has no
  // file name.
  // Before the tool change the machine parks at its "Home": Z alone up to the park height, then
  // X and Y. After each tool change the link comes down to the operation from its level (2); the
  // cycle starts from there.
  EXPECT_EQ(PostFiles().Lines(),
            (std::vector<std::string>{"%\n", "(PROGRAM PART)\n", "(PART )\n", "G17 G20 G40 G49 G80 G90 G94 G98\n",
                                      "(OP 1:  T1  D1.)\n", "T1 M6\n", "G43 H1\n", "G54\n", "S1200 M3\n",
                                      "G0 X0. Y0. Z2.\n", "Z-.1\n", "G1 X2. F20.\n", "Y2.\n", "G0 Z5.9055\n", "X0. Y0.\n", "(OP 2:  T2  D1.)\n", "M5\n",
                                      "T2 M6\n", "G43 H2\n", "G54\n", "S800 M3\n", "X1. Y1. Z1.\n", "G81 X1. Y1. Z-.5 R.1 F5.\n", "X4. Y1.\n",
                                      "G80\n", "M5 M9\n", "M30\n", "%\n"}));
  // The feature loop walked both operations: every step's tool tip on the toolpath.
  int32_t contour = 0, holes = 0;
  for (const RunSeen::Feature& f : Observed().features) {
    EXPECT_TRUE(Near(f.tip, f.end)) << "op " << f.op;
    contour += f.op == 1 && f.type == kFeatLine;
    holes += f.op == 2 && f.type == kFeatPoint;
  }
  EXPECT_EQ(contour, 2);
  EXPECT_EQ(holes, 2);

  // LinuxCNC's interpreter reads the program; it traverses up to the park height before the
  // second tool change, and only then across to X0 Y0 (the last two traverses after the first
  // change; the two before them come down to the contour).
  const std::string tools = dir_ + "tools.tbl";
  {
    std::ofstream out(tools);
    for (int t = 1; t <= 2; ++t) out << "T" << t << " P" << t << " D0.25 Z0\n";
  }
  const nccheck::Interpreted run = nccheck::RunRs274(dir_ + "PART.NC", tools);
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines);
  std::vector<std::vector<double>> beforeChange;
  int changes = 0;
  for (const std::string& l : run.lines) {
    if (l.find("CHANGE_TOOL(") != std::string::npos) ++changes;
    if (changes == 1 && l.find("STRAIGHT_TRAVERSE(") != std::string::npos)
      beforeChange.push_back(nccheck::CallArguments(l, "STRAIGHT_TRAVERSE"));
  }
  EXPECT_EQ(changes, 2) << nccheck::Joined(run.lines);
  ASSERT_EQ(beforeChange.size(), 4u) << nccheck::Joined(run.lines);
  beforeChange.erase(beforeChange.begin(), beforeChange.begin() + 2);
  ASSERT_GE(beforeChange[0].size(), 3u);
  ASSERT_GE(beforeChange[1].size(), 3u);
  EXPECT_NEAR(beforeChange[0][0], 2, 1e-9);  // up from the contour's end at (2, 2)
  EXPECT_NEAR(beforeChange[0][1], 2, 1e-9);
  EXPECT_NEAR(beforeChange[0][2], 0.15 / 0.0254, 1e-4);
  EXPECT_NEAR(beforeChange[1][0], 0, 1e-9);  // then across at that height
  EXPECT_NEAR(beforeChange[1][1], 0, 1e-9);
  EXPECT_NEAR(beforeChange[1][2], 0.15 / 0.0254, 1e-4);
}

// The shipped post's rapids by what they move: a rapid that rises and moves across is written as
// the rise alone, then the move across; a rapid that comes down while it moves across, one that
// rises alone, and a feed that rises while it moves across each stay one block. Without the
// definition's retract axis every rapid is one block.
TEST_F(PostingReplay, TheShippedPostRisesBeforeItTraversesOnARapid) {
  SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
    return std::make_unique<posttest::LevelLink>(2, nullptr, true, true);
  });
  trOpInfo info = Contour(1, 0);
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  OpWithPath(1, info, 1,
             {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatRapid, {2, 0, -0.1}, {3, 1, 0.5}),
              Move(kFeatRapid, {3, 1, 0.5}, {4, 2, 0.2}), Move(kFeatRapid, {4, 2, 0.2}, {4, 2, 0.6}),
              Move(kFeatLine, {4, 2, 0.6}, {5, 3, 0.8})});
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream text;
  text << in.rdbuf();
  const std::string shipped = text.str();
  std::string plain = shipped;
  const size_t at = plain.find("  rapidRetractAxis \"Z\"\n");
  ASSERT_NE(at, std::string::npos);
  plain.erase(at, std::string("  rapidRetractAxis \"Z\"\n").size());
  // The shipped post numbering each move's block (the form gives the numbers no label): the rise
  // and the move across each get a number of their own.
  std::string numbered = shipped;
  for (size_t at = numbered.find("  boolean 280\n  literal 5\n"); at != std::string::npos;
       at = numbered.find("  boolean 280\n  literal 5\n", at + 1))
    numbered.insert(at + std::string("  boolean 280\n  literal 5\n").size(), "  command 38\n");
  struct Case {
    const char* what;
    const std::string& post;
    std::vector<std::string> moves;  // from the first feed on
  };
  const Case cases[] = {
      {"the shipped post", shipped, {"G1 X2. F20.", "G0 Z.5", "X3. Y1.", "X4. Y2. Z.2", "Z.6", "G1 X5. Y3. Z.8"}},
      {"without a retract axis", plain, {"G1 X2. F20.", "G0 X3. Y1. Z.5", "X4. Y2. Z.2", "Z.6", "G1 X5. Y3. Z.8"}},
      {"numbered", numbered, {"30 G1 X2. F20.", "40 G0 Z.5", "50 X3. Y1.", "60 X4. Y2. Z.2", "70 Z.6", "80 G1 X5. Y3. Z.8"}},
  };
  settings_->StartingSequenceNumber = 10;
  settings_->SequenceIncrement = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_ + "rapids.post") << c.post;
    SetPostDefinitionForRun(nullptr);
    settings_->PostProcessorFile = PostFileInfo::FromPath(dir_ + "rapids.post");
    const std::vector<std::string> lines = posttest::PostHeadless(settings_);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const auto first = std::find(lines.begin(), lines.end(), c.moves.front());
    ASSERT_NE(first, lines.end()) << nccheck::Joined(lines);
    ASSERT_GE(size_t(lines.end() - first), c.moves.size()) << nccheck::Joined(lines);
    EXPECT_EQ(std::vector<std::string>(first, first + c.moves.size()), c.moves) << nccheck::Joined(lines);
  }
}

TEST_F(PostingReplay, TheOperationLevelStatesAreFoundOnTheReplayedProgram) {
  auto def = MillPost();
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(144)}};
  SetPostDefinitionForRun(def);
  Observed().probeStates = true;
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
  auto at = [](int16_t op, int32_t n) {
    for (const RunSeen::State& s : Observed().states)
      if (s.op == op && s.state == n) return s;
    ADD_FAILURE() << "no state " << n << " at operation " << op;
    return RunSeen::State{};
  };
  // The contour: it starts where its approach starts and its cutting ends on its last line,
  // (2, 2, -0.1); the retract's first move leaves the part there.
  EXPECT_EQ(at(1, 2).type, kFeatCTool);  // the entry side's tool speed, the link's last element
  EXPECT_TRUE(Near(at(1, 3).end, {2, 2, -0.1}));
  EXPECT_EQ(at(1, 3).phase, 0);
  EXPECT_EQ(at(1, 32).recOp, 1);
  EXPECT_EQ(at(1, 32).phase, 1);
  // The drilling: its first and last feeds, and the end of the contour's cutting before it.
  EXPECT_EQ(at(2, 2).type, kFeatLine);
  EXPECT_NEAR(at(2, 2).end.x, 1, 1e-9);
  EXPECT_NEAR(at(2, 3).end.x, 4, 1e-9);
  EXPECT_EQ(at(2, 10).recOp, 1);
  EXPECT_EQ(at(2, 10).phase, 1);
  // This program's links carry no operation-start marker: the drilling starts where the link
  // into it ends, the step before its own toolpath.
  EXPECT_EQ(at(2, 27).error, "");
  EXPECT_NE(at(2, 27).phase, 0);
}

TEST_F(PostingReplay, ThePostMeasuresOnItsOwnCopyOfTheMachineTree) {
  auto def = MillPost();
  FlowAxisSetOutputInfo mode;
  mode.modeName = "OnPart";
  mode.flowAxisSets = {"XYZ"};
  mode.flow = 1;
  for (int32_t c = 0; c < 3; ++c) {
    AxisOutputInfo axis;
    axis.name = std::string(1, "XYZ"[c]);
    axis.component = c;
    axis.origin = "PostEngine.ROTATED.OP";  // as the shipped post measures
    axis.reference = "PostEngine.ROTATED.TOOL.TIP";
    mode.axes.push_back(axis);
  }
  def->outputModes.push_back(mode);
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  const MachTree::NodePtr root = PostKinematicTree().Root();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(PostMainItr(), nullptr);
  EXPECT_NE(root, PostMainItr()->Itr().GetTree());
  // Entering a state of the flow builds the output table of its axis set and links X, Y and Z
  // to the axes of the post's tree.
  const AxisStateRecord& start = GetStepState(15);
  ASSERT_EQ(start.axisSetName, "XYZ");
  EnterStepStateNow(15);
  EXPECT_EQ(PostOutputMode().axisSetName, "XYZ");
  for (int32_t c = 0; c < 3; ++c) {
    ASSERT_TRUE(PostInterpolationSet().HasLinear(c)) << c;
    const auto out = PostInterpolationSet().GetLinear(c);
    EXPECT_EQ(out->axisNode, MachTree::FindNodeByName(std::string(1, "XYZ"[c]), PostKinematicTree().Root())) << c;
    EXPECT_TRUE(out->inCurrentSet) << c;
  }
  // The outputs are measured from the operation's frame on the part.
  const MachTree::NodePtr origin = PostInterpolationSet().GetLinear(0)->OriginNode(start);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->name(), "PostEngine.ROTATED.OP:1:1");
  PostCleanup();
  EXPECT_EQ(PostKinematicTree().Root(), nullptr);
  EXPECT_TRUE(PostOutputMode().outputs.empty());
}

TEST_F(PostingReplay, TheToolTipInThePartFrameIsTheToolpathPointAtEveryMove) {
  ASSERT_TRUE(InitPost(settings_, false));
  ASSERT_NE(PostMainItr(), nullptr);
  PostProgItr walk(*PostMainItr());
  int32_t checked[3] = {0, 0, 0};
  for (int32_t n = 0; walk.Next() && n < 10000; ++n) {
    const CFeature& f = walk.CurFeat();
    const int16_t op = walk.CurState().op.op;
    if ((op != 1 && op != 2) || (f.type != kFeatLine && f.type != kFeatRapid)) continue;
    SetStepState(17, walk.CurState());
    const TPt3d tip = ToolTipInPart(17);
    const TPt3d end = f.point_at(1.0);
    EXPECT_TRUE(Near(tip, end)) << "op " << op << " step " << n << ": " << tip.x << " " << tip.y << " " << tip.z
                                << " against " << end.x << " " << end.y << " " << end.z;
    ++checked[op];
  }
  EXPECT_GE(checked[1], 2);
  EXPECT_GE(checked[2], 1);
  PostCleanup();
}

TEST_F(PostingReplay, AReplayStoppedByTheUserEndsTheStartWithTheIteratorsAlert) {
  PostItrDataHooks hooks;
  hooks.userBreak = [] { return true; };
  SetPostItrDataHooks(hooks);
  EXPECT_FALSE(InitPost(settings_, false));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_TRUE(Observed().records.empty());
  EXPECT_EQ(PostFormPtr(), nullptr);
  EXPECT_FALSE(GetPostOpTimes(OpInstID{1, 1}, nullptr, nullptr));
  PostCleanup();
}

TEST_F(PostingReplay, AProgramOfLiteralsNumberResultsAndLineEndsWritesItsLines) {
  // The shipped post's definition with a program of its own: "%", then per operation "(OP)", pi,
  // "X" and "Z" with the operation's start position, each line ended by C_EOL; "M30". Pi is a
  // plain real in the default number format; the start positions are axis values, written after
  // the output conversions in the same format.
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  text = text.substr(0, text.find("literals \"%\""));
  text +=
      "literals \"%\"\nliterals \"(OP)\"\nliterals \"M30\"\nliterals \"X\"\nliterals \"Z\"\n"
      "code 0\n  name \"Root\"\n  literal 1\n  command 15\n  command 143\n  literal 2\n  number 39\n"
      "  literal 4\n  number 159\n  literal 5\n  number 30\n  command 15\n  command 144\n  literal 3\n"
      "  command 15\nend\n";
  SetPostDefinitionForRun(nullptr);
  SetPostModelForRun(ReadPostDefinition(text.data(), text.size()));
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  // The contour starts where the machine stands before it, at home (every axis 0: the tool tip
  // 150 mm above the table zero); the drilling at its first hole, where the link left the tool.
  EXPECT_EQ(PostFiles().Lines(),
            (std::vector<std::string>{"%\n", "(OP)3.1416X0.Z5.9055\n", "(OP)3.1416X1.Z-.5\n", "M30\n"}));
}

TEST_F(PostingReplay, TheRotationAndSecondPassLoopsRunOncePerRotationAndOrigin) {
  // Per operation: a rotation loop writing "(R)", then a second-pass origin loop writing "(P)".
  // Once the part is replayed, the contour is taken to turn three times; the drilling once.
  auto def = MillPost();
  def->literals = {"%", "(R)", "(P)", "M30"};
  def->formInfo.aiLineTerm = {10};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(513), Lit(2), Cmd(15), Cmd(514), Cmd(827),
                                          Lit(3), Cmd(15), Cmd(828), Cmd(144), Lit(4), Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  const OpWrapQueryHooks saved = GetOpWrapQueryHooks();
  OpWrapQueryHooks wrap = saved;
  wrap.getOpWrapInfo = [](int16_t op, OpWrapInfo& out) {
    out.enabled = op == 1;
    out.count = op == 1 ? 3 : 1;
    return op == 1;
  };
  SetOpWrapQueryHooks(wrap);
  const MachTree::NodePtr treeBefore = PostKinematicTree().Root();
  EXPECT_FALSE(PostProcess(false));
  SetOpWrapQueryHooks(saved);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Each further rotation measures on a fresh copy of the iterator's tree.
  EXPECT_NE(PostKinematicTree().Root(), treeBefore);
  PostCleanup();
  EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(R)\n", "(R)\n", "(R)\n", "(P)\n", "(R)\n",
                                                           "(P)\n", "M30\n"}));
}

TEST_F(PostingReplay, TheRepeatStateDumpFollowsTheRotationIndexOfTheWalk) {
  // A rotation loop per operation dumps the repeat state at each pass (the post writes upper
  // case): the contour turns three times (passes 0, 1, 2), the drilling once, and the index
  // starts again at the next operation.
  auto def = MillPost();
  def->literals = {"%", "RepeatState", "(R)", "M30"};
  def->formInfo.aiLineTerm = {10};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(513), Cmd(611), Lit(2), Lit(3), Cmd(15),
                                          Cmd(514), Cmd(144), Lit(4), Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  const OpWrapQueryHooks saved = GetOpWrapQueryHooks();
  OpWrapQueryHooks wrap = saved;
  wrap.getOpWrapInfo = [](int16_t op, OpWrapInfo& out) {
    out.enabled = op == 1;
    out.count = op == 1 ? 3 : 1;
    return op == 1;
  };
  SetOpWrapQueryHooks(wrap);
  EXPECT_FALSE(PostProcess(false));
  SetOpWrapQueryHooks(saved);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  EXPECT_EQ(PostFiles().Lines(),
            (std::vector<std::string>{"%\n", "PE ROT: 0 ORIGIN: 0 REP: 0(R)\n", "PE ROT: 1 ORIGIN: 0 REP: 0(R)\n",
                                      "PE ROT: 2 ORIGIN: 0 REP: 0(R)\n", "PE ROT: 0 ORIGIN: 0 REP: 0(R)\n",
                                      "M30\n"}));
}

// Turret-indexing and gear-range lines over the replayed part: a post whose operation loop
// writes, per operation, the 15-station lines from its tool to the next operation's (327), the
// 8-station lines (447 to the next tool, 448 from the turret position) and the gear range of its
// speed in table 5000 (315). The contour turns tool 1 at 1200 rpm, the drilling tool 3 at 3000.
TEST_F(PostingReplay, TurretIndexingAndGearRangeLinesFollowTheToolsAndSpeedsOfTheOperations) {
  MillTool(3, 1, 3);
  SetOpTool(2, 3);
  trOpInfo contour = Contour(1, 0);
  contour.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  SetOpInfo(1, contour);
  trOpInfo drill = Drill(0, 0.1, 1.0);
  drill.set(OpInfoCommon::kSpindleSpeed, 3000.0);
  SetOpInfo(2, drill);
  auto def = MillPost();
  def->literals = {"%", "M30", "(447)", "(448)"};
  def->formInfo.aiLineTerm = {10};
  ToolChange tc;
  tc.toolLabel = "T";
  def->toolChanges = {tc};
  def->formats["T"] = {CompileFormat("########0"), nullptr};
  Table gears;
  gears.table = {{500, "M41"}, {2000, "M42"}, {6000, "M43"}};
  def->tables[5000] = gears;
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(327), Cmd(315), Cmd(15), Lit(3), Cmd(15),
                                          Cmd(447), Cmd(15), Lit(4), Cmd(15), Cmd(448), Cmd(15), Cmd(144), Lit(2),
                                          Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  // Contour: tool 1 to 3 is two "M16" steps, the last with the tool word; 1200 rpm is in the
  // second range. 447 from the next tool 3 on to station 1 + 8: six "M06"; 448 from tool 1 to
  // the turret position (none, 0) + 8: seven lines, "M55" between the first and the last.
  // Drilling: tool 3 to no next tool (0) is three "M06" steps; 3000 rpm is the third range;
  // 447 from 0 to 3: three lines; 448 from 3 to 0 + 8: five lines.
  EXPECT_EQ(PostFiles().Lines(),
            (std::vector<std::string>{"%\n", "M16\n", "M16T1\n", "M42\n", "(447)\n", "M06\n", "M06\n", "M06\n",
                                      "M06\n", "M06\n", "M06\n", "(448)\n", "M06\n", "M55\n", "M55\n", "M55\n",
                                      "M55\n", "M55\n", "M06\n", "M06\n", "M06\n", "M06T3\n", "M43\n", "(447)\n",
                                      "M06\n", "M06\n", "M06\n", "(448)\n", "M06\n", "M55\n", "M55\n", "M55\n",
                                      "M06\n", "M30\n"}));
}


// A post without event support that asks whether the machine stands at an event's location:
// the run ends at the first such question, in the first operation, with the post error; the
// same post with event support runs both operations to the program's end (the machine stands at
// no event's location: the test is false in both).
TEST_F(PostingReplay, AnEventLocationQueryWithoutEventSupportEndsTheRunAtItsFirstAsk) {
  constexpr int32_t kIf = 388, kEndIf = 348;
  auto def = MillPost();
  def->literals.push_back("Home");
  def->code[2] = ProgSub{2, "Ops", 0, {},
                         {Cmd(143), Cmd(kIf), {540, 640, kRecBoolean, 0, 0.0}, Lit(4), Lit(2), Cmd(kEndIf), Cmd(144)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  PostProcess(false);
  PostCleanup();
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "AtEventLocation require event support in the post");
  EXPECT_EQ(Observed().records, (std::vector<int32_t>{1, 143, kIf}));

  OSKClearMessageBoxLog();
  Observed() = RunSeen{};
  def->formInfo.allowCustomFeats = true;
  SetPostDefinitionForRun(def);
  // The second run replaces the first one's file: with no user defaults file open nothing asks
  // about that, and nothing alerts.
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(Observed().records, (std::vector<int32_t>{1, 143, kIf, 144, kIf, 144, 22}));
}

// A post with events and stepper drilling that steps and jumps without opening a walk: with no
// feature loop there is no window of elements, so 848, 849, 864 and 847 find no element and the
// post stays at the operation's start. With stepper drilling, number 57 is the hole start (type 1:
// Z 1 for both holes) and number 406 the R level (type 2: Z 0.1), each searched forward from there
// to the toolpath's hole markers. (AnOpenedWalkStandsOnTheMarkersAndTheEndItJumpsToInBothStyles opens the walk.)
TEST_F(PostingReplay, AStepperPostWalksEachToolpathAndWritesTheHolesAtTheirMarkers) {
  constexpr int32_t kIf = 388, kEndIf = 348, kDrillCycle0 = 103;
  auto def = MillPost();
  def->literals = {"%", "(S)", "(E)", "M30", "H", "R", "MRK.PI.StartMillDrillHole"};
  def->formInfo.aiLineTerm = {10};
  def->formInfo.allowCustomFeats = true;
  def->drillingInfo.stepperStyleDrills = true;
  def->drillingInfo.depthType = 1;
  def->drillingInfo.rLevelType = 2;
  // Flow 1 on the part, in the shipped mill's axis set: the hole positions are read on its Z.
  FlowAxisSetOutputInfo mode;
  mode.modeName = "OnPart";
  mode.setName = "XYZ";
  mode.flowAxisSets = {"XYZ"};
  mode.flow = 1;
  for (int32_t c = 0; c < 3; ++c) {
    AxisOutputInfo a;
    a.name = std::string(1, char('X' + c));
    a.component = c;
    a.linear = true;
    a.origin = "PostEngine.ROTATED.OP";
    a.reference = "PostEngine.ROTATED.TOOL.TIP";
    a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = a.name;
    mode.axes.push_back(a);
  }
  def->outputModes.push_back(mode);
  const ProgCommand hole57{57, 357, kRecNumber, 0, 0.0}, hole406{406, 706, kRecNumber, 0, 0.0};
  const ProgCommand drilling{kDrillCycle0, 403, kRecBoolean, 0, 0.0};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(kIf), drilling, Lit(5), hole57, Lit(6),
                                          hole406, Cmd(15), Cmd(848), Cmd(849), Lit(7), Lit(5), hole57, Lit(6),
                                          hole406, Cmd(15), Cmd(kEndIf), Cmd(848), Lit(2), Cmd(15), Cmd(864),
                                          Cmd(847), Lit(3), Cmd(15), Cmd(144), Lit(4), Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(S)\n", "(E)\n", "H1.R.1\n", "H1.R.1\n",
                                                           "(S)\n", "(E)\n", "M30\n"}));
}

// The same stepping post with its walk opened: each operation's toolpath is walked inside a
// feature loop (112, 113), which starts the window of elements at the toolpath's first event.
// The walk is the post's own in both styles, events alone or stepping with step loops: after the
// jump to the next hole's start marker the post stands on it ("(AT)" when boolean 484 sees the
// marker), at the second hole of the part (4, 1); after the skip to the toolpath's end it stands on
// "ToolpathEnd" ("(E)"), and the loop's next step finds nothing more. A stepping post reads its
// elements only: state 17, the current one, is the walk's from its first element on.
TEST_F(PostingReplay, AnOpenedWalkStandsOnTheMarkersAndTheEndItJumpsToInBothStyles) {
  constexpr int32_t kIf = 388, kEndIf = 348, kDrillCycle0 = 103, kAtEvent = 484;
  const ProgCommand hole57{57, 357, kRecNumber, 0, 0.0}, hole406{406, 706, kRecNumber, 0, 0.0};
  const ProgCommand drilling{kDrillCycle0, 403, kRecBoolean, 0, 0.0}, atEvent{kAtEvent, 784, kRecBoolean, 0, 0.0};
  for (const bool stepLoops : {false, true}) {
    SCOPED_TRACE(stepLoops ? "step loops" : "events");
    auto def = MillPost();
    def->literals = {"%", "(S)", "(E)", "M30", "H", "R", "MRK.PI.StartMillDrillHole", "(AT)", "ToolpathEnd"};
    def->formInfo.aiLineTerm = {10};
    def->formInfo.allowCustomFeats = true;
    def->formInfo.useStepLoops = stepLoops;
    def->drillingInfo.stepperStyleDrills = true;
    def->drillingInfo.depthType = 1;
    def->drillingInfo.rLevelType = 2;
    FlowAxisSetOutputInfo mode;
    mode.modeName = "OnPart";
    mode.setName = "XYZ";
    mode.flowAxisSets = {"XYZ"};
    mode.flow = 1;
    for (int32_t c = 0; c < 3; ++c) {
      AxisOutputInfo a;
      a.name = std::string(1, char('X' + c));
      a.component = c;
      a.linear = true;
      a.origin = "PostEngine.ROTATED.OP";
      a.reference = "PostEngine.ROTATED.TOOL.TIP";
      a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = a.name;
      mode.axes.push_back(a);
    }
    def->outputModes.push_back(mode);
    def->code[0] = ProgSub{
        0, "", 0, {},
        {Lit(1), Cmd(15), Cmd(143), Cmd(112), Cmd(kIf), drilling, Lit(5), hole57, Lit(6), hole406, Cmd(15), Cmd(848),
         Cmd(849), Lit(7), Cmd(kIf), atEvent, Lit(7), Lit(8), Cmd(15), Cmd(kEndIf), Lit(5), hole57, Lit(6), hole406,
         Cmd(15), Cmd(kEndIf), Cmd(848), Lit(2), Cmd(15), Cmd(864), Cmd(847), Cmd(kIf), atEvent, Lit(9), Lit(3),
         Cmd(15), Cmd(kEndIf), Cmd(113), Cmd(144), Lit(4), Cmd(15)}};
    Observed() = RunSeen{};
    Observed().probeWalk = true;
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog()[0].caption;
    OSKClearMessageBoxLog();
    PostCleanup();
    EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(S)\n", "(E)\n", "H1.R.1\n", "(AT)\n",
                                                             "H1.R.1\n", "(S)\n", "(E)\n", "M30\n"}));
    // The lines of the drilling: its first hole's, then three at the second hole's start marker.
    ASSERT_EQ(Observed().walkTips.size(), 8u);
    EXPECT_TRUE(Near(Observed().walkTips[4], {4, 1, 1})) << Observed().walkTips[4].x << " " << Observed().walkTips[4].y
                                                         << " " << Observed().walkTips[4].z;
  }
}

namespace {
// Flow 1 in the shipped mill's axis set "XYZ", the output mode the states a jump enters are read in.
void AddOnPartMode(PostProcessor& def) {
  FlowAxisSetOutputInfo mode;
  mode.modeName = "OnPart";
  mode.setName = "XYZ";
  mode.flowAxisSets = {"XYZ"};
  mode.flow = 1;
  for (int32_t c = 0; c < 3; ++c) {
    AxisOutputInfo a;
    a.name = std::string(1, char('X' + c));
    a.component = c;
    a.linear = true;
    a.origin = "PostEngine.ROTATED.OP";
    a.reference = "PostEngine.ROTATED.TOOL.TIP";
    a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = a.name;
    mode.axes.push_back(a);
  }
  def.outputModes.push_back(mode);
}

// At the record after the jump to the toolpath's end: the post stands on the "ToolpathEnd"
// event, read as a stepped piece (state 20, a copy of the current step).
struct AfterJump {
  bool atEnd, stepping;
  int32_t state;
  bool sameAsCurrent;
};
std::vector<AfterJump> g_afterJump;
void SeeAfterJump() {
  const AxisStateRecord& s20 = GetStepState(20);
  const AxisStateRecord& s17 = GetStepState(17);
  g_afterJump.push_back({IsStepperEvent("ToolpathEnd"), InPointLoop, GetCurStepStateID(false, true),
                         s20.position.FeatState == s17.position.FeatState && s20.stepNumber == s17.stepNumber});
}
}  // namespace

// The jump to the toolpath's end from the first step of an operation's opened walk, in an event
// post and a stepping post alike: the walk passes every step of the operation without running
// the post for them and stands on its "ToolpathEnd" event, so the walk's loop then ends.
TEST_F(PostingReplay, TheJumpToTheToolpathEndStandsOnTheOperationsEndEvent) {
  constexpr int32_t kIf = 388, kEndIf = 348, kAtEvent = 484, kSee = 950;
  const ProgCommand atEvent{kAtEvent, 784, kRecBoolean, 0, 0.0};
  const BuiltinCommandFn saved = CommandBuiltin(kSee);
  SetCommandBuiltin(kSee, &SeeAfterJump);
  // The repeat jumps on operations without a repeat of their level (one depth cut, one origin,
  // no rotation) are this jump.
  for (const int32_t jump : {927, 928, 929, 930})
  for (const bool stepLoops : {false, true}) {
    SCOPED_TRACE(jump);
    SCOPED_TRACE(stepLoops ? "step loops" : "events");
    auto def = MillPost();
    def->literals = {"%", "(S)", "(E)", "M30", "ToolpathEnd"};
    def->formInfo.aiLineTerm = {10};
    def->formInfo.allowCustomFeats = true;
    def->formInfo.useStepLoops = stepLoops;
    AddOnPartMode(*def);
    def->code[0] = ProgSub{0, "", 0, {},
                           {Lit(1), Cmd(15), Cmd(143), Cmd(112), Lit(2), Cmd(15), Cmd(jump), Cmd(kSee), Cmd(kIf), atEvent,
                            Lit(5), Lit(3), Cmd(15), Cmd(kEndIf), Cmd(113), Cmd(144), Lit(4), Cmd(15)}};
    g_afterJump.clear();
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog()[0].text;
    OSKClearMessageBoxLog();
    PostCleanup();
    EXPECT_EQ(PostFiles().Lines(),
              (std::vector<std::string>{"%\n", "(S)\n", "(E)\n", "(S)\n", "(E)\n", "M30\n"}));
    ASSERT_EQ(g_afterJump.size(), 2u);
    for (const AfterJump& a : g_afterJump) {
      EXPECT_TRUE(a.atEnd);
      EXPECT_TRUE(a.stepping);
      EXPECT_EQ(a.state, 20);
      EXPECT_TRUE(a.sameAsCurrent);
    }
  }
  SetCommandBuiltin(kSee, saved);
}

// The jump to a depth repeat's end from each depth pass of a contour of two cuts: the walk
// stands at the end of that pass, so the walk's loop goes on with the next pass, once per cut.
TEST_F(PostingReplay, TheJumpToTheDepthRepeatEndStopsAtTheEndOfEachPass) {
  constexpr int32_t kSee = 950;
  OpWithPath(3, Contour(2, 0.05), 1, {Move(kFeatLine, {5, 0, -0.1}, {6, 0, -0.1})});
  const BuiltinCommandFn saved = CommandBuiltin(kSee);
  SetCommandBuiltin(kSee, &SeeAfterJump);
  auto def = MillPost();
  def->literals = {"%", "(S)", "M30"};
  def->formInfo.aiLineTerm = {10};
  def->formInfo.allowCustomFeats = true;
  AddOnPartMode(*def);
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(112), Lit(2), Cmd(15), Cmd(928), Cmd(kSee),
                                        Cmd(113), Cmd(144), Lit(3), Cmd(15)}};
  g_afterJump.clear();
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog()[0].text;
  PostCleanup();
  // The contour and the drilling once each, the two-cut contour once per cut.
  EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(S)\n", "(S)\n", "(S)\n", "(S)\n", "M30\n"}));
  SetCommandBuiltin(kSee, saved);
}

// The repeat jumps need a post that works with walk events.
TEST_F(PostingReplay, TheRepeatJumpsRefuseAPostWithoutEvents) {
  for (const int32_t jump : {928, 929, 930}) {
    SCOPED_TRACE(jump);
    auto def = MillPost();
    def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(112), Cmd(jump), Cmd(113), Cmd(144)}};
    OSKClearMessageBoxLog();
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    PostProcess(false);
    ASSERT_FALSE(OSKMessageBoxLog().empty());
    EXPECT_NE(OSKMessageBoxLog()[0].text.find("Repeat Jumps Require Event Support"), std::string::npos)
        << OSKMessageBoxLog()[0].text;
    OSKClearMessageBoxLog();
    PostCleanup();
  }
}

// The post debugger's post point during a feature loop: the end (mode 0 in its low byte) and
// the start (mode 1) of the current move, in the operation's path coordinate system. The contour
// is given a path coordinate system shifted by (10, 20, 30) from its own, so its points read
// 10, 20 and 30 less; the drilling has none and reads its holes as they are. Outside a run there
// is no post point.
TEST_F(PostingReplay, ThePostDebuggerReadsThePostPointInThePathCoordinateSystem) {
  trMatrix shifted;
  shifted.cls = kMatTranslate;
  shifted.m[0][3] = 10;
  shifted.m[1][3] = 20;
  shifted.m[2][3] = 30;
  const int16_t pathCS = NewCSFromMatrix(shifted, 1, "Shifted");
  ASSERT_GT(pathCS, 0);
  struct DropCS {
    int16_t cs;
    ~DropCS() {
      DeleteCSRecord(cs);
      ClearCSMatrixCache();
    }
  } dropCS{pathCS};
  SetOpAltCS(1, pathCS);
  auto def = MillPost();
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(112), Cmd(113), Cmd(144)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  PostCleanup();
  double p[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetCurrentPostPointInPathCS(0, p), -1);
  EXPECT_EQ(p[0], 7);
  // The contour's two lines (0,0,-0.1)-(2,0,-0.1)-(2,2,-0.1) and the holes (1,1) and (4,1).
  const TPt3d shift{10, 20, 30};
  std::vector<std::pair<TPt3d, TPt3d>> lines;
  std::vector<TPt3d> holes;
  for (const RunSeen::PostPoint& pp : Observed().postPoints) {
    EXPECT_EQ(pp.result, 0);
    if (pp.op == 1) lines.push_back({pp.start + shift, pp.end + shift});
    if (pp.op == 2) holes.push_back(pp.end);
  }
  const auto hasLine = [&lines](const TPt3d& a, const TPt3d& b) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return Near(l.first, a) && Near(l.second, b); });
  };
  EXPECT_TRUE(hasLine({0, 0, -0.1}, {2, 0, -0.1}));
  EXPECT_TRUE(hasLine({2, 0, -0.1}, {2, 2, -0.1}));
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_TRUE(Near({holes[0].x, holes[0].y, 0}, {1, 1, 0}));
  EXPECT_TRUE(Near({holes[1].x, holes[1].y, 0}, {4, 1, 0}));
}

// The positions of numbers 13 and 167 as words, on a post whose flow 1 writes the part's XYZ:
// 632 to 634 where the operation's approach starts, 644 to 646 the same while the flow has a
// first operation with a tool (a milling part reads the position of the operation the post
// works on), and 285 its X and Y (Z on a turning part).
TEST_F(PostingReplay, PositionsOfTheApproachStartAndOfTheFlowsFirstToolOperation) {
  auto def = MillPost();
  def->literals = {"%", "M30"};
  def->formInfo.aiLineTerm = {10};
  FlowAxisSetOutputInfo mode;
  mode.modeName = "OnPart";
  mode.setName = "XYZ";
  mode.flowAxisSets = {"XYZ"};
  mode.flow = 1;
  for (int32_t c = 0; c < 3; ++c) {
    AxisOutputInfo a;
    a.name = std::string(1, char('X' + c));
    a.component = c;
    a.linear = true;
    a.origin = "PostEngine.ROTATED.OP";
    a.reference = "PostEngine.ROTATED.TOOL.TIP";
    a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = a.name;
    mode.axes.push_back(a);
  }
  def->outputModes.push_back(mode);
  // In the contour only: the link this part's replay writes records no approach start for the
  // drilling ("Approach start pos not found" there).
  constexpr int32_t kIf = 388, kElse = 392, kEndIf = 348;
  const ProgCommand lastOp{101, 401, kRecBoolean, 0, 0.0};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Cmd(kIf), lastOp, Cmd(kElse), Cmd(632), Cmd(633),
                                          Cmd(634), Cmd(15), Cmd(644), Cmd(645), Cmd(646), Cmd(15), Cmd(285), Cmd(15),
                                          Cmd(115), Cmd(632), Cmd(633), Cmd(635), Cmd(636), Cmd(647), Cmd(15),
                                          Cmd(kEndIf), Cmd(144), Lit(2), Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  for (const auto& m : OSKMessageBoxLog()) ADD_FAILURE() << m.caption;
  PostCleanup();
  // The contour's approach starts where the machine starts: X0 Y0, 150 mm (5.9055 in) above the
  // table zero; with tracking on, the modal words after the forced ones find them written.
  EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "X.Y.Z5.9055\n", "X.Y.Z5.9055\n", "X.Y.\n",
                                                           "X.Y.\n", "M30\n"}));
}

namespace {
ProgCommand Bool(int32_t id) { return {id, 500 + id, kRecBoolean, 0, 0.0}; }
}  // namespace

// Per operation a comment line chosen by the operation booleans: the contour is a mill operation
// the post repeats itself (21), the drilling is walked hole by hole; the mill on a part that does
// not turn is no turning-part milling (272), the flow's one tool mixes no turret groups (417), and
// the operation loop stands on the operation, not on a move between two (349).
TEST_F(PostingReplay, CommentLinesChosenByTheOperationBooleans) {
  constexpr int32_t kIf = 388, kEndIf = 348;
  auto def = MillPost();
  def->literals = {"%", "(OPS)", "M30", "(REPEATED)", "(OTHER MILL)", "(MIXED GROUPS)", "(OP)", "(BETWEEN)"};
  def->formInfo.aiLineTerm = {10};
  def->code[2] = ProgSub{2, "Ops", 0, {},
                         {Cmd(143), Cmd(kIf), Bool(21), Lit(4), Cmd(15), Cmd(kEndIf), Cmd(kIf), Bool(272), Lit(5),
                          Cmd(15), Cmd(kEndIf), Cmd(kIf), Bool(417), Lit(6), Cmd(15), Cmd(kEndIf), Cmd(kIf), Bool(349),
                          Lit(8), Cmd(15), Cmd(kEndIf), Lit(7), Cmd(15), Cmd(144)}};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), {2, 300, kRecFunction, 0, 0.0}, Lit(3), Cmd(15)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  EXPECT_FALSE(PostProcess(false));
  for (const auto& m : OSKMessageBoxLog()) ADD_FAILURE() << m.caption;
  PostCleanup();
  EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(REPEATED)\n", "(OP)\n", "(OP)\n", "M30\n"}));
}

// A post that asks whether the move heads for a step event only ends with the lookup's post error.
TEST_F(PostingReplay, AskingForAnInterOperationEventNoTableHoldsEndsThePost) {
  constexpr int32_t kIf = 388, kEndIf = 348, kGoingTo = 485;
  auto def = MillPost();
  def->literals = {"%", "(OPS)", "M30", "RetractEnd", "(NEVER)"};
  def->formInfo.allowCustomFeats = true;
  def->code[2] = ProgSub{2, "Ops", 0, {}, {Cmd(143), Cmd(kIf), Bool(kGoingTo), Lit(4), Lit(5), Cmd(15), Cmd(kEndIf), Cmd(144)}};
  SetPostDefinitionForRun(def);
  ASSERT_TRUE(InitPost(settings_, false));
  PostProcess(false);
  PostCleanup();
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Event RETRACTEND not found in GoingToInterOpEvent");
  for (const std::string& line : PostFiles().Lines()) EXPECT_EQ(line.find("(NEVER)"), std::string::npos);
}

namespace {
// Where the walk stands: the operation of the current element, the loop's operation, and
// whether the element is the toolpath's end marker.
struct WalkStand {
  int32_t elementOp, loopOp;
  bool onEndMarker;
  bool operator==(const WalkStand&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const WalkStand& w) {
    return o << "element of op " << w.elementOp << " in op " << w.loopOp << (w.onEndMarker ? " on the end marker" : "");
  }
};
std::vector<WalkStand> g_stands;
void SeeStand() {
  const AxisStateRecord& s = GetStepState(GetCurStepStateID(false, true));
  g_stands.push_back({s.op.op, CurGlobalOp().op, s.feat.feature.is_marker("MRK.PI.Toolpath End")});
}
}  // namespace

// A walk opened in the operation loop ends with its operation's toolpath, in a stepping post as
// in an event post: a step onto the end marker is the "ToolpathEnd" event and the jump to that
// event stands there, still in the operation; the loop's next step finds nothing more. The
// stepping walk used to run past the marker through the exit and the link into the next
// operation, where the event was first seen.
TEST_F(PostingReplay, AWalksToolpathEndIsItsOwnOperationsEndMarkerInBothStyles) {
  constexpr int32_t kIf = 388, kEndIf = 348, kAtEvent = 484, kSee = 950;
  const ProgCommand atEvent{kAtEvent, 784, kRecBoolean, 0, 0.0};
  const BuiltinCommandFn saved = CommandBuiltin(kSee);
  SetCommandBuiltin(kSee, &SeeStand);
  for (const bool stepLoops : {false, true}) {
    SCOPED_TRACE(stepLoops ? "step loops" : "events");
    auto def = MillPost();
    def->literals = {"%", "(S)", "(E)", "M30", "ToolpathEnd"};
    def->formInfo.aiLineTerm = {10};
    def->formInfo.allowCustomFeats = true;
    def->formInfo.useStepLoops = stepLoops;
    def->drillingInfo.stepperStyleDrills = true;  // the drilling is walked element by element too
    AddOnPartMode(*def);
    // Each pass of the loop: one step, then the jump to the end; "(E)" when the post is there.
    def->code[0] = ProgSub{0, "", 0, {},
                           {Lit(1), Cmd(15), Cmd(143), Cmd(112), Lit(2), Cmd(15), Cmd(848), Cmd(849), Lit(5), Cmd(kSee),
                            Cmd(kIf), atEvent, Lit(5), Lit(3), Cmd(15), Cmd(kEndIf), Cmd(113), Cmd(144), Lit(4), Cmd(15)}};
    g_stands.clear();
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    for (const auto& m : OSKMessageBoxLog()) ADD_FAILURE() << m.text;
    OSKClearMessageBoxLog();
    PostCleanup();
    EXPECT_EQ(PostFiles().Lines(), (std::vector<std::string>{"%\n", "(S)\n", "(E)\n", "(S)\n", "(E)\n", "M30\n"}));
    EXPECT_EQ(g_stands, (std::vector<WalkStand>{{1, 1, true}, {2, 2, true}}));
  }
  SetCommandBuiltin(kSee, saved);
}
