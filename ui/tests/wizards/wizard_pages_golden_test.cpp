// The wizard's windows as they draw themselves, against goldens: the hole kind page, the drill
// page of a new hole in an inch part, the build page with processes selected and the checker
// after a check of the drill page.
#include <utility>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/processes.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/pictures/pic_cache.h"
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

class WizardPagesGolden : public WizardTest {
 protected:
  // The pages' pictures where the program finds them: the wizard file (here the test's, which
  // holds the numbered texts) for the picture cache, and the toolkit's block for the buttons.
  void SetUp() override {
    WizardTest::SetUp();
    if (HasFatalFailure()) return;
    const int16_t current = CurResFile();
    UseResFile(compiled_);
    std::vector<std::pair<int16_t, Handle>> pictures;
    for (int16_t i = 1; i <= Count1Resources(FourCC("PICT")); ++i) {
      Handle h = Get1IndResource(FourCC("PICT"), i);
      ASSERT_NE(h, nullptr) << i;
      int16_t id = 0;
      ResType type = 0;
      GetResInfo(h, &id, &type, nullptr);
      ASSERT_EQ(HandToHand(&h), noErr);
      pictures.emplace_back(id, h);
    }
    UseResFile(refnums.wizardRefNum);
    for (auto& [id, h] : pictures) addresource(h, FourCC("PICT"), id, "");
    UseResFile(current);
    block_.wizardRef = refnums.wizardRefNum;
    TKSetGlobalsBlock(&block_);
    gPicCache.Clear();
  }
  void TearDown() override {
    TKSetGlobalsBlock(nullptr);
    gPicCache.Clear();
    WizardTest::TearDown();
  }
  TKGlobalsBlock block_{};
};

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

// With the program's control definition the pages' picture buttons show their pictures as drawn
// (the picture files themselves are the reference), pixel for pixel over the button.
TEST_F(WizardPagesGolden, ThePicturedButtonsShowTheirPictures) {
  const ControlDefProcPtr before = GetCdefProc(0);
  SetCdefProc(0, ControlDefProc0);
  struct Case {
    int16_t window, item;
    const char* picture;
  };
  const Case cases[] = {{kDrillPageWindow, 25, "check"},       {kPatternWindow, 8, "construction_1"},
                        {kPatternWindow, 12, "construction_5"}, {kPatternWindow, 15, "construction_8"},
                        {kBuildWindow, 8, "make_processes"},     {kBuildWindow, 9, "make_operations"}};
  // A process selected: the build page shows its second button.
  AddTool(1, holetest::ToolSpec{6, 0.25, 3, 118});
  NewProcessSlot(2);
  SetProcessStatus(2, 2);
  SetProcessTool(2, 1);
  DoWizardCommand(1);
  Hit(kHoleShapeWindow, 8);
  Hit(kDrillPageWindow, kWizNextItem);
  ASSERT_EQ(GetWizardPageIndex(kHoleWizard), 2);
  GetWizardPage(kHoleWizard, 3)->Open();
  for (const Case& c : cases) {
    const DecodedPNG drawn = Drawn(c.window);
    const DecodedPNG want = kvimage::ReadTestPNG(std::string(KV_DISPLAY_GOLDEN_DIR) +
                                                 "/../../../../resources/wizard/hole_pictures/page_pictures/" + c.picture + ".png");
    ASSERT_GT(want.width, 0) << c.picture;
    WindowPtr w = GetWindowOfNumber(c.window);
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(w, c.item, &type, &h, &box);
    ASSERT_EQ(box.right - box.left, want.width) << c.picture;
    ASSERT_EQ(box.bottom - box.top, want.height) << c.picture;
    int32_t differing = 0;
    for (int32_t y = 0; y < want.height; ++y)
      for (int32_t x = 0; x < want.width; ++x)
        differing += kvimage::PixelAt(drawn, box.left + x, box.top + y) != kvimage::PixelAt(want, x, y);
    EXPECT_EQ(differing, 0) << c.picture;
  }
  SetCdefProc(0, before);
}

}  // namespace
}  // namespace wiztest
