// Tooltips and balloon help in the shell: the toolbox's balloon request answered for a real
// dialog, the idle steps, the Help menu's tooltip options and the start-up step.
#include "app/help_tips_wiring.h"

#include "app/event_pending.h"
#include "app/idle.h"
#include "app/load_time_hooks.h"
#include "app/startup_hooks.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "platform/tooltips.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/tooltips_dialog.h"
#include "ui/tests/support/help_tips_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int16_t kWin = 40;

class HelpTipsWiringTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    // The dialog takes the toolbox's own frame, whose content is the whole port: a run of the
    // program before leaves its frames installed, which put the title inside the port over the
    // items this test points at.
    savedWdef_ = GetWdefProc(0);
    SetWdefProc(0, nullptr);
    savedEvents_ = GetEventPendingHooks();
    DitlRecord d;
    d.items.push_back(Button({10, 10, 30, 90}, "Run"));
    d.items.push_back(Button({40, 10, 60, 90}, "Stop"));
    AddDialog(900, Rect{100, 100, 300, 400}, d);
    DitlRecord prefs;
    prefs.items.push_back({0, {44, 150, 60, 200}, editText, "6"});
    prefs.items.push_back({0, {41, 147, 63, 203}, uint8_t(userItem + itemDisable), ""});
    prefs.items.push_back({0, {14, 12, 32, 260}, uint8_t(ctrlItem + chkCtrl), "Show tooltips"});
    prefs.items.push_back({0, {44, 12, 60, 140}, statText, "Delay"});
    prefs.items.push_back({0, {44, 210, 60, 260}, statText, "ticks"});
    prefs.items.push_back({0, {72, 12, 90, 260}, uint8_t(ctrlItem + chkCtrl), "Show item numbers"});
    AddDialog(kTooltipDialog, Rect{80, 500, 184, 780}, prefs);
    AddStr(kWin * 100 + 1, "Runs the job");  // the tooltip and the help text alike
    dialog_ = Open(900, kWin);
    TKInitButton(true, kWin, 1, 0);
    TKInitButton(true, kWin, 2, 0);
    WireHelpTips();
    TooltipHooks tips = GetTooltipHooks();
    tips.tooltipFile = [] { return helptest::gTipFile; };
    SetTooltipHooks(tips);
  }
  void TearDown() override {
    SetBalloonHelp(false, false);
    SetEventPendingHooks(savedEvents_);
    SetBalloonHelpHooks(BalloonHelpHooks{});
    UnregisterAppStep("InitTooltips");
    HelpTipsTest::TearDown();
    SetWdefProc(0, savedWdef_);
  }
  CDlog* dialog_ = nullptr;
  WindowDefProcPtr savedWdef_ = nullptr;
  EventPendingHooks savedEvents_;
};

TEST_F(HelpTipsWiringTest, TheToolboxsBalloonRequestIsAnsweredForTheItemUnderThePoint) {
  // The procedure the program installs for hook kind 8 before its entry.
  ZMKXEventHookProc hook = BalloonHelpRequestHook;
  const Rect item = TKGetItemRect(dialog_->GetWindow(), 1);
  const Point centre = Global(dialog_->GetWindow(), Point{int16_t((item.top + item.bottom) / 2),
                                                          int16_t((item.left + item.right) / 2)});
  struct Case {
    uint8_t flags;
    int32_t item;
    bool windowFound;
    bool anchor;
    const char* text;
  } const cases[] = {
      {0, 77, false, false, ""},
      {1, 1, true, true, ""},
      {2, 1, false, true, "Runs the job"},  // the item and window already in the record
      {3, 1, true, true, "Runs the job"},
  };
  for (const Case& c : cases) {
    BalloonHelpRequest r{};
    static_assert(sizeof r == 286);
    r.flags = c.flags;
    r.point = Global(dialog_->GetWindow(), Point{15, 20});
    r.window = c.flags == 2 ? dialog_->GetWindow() : nullptr;
    r.item = c.flags == 2 ? 1 : 77;
    r.placement = -1;
    EventRecord e{};
    e.message = reinterpret_cast<intptr_t>(&r);
    EXPECT_EQ(hook(8, &e), 0);
    EXPECT_EQ(int32_t{r.item}, c.item) << int(c.flags);
    if (c.windowFound) EXPECT_EQ(r.window, dialog_->GetWindow()) << int(c.flags);
    if (c.anchor) {
      EXPECT_EQ(int16_t{r.anchor.h}, centre.h) << int(c.flags);
      EXPECT_EQ(int16_t{r.anchor.v}, centre.v) << int(c.flags);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.helpText + 1), r.helpText[0]), c.text) << int(c.flags);
    EXPECT_EQ(int32_t{r.placement}, (c.flags & 2) ? 0 : -1) << int(c.flags);
  }
}

TEST_F(HelpTipsWiringTest, TheIdleStepsShowAndCloseTipsAndBalloons) {
  SetTooltipDelay(0);
  MouseAt(kWin, Point{20, 50});
  RunIdleStep("TooltipIdle");
  RunIdleStep("TooltipForWindow");
  RunIdleStep("TooltipForWindow");
  ZMKXToolTipShown tip;
  ASSERT_TRUE(ZMKXGetShownToolTip(&tip));
  EXPECT_EQ(tip.text, "Runs the job");
  MouseAt(kWin, Point{150, 200});
  RunIdleStep("TooltipIdle");
  EXPECT_FALSE(ZMKXGetShownToolTip(nullptr));

  MouseAt(kWin, Point{20, 50});
  RunIdleStep("BalloonHelpIdle");
  ZMKXBalloonShown b;
  ASSERT_TRUE(ZMKXGetShownBalloon(0, &b));
  EXPECT_EQ(b.text, "Runs the job");
  ShowBalloonHelp(0);  // the idle pass with balloon help off
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr));
}

TEST_F(HelpTipsWiringTest, TheHelpMenusTooltipCommandOpensItsDialogAndStartUpLoadsThePrefs) {
  RunPendingMenuCommand("CTooltip", 102);
  CDlog* d = DialogObjectOf(kTooltipPrefsWindow);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(dynamic_cast<CTooltip*>(d), nullptr);
  EXPECT_TRUE(IsAppStepRegistered("InitTooltips"));
  SetTooltipDelay(99);
  EXPECT_TRUE(RunAppStep("InitTooltips", false));
  EXPECT_EQ(GetTooltipDelay(), kDefaultTooltipDelay);
}

TEST_F(HelpTipsWiringTest, APictureControlShowsItsBalloonOrItsTip) {
  const ToolkitHooks& hooks = GetToolkitHooks();
  ASSERT_NE(hooks.showControlHelp, nullptr);
  const Rect control{40, 10, 60, 90};  // item 2's place
  const Point centre{50, 50};
  AddStr(kWin * 100 + 2, "Stops the job");
  SetPort(dialog_->GetWindow());
  // Balloon help on: the balloon at the control's centre.
  SetBalloonHelp(true, false);
  EXPECT_TRUE(hooks.showControlHelp(kWin, 2, centre, &control));
  ZMKXBalloonShown b;
  ASSERT_TRUE(ZMKXGetShownBalloon(0, &b));
  EXPECT_EQ(b.text, "Stops the job");
  const Point g = Global(dialog_->GetWindow(), centre);
  EXPECT_EQ(b.tail.h, g.h);
  EXPECT_EQ(b.tail.v, g.v);
  EXPECT_FALSE(ZMKXGetShownToolTip(nullptr));
  // Off: the tip, over the control's rectangle.
  SetBalloonHelp(false, false);
  HideBalloonHelp(0);
  EXPECT_TRUE(hooks.showControlHelp(kWin, 2, centre, &control));
  ZMKXToolTipShown tip;
  ASSERT_TRUE(ZMKXGetShownToolTip(&tip));
  EXPECT_EQ(tip.text, "Stops the job");
  const Point corner = Global(dialog_->GetWindow(), Point{control.top, control.left});
  EXPECT_EQ(tip.itemRect.top, corner.v);
  EXPECT_EQ(tip.itemRect.left, corner.h);
  // Tips off: nothing.
  CloseTooltip();
  SetTooltipsEnabled(false);
  EXPECT_FALSE(hooks.showControlHelp(kWin, 2, centre, &control));
  EXPECT_FALSE(ZMKXGetShownToolTip(nullptr));
}

}  // namespace
