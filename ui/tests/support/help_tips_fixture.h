#pragma once
// Headless windows and dialogs for the tooltip and balloon tests: the window-object fixture's
// private resource file also stands in for the tooltip, prompt, language and defaults files;
// the tick seam is a counter the tests set, and balloon help is a switch the tests flip.
#include "platform/events.h"
#include "platform/resource_records.h"
#include "platform/tooltips.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/framework/tooltips.h"

#include <string>
#include <vector>

namespace helptest {

inline uint32_t gNow = 0;
inline bool gBalloonOn = false;
inline int16_t gTipFile = -1;

class HelpTipsTest : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    tktest::WindowObjectTest::SetUp();
    gNow = 0;
    gBalloonOn = false;
    gTipFile = file_;
    saved_ = refnums;
    refnums.promptRefNum = file_;
    refnums.lumStrRefNum = file_;
    refnums.defaultRefNum = file_;
    SetTickSource([] { return gNow; });
    ResetTooltipState();
    ResetBalloonHelpState();
    TooltipHooks hooks;
    hooks.tooltipFile = [] { return gTipFile; };
    hooks.balloonHelpOn = [] { return gBalloonOn; };
    SetTooltipHooks(hooks);
    SetHelpBalloonHooks(HelpBalloonHooks{});
    SetScriptRunning(false);
  }
  void TearDown() override {
    ResetTooltipState();
    ResetBalloonHelpState();
    SetTooltipHooks(TooltipHooks{});
    SetHelpBalloonHooks(HelpBalloonHooks{});
    SetScriptRunning(false);
    SetKeyModifiers(0);
    tktest::WindowObjectTest::TearDown();
    refnums = saved_;
  }

  void AddStr(int16_t id, const std::string& text) {
    std::vector<uint8_t> bytes{uint8_t(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    Add("STR ", id, bytes);
  }
  void AddList(int16_t id, const std::vector<std::string>& items) { Add("STR#", id, EncodeStrList(items)); }
  static DitlItem Button(RecRect r, const char* title) { return DitlItem{0, r, uint8_t(ctrlItem + btnCtrl), title}; }

  // A plain dialog object in slot n (the test's resource file holds dlogId).
  CDlog* Open(int16_t dlogId, int16_t n) {
    auto* d = new CDlog(dlogId, n, false);
    EXPECT_TRUE(d->HasWindow());
    return d;
  }
  // The mouse over a point local to window n.
  void MouseAt(int16_t n, Point local) { SetMouseState(Global(GetWindowOfNumber(n), local), false); }

  RefNums saved_{};
};

}  // namespace helptest
