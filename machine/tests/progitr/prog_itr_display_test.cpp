// The iterator as the toolpath display walks it: the key of the stretch every position lies in,
// the rapid and feature queries, the skip over an instance, and the drill cycles of a display
// reset.
#include <set>

#include "document/op_tile_list_state.h"
#include "machine/progitr/drill_expand.h"
#include "machine/tests/progitr/replay_test_support.h"

using namespace replaytest;

namespace {

class DisplayReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    DeselectAllTiles();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
  }
  void TearDown() override {
    DeselectAllTiles();
    ReplayTest::TearDown();
  }
};

struct KeyRun {
  PathCacheKey key;
  int32_t features = 0;
};

bool SameKey(const PathCacheKey& a, const PathCacheKey& b) {
  return a.kind == b.kind && a.op == b.op && a.nextOp == b.nextOp && a.inst == b.inst && a.pos == b.pos &&
         a.cut == b.cut;
}

// The keys a replay passes through, each with the number of features handed out in it.
std::vector<KeyRun> Keys(ProgItr& itr) {
  std::vector<KeyRun> runs;
  int n = 0;
  while (itr.Next() && ++n < 10000) {
    if (itr.FlowIsDone(1) || itr.FlowHasPending(1) || !itr.FlowHasFeature(1)) continue;
    PathCacheKey k;
    itr.GetPosKey(k, 1);
    if (runs.empty() || !SameKey(runs.back().key, k)) runs.push_back(KeyRun{k, 0});
    ++runs.back().features;
  }
  return runs;
}

int32_t Int(int32_t v) { return v; }

}  // namespace

TEST_F(DisplayReplay, KeysFollowTheStretchesOfTheProgram) {
  // Operation 1 runs twice at depth (two cuts), operation 2 once.
  OpWithPath(1, Contour(2, 0.1), 1,
             {Move(kFeatLine, {0, 0, -0.1}, {1, 0, -0.1}), Move(kFeatLine, {1, 0, -0.1}, {1, 1, -0.1})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {3, 0, -0.1}, {4, 0, -0.1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  const std::vector<KeyRun> runs = Keys(itr);
  std::vector<std::vector<int32_t>> got;
  for (const KeyRun& r : runs)
    got.push_back({r.key.kind, r.key.op, r.key.nextOp, r.key.inst, r.key.pos, r.key.cut});
  // Start link, approach, two depth cuts with the link between them, retract, the link to
  // operation 2, its approach, body and retract, and the end of the flow.
  const std::vector<std::vector<int32_t>> want{
      {OpLink, 0, 1, 0, 0, 0}, {OpStart, 1, 0, 0, 0, 0},  {Body, 1, 0, 0, 0, 0},
      {InstanceLink, 1, 0, 0, 0, 1}, {Body, 1, 0, 0, 0, 1}, {OpEnd, 1, 0, 0, 0, 0},
      {OpLink, 1, 2, 0, 0, 0}, {OpStart, 2, 0, 0, 0, 0},  {Body, 2, 0, 0, 0, 0},
      {OpEnd, 2, 0, 0, 0, 0},  {OpLink, 2, 0, 0, 0, 0}};
  // Stretches without any move (an empty approach, say) are not handed out: compare the ones
  // that are, in order.
  std::vector<std::vector<int32_t>> wantSeen;
  for (const auto& w : want)
    if (std::find(got.begin(), got.end(), w) != got.end()) wantSeen.push_back(w);
  EXPECT_EQ(got, wantSeen);
  // The bodies and the depth-cut link are there whatever the links hold.
  for (const auto& w : {want[2], want[3], want[4], want[8]})
    EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w[0] << " " << w[1] << " cut " << w[5];
  EXPECT_EQ(Int(runs.size()), Int(got.size()));
}

TEST_F(DisplayReplay, RapidsAndFeaturesAreReportedOfTheFlowPosition) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}), Move(kFeatLine, {0, 0, 0.1}, {0, 0, -0.1}),
              Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  // Bad flows answer neutrally.
  EXPECT_FALSE(itr.FlowHasFeature(0));
  EXPECT_FALSE(itr.FlowIsRapid(7));
  std::shared_ptr<std::vector<int16_t>> cs;
  EXPECT_TRUE(itr.GetFlowCS(cs, 9)->empty());
  int rapids = 0, lines = 0, n = 0;
  while (itr.Next() && ++n < 10000) {
    if (!itr.FlowHasFeature(1) || itr.GetFlowPosKind(1) != 0) continue;
    ProgItr::WrappedFeature w;
    itr.GetFlowWrappedFeature(1, w);
    EXPECT_FALSE(itr.FlowIsWrapped(1));
    EXPECT_EQ(w.wrapped, 0);
    const int32_t type = w.feat.type;
    EXPECT_EQ(itr.FlowIsRapid(1), type == kFeatRapid) << "type " << type;
    rapids += type == kFeatRapid;
    lines += type == kFeatLine;
    itr.GetFlowCS(cs, 1);
    ASSERT_FALSE(cs->empty());
    EXPECT_EQ(w.wrap_cs, cs->front());
  }
  EXPECT_EQ(rapids, 1);
  EXPECT_EQ(lines, 2);
  ProgItr::WrappedFeature done;
  itr.GetFlowWrappedFeature(1, done);
  EXPECT_EQ(int32_t(done.feat.type), int32_t(kFeatNothing));
}

TEST_F(DisplayReplay, SkipToInstanceEndJumpsToTheLastFeatureOfTheBody) {
  std::vector<CFeature> path;
  for (int i = 0; i < 10; ++i) path.push_back(Move(kFeatLine, {double(i), 0, -0.1}, {double(i + 1), 0, -0.1}));
  OpWithPath(1, Contour(1, 0), 1, path);
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  // Not on a body yet: nothing to skip.
  while (itr.Next() && itr.GetFlowPosKind(1) != 0) EXPECT_FALSE(itr.SkipToInstanceEnd(1));
  ASSERT_EQ(itr.GetFlowPosKind(1), 0);
  EXPECT_FALSE(itr.SkipToInstanceEnd(0));
  EXPECT_FALSE(itr.SkipToInstanceEnd(2));
  ASSERT_TRUE(itr.SkipToInstanceEnd(1));
  CFeature f;
  ASSERT_TRUE(itr.GetFlowFeat(1, f));
  EXPECT_TRUE(std::fabs(f.point_at(1.0).x - 10) < 1e-9);
  // The tool stands where the toolpath ended.
  const TPt3d tool = ToolInPart(itr, 1);
  EXPECT_TRUE(std::fabs(tool.x - 10) < 1e-6 && std::fabs(tool.z + 0.1) < 1e-6);
  // At the last feature there is nothing left to skip.
  EXPECT_FALSE(itr.SkipToInstanceEnd(1));
}

namespace {
std::vector<std::array<double, 6>> gCycles;
int32_t RecordCycle(int16_t, MDrillPos& pos) {
  gCycles.push_back({double(pos.HoleIndex), pos.StartZ, pos.RLevel, pos.RetractZ, pos.BottomZ, pos.X});
  CFeature p;
  p.set_type(kFeatPoint);
  p.set_start(TPt3d{pos.X, pos.Y, pos.BottomZ});
  p.set_end(TPt3d{pos.X, pos.Y, pos.BottomZ});
  pos.Path->append(p);
  return 0;
}
}  // namespace

TEST_F(DisplayReplay, TheDisplayResetHandsEachHoleToItsCycleAndWalksTheSelectedOps) {
  OpWithPath(1, Drill(0, 0.1, 1.0), 1, {Point({1, 1, -0.5}), Point({4, 1, -0.5})});
  OpWithPath(2, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1})});
  const ProgItrSettings s = DisplayResetSettings(true, RecordCycle);
  EXPECT_EQ(s.FastForward, 1);
  EXPECT_EQ(s.ExpandDrillOps, 1);
  EXPECT_EQ(s.Switch10, 1);
  EXPECT_EQ(s.SelectedOnly, 1);
  EXPECT_EQ(s.StartMode, 2);
  EXPECT_EQ(s.UseOpInstances, 0);
  EXPECT_EQ(s.Maker, nullptr);
  EXPECT_EQ(DisplayResetSettings(false, RecordCycle).SelectedOnly, 0);

  SetOpTileSelected(1, true);
  gCycles.clear();
  ProgItr itr;
  itr.Reset(s);
  std::set<int16_t> ops;
  int points = 0, n = 0;
  while (itr.Next() && ++n < 10000) {
    if (!itr.FlowHasFeature(1)) continue;
    if (itr.GetCurOp(1) > 0) ops.insert(itr.GetCurOp(1));
    CFeature f;
    if (itr.GetFlowFeat(1, f) && f.type == kFeatPoint && itr.GetFlowPosKind(1) == 0) ++points;
  }
  // Only the selected drilling is replayed, each hole through the cycle.
  EXPECT_EQ(ops, (std::set<int16_t>{1}));
  ASSERT_EQ(gCycles.size(), 2u);
  EXPECT_EQ(gCycles[0][0], 0);
  EXPECT_EQ(gCycles[1][0], 1);
  EXPECT_DOUBLE_EQ(gCycles[0][2], 0.1);
  EXPECT_DOUBLE_EQ(gCycles[0][4], -0.5);
  EXPECT_DOUBLE_EQ(gCycles[1][5], 4);
  EXPECT_EQ(points, 2);
}

namespace {
class TwoFlowDisplayReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
  }
};
}  // namespace

TEST_F(TwoFlowDisplayReplay, NoSkipWhileAnotherFlowCanMove) {
  std::vector<CFeature> a, b;
  for (int i = 0; i < 20; ++i) {
    a.push_back(Move(kFeatLine, {1, 0, -0.1 * i}, {1, 0, -0.1 * (i + 1)}));
    b.push_back(Move(kFeatLine, {0.8, 0, -0.1 * i}, {0.8, 0, -0.1 * (i + 1)}));
  }
  OpWithPath(1, Blank(1, 0), 1, a);
  OpWithPath(2, Blank(1, 0), 2, b);
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  int both = 0, n = 0;
  while (itr.Next() && ++n < 10000) {
    const bool body1 = itr.GetFlowPosKind(1) == 0 && itr.GetCurOp(1) == 1 && itr.FlowHasFeature(1);
    const bool moving2 = !itr.FlowIsDone(2) && !itr.FlowHasPending(2);
    if (body1 && moving2) {
      ++both;
      EXPECT_FALSE(itr.SkipToInstanceEnd(1)) << "step " << n;
    }
  }
  EXPECT_GT(both, 0);
}

// What the cut-part render reads of a flow while a feed is divided by the step limit: a line of
// length 2 cut at most 0.5 at a time is handed out in four steps whose parameter intervals
// follow each other up to 1, and whose end points lie at 2 × the interval's end along it.
TEST_F(DisplayReplay, TheRenderQueriesFollowTheStepsOfAFeature) {
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}), Move(kFeatLine, {0, 0, 0.1}, {0, 0, -0.1}),
              Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1})});
  ProgItr itr;
  EXPECT_FALSE(itr.AllFlowsReady());  // never reset
  ProgItrSettings s;
  s.MaxFeedLength = 0.5;
  itr.Reset(s);
  EXPECT_TRUE(itr.AllFlowsReady());
  // Flows that are not active answer the neutral values.
  std::pair<double, double> param{7, 7};
  EXPECT_EQ(itr.GetFeatParam(9, param), (std::pair<double, double>{0.0, 1.0}));
  ProgAxisPos axis(TPt3d{5, 5, 5}, TPt3d{});
  EXPECT_FALSE(itr.GetFlowAxisPos(9, axis));
  EXPECT_EQ(axis.pos.x, 5);
  std::shared_ptr<std::vector<int16_t>> render, feat;
  EXPECT_TRUE(itr.GetFlowRenderCS(render, 9)->empty());
  std::vector<std::pair<double, double>> along;
  int n = 0;
  while (itr.Next() && ++n < 10000) {
    if (!itr.FlowHasFeature(1) || itr.GetFlowPosKind(1) != 0) continue;
    CFeature f;
    ASSERT_TRUE(itr.GetFlowFeat(1, f));
    itr.GetFlowRenderCS(render, 1);
    itr.GetFlowCS(feat, 1);
    ASSERT_FALSE(render->empty());
    EXPECT_EQ(*render, GetOpCSList(1));
    EXPECT_EQ(render->front(), feat->front());
    if (f.type != kFeatLine || std::fabs(f.end().x - f.start().x) < 1e-9) continue;
    itr.GetFeatParam(1, param);
    along.push_back(param);
    ASSERT_TRUE(itr.GetFlowAxisPos(1, axis));
    EXPECT_NEAR(axis.pos.x, 2 * param.second, 1e-9);
    EXPECT_NEAR(axis.pos.z, -0.1, 1e-9);
    EXPECT_EQ(axis.rot.x, 0);
  }
  const std::vector<std::pair<double, double>> want{{0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 1.0}};
  ASSERT_EQ(along.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(along[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(along[i].second, want[i].second, 1e-9) << i;
  }
  // The last step ends the feature exactly, as the render's complete flag asks.
  EXPECT_EQ(along.back().second, 1.0);
  EXPECT_TRUE(itr.AllFlowsReady());  // the program ran out, the iterator is still in order
  itr.Clear();
  EXPECT_FALSE(itr.AllFlowsReady());
}

// Positioning-class moves by type and attribute field 5: unset, or without the bits 4 and 8.
TEST(MoveClass, PositioningMovesAreTheMotionsWhoseFieldFiveHasNeitherBitFourNorEight) {
  struct Case {
    int32_t type;
    int field5;  // -1: left unset
    bool want;
  } cases[] = {
      {kFeatLine, -1, true},     {kFeatLine, 0, true},      {kFeatLine, 1, true},
      {kFeatLine, 3, true},      {kFeatLine, 4, false},     {kFeatLine, 8, false},
      {kFeatRapid, 12, false},   {kFeatRapid, 2, true},     {kFeatCircle, 5, false},
      {kFeatLineABC, 0, true},   {kFeatAxisMove, 0, true},  {kFeatSetNodePos, 1, true},
      {kFeatDwell, 0, false},    {kFeatPartMove, 0, false}, {kFeatMarker, 0, false},
  };
  for (const Case& c : cases) {
    CFeature f;
    f.set_type(c.type);
    if (c.field5 >= 0) f.set_nibble(5, c.field5, false);
    if (c.field5 > 0) ASSERT_EQ(f.nibble(5), c.field5) << c.type;
    EXPECT_EQ(IsMoveClassPositioning(f), c.want) << c.type << " " << c.field5;
  }
}
