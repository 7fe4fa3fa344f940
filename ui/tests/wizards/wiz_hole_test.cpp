// The hole the wizard describes: the current hole and its accessors' refusals, the saved record
// of every kind, the steps each kind proposes for its sizes and the part's tools, and the
// missing-step lines of the checker.
#include <cstring>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/checker.h"
#include "ui/tests/wizards/hole_fixture.h"

namespace holetest {
using HoleWiz::HoleRecord;

namespace {

class WizHoleTest : public HoleTest {};

// Asking again for the kind already current leaves the diameter and tip angle alone, while a
// different kind discards them: sizes read -1 and every step's tool starts at -1, as step 4 shows.
TEST_F(WizHoleTest, SetHoleKindKeepsTheHoleOfTheSameKindAndStartsAFreshOne) {
  SetHoleKind(kDrillHole);
  SetDiameter(0.3);
  SetTipAngle(135);
  SetHoleKind(kDrillHole);
  EXPECT_DOUBLE_EQ(GetDiameter(), 0.3);
  EXPECT_DOUBLE_EQ(GetTipAngle(), 135);
  SetHoleKind(kTapHole);
  EXPECT_EQ(GetHoleKind(), kTapHole);
  EXPECT_DOUBLE_EQ(GetDiameter(), -1.0);
  EXPECT_EQ(GetStepTool(4), -1);
  EXPECT_TRUE(Alerts().empty());
  // A number outside 1 to 8 is kept, and the hole stays absent.
  SetHoleKind(12);
  EXPECT_EQ(GetHoleKind(), 12);
  EXPECT_EQ(CurrentWizHole(), nullptr);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizHoleTest, BoltAndThroughBoresMeasureTheirDepthWithoutThePoint) {
  // Indexed by kind - 1, so the zeros belong to kinds 4, 7 and 8.
  const int32_t fullDiameter[] = {1, 1, 1, 0, 1, 1, 0, 0};
  for (int32_t kind = 1; kind <= 8; ++kind) {
    SetHoleKind(kind);
    EXPECT_EQ(GetDepthToFullDiameter(), fullDiameter[kind - 1]) << kind;
    EXPECT_EQ(IsFromRecord(), 0);
  }
  // Kind 8, left current by the loop's last pass, is the back bore. The check depends on nothing
  // else being selected in between.
  EXPECT_TRUE(IsNotBackBore() == false);
  SetHoleKind(kBoreHole);
  EXPECT_TRUE(IsNotBackBore());
}

TEST_F(WizHoleTest, AccessorsRefuseWhatTheHoleCannotAnswer) {
  // No hole: the no-hole alert and the neutral values.
  EXPECT_EQ(GetStepWanted(1), -1);
  EXPECT_DOUBLE_EQ(GetDiameter(), -1.0);
  EXPECT_EQ(GetDepthToFullDiameter(), 1);
  EXPECT_EQ(IsFromRecord(), 0);  // without an alert
  SetDepth(2);
  // One alert each from GetStepWanted, GetDiameter, GetDepthToFullDiameter and SetDepth. Reading
  // the alerts also empties the list, which is why each later comparison names just the alerts
  // raised since the previous one.
  EXPECT_EQ(Alerts(), (std::vector<std::string>(4, "1:4")));
  SetHoleKind(kDrillHole);
  // Steps above 17: their own alerts, 0 read, nothing written.
  EXPECT_EQ(GetStepWanted(18), 0);
  SetStepWanted(18, 1);
  EXPECT_EQ(GetStepTool(18), 0);
  SetStepTool(18, 5);
  // The order follows the calls: reading and writing a step's wanted flag give 2 and 3, reading
  // and writing its tool give 9 and 10.
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"1:2", "1:3", "1:9", "1:10"}));
  // A slot of another kind: the wrong-kind alert and -1.
  EXPECT_DOUBLE_EQ(GetPitch(), -1.0);
  EXPECT_EQ(GetBorePasses(), -1);
  char name[16] = "x";
  EXPECT_EQ(GetSizeName(name), nullptr);
  SetMajorDiameter(1);
  EXPECT_EQ(Alerts(), (std::vector<std::string>(4, "1:1")));
}

// Every kind's own values, distinct from its constructor's, written and read back.
void FillKind(int32_t kind) {
  // The diameter depends on the kind, for example 1.5 for kind 1 and 2.5 for kind 2, so a value
  // left over from the previous kind would not pass for this one's.
  SetDiameter(0.5 + kind);
  SetDepth(1.25);
  SetChamferSize(0.03);
  SetClearance(0.1);
  SetTopZ(0.2);
  SetThroughDepth(0.9);
  SetChamferAngle(45);
  SetStepWanted(kind, 1);
  // Numbers from 301 to 308 do not fit in one byte, so a tool stored too narrowly would read back
  // changed.
  SetStepTool(kind, 300 + kind);
  // A negative tool in step 17 lets the round trip check how the sign is widened in the record's
  // last tool entry, at 140 + 4 * 17 = 208.
  SetStepTool(17, -1);
  switch (kind) {
    case kDrillHole: SetTipAngle(135); break;
    case kTapHole:
      // Eighteen characters, longer than the name slot keeps. The offset test expects the first 13
      // back.
      SetSizeName("1/4-20 UNC-2B-long");
      SetPitch(20);
      SetRigidTap(1);
      SetSecondDepth(0.6);
      SetTipAngle(118);
      SetMajorDiameter(0.25);
      break;
    case kReamHole:
      SetSecondDiameter(0.49);
      SetSecondDepth(0.7);
      SetTipAngle(120);
      SetPreDrillLength(0.8);
      break;
    case kBoltHole:
      SetTipAngle(118);
      SetSizeName("M6");
      SetSecondDiameter(0.43);
      SetSecondDepth(0.25);
      SetHeadStyle(3);
      break;
    case kBoreHole:
      SetSecondDiameter(0.8);
      SetSecondDepth(1.4);
      SetBorePasses(2);
      SetTipAngle(118);
      break;
    // These two kinds get no tip angle or second depth here. Setting a slot that a kind lacks
    // raises the wrong-kind alert, and the tests that fill holes expect no alerts at the end.
    case kBoreThruHole:
    case kBackBoreHole:
      SetSecondDiameter(0.8);
      SetBorePasses(3);
      SetBottomClearance(0.15);
      break;
    default: break;
  }
}

TEST_F(WizHoleTest, EveryKindReadsBackTheRecordItSaved) {
  for (int32_t kind = 1; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    SetHoleKind(kind);
    FillKind(kind);
    // Both records start zeroed, so bytes that SaveRecord leaves alone compare equal in the memcmp
    // below.
    HoleRecord saved{};
    CurrentWizHole()->SaveRecord(&saved);
    EXPECT_EQ(saved.version(), 3);
    EXPECT_EQ(saved.kind(), kind);
    EXPECT_EQ(HoleRecordInt(saved, 140 + 4 * 17), -1) << "tools are sign-extended";
    // Going through kind 0 forces a fresh hole. Selecting the same kind directly would keep the
    // filled one, and the values read below could then come from it instead of from the record.
    SetHoleKind(0);
    SetHoleKind(kind);
    ASSERT_TRUE(LoadCurrentHole(saved));
    EXPECT_EQ(IsFromRecord(), 1);
    EXPECT_DOUBLE_EQ(GetDiameter(), 0.5 + kind);
    EXPECT_EQ(GetStepTool(kind), 300 + kind);
    HoleRecord again{};
    CurrentWizHole()->SaveRecord(&again);
    EXPECT_EQ(std::memcmp(saved.bytes, again.bytes, kHoleRecordSize), 0);
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizHoleTest, TheKindsDataSitsAtTheRecordsOffsets) {
  SetHoleKind(kTapHole);
  FillKind(kTapHole);
  HoleRecord r{};
  // A nonzero fill makes untouched bytes visible. It also means the name below ends after 13
  // characters only if SaveRecord wrote the terminator itself, at byte 216 + 13 = 229.
  std::memset(r.bytes, 0xAB, sizeof r.bytes);
  CurrentWizHole()->SaveRecord(&r);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes + 216)), "1/4-20 UNC-2B");  // 13 characters
  EXPECT_EQ(r.bytes[230], 0xAB) << "the name field's last bytes stay as they were";
  EXPECT_DOUBLE_EQ(HoleRecordDouble(r, 232), 20);
  EXPECT_EQ(HoleRecordInt(r, 240), 1);
  EXPECT_DOUBLE_EQ(HoleRecordDouble(r, 264), 0.25);
  SetHoleKind(kBoreThruHole);
  FillKind(kBoreThruHole);
  // The record still holds the tap's data. The pass count at 224 lands inside the tap's name and
  // the clearance at 232 on its pitch of 20, so both must be overwritten to pass.
  CurrentWizHole()->SaveRecord(&r);
  EXPECT_EQ(HoleRecordInt(r, 224), 3);
  EXPECT_DOUBLE_EQ(HoleRecordDouble(r, 232), 0.15);
  EXPECT_DOUBLE_EQ(HoleRecordDouble(r, 8 + 5 * 8), 0.9) << "through depth";
}

TEST_F(WizHoleTest, ARecordOfAnotherKindOrVersionChangesNothing) {
  SetHoleKind(kTapHole);
  FillKind(kTapHole);
  HoleRecord tap{};
  CurrentWizHole()->SaveRecord(&tap);
  // A tap record that differs from the good one just in its version, the integer at offset 0: 2
  // instead of the 3 that SaveRecord writes.
  HoleRecord old = tap;
  SetHoleRecordInt(old, 0, 2);
  SetHoleKind(kDrillHole);
  SetDiameter(0.3);
  SetTipAngle(135);
  // Against the drill hole both records have the wrong kind. The version is tested by itself
  // further down, where the current hole is a tap.
  for (const HoleRecord* r : {&tap, &old}) {
    EXPECT_FALSE(LoadCurrentHole(*r));
    EXPECT_EQ(IsFromRecord(), 0);
    EXPECT_DOUBLE_EQ(GetDiameter(), 0.3);
    EXPECT_DOUBLE_EQ(GetTipAngle(), 135);
  }
  SetHoleKind(kTapHole);
  EXPECT_FALSE(LoadCurrentHole(old));
  // The fresh tap hole still has its unset diameter, so the refused record was not even partly
  // copied.
  EXPECT_DOUBLE_EQ(GetDiameter(), -1.0);
  EXPECT_TRUE(Alerts().empty());
}

// One row of the proposal test: the hole's sizes, the tools the part holds, and the steps
// expected, in ascending order.
struct DefaultCase {
  const char* name;
  int32_t kind;
  double diameter, depth, chamfer, second;  // second: pre-hole, counterbore diameter
  double secondDepth;
  int16_t passes;
  std::vector<ToolSpec> tools;
  std::vector<int32_t> steps;
};

// Builds a tool from the fields these tests vary; the rest keep ToolSpec's own defaults.
ToolSpec Tool(int32_t type, double diameter, double length = 3, double flute = 1, double tip = 118) {
  ToolSpec s;
  s.type = type;
  s.diameter = diameter;
  s.length = length;
  s.flute = flute;
  s.tipAngle = tip;
  return s;
}

TEST_F(WizHoleTest, EachKindProposesTheStepsOfItsSizesAndTools) {
  const ToolSpec spot = Tool(8, 0.5, 2, 1, 90);  // reaches past a 0.02 chamfer of a 0.25 hole
  // Neighbouring rows change one condition to show what adds or drops a step. A 0.25 drill gets
  // step 0 and a 0.5 one does not; a depth equal to the chamfer, 0.02, leaves step 3 alone; a ream
  // without a pre-hole diameter loses step 1. For the bores, x is the diameter minus the second
  // diameter, as in 1.0 - 0.85 = 0.15.
  const DefaultCase cases[] = {
      {"small drill", kDrillHole, 0.25, 0.5, 0, 0, 0, 0, {}, {0, 1}},
      {"drill", kDrillHole, 0.5, 0.5, 0, 0, 0, 0, {}, {1}},
      {"chamfer only", kDrillHole, 0.5, 0.02, 0.02, 0, 0, 0, {}, {3}},
      {"drill and chamfer", kDrillHole, 0.5, 0.5, 0.02, 0, 0, 0, {}, {1, 3}},
      {"small chamfered drill", kDrillHole, 0.25, 0.5, 0.02, 0, 0, 0, {}, {0, 1, 3}},
      {"spot drill chamfers", kDrillHole, 0.25, 0.5, 0.02, 0, 0, 0, {spot}, {0, 1}},
      {"small tap", kTapHole, 0.2, 0.5, 0, 0, 0, 0, {}, {0, 1, 4}},
      {"tap, spot drill not asked", kTapHole, 0.2, 0.5, 0.02, 0, 0, 0, {spot}, {0, 1, 3, 4}},
      {"chamfered tap", kTapHole, 0.5, 0.5, 0.02, 0, 0, 0, {}, {1, 3, 4}},
      {"ream", kReamHole, 0.5, 0.5, 0, 0.48, 0, 0, {}, {1, 6}},
      {"ream only", kReamHole, 0.5, 0.5, 0, 0, 0, 0, {}, {6}},
      {"small bolt", kBoltHole, 0.25, 0.5, 0, 0.4, 0.25, 0, {}, {0, 1, 7}},
      {"bolt, chamfer", kBoltHole, 0.5, 0.5, 0.02, 0.4, 0.25, 0, {}, {1, 3}},
      {"small spot face", kSpotFaceHole, 0.2, 0.5, 0.02, 0, 0, 0, {}, {3, 7}},
      {"large spot face", kSpotFaceHole, 0.75, 0.5, 0, 0, 0, 0, {}, {1, 7}},
      // x = 0.15 with A 0.05, C 0.1, E 0.1: A < x < A + C, the second and finish bores.
      {"bore, x 0.15", kBoreHole, 1.0, 1, 0, 0.85, 1, 3, {Tool(9, 0.96), Tool(9, 1.0)}, {1, 13, 14}},
      // x = 0.2: past A + C, yet the row up to A + E is empty (C equals E): rough, second, finish.
      {"bore, x 0.2", kBoreHole, 1.0, 1, 0, 0.8, 1, 3, {Tool(9, 0.9), Tool(9, 0.96), Tool(9, 1.0)}, {1, 10, 13, 14}},
      {"bore without bars mills", kBoreHole, 1.0, 1, 0, 0.8, 1, 3, {Tool(1, 0.5)}, {1, 8, 9}},
      {"bore without tools", kBoreHole, 1.0, 1, 0, 0.8, 1, 3, {}, {1}},
      {"through bore, one pass", kBoreThruHole, 1.0, 1, 0, 0.95, 1, 1, {Tool(9, 1.0)}, {1, 10}},
      // An end mill that can mill a pass takes it: the finish bore goes, the second stays.
      {"bore, bars and an end mill", kBoreHole, 1.0, 1, 0, 0.85, 1, 3, {Tool(9, 0.96), Tool(9, 1.0), Tool(1, 0.5)}, {1, 8, 9, 13}},
      {"back bore past every row", kBackBoreHole, 1.0, 1, 0, 0.5, 1, 2, {Tool(16, 0.96)}, {1}},
  };
  int32_t n = 0;
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool environment is rebuilt for each row, with its registrations repeated afterwards, so
    // a row's proposal depends on its own tools and not on those of earlier rows.
    tooltest::EndToolEnv();
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    InstallToolInfoServices();
    tooltest::SetPart(true, true);
    // The counter runs on across rows, and the remainder plus 1 keeps tool numbers within 1 to
    // 900. The first tool gets number 2.
    for (const ToolSpec& t : c.tools) AddTool(++n % 900 + 1, t);
    // Neighbouring rows often share a kind; without this the previous row's hole, with its sizes
    // and steps, would be kept.
    SetHoleKind(0);
    SetHoleKind(c.kind);
    SetDiameter(c.diameter);
    SetDepth(c.depth);
    SetChamferSize(c.chamfer);
    SetChamferAngle(45);
    SetTopZ(0);
    SetThroughDepth(1);
    // The conditions here and below restrict each setter to kinds that have the slot, since a
    // wrong-kind alert would fail the final check.
    if (c.kind == kReamHole || c.kind == kBoltHole || c.kind >= kBoreHole) SetSecondDiameter(c.second);
    if (c.kind == kBoltHole || c.kind == kBoreHole) SetSecondDepth(c.secondDepth);
    if (c.kind >= kBoreHole) SetBorePasses(c.passes);
    if (c.kind != kSpotFaceHole && c.kind != kBoreThruHole && c.kind != kBackBoreHole) SetTipAngle(118);
    // Step 17 is in none of the expected lists, so a step wanted beforehand must not survive into
    // the proposal.
    SetStepWanted(17, 1);
    DefaultSteps();
    EXPECT_EQ(WantedSteps(), c.steps);
  }
  EXPECT_TRUE(Alerts().empty());
}

// Adds a real checker window to the hole fixture, so the tests can read the lines that CheckSteps
// writes there.
class CheckStepsTest : public HoleTest {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ClearWindowTable();
    HoleTest::SetUp();
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    // The program's resource file is made current before the checker opens. If the file cannot be
    // opened, the assertion above ends the setup and the test body does not run.
    UseResFile(program_);
    OpenChecker(kWizardCheckerWindow, false);
  }
  void TearDown() override {
    // The window may not exist, because TearDown also runs after a setup that stopped early. It is
    // closed before the resource file, and QuickDraw shuts down last.
    if (GetWindowOfNumber(kWizardCheckerWindow)) CloseSlotWindow(kWizardCheckerWindow);
    ClearWindowTable();
    CloseResFile(program_);
    HoleTest::TearDown();
    QDShutdown();
  }
  int16_t program_ = -1;
  // Reads the checker's lines and then empties it, so each case sees its own report. A second call
  // in the same case would return nothing.
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < GetCheckerLineCount(kWizardCheckerWindow); ++i)
      out.push_back(GetCheckerLine(kWizardCheckerWindow, i));
    ClearChecker(kWizardCheckerWindow);
    return out;
  }
};

struct CheckCase {
  const char* name;
  int32_t kind;
  double chamfer;
  int16_t passes;
  std::vector<int32_t> steps;
  std::vector<std::string> lines;  // after the heading
};

TEST_F(CheckStepsTest, EveryStepTheUserSwitchedOffIsReported) {
  ASSERT_NE(CheckerOf(kWizardCheckerWindow), nullptr);
  // A step can be satisfied by another: step 0 stands in for the chamfer, and step 8 for the bar
  // in a one-pass bore. A bore's missing line follows its pass count, 173, 174 or 175 for one, two
  // or three passes.
  const CheckCase cases[] = {
      {"drill complete", kDrillHole, 0.02, 0, {1, 3}, {}},
      {"spot makes the chamfer", kDrillHole, 0.02, 0, {0, 1}, {}},
      {"drill and chamfer off", kDrillHole, 0.02, 0, {}, {"0:168", "0:169"}},
      {"tap without the tap", kTapHole, 0, 0, {1}, {"0:170"}},
      {"ream without the ream", kReamHole, 0, 0, {1}, {"0:171"}},
      {"bolt without its counterbore", kBoltHole, 0, 0, {1}, {"0:172"}},
      {"bore, one pass, milled", kBoreHole, 0, 1, {1, 8}, {}},
      {"bore, one pass", kBoreHole, 0, 1, {1}, {"0:173"}},
      {"bore, two passes", kBoreHole, 0, 2, {1, 10}, {"0:174"}},
      {"bore, three passes", kBoreHole, 0.02, 3, {1, 10}, {"0:175", "0:179"}},
      {"back bore", kBackBoreHole, 0, 3, {1}, {"0:178"}},
      {"spot face", kSpotFaceHole, 0.02, 0, {}, {"0:169", "0:172"}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetHoleKind(0);
    SetHoleKind(c.kind);
    SetDiameter(0.2);
    SetDepth(0.5);
    SetChamferSize(c.chamfer);
    if (c.kind == kBoltHole) {
      SetSecondDiameter(0.4);
      SetSecondDepth(0.2);
    }
    // Bores get a second diameter of 0.1, below the 0.2 hole, whereas the bolt's 0.4 counterbore
    // is wider than it.
    if (c.kind >= kBoreHole) {
      SetSecondDiameter(0.1);
      SetBorePasses(c.passes);
    }
    for (int32_t s : c.steps) SetStepWanted(s, 1);
    // The count covers the missing steps, not the heading or blank lines: with drill and chamfer
    // off it is 2, though the checker holds six lines.
    const int32_t count = CheckSteps();
    EXPECT_EQ(count, int32_t(c.lines.size()));
    std::vector<std::string> expected;
    // With no step missing the checker stays empty, without even the heading.
    if (!c.lines.empty()) {
      expected = {"0:181", "0:167", " "};
      expected.insert(expected.end(), c.lines.begin(), c.lines.end());
      expected.push_back(" ");
    }
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(WantedSteps(), c.steps) << "the user's steps stay";
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizHoleTest, PurgeDropsTheToolsNoLongerInUse) {
  AddTool(3, Tool(6, 0.25));
  SetHoleKind(kDrillHole);
  SetStepTool(1, 3);
  // Tool 7 was not added to the table, unlike tool 3, so the purge must reset this step to -1 and
  // leave step 1 as it is.
  SetStepTool(3, 7);
  PurgeMissingStepTools();
  EXPECT_EQ(GetStepTool(1), 3);
  EXPECT_EQ(GetStepTool(3), -1);
}

}  // namespace
}  // namespace holetest
