// The surface dialog's tool-dependent tab (window 135) and the peripheral ramp dialog (window
// 203) over the current process: when the tab applies, what each radio stores, which items the
// strategies show; the ramp's slope and angle in step and its store on close.
#include <gtest/gtest.h>

#include <cmath>

#include "document/op_info.h"
#include "document/processes.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/wind/cwind.h"
#include "ui/processdlg/periph_ramp.h"
#include "ui/processdlg/surface_cam_tab.h"
#include "ui/tests/processdlg/palettes_fixture.h"

namespace {

using namespace OpInfoSurfaceCam;
// Turns the arctangents the tests expect from radians into degrees.
constexpr double kPi = 3.14159265358979323846;

// Each test makes a tool and a record first and opens the window afterwards, because the tab is
// read as it stands after loading that pair. The helpers work on window 135 by item number, so a
// renumbered item has to be changed in the case tables too.
class SurfaceCamTab : public procdlgtest::PalettesTest {
 protected:
  static trOpInfo Surface(int32_t strategy, int32_t option) {
    trOpInfo r = Mill(4);
    r.set(kStrategy, strategy);
    r.set(kOption, option);
    // The three values differ so that a number read back tells which field it came from: 0.02 in
    // item 9 can only be kValue2.
    r.set(kValue1, 0.01);
    r.set(kValue2, 0.02);
    r.set(kValue3, 0.03);
    return r;
  }
  // Makes the record current as process 1 before the window opens. The result is null if the
  // window's object is not a CSrfCamTab, and since EXPECT_TRUE does not stop a test, callers
  // assert on the pointer before using it.
  CSrfCamTab* Open(const trOpInfo& r, int16_t tool = 1) {
    MakeCurrent(1, r, tool);
    EXPECT_TRUE(OpenSrfCamTab(kSrfCamTabWindow));
    return dynamic_cast<CSrfCamTab*>(DialogObjectOf(kSrfCamTabWindow));
  }
  // Hands the hit straight to the dialog object with a zeroed event, so the tests need no event
  // loop.
  static void Click(CSrfCamTab* tab, int16_t item) {
    EventRecord e{};
    tab->ItemHit(item, e);
  }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kSrfCamTabWindow, item); }
  static bool Shown(int16_t item) { return TKIsItemVisible(kSrfCamTabWindow, item); }
};

TEST_F(SurfaceCamTab, TheTabAppliesToBallToolsOfStrategy0Only) {
  struct Case {
    int32_t kind;       // the tool's mill kind: 2 a ball mill, 0 an end mill
    double corner;      // the end mill's corner radius
    int32_t strategy;
    bool active;
  };
  // An end mill counts as a ball tool at corner radius 0.25, the same number MakeTool gets as its
  // last argument, but not at 0.1 or 0. The last four rows keep a real ball mill and change only
  // the strategy.
  const Case cases[] = {{2, 0, 0, true}, {0, 0.25, 0, true}, {0, 0.0, 0, false}, {0, 0.1, 0, false},
                        {2, 0, 1, false}, {2, 0, 2, false}, {2, 0, 3, false}, {2, 0, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " corner " << c.corner << " strategy " << c.strategy);
    QVTools::QV_MillTool* t = MakeTool(1, c.kind, 0.25);
    ASSERT_NE(t, nullptr);
    // The corner column matters to end mills only; for a ball mill its 0 is never applied.
    if (c.kind == 0) t->SetCornerRad(c.corner);
    // Option 3 selects radio 4, whose value item is 12. Item 7 belongs to radio 2 and so stays
    // disabled even where the tab applies.
    CSrfCamTab* tab = Open(Surface(c.strategy, 3));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(CSrfCamTab::IsActive(), c.active);
    for (int16_t item = 1; item <= 5; ++item) EXPECT_EQ(Enabled(item), c.active) << item;
    EXPECT_EQ(Enabled(12), c.active);  // radio 4 is on
    EXPECT_FALSE(Enabled(7));
    // The next case changes the tool and the record, so it must start from a newly opened window.
    CloseAllWindows();
  }
}

TEST_F(SurfaceCamTab, EachRadioStoresTheOptionAndItsValue) {
  MakeTool(1, 2, 0.25);
  struct Case {
    int16_t radio;
    int32_t option;
    int16_t item;  // the value item it frees (0: none)
    OpInfoField<double> field;
  };
  // The option is the radio's number less one. Radio 1 comes last, when the other three values are
  // already stored; its field is a filler that is not read, because its item is 0.
  const Case cases[] = {{2, 1, 7, kValue1}, {3, 2, 9, kValue2}, {4, 3, 12, kValue3}, {1, 0, 0, kValue1}};
  CSrfCamTab* tab = Open(Surface(0, 0));
  ASSERT_NE(tab, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radio " << c.radio);
    // Gives each item its own number before the click: 0.57 in item 7, 0.59 in item 9 and 0.62 in
    // item 12. A value stored from the wrong item would therefore show.
    for (int16_t item : {7, 9, 12}) SetItemReal(kSrfCamTabWindow, item, 0.5 + item / 100.0);
    Click(tab, c.radio);
    const trOpInfo r = Now();
    EXPECT_EQ(r.get(kOption), c.option);
    EXPECT_EQ(r.get(kEdited), 1);
    // The choice goes to the defaults as well as to the current process.
    EXPECT_EQ(Defaults(17, 4).get(kOption), c.option);
    for (int16_t item : {7, 9, 12}) EXPECT_EQ(Enabled(item), item == c.item) << item;
    if (c.item) {
      EXPECT_DOUBLE_EQ(r.get(c.field), 0.5 + c.item / 100.0);
    }
  }
  // Radio 1 stores no value: the three keep what the radios above stored.
  EXPECT_DOUBLE_EQ(Now().get(kValue1), 0.57);
  EXPECT_DOUBLE_EQ(Now().get(kValue2), 0.59);
  EXPECT_DOUBLE_EQ(Now().get(kValue3), 0.62);
}

TEST_F(SurfaceCamTab, TheLoadShowsTheRecordAndTheStrategiesShowOrHideTheChoice) {
  MakeTool(1, 2, 0.25);
  CSrfCamTab* tab = Open(Surface(0, 2));
  ASSERT_NE(tab, nullptr);
  // Option 2 turns on radio 3, and item 9 beside it shows kValue2.
  EXPECT_EQ(TKGetItemValue(kSrfCamTabWindow, 3), 1);
  EXPECT_NEAR(GetItemReal(kSrfCamTabWindow, 9), 0.02, 1e-9);
  CloseAllWindows();
  struct Case {
    int32_t strategy, steps;
    bool shown;
  };
  // The step count decides for strategy 2: 2 steps hide the choice and 3 show it. Strategy 3 stays
  // hidden even with 5 steps, and strategy 0 shows the choice with none.
  const Case cases[] = {{0, 0, true}, {1, 0, false}, {2, 2, false}, {2, 3, true}, {3, 5, false}, {-1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << " steps " << c.steps);
    trOpInfo r = Surface(c.strategy, 0);
    r.set(kStepCount, c.steps);
    ASSERT_NE(Open(r), nullptr);
    for (int16_t item : {1, 2, 3, 4, 5, 6, 11, 14}) EXPECT_EQ(Shown(item), c.shown) << item;
    CloseAllWindows();
  }
}

TEST_F(SurfaceCamTab, HelpIndices) {
  MakeTool(1, 2, 0.25);
  CSrfCamTab* tab = Open(Surface(0, 0));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetHelpIndex(150, 0), -32250);
  EXPECT_EQ(tab->GetHelpIndex(7, 0), 32207);
}

// ---- The peripheral ramp dialog --------------------------------------------------------------

class PeriphRampTest : public procdlgtest::PalettesTest {
 protected:
  // Looks the object up at each call, so no pointer is kept across a close and a reopening.
  static PeriphRamp* Dialog() { return dynamic_cast<PeriphRamp*>(DialogObjectOf(kPeriphRampWindow)); }
  // Setting the item only changes what it holds; the hit that follows makes the dialog work out
  // the other item. The dialog must be open.
  static void Type(int16_t item, double v) {
    SetItemReal(kPeriphRampWindow, item, v);
    EventRecord e{};
    Dialog()->ItemHit(item, e);
  }
  static double Shown(int16_t item) { return GetItemReal(kPeriphRampWindow, item); }
};

TEST_F(PeriphRampTest, SlopeAndAngleFollowEachOther) {
  trOpInfo r = Mill(2);
  r.set(OpInfoPeriphRamp::kLength, 0.75);
  r.set(OpInfoPeriphRamp::kSlope, 0.5);
  MakeCurrent(1, r, 1);
  ASSERT_TRUE(OpenPeriphRamp());
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_NEAR(Shown(2), 0.75, 1e-9);
  EXPECT_NEAR(Shown(5), 0.5, 1e-9);
  // The angle is the arctangent of the slope in degrees, so 0.5 shows as about 26.565.
  EXPECT_NEAR(Shown(9), std::atan(0.5) * 180 / kPi, 1e-5);
  char unit[256] = {};
  TKGetItemText(kPeriphRampWindow, 8, unit);
  EXPECT_STREQ(unit, "Z/in");
  struct Case {
    int16_t item;
    double typed;
    int16_t other;
    double expected;
  };
  // The rows run in order in one open dialog, each starting from what the last one left. An angle
  // of 45 gives slope 1, and 30 gives about 0.577. At 90 the tangent has no finite value, and the
  // dialog shows 0.
  const Case cases[] = {{9, 45, 5, 1.0}, {5, 1.0, 9, 45.0}, {9, 90, 5, 0.0}, {9, 30, 5, std::tan(kPi / 6)},
                        {5, 0.25, 9, std::atan(0.25) * 180 / kPi}};
  for (const Case& c : cases) {
    Type(c.item, c.typed);
    EXPECT_NEAR(Shown(c.other), c.expected, 1e-5) << c.item << " " << c.typed;
  }
  // Nothing is stored while the dialog is open.
  EXPECT_DOUBLE_EQ(Now().get(OpInfoPeriphRamp::kSlope), 0.5);
}

TEST_F(PeriphRampTest, ClosingStoresLengthAndSlopeChangedOrNot) {
  trOpInfo r = Mill(2);
  r.set(OpInfoPeriphRamp::kLength, 0.75);
  r.set(OpInfoPeriphRamp::kSlope, 0.5);
  MakeCurrent(1, r, 1);
  ASSERT_TRUE(OpenPeriphRamp());
  CloseSlotWindow(kPeriphRampWindow);
  EXPECT_EQ(GetWindowOfNumber(kPeriphRampWindow), nullptr);
  // Nothing was typed, yet the close has written both numbers to the defaults.
  trOpInfo d = Defaults(25, 2);
  EXPECT_DOUBLE_EQ(d.get(OpInfoPeriphRamp::kLength), 0.75);
  EXPECT_DOUBLE_EQ(d.get(OpInfoPeriphRamp::kSlope), 0.5);
  ASSERT_TRUE(OpenPeriphRamp());
  // The length is set without a hit, so the close has to read it from the item itself. The angle
  // goes through Type because only its hit turns 45 degrees into the slope of 1 that is stored.
  SetItemReal(kPeriphRampWindow, 2, 1.25);
  Type(9, 45);
  CloseSlotWindow(kPeriphRampWindow);
  EXPECT_DOUBLE_EQ(Now().get(OpInfoPeriphRamp::kLength), 1.25);
  EXPECT_NEAR(Now().get(OpInfoPeriphRamp::kSlope), 1.0, 1e-12);
  EXPECT_NEAR(Defaults(25, 2).get(OpInfoPeriphRamp::kSlope), 1.0, 1e-12);
}

}  // namespace
