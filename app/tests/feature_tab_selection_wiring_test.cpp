// The mill feature tab answers a new geometry selection through the selection's process-tab
// refresh as the shell wires it: the open tab of the current process shows each attribute-linked
// value again, and every other tab still reaches the refresh that was there before.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/feature_tab_selection_wiring.h"
#include "app/selection_buttons.h"
#include "document/feat_heights.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "app/tests/program_dialog_fixture.h"

namespace {

std::vector<UserAttr> gReals;
std::vector<ProcessTab> gEarlierAsked;

bool EarlierRefresh(ProcessTab tab) {
  gEarlierAsked.push_back(tab);
  return false;
}

// A wiring that chains the refresh the same way, installed after this one.
bool (*gLaterNext)(ProcessTab) = nullptr;
bool LaterRefresh(ProcessTab tab) { return gLaterNext ? gLaterNext(tab) : false; }

std::vector<uint8_t> Bytes(double v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

class FeatureTabSelection : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    MakeTool(1, 0, 0.25);
    saved_ = GetSelectionButtonHooks();
    gReals.clear();
    gEarlierAsked.clear();
    AttrLinkHooks h;
    h.globalAttrs = [](uint32_t mask, std::vector<UserAttr>* out) {
      *out = mask == kAttrMaskReal ? gReals : std::vector<UserAttr>{};
    };
    SetAttrLinkHooks(h);
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kMillFeatTabWindow)) delete d;
    ClearWindowTable();
    SetAttrLinkHooks({});
    SetSelectionButtonHooks(saved_);
    gLaterNext = nullptr;
    ProgramDialogTest::TearDown();
  }
  // A contour process whose Z top comes from the attribute "Top".
  CMillFeatTab* Open() {
    trOpInfo info = Mill(1);
    info.set(OpInfoMill::kTopZ, 0.5);
    info.set(OpInfoMill::kBottomZ, -1.0);
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = h.cp2Mode = h.bottomMode = h.csMode = 1;
    h.topMode = 2;
    h.topAttr.set(u"Top");
    PutFeatHeights(info, h);
    MakeCurrent(1, info, 1);
    EXPECT_TRUE(OpenMillFeatTab(kMillFeatTabWindow));
    return FeatTabOf(kMillFeatTabWindow);
  }
  SelectionButtonHooks saved_{};
};

TEST_F(FeatureTabSelection, ANewSelectionShowsTheLinkedValueAndPassesTheOtherTabsOn) {
  SelectionButtonHooks sel = GetSelectionButtonHooks();
  sel.refreshProcessTab = EarlierRefresh;
  SetSelectionButtonHooks(sel);
  WireFeatureTabSelection();
  WireFeatureTabSelection();  // once only: the earlier refresh is not lost
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(0.875)}};
  CMillFeatTab* tab = Open();
  ASSERT_NE(tab, nullptr);
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 19), 0.875, 1e-9);
  // Another feature is selected: its attribute's value is shown and stored.
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(1.125)}};
  UpdateProcessTabsFromSelection();
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 19), 1.125, 1e-9);
  EXPECT_NEAR(ProcessOpInfo(1).get(OpInfoMill::kTopZ), 1.125, 1e-9);
  // The contour main tab is still asked of the earlier refresh, the feature tab is not.
  EXPECT_EQ(gEarlierAsked, std::vector<ProcessTab>{ProcessTab::kContourMain});
}

TEST_F(FeatureTabSelection, WithoutAnOpenTabTheEarlierRefreshIsAsked) {
  SelectionButtonHooks sel = GetSelectionButtonHooks();
  sel.refreshProcessTab = EarlierRefresh;
  SetSelectionButtonHooks(sel);
  WireFeatureTabSelection();
  MakeCurrent(1, Mill(1), 1);
  UpdateProcessTabsFromSelection();
  EXPECT_EQ(gEarlierAsked, (std::vector<ProcessTab>{ProcessTab::kMillFeature, ProcessTab::kContourMain}));
}

TEST_F(FeatureTabSelection, TwoChainingWiringsTakingEachOtherEndTheChain) {
  SelectionButtonHooks sel = GetSelectionButtonHooks();
  sel.refreshProcessTab = nullptr;
  SetSelectionButtonHooks(sel);
  WireFeatureTabSelection();
  // A later wiring chains this one, then this one is wired again and chains the later one.
  sel = GetSelectionButtonHooks();
  gLaterNext = sel.refreshProcessTab;
  sel.refreshProcessTab = LaterRefresh;
  SetSelectionButtonHooks(sel);
  WireFeatureTabSelection();
  MakeCurrent(1, Mill(1), 1);
  UpdateProcessTabsFromSelection();  // returns: no endless call
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(0.25)}};
  ASSERT_NE(Open(), nullptr);
  gReals = {{"k_top", u"Top", kAttrTypeReal, Bytes(0.375)}};
  UpdateProcessTabsFromSelection();
  EXPECT_NEAR(GetItemReal(kMillFeatTabWindow, 19), 0.375, 1e-9);
}

}  // namespace
