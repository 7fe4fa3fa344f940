// The missing-tool reports of the hole wizard: the checker block each step writes for holes the
// test describes, read back line by line (the fixture's wizard texts name their index, "0:52"),
// the requests read back from the action lines' data against the formulas worked here by hand,
// the automatic mode making the tools at once, and the action lines making them when activated.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "services/log.h"
#include "tools/part/tool_requests.h"
#include "ui/dialogs/checker.h"
#include "ui/tests/wizards/hole_fixture.h"
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/hole/tool_requests.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace holetest {
namespace {

// Checks which tools the hole wizard asks for when a step has none. A test describes a hole
// through the setters, calls ReportMissingTool for one step and reads the lines written to the
// wizard checker. Lines with a callback carry a handle of encoded ToolRequest records; Actions()
// decodes them so that their bounds can be compared with numbers worked in the test. Activate()
// runs such a callback on its handle, and the tool table then shows what was made. SetUp replaces
// the page's recheck and refresh hooks with ones that record into gRechecks and gRefreshes.
constexpr double kPi = 3.14159265358979323846;
// The length of a point of the given half angle over a diameter.
double Cone(double halfAngle, double d) { return std::tan((90 - halfAngle) * kPi / 180) * d / 2; }

// Both are written by the hooks that SetUp installs, and SetUp clears them so that no count
// carries over from the test before.
int gRechecks = 0;
std::vector<int32_t> gRefreshes;

// The requests are decoded copies, so they can still be read after the checker has been cleared;
// the line's own handle is not kept here.
struct Action {
  std::string text;
  CheckerLinkProc callback;
  std::vector<ToolRequest> requests;
};

class ReportTest : public HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    InitGraf();
    InitWindows();
    ClearWindowTable();
    // The checker's window template comes from the program's own resources.
    const int16_t current = CurResFile();
    // The program file is made current just while the checker opens, so that its window template
    // is found there; the former file is made current again afterwards.
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    UseResFile(program_);
    ASSERT_TRUE(OpenChecker(kWizardCheckerWindow, false));
    UseResFile(current);
    SetAutoWizOptions({});
    InstallToolRequestReports();
    // Reads the installed hooks, changes one and writes them all back. It must follow
    // InstallToolRequestReports, so that the other hooks keep what that call set. The same pattern
    // is used for the wizard hooks below.
    ToolRequestHooks h = GetToolRequestHooks();
    h.recheckHolePage = [] { ++gRechecks; };
    SetToolRequestHooks(h);
    HoleWizardHooks w = GetHoleWizardHooks();
    w.requestHolePageRefresh = [](int32_t which) { gRefreshes.push_back(which); };
    SetHoleWizardHooks(w);
    gRechecks = 0;
    gRefreshes.clear();
  }
  void TearDown() override {
    SetAutoWizOptions({});
    SetToolRequestHooks({});
    // The guard covers a SetUp that stopped before the checker was opened. The window is closed
    // before the window table is cleared and the resource file goes.
    if (GetWindowOfNumber(kWizardCheckerWindow)) CloseSlotWindow(kWizardCheckerWindow);
    ClearWindowTable();
    QDShutdown();
    if (program_ > 0) CloseResFile(program_);
    HoleTest::TearDown();
  }
  int16_t program_ = -1;

  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const CheckerLine& l : CheckerOf(kWizardCheckerWindow)->Lines()) out.push_back(l.text);
    return out;
  }
  static std::vector<std::string> BoldLines() {
    std::vector<std::string> out;
    // Bit 0 of the style marks a bold line; the other bits are ignored here.
    for (const CheckerLine& l : CheckerOf(kWizardCheckerWindow)->Lines())
      if (l.style & 1) out.push_back(l.text);
    return out;
  }
  static std::vector<Action> Actions() {
    std::vector<Action> out;
    for (const CheckerLine& l : CheckerOf(kWizardCheckerWindow)->Lines()) {
      if (!l.callback) continue;
      Action a{l.text, l.callback, {}};
      // A line may have a callback and no data, which gives an action without requests. Otherwise
      // the size must be a whole number of records: a pilot and its drill share one line and make
      // two. The loop steps record by record and does not read a partial one at the end.
      const size_t size = l.data ? size_t(GetHandleSize(l.data)) : 0;
      EXPECT_EQ(size % kToolRequestBytes, 0u) << l.text;
      for (size_t at = 0; at + kToolRequestBytes <= size; at += kToolRequestBytes) {
        ToolRequest r;
        EXPECT_TRUE(DecodeToolRequest(reinterpret_cast<const uint8_t*>(*l.data) + at, kToolRequestBytes, &r));
        a.requests.push_back(r);
      }
      out.push_back(a);
    }
    return out;
  }
  // The index counts action lines alone, in the order Actions() returns them, so a[1] there is
  // Activate(1) here. The function returns straight after the callback, so the loop does not touch
  // the line list again once the callback has run.
  static void Activate(size_t action) {
    size_t seen = 0;
    for (const CheckerLine& l : CheckerOf(kWizardCheckerWindow)->Lines())
      if (l.callback && seen++ == action) {
        l.callback(l.data);
        return;
      }
    ADD_FAILURE() << "no action line " << action;
  }
  // Loads the preferences, lets the caller change some and saves them all, so that the fields it
  // leaves alone keep their values.
  static void Prefs(void (*edit)(HoleWizardPrefs&)) {
    HoleWizardPrefs p;
    GetHoleWizardPrefs(&p);
    edit(p);
    SaveHoleWizardPrefs(p);
  }
  // A drill hole: diameter d, depth 0.5 to the full diameter (or not), tip 118.
  static void DrillHole(double d, bool full = true, double chamfer = 0) {
    SetHoleKind(kDrillHole);
    SetDiameter(d);
    SetDepth(0.5);
    SetChamferSize(chamfer);
    SetChamferAngle(45);
    SetTipAngle(118);
    SetDepthToFullDiameter(full ? 1 : 0);
  }
};

// The value is compared just when a relation is set; for an Unset bound it has no meaning.
void ExpectBound(const ToolBound& b, int32_t relation, double value, const char* what) {
  EXPECT_EQ(b.relation, relation) << what;
  if (relation != Unset) {
    EXPECT_NEAR(b.value, value, 1e-9) << what;
  }
}
void ExpectUnset(const ToolBound& b, const char* what) { EXPECT_EQ(b.relation, Unset) << what; }

std::string Num(double v) {
  // Six significant digits, the form the report's lines show. For a depth of 0.5 and a 118 degree
  // point over 1.0 the text is "0.80043".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

TEST_F(ReportTest, ADrillUpToTheLargestWithoutPilotIsOneRequest) {
  DrillHole(1.0);
  ReportMissingTool(DrillStep);
  // Half of 118 is 59, so the point is tan(31) x 0.5 = 0.30043 long and c is 0.80043. The line
  // shows c itself, while the request adds one diameter: flute at least 1.80043, and the whole
  // tool twice that, 3.60086.
  const double c = 0.5 + Cone(59, 1.0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:102", "0:75", " ", "0:53 = 0:6", "0:65 = 118",
                                               "0:133 > " + Num(c), "0:52 = 1", "0:158", " "}));
  EXPECT_EQ(BoldLines(), std::vector<std::string>{"0:102"});
  const std::vector<Action> a = Actions();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].callback, &CreateToolFromAction);
  ASSERT_EQ(a[0].requests.size(), 1u);
  const ToolRequest& r = a[0].requests[0];
  EXPECT_EQ(r.type, 6);
  ExpectBound(r.diameter, Equal, 1.0, "diameter");
  ExpectBound(r.tipAngle, Equal, 118, "tip");
  ExpectBound(r.fluteLength, GreaterOrEqual, 1.0 + c, "flute");
  ExpectBound(r.length, GreaterOrEqual, 2 * (1.0 + c), "length");
  ExpectUnset(r.diameterLimit, "limit");
  ExpectUnset(r.shankDiameter, "shank");
  // Marks the request after whose tool the page is checked again.
  EXPECT_EQ(r.refreshAfter, 1);
  // Not in automatic mode: nothing made.
  EXPECT_EQ(GetToolStatus(1), 0);
}

TEST_F(ReportTest, ALargerDrillGetsAPilotNoLargerThanTheLargestDrillBehindOneLine) {
  DrillHole(1.2);
  ReportMissingTool(FinalDrillStep);
  const double c = 0.5 + Cone(59, 1.2);
  // 90 % of 1.2 is 1.08; the largest drill without a pilot, 1.0, bounds it.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:102", "0:75", " ", "0:53 = 0:6", "0:65 = 118",
                                               "0:133 > " + Num(c), " ", "0:131", "0:52 <= 1", "0:132", "0:52 = 1.2",
                                               "0:185", " "}));
  EXPECT_EQ(BoldLines(), (std::vector<std::string>{"0:102", "0:131", "0:132"}));
  const std::vector<Action> a = Actions();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].callback, &CreateToolsFromAction);
  // Both requests travel in the data of one line, the pilot first, so the tools are made and
  // numbered in that order.
  ASSERT_EQ(a[0].requests.size(), 2u);
  ExpectBound(a[0].requests[0].diameter, LessOrEqual, 1.0, "pilot");
  ExpectBound(a[0].requests[1].diameter, Equal, 1.2, "drill");
  // The pilot has to reach as deep as the drill, so its flute too is sized from the drill's 1.2
  // and not from its own diameter.
  for (const ToolRequest& r : a[0].requests) {
    EXPECT_EQ(r.type, 6);
    ExpectBound(r.fluteLength, GreaterOrEqual, 1.2 + c, "flute");
  }
  // One click makes both, the page checked again once, after the drill.
  Activate(0);
  ASSERT_NE(GetMillTool(1), nullptr);
  ASSERT_NE(GetMillTool(2), nullptr);
  // The pilot's request sets just an upper bound, so the test does not expect an exact size; the
  // drill's must be exact.
  EXPECT_LE(2 * GetMillTool(1)->GetRad(false), 1.0 + 1e-9);
  EXPECT_NEAR(2 * GetMillTool(2)->GetRad(false), 1.2, 1e-9);
  EXPECT_EQ(gRechecks, 1);
  // Each tool made asks for its own page refresh, unlike the recheck, which waits for the last.
  EXPECT_EQ(gRefreshes, (std::vector<int32_t>{0, 0}));
}

TEST_F(ReportTest, WithoutTheFullDiameterDepthTheFluteTakesA120DegreePointAndNoTipLine) {
  DrillHole(0.5, false);
  ReportMissingTool(DrillStep);
  // The hole's tip angle of 118 is not used here. Half of 120 is 60, so the point is tan(30) x
  // 0.25 = 0.14434 long, c is 0.64434 and the flute at least 1.14434.
  const double c = 0.5 + Cone(60, 0.5);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:102", "0:75", " ", "0:53 = 0:6", "0:133 > " + Num(c),
                                               "0:52 = 0.5", "0:158", " "}));
  const ToolRequest r = Actions().at(0).requests.at(0);
  ExpectUnset(r.tipAngle, "tip");
  ExpectBound(r.fluteLength, GreaterOrEqual, 0.5 + c, "flute");
}

TEST_F(ReportTest, ASpotDrillBeforeADrillOfItsOwnDiameterIsBoundBelowTheDrill) {
  struct Case {
    double d;
    int32_t relation;
    double value;
  };
  // Spot drill preference 0.25: a larger drill takes it, one of the same size a smaller spot drill.
  for (const Case& c : {Case{0.5, Equal, 0.25}, Case{0.25, Less, 0.25}}) {
    SCOPED_TRACE(c.d);
    // Each round compares the checker's whole text, so the block of the round before has to go
    // first.
    ClearChecker(kWizardCheckerWindow);
    DrillHole(c.d, true, 0.02);
    SetStepWanted(SpotStep, 1);
    SetStepWanted(DrillStep, 1);
    SetStepWanted(ChamferStep, 1);
    ReportMissingTool(SpotStep);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0:98", "0:75", " ", "0:53 = 0:56 , 0:54",
                                                 "0:52 = 0.25 0:125 " + Num(c.d), "0:161", "0:165", "0:162", " "}));
    const std::vector<Action> a = Actions();
    // The spot drill and the centre drill are alternatives, each on an action line of its own, so
    // either can be made without the other.
    ASSERT_EQ(a.size(), 2u);
    const ToolRequest& spot = a[0].requests.at(0);
    const ToolRequest& centre = a[1].requests.at(0);
    EXPECT_EQ(spot.type, 8);
    ExpectBound(spot.diameter, c.relation, c.value, "spot");
    // The hole's diameter is added to 0.05: a 0.5 hole needs a flute of at least 0.55 and a length
    // of 1.1, a 0.25 hole 0.3 and 0.6.
    ExpectBound(spot.fluteLength, GreaterOrEqual, 0.05 + c.d, "flute");
    ExpectBound(spot.length, GreaterOrEqual, 2 * (0.05 + c.d), "length");
    ExpectUnset(spot.shankDiameter, "spot shank");
    EXPECT_EQ(centre.type, 7);
    ExpectBound(centre.diameter, c.relation, c.value, "centre");
    // The centre drill's body must be at least as wide as the hole, a bound the spot drill does
    // not get.
    ExpectBound(centre.shankDiameter, GreaterOrEqual, c.d, "centre shank");
  }
}

TEST_F(ReportTest, TheNotesThatOfferNoTool) {
  struct Case {
    const char* what;
    int16_t step;
    void (*hole)();
    void (*prefs)(HoleWizardPrefs&);
    // Left empty where just the end of the block is checked; those cases have their own comparison
    // in the loop.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a bolt hole's chamfer wider than its counterbore", ChamferStep,
       [] {
         SetHoleKind(kBoltHole);
         SetDiameter(0.3);
         SetDepth(1);
         SetChamferSize(0.1);
         SetChamferAngle(45);
         SetHeadStyle(1);
         SetSecondDiameter(0.4);  // the counterbore: narrower than 0.3 + 0.2 + 0.1
         SetSecondDepth(0.3);
       },
       nullptr, {"0:103", "0:150", "0:151", " "}},
      {"a bolt hole without a counterbore", CounterboreStep,
       [] {
         SetHoleKind(kBoltHole);
         SetDiameter(0.3);
         SetDepth(1);
         SetHeadStyle(2);
         SetSecondDiameter(0);
         SetSecondDepth(0);
       },
       nullptr, {"0:76", "0:152", "0:153", " "}},
      {"a finish mill that must differ from the rough mill", FinishMillStep,
       [] {
         SetHoleKind(kBoreHole);
         SetDiameter(2.0);
         SetDepth(1);
         // Both mill steps name the same tool, which the preference set for this case forbids.
         SetStepTool(RoughMillStep, 4);
         SetStepTool(FinishMillStep, 4);
       },
       [](HoleWizardPrefs& p) { p.finishMillDiffers = 1; }, {}},
      {"a chamfer mill wider than the largest cutter", ChamferMillStep,
       [] {
         SetHoleKind(kBoreHole);
         SetDiameter(1.5);
         SetDepth(1);
         SetChamferSize(0.1);
         SetChamferAngle(45);
       },
       nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearChecker(kWizardCheckerWindow);
    // Set before the report, which depends on it, and switched off again at the end of the round
    // so that the next case is not affected.
    if (c.prefs) Prefs(c.prefs);
    c.hole();
    ReportMissingTool(c.step);
    const std::vector<std::string> lines = Lines();
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines);
    }
    EXPECT_TRUE(Actions().empty());
    if (c.step == FinishMillStep) {
      // Stops the test before the iterator arithmetic below could step in front of the first line.
      ASSERT_GE(lines.size(), 5u);
      EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
                (std::vector<std::string>{"0:97", "0:96", "0:139", " "}));
    }
    if (c.step == ChamferMillStep) {
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), (std::vector<std::string>{" ", "0:166", " "}));
    }
    Prefs([](HoleWizardPrefs& p) { p.finishMillDiffers = 0; });
  }
}

TEST_F(ReportTest, ATapOfNoThreadsPerInchLeadsNothing) {
  struct Case {
    bool inch;
    double pitch;
    double leadTip;
    const char* pitchLine;
  };
  // The lead is two thread pitches. An inch tap gives threads per inch, so 20 leads 2 / 20 = 0.1;
  // a metric tap gives the pitch itself, so 1.5 leads 3.0. Zero threads per inch must give 0 and
  // not a division by zero.
  const Case cases[] = {{true, 0, 0, "0:70 = 0"}, {true, 20, 0.1, "0:70 = 20"}, {false, 1.5, 3.0, "0:30 = 1.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    ClearChecker(kWizardCheckerWindow);
    // The part's unit decides how the pitch is read and which text, "0:70" or "0:30", labels it.
    tooltest::SetPart(true, c.inch);
    SetHoleKind(kTapHole);
    SetDiameter(0.2);
    SetDepth(1);
    SetMajorDiameter(0.25);
    SetPitch(c.pitch);
    SetSecondDepth(0.6);
    SetRigidTap(0);
    ReportMissingTool(TapStep);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"0:105", "0:75", " ", "0:53 = 0:7", "0:52 = 0.25", c.pitchLine,
                                                 "0:158", " "}));
    const ToolRequest r = Actions().at(0).requests.at(0);
    EXPECT_EQ(r.type, 10);
    ExpectBound(r.diameter, Equal, 0.25, "major");
    ExpectBound(r.pitch, Equal, c.pitch, "pitch");
    ExpectBound(r.leadTip, Equal, c.leadTip, "lead");
    // The tapped depth of 0.6 plus the major diameter of 0.25; the hole's own depth of 1 plays no
    // part. The length is twice the flute.
    ExpectBound(r.fluteLength, GreaterOrEqual, 0.85, "flute");
    ExpectBound(r.length, GreaterOrEqual, 1.7, "length");
  }
}

TEST_F(ReportTest, ARoughReamerAboveTheDrillStartsAboveIt) {
  SetHoleKind(kReamHole);
  SetDiameter(0.5);
  SetDepth(1);
  SetSecondDiameter(0.49);  // the drill: above 0.5 - 2 x 0.01
  SetSecondDepth(0.8);
  SetStepWanted(ReamStep, 1);
  ReportMissingTool(RoughReamStep);
  // With the ream step wanted as well, 0.001 a side is left for it, which puts the upper limit at
  // 0.498.
  const double hi = 0.5 - 2 * 0.001;
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:101", " ", "0:75", " ", "0:53 = 0:55",
                                               "0.49 < 0:52 <= " + Num(hi), "0:158", " "}));
  const ToolRequest r = Actions().at(0).requests.at(0);
  EXPECT_EQ(r.type, 12);
  // Normally the range would start at 0.5 - 0.02 = 0.48, but the drilled hole is already 0.49
  // wide. The bound is strict, since a reamer of the drill's own size would cut nothing.
  ExpectBound(r.diameter, Greater, 0.49, "diameter");
  ExpectBound(r.diameterLimit, LessOrEqual, hi, "limit");
  ExpectBound(r.leadTip, Equal, 0.12 * 0.49, "lead");
  // The second depth of 0.8 plus the hole's diameter of 0.5.
  ExpectBound(r.fluteLength, GreaterOrEqual, 1.3, "flute");
}

TEST_F(ReportTest, ARoughBoreSizedFromASemiBarNotFoundYetOffersNothing) {
  SetHoleKind(kBoreHole);
  SetDiameter(1.0);
  SetDepth(1);
  SetStepWanted(SemiBoreStep, 1);
  SetStepWanted(FinishBoreStep, 1);
  SetStepTool(SemiBoreStep, -1);
  // Automatic mode and tool creation are both on, so an empty tool table below shows that no tool
  // was offered and not that making one was switched off.
  SetAutoWizOptions(AutoWizOptions{1, 0, 0, 1, 0, 0, 0});
  ReportMissingTool(RoughBoreStep);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:80", "0:75", " ", "0:53 = 0:11", "0:81", "0:138", "0:82", " "}));
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(GetToolStatus(1), 0);  // nothing made, automatic as it is
}

TEST_F(ReportTest, AutomaticModeWithToolCreationMakesTheOfferedToolAtOnce) {
  struct Case {
    AutoWizOptions options;
    bool made;
  };
  // The first and the fourth option must both be set before a tool is made; either one alone
  // leaves just the action line.
  const Case cases[] = {{AutoWizOptions{1, 0, 0, 1, 0, 0, 0}, true},
                        {AutoWizOptions{1, 0, 0, 0, 0, 0, 0}, false},
                        {AutoWizOptions{0, 0, 0, 1, 0, 0, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    // Empties the table so that a tool made in this round gets number 1, whatever the round before
    // made.
    ResetToolTable();
    ClearPartTools();
    ClearChecker(kWizardCheckerWindow);
    gRechecks = 0;
    SetAutoWizOptions(c.options);
    DrillHole(0.5);
    ReportMissingTool(DrillStep);
    EXPECT_EQ(Actions().size(), 1u);  // the line is written in any case
    if (c.made) {
      ASSERT_NE(GetMillTool(1), nullptr);
      EXPECT_EQ(int32_t(GetMillTool(1)->GetType()), 6);
      EXPECT_NEAR(2 * GetMillTool(1)->GetRad(false), 0.5, 1e-9);
      EXPECT_EQ(gRechecks, 1);
    } else {
      EXPECT_EQ(GetToolStatus(1), 0);
    }
  }
  // A pilot and a drill: both made, only the drill checks the page again.
  ResetToolTable();
  ClearPartTools();
  gRechecks = 0;
  SetAutoWizOptions(cases[0].options);
  // 90 % of 1.5 is 1.35, above the largest drill allowed without a pilot, so the pilot is again
  // bound at 1.0.
  DrillHole(1.5);
  ReportMissingTool(DrillStep);
  ASSERT_NE(GetMillTool(1), nullptr);
  ASSERT_NE(GetMillTool(2), nullptr);
  EXPECT_LE(2 * GetMillTool(1)->GetRad(false), 1.0 + 1e-9);
  EXPECT_NEAR(2 * GetMillTool(2)->GetRad(false), 1.5, 1e-9);
  EXPECT_EQ(gRechecks, 1);
}

TEST_F(ReportTest, ChamferAlternativesFollowTheBoltHeadStyle) {
  struct Case {
    int32_t headStyle;
    bool range;  // up to the counterbore; false with style 0: no diameter line at all
  };
  for (const Case& c : {Case{4, true}, Case{0, false}}) {
    SCOPED_TRACE(c.headStyle);
    ClearChecker(kWizardCheckerWindow);
    SetHoleKind(kBoltHole);
    SetDiameter(0.3);
    SetDepth(1);
    SetChamferSize(0.02);
    SetChamferAngle(45);
    SetHeadStyle(c.headStyle);
    SetSecondDiameter(0.8);
    SetSecondDepth(0.3);
    ReportMissingTool(ChamferStep);
    // The hole plus the chamfer and a clearance of 0.05 on both sides: 0.3 + 0.04 + 0.1 = 0.44,
    // the least width that cuts the whole chamfer.
    const double rh = 0.3 + 0.04 + 0.1;
    const std::vector<std::string> lines = Lines();
    int ranges = 0;
    for (const std::string& l : lines) ranges += l.find(" <= 0.8") != std::string::npos;
    // Five tools are offered under three diameter lines, because the countersink, the spot drill
    // and the drill share one. With head style 0 no line carries the upper limit.
    EXPECT_EQ(ranges, c.range ? 3 : 0);
    const std::vector<Action> a = Actions();
    ASSERT_EQ(a.size(), 5u);  // countersink, spot drill, drill; centre drill; centre-drill point
    EXPECT_EQ(a[0].requests.at(0).type, 11);
    EXPECT_EQ(a[1].requests.at(0).type, 8);
    EXPECT_EQ(a[2].requests.at(0).type, 6);
    EXPECT_EQ(a[3].requests.at(0).type, 7);
    EXPECT_EQ(a[4].requests.at(0).type, 7);
    if (c.range) {
      ExpectBound(a[0].requests[0].diameter, GreaterOrEqual, rh, "countersink");
      ExpectBound(a[0].requests[0].diameterLimit, LessOrEqual, 0.8, "countersink limit");
      // A centre drill cuts the chamfer with its body, so the range bounds the shank; for the
      // point alternative, which follows, it bounds the diameter.
      ExpectBound(a[3].requests[0].shankDiameter, GreaterOrEqual, rh, "centre shank");
      ExpectBound(a[3].requests[0].shankLimit, LessOrEqual, 0.8, "centre shank limit");
      ExpectBound(a[4].requests[0].diameterLimit, LessOrEqual, 0.8, "point limit");
    } else {
      ExpectUnset(a[0].requests[0].diameter, "countersink");
      ExpectUnset(a[3].requests[0].shankDiameter, "centre shank");
      ExpectUnset(a[4].requests[0].diameter, "point");
    }
    // The tip angle is the full angle, twice the chamfer's 45 degrees, while the draft angle of a
    // centre drill is measured from one side and stays 45.
    ExpectBound(a[0].requests[0].tipAngle, Equal, 90, "included angle");
    ExpectBound(a[3].requests[0].draftAngle, Equal, 45, "centre draft");
  }
}

TEST_F(ReportTest, ActivatingALineMakesItsToolAndTheNextReportFindsItGone) {
  DrillHole(0.5);
  ReportMissingTool(DrillStep);
  Activate(0);
  QV_MillTool* m = GetMillTool(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(int32_t(m->GetType()), 6);
  EXPECT_EQ(gRechecks, 1);
  EXPECT_EQ(gRefreshes, std::vector<int32_t>{0});
  // The line keeps its copy: a second click makes a second tool, numbered after the first.
  Activate(0);
  EXPECT_NE(GetMillTool(2), nullptr);
}

TEST_F(ReportTest, ActionDataShorterThanARequestIsRefusedAndThreeRequestsCheckOnce) {
  std::vector<std::string> log;
  // The log sink captures nothing and reaches the local log through this pointer, so the sink has
  // to be removed before the function ends.
  static std::vector<std::string>* sink;
  sink = &log;
  KvSetLogSink([](bool, const std::string& line) { sink->push_back(line); });
  // One byte short of a single record, so there is no whole request in it to decode.
  Handle shortData = NewHandle(Size(kToolRequestBytes - 1));
  std::memset(*shortData, 0, kToolRequestBytes - 1);
  CreateToolFromAction(shortData);
  CreateToolsFromAction(shortData);
  CreateToolFromAction(nullptr);
  DisposeHandle(shortData);
  // Each refused call logs one line: the short handle twice, through both functions, and the null
  // handle once.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(GetToolStatus(1), 0);

  Handle three = NewHandle(Size(3 * kToolRequestBytes));
  for (int i = 0; i < 3; ++i) {
    ToolRequest r;
    InitToolRequest(&r);
    r.type = 6;
    // The diameters are 0.25, 0.375 and 0.5, so the numbers the tools get show that the records
    // were worked in order.
    r.diameter = ToolBound{0.25 + 0.125 * i, Equal};
    r.length = ToolBound{2, Equal};
    r.fluteLength = ToolBound{1, Equal};
    r.refreshAfter = 1;  // set for every one: only the last keeps it
    EncodeToolRequest(r, reinterpret_cast<uint8_t*>(*three) + i * kToolRequestBytes);
  }
  CreateToolsFromAction(three);
  // The callbacks do not take over the handle; whoever made it disposes of it. A checker line can
  // therefore be activated more than once.
  DisposeHandle(three);
  // The log vector goes out of scope at the end of the test, and a sink left in place would write
  // through a dangling pointer.
  KvSetLogSink(nullptr);
  for (int32_t n = 1; n <= 3; ++n) {
    ASSERT_NE(GetMillTool(n), nullptr) << n;
    EXPECT_NEAR(2 * GetMillTool(n)->GetRad(false), 0.25 + 0.125 * (n - 1), 1e-9);
  }
  EXPECT_EQ(gRechecks, 1);
}

TEST_F(ReportTest, AStepOutsideTheHoleStepsWritesNothing) {
  DrillHole(0.5);
  // Numbers below and above the range of steps must not write even a heading.
  for (int16_t step : {int16_t(-1), int16_t(18), int16_t(200)}) ReportMissingTool(step);
  EXPECT_TRUE(Lines().empty());
}

// The remaining steps' requests against the Part's formulas, worked here: each case sets a hole,
// reports one step and checks the types offered and the bounds of each request.
TEST_F(ReportTest, EachStepsRequestsFollowTheHoleAndThePreferences) {
  struct Case {
    const char* what;
    int16_t step;
    void (*hole)();
    // The expected types in the order of the action lines; check receives the requests in the same
    // order and relies on it for its indexes.
    std::vector<int32_t> types;
    void (*check)(const std::vector<ToolRequest>&);
  };
  const double rd = 0.5 + 0.04 + 0.1;  // a 0.5 drill with a 0.02 chamfer and 0.05 clearance a side
  // The lambdas below are stored as plain function pointers and so cannot capture rd; a static can
  // be read without a capture.
  static double sRd;
  sRd = rd;
  const Case cases[] = {
      {"counterbore: a spot face tool or either end mill", CounterboreStep,
       [] {
         SetHoleKind(kBoltHole);
         SetDiameter(0.3);
         SetDepth(1);
         SetHeadStyle(1);
         SetSecondDiameter(0.5);
         SetSecondDepth(0.3);
       },
       {13, 0, 1},
       [](const std::vector<ToolRequest>& rs) {
         for (const ToolRequest& r : rs) {
           ExpectBound(r.diameter, Equal, 0.5, "diameter");
           ExpectBound(r.cornerRadius, Equal, 0.01, "corner");
           // The counterbore's depth of 0.3 plus its diameter of 0.5, the same for all three tool
           // types; the length is twice that.
           ExpectBound(r.fluteLength, GreaterOrEqual, 0.8, "flute");
           ExpectBound(r.length, GreaterOrEqual, 1.6, "length");
         }
       }},
      {"rough mill above the largest cutter", RoughMillStep,
       [] {
         SetHoleKind(kBoreHole);
         SetDiameter(2.0);
         SetDepth(1);
         SetSecondDiameter(1.5);
         SetSecondDepth(1);
       },
       {0, 1},
       [](const std::vector<ToolRequest>& rs) {
         for (const ToolRequest& r : rs) {
           ExpectBound(r.diameter, LessOrEqual, 1.0, "diameter");
           // The depth of 1 plus the largest cutter's diameter of 1.0, here as an upper bound. The
           // 2.0 hole is wider than that cutter, so its own diameter is not the one asked for.
           ExpectBound(r.fluteLength, LessOrEqual, 2.0, "flute");
           ExpectBound(r.length, GreaterOrEqual, 4.0, "length");
           ExpectBound(r.cornerRadius, Equal, 0, "corner");
         }
       }},
      {"countersink between the clearance and the oversize", CountersinkStep,
       [] {
         SetHoleKind(kDrillHole);
         SetDiameter(0.5);
         SetDepth(0.5);
         SetChamferSize(0.02);
         SetChamferAngle(45);
       },
       {11},
       [](const std::vector<ToolRequest>& rs) {
         ExpectBound(rs[0].diameter, GreaterOrEqual, 0.64, "diameter");
         // The least diameter is 0.5 + 0.04 + 0.1 = 0.64, and the limit lies 0.1 above it. The
         // flute adds the depth of 0.5 to 0.64, which gives 1.14.
         ExpectBound(rs[0].diameterLimit, LessOrEqual, 0.74, "limit");
         ExpectBound(rs[0].tipAngle, Equal, 90, "tip");
         ExpectBound(rs[0].fluteLength, GreaterOrEqual, 1.14, "flute");
         ExpectBound(rs[0].length, GreaterOrEqual, 2.28, "length");
       }},
      {"finish bore", FinishBoreStep,
       [] {
         SetHoleKind(kBoreHole);
         SetDiameter(1.0);
         SetDepth(1);
       },
       {9},
       [](const std::vector<ToolRequest>& rs) {
         ExpectBound(rs[0].diameter, Equal, 1.0, "diameter");
         ExpectBound(rs[0].fluteLength, Equal, 2.0, "flute");
         ExpectBound(rs[0].length, GreaterOrEqual, 4.0, "length");
       }},
      {"semi back bore before a finish back bore", SemiBackBoreStep,
       [] {
         SetHoleKind(kBackBoreHole);
         SetDiameter(1.0);
         SetDepth(0.5);
         SetStepWanted(FinishBackBoreStep, 1);
       },
       {16},
       [](const std::vector<ToolRequest>& rs) {
         const double a = BoreAllowance('A'), b = BoreAllowance('B');
         // Were the two allowances equal or swapped, the range from 1.0 - a to 1.0 - b would hold
         // no usable diameter.
         EXPECT_GT(a, b);
         ExpectBound(rs[0].diameter, GreaterOrEqual, 1.0 - a, "diameter");
         ExpectBound(rs[0].diameterLimit, LessOrEqual, 1.0 - b, "limit");
         // The depth of 0.5 plus the smallest diameter allowed, 1.0 - a.
         ExpectBound(rs[0].fluteLength, GreaterOrEqual, 1.5 - a, "flute");
       }},
      {"spot by a centre drill alone", SpotStep,
       [] {
         SetHoleKind(kDrillHole);
         SetDiameter(0.5);
         SetDepth(0.5);
         SetChamferSize(0);
         SetTipAngle(118);
         SetDepthToFullDiameter(1);
       },
       {7},
       [](const std::vector<ToolRequest>& rs) {
         // No drill step is wanted, so the centre drill makes the hole itself and needs its exact
         // diameter. The flute is depth plus diameter, 1.0.
         ExpectBound(rs[0].diameter, Equal, 0.5, "diameter");
         ExpectBound(rs[0].fluteLength, GreaterOrEqual, 1.0, "flute");
         ExpectBound(rs[0].length, GreaterOrEqual, 2.0, "length");
         ExpectBound(rs[0].tipAngle, Equal, 118, "tip");
         ExpectBound(rs[0].shankDiameter, GreaterOrEqual, 0.5, "shank");
       }},
      {"spot by a centre drill whose body chamfers", SpotStep,
       [] {
         SetHoleKind(kDrillHole);
         SetDiameter(0.5);
         SetDepth(0.5);
         SetChamferSize(0.02);
         SetChamferAngle(45);
         SetTipAngle(118);
         SetDepthToFullDiameter(1);
       },
       {7},
       [](const std::vector<ToolRequest>& rs) {
         // The chamfer's cone over 0.04 at 45 degrees is 0.02 deep.
         ExpectBound(rs[0].diameter, Equal, 0.5, "diameter");
         ExpectBound(rs[0].shankDiameter, GreaterOrEqual, sRd, "shank");
         // The point may be at most 0.5 - 0.02 = 0.48 long; a longer one would keep the body from
         // reaching the surface to cut the chamfer.
         ExpectBound(rs[0].fluteLength, LessOrEqual, 0.48, "flute");
         ExpectBound(rs[0].length, GreaterOrEqual, 0.96, "length");
         ExpectBound(rs[0].draftAngle, Equal, 45, "draft");
       }},
      {"a spot that chamfers before the drill: a centre drill or a spot drill", SpotStep,
       [] {
         SetHoleKind(kDrillHole);
         SetDiameter(0.5);
         SetDepth(0.5);
         SetChamferSize(0.02);
         SetChamferAngle(45);
         SetTipAngle(118);
         SetDepthToFullDiameter(1);
         SetStepWanted(DrillStep, 1);
       },
       {7, 8},
       [](const std::vector<ToolRequest>& rs) {
         // A drill follows here, so the point must stay strictly under the hole's diameter and
         // depth and leave it material to cut.
         ExpectBound(rs[0].diameter, Less, 0.5, "centre diameter");
         ExpectBound(rs[0].shankDiameter, GreaterOrEqual, sRd, "centre shank");
         ExpectBound(rs[0].draftAngle, Equal, 45, "centre draft");
         ExpectBound(rs[0].fluteLength, Less, 0.5, "centre flute");
         ExpectBound(rs[0].length, GreaterOrEqual, 1.0, "centre length");
         const double p = 0.5 + Cone(59, 0.5);
         ExpectBound(rs[1].diameter, GreaterOrEqual, sRd, "spot diameter");
         ExpectBound(rs[1].tipAngle, Equal, 90, "spot tip");
         // p is 0.5 + tan(31) x 0.25 = 0.65021. With the chamfer width of 0.64 added, the flute is
         // at least 1.29021 and the length twice that.
         ExpectBound(rs[1].fluteLength, GreaterOrEqual, p + sRd, "spot flute");
         ExpectBound(rs[1].length, GreaterOrEqual, 2 * (p + sRd), "spot length");
         ExpectBound(rs[1].draftAngle, Equal, 45, "the centre drill's draft stays");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearChecker(kWizardCheckerWindow);
    // Removes the former case's hole and settings, so that a step wanted there, such as the drill
    // after a spot, cannot change this case's report.
    DeleteHole();
    c.hole();
    ReportMissingTool(c.step);
    std::vector<int32_t> types;
    std::vector<ToolRequest> requests;
    for (const Action& a : Actions()) {
      ASSERT_EQ(a.requests.size(), 1u) << a.text;
      types.push_back(a.requests[0].type);
      requests.push_back(a.requests[0]);
    }
    EXPECT_EQ(types, c.types);
    // The checks index the requests directly, so they run just when the expected types, and with
    // them the count, are there.
    if (types == c.types) c.check(requests);
  }
}

}  // namespace
}  // namespace holetest
