// A replay that poses its plain steps only when something reads the machine reads what a replay
// posing every step reads: the same axis lists, tool positions, mounted tools and clock, bit for
// bit, however often (or seldom) it is read, over lines, arcs, rapids timed from where the machine
// stands, tool changes and axis moves that move the machine between steps.
#include <cmath>
#include <cstring>
#include <string>

#include "machine/interop/axis_items.h"
#include "machine/progitr/replay_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/elements/axis_records.h"

using namespace replaytest;

namespace {

// An axis move of one axis by an amount from where it stands when the move is loaded.
CFeature AxisMoveBy(const char* axis, double amount) {
  AxisMoveList list;
  list.entries.push_back(MakeAxisItem(axis, kAxisItemIncremental, amount));
  CFeature f;
  EXPECT_TRUE(f.set_axis_move_list(kFeatAxisMove, list));
  return f;
}

// A rapid lasts its way from where the tool stands in the tree (not the list the step read) to
// its end, at 7 units a minute: a rapid timed from a machine left at an earlier step shows in the
// clock.
double RapidFromTheTree(const CFeature& move, ProgItr& itr, FlowInfo& f) {
  const TPt3d at = ToolInPart(itr, f.FlowNum);
  const TPt3d e = move.end();
  return std::sqrt((e.x - at.x) * (e.x - at.x) + (e.y - at.y) * (e.y - at.y) + (e.z - at.z) * (e.z - at.z)) / 7.0;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The machine as a reader finds it: the axis list, the tool's place and number.
struct Seen {
  MachTree::NamedAxisVals axes;
  TPt3d tool;
  int32_t toolNumber = 0;
};

Seen Read(ProgItr& itr) {
  Seen s;
  s.axes = itr.GetCurAxisVals();
  s.tool = ToolInPart(itr, 1);
  const FlowInfo* f = itr.flow_info(1);
  const TGState* g = f ? itr.tg_state(f->CurTG) : nullptr;
  s.toolNumber = g && g->Tool ? g->tool_number() : 0;
  return s;
}

void ExpectSame(const Seen& lazy, const Seen& posed, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_EQ(lazy.axes.size(), posed.axes.size());
  for (size_t i = 0; i < lazy.axes.size(); ++i) {
    EXPECT_EQ(lazy.axes[i].name, posed.axes[i].name);
    EXPECT_TRUE(SameBits(lazy.axes[i].value, posed.axes[i].value))
        << lazy.axes[i].name << " " << lazy.axes[i].value << " against " << posed.axes[i].value;
  }
  EXPECT_TRUE(SameBits(lazy.tool.x, posed.tool.x) && SameBits(lazy.tool.y, posed.tool.y) &&
              SameBits(lazy.tool.z, posed.tool.z))
      << "tool at " << lazy.tool.x << " " << lazy.tool.y << " " << lazy.tool.z << " against " << posed.tool.x
      << " " << posed.tool.y << " " << posed.tool.z;
  EXPECT_EQ(lazy.toolNumber, posed.toolNumber);
}

struct Program {
  const char* what;
  std::vector<CFeature> first, second;
  int16_t secondTool;
};

class LazyPose : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    savedTime_ = GetLatheTimeServices();
    LatheTimeServices svc = savedTime_;
    svc.RapidTime = &RapidFromTheTree;
    SetLatheTimeServices(svc);
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 1, 2);
  }
  void TearDown() override {
    SetLatheTimeServices(savedTime_);
    ReplayTest::TearDown();
  }
  static std::vector<Program> Programs();
  LatheTimeServices savedTime_;
};

std::vector<Program> LazyPose::Programs() {
  const double z = -0.1;
  return {
      {"lines and arcs",
       {Move(kFeatLine, {0, 0, z}, {2, 0, z}), ArcAbout({2, 0, z}, {2, 2, z}, {2, 1, z}, 1),
        Move(kFeatLine, {2, 2, z}, {0, 2, z}), Move(kFeatLine, {0, 2, z}, {0, 0, z})},
       {Move(kFeatLine, {0, 0, z}, {1, 1, z}), ArcAbout({1, 1, z}, {3, 1, z}, {2, 1, z}, -1)},
       1},
      {"rapids after lines",
       {Move(kFeatLine, {0, 0, z}, {2, 0, z}), Move(kFeatLine, {2, 0, z}, {2, 3, z}),
        Move(kFeatRapid, {2, 3, z}, {2, 3, 1}), Move(kFeatRapid, {2, 3, 1}, {5, 1, 1}),
        Move(kFeatLine, {5, 1, 1}, {5, 1, z}), Move(kFeatLine, {5, 1, z}, {6, 2, z})},
       {Move(kFeatLine, {6, 2, z}, {7, 2, z}), Move(kFeatRapid, {7, 2, z}, {7, 2, 2})},
       1},
      {"a tool change between the operations",
       {Move(kFeatLine, {0, 0, z}, {2, 0, z}), Move(kFeatLine, {2, 0, z}, {2, 2, z}),
        Move(kFeatLine, {2, 2, z}, {1, 3, z})},
       {Move(kFeatLine, {4, 4, z}, {5, 4, z}), Move(kFeatLine, {5, 4, z}, {5, 6, z}),
        Move(kFeatRapid, {5, 6, z}, {5, 6, 1})},
       2},
      {"axis moves between lines",
       {Move(kFeatLine, {0, 0, z}, {2, 0, z}), Move(kFeatLine, {2, 0, z}, {2, 1, z}), AxisMoveBy("Z", 0.75),
        Move(kFeatLine, {2, 1, z}, {3, 1, z}), AxisMoveBy("X", -0.5), Move(kFeatRapid, {3, 1, z}, {3, 1, 1})},
       {Move(kFeatLine, {3, 1, 1}, {3, 2, 1}), AxisMoveBy("Y", 0.25), Move(kFeatLine, {3, 2, 1}, {4, 2, 1})},
       2},
  };
}

}  // namespace

TEST_F(LazyPose, EveryReadFindsTheMachineAsPosingEveryStepLeavesIt) {
  // Read at every step, every second, every third step, or only at the end: each read settles
  // the steps put off, so each stride puts different steps off.
  for (const Program& p : Programs()) {
    OpWithPath(1, Contour(1, 0), 1, p.first);
    OpWithPath(2, Contour(1, 0), p.secondTool, p.second);
    for (int stride : {1, 2, 3, 100000}) {
      SCOPED_TRACE(std::string(p.what) + ", read every " + std::to_string(stride) + " steps");
      ProgItrSettings eager;
      ProgItrSettings lazy;
      lazy.LazyPose = 1;
      ProgItr posed, late;
      posed.Reset(eager);
      late.Reset(lazy);
      int steps = 0, putOff = 0;
      bool rapids = false;
      for (;;) {
        const bool more = posed.Next();
        ASSERT_EQ(late.Next(), more) << "step " << steps;
        if (!more) break;
        ++steps;
        ASSERT_LT(steps, 1000);
        if (late.get_impl().PendingPoseFlow >= 0) ++putOff;
        CFeature feat;
        if (posed.GetFlowFeat(1, feat) && feat.type == kFeatRapid) rapids = true;
        // The clock runs through the rapids' times, which read the tree.
        ASSERT_TRUE(SameBits(late.GetTime(), posed.GetTime()))
            << "step " << steps << ": " << late.GetTime() << " against " << posed.GetTime();
        if (steps % stride == 0) ExpectSame(Read(late), Read(posed), "step " + std::to_string(steps));
      }
      ExpectSame(Read(late), Read(posed), "the end");
      EXPECT_TRUE(SameBits(late.GetTime(), posed.GetTime()));
      // The run put steps off (the case tests something) and timed rapids where it has them.
      EXPECT_GT(putOff, 0);
      EXPECT_GT(posed.GetTime(), 0);
      if (p.what == std::string("rapids after lines")) EXPECT_TRUE(rapids);
    }
    KillOp(2);
    KillOp(1);
  }
}
