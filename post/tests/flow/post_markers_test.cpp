// The marker steps of the posting iterator at toolpath starts and ends and at repeat changes, over
// replayed parts on the shipped 3-axis mill.
#include "post/flow/post_markers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/progitr/ctool_fields.h"
#include "pathdata/elements/axis_records.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_prog_itr.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

using Korvanex::PostEngine::PostFormPtr;
using Korvanex::PostEngine::PostProcessor;

// What the post sees of one operation: marker texts (with a repeat's key), "cut" for a line of
// its toolpath.
std::vector<std::string> SeenOf(int16_t op, std::vector<AxisStateRecord>* records = nullptr) {
  PostProgItr it;
  std::vector<std::string> out;
  for (int guard = 0; guard < 5000 && it.Next(); ++guard) {
    const AxisStateRecord& s = it.CurState();
    if (s.op.op != op) continue;
    const CFeature& f = s.feat.feature;
    std::string seen;
    if (f.type == kFeatMarker && std::string(f.u.custom_feat.name).rfind("MRK.PI.InterOp", 0) != 0) {
      seen = f.u.custom_feat.name;
      const uint8_t* data = nullptr;
      if (f.marker_data(&data) > 0 && data) seen += std::string(" ") + reinterpret_cast<const char*>(data);
    } else if (f.type == kFeatLine && s.position.FeatState == 0) {
      seen = "cut";
    } else {
      continue;
    }
    out.push_back(seen);
    if (records) records->push_back(s);
  }
  return out;
}

class PostMarkers : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostFormPtr()->formInfo.allowCustomFeats = true;
  }
  void TearDown() override {
    PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
};

}  // namespace

// In this replay no link calculator moves between the operations. The first operation arrives
// from an approach; the third, on another tool, arrives from the approach after the machine
// parked for the tool change; the second follows the first on the same tool without one. Only
// the last one leaves into a retract.
TEST_F(PostMarkers, AnOperationWithoutRepeatsGetsOnlyItsToolpathStartAndEnd) {
  EXPECT_EQ(SeenOf(1), (std::vector<std::string>{"MRK.PI.Toolpath Start", "cut", "cut"}));
  EXPECT_EQ(SeenOf(3), (std::vector<std::string>{"MRK.PI.Toolpath Start", "cut", "MRK.PI.Toolpath End"}));
}

TEST_F(PostMarkers, WithoutCustomFeaturesStepLoopsOrStepperRepeatsNoMarkerIsInserted) {
  PostFormPtr()->formInfo.allowCustomFeats = false;
  EXPECT_EQ(SeenOf(1), (std::vector<std::string>{"cut", "cut"}));
}

TEST_F(PostMarkers, DepthPassesAreFramedByRepeatMarkersWithTheirKey) {
  // Operation 1 cut in three depth passes.
  OpWithPath(1, Contour(3, 0.1), 1,
             {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
  ClearFlowOpLists();
  std::vector<AxisStateRecord> records;
  const std::string start = "MRK.PI.Repeat Start Korvanex.Repeat.Depth";
  const std::string end = "MRK.PI.Repeat End Korvanex.Repeat.Depth";
  // The last pass runs straight into the next operation (no retract in this replay), so neither
  // its repeat end nor the toolpath end is marked.
  EXPECT_EQ(SeenOf(1, &records), (std::vector<std::string>{"MRK.PI.Toolpath Start", start, "cut", "cut", end, start,
                                                           "cut", "cut", end, start, "cut", "cut"}));
  // A start marker keeps the step number of the real step after it, which gets 0.01 more.
  ASSERT_GE(records.size(), 3u);
  EXPECT_NEAR(records[2].stepNumber - records[1].stepNumber, 0.01, 1e-9);
}

TEST_F(PostMarkers, WhichNonMotionElementsAreEventsForThePost) {
  auto marker = [](const char* text) {
    CFeature f;
    MakeMarkerFeature(text, f);
    return f;
  };
  auto sync = [](int32_t b) {
    CFeature f;
    return ctool::Make(9, 0, b, 0, f);
  };
  CFeature nothing;
  struct Case {
    CFeature f;
    bool custom, extended, event;
    const char* what;
  };
  const Case cases[] = {
      {sync(3), false, false, true, "a sync point with a value"},
      {sync(0), false, false, false, "a sync point without one"},
      {sync(0), true, false, true, "a sync point with custom features"},
      {marker("MRK.UTool.Text"), false, true, true, "a utility-tool marker, extended markers"},
      {marker("MRK.UTool.Text"), false, false, false, "a utility-tool marker"},
      {marker("MRK.PI.InterOp TC Lock"), true, true, false, "a tool-change marker"},
      {marker("MRK.PI.Toolpath Start"), true, false, true, "any other marker with custom features"},
      {nothing, true, false, true, "any element with custom features"},
      {nothing, false, false, false, "a plain element"},
  };
  for (const Case& c : cases) {
    PostFormPtr()->formInfo.allowCustomFeats = c.custom;
    PostFormPtr()->formInfo.supportExtendedMarkers = c.extended;
    EXPECT_EQ(IsPostableFeature(c.f), c.event) << c.what;
  }
  // An operation boundary counts only for an operation starting or ending off the part, and
  // only before the first event of an inter-operation move.
  AxisStateRecord s;
  s.feat.feature = marker("MRK.PI.InterOp Op End");
  s.op = OpInstID{1, 1};
  EXPECT_FALSE(IsOpBoundaryEvent(s, false));  // operation 1 ends on the part
  EXPECT_FALSE(IsOpBoundaryEvent(s, true));
}

// An axis move is an event for the post unless it moves a turret axis: the tool-change axes of
// the machine's turret groups (a group without one adds nothing).
TEST_F(PostMarkers, AnAxisMoveOfATurretAxisIsNoEventForThePost) {
  auto root = std::make_shared<MachTree::Node>("Root", "", MachTree::NodeID{});
  auto tg1 = std::make_shared<MachTree::TGNode>("TG1", "", 1, trMatrix{}, 1, true, "TURRET");
  auto tg2 = std::make_shared<MachTree::TGNode>("TG2", "", 2, trMatrix{}, 1, true, "");
  MachTree::AddChild(root, tg1);
  MachTree::AddChild(tg1, tg2);
  CollectTurretAxes(root);
  auto move = [](std::initializer_list<const char*> names) {
    AxisMoveList list;
    for (const char* n : names) {
      AxisMoveEntry e;
      for (size_t i = 0; n[i] && i < 15; ++i) e.name[i] = char16_t(n[i]);
      list.entries.push_back(e);
    }
    CFeature f;
    EXPECT_TRUE(f.set_axis_move_list(39, list));
    return f;
  };
  PostFormPtr()->formInfo.allowCustomFeats = false;
  struct Case {
    CFeature f;
    bool event;
    const char* what;
  };
  const Case cases[] = {
      {move({"X"}), true, "a linear axis"},
      {move({"TURRET"}), false, "the turret axis"},
      {move({"X", "TURRET"}), false, "the turret axis among others"},
      {move({"TURRE"}), true, "a name that only begins like it"},
      {move({}), true, "no axis named"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPostableFeature(c.f), c.event) << c.what;
  EXPECT_TRUE(IsTurretAxisName("TURRET"));
  EXPECT_FALSE(IsTurretAxisName(""));
  ClearTurretAxes();
  EXPECT_TRUE(IsPostableFeature(move({"TURRET"})));
}
