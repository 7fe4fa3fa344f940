// The hole wizard's checker lines and angle lists: each message family for a hole that shows it,
// the lists made of the tools in use and the angle tables, and the popups they fill.
#include <memory>
#include <string>
#include <vector>

#include "geometry/select_list.h"
#include "platform/menus.h"
#include "toolkit/items/item_values.h"
#include "tools/keys/tool_info.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/hole_checker.h"

namespace wiztest {
namespace {

using holetest::ToolSpec;

// Opens the checker window and empties both angle tables first, so the lists hold only angles the
// test itself adds.
class HoleCheckerTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    OpenChecker(kWizardCheckerWindow, false);
    EmptyTables();
  }
  static void EmptyTables() {
    double v = 0;
    AngleTableAccess(0, 4, &v, 0);
    AngleTableAccess(1, 4, &v, 0);
  }
  static void AddTableAngle(int32_t table, double v) { AngleTableAccess(table, 2, &v, 0); }
  // Reads the checker's lines and then clears them, so each call returns only what was written
  // since the one before.
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < GetCheckerLineCount(kWizardCheckerWindow); ++i) out.push_back(GetCheckerLine(kWizardCheckerWindow, i));
    ClearChecker(kWizardCheckerWindow);
    return out;
  }
  // Two popups (items 8 and 9) of menus 600 and 601 on a test page in window 180.
  static void MakePopupPage() {
    CreateWizard(kHoleWizard, kWizardPageCount);
    SetWizardPage(kHoleWizard, 0, new TestPage(180, 1));
    TKInitPopUp(true, 600, 1, 180, 8, 0, true);
    TKInitPopUp(true, 601, 1, 180, 9, 0, true);
  }
  // The text call answers for the chosen entry, so each entry is chosen in turn, counting from 1,
  // and the popup is left on its last one. Without a menu the result is empty.
  static std::vector<std::string> PopupTexts(int16_t window, int16_t item) {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(window, item);
    for (int16_t e = 1; m && e <= CountMItems(m); ++e) {
      TKSetPopUpValue(window, item, e, false);
      char text[256] = {};
      TKGetPopUpEntryTextC(window, item, text);
      out.push_back(text);
    }
    return out;
  }
  static std::vector<double> Chamfers() {
    std::vector<double> out;
    for (int32_t i = 0; i < ChamferAngleCount(); ++i) out.push_back(ChamferAngleAt(i));
    return out;
  }
  static std::vector<double> Tips() {
    std::vector<double> out;
    for (int32_t i = 0; i < TipAngleCount(); ++i) out.push_back(TipAngleAt(i));
    return out;
  }
};

TEST_F(HoleCheckerTest, EmptyListsAnswerTheStandardAnglesAndAPastTheEndIndexAlerts) {
  RefillChamferAngleList();
  RefillTipAngleList();
  EXPECT_EQ(ChamferAngleCount(), 0);
  EXPECT_DOUBLE_EQ(ChamferAngleAt(0), 45);
  EXPECT_DOUBLE_EQ(TipAngleAt(3), 118);
  EXPECT_TRUE(Alerts().empty());
  AddTableAngle(0, 30);
  RefillChamferAngleList();
  EXPECT_DOUBLE_EQ(ChamferAngleAt(0), 30);
  // With one entry the last valid index is 0, so 1 answers -1 with alert 1:6, where the empty list
  // above answered any index tried with its standard angle.
  EXPECT_DOUBLE_EQ(ChamferAngleAt(1), -1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:6"});
  AddTableAngle(1, 90);
  RefillTipAngleList();
  EXPECT_DOUBLE_EQ(TipAngleAt(-1), -1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:7"});
}

TEST_F(HoleCheckerTest, ListsHoldEachToolAngleOnceExactlyThenTheTablesSorted) {
  AddTool(1, ToolSpec{6, 0.25, 3, 118});            // drill: chamfer 59, tip 118
  // Half of this is 59.00000005, so it also adds a second chamfer angle beside the first drill's
  // 59.
  AddTool(2, ToolSpec{6, 0.3, 3, 118.0000001});     // another tip angle, exactly compared
  AddTool(3, ToolSpec{11, 0.5, 3, 90});             // countersink: chamfer 45, tip 90
  ToolSpec centre{7, 0.1, 2, 60};
  centre.draftAngle = 30;
  AddTool(4, centre);                               // centre drill: 30 from its tip, 30 again by its draft
  // The default tip of 118 in ToolSpec does not reach this tool, because AddTool sets a tip angle
  // only on a QV_CenterDrill or a QV_Drill.
  AddTool(5, ToolSpec{0, 0.5, 3});                  // flat end mill: none
  AddTableAngle(0, 45);
  AddTableAngle(0, 20);
  AddTableAngle(1, 140);
  RefillChamferAngleList();
  RefillTipAngleList();
  // The table's 20 sorts ahead of the tool angles, and its 45 merges with the countersink's 90 /
  // 2.
  EXPECT_EQ(Chamfers(), (std::vector<double>{20, 30, 45, 59, 59.00000005}));
  EXPECT_EQ(Tips(), (std::vector<double>{60, 90, 118, 118.0000001, 140}));
}

TEST_F(HoleCheckerTest, AFinishEndMillsDraftIsAChamferAngleOfBoresOnly) {
  AddTool(1, ToolSpec{1, 0.5, 3});
  QVTools::QV_MillTool* m = QVTools::GetMillTool(1);
  m->SetOptions(true);
  m->SetDraftAngle(10);  // the taper of its options
  // Checked first, so that the empty list expected for the drill hole can only come from the hole
  // kind, not from a draft that was never set.
  ASSERT_DOUBLE_EQ(GetMTlDraftAngle(1), 10);
  for (int32_t kind : {int32_t(kDrillHole), int32_t(kBoreHole), int32_t(kBoreThruHole)}) {
    SetHoleKind(kind);
    RefillChamferAngleList();
    EXPECT_EQ(Chamfers(), kind == kDrillHole ? std::vector<double>{} : std::vector<double>{10}) << kind;
  }
}

TEST_F(HoleCheckerTest, ThePopupsShowTheListOrItsStandardAngle) {
  MakePopupPage();
  FillChamferAnglePopup(180, 8);
  FillTipAnglePopup(180, 9);
  EXPECT_EQ(PopupTexts(180, 8), std::vector<std::string>{"[ 45 ]"});
  EXPECT_EQ(PopupTexts(180, 9), std::vector<std::string>{"[ 118 ]"});
  // No refill is called before the popup is filled again, so the fill has to bring the list up to
  // date itself.
  AddTableAngle(0, 37.5);
  AddTableAngle(0, 45);
  TKDisposePopUp(180, 8);
  TKInitPopUp(true, 600, 1, 180, 8, 0, true);
  FillChamferAnglePopup(180, 8);
  EXPECT_EQ(PopupTexts(180, 8), (std::vector<std::string>{"37.5", "45"}));
}

// The lines member holds the whole expected output, heading and closing blank line included; it is
// empty where nothing is to be reported.
struct ConflictCase {
  int32_t kind;
  std::vector<int32_t> steps;
  double chamferSize;
  std::vector<std::string> lines;
};

TEST_F(HoleCheckerTest, StepConflictsAndANegativeChamfer) {
  const std::vector<ConflictCase> cases = {
      {kBoreHole, {10, 8}, 0.02, {"0:145", "0:146", " "}},
      {kBoreThruHole, {14, 9, 11, 12}, 0.02, {"0:145", "0:147", "0:148", " "}},
      {kDrillHole, {10, 8, 14, 9}, 0.02, {}},  // the bore conflicts concern bores only
      {kDrillHole, {}, -1, {"0:145", "0:149", " "}},
      {kBackBoreHole, {}, -1, {}},  // a back bore has no chamfer to get wrong
      {kBoreHole, {10, 8}, -0.5, {"0:145", "0:146", "0:149", " "}},
  };
  for (const ConflictCase& c : cases) {
    // Going through kind 0 makes the next call a change of kind even when two cases in a row share
    // one, so no case works on the hole of the one before.
    SetHoleKind(0);
    SetHoleKind(c.kind);
    CWizHole& h = *CurrentWizHole();
    for (int32_t s = 0; s < kHoleStepCount; ++s) h.stepWanted[s] = 0;
    for (int32_t s : c.steps) h.stepWanted[s] = 1;
    h.chamferSize = c.chamferSize;
    // The count leaves out the heading and the closing blank: four lines mean two conflicts. The
    // empty case is separate because 0 - 2 would wrap in the unsigned size.
    EXPECT_EQ(ReportStepConflicts(h), int32_t(c.lines.empty() ? 0 : c.lines.size() - 2)) << c.kind;
    EXPECT_EQ(Lines(), c.lines) << c.kind;
  }
}

TEST_F(HoleCheckerTest, MissingAngleDataAndMissingGeometry) {
  RefillChamferAngleList();
  RefillTipAngleList();
  SetHoleKind(kDrillHole);  // its depth is to the full diameter
  // One for each empty list the hole needs; the heading 0:91 and the blank are not counted.
  EXPECT_EQ(ReportAngleLists(*CurrentWizHole()), 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:91", "0:95", "0:94", " "}));
  SetHoleKind(kBackBoreHole);  // through depth, no chamfer
  EXPECT_EQ(ReportAngleLists(*CurrentWizHole()), 0);
  EXPECT_TRUE(Lines().empty());
  AddTableAngle(0, 45);
  AddTableAngle(1, 118);
  RefillChamferAngleList();
  RefillTipAngleList();
  SetHoleKind(kDrillHole);
  EXPECT_EQ(ReportAngleLists(*CurrentWizHole()), 0);

  GetGeoSelectList().Clear(false);
  EXPECT_EQ(ReportNoGeometry(), 1);
  // The lines were last read after the back bore, so this also shows that the drill hole with both
  // lists filled wrote nothing.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:91", "0:93", " "}));
}

TEST_F(HoleCheckerTest, NotesAnglesNotListedAndTheStepSummary) {
  // The last argument asks for the heading 0:182 before the line. The third call names neither
  // list and writes nothing.
  ReportAngleNotInList(0, 37, true);
  ReportAngleNotInList(1, 135.5, false);
  ReportAngleNotInList(2, 1, false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:182", "[37] 0:183", "[135.5] 0:184"}));
  for (int32_t n : {0, 1, 2, 4, 5}) ShowWizardNote(n);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:90", " ", "0:180", " ", "0:92", " ", "0:154", " "}));
  SetHoleKind(kDrillHole);
  CWizHole& h = *CurrentWizHole();
  for (int32_t s = 0; s < kHoleStepCount; ++s) h.stepWanted[s] = 0;
  h.stepWanted[0] = h.stepWanted[2] = h.stepWanted[3] = 1;
  h.stepTool[0] = 4;
  // Both -1 and 0 mean that the step has no tool: each gives the text 0:120 without a number.
  h.stepTool[2] = -1;
  h.stepTool[3] = 0;
  ShowWizardNote(3);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0:137", "0:106 : 0:119 #4", "0:107 0:126 : 0:120", "0:127 : 0:120", " "}));
}

}  // namespace
}  // namespace wiztest
