/*
 * Asks the step-event queries, by name, about one mutable record that the fake post services
 * return as the current state. A test writes a marker, a control element or a summary field into
 * that record and expects the name to hold or not. IsStepperEvent and AtStepEvent answer for the
 * element the state stands on, GoingToInterOpEvent for the event number in targetEvent. The
 * service functions read file globals at call time, so a change made after SetUp counts at the
 * next query, and SetUp has to reset those globals for each test.
 */
#include "pathdata/steppers/stepper_events.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "pathdata/elements/axis_records.h"

namespace {

AxisStateRecord gState;
// Handed out for state id 16 alone; other ids get a null state. The last-hole test uses it to say
// which hole was reached.
AxisStateRecord gState16;
bool gFlowDone = false;
bool gClearance = false;
bool gIterActive = false;
bool gIterAtEnd = false;

// The name is zeroed before the copy, and at most kMarkerNameSize - 1 characters are written, so
// it stays terminated and a short text keeps no tail of a longer one set before.
void SetMarker(AxisStateRecord& s, const char* text) {
  s.feat.feature.set_type(kFeatMarker);
  std::memset(s.feat.feature.u.custom_feat.name, 0, kMarkerNameSize);
  std::strncpy(s.feat.feature.u.custom_feat.name, text, kMarkerNameSize - 1);
}

// The default event 0 is not "no event": together with code 8 it is OnPartParkEvent. With other
// codes, such as 53 or 4, the tests leave it at 0.
void SetCTool(AxisStateRecord& s, int32_t code, int32_t event = 0) {
  s.feat.feature.set_type(kFeatCTool);
  s.feat.feature.u.ctool.code = code;
  // The offset counts from the start of the element and the raw bytes begin at 8, so this writes
  // at raw + 34. That is no multiple of 4, hence memcpy and not a store through an int32_t
  // pointer.
  std::memcpy(s.feat.feature.u.raw + (42 - 8), &event, 4);  // event number at byte 42
}

class StepperEventsTest : public ::testing::Test {
 protected:
  // Must be repeatable: one test calls it again inside its loops to get back to an empty element
  // with all four flags off.
  void SetUp() override {
    gState = AxisStateRecord{};
    gState16 = AxisStateRecord{};
    gFlowDone = gClearance = gIterActive = gIterAtEnd = false;
    StepperPostServices s;
    s.currentState = [] { return static_cast<const AxisStateRecord*>(&gState); };
    // The cast gives both branches one type, so the lambda returns a pointer to a const record as
    // currentState does.
    s.stepState = [](int32_t id) { return id == 16 ? &gState16 : static_cast<const AxisStateRecord*>(nullptr); };
    s.currentFlowDone = [] { return gFlowDone; };
    s.partClearanceApplies = [](const AxisStateRecord&) { return gClearance; };
    s.postTPIterActive = [] { return gIterActive; };
    s.postTPIterAtEnd = [] { return gIterAtEnd; };
    SetStepperPostServices(s);
  }
  // Empties the services, so that no later test is answered from this fixture's globals.
  void TearDown() override { SetStepperPostServices({}); }
};

// The sizes are asserted first because the fixed indexes below would run past a shorter table. The
// target table is in event-number order where it is checked: entry 4 is TOOLIDCHANGE and entry 17
// PROGRAMEND, the numbers that control elements of code 8 carry.
TEST_F(StepperEventsTest, TablesHaveTheirEntriesInOrder) {
  ASSERT_EQ(StepperPosts::EventTable.size(), 46u);
  ASSERT_EQ(StepperPosts::TargetTable.size(), 18u);
  EXPECT_EQ(StepperPosts::EventTable.front().name, "AXISSYNCON");
  EXPECT_EQ(StepperPosts::EventTable[23].name, "ONPARTPARKEVENT");
  EXPECT_EQ(StepperPosts::EventTable.back().name, "FINALHOLEEND");
  EXPECT_EQ(StepperPosts::TargetTable[4].name, "TOOLIDCHANGE");
  EXPECT_EQ(StepperPosts::TargetTable[17].name, "PROGRAMEND");
}

// The event name is not the marker text: "ToolpathStart" in any letter case leads to the marker
// "MRK.PI.Toolpath Start", which has a prefix and a space.
TEST_F(StepperEventsTest, MarkerEventsMatchWhateverTheCaseOfTheName) {
  SetMarker(gState, "MRK.PI.Toolpath Start");
  for (const char* name : {"ToolpathStart", "toolpathstart", "TOOLPATHSTART", "tOOlpathStart"})
    EXPECT_TRUE(IsStepperEvent(name)) << name;
  EXPECT_FALSE(IsStepperEvent("ToolpathEnd"));
  EXPECT_FALSE(IsStepperEvent("OpStart"));
}

// A name that is no table event is taken as the marker text itself, so case and length count. The
// table event HoleEnd reaches the same marker by its own name.
TEST_F(StepperEventsTest, UnknownNamesAreMarkerTextsComparedExactly) {
  SetMarker(gState, "MRK.PI.EndMillDrillHole");
  EXPECT_TRUE(IsStepperEvent("MRK.PI.EndMillDrillHole"));
  EXPECT_FALSE(IsStepperEvent("mrk.pi.endmilldrillhole"));
  EXPECT_FALSE(IsStepperEvent("MRK.PI.EndMillDrill"));
  EXPECT_TRUE(IsStepperEvent("HoleEnd"));
  SetCTool(gState, 4);
  EXPECT_FALSE(IsStepperEvent("MRK.PI.EndMillDrillHole"));  // not a marker
}

// The event number counts only with code 8: number 4 is ToolIDChange there, but not with code 9.
// Code 53 is read with the phase in FeatState instead, where 3 is the approach and 1 the retract.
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

// There are two ways to FlowEnd and ProgramEnd: a code 8 element with their number, or the service
// saying that the flow is done. The second does not displace the element's own event, so
// RepeatStart still holds on the same state.
TEST_F(StepperEventsTest, FlowEndAndProgramEndHoldForAnyElementOnceTheFlowIsDone) {
  SetMarker(gState, "MRK.PI.Repeat Start");
  EXPECT_FALSE(IsStepperEvent("FlowEnd"));
  gFlowDone = true;
  EXPECT_TRUE(IsStepperEvent("FlowEnd"));
  EXPECT_TRUE(IsStepperEvent("ProgramEnd"));
  EXPECT_TRUE(IsStepperEvent("RepeatStart"));
}

// FlowStart needs no element at all. It holds when the current operation is not positive and the
// next one is: 0 then 1 and -1 then 5 hold, while 1 then 2 is a change within the flow and 0 then
// 0 leads nowhere.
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
  // Off is not the negation of On: an element that is no axis synchronisation is neither.
  SetMarker(gState, "x");
  EXPECT_FALSE(IsStepperEvent("AxisSyncOn"));
  EXPECT_FALSE(IsStepperEvent("AxisSyncOff"));
}

// Part clearance takes both the matching marker and the service's yes. The approach marker
// therefore never gives RetractPartClearance, which goes with the "Op End" marker.
TEST_F(StepperEventsTest, ClearanceAndToolpathEndUseThePostServices) {
  SetMarker(gState, "MRK.PI.InterOp Approach Start");
  EXPECT_TRUE(IsStepperEvent("ApproachStart"));
  EXPECT_FALSE(IsStepperEvent("ApproachPartClearance"));
  gClearance = true;
  EXPECT_TRUE(IsStepperEvent("ApproachPartClearance"));
  EXPECT_FALSE(IsStepperEvent("RetractPartClearance"));

  SetMarker(gState, "MRK.PI.Toolpath End");
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
  // While the iteration is active the marker is not consulted: the end marker gives false until
  // the iteration is at its end, and then even the marker "other" gives true.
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
  // State 16 now carries hole index 0 at byte 96. The last index for a count of 0 is -1, so 0 is
  // not the last hole and the event fails.
  std::memcpy(gState16.feat.feature.u.raw + (96 - 8), &index, 4);
  EXPECT_FALSE(IsStepperEvent("FinalHoleEnd"));
  // State 16 goes back to "no hole", which would match -1 again, so here it is the start marker
  // alone that makes the event fail.
  SetMarker(gState, "MRK.PI.StartMillDrillHole");
  gState16.feat.feature.set_type(kFeatMarker);
  EXPECT_FALSE(IsStepperEvent("FinalHoleEnd"));
}

// Names are looked up exactly as given in an upper-case table. No postError service is installed
// in this test, so an unknown name simply answers false.
TEST_F(StepperEventsTest, TargetTableIsMatchedWithoutUpperCasing) {
  gState.targetEvent = ToolIDChange;
  EXPECT_TRUE(GoingToInterOpEvent("TOOLIDCHANGE"));
  EXPECT_FALSE(GoingToInterOpEvent("ToolIDChange"));
  EXPECT_FALSE(GoingToInterOpEvent("TGCHANGE"));
  EXPECT_FALSE(GoingToInterOpEvent("NOSUCHEVENT"));
  gState = AxisStateRecord{};  // a fresh state heads for nothing
  for (const auto& e : StepperPosts::TargetTable) EXPECT_FALSE(GoingToInterOpEvent(e.name)) << e.name;
}

// IsStepperEvent reads the element and GoingToInterOpEvent reads targetEvent, and neither looks at
// the other's source. As event 0 is a real event, a fresh record has to hold some other number in
// targetEvent.
TEST_F(StepperEventsTest, TheSameNameMeansAtTheEventOrHeadingForIt) {
  SetCTool(gState, 8, OnPartParkEvent);
  EXPECT_TRUE(IsStepperEvent("OnPartParkEvent"));
  EXPECT_FALSE(GoingToInterOpEvent("ONPARTPARKEVENT"));
  gState = AxisStateRecord{};
  gState.targetEvent = OnPartParkEvent;
  EXPECT_FALSE(IsStepperEvent("OnPartParkEvent"));
  EXPECT_TRUE(GoingToInterOpEvent("ONPARTPARKEVENT"));
}

std::string Lower(std::string s) {
  // The cast is required: std::tolower is undefined for a negative char value other than EOF.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every step event, written as a post writes it, with a state it holds on.
struct StepEventCase {
  const char* name;
  // May set file globals as well as the record, as the two clearance cases do with gClearance, so
  // SetUp has to run before the next case.
  std::function<void(AxisStateRecord&)> put;
};
// The builders return lambdas that keep the marker text as a pointer, which is fine for the string
// literals passed here but not for a temporary string.
std::vector<StepEventCase> StepEventCases() {
  auto marker = [](const char* text) { return [text](AxisStateRecord& s) { SetMarker(s, text); }; };
  auto ctool = [](int32_t code, int32_t event = 0) { return [=](AxisStateRecord& s) { SetCTool(s, code, event); }; };
  auto sync = [](int32_t kind) {
    return [kind](AxisStateRecord& s) {
      AxisSynchRec rec;
      rec.kind = kind;
      std::strcpy(rec.name2, "Z2");
      s.feat.feature.set_axis_synch(rec);
    };
  };
  std::vector<StepEventCase> c = {
      {"AxisSyncOn", sync(1)},
      {"AxisSyncOff", sync(3)},
      {"FlowStart", [](AxisStateRecord& s) { s.position.NextOp.op = 2; }},
      {"OpChange", marker("MRK.PI.InterOp Op Switch")},
      {"ApproachStart", marker("MRK.PI.InterOp Approach Start")},
      {"ApproachPartClearance", [](AxisStateRecord& s) { SetMarker(s, "MRK.PI.InterOp Approach Start"); gClearance = true; }},
      {"RetractPartClearance", [](AxisStateRecord& s) { SetMarker(s, "MRK.PI.InterOp Op End"); gClearance = true; }},
      {"RetractEnd", marker("MRK.PI.InterOp Retract End")},
      {"ToolChange", marker("MRK.PI.InterOp TC ID Change")},
      {"ToolpathStart", marker("MRK.PI.Toolpath Start")},
      {"ToolpathEnd", marker("MRK.PI.Toolpath End")},
      {"OpStart", marker("MRK.PI.InterOp Op Start")},
      {"OpEnd", marker("MRK.PI.InterOp Op End")},
      {"CannedPathEnd", marker("MRK.PI.EndCannedPath")},
      {"PartSpindleState", ctool(53)},
      {"ToolSpindleState", ctool(4)},
      {"AxisSetChange", marker("MRK.PI.InterOp AxisSet Change")},
      {"PolarInterpOn", marker("MRK.PI.PolarInterpOn")},
      {"PolarInterpOff", marker("MRK.PI.PolarInterpOff")},
      {"CylindricalInterpOn", marker("MRK.PI.CylInterpOn")},
      {"CylindricalInterpOff", marker("MRK.PI.CylInterpOff")},
      {"PartSpindleApproach", [](AxisStateRecord& s) { SetCTool(s, 53); s.position.FeatState = 3; }},
      {"PartSpindleRetract", [](AxisStateRecord& s) { SetCTool(s, 53); s.position.FeatState = 1; }},
      {"HoleStart", marker("MRK.PI.StartMillDrillHole")},
      {"HoleEnd", marker("MRK.PI.EndMillDrillHole")},
      {"RepeatStart", marker("MRK.PI.Repeat Start")},
      {"RepeatEnd", marker("MRK.PI.Repeat End")},
      // No stored toolpath and no hole in state 16: the hole end is the last one.
      {"FinalHoleEnd", [](AxisStateRecord& s) { SetMarker(s, "MRK.PI.EndMillDrillHole"); s.op.op = 1; }},
  };
  // The order is the event number: the position in this array goes into the element, so
  // "ToolIDChange" at 4 gives code 8 with event 4. Inserting a name in the middle would shift
  // every later one.
  const char* park[] = {"OnPartParkEvent", "OffPartParkEvent", "TGChange", "ToolPosChange", "ToolIDChange",
                        "ToolOffsetChange", "ToolSubPosChange", "ProgStop", "NonToolUtilOp", "Diff1stAngle",
                        "Diff2ndAngle", "DiffRotSide", "BeforeWPJump", "AfterWPJump", "FlowEnd",
                        "TurningMillingSpindleTransition", "ForcedOffPart", "ProgramEnd"};
  for (int32_t e = 0; e < 18; ++e) c.push_back({park[e], ctool(8, e)});
  return c;
}

TEST_F(StepperEventsTest, EveryStepEventInThreeLetterCasesHoldsOnItsOwnStateOnly) {
  const auto cases = StepEventCases();
  // The 28 cases listed singly and the 18 code 8 events make the table's 46 entries, so a new
  // table entry fails here until it gets a case.
  ASSERT_EQ(cases.size(), StepperPosts::EventTable.size());
  for (const auto& c : cases) {
    const std::string name = c.name;
    std::string mixed = Lower(name);
    mixed[0] = char(std::toupper(static_cast<unsigned char>(mixed[0])));
    for (const std::string& n : {name, Lower(name), Upper(name), mixed}) {
      // Starts each spelling from an empty element, so that the false answer before put and the
      // true one after it show that put alone makes the event hold.
      SetUp();
      EXPECT_FALSE(AtStepEvent(n)) << n << " on an empty element";
      c.put(gState);
      EXPECT_TRUE(AtStepEvent(n)) << n;
      EXPECT_EQ(IsStepperEvent(n), AtStepEvent(n)) << n;
    }
  }
}

// The spindle state holds in every phase tried, while approach and retract pick out 3 and 1. Phase
// 3 on a code 4 element is no approach, so the code is needed too.
TEST_F(StepperEventsTest, PartSpindleEventsByPhase) {
  SetCTool(gState, 53);
  const struct { int32_t phase; bool state, approach, retract; } cases[] = {
      {0, true, false, false}, {1, true, false, true}, {2, true, false, false}, {3, true, true, false}, {7, true, false, false}};
  for (const auto& c : cases) {
    gState.position.FeatState = c.phase;
    EXPECT_EQ(AtStepEvent("PartSpindleState"), c.state) << c.phase;
    EXPECT_EQ(AtStepEvent("PartSpindleApproach"), c.approach) << c.phase;
    EXPECT_EQ(AtStepEvent("PartSpindleRetract"), c.retract) << c.phase;
  }
  SetCTool(gState, 4);
  gState.position.FeatState = 3;
  EXPECT_FALSE(AtStepEvent("PartSpindleApproach"));
}

TEST_F(StepperEventsTest, MarkerTextsAreComparedAsGivenAndInFull) {
  const struct { const char* marker; const char* name; bool expected; } cases[] = {
      {"MRK.PI.Repeat End", "MRK.PI.Repeat End", true},
      {"MRK.PI.Repeat End", "mrk.pi.repeat end", false},
      {"MRK.PI.Repeat End", "RepeatEnd", true},
      {"MRK.PI.Repeat Start", "MRK.PI.Repeat End", false},
      {"", "", true},
      {"x", "", false},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    SetMarker(gState, c.marker);
    EXPECT_EQ(AtStepEvent(c.name), c.expected) << '"' << c.marker << "\" / \"" << c.name << '"';
    // RepeatEnd is left out because its marker text differs from its name: the table lookup finds
    // it, a direct comparison of the two texts does not.
    if (std::string(c.name) != "RepeatEnd") EXPECT_EQ(MarkerEventMatches(c.name, gState), c.expected);
  }
  SetCTool(gState, 4);
  EXPECT_FALSE(AtStepEvent(""));  // an empty name is no event: only an empty marker text holds
  EXPECT_FALSE(MarkerEventMatches("", gState));
}

// A type of its own, so that the handlers below catch only what the fake postError throws.
struct PostErrorSeen : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST_F(StepperEventsTest, TargetNamesInThreeLetterCasesAndTheUnknownNameError) {
  // Starts from the installed services, which keeps the state functions of SetUp and adds only the
  // error.
  StepperPostServices s = GetStepperPostServices();
  s.postError = [](const std::string& m) { throw PostErrorSeen(m); };
  SetStepperPostServices(s);
  for (int32_t e = 0; e < 18; ++e) {
    const std::string name = StepperPosts::AutoParkEventName(e);
    gState.targetEvent = e;
    EXPECT_TRUE(GoingToInterOpEvent(Upper(name))) << name;
    // The neighbouring event, with 17 wrapping round to 0, shows that the name is tied to its own
    // number.
    gState.targetEvent = (e + 1) % 18;
    EXPECT_FALSE(GoingToInterOpEvent(Upper(name))) << name;
    for (const std::string& n : {name, Lower(name)}) {
      try {
        GoingToInterOpEvent(n);
        // Reached only if the call returned, which means that the error service was not called.
        ADD_FAILURE() << n << " raised no post error";
      } catch (const PostErrorSeen& err) {
        EXPECT_EQ(std::string(err.what()), "Event " + n + " not found in GoingToInterOpEvent");
      }
    }
  }
  // A step event only is no target; a record that heads for nothing answers false everywhere.
  try {
    GoingToInterOpEvent("RETRACTEND");
    ADD_FAILURE() << "RETRACTEND raised no post error";
  } catch (const PostErrorSeen& err) {
    EXPECT_STREQ(err.what(), "Event RETRACTEND not found in GoingToInterOpEvent");
  }
  gState.targetEvent = NoAutoParkEvent;
  for (const auto& e : StepperPosts::TargetTable) EXPECT_FALSE(GoingToInterOpEvent(e.name)) << e.name;
}

// With no service functions set at all, both queries answer false instead of calling an empty
// function.
TEST_F(StepperEventsTest, NoCurrentStateAnswersFalse) {
  SetStepperPostServices({});
  EXPECT_FALSE(IsStepperEvent("FlowStart"));
  EXPECT_FALSE(GoingToInterOpEvent("TGCHANGE"));
}

}  // namespace
