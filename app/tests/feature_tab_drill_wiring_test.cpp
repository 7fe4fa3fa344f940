// The drilling feature tab (window 136) with its hole items wired as the shell wires them: Z top,
// the own bottom, the full-diameter Z, the diameter at the top, the retract height and the
// retract radios are shown and stored by the drilling tab's level routines. The drill is a
// 118-degree point of radius 0.25; the cone values are worked out here from its angle.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "app/feature_tab_drill_wiring.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "document/feat_heights.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/kinds/hole_tools.h"
#include "ui/processdlg/drill_hole_items.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "app/tests/inch_drill.h"
#include "app/tests/program_dialog_fixture.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

constexpr double kRad = M_PI / 180.0;
// The point's length, and the bottom that cuts diameter d at Z top 0.
const double kPoint = 0.25 / std::tan(59 * kRad);
double BottomFor(double d) { return -(d / 2) / std::tan(59 * kRad); }

constexpr OpInfoField<double> kRetractHeight{41};
constexpr OpInfoField<int32_t> kRetractMode{3163};
constexpr OpInfoField<int32_t> kDepthMode{3337};
constexpr OpInfoField<uint8_t> kAbsolute{3341};
constexpr int16_t kW = kDrillFeatTabWindow;


class FeatureTabDrillWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(drilltest::MakeInchDrill(3, 0.25, 118));
    WireFeatureTabDrillItems();
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kW)) delete d;
    ClearWindowTable();
    SetDrillHoleItemsHooks({});
    SetToolStatus(3, 0);
    ProgramDialogTest::TearDown();
  }
  // An unlinked drilling process: Z top 0, bottom -1, base 0.25, retract height 0.4 in mode 0,
  // an absolute depth that is not the selection's.
  static trOpInfo Drilling() {
    trOpInfo r = Mill(0);
    r.set(OpInfoMill::kTopZ, 0.0);
    r.set(OpInfoMill::kBottomZ, -1.0);
    r.set(kRetractHeight, 0.4);
    r.set(kRetractMode, 0);
    r.set(kDepthMode, 6);
    r.set(kAbsolute, uint8_t(1));
    trFeatHeights h{};
    h.base = 0.25;
    h.linkedBottom = -1.25;
    h.depth = -1.25;
    h.cp1Mode = h.cp2Mode = h.topMode = h.bottomMode = h.csMode = 1;
    PutFeatHeights(r, h);
    return r;
  }
  CMillFeatTab* Open(const trOpInfo& info) {
    MakeCurrent(1, info, 3);
    EXPECT_TRUE(OpenNewDialog(new CMillFeatTab(kW, kDrillFeatTabDialog)));
    CMillFeatTab* tab = FeatTabOf(kW);
    EXPECT_TRUE(tab && tab->holeItems()) << "the shell's wiring gives the drilling tab its hole items";
    return tab;
  }
  static double Stored(OpInfoField<double> f) { return ProcessOpInfo(1).get(f); }

};

TEST_F(FeatureTabDrillWiring, EachHoleItemCommitsThroughTheLevelRoutines) {
  struct Case {
    const char* what;
    int32_t depthMode;
    int16_t item;
    double value;
    double top, bottom, retractHeight;
    // The stored linked bottom: the bottom less the base, except while the bottom comes from the
    // hole, when the heights group leaves the stored linked values as they were.
    double linkedBottom;
  };
  const Case cases[] = {
      {"Z top", 6, 19, 0.2, 0.2, -1.0, 0.4, -1.25},
      {"own bottom", 6, 28, -0.8, 0.0, -0.8, 0.4, -1.05},
      {"own bottom, depth from the geometry (nothing selected: Z 0)", 0, 28, -0.8, 0.0, 0.0, 0.4, -1.25},
      {"full-diameter Z", 6, 38, -0.5, 0.0, -0.5 - kPoint, 0.4, -0.75 - kPoint},
      {"diameter at the top", 6, 40, 0.3, 0.0, BottomFor(0.3), 0.4, BottomFor(0.3) - 0.25},
      {"retract height", 6, 62, 0.75, 0.0, -1.0, 0.75, -1.25},
  };
  for (const Case& c : cases) {
    trOpInfo info = Drilling();
    info.set(kDepthMode, c.depthMode);
    CMillFeatTab* tab = Open(info);
    ASSERT_NE(tab, nullptr) << c.what;
    SetItemReal(kW, c.item, c.value);
    EXPECT_EQ(tab->ItemChanged(c.item), 1) << c.what;
    EXPECT_NEAR(Stored(OpInfoMill::kTopZ), c.top, 1e-9) << c.what;
    EXPECT_NEAR(Stored(OpInfoMill::kBottomZ), c.bottom, 1e-9) << c.what;
    EXPECT_NEAR(Stored(kRetractHeight), c.retractHeight, 1e-9) << c.what;
    // The items the bottom drives show the stored bottom.
    EXPECT_NEAR(GetItemReal(kW, 28), c.bottom, 1e-4) << c.what;
    EXPECT_NEAR(GetItemReal(kW, 38), c.bottom + kPoint, 1e-4) << c.what;
    trFeatHeights h{};
    GetFeatHeights(&h, ProcessOpInfo(1));
    EXPECT_NEAR(h.linkedBottom, c.linkedBottom, 1e-9) << c.what;
    delete tab;
  }
}

TEST_F(FeatureTabDrillWiring, TheRetractRadiosStoreTheModeAndShowTheValueOfMode2) {
  trOpInfo info = Drilling();
  info.set(kRetractMode, 2);
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  EXPECT_NE(TKGetItemValue(kW, 59), 0);
  EXPECT_TRUE(TKIsItemVisible(kW, 62));
  EXPECT_NEAR(GetItemReal(kW, 62), 0.4, 1e-9);
  struct Case {
    int16_t radio;
    int32_t mode;
    bool valueShown;
  };
  EventRecord e{};
  for (const Case& c : {Case{57, 0, false}, Case{67, 3, false}, Case{59, 2, true}, Case{58, 1, false}}) {
    tab->ItemHit(c.radio, e);
    EXPECT_EQ(ProcessOpInfo(1).get(kRetractMode), c.mode) << c.radio;
    EXPECT_EQ(TKIsItemVisible(kW, 62), c.valueShown) << c.radio;
    EXPECT_EQ(TKIsItemVisible(kW, 63), !c.valueShown) << c.radio;
  }
  // Stored from outside: the reload turns on that mode's radio and shows its value.
  trOpInfo r = ProcessOpInfo(1);
  r.set(kRetractMode, 2);
  r.set(kRetractHeight, 0.9);
  SetProcessOpInfo(1, r);
  RefreshRetractItems();
  EXPECT_NE(TKGetItemValue(kW, 59), 0);
  EXPECT_EQ(TKGetItemValue(kW, 58), 0);
  EXPECT_TRUE(TKIsItemVisible(kW, 62));
  EXPECT_NEAR(GetItemReal(kW, 62), 0.9, 1e-9);
  delete tab;
}

TEST_F(FeatureTabDrillWiring, TheShownFullDiameterZCommittedAgainLeavesTheBottomAlone) {
  CMillFeatTab* tab = Open(Drilling());
  ASSERT_NE(tab, nullptr);
  // The item shows the value at the display precision; taken back it must not move the bottom.
  EXPECT_NEAR(GetItemReal(kW, 38), -1.0 + kPoint, 1e-4);
  EXPECT_EQ(tab->ItemChanged(38), 1);
  EXPECT_DOUBLE_EQ(Stored(OpInfoMill::kBottomZ), -1.0);
  EXPECT_EQ(tab->ItemChanged(40), 1);
  EXPECT_DOUBLE_EQ(Stored(OpInfoMill::kBottomZ), -1.0);
  delete tab;
}

TEST_F(FeatureTabDrillWiring, ALinkedProcessKeepsItsBaseInTheBottomItem) {
  trOpInfo info = Drilling();
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  h.linked = 1;
  PutFeatHeights(info, h);
  CMillFeatTab* tab = Open(info);
  ASSERT_NE(tab, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 28), 0.25, 1e-9) << "the base while linked";
  SetItemReal(kW, 19, 0.1);
  EXPECT_EQ(tab->ItemChanged(19), 1);
  EXPECT_NEAR(Stored(OpInfoMill::kTopZ), 0.1, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 28), 0.25, 1e-9) << "the level routines leave the base alone";
  delete tab;
}

}  // namespace
