// The pocket process dialog as the shell wires it: its tab 2 is the mill feature tab, which
// follows the Z-level link radio of the pocket pages, and a link committed on the feature tab
// reaches the pocket main page's Z-level group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/pocket_dialog_wiring.h"
#include "app/solids_wiring.h"
#include "document/feat_heights.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profiler_state.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/rapid_in.h"
#include "app/tests/program_dialog_fixture.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {


class FeatureTabWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    MakeTool(1, 0, 0.25);
    WirePocketDialog();
  }
  void TearDown() override {
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfilerCommandHooks(ProfilerCommandHooks{});
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131, 334}) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
    ClearWindowTable();
    ResetPocketTabPages();
    SetPocketDialogHooks({});
    SetProcessTypeTabHandlers(2, nullptr, nullptr);
    ProgramDialogTest::TearDown();
  }
  static trOpInfo Pocket(bool linked) {
    trOpInfo r = Mill(2);
    r.set(OpInfoMill::kTopZ, 0.5);
    r.set(OpInfoMill::kBottomZ, -1.0);
    trFeatHeights h{};
    h.base = 0.25;
    h.linkedBottom = -1.25;
    h.depth = -1.75;
    h.linked = linked ? 1 : 0;
    h.cp1Mode = h.cp2Mode = h.topMode = h.bottomMode = h.csMode = 1;
    PutFeatHeights(r, h);
    return r;
  }
};

TEST_F(FeatureTabWiring, ThePocketDialogsSecondTabIsTheFeatureTabAndFollowsTheLink) {
  MakeCurrent(1, Pocket(false), 1);
  ASSERT_TRUE(NewDlogWindow(kPocketDialogId, kProcessMainWindow));
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->dialogId(), kMillFeatTabDialog);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 2), 1);
  // The link set from a pocket page: the feature tab reloads its radios and values.
  SetProcessOpInfo(1, Pocket(true));
  ASSERT_NE(GetPocketDialogHooks().featurePageZGroupRadio, nullptr);
  GetPocketDialogHooks().featurePageZGroupRadio(true);
  EXPECT_EQ(TKGetItemValue(kMillFeatTabWindow, 1), 1);
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 28), 0.25, 1e-9) << "the base while linked";
  // Unlinking on the feature tab reaches the main page's Z-level radios.
  EventRecord e{};
  tab->ItemHit(2, e);
  trFeatHeights h{};
  GetFeatHeights(&h, ProcessOpInfo(1));
  EXPECT_EQ(int32_t(h.linked), 0);
  EXPECT_EQ(TKGetItemValue(kPocketMainPage, 157), 1);
  EXPECT_EQ(TKGetItemValue(kPocketMainPage, 156), 0);
}

TEST_F(FeatureTabWiring, TheProfilersDepthCommandOpensTheProfileDepthDialog) {
  WireProfileDepthDialog();
  EXPECT_EQ(GetWindowOfNumber(kProfDepthWindow), nullptr);
  ProfilerMenuCommand(3);
  auto* dialog = dynamic_cast<CProfDepthDlog*>(DialogObjectOf(kProfDepthWindow));
  ASSERT_NE(dialog, nullptr);
  // The plane mode: the depth is edited, the cylinder's radius is not.
  EXPECT_TRUE(TKIsItemEnabled(kProfDepthWindow, 2));
  EXPECT_FALSE(TKIsItemEnabled(kProfDepthWindow, 5));
  ProfilerMenuCommand(3);
  EXPECT_EQ(DialogObjectOf(kProfDepthWindow), dialog) << "the open dialog comes to the front";
  ASSERT_NE(GetProfilerDisplayHooks().depthDialogOpen, nullptr);
  EXPECT_TRUE(GetProfilerDisplayHooks().depthDialogOpen());
}

// The tab set as the program opens it marks the tabs whose settings are in use: the main tab
// always, the feature tab only while a height or the CS comes from a feature attribute.
TEST_F(FeatureTabWiring, ThePocketTabSetOpensWithTheMarksOfItsRecord) {
  struct Case {
    const char* what;
    int32_t csMode;
    bool featureTabMarked;
  };
  const Case cases[] = {{"CS from the list", 1, false}, {"CS from an attribute", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trOpInfo r = Pocket(false);
    trFeatHeights h{};
    GetFeatHeights(&h, r);
    h.csMode = c.csMode;
    PutFeatHeights(r, h);
    MakeCurrent(1, r, 1);
    ASSERT_TRUE(NewDlogWindow(kPocketDialogId, kProcessMainWindow));
    ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->data.tabs.tabCount, 2);
    const auto* flags = reinterpret_cast<const uint32_t*>(*bar->data.tabs.flags);
    EXPECT_NE(flags[0] & 2u, 0u) << "the main tab";
    EXPECT_EQ((flags[1] & 2u) != 0, c.featureTabMarked) << "the feature tab";
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131}) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
    ResetPocketTabPages();
  }
}

}  // namespace
