// The build page: its texts and buttons follow the process and operation selections, an update
// with an unchanged selection redraws nothing, and button 8 makes one process per step.
#include <string>

#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "platform/quickdraw.h"
#include "toolkit/items/dlog_item_rec.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/build_page.h"

namespace wiztest {
namespace {

// Checks the build page by changing process and operation selections from outside it and reading
// which items are visible, what the user texts say and whether the window has anything left to
// redraw. Selections live in the document's process and tile state, so the page learns of them
// when it opens or when an update is called. The redraw checks depend on order: the pending region
// is emptied first, then the update runs, then the region is inspected.
constexpr int16_t kW = kBuildWindow;

// The text is stored with its length in the first byte and the characters after it. An item that
// is absent or of another kind gives a marker string, so the comparison fails with a readable
// message.
std::string UserText(int16_t item) {
  const DlogItemRec* r = TKItemRec(kW, item);
  if (!r || r->kind != kTKUserText) return "<not a user text>";
  return std::string(reinterpret_cast<const char*>(r->data.userText.style.text + 1), r->data.userText.style.text[0]);
}

// A missing window counts as a failure here, not as nothing to redraw.
bool NothingToRedraw() {
  WindowPtr w = GetWindowOfNumber(kW);
  return w && EmptyRgn(w->updateRgn);
}

// ValidRect works on the current port, so the window is made current for the call and the earlier
// port is put back.
void NothingPending() {
  WindowPtr w = GetWindowOfNumber(kW);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  ValidRect(&w->portRect);
  SetPort(saved);
}

class BuildPageTest : public WizardTest {
 protected:
  // Fetches the page by its index and opens it directly, without walking through the pages before
  // it.
  CBuild* OpenBuildPage() {
    DoWizardCommand(1);
    auto* page = dynamic_cast<CBuild*>(GetWizardPage(kHoleWizard, 3));
    EXPECT_NE(page, nullptr);
    if (page) page->Open();
    return page;
  }
};

TEST_F(BuildPageTest, ProcessesSelectedBeforeTheFirstUpdateShowTheOperationsButtonAtOnce) {
  AddTool(1, holetest::ToolSpec{6, 0.25, 3, 118});
  NewProcessSlot(4);
  SetProcessStatus(4, 2);
  // Status 2 is what the page treats as selected. It is set before the page opens, so the checks
  // below need no explicit update.
  SetProcessTool(4, 1);
  ASSERT_EQ(GetProcessStatus(4), 2);
  CBuild* page = OpenBuildPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(TKIsItemVisible(kW, 9));
  EXPECT_FALSE(TKIsItemVisible(kW, 13));
  EXPECT_EQ(UserText(11), "0:121");
  EXPECT_TRUE(TKIsItemVisible(kW, 14));
  EXPECT_EQ(UserText(12), "0:23");
  EXPECT_FALSE(TKIsItemVisible(kW, 15));
  EXPECT_STREQ(page->Title(), "0:25");
  EXPECT_FALSE(TKIsItemEnabled(kW, kWizNextItem));
}

TEST_F(BuildPageTest, OperationSelectionSwitchesItsOwnTextOnlyAndAnUnchangedOneRedrawsNothing) {
  CBuild* page = OpenBuildPage();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(TKIsItemVisible(kW, 9));
  EXPECT_TRUE(TKIsItemVisible(kW, 13));
  EXPECT_EQ(UserText(11), "0:22");
  EXPECT_FALSE(TKIsItemVisible(kW, 14));
  // Compared again after the operation changes, to show that the process texts were not set a
  // second time.
  const int32_t processTexts = page->ProcessTextUpdates();
  NothingPending();
  page->UpdateBuildPage();
  EXPECT_TRUE(NothingToRedraw());
  SetOpTileSelected(7, true);
  page->UpdateBuildPage();
  EXPECT_EQ(UserText(12), "0:123");
  EXPECT_TRUE(TKIsItemVisible(kW, 15));
  EXPECT_EQ(UserText(11), "0:22");
  EXPECT_EQ(page->ProcessTextUpdates(), processTexts);
  NothingPending();
  // The free function must skip unchanged selections just as the page's own method does.
  UpdateBuildPageIfOpen();
  EXPECT_TRUE(NothingToRedraw());
  SetOpTileSelected(7, false);
  page->UpdateBuildPage();
  EXPECT_EQ(UserText(12), "0:23");
  EXPECT_FALSE(TKIsItemVisible(kW, 15));
  DeselectAllTiles();
}

TEST_F(BuildPageTest, ButtonEightMakesOneProcessPerWantedStepWithATool) {
  AddTool(1, holetest::ToolSpec{8, 0.5, 3, 90});  // spot drill
  AddTool(2, holetest::ToolSpec{6, 0.25, 3, 118});
  SetHoleKind(kDrillHole);
  SetDiameter(0.25);
  SetDepth(0.5);
  SetChamferSize(0.02);
  // Every step is written, not just the two wanted, so that no step proposed earlier can add a
  // process.
  for (int32_t s = 0; s < kHoleStepCount; ++s) SetStepWanted(s, s == 0 || s == 1);
  SetStepTool(0, 1);
  SetStepTool(1, 2);
  CBuild* page = OpenBuildPage();
  ASSERT_NE(page, nullptr);
  Hit(kW, 8);
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessTool(1), 1);
  EXPECT_EQ(GetProcessStatus(2), 2);
  EXPECT_EQ(GetProcessTool(2), 2);
  // Two wanted steps fill slots 1 and 2; an empty slot 3 shows that nothing more was made.
  EXPECT_EQ(GetProcessStatus(3), 0);
  // The new processes come out selected, so the page already shows its selected-process state
  // without a separate update call.
  EXPECT_TRUE(TKIsItemVisible(kW, 9));
  EXPECT_EQ(UserText(11), "0:121");
}

}  // namespace
}  // namespace wiztest
