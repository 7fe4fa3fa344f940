#include "pathdata/steppers/stepper_events.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pathdata/elements/axis_records.h"

namespace {

AxisStateRecord gState;
AxisStateRecord gState16;
bool gFlowDone = false;
bool gClearance = false;
bool gIterActive = false;
bool gIterAtEnd = false;

void SetMarker(AxisStateRecord& s, const char* text) {
  s.feat.feature.set_type(kFeatMarker);
  std::memset(s.feat.feature.u.custom_feat.name, 0, kMarkerNameSize);
  std::strncpy(s.feat.feature.u.custom_feat.name, text, kMarkerNameSize - 1);
}

void SetCTool(AxisStateRecord& s, int32_t code, int32_t event = 0) {
  s.feat.feature.set_type(kFeatCTool);
  s.feat.feature.u.ctool.code = code;
  std::memcpy(s.feat.feature.u.raw + (42 - 8), &event, 4);  // event number at byte 42
}

class StepperEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gState = AxisStateRecord{};
    gState16 = AxisStateRecord{};
    gFlowDone = gClearance = gIterActive = gIterAtEnd = false;
    StepperPostServices s;
    s.currentState = [] { return static_cast<const AxisStateRecord*>(&gState); };
    s.stepState = [](int32_t id) { return id == 16 ? &gState16 : static_cast<const AxisStateRecord*>(nullptr); };
    s.currentFlowDone = [] { return gFlowDone; };
    s.partClearanceApplies = [](const AxisStateRecord&) { return gClearance; };
    s.postTPIterActive = [] { return gIterActive; };
    s.postTPIterAtEnd = [] { return gIterAtEnd; };
    SetStepperPostServices(s);
  }
  void TearDown() override { SetStepperPostServices({}); }
};

TEST_F(StepperEventsTest, TablesHaveTheirEntriesInOrder) {
  ASSERT_EQ(StepperPosts::EventTable.size(), 46u);
  ASSERT_EQ(StepperPosts::TargetTable.size(), 18u);
  EXPECT_EQ(StepperPosts::EventTable.front().name, "AXISSYNCON");
  EXPECT_EQ(StepperPosts::EventTable[23].name, "ONPARTPARKEVENT");
  EXPECT_EQ(StepperPosts::EventTable.back().name, "FINALHOLEEND");
  EXPECT_EQ(StepperPosts::TargetTable[4].name, "TOOLIDCHANGE");
  EXPECT_EQ(StepperPosts::TargetTable[17].name, "PROGRAMEND");
}

TEST_F(StepperEventsTest, MarkerEventsMatchWhateverTheCaseOfTheName) {
  SetMarker(gState, "MRK.PI.Toolpath Start");
  for (const char* name : {"ToolpathStart", "toolpathstart", "TOOLPATHSTART", "tOOlpathStart"})
    EXPECT_TRUE(IsStepperEvent(name)) << name;
  EXPECT_FALSE(IsStepperEvent("ToolpathEnd"));
  EXPECT_FALSE(IsStepperEvent("OpStart"));
}

TEST_F(StepperEventsTest, UnknownNamesAreMarkerTextsComparedExactly) {
  SetMarker(gState, "MRK.PI.EndMillDrillHole");
  EXPECT_TRUE(IsStepperEvent("MRK.PI.EndMillDrillHole"));
  EXPECT_FALSE(IsStepperEvent("mrk.pi.endmilldrillhole"));
  EXPECT_FALSE(IsStepperEvent("MRK.PI.EndMillDrill"));
  EXPECT_TRUE(IsStepperEvent("HoleEnd"));
  SetCTool(gState, 4);
  EXPECT_FALSE(IsStepperEvent("MRK.PI.EndMillDrillHole"));  // not a marker
}

TEST_F(StepperEventsTest, ControlElementEvents) {
  struct Case {
    int32_t code, event, featureKind;
    const char* name;
    bool expected;
  };
  const Case cases[] = {
      {53, 0, 0, "PartSpindleState", true},      {53, 0, 0, "ToolSpindleState", false},
      {4, 0, 0, "ToolSpindleState", true},       {53, 0, 3, "PartSpindleApproach", true},
      {53, 0, 1, "PartSpindleApproach", false},  {53, 0, 1, "PartSpindleRetract", true},
      {8, 0, 0, "OnPartParkEvent", true},        {8, 4, 0, "ToolIDChange", true},
      {8, 4, 0, "ToolPosChange", false},         {8, 13, 0, "AfterWPJump", true},
      {8, 15, 0, "TurningMillingSpindleTransition", true},
      {8, 16, 0, "ForcedOffPart", true},         {8, 14, 0, "FlowEnd", true},
      {8, 14, 0, "ProgramEnd", false},           {8, 17, 0, "ProgramEnd", true},
      {9, 4, 0, "ToolIDChange", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gState = AxisStateRecord{};
    SetCTool(gState, c.code, c.event);
    gState.position.FeatState = c.featureKind;
    EXPECT_EQ(IsStepperEvent(c.name), c.expected);
  }
}

TEST_F(StepperEventsTest, FlowEndAndProgramEndHoldForAnyElementOnceTheFlowIsDone) {
  SetMarker(gState, "MRK.PI.Repeat Start");
  EXPECT_FALSE(IsStepperEvent("FlowEnd"));
  gFlowDone = true;
  EXPECT_TRUE(IsStepperEvent("FlowEnd"));
  EXPECT_TRUE(IsStepperEvent("ProgramEnd"));
  EXPECT_TRUE(IsStepperEvent("RepeatStart"));
}

TEST_F(StepperEventsTest, FlowStartReadsTheFlowSummary) {
  const struct { int16_t cur, next; bool expected; } cases[] = {
      {0, 1, true}, {-1, 5, true}, {1, 2, false}, {0, 0, false}};
  for (const auto& c : cases) {
    gState.position.CurOp.op = c.cur;
    gState.position.NextOp.op = c.next;
    EXPECT_EQ(IsStepperEvent("FlowStart"), c.expected) << c.cur << " " << c.next;
  }
}

TEST_F(StepperEventsTest, AxisSyncByMode) {
  AxisSynchRec rec;
  rec.kind = 3;
  ASSERT_TRUE(gState.feat.feature.set_axis_synch(rec));
  EXPECT_TRUE(IsStepperEvent("AxisSyncOff"));
  EXPECT_FALSE(IsStepperEvent("AxisSyncOn"));
  rec.kind = 1;
  std::strcpy(rec.name2, "Z2");
  ASSERT_TRUE(gState.feat.feature.set_axis_synch(rec));
  EXPECT_TRUE(IsStepperEvent("AxisSyncOn"));
  EXPECT_FALSE(IsStepperEvent("AxisSyncOff"));
  SetMarker(gState, "x");
  EXPECT_FALSE(IsStepperEvent("AxisSyncOn"));
  EXPECT_FALSE(IsStepperEvent("AxisSyncOff"));
}

TEST_F(StepperEventsTest, ClearanceAndToolpathEndUseThePostServices) {
  SetMarker(gState, "MRK.PI.InterOp Approach Start");
  EXPECT_TRUE(IsStepperEvent("ApproachStart"));
  EXPECT_FALSE(IsStepperEvent("ApproachPartClearance"));
  gClearance = true;
  EXPECT_TRUE(IsStepperEvent("ApproachPartClearance"));
  EXPECT_FALSE(IsStepperEvent("RetractPartClearance"));

  SetMarker(gState, "MRK.PI.Toolpath End");
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
  gIterActive = true;  // the post's own iteration decides
  EXPECT_FALSE(IsStepperEvent("ToolpathEnd"));
  gIterAtEnd = true;
  SetMarker(gState, "other");
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
}

TEST_F(StepperEventsTest, FinalHoleEndComparesTheLastHoleWithAnEmptyToolpath) {
  // The operation has no stored toolpath: the count is 0, so only "no hole" (-1) is the last.
  gState.op.op = 1;
  SetMarker(gState, "MRK.PI.EndMillDrillHole");
  gState16.feat.feature.set_type(kFeatMarker);
  EXPECT_TRUE(IsStepperEvent("FINALHOLEEND"));
  gState16.feat.feature.set_type(kFeatLine);
  int32_t index = 0;
  std::memcpy(gState16.feat.feature.u.raw + (96 - 8), &index, 4);
  EXPECT_FALSE(IsStepperEvent("FinalHoleEnd"));
  SetMarker(gState, "MRK.PI.StartMillDrillHole");
  gState16.feat.feature.set_type(kFeatMarker);
  EXPECT_FALSE(IsStepperEvent("FinalHoleEnd"));
}

TEST_F(StepperEventsTest, TargetTableIsMatchedWithoutUpperCasing) {
  gState.targetEvent = ToolIDChange;
  EXPECT_TRUE(GoingToInterOpEvent("TOOLIDCHANGE"));
  EXPECT_FALSE(GoingToInterOpEvent("ToolIDChange"));
  EXPECT_FALSE(GoingToInterOpEvent("TGCHANGE"));
  EXPECT_FALSE(GoingToInterOpEvent("NOSUCHEVENT"));
  gState = AxisStateRecord{};  // a fresh state heads for nothing
  for (const auto& e : StepperPosts::TargetTable) EXPECT_FALSE(GoingToInterOpEvent(e.name)) << e.name;
}

TEST_F(StepperEventsTest, TheSameNameMeansAtTheEventOrHeadingForIt) {
  SetCTool(gState, 8, OnPartParkEvent);
  EXPECT_TRUE(IsStepperEvent("OnPartParkEvent"));
  EXPECT_FALSE(GoingToInterOpEvent("ONPARTPARKEVENT"));
  gState = AxisStateRecord{};
  gState.targetEvent = OnPartParkEvent;
  EXPECT_FALSE(IsStepperEvent("OnPartParkEvent"));
  EXPECT_TRUE(GoingToInterOpEvent("ONPARTPARKEVENT"));
}

TEST_F(StepperEventsTest, NoCurrentStateAnswersFalse) {
  SetStepperPostServices({});
  EXPECT_FALSE(IsStepperEvent("FlowStart"));
  EXPECT_FALSE(GoingToInterOpEvent("TGCHANGE"));
}

}  // namespace
