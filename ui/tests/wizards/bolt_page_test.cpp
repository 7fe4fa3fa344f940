// The bolt page over a bolt table the test writes: what each head style shows and what choosing a
// size then fills from the row; typed values against the row and the custom entry.
#include <fstream>

#include "display/tests/support/image_compare.h"
#include "platform/menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/bolt_page.h"
#include "ui/wizards/hole/hole_tables.h"

namespace wiztest {
namespace {

// Drives the bolt page through simulated events and reads back its dialog items and the hole it
// stores. The fixture puts a two-row table where the page looks for it, opens the wizard and hands
// over the page; popup choices go in through temporary toolkit hooks and numbers through a set
// value plus an event. The tests cover what a chosen row fills, when edited values stop matching a
// row, how a loaded hole appears and how the page is drawn. The table must be written before the
// page opens.
constexpr int16_t kW = kBoltPageWindow;
// The popup entry the script hook hands out. The hook lambda captures nothing, so Choose passes
// the entry through this variable.
int16_t gChoice = 0;

// Counterbore diameter, counterbore depth, hole, chamfer outer diameter, chamfer angle.
const char kInchBolts[] = "1\n2\n1/4\t0.438\t0.25\t0.266\t0.5\t90\t\n#10\t0.375\t0.19\t0.201\t0.25\t90\t\n";

class BoltPageTest : public WizardTest {
 protected:
  // The metric table is removed so that the inch rows written here are the ones the tests work
  // with. The hooks are saved last, as the baseline that Choose and TearDown return to.
  void SetUp() override {
    WizardTest::SetUp();
    folder_ = HoleTableFolder();
    ASSERT_FALSE(folder_.empty());
    std::ofstream(folder_ + "e_btbl.qtd", std::ios::binary) << kInchBolts;
    std::remove((folder_ + "m_btbl.qtd").c_str());
    saved_ = GetToolkitHooks();
  }
  void TearDown() override {
    SetToolkitHooks(saved_);
    WizardTest::TearDown();
    for (const char* n : {"e_btbl.qtd", "m_btbl.qtd"}) std::remove((folder_ + n).c_str());
  }
  // Kind buttons are numbered from kHoleShapeFirstKindItem, so adding 3 gives the fourth kind. A
  // page of another class makes the cast null, which is recorded as a failure and returned for the
  // caller's ASSERT_NE to stop on.
  CBolt* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, kHoleShapeFirstKindItem + 3);  // kind 4, bolt
    auto* page = dynamic_cast<CBolt*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  // A popup's choice as a played script gives it.
  void Choose(int16_t item, int16_t entry) {
    // Starts from the saved hooks so that only the two script entries differ while the event runs.
    ToolkitHooks h = saved_;
    h.isScript = [] { return true; };
    h.scriptPopUpChoice = [](int16_t, int16_t* e) {
      *e = gChoice;
      return true;
    };
    SetToolkitHooks(h);
    gChoice = entry;
    Hit(kW, item);
    gChoice = 0;
    SetToolkitHooks(saved_);
  }
  // Setting the value alone does not run the page's response; the event that follows does.
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
  static std::string Selected() {
    char text[256];
    TKGetPopUpEntryTextC(kW, 10, text);
    return text;
  }

  ToolkitHooks saved_;
  std::string folder_;
};

// Each style starts on a freshly opened page, so the values left by one style cannot satisfy the
// checks of the next.
TEST_F(BoltPageTest, EachHeadStyleShowsItsItemsAndFillsFromTheRow) {
  struct Style {
    int16_t style;
    bool counterbore, chamfer;  // shown
    double cbDiameter, cbDepth, width;  // after choosing "1/4" over 0.1 / 0.1 / 0.02
  };
  // A counterbore value is 0.438 or 0.25 when the row fills it, 0 when the choice clears it, and
  // 0.1 when the typed value survives. Styles 2 and 7 hide the counterbore pair and keep 0.1.
  const Style styles[] = {
      {1, true, true, 0.438, 0.25, 0.117},  // (0.5 - 0.266) / 2
      {2, false, true, 0.1, 0.1, 0},
      {3, true, true, 0, 0, 0},
      {4, true, true, 0.438, 0.25, 0},
      {5, true, false, 0, 0, 0.02},  // the chamfer pair is left alone
      {6, true, false, 0, 0, 0.02},
      {7, false, true, 0.1, 0.1, 0.117},
  };
  for (const Style& s : styles) {
    SCOPED_TRACE(s.style);
    ASSERT_NE(OpenPage(), nullptr);
    Choose(8, s.style);
    EXPECT_EQ(TKGetPopUpValue(kW, 8), s.style);
    EXPECT_EQ(TKIsItemVisible(kW, 16), s.counterbore);
    EXPECT_EQ(TKIsItemVisible(kW, 22), s.counterbore);
    // Items 30 and 33 stand in for the hidden counterbore pair, as 31 and 32 do for the chamfer
    // pair, so one of each set is visible at a time.
    EXPECT_EQ(TKIsItemVisible(kW, 30), !s.counterbore);
    EXPECT_EQ(TKIsItemVisible(kW, 33), !s.counterbore);
    EXPECT_EQ(TKIsItemVisible(kW, 18), s.chamfer);
    EXPECT_EQ(TKIsItemVisible(kW, 20), s.chamfer);
    EXPECT_EQ(TKIsItemVisible(kW, 31), !s.chamfer);
    EXPECT_EQ(TKIsItemVisible(kW, 32), !s.chamfer);
    // These seeds differ from the row's values and from zero, so the checks can tell filled,
    // cleared and untouched items apart. The hole's 0.3 must become 0.266 in every style.
    Type(16, 0.1);
    Type(22, 0.1);
    Type(18, 0.02);
    Type(24, 0.3);
    Choose(10, 1);  // "1/4"
    EXPECT_NEAR(GetItemReal(kW, 24), 0.266, 1e-6);
    EXPECT_NEAR(GetItemReal(kW, 16), s.cbDiameter, 1e-6);
    EXPECT_NEAR(GetItemReal(kW, 22), s.cbDepth, 1e-6);
    EXPECT_NEAR(GetItemReal(kW, 18), s.width, 1e-6);
    EXPECT_NEAR(GetDiameter(), 0.266, 1e-6);
    EXPECT_EQ(GetHeadStyle(), s.style);
    CloseHoleWizard();
  }
}

TEST_F(BoltPageTest, TypedValuesAgainstTheRowAndTheCustomEntry) {
  ASSERT_NE(OpenPage(), nullptr);
  Choose(10, 1);
  Hit(kW, 36);  // the next event finds the chosen row
  ASSERT_EQ(Selected(), "1/4");
  struct Typed {
    int16_t item;
    double value;
    bool custom;
  };
  // A row matches within a tolerance: 0.43804 is 0.00004 from the counterbore's 0.438 and keeps
  // "1/4", while 0.27 is 0.004 from the hole's 0.266 and selects the custom entry.
  const Typed cases[] = {{24, 0.27, true}, {16, 0.5, true}, {22, 0.3, true}, {16, 0.43804, false}};
  for (const Typed& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " = " << c.value);
    const double was = GetItemReal(kW, c.item);
    Type(c.item, c.value);
    EXPECT_EQ(Selected(), c.custom ? "0:187" : "1/4");
    // Putting the old value back must find the row again, and it leaves the next case with a
    // single changed value.
    Type(c.item, was);
    EXPECT_EQ(Selected(), "1/4");
  }
  // Head style 3 compares the hole diameter alone.
  Choose(8, 3);
  // 0.201 is the hole of the "#10" row, and it is enough to select that row.
  Type(24, 0.201);
  EXPECT_EQ(Selected(), "#10");
}

TEST_F(BoltPageTest, AHoleFromAProcessShowsItsValuesAndNoCounterboreStepWhenTheHoleIsAsWide) {
  struct Loaded {
    double diameter;
    bool counterboreCheck;
  };
  // The counterbore is 0.438 wide throughout. A hole of 0.3 leaves room for the step; at 0.438 the
  // two are equal and at 0.5 the hole is wider, so item 15 must be off although the step was
  // stored as wanted.
  for (const Loaded& c : {Loaded{0.3, true}, Loaded{0.438, false}, Loaded{0.5, false}}) {
    SCOPED_TRACE(c.diameter);
    SetHoleKind(kBoltHole);
    CWizHole& h = *CurrentWizHole();
    for (int32_t s = 0; s < kHoleStepCount; ++s) h.stepWanted[s] = 0;
    h.stepWanted[1] = 1;
    h.stepWanted[7] = 1;
    h.fromRecord = 1;
    SetDiameter(c.diameter);
    SetSecondDiameter(0.438);
    SetSecondDepth(0.25);
    SetHeadStyle(4);
    SetSizeName("#10");
    ASSERT_NE(OpenPage(), nullptr);
    EXPECT_EQ(TKGetPopUpValue(kW, 8), 4);
    // The counterbore pair equals that of the "1/4" row, but none of the three diameters is its
    // 0.266, so that row does not match either.
    EXPECT_EQ(Selected(), "0:187");  // "#10" is another size: the values are the hole's own
    EXPECT_NEAR(GetItemReal(kW, 24), c.diameter, 1e-9);
    EXPECT_NEAR(GetItemReal(kW, 16), 0.438, 1e-9);
    EXPECT_NEAR(GetItemReal(kW, 22), 0.25, 1e-9);
    EXPECT_TRUE(TKGetItemValue(kW, 13));
    EXPECT_EQ(TKGetItemValue(kW, 15) != 0, c.counterboreCheck);
    CloseHoleWizard();
  }
}

// The page as it draws itself with head style 1 (every item) and 5 (the chamfer items' frames in
// their place), against goldens.
TEST_F(BoltPageTest, ThePageDrawnForHeadStylesOneAndFive) {
  for (int16_t style : {1, 5}) {
    SCOPED_TRACE(style);
    ASSERT_NE(OpenPage(), nullptr);
    Choose(8, style);
    Choose(10, 1);
    Hit(kW, 36);
    WindowPtr w = GetWindowOfNumber(kW);
    ASSERT_NE(w, nullptr);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // DrawDialog runs with the page's window as the current port, and the previous port is
    // restored before the picture is read from the window.
    SetPort(w);
    DrawDialog(w);
    SetPort(saved);
    const std::string name = "hole_wizard_bolt_page_style" + std::to_string(style) + ".png";
    EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(w)), name, {}), "");
    CloseHoleWizard();
  }
}

}  // namespace
}  // namespace wiztest
