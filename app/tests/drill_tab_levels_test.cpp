// The drilling tab's linked level fields over the headless item state: a dialog of the tab's
// items, a mill drilling process with a 118-degree drill of radius 0.25, and each change routine
// checked on the stored record and on the items it refreshes. The cone values are worked out
// here from the drill's angle, not through the tip geometry routines.
#include "app/lathedlg/drill_tab_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/tests/inch_drill.h"
#include "app/tests/test_dialog.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/quickdraw.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"
#include "toolpaths/holes/drill_tip_geometry.h"

namespace {

constexpr int16_t kTab = 300;  // a window slot no dialog of the program uses
constexpr double kRad = M_PI / 180.0;
// The 118-degree point of radius 0.25: its length, and the bottom that cuts diameter d at z 0.
const double kPoint = 0.25 / std::tan(59 * kRad);
double BottomFor(double d) { return -(d / 2) / std::tan(59 * kRad); }

// Number items 1 to 14 and 26, the end-level radios 21 to 24, the further item 25, the switch 10.
DrillLevelItems Items() {
  DrillLevelItems t;
  t.dialog = kTab;
  t.depth = 1;
  t.tipDiameter = 2;
  t.fullDepth = 3;
  t.top = 4;
  t.clearance = 5;
  t.retract = 6;
  t.geometryTop = 7;
  t.holeTop = 8;
  t.absClearance = 9;
  t.geometryTopSwitch = 10;
  t.topOffset = 11;
  t.tipDiameter2 = 12;
  t.fullDepth2 = 13;
  t.geometryTop2 = 14;
  t.endLevelRadio[0] = 21;
  t.endLevelRadio[1] = 22;
  t.endLevelRadio[2] = 23;
  t.endLevelRadio[3] = 24;
  t.notKind2Item = 25;
  t.kind2Level = 26;
  return t;
}

// Record fields the routines change.
constexpr OpInfoField<double> kClearanceZ{49}, kRetractZ{57}, kKind2Level{41}, kBottom{402}, kTop{410};
constexpr OpInfoField<double> kRelClearance{517}, kHoleTop{3271}, kGeometryTop{3342}, kRelDepth{3350};
constexpr OpInfoField<double> kRelDepthCopy{492};
constexpr OpInfoField<int32_t> kClearanceMode{529}, kEndKind{3163}, kDepthMode{3337};
constexpr OpInfoField<uint8_t> kAbsolute{3341};

class DrillTabLevels : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    SetCurrentGroupId(0);
    CreationTest::SetUp();
    // The tool table answers for the part's tools; the hooks are given back at the end.
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedGeo_ = GetPathGeometryHooks();
    InstallToolTableServices();
    InstallToolInfoServices();
    QVTools::RegisterToolKinds();
    ASSERT_TRUE(drilltest::MakeInchDrill(3, 0.25, 118));

    trOpInfo info = Info(0, 0, 1);
    std::memset(info.bytes + 402, 0, kOpInfoSize - 402);
    info.set(kTop, 0.0);
    info.set(kBottom, -1.0);
    info.set(OpInfoDrill::kCycle, 0);
    info.set(OpInfoDrill::kBoreZStep, 0.3);
    info.set(kDepthMode, 6);  // absolute: the bottom is not the selection's
    info.set(kAbsolute, uint8_t(1));
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 3);
    SetProcessOpInfo(1, info);
    SetLatheDialogProcess(1);

    std::vector<DitlItem> items = kvtest::TestItems(26, editText);
    for (int16_t r = 21; r <= 24; ++r) items[size_t(r - 1)] = kvtest::TestItem(ctrlItem + radCtrl);
    items[9] = kvtest::TestItem(ctrlItem + chkCtrl);
    kvtest::OpenTestDialog(kTab, items);
    for (int16_t i = 1; i <= 26; ++i)
      if (i != 10 && (i < 21 || i > 25))
        TKInitNumericEditText(true, kTab, i, 0, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    for (int16_t r = 21; r <= 24; ++r) TKInitRadio(true, 1, r == 21, kTab, r, 0);
    TKInitCheck(true, 1, kTab, 10, 0);
    // The peck tab with its step and count items.
    std::vector<DitlItem> peck = kvtest::TestItems(18, editText);
    kvtest::OpenTestDialog(kPeckTabWindow, peck);
    for (int16_t i : {kPeckStepItem, kPeckCountItem})
      TKInitNumericEditText(true, kPeckTabWindow, i, 0, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    for (int16_t w : {kTab, kPeckTabWindow}) TKCloseDialog(w);
    SetLatheDialogProcess(-1);
    if (QVTools::QV_MarskTool* t = QVTools::GetTool(3)) QVTools::RemoveToolAtSlot(t->GetCellIndex());
    SetToolStatus(3, 0);
    QDShutdown();
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    SetPathGeometryHooks(savedGeo_);
    CreationTest::TearDown();
  }
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  PathGeometryHooks savedGeo_;
  static trOpInfo Record() {
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    return info;
  }
  static void Edit(const std::function<void(trOpInfo&)>& change) {
    trOpInfo info = Record();
    change(info);
    SetProcessOpInfo(1, info);
  }
  static void Type(int16_t item, double v) { SetItemRealValue(kTab, item, v); }
  static double Shown(int16_t item) { return GetItemReal(kTab, item); }
};

TEST_F(DrillTabLevels, ClearanceRetractAndEndLevelFieldsStoreTheirValues) {
  const DrillLevelItems t = Items();
  Type(6, 0.7);
  OnRetractChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kRetractZ), 0.7);
  Type(26, 0.3);
  OnKind2EndLevelChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kKind2Level), 0.3);

  Edit([](trOpInfo& i) { i.set(kHoleTop, 0.4); });
  Type(9, 2.5);
  OnClearanceChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kClearanceZ), 2.5);
  EXPECT_DOUBLE_EQ(Record().get(kHoleTop), 0.0);

  // Above the hole's top: in clearance mode 2 the clearance is also kept against the top.
  Edit([](trOpInfo& i) {
    i.set(kClearanceMode, 2);
    i.set(kTop, 0.1);
  });
  Type(8, 0.2);
  Type(5, 1.0);
  OnClearanceOffsetChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kHoleTop), 0.2);
  EXPECT_DOUBLE_EQ(Record().get(kClearanceZ), 1.2);
  EXPECT_DOUBLE_EQ(Record().get(kRelClearance), 1.1);
  EXPECT_DOUBLE_EQ(Shown(9), 1.2);

  Edit([](trOpInfo& i) { i.set(kClearanceMode, 0); });
  Type(5, 0.5);
  OnClearanceRelativeChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kClearanceZ), 0.7);
  EXPECT_DOUBLE_EQ(Shown(9), 0.7);

  // Shown back: mode 1 also fills the absolute clearance; the hole-top form shows the offset.
  Edit([](trOpInfo& i) {
    i.set(kClearanceMode, 1);
    i.set(kClearanceZ, 3.0);
  });
  Type(9, 0);
  ShowClearance(t);
  EXPECT_DOUBLE_EQ(Shown(5), 3.0);
  EXPECT_DOUBLE_EQ(Shown(9), 3.0);
  ShowHoleTopClearance(t);
  EXPECT_DOUBLE_EQ(Shown(8), 0.2);
  EXPECT_DOUBLE_EQ(Shown(5), 2.8);
}

TEST_F(DrillTabLevels, TheEndLevelRadiosChooseTheKindAndWhichItemShows) {
  const DrillLevelItems t = Items();
  TKSetItemValue(kTab, 23, 1, false);
  OnEndLevelKindChanged(t, 2);
  EXPECT_EQ(Record().get(kEndKind), 2);
  EXPECT_TRUE(TKIsItemVisible(kTab, 26));
  EXPECT_FALSE(TKIsItemVisible(kTab, 25));
  // A radio that is off changes nothing.
  OnEndLevelKindChanged(t, 3);
  EXPECT_EQ(Record().get(kEndKind), 2);
  Edit([](trOpInfo& i) { i.set(kEndKind, 1); });
  for (int32_t k = 0; k < 4; ++k) ShowEndLevelKind(t, k);
  EXPECT_EQ(TKGetItemValue(kTab, 22), 1);
  EXPECT_EQ(TKGetItemValue(kTab, 23), 0);
  EXPECT_FALSE(TKIsItemVisible(kTab, 26));
  EXPECT_TRUE(TKIsItemVisible(kTab, 25));
}

TEST_F(DrillTabLevels, TheTopMovesTheTipDiameterAndThePecks) {
  const DrillLevelItems t = Items();
  Type(7, 0.2);  // geometry top
  Type(4, 0.5);
  OnTopChanged(t);
  const trOpInfo r = Record();
  EXPECT_DOUBLE_EQ(r.get(kTop), 0.5);
  EXPECT_DOUBLE_EQ(Shown(2), 0.5);  // 1.5 deep: the full diameter at the top
  EXPECT_DOUBLE_EQ(Shown(12), 0.5);
  // Absolute depth: the top offset item is left alone.
  EXPECT_DOUBLE_EQ(Shown(11), 0);
  // 1.5 by pecks of 0.3: five of 0.3, in the record and on the peck tab.
  EXPECT_EQ(r.get(OpInfoDrill::kBoreZLevels), 5);
  EXPECT_NEAR(r.get(OpInfoDrill::kBoreEqualZStep), 0.3, 1e-12);
  EXPECT_NEAR(GetItemReal(kPeckTabWindow, kPeckStepItem), 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(GetItemReal(kPeckTabWindow, kPeckCountItem), 5);

  Edit([](trOpInfo& i) { i.set(kAbsolute, uint8_t(0)); });
  Type(4, 0.05);
  OnTopChanged(t);
  EXPECT_DOUBLE_EQ(Shown(11), 0.15);  // geometry top less top
  // 1.05 deep: four pecks of 0.2625.
  EXPECT_EQ(Record().get(OpInfoDrill::kBoreZLevels), 4);
  EXPECT_NEAR(GetItemReal(kPeckTabWindow, kPeckStepItem), 0.2625, 1e-12);
}

TEST_F(DrillTabLevels, ATipDiameterSetsTheBottomAndIsClampedToTheTool) {
  const DrillLevelItems t = Items();
  struct Case {
    double entered, bottom;
  } cases[] = {{0.2, BottomFor(0.2)}, {0.4, BottomFor(0.4)}, {0.8, BottomFor(0.5)}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    Type(2, c.entered);
    OnTipDiameterChanged(t);
    const trOpInfo r = Record();
    EXPECT_NEAR(r.get(kBottom), c.bottom, 1e-9);
    EXPECT_NEAR(Shown(1), c.bottom, 1e-5);  // absolute depth: the bottom itself
    EXPECT_NEAR(r.get(kRelDepth), c.bottom, 1e-9);
    EXPECT_NEAR(Shown(3), c.bottom + kPoint, 1e-5);
    EXPECT_NEAR(Shown(13), c.bottom + kPoint, 1e-5);
  }
  // The tip length of the 118-degree drill of radius 0.25, to four places.
  EXPECT_NEAR(kPoint, 0.1502, 5e-5);
}

TEST_F(DrillTabLevels, TheFullDiameterDepthSetsTheBottomAboveTheGeometryTop) {
  const DrillLevelItems t = Items();
  Edit([](trOpInfo& i) { i.set(kAbsolute, uint8_t(0)); });
  Type(7, 0.1);
  Type(3, -0.5);
  OnFullDiameterDepthChanged(t);
  const trOpInfo r = Record();
  EXPECT_NEAR(r.get(kBottom), -0.5 - kPoint, 1e-9);
  EXPECT_NEAR(Shown(1), -0.6 - kPoint, 1e-5);
  EXPECT_NEAR(r.get(kRelDepth), -0.6 - kPoint, 1e-9);
  // The top lies 0.5 + the point above the bottom: more than the point, so the full diameter.
  EXPECT_DOUBLE_EQ(Shown(2), 0.5);
}

TEST_F(DrillTabLevels, DepthFormsSetTheBottom) {
  const DrillLevelItems t = Items();
  struct Case {
    const char* what;
    bool absolute;
    double depth, geometryTop;
    double bottom;
  } cases[] = {
      {"absolute depth", true, -0.75, 0.2, -0.75},
      {"depth below the geometry top", false, 0.5, 0.2, -0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit([&](trOpInfo& i) { i.set(kAbsolute, uint8_t(c.absolute ? 1 : 0)); });
    Type(1, c.depth);
    Type(7, c.geometryTop);
    OnDepthFormChanged(t);
    EXPECT_DOUBLE_EQ(Record().get(kBottom), c.bottom);
    EXPECT_NEAR(Shown(3), c.bottom + kPoint, 1e-5);
  }

  Type(1, -0.4);
  Type(7, 0.1);
  OnRelativeDepthChanged(t);
  trOpInfo r = Record();
  EXPECT_DOUBLE_EQ(r.get(kRelDepth), -0.4);
  EXPECT_DOUBLE_EQ(r.get(kRelDepthCopy), -0.4);
  EXPECT_DOUBLE_EQ(r.get(kBottom), -0.3);

  Edit([](trOpInfo& i) { i.set(kTop, 0.05); });
  Type(1, -0.6);
  OnDepthChanged(t);
  r = Record();
  EXPECT_DOUBLE_EQ(r.get(kBottom), -0.5);
  EXPECT_DOUBLE_EQ(r.get(kGeometryTop), 0.1);
  EXPECT_DOUBLE_EQ(Shown(11), 0.05);  // geometry top less top
  EXPECT_NEAR(Shown(3), -0.5 + kPoint, 1e-5);

  // The geometry top from the top offset, only while its switch is on.
  Type(11, 0.2);
  Type(4, 0.05);
  Type(1, -0.6);
  OnGeometryTopChanged(t);
  r = Record();
  EXPECT_DOUBLE_EQ(r.get(kGeometryTop), 0.25);
  EXPECT_DOUBLE_EQ(r.get(kBottom), -0.35);
  EXPECT_DOUBLE_EQ(Shown(14), 0.25);
  TKSetItemValue(kTab, 10, 0, false);
  Type(11, 0.9);
  OnGeometryTopChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kGeometryTop), 0.25);
}

TEST_F(DrillTabLevels, ADepthFromTheSelectionTakesTheSelectionsBottom) {
  const DrillLevelItems t = Items();
  EXPECT_FALSE(ProcessDepthFromSelection(1));  // depth mode 6
  Edit([](trOpInfo& i) { i.set(kDepthMode, 0); });
  EXPECT_TRUE(ProcessDepthFromSelection(1));
  // Nothing is selected: the selection's bottom is 0.
  Type(1, -0.6);
  Type(7, 0.1);
  OnDepthChanged(t);
  trOpInfo r = Record();
  EXPECT_DOUBLE_EQ(r.get(kBottom), 0);
  EXPECT_DOUBLE_EQ(r.get(kGeometryTop), 0);
  OnRelativeDepthChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kRelDepth), 0);
  // Not a drilling process: never from the selection.
  Edit([](trOpInfo& i) { i.setKind(1); });
  EXPECT_FALSE(ProcessDepthFromSelection(1));

  // A changed selection: with an absolute depth the bottom and the depth item follow it.
  Edit([](trOpInfo& i) {
    i.setKind(0);
    i.set(kBottom, -2.0);
  });
  Type(1, -9);
  OnSelectionDepthChanged(t);
  EXPECT_DOUBLE_EQ(Record().get(kBottom), 0);
  EXPECT_DOUBLE_EQ(Shown(1), 0);
}

TEST_F(DrillTabLevels, ShowRoutinesPutTheRecordsValues) {
  const DrillLevelItems t = Items();
  Edit([](trOpInfo& i) {
    i.set(kTop, 0.25);
    i.set(kBottom, -1.25);
    i.set(kRetractZ, 0.6);
    i.set(kKind2Level, 0.35);
    i.set(kGeometryTop, 0.5);
    i.set(kRelDepth, -0.75);
  });
  ShowTop(t);
  ShowBottom(t);
  ShowRetract(t);
  ShowKind2EndLevel(t);
  ShowGeometryTop(t);
  ShowTopOffset(t);
  ShowFullDiameterDepth(t);
  ShowTipDiameter(t);
  EXPECT_DOUBLE_EQ(Shown(4), 0.25);
  EXPECT_DOUBLE_EQ(Shown(1), -1.25);
  EXPECT_DOUBLE_EQ(Shown(6), 0.6);
  EXPECT_DOUBLE_EQ(Shown(26), 0.35);
  EXPECT_DOUBLE_EQ(Shown(7), 0.5);
  EXPECT_DOUBLE_EQ(Shown(14), 0.5);
  EXPECT_DOUBLE_EQ(Shown(11), 0.25);
  EXPECT_NEAR(Shown(3), -1.25 + kPoint, 1e-5);
  EXPECT_DOUBLE_EQ(Shown(2), 0.5);
  ShowRelativeDepth(t);
  EXPECT_DOUBLE_EQ(Shown(1), -0.75);
  // A point still below the top cuts less than the full diameter: 0.1 deep at 118 degrees.
  Edit([](trOpInfo& i) { i.set(kBottom, 0.15); });
  ShowTipDiameter(t);
  EXPECT_NEAR(Shown(2), 2 * 0.1 * std::tan(59 * kRad), 1e-5);
}

}  // namespace
