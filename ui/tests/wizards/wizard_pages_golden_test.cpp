// The wizard's windows as they draw themselves, against goldens: the hole kind page, the drill
// page of a new hole in an inch part, the build page with processes selected and the checker
// after a check of the drill page.
#include "display/tests/support/image_compare.h"
#include "document/processes.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/drill_page.h"

namespace wiztest {
namespace {

DecodedPNG Drawn(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  EXPECT_NE(w, nullptr) << window;
  if (!w) return {};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  if (IsDialog(w)) DrawDialog(w);
  SetPort(saved);
  return kvimage::FromPort(reinterpret_cast<GrafPtr>(w));
}

class WizardPagesGolden : public WizardTest {};

TEST_F(WizardPagesGolden, TheHoleKindPage) {
  DoWizardCommand(1);
  EXPECT_EQ(kvimage::CompareWithGolden(Drawn(kHoleShapeWindow), "hole_wizard_kind_page.png", {}), "");
}

TEST_F(WizardPagesGolden, TheDrillPageOfANewInchHole) {
  DoWizardCommand(1);
  Hit(kHoleShapeWindow, 8);
  ASSERT_NE(dynamic_cast<CDrill*>(GetWizardPage(kHoleWizard, 1)), nullptr);
  EXPECT_EQ(kvimage::CompareWithGolden(Drawn(kDrillPageWindow), "hole_wizard_drill_page.png", {}), "");
}

TEST_F(WizardPagesGolden, TheBuildPageWithProcessesSelected) {
  AddTool(1, holetest::ToolSpec{6, 0.25, 3, 118});
  NewProcessSlot(2);
  SetProcessStatus(2, 2);
  SetProcessTool(2, 1);
  DoWizardCommand(1);
  CWizDlog* build = GetWizardPage(kHoleWizard, 3);
  ASSERT_NE(build, nullptr);
  build->Open();
  EXPECT_EQ(kvimage::CompareWithGolden(Drawn(kBuildWindow), "hole_wizard_build_page.png", {}), "");
}

TEST_F(WizardPagesGolden, TheCheckerAfterACheckOfTheDrillPage) {
  DoWizardCommand(1);
  Hit(kHoleShapeWindow, 8);
  Hit(kDrillPageWindow, 25);  // the check button
  ASSERT_NE(GetWindowOfNumber(kWizardCheckerWindow), nullptr);
  ASSERT_GT(GetCheckerLineCount(kWizardCheckerWindow), 0);
  CChecker* c = CheckerOf(kWizardCheckerWindow);
  ASSERT_NE(c, nullptr);
  c->DrawContent(true);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(c->GetWindow())),
                                       "hole_wizard_checker.png", {}),
            "");
}

}  // namespace
}  // namespace wiztest
