// The tap page over thread tables the test writes: a size chosen in the popup fills the hole from
// its row; typed values against the selected row and the custom entry; the automatic mode's
// looser match; the metric part's own sizes first and the inch ones converted; the rigid rule; the
// table reloaded after the table dialog.
#include <fstream>

#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "platform/menus.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/hole_tables.h"
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/hole/tap_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kTapPageWindow;
int16_t gChoice = 0;

const char kInchThreads[] = "1\n2\n1/4-20\t0.25\t20\t0.201\t0.025\t0.15\t\n#10-32\t0.19\t32\t0.159\t0.02\t0.1\t\n";
const char kMetricThreads[] = "1\n1\nM6x1\t6\t1\t5\t0.5\t3\t\n";

class TapPageTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    folder_ = HoleTableFolder();
    ASSERT_FALSE(folder_.empty());
    Write("e_ttbl.qtd", kInchThreads);
    Write("m_ttbl.qtd", kMetricThreads);
    saved_ = GetToolkitHooks();
    SetAutoWizOptions(AutoWizOptions{});
  }
  void TearDown() override {
    SetToolkitHooks(saved_);
    SetAutoWizOptions(AutoWizOptions{});
    WizardTest::TearDown();
    for (const char* n : {"e_ttbl.qtd", "m_ttbl.qtd"}) std::remove((folder_ + n).c_str());
  }
  void Write(const char* name, const char* text) { std::ofstream(folder_ + name, std::ios::binary) << text; }
  CTap* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, kHoleShapeFirstKindItem + 1);  // kind 2, tap
    auto* page = dynamic_cast<CTap*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  // The popup's choice as a played script gives it.
  void Choose(int16_t entry) {
    ToolkitHooks h = saved_;
    h.isScript = [] { return true; };
    h.scriptPopUpChoice = [](int16_t, int16_t* e) {
      *e = gChoice;
      return true;
    };
    SetToolkitHooks(h);
    gChoice = entry;
    Hit(kW, 8);
    gChoice = 0;
    SetToolkitHooks(saved_);
  }
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
  static std::string Selected() {
    char text[256];
    TKGetPopUpEntryTextC(kW, 8, text);
    return text;
  }
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(kW, 8);
    for (int16_t i = 1; m && i <= CountMenuItems(m); ++i) {
      Str255 t;
      GetMenuItemText(m, i, t);
      out.emplace_back(reinterpret_cast<const char*>(t + 1), t[0]);
    }
    return out;
  }

  ToolkitHooks saved_;
  std::string folder_;
};

TEST_F(TapPageTest, ChoosingASizeFillsTheHoleFromItsRow) {
  ASSERT_NE(OpenPage(), nullptr);
  // The defaults' drill depth (0.55) is no row's: the custom entry is there and chosen.
  // The inch sizes, the metric one converted after them, and the custom entry.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1/4-20", "#10-32", "M6x1", "0:187"}));
  EXPECT_EQ(Selected(), "0:187");
  Choose(2);
  EXPECT_EQ(Selected(), "#10-32");
  EXPECT_NEAR(GetItemReal(kW, 18), 0.19, 1e-6);
  EXPECT_NEAR(GetItemReal(kW, 10), 32, 1e-6);
  EXPECT_NEAR(GetItemReal(kW, 28), 0.159, 1e-6);
  EXPECT_NEAR(GetItemReal(kW, 20), 0.02, 1e-6);
  EXPECT_NEAR(GetItemReal(kW, 24), 0.5 + 0.1, 1e-6);
  EXPECT_NEAR(GetMajorDiameter(), 0.19, 1e-6);
  EXPECT_NEAR(GetPitch(), 32, 1e-6);
  char size[64];
  EXPECT_STREQ(GetSizeName(size), "#10-32");
  // The page's next event finds the match and drops the custom entry.
  EXPECT_EQ(Entries().back(), "0:187");
  Hit(kW, 38);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1/4-20", "#10-32", "M6x1"}));
  EXPECT_EQ(Selected(), "#10-32");
}

TEST_F(TapPageTest, TypedValuesAgainstTheRowAndTheCustomEntry) {
  struct Typed {
    int16_t item;
    double value;
    bool custom;
  };
  // From "1/4-20" (drill depth 0.5 + 0.15): each value typed, then typed back.
  const Typed cases[] = {
      {10, 18, true},          {10, 20.00004, false},  // pitch within 5e-5
      {18, 0.2501, true},      {28, 0.2011, true},     {20, 0.03, true},
      {24, 0.65 + 2e-7, false},                        // the drill depth within 2.6e-7
      {24, 0.65 + 4e-7, true},
  };
  ASSERT_NE(OpenPage(), nullptr);
  Choose(1);
  ASSERT_EQ(Selected(), "1/4-20");
  for (const Typed& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " = " << c.value);
    const double was = GetItemReal(kW, c.item);
    Type(c.item, c.value);
    EXPECT_EQ(Selected(), c.custom ? "0:187" : "1/4-20");
    EXPECT_EQ(Entries().size(), c.custom ? 4u : 3u);
    Type(c.item, was);
    EXPECT_EQ(Selected(), "1/4-20");
    EXPECT_EQ(Entries().size(), 3u);
  }
  // Values of another row select that row.
  Type(18, 0.19);
  Type(10, 32);
  Type(28, 0.159);
  Type(20, 0.02);
  Type(24, 0.6);
  EXPECT_EQ(Selected(), "#10-32");
  // The custom entry chosen changes no item.
  Type(10, 18);
  ASSERT_EQ(Selected(), "0:187");
  Choose(4);
  EXPECT_NEAR(GetItemReal(kW, 10), 18, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 18), 0.19, 1e-9);
}

TEST_F(TapPageTest, AutomaticModeMatchesOnMajorAndDrillDiameters) {
  AutoWizOptions o;
  o.automatic = 1;
  o.createTools = 1;
  SetAutoWizOptions(o);
  ASSERT_NE(OpenPage(), nullptr);
  Choose(1);
  Type(10, 18);
  Type(20, 0.04);
  EXPECT_EQ(Selected(), "1/4-20");
  Type(28, 0.21);
  EXPECT_EQ(Selected(), "0:187");
  o.createTools = 0;  // both options are needed
  SetAutoWizOptions(o);
  Type(28, 0.201);
  EXPECT_EQ(Selected(), "0:187");
}

TEST_F(TapPageTest, TheTapStepOffSwitchesRigidTappingOffAndDisablesIt) {
  ASSERT_NE(OpenPage(), nullptr);
  if (!TKGetItemValue(kW, 16)) Hit(kW, 16);
  ASSERT_TRUE(TKGetItemValue(kW, 16));
  EXPECT_TRUE(TKIsItemEnabled(kW, 17));
  Hit(kW, 17);
  ASSERT_TRUE(TKGetItemValue(kW, 17));
  Hit(kW, 16);
  EXPECT_FALSE(TKGetItemValue(kW, 16));
  EXPECT_FALSE(TKGetItemValue(kW, 17));
  EXPECT_FALSE(TKIsItemEnabled(kW, 17));
}

TEST_F(TapPageTest, AMetricPartListsItsOwnSizesFirstAndTheInchOnesConverted) {
  SwitchToMetric();
  ASSERT_NE(OpenPage(), nullptr);
  const std::vector<std::string> e = Entries();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[0], "M6x1");
  EXPECT_EQ(e[1], "1/4-20");
  EXPECT_EQ(e[2], "#10-32");
  Choose(2);
  EXPECT_NEAR(GetItemReal(kW, 10), 1.27, 1e-9);  // 20 threads per inch
  EXPECT_NEAR(GetItemReal(kW, 18), 6.35, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 28), 5.105, 1e-9);
  Choose(1);
  EXPECT_NEAR(GetItemReal(kW, 10), 1, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 28), 5, 1e-9);
}

TEST_F(TapPageTest, ChangedTablesAreReadAgain) {
  CTap* page = OpenPage();
  ASSERT_NE(page, nullptr);
  Choose(1);
  Hit(kW, 38);
  ASSERT_EQ(Entries().size(), 3u);
  Write("e_ttbl.qtd", "1\n2\n1/4-20\t0.25\t20\t0.205\t0.025\t0.15\t\n#10-32\t0.19\t32\t0.159\t0.02\t0.1\t\n");
  NotifyHolePage(0);
  EXPECT_EQ(Selected(), "1/4-20");
  EXPECT_NEAR(GetItemReal(kW, 28), 0.205, 1e-6);
  EXPECT_NEAR(GetDiameter(), 0.205, 1e-6);
  // No table at all: one entry saying so, and no row ever matches.
  std::remove((folder_ + "e_ttbl.qtd").c_str());
  std::remove((folder_ + "m_ttbl.qtd").c_str());
  page->HoleTablesChanged(true);
  EXPECT_EQ(Entries().front(), "0:51");
}

}  // namespace
}  // namespace wiztest
