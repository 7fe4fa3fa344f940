// The option palettes 89, 90 and 94 over a contour and a pocket process: building in each mode
// and sub-mode, the commits of every kind of item against the record and the defaults sections,
// the width-height coupling through the angle, the default depth of a mode change, the opener
// labels, the markers of palette 90 and the calls into the contour tabs. The coupling is checked
// against the chamfer answers of the process tabs at 45 degrees and against a construction of
// its own (a corner arc and a straight flank) at other angles.
#include "ui/processdlg/option_palettes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/macro_number.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/tests/processdlg/palettes_fixture.h"

namespace {

using namespace OpInfoOption;
constexpr double kPi = 3.14159265358979323846;

// ---- The width-height conversions ------------------------------------------------------------

// The tool's section as a corner arc of radius r on the tool's axis side and a straight flank
// leaving the arc's end at the angle B above the floor: the height of the cut whose half width is
// w / 2 measured from the axis, found by walking the two pieces as points in the plane.
double HeightOracle(double width, double r, double angleDeg) {
  const double half = width / 2;
  if (r > 0 && half <= r) {
    // On the arc centred at (0, r): the point at that half width.
    const std::complex<double> centre(0, r);
    const double x = half;
    return centre.imag() - std::sqrt(r * r - x * x);
  }
  // Along the flank: from the arc's end at (r, r) (or the tip for r = 0) the rest of the half
  // width is run along a ray at angle B; its height is what the ray climbs.
  const std::complex<double> start(r, r);
  const double along = r > 0 ? half - r : width;  // a sharp tool: the whole width along its face
  const std::complex<double> end = start + std::polar(along, angleDeg * kPi / 180);
  return r > 0 ? end.imag() : (end - start).imag();
}

class OptionConversions : public procdlgtest::PalettesTest {};

TEST_F(OptionConversions, At45DegreesTheyAreTheChamferAnswers) {
  struct Case {
    double rad, corner, width, height;
  };
  const Case cases[] = {{0.25, 0.0, 0.2, 0.1}, {0.25, 0.05, 0.06, 0.02}, {0.25, 0.05, 0.3, 0.12},
                        {0.5, 0.1, 0.15, 0.08}, {0.5, 0.1, 0.7, 0.3}};
  for (const Case& c : cases) {
    EndMill(1, c.rad, c.corner);
    double depth = 0, width = 0;
    ASSERT_EQ(ChamferWidthToDepth(c.width, 1, &depth), 0) << c.width;
    ASSERT_EQ(ChamferDepthToWidth(c.height, 1, &width), 0) << c.height;
    EXPECT_NEAR(OptionHeightFromWidth(c.width, 1, 45), depth, 1e-12) << c.corner << " " << c.width;
    EXPECT_NEAR(OptionWidthFromHeight(c.height, 1, 45), width, 1e-12) << c.corner << " " << c.height;
  }
}

TEST_F(OptionConversions, AtOtherAnglesTheyFollowTheCornerAndFlank) {
  struct Case {
    double corner, angle, width;
  };
  const Case cases[] = {{0.05, 30, 0.4}, {0.05, 60, 0.4}, {0.05, 80, 0.08}, {0.1, 15, 0.5}, {0.1, 75, 0.12}};
  for (const Case& c : cases) {
    EndMill(1, 0.3, c.corner);
    const double h = OptionHeightFromWidth(c.width, 1, c.angle);
    EXPECT_NEAR(h, HeightOracle(c.width, c.corner, c.angle), 1e-12) << c.angle << " " << c.width;
    // And back.
    EXPECT_NEAR(OptionWidthFromHeight(h, 1, c.angle), c.width, 1e-9) << c.angle << " " << c.width;
  }
}

TEST_F(OptionConversions, SmallAnglesAndInputsGiveZeroOutsideTheCorner) {
  EndMill(1, 0.25, 0.05);
  EXPECT_EQ(OptionHeightFromWidth(0.3, 1, 0), 0.0);
  EXPECT_EQ(OptionHeightFromWidth(0.3, 1, 1e-4), 0.0);
  EXPECT_EQ(OptionWidthFromHeight(0.2, 1, 0), 0.0);
  // Inside the corner the angle does not matter.
  EXPECT_NEAR(OptionHeightFromWidth(0.06, 1, 0), 0.05 - std::sqrt(0.05 * 0.05 - 0.03 * 0.03), 1e-12);
  EXPECT_NEAR(OptionWidthFromHeight(0.02, 1, 0), 2 * std::sqrt((0.1 - 0.02) * 0.02), 1e-12);
  // A sharp tool has no corner: a tiny input is 0.
  EndMill(1, 0.25, 0);
  EXPECT_EQ(OptionHeightFromWidth(5e-5, 1, 45), 0.0);
  EXPECT_EQ(OptionWidthFromHeight(5e-5, 1, 45), 0.0);
  // No mill tool: no corner either.
  EXPECT_NEAR(OptionHeightFromWidth(0.2, 9, 30), 0.1, 1e-12);
}

// ---- The palettes ------------------------------------------------------------------------------

struct PaletteCase {
  int16_t window, dlog, kind;
  int16_t modeRadio[3], subRadio[2];
  int16_t a, b, g, h, k, kText;
  int16_t switch3[2];
  int16_t flag1;
  int16_t section, kindSection;
};
const PaletteCase k94{94, 67, 1, {17, 18, 19}, {30, 31}, 1, 3, 35, 13, 15, 32, {33, 34}, 37, 16, 1};
const PaletteCase k90{90, 66, 1, {10, 11, 12}, {13, 14}, 1, 3, 26, 15, 17, 19, {24, 25}, 0, 16, 1};
const PaletteCase k89{89, 65, 2, {21, 22, 23}, {24, 25}, 1, 3, 33, 26, 28, 30, {31, 32}, 35, 15, 2};
const PaletteCase* const kAll[] = {&k94, &k90, &k89};

void Build(int16_t window) {
  if (window == 89) BuildOptionPalette89();
  else if (window == 90) BuildOptionPalette90();
  else BuildOptionPalette94();
}
void Commit(int16_t window, int16_t item) {
  if (window == 89) CommitOptionItem89(item);
  else if (window == 90) CommitOptionItem90(item);
  else CommitOptionItem94(item);
}
void Hit(int16_t window, int16_t item) {
  if (window == 89) OptionPaletteHit89(item);
  else if (window == 90) OptionPaletteHit90(item);
  else OptionPaletteHit94(item);
}

struct Calls {
  int rebuilds = 0, adopts = 0, refreshChecks = 0, heights = 0;
  std::vector<std::string> told;
};
Calls gCalls;

class OptionPalettes : public procdlgtest::PalettesTest {
 protected:
  void SetUp() override {
    PalettesTest::SetUp();
    gCalls = Calls{};
    EndMill(1, 0.25, 0.05);
    OptionPaletteHooks h;
    h.enableTopItem = [](bool on) { gCalls.told.push_back(std::string("top ") + (on ? "1" : "0")); };
    h.showLinkRadios = [](bool on) { gCalls.told.push_back(std::string("links ") + (on ? "1" : "0")); };
    h.enableDepthStepItems = [](bool on) { gCalls.told.push_back(std::string("steps ") + (on ? "1" : "0")); };
    h.refreshMainTabChecks = [] { ++gCalls.refreshChecks; };
    h.enableMainCheck122 = [](bool on) { gCalls.told.push_back(std::string("122 ") + (on ? "1" : "0")); };
    h.enableMainItem62 = [](bool on) { gCalls.told.push_back(std::string("62 ") + (on ? "1" : "0")); };
    h.refreshHeightsControllers = [] { ++gCalls.heights; };
    h.adoptChainCSAndRedraw = [] { ++gCalls.adopts; };
    SetOptionPaletteHooks(h);
    ProcMarkerHooks m;
    m.rebuildUtilMarkers = [] { ++gCalls.rebuilds; };
    SetProcMarkerHooks(m);
  }
  void TearDown() override {
    SetOptionPaletteHooks(OptionPaletteHooks{});
    SetProcMarkerHooks(ProcMarkerHooks{});
    PalettesTest::TearDown();
  }
  // The current process of the palette's kind (a pocket of style 1), Z top 0.5 and Z bottom -1.
  static trOpInfo Record(const PaletteCase& p, int32_t mode, int16_t sub) {
    trOpInfo r = Mill(p.kind);
    if (p.kind == 2) r.set(OpInfoCut::kPocketType, int32_t(1));
    r.set(OpInfoMill::kTopZ, 0.5);
    r.set(OpInfoMill::kBottomZ, -1.0);
    r.set(kMode, mode);
    r.set(kSubMode, sub);
    return r;
  }
  static void Open(const PaletteCase& p, const trOpInfo& r) {
    MakeCurrent(1, r, 1);
    ASSERT_TRUE(NewDlogWindow(p.dlog, p.window));
    Build(p.window);
  }
  static bool Shown(int16_t w, int16_t item) { return TKIsItemVisible(w, item); }
  static bool Enabled(int16_t w, int16_t item) { return TKIsItemEnabled(w, item); }
};

TEST_F(OptionPalettes, BuildingFollowsTheModeAndTheSubMode) {
  for (const PaletteCase* p : kAll) {
    for (int32_t mode = 0; mode <= 2; ++mode) {
      for (int16_t sub = 0; sub <= 1; ++sub) {
        SCOPED_TRACE(testing::Message() << "palette " << p->window << " mode " << mode << " sub " << sub);
        trOpInfo r = Record(*p, mode, sub);
        r.set(kValueA, 0.125);
        r.set(kValueG, 0.75);
        Open(*p, r);
        EXPECT_EQ(TKGetItemValue(p->window, p->modeRadio[mode]), 1);
        EXPECT_EQ(TKGetItemValue(p->window, p->subRadio[sub]), 1);
        EXPECT_NEAR(GetItemReal(p->window, p->a), 0.125, 1e-9);
        EXPECT_NEAR(GetItemReal(p->window, p->g), 0.75, 1e-9);
        EXPECT_EQ(Enabled(p->window, p->a), mode == 2);
        EXPECT_EQ(Enabled(p->window, p->b), mode == 2);
        EXPECT_EQ(Enabled(p->window, p->switch3[0]), mode == 1);
        EXPECT_EQ(Enabled(p->window, p->subRadio[1]), mode != 0);
        // The toolkit hides a numeric item while it is disabled.
        EXPECT_EQ(Shown(p->window, p->g), sub == 0 && mode != 0);
        EXPECT_EQ(Shown(p->window, p->h), sub == 1 && mode != 0);
        EXPECT_EQ(Shown(p->window, p->k), sub == 1 && mode == 2);
        EXPECT_EQ(Shown(p->window, p->kText), sub == 1);
        EXPECT_EQ(Shown(p->window, int16_t(p->g + 1)), sub == 0);  // the units stay with the sub-mode
        EXPECT_EQ(Shown(p->window, int16_t(p->h + 1)), sub == 1);
        EXPECT_EQ(Enabled(p->window, p->k), mode == 2 && sub == 1);
        EXPECT_EQ(Enabled(p->window, p->h), mode != 0);
        if (p->flag1) {
          EXPECT_EQ(Enabled(p->window, p->flag1), mode == 1);
        }
        if (p->window == 90) {
          EXPECT_FALSE(Shown(90, 22));
          EXPECT_FALSE(Shown(90, 23));
          EXPECT_EQ(Enabled(90, 20), mode != 0);
        }
        CloseAllWindows();
      }
    }
  }
}

TEST_F(OptionPalettes, Palette90TellsTheMainTabItem62AndStoresTheRecordInMode0) {
  Open(k90, Record(k90, 0, 0));
  EXPECT_EQ(gCalls.told, (std::vector<std::string>{"62 1"}));
  CloseAllWindows();
  gCalls.told.clear();
  Open(k90, Record(k90, 2, 0));
  EXPECT_EQ(gCalls.told, (std::vector<std::string>{"62 0"}));
}

TEST_F(OptionPalettes, ValueItemsAreStoredAndSavedAsTheirSection) {
  for (const PaletteCase* p : kAll) {
    SCOPED_TRACE(testing::Message() << "palette " << p->window);
    Open(*p, Record(*p, 2, 0));
    struct ItemValue {
      int16_t item;
      OpInfoField<double> field;
      double value;
    };
    const ItemValue values[] = {{p->a, kValueA, 0.375}, {int16_t(5), kValueC, 0.0625}, {p->g, kValueG, 0.8125}};
    for (const ItemValue& v : values) {
      SetItemReal(p->window, v.item, v.value);
      Commit(p->window, v.item);
      EXPECT_DOUBLE_EQ(Now().get(v.field), v.value) << v.item;
      EXPECT_DOUBLE_EQ(Defaults(p->section, p->kind).get(v.field), v.value) << v.item;
    }
    // A value that is not a number stores nothing.
    SetItemReal(p->window, p->a, std::nan(""));
    Commit(p->window, p->a);
    EXPECT_DOUBLE_EQ(Now().get(kValueA), 0.375);
    CloseAllWindows();
  }
}

TEST_F(OptionPalettes, SwitchesAndChecksStoreTheirBytes) {
  struct Case {
    const PaletteCase* p;
    int16_t item;
    int32_t (*read)(const trOpInfo&);
    int32_t expected;
  };
  auto sw1 = [](const trOpInfo& r) { return int32_t(r.get(kSwitch1)); };
  auto sw3 = [](const trOpInfo& r) { return r.get(kSwitch3); };
  auto f1 = [](const trOpInfo& r) { return int32_t(r.get(kFlag1)); };
  auto f2 = [](const trOpInfo& r) { return int32_t(r.get(kFlag2)); };
  auto sub = [](const trOpInfo& r) { return int32_t(r.get(kSubMode)); };
  const Case cases[] = {
      {&k94, 28, sw1, 1}, {&k94, 34, sw3, 1}, {&k94, 37, f1, 1}, {&k94, 38, f2, 1}, {&k94, 31, sub, 1},
      {&k90, 20, sw1, 1}, {&k90, 25, sw3, 1}, {&k90, 14, sub, 1},
      {&k89, 32, sw3, 1}, {&k89, 35, f1, 1}, {&k89, 36, f2, 1}, {&k89, 25, sub, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "palette " << c.p->window << " item " << c.item);
    Open(*c.p, Record(*c.p, 1, 0));
    Hit(c.p->window, c.item);
    EXPECT_EQ(c.read(Now()), c.expected);
    EXPECT_EQ(c.read(Defaults(c.p->section, c.p->kind)), c.expected);
    CloseAllWindows();
  }
  // A check hit again goes back to 0; a switch radio that is on already stores nothing.
  Open(k94, Record(k94, 1, 0));
  Hit(94, 37);
  Hit(94, 37);
  EXPECT_EQ(Now().get(kFlag1), 0);
  Hit(94, 29);  // switch 1 is off already
  EXPECT_EQ(Now().get(kSwitch1), 0);
}

TEST_F(OptionPalettes, AModeChangeFillsAnUnsetDepthAndSavesTheKindsSection) {
  for (const PaletteCase* p : kAll) {
    SCOPED_TRACE(testing::Message() << "palette " << p->window);
    Open(*p, Record(*p, 0, 0));
    Hit(p->window, p->modeRadio[1]);
    EXPECT_EQ(Now().get(kMode), 1);
    EXPECT_DOUBLE_EQ(Now().get(kValueG), 1.5);  // |0.5 - -1|
    EXPECT_NEAR(GetItemReal(p->window, p->g), 1.5, 1e-9);
    EXPECT_EQ(Defaults(p->section, p->kind).get(kMode), 1);
    EXPECT_EQ(Defaults(p->kindSection, p->kind).get(kMode), 1);
    EXPECT_TRUE(Enabled(p->window, p->switch3[0]));
    EXPECT_FALSE(Enabled(p->window, p->a));
    CloseAllWindows();
    // A value set already is kept.
    trOpInfo r = Record(*p, 0, 0);
    r.set(kValueG, 0.3);
    Open(*p, r);
    Hit(p->window, p->modeRadio[2]);
    EXPECT_EQ(Now().get(kMode), 2);
    EXPECT_DOUBLE_EQ(Now().get(kValueG), 0.3);
    EXPECT_TRUE(Enabled(p->window, p->a));
    CloseAllWindows();
  }
}

TEST_F(OptionPalettes, SubMode1TakesTheDepthIntoHAndClearsK) {
  trOpInfo r = Record(k94, 2, 0);
  r.set(kValueK, 0.4);
  Open(k94, r);
  Hit(94, 31);
  EXPECT_EQ(Now().get(kSubMode), 1);
  EXPECT_DOUBLE_EQ(Now().get(kValueH), 1.5);
  EXPECT_DOUBLE_EQ(Now().get(kValueK), 0.0);
  EXPECT_TRUE(Shown(94, 13));
  EXPECT_FALSE(Shown(94, 35));
  EXPECT_TRUE(Enabled(94, 15));
}

TEST_F(OptionPalettes, AHitOnTheModeAlreadyOnStoresNothing) {
  trOpInfo r = Record(k94, 1, 0);
  Open(k94, r);
  // The stored record says mode 0 while the palette shows mode 1: a hit on the shown radio must
  // not write the palette's mode back.
  trOpInfo changed = Now();
  changed.set(kMode, int32_t(0));
  SetProcessOpInfo(1, changed);
  Hit(94, 18);
  EXPECT_EQ(Now().get(kMode), 0);
  EXPECT_EQ(gCalls.rebuilds, 0);
  EXPECT_TRUE(gCalls.told.empty());
}

TEST_F(OptionPalettes, HAndKFollowEachOtherThroughTheAngle) {
  for (const PaletteCase* p : kAll) {
    SCOPED_TRACE(testing::Message() << "palette " << p->window);
    trOpInfo r = Record(*p, 2, 1);
    r.set(kValueB, 30.0);
    r.set(kValueK, 0.7);
    Open(*p, r);
    SetItemReal(p->window, p->h, 0.4);
    Commit(p->window, p->h);
    const double k = OptionHeightFromWidth(0.4, 1, 30);
    EXPECT_NEAR(Now().get(kValueK), k, 1e-12);
    EXPECT_NEAR(GetItemReal(p->window, p->k), k, 1e-5);
    SetItemReal(p->window, p->k, 0.2);
    Commit(p->window, p->k);
    EXPECT_NEAR(Now().get(kValueH), OptionWidthFromHeight(0.2, 1, 30), 1e-12);
    // A new angle recomputes K from H.
    SetItemReal(p->window, p->b, 60);
    Commit(p->window, p->b);
    EXPECT_NEAR(Now().get(kValueK), OptionHeightFromWidth(Now().get(kValueH), 1, 60), 1e-12);
    CloseAllWindows();
    // With B at 0 neither moves the other.
    r.set(kValueB, 0.0);
    r.set(kValueH, 0.9);
    Open(*p, r);
    SetItemReal(p->window, p->h, 0.4);
    Commit(p->window, p->h);
    EXPECT_DOUBLE_EQ(Now().get(kValueK), 0.7);
    SetItemReal(p->window, p->k, 0.2);
    Commit(p->window, p->k);
    EXPECT_DOUBLE_EQ(Now().get(kValueH), 0.4);
    CloseAllWindows();
  }
}

// The contour tabs' opener buttons (window 132 item 115, window 134 item 94) as picture switches
// on pages of the program's dialogs.
class OptionOpeners : public OptionPalettes {
 protected:
  void OpenTabs() {
    ASSERT_TRUE(OpenNewDialog(new CDlog(125, 132, false)));
    ASSERT_TRUE(OpenNewDialog(new CDlog(126, 134, false)));
    TKInitPictureCOCO(true, false, 132, 115, 0, false);
    TKInitPictureCOCO(true, false, 134, 94, 0, false);
    TKInitPictureCOCO(true, false, 132, 177, 0, false);
    TKInitPictureCOCO(true, false, 134, 109, 0, false);
  }
  static std::string Label(int16_t w, int16_t item) {
    const DlogItemRec* r = TKItemRec(w, item);
    return r && r->kind == kTKTextPictCOCO ? std::string(r->data.textPictCOCO.normalText) : std::string("(picture)");
  }
  static std::string Text(int16_t list, int16_t index) {
    char t[256] = {};
    getlocalresstr(t, list, index);
    return t;
  }
};

TEST_F(OptionOpeners, TheOpenersShowTheMode) {
  for (const PaletteCase* p : kAll) {
    SCOPED_TRACE(testing::Message() << "palette " << p->window);
    const int16_t main = 132, mainItem = p->window == 89 ? 177 : 115;
    const int16_t solids = 134, solidsItem = p->window == 89 ? 109 : 94;
    trOpInfo r = Record(*p, 0, 0);
    r.set(kValueB, 12.5);
    MakeCurrent(1, r, 1);
    OpenTabs();
    ASSERT_TRUE(NewDlogWindow(p->dlog, p->window));
    Build(p->window);
    Hit(p->window, p->modeRadio[1]);
    ASSERT_FALSE(Text(25, 4).empty());
    EXPECT_EQ(Label(main, mainItem), Text(25, 4));
    EXPECT_EQ(Label(solids, solidsItem), Text(25, 4));
    EXPECT_EQ(TKGetItemValue(main, mainItem), 1);
    EXPECT_EQ(TKItemRec(main, mainItem)->data.textPictCOCO.style.style, 2);
    Hit(p->window, p->modeRadio[2]);
    EXPECT_EQ(TKItemRec(main, mainItem)->data.textPictCOCO.style.style, 3);
    char number[256];
    FormatMacroNumber(12.5, number);
    EXPECT_EQ(std::string(number), "12.5");
    EXPECT_EQ(Label(main, mainItem), "12.5" + Text(143, 4));
    EXPECT_EQ(Label(solids, solidsItem), "12.5" + Text(143, 4));
    // A new angle relabels them.
    SetItemReal(p->window, p->b, 7.25);
    Commit(p->window, p->b);
    EXPECT_EQ(Label(main, mainItem), "7.25" + Text(143, 4));
    Hit(p->window, p->modeRadio[0]);
    EXPECT_EQ(Label(main, mainItem), "(picture)");
    EXPECT_EQ(TKGetItemValue(main, mainItem), 1);
    CloseAllWindows();
  }
}

TEST_F(OptionOpeners, ThePocketsButtonsOnWindow132AreLeftAloneByTheContourPalettes) {
  // A pocket process with the pocket page's item 115 a number: palette 94's labels do not touch it.
  MakeCurrent(1, Record(k89, 0, 0), 1);
  ASSERT_TRUE(OpenNewDialog(new CDlog(125, 132, false)));
  TKInitNumericEditText(true, 132, 115, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  SetItemReal(132, 115, 2.5);
  SetUpContourOptionOpeners();
  EXPECT_EQ(int32_t(TKItemRec(132, 115)->kind), int32_t(kTKNumericEditText));
  EXPECT_NEAR(GetItemReal(132, 115), 2.5, 1e-9);
}

TEST_F(OptionPalettes, Palette94TellsTheContourTabsAndRebuildsTheMarkersAroundMode1) {
  Open(k94, Record(k94, 0, 0));
  Hit(94, 18);
  EXPECT_EQ(gCalls.told, (std::vector<std::string>{"top 0", "links 0", "steps 0", "122 0"}));
  EXPECT_EQ(gCalls.rebuilds, 1);
  EXPECT_EQ(gCalls.refreshChecks, 1);
  gCalls.told.clear();
  Hit(94, 19);
  EXPECT_EQ(gCalls.told, (std::vector<std::string>{"top 1", "links 1", "steps 0", "122 0"}));
  EXPECT_EQ(gCalls.rebuilds, 2);
  gCalls.told.clear();
  Hit(94, 17);
  EXPECT_EQ(gCalls.told, (std::vector<std::string>{"top 1", "links 1", "steps 1", "122 1"}));
  EXPECT_EQ(gCalls.rebuilds, 2);  // 2 to 0 does not pass mode 1
  EXPECT_EQ(gCalls.adopts, 0);
}

TEST_F(OptionPalettes, Palette90UpdatesTheMarkersByTheModesAndPalette94) {
  struct Case {
    int32_t from, to;
    bool shows2;
    int rebuilds, adopts;
  };
  const Case cases[] = {
      {1, 0, false, 1, 1}, {1, 0, true, 1, 1}, {2, 0, false, 0, 0}, {2, 0, true, 0, 1},
      {0, 1, false, 1, 1}, {2, 1, true, 1, 0}, {1, 2, false, 1, 0}, {0, 2, false, 0, 1},
      {0, 2, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " 94 in mode 2: " << c.shows2);
    Open(k90, Record(k90, c.from, 0));
    if (c.shows2) {
      ASSERT_TRUE(NewDlogWindow(67, 94));
      TKInitRadio(true, 1, true, 94, 19, 0);
    }
    gCalls = Calls{};
    Hit(90, k90.modeRadio[c.to]);
    EXPECT_EQ(Now().get(kMode), c.to);
    EXPECT_EQ(gCalls.rebuilds, c.rebuilds);
    EXPECT_EQ(gCalls.adopts, c.adopts);
    EXPECT_EQ(gCalls.heights, 1);
    CloseAllWindows();
  }
}

TEST_F(OptionPalettes, HooksDoNothingWhileThePaletteIsClosedOrForOtherProcesses) {
  MakeCurrent(1, Record(k94, 0, 0), 1);
  BuildOptionPalette94();
  CommitOptionItem94(18);
  OptionPaletteHit94(18);
  DefaultOptionDepth(1, 0, 94);
  EXPECT_EQ(Now().get(kMode), 0);
  EXPECT_DOUBLE_EQ(Now().get(kValueG), 0.0);
  // A drilling process: the palette stays as its resource made it.
  MakeCurrent(1, Mill(0), 1);
  ASSERT_TRUE(NewDlogWindow(67, 94));
  BuildOptionPalette94();
  EXPECT_EQ(TKGetItemValue(94, 17), 0);
  OptionPaletteHit94(18);
  EXPECT_EQ(Now().get(kMode), 0);
}

TEST_F(OptionPalettes, Palette89RefreshesThePocketMainPage) {
  trOpInfo r = Record(k89, 0, 0);
  r.set(OpInfoCut::kDepthStep, 1.5);
  r.set(OpInfoCut::kDepthCuts, uint16_t(1));
  MakeCurrent(1, r, 1);
  ASSERT_TRUE(OpenPockMainTab(kPocketMainPage));
  ASSERT_TRUE(NewDlogWindow(65, 89));
  BuildOptionPalette89();
  for (int16_t item : {12, 25, 26, 28, 29, 31}) EXPECT_TRUE(TKIsItemEnabled(kPocketMainPage, item)) << item;
  Hit(89, 22);
  // Walls from a profile: the main page's depth-step items follow the walls, not the page.
  for (int16_t item : {12, 25, 26, 28, 29, 31}) EXPECT_FALSE(TKIsItemEnabled(kPocketMainPage, item)) << item;
  for (int16_t item : {93, 79}) EXPECT_TRUE(TKIsItemEnabled(kPocketMainPage, item)) << item;
  EXPECT_EQ(TKGetItemValue(kPocketMainPage, 177), 1);
  Hit(89, 21);
  for (int16_t item : {12, 25, 26, 28, 29, 31}) EXPECT_TRUE(TKIsItemEnabled(kPocketMainPage, item)) << item;
}

TEST(OptionModes, TheGettersAnswerForContoursAndWallPocketsOnly) {
  struct Case {
    int32_t machine, kind, style;
    int16_t mode, sub;
  };
  const Case cases[] = {{0, 1, 0, 2, 1}, {0, 2, 1, 2, 1}, {0, 2, 3, 2, 1}, {0, 2, 2, 0, 0},
                        {0, 4, 1, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 1, 0, 0}};
  for (const Case& c : cases) {
    trOpInfo r;
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.setMachineType(c.machine);
    r.setKind(c.kind);
    r.set(OpInfoCut::kPocketType, c.style);
    r.set(kMode, int32_t(2));
    r.set(kSubMode, int16_t(1));
    EXPECT_EQ(GetOptionMode(r), c.mode) << c.machine << " " << c.kind << " " << c.style;
    EXPECT_EQ(GetOptionSubMode(r), c.sub) << c.machine << " " << c.kind << " " << c.style;
  }
}

}  // namespace
