// A tip and a balloon over a dialog, as the composed screen shows them, against goldens.
#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/tooltips.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/framework/tooltips.h"
#include "ui/tests/support/help_tips_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a small dialog with help strings, brings up one popup over it, and compares the whole
// composed screen with a stored picture. SetUp shrinks the main device to 400 by 240, so the
// picture is small and its size is fixed. Each test moves the mouse, drives the tip or balloon
// code and asserts that the popup is up before Screen draws the device offscreen.
constexpr int16_t kWin = 40;

class HelpPopupsGoldenTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    const Rect small{0, 0, 240, 400};
    ZMKXSetMainDeviceBounds(&small);
    DitlRecord d;
    d.items.push_back(Button({12, 12, 32, 92}, "Run"));
    d.items.push_back({0, {44, 12, 60, 160}, uint8_t(ctrlItem + chkCtrl), "Rapid moves"});
    d.items.push_back(Button({76, 180, 96, 260}, "Close"));
    AddDialog(905, Rect{60, 40, 170, 320}, d);
    // Help strings are numbered by window times 100 plus item, so the button's is 4001 and the
    // check box's 4002.
    AddStr(kWin * 100 + 1, "Runs the job");
    AddStr(kWin * 100 + 2, "Rapid moves go at the machine's full speed between cuts.");
    dialog_ = Open(905, kWin);
    TKInitButton(true, kWin, 1, 0);
    TKInitCheck(true, 0, kWin, 2, 2);  // help field 2: the balloon below, leaning right
    TKInitButton(true, kWin, 3, 0);
    ShowWindow(dialog_->GetWindow());
    SetPort(dialog_->GetWindow());
    DrawDialog(dialog_->GetWindow());
  }
  void TearDown() override {
    // The device bounds outlive the test, so they are put back here.
    const Rect full{0, 0, 1024, 1280};
    ZMKXSetMainDeviceBounds(&full);
    HelpTipsTest::TearDown();
  }
  static DecodedPNG Screen() {
    const Rect r = (**GetMainDevice()).gdRect;
    CGrafPtr port = NewOffscreenPort(&r, 32);
    ComposeScreen(port);
    DecodedPNG img = kvimage::FromPort(port);
    DisposeOffscreenPort(port);
    return img;
  }
  CDlog* dialog_ = nullptr;
};

TEST_F(HelpPopupsGoldenTest, ATipBelowTheButton) {
  SetTooltipDelay(0);
  // Points are vertical first: 22 down and 50 across falls inside the Run button's {12, 12, 32,
  // 92}.
  MouseAt(kWin, Point{22, 50});
  TooltipIdle(kWin);
  TooltipIdle(kWin);
  ASSERT_TRUE(IsTooltipShown());
  EXPECT_EQ(kvimage::CompareWithGolden(Screen(), "help_tip_over_dialog.png", {}), "");
}

TEST_F(HelpPopupsGoldenTest, ABalloonAtTheCheckBox) {
  MouseAt(kWin, Point{52, 60});
  TrackBalloonHelp(kWin);
  ASSERT_TRUE(ZMKXGetShownBalloon(0, nullptr));
  EXPECT_EQ(kvimage::CompareWithGolden(Screen(), "help_balloon_over_dialog.png", {}), "");
}

}  // namespace
