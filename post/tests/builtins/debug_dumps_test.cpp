/*
 * Runs the debug dump command with a dump's name and checks the text it leaves, plus the separate
 * command that lists the post variables. Tests first fill the shared state a dump reads, such as
 * step states, repeat counters, output axes or the machine definition, then call Dump. Some dumps
 * leave their text in the open line, which Dump returns; others end their own lines, which are
 * read through Lines() while Dump returns an empty string. The fixture clears that shared state
 * again after each test.
 */
#include "post/builtins/debug_dumps.h"

#include <boost/lexical_cast.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/flow/repeat_data.h"
#include "post/flow/repeat_state.h"
#include "post/output/output_mode.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_callbacks.h"
#include "post/tests/builtins/builtin_program.h"
#include "services/log.h"

using namespace builtin_test;

namespace {

// Global because the callback is a plain function and has no fixture to write to.
std::vector<std::string> g_dumpNames;
int32_t TakeDumpName(void* data) {
  // The callback data is the dump's name as a zero-terminated string; it is copied here, so the
  // list does not depend on the caller's buffer.
  g_dumpNames.push_back(static_cast<const char*>(data));
  return 0;
}
std::vector<std::string> g_logged;
// Installed as the log sink; it keeps the line and ignores the flag.
void CaptureLog(bool, const std::string& line) { g_logged.push_back(line); }

class DebugDump : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    // Saved after the base set-up and before the first change, so TearDown restores exactly what
    // the base had prepared.
    savedRun_ = PostRun();  // the run values the next test expects
    // Finished lines carry this ending, which is why the expected lines below end in a newline.
    PostRun().endOfBlock = "\n";
    ClearStepStates();
    SetPostFlowHooks(PostFlowHooks{});
    ClearPostVariables();
    ClearPostCallBacks();
    g_dumpNames.clear();
    g_logged.clear();
  }
  // Undoes whatever a test may have left in shared state. The log sink and the tree root matter
  // most, as later code would otherwise still log into this file's list or see the test's tree.
  void TearDown() override {
    ClearStepStates();
    ClearPostVariables();
    ClearPostCallBacks();
    ClearRepeats();
    GetRepeatState() = RepeatStateRecord{};
    PostOutputMode().outputs.clear();
    PostKinematicTree().SetRoot(nullptr);
    KvSetLogSink(nullptr);
    PostRun() = savedRun_;
    BuiltinProgram::TearDown();
  }
  // Command 611 with the name; the text it left in the line.
  std::string Dump(const std::string& name) {
    // Literal 1 is the first entry of the literal list, here the name. No line end follows, and
    // taking the open line empties it, so several dumps in one test do not run together.
    Load({Cmd(611), Lit(1)}, {name});
    EXPECT_EQ(RunError(), "");
    return TakeLine();
  }
  // Callers use state 17 for the current step, 16 for the one before and 18 for the next. Leaving
  // out the values gives a step without axis values.
  static void SetMove(int32_t state, const CFeature& f, const MachTree::NamedAxisVals& values = {}) {
    AxisStateRecord r;
    r.feat.feature = f;
    r.axisValues = values;
    SetStepState(state, r);
  }
  // Feature type 4 is a control record, and its code decides which name the dumps print.
  static CFeature CTool(int32_t code) {
    CFeature f;
    f.set_type(4);
    f.u.ctool.code = code;
    return f;
  }
  static CFeature Marker(const char* name) {
    CFeature f;
    MakeMarkerFeature(name, f);
    return f;
  }
  PostRunValues savedRun_;
};

TEST_F(DebugDump, PostItrDumpNamesTheCurrentStep) {
  AxisStateRecord r;
  r.feat.feature.set_type(1);
  r.feat.feature.set_end({1, 2, 3});
  r.position.FeatIndex = 4;
  r.position.FeatState = 0;
  r.partSpindleSpeed = 100;
  r.toolSpindleSpeed = 2000;
  r.feedRate = 50;
  SetStepState(17, r);
  // Each part of the text comes from the record: type 1 gives eLine, FeatIndex 4 gives #4 and
  // FeatState 0 gives eOpPathFeat.
  EXPECT_EQ(Dump("PostItrDump"),
            "eLine #4 eOpPathFeat X:1.000000 Y:2.000000 Z:3.000000 wps: 100.000000 tgs: 2000.000000 feed: 50.000000");
  EXPECT_EQ(LastDumpName(), "PostItrDump");
  r.feat.feature = CTool(53);
  r.position.FeatState = 13;
  SetStepState(17, r);
  // A control record adds the name of its code in front, and FeatState 13 has no name and prints
  // Unknown. Only the start is compared.
  EXPECT_EQ(Dump("PostItrDump").rfind("LatheRPMCT CTool #4 Unknown X:", 0), 0u);
  EXPECT_TRUE(Lines().empty());  // no line end
}

// Dump names are case sensitive, so the lower-case spelling is not recognized and is passed on
// like any other name. It still becomes the last dump name, and no text is written.
TEST_F(DebugDump, NamesThatAreNoDumpGoToTheCallbacksOfEventTwo) {
  AddPostCallBack(2, &TakeDumpName);
  EXPECT_EQ(Dump("postitrdump"), "");
  EXPECT_EQ(Dump("MyDump"), "");
  EXPECT_EQ(g_dumpNames, (std::vector<std::string>{"postitrdump", "MyDump"}));
  EXPECT_EQ(LastDumpName(), "MyDump");
}

TEST_F(DebugDump, ValueVectorsAreListedWithTheirExactValues) {
  SetMove(17, CFeature{});
  EXPECT_EQ(Dump("ValVecDump"), "");
  SetMove(17, CFeature{}, {{"X", 1.5}, {"B", 0.1}});
  SetMove(16, CFeature{}, {{"Z", -2}});
  EXPECT_EQ(Dump("ValVecDump"),
            "'X' = " + boost::lexical_cast<std::string>(1.5) + ", 'B' = " + boost::lexical_cast<std::string>(0.1));
  EXPECT_EQ(Dump("ValVecDumpSP"), "'Z' = " + boost::lexical_cast<std::string>(-2.0));
}

TEST_F(DebugDump, StepTypeNamesMarkersAndControlCodes) {
  struct Case {
    CFeature current, next;
    std::string want;
  };
  CFeature line;
  line.set_type(1);
  // Markers print their own name, codes 53, 54 and 4 have names, and 11 falls back to Other. The
  // doubled "is is" belongs to the exact text for a step that is neither.
  const Case cases[] = {
      {Marker("DRILL"), line, "This Step is DRILL Next Step is is not a custom feat"},
      {CTool(54), Marker("END"), "This Step is C Tool of type SpindleModeCT Next Step is END"},
      {CTool(53), line, "This Step is C Tool of type LatheRPMCT Next Step is is not a custom feat"},
      {CTool(4), line, "This Step is C Tool of type ToolRPMCT Next Step is is not a custom feat"},
      {CTool(11), line, "This Step is C Tool of type Other Next Step is is not a custom feat"},
      {line, line, "This Step is is not a custom feat Next Step is is not a custom feat"},
  };
  for (const Case& c : cases) {
    SetMove(17, c.current);
    SetMove(18, c.next);
    EXPECT_EQ(Dump("StepType"), c.want);
  }
}

TEST_F(DebugDump, RepeatCountersAndNames) {
  GetRepeatState().rotationIndex = 1;
  GetRepeatState().originIndex = 2;
  GetRepeatState().depthIndex = 3;
  EXPECT_EQ(Dump("RepeatState"), "PE rot: 1 origin: 2 rep: 3");
  // The PI counters are separate from the PE ones set above and read 0 while no iterator exists.
  EXPECT_EQ(Dump("PIState"), "PI rot: 0 origin: 0 rep: 0 feat 0");  // no iterator
  EXPECT_EQ(Dump("CurrentRepeat"), "");
  EnterRepeat("ZLEVEL");
  EXPECT_EQ(Dump("CurrentRepeat"), "ZLEVEL");
  // Inside a repeat the Op dump gives the repeat's name as well.
  EXPECT_EQ(Dump("Op"), "ZLEVEL");
}

// Lets the stepper services see the same state 17 that SetMove fills.
const AxisStateRecord* CurrentStep() { return &GetStepState(17); }

TEST_F(DebugDump, RepeatMarkerNamesTheRepeatEventAndItsKey) {
  // The services are shared by the whole process, so the old set is kept and put back at the end;
  // the copy changes just the one entry.
  const StepperPostServices saved = GetStepperPostServices();
  StepperPostServices services = saved;
  services.currentState = &CurrentStep;
  SetStepperPostServices(services);
  struct Case {
    const char* marker;
    const char* key;
    std::string want;
  };
  // The event comes from the marker's name and the key from its data. Without data the text ends
  // after the space, and a marker that is no repeat event gives nothing even if it carries a key.
  const Case cases[] = {
      {"MRK.PI.Repeat Start", "Korvanex.Repeat.Depth", "Repeat Start Korvanex.Repeat.Depth"},
      {"MRK.PI.Repeat End", "Korvanex.Repeat.Origin", "Repeat End Korvanex.Repeat.Origin"},
      {"MRK.PI.Repeat Start", nullptr, "Repeat Start "},
      {"DRILL", "Korvanex.Repeat.Depth", ""},
  };
  for (const Case& c : cases) {
    CFeature f = Marker(c.marker);
    if (c.key) {
      // The length counts the terminating zero, so the stored key can be read back as a C string.
      ASSERT_TRUE(f.set_marker_data(static_cast<int32_t>(std::strlen(c.key) + 1), c.key));
    }
    SetMove(17, f);
    EXPECT_EQ(Dump("RepeatMarker"), c.want) << c.marker;
  }
  SetStepperPostServices(saved);
}

TEST_F(DebugDump, ModeDumpWritesALinePerOutputAxis) {
  // With no output axes there is neither text nor an empty line.
  EXPECT_EQ(Dump("ModeDump"), "");
  EXPECT_TRUE(Lines().empty());
  for (const char* name : {"X", "B"}) {
    auto o = std::make_shared<CPostAxisOutputInfo>();
    o->name = name;
    o->origin = "PART";
    o->reference = "TOOL";
    o->component = name[0] == 'X' ? 0 : 1;
    PostOutputMode().outputs.push_back(o);
  }
  // The returned text is not looked at, because this dump ends a line for each axis itself.
  Dump("ModeDump");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"X ORIGIN: PART REF: TOOL COMPONENT: 0\n",
                                               "B ORIGIN: PART REF: TOOL COMPONENT: 1\n"}));
}

// The pending G0 is finished as its own line before the headings. Both headings appear even with
// no variables, in capitals unless keepLetterCase is set. Names are listed alphabetically and in
// capitals, numbers with six decimals.
TEST_F(DebugDump, TheVariableListingEndsTheCurrentLineFirst) {
  Add("G0", true);
  Load({Cmd(766)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G0\n", "NUMBERS\n", "FLAGS\n"}));
  // Starts the output afresh, so the second listing is compared without the three lines of the
  // first.
  PostFiles().Cleanup();
  PostFiles().Init(dir_.string(), "T.NC");
  PostFiles().NewMain("T.NC");
  SetPostNumber("b", 2);
  SetPostNumber("a", 1.5);
  SetPostFlag("on", true);
  SetPostFlag("off", false);
  LineEnd().keepLetterCase = true;
  Load({Cmd(766)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Numbers\n", "A = 1.500000\n", "B = 2.000000\n", "Flags\n",
                                               "OFF = false\n", "ON = true\n"}));
}

TEST_F(DebugDump, DebugTreeLogsTheRootAndWritesNoText) {
  // The tree goes to the log, not to the output, so the sink has to be in place before the dump
  // runs.
  KvSetLogSink(&CaptureLog);
  AxisStateRecord r;
  r.op = {3, 1};
  r.position.FeatState = 0;
  SetStepState(17, r);
  PostKinematicTree().SetRoot(std::make_shared<MachTree::DatumNode>("MACHINE", "", MachTree::NodeID{}));
  EXPECT_EQ(Dump("DebugTree"), "");
  EXPECT_TRUE(Lines().empty());
  ASSERT_FALSE(g_logged.empty());
  // Op 3 comes from the step's operation and eOpPathFeat from FeatState 0. Only the beginning is
  // compared, so whatever the log adds after the root's first lines does not matter.
  EXPECT_EQ(g_logged.back().rfind("Op 3, State eOpPathFeat: MACHINE\nType: Datum Node\r\n", 0), 0u) << g_logged.back();
}

// The flow axis set of the working operation's context step (the current step while step loops
// run):
// its name, then the axes of the set that are interpolated, in the set's order, each followed
// by ", ". The lookup takes the set of that name in the current flow only.
TEST_F(DebugDump, FlowAxisSetInfoListsTheInterpolatedAxesOfTheSet) {
  // Restores the machine, the step loop switch and the flow from a destructor, so it also happens
  // when the ASSERT below leaves the test early.
  struct Restore {
    CMachDef machine = the_machine_def;
    ~Restore() {
      SetCurrentMachineDef(machine);
      forceUseStepLoops = false;
      PostRun().currentFlow = 1;
    }
  } restore;
  CMachDef def;
  CFlowAxisSet mill(FlowAxisSetID{MTKString("XYZB"), 1});
  mill.add_axis(MTKString("X"), true);
  // The flag says whether the axis is interpolated: B is in the set but missing from the expected
  // list.
  mill.add_axis(MTKString("B"), false);
  mill.add_axis(MTKString("Y"), true);
  mill.add_axis(MTKString("Z"), true);
  def.add_axis_set(mill);
  // The same name in flow 2, without its B axis.
  CFlowAxisSet other(FlowAxisSetID{MTKString("XYZB"), 2});
  other.add_axis(MTKString("X2"), true);
  def.add_axis_set(other);
  SetCurrentMachineDef(def);
  // Makes state 17 the step the dump takes its axis set name from.
  forceUseStepLoops = true;
  AxisStateRecord r;
  r.axisSetName = "XYZB";
  r.axisValues = {{"X", 1}};  // a step the iterator filled
  SetStepState(17, r);
  PostRun().currentFlow = 1;
  EXPECT_EQ(Dump("FlowAxisSetInfo"), "");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"FLOW AXIS SET: XYZB\n", "PI INTERPOLATION SET AXES: X, Y, Z, \n"}));
  // The step still names XYZB, but the lookup now finds the set of flow 2. Lines accumulate, so
  // two dumps of two lines each make four.
  PostRun().currentFlow = 2;
  Dump("FlowAxisSetInfo");
  ASSERT_EQ(Lines().size(), 4u);
  EXPECT_EQ(Lines().back(), "PI INTERPOLATION SET AXES: X2, \n");
  // A set the machine does not have in the flow: the post error, and no text.
  const size_t before = Lines().size();
  r.axisSetName = "XZ";
  SetStepState(17, r);
  Load({Cmd(611), Lit(1)}, {"FlowAxisSetInfo"});
  EXPECT_EQ(RunError(), "Unable to locate axis set XZ");
  EXPECT_EQ(TakeLine(), "");
  // The failed lookup happens before anything is written, so not even the heading line is added.
  EXPECT_EQ(Lines().size(), before);
}

TEST_F(DebugDump, ReturnStateWritesTheFramesValue) {
  // The value is not set by this test, so only the label and the presence of some text after it
  // are checked.
  const std::string text = Dump("ReturnState");
  EXPECT_EQ(text.rfind("Return State = ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("Return State = ").size());
}

}  // namespace
