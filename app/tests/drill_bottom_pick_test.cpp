// A geometry pick ending on the drilling main tab's bottom item (window 132, item 80) as the
// program routes it: the focused field's interrogation hands a picked hole feature to the tab,
// which has the program's interrogation fill the item with the Z the pick names and commits it.
// The hole feature's axis comes from the interrogation's hole hook: top Z 0, bottom Z -1.5.
#include <gtest/gtest.h>

#include "app/drill_dialog_wiring.h"
#include "app/interrogation.h"
#include "document/feat_heights.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/drill_hole_items.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "app/tests/inch_drill.h"
#include "app/tests/program_dialog_fixture.h"

namespace {

namespace DD = OpInfoDrillDialog;

bool HoleAxis(const GeoRef&, int16_t, TPt3d* bottom, TPt3d* top) {
  *bottom = TPt3d{1, 2, -1.5};
  *top = TPt3d{1, 2, 0};
  return true;
}

class DrillBottomPick : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(drilltest::MakeInchDrill(3, 0.125, 118));
    WireDrillDialog();
    InterrogationHooks hooks;
    hooks.holeAxis = HoleAxis;
    SetInterrogationHooks(hooks);
  }
  void TearDown() override {
    for (int16_t w : {369, 136, 135, 134, 133, 132, 131}) {
      if (CWind* object = WindowObjectOf(w)) delete object;
    }
    SetInterrogationHooks({});
    SetDrillDialogPickHooks({});
    SetDrillHoleItemsHooks({});
    SetToolStatus(3, 0);
    ProgramDialogTest::TearDown();
  }
  // An own-bottom drilling: Z top 0, bottom -0.5, absolute heights.
  static trOpInfo Drilling() {
    trOpInfo r = Mill(0);
    r.set(OpInfoMill::kTopZ, 0.0);
    r.set(OpInfoMill::kBottomZ, -0.5);
    r.set(DD::kCP1, 1.0);
    r.set(DD::kNotLinkedFlag, uint8_t(1));
    r.set(DD::kHoleDepthSource, 6);
    trFeatHeights h{};
    h.cp1Mode = h.cp2Mode = h.bottomMode = h.topMode = h.csMode = 1;
    PutFeatHeights(r, h);
    return r;
  }
  static void Focus(int16_t window, int16_t item) {
    WindowPtr w = GetWindowOfNumber(window);
    ASSERT_NE(w, nullptr);
    reinterpret_cast<DialogPeek>(w)->editField = int16_t(item - 1);
  }
};

TEST_F(DrillBottomPick, APickedHoleFeatureGivesTheBottomItsZAndCommitsIt) {
  MakeCurrent(1, Drilling(), 3);
  auto* dialog = new CMDrill(true);
  ASSERT_TRUE(dialog->HasWindow());
  ASSERT_NE(MainDrillTab(), nullptr);
  Focus(kMainDrillTabWindow, 80);
  InterrogatePick(kMainDrillTabWindow, GeoRef{1, kGeoHole}, 0, false, false, nullptr, -1, -1);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), -1.5, 1e-9);
  EXPECT_NEAR(ProcessOpInfo(1).get(OpInfoMill::kBottomZ), -1.5, 1e-9);
  // A line gives the bottom nothing: the item and the record stay.
  InterrogatePick(kMainDrillTabWindow, GeoRef{1, kGeoLine}, 0, false, false, nullptr, -1, -1);
  EXPECT_NEAR(ProcessOpInfo(1).get(OpInfoMill::kBottomZ), -1.5, 1e-9);
  // Without the program's fill a hole feature fills nothing.
  SetDrillDialogPickHooks({});
  trOpInfo r = ProcessOpInfo(1);
  r.set(OpInfoMill::kBottomZ, -0.5);
  SetProcessOpInfo(1, r);
  InterrogatePick(kMainDrillTabWindow, GeoRef{1, kGeoHole}, 0, false, false, nullptr, -1, -1);
  EXPECT_NEAR(ProcessOpInfo(1).get(OpInfoMill::kBottomZ), -0.5, 1e-9);
}

// The Z top takes a picked hole feature's Z through the plain interrogation (its kind 14) and
// commits it after the fill.
TEST_F(DrillBottomPick, TheTopTakesThePickedZThroughItsOwnInterrogation) {
  MakeCurrent(1, Drilling(), 3);
  auto* dialog = new CMDrill(true);
  ASSERT_TRUE(dialog->HasWindow());
  Focus(kMainDrillTabWindow, 78);
  // Without a pick point the hole's bottom is the point a pick names.
  InterrogatePick(kMainDrillTabWindow, GeoRef{1, kGeoHole}, 0, false, false, nullptr, -1, -1);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 78), -1.5, 1e-9);
  EXPECT_NEAR(ProcessOpInfo(1).get(OpInfoMill::kTopZ), -1.5, 1e-9);
}

// Wired a second time (a restart of the wiring), the drilling tabs' hole routines still hand the
// other tabs' items on to the routines installed before them, not to themselves.
TEST_F(DrillBottomPick, WiringTwiceKeepsTheRoutinesInstalledBefore) {
  static int gShown = 0;
  DrillHoleItemsHooks before;
  before.show = [](int16_t, int16_t, bool) {
    ++gShown;
    return true;
  };
  SetDrillHoleItemsHooks(before);
  WireDrillDialog();
  WireDrillDialog();
  gShown = 0;
  ASSERT_NE(GetDrillHoleItemsHooks().show, nullptr);
  EXPECT_TRUE(GetDrillHoleItemsHooks().show(kDrillFeatTabWindow, 78, false));
  EXPECT_EQ(gShown, 1);
}

}  // namespace
