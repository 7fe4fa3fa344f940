// The contour process dialog: its tabs on a 3-axis and a rotary machine, the tab dispatch, the
// main tab's commits into the record and into the solids tab, the depth-cut rule, the chained
// checks and pop-ups, the option palette button and the option palettes' calls, and the solids
// tab's cusp conversions with the step kept on a bad cusp.
#include "ui/processdlg/contour_main_tab.h"

#include "display/geowindow/util_markers.h"
#include "display/tests/support/image_compare.h"
#include "document/op_services.h"
#include "document/opcreate/profiler_queries.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "platform/menus.h"
#include "platform/tests/support/screen_pixels.h"
#include "geometry/workgroups.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/machine_popups.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/process_options.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/process_tab_refresh.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/tests/processdlg/contour_tabs_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/tests/support/item_look.h"
#include "toolpaths/contour/contour_utils.h"

namespace {

using namespace contourtest;

class ContourDialog : public ContourTabsTest {};

constexpr int16_t kMain = 132, kSolids = 134;

TEST_F(ContourDialog, BuildsFiveTabsOrSixWithARotaryAxisAndShowsTheCSPopUpOnlyWithout) {
  struct Case {
    bool rotary;
    int16_t tabs;
  };
  for (const Case c : {Case{false, 5}, Case{true, 6}}) {
    SCOPED_TRACE(c.rotary ? "rotary" : "3-axis");
    gRotary = c.rotary;
    gZooms.clear();
    MakeCurrent(Contour(), 1);
    CloseAll();
    ASSERT_TRUE(NewDlogWindow(kContourDialogId, 131)) << "dialog 123";
    BuildContourDialog(7);
    const DlogItemRec* bar = TKItemRec(131, 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->data.tabs.tabCount, c.tabs);
    for (int16_t w : {132, 133, 134, 135, 136}) EXPECT_NE(GetWindowOfNumber(w), nullptr) << w;
    EXPECT_EQ(GetWindowOfNumber(369) != nullptr, c.rotary);
    EXPECT_NE(dynamic_cast<CntrMainTab*>(DialogObjectOf(132)), nullptr);
    EXPECT_NE(dynamic_cast<CntrSolidsTab*>(DialogObjectOf(134)), nullptr);
    EXPECT_EQ(TKGetSelectedTab(131, 1), 1);
    EXPECT_EQ(gZooms, std::vector<int16_t>{7});
    EXPECT_EQ(TKIsItemVisible(kMain, 67), !c.rotary);
    EXPECT_EQ(TKIsItemVisible(kMain, 68), !c.rotary);
  }
}

// The process opener zooms the dialog open from the CAM palette's contour tile.
TEST_F(ContourDialog, TheProcessOpenerZoomsFromThePalettesContourTile) {
  OpenDialog(Contour());
  EXPECT_EQ(gZooms, std::vector<int16_t>{kContourPaletteTile});
}

TEST_F(ContourDialog, ShowingATabMakesItCurrentAndTheBarFollows) {
  OpenDialog(Contour());
  for (int16_t tab : {3, 5, 2, 1}) {
    ShowContourTab(tab);
    EXPECT_EQ(CurrentContourTab(), tab);
    EXPECT_EQ(TKGetSelectedTab(131, 1), tab);
    WindowPtr w = GetWindowOfNumber(ContourTabWindow(tab));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->visible) << tab;
  }
  ShowContourTab(9);  // no such tab: nothing changes
  EXPECT_EQ(CurrentContourTab(), 1);
  // Re-showing goes back to the bar's tab.
  TKSetSelectedTab(131, 1, 4);
  TrackContourTabClick(Point{0, 0}, true);
  EXPECT_EQ(CurrentContourTab(), 4);
}

TEST_F(ContourDialog, LeavingAFieldTheOtherTabAlsoShowsCommitsItBeforeThatTabShows) {
  struct Case {
    int16_t from, fromWindow, field, to;
    int32_t offset;  // the field's double
    bool commits;
  };
  const Case cases[] = {
      {3, kSolids, 27, 1, 3185, true},   // the maximum step, shown on both tabs
      {1, kMain, 45, 3, 3185, true},
      {3, kSolids, 2, 1, 3444, false},   // the solids tab's own allowance
      {3, kSolids, 27, 2, 3185, false},  // a tab that does not show it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " to tab " + std::to_string(c.to));
    OpenDialog(Contour());
    ShowContourTab(c.from);
    SelectDialogItemText(GetWindowOfNumber(c.fromWindow), c.field, 0, 32767);
    TKSetItemText(c.fromWindow, c.field, "0.125");
    ShowContourTab(c.to);
    EXPECT_EQ(Now().get(F<double>(c.offset)) == 0.125, c.commits);
  }
}

TEST_F(ContourDialog, MainTabCommitsStoreTheirFieldsAndMirrorTheSolidsItems) {
  struct Case {
    int16_t item;
    double value;
    int32_t offset;
    int16_t solidsMirror;  // 0: none
  };
  const Case cases[] = {{3, 1200, 65, 0},    {6, 30, 3161, 0},   {9, 12, 3169, 0},  {57, 0.3, 3111, 0},
                        {60, 0.4, 3119, 0},  {82, 0.7, 3358, 0}, {120, 0.9, 3819, 0}, {38, 2.5, 57, 21},
                        {89, 0.05, 3504, 12}, {34, 0.5, 410, 17}, {41, -2, 402, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    OpenDialog(Contour());
    Type(kMain, c.item, c.value);
    EXPECT_DOUBLE_EQ(Now().get(F<double>(c.offset)), c.value);
    if (c.solidsMirror) EXPECT_DOUBLE_EQ(Real(kSolids, c.solidsMirror), c.value);
    // The contour defaults keep what the tab stored.
    trOpInfo d{};
    ASSERT_EQ(LoadProcessDefaults(d, 1), 0);
    EXPECT_DOUBLE_EQ(d.get(F<double>(c.offset)), c.value);
  }
}

TEST_F(ContourDialog, ANegativeMaximumStepIsStoredAsItsSizeAndTheCutsAreCountedAgain) {
  OpenDialog(Contour(), 2);
  Type(kMain, 45, -0.1);
  const trOpInfo r = Now();
  EXPECT_DOUBLE_EQ(r.get(F<double>(3185)), 0.1);
  EXPECT_EQ(r.get(F<int16_t>(3201)), 10);
  EXPECT_NEAR(r.get(F<double>(3177)), 0.1, 1e-12);
  EXPECT_EQ(Text(kMain, 51), "10");
  // The flat end mill's cusp of the step, on the solids tab and in the record.
  EXPECT_NEAR(r.get(F<double>(3436)), 0.1 * 0.70710678, 1e-8);
  EXPECT_NEAR(Real(kSolids, 30), 0.1 * 0.70710678, 1e-5);
}

TEST_F(ContourDialog, ChangingZTopWithOneCutTakesTheWholeDepthAsTheStep) {
  struct Case {
    int16_t cuts;
    double top;
    double maxStep, actualStep;
    int16_t cutsAfter;
  };
  // Finish depth 0.1 and a maximum step of 0.25 (Z bottom -1).
  const Case cases[] = {{1, 0.5, 1.5, 1.4, 1}, {4, 0.5, 0.25, 1.4 / 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cuts);
    trOpInfo r = Contour();
    r.set(F<int16_t>(3201), c.cuts);
    r.set(F<double>(3504), 0.1);
    OpenDialog(r);
    Type(kMain, 34, c.top);
    const trOpInfo now = Now();
    EXPECT_DOUBLE_EQ(now.get(F<double>(410)), c.top);
    EXPECT_NEAR(now.get(F<double>(3185)), c.maxStep, 1e-12);
    EXPECT_NEAR(now.get(F<double>(3177)), c.actualStep, 1e-12);
    EXPECT_EQ(now.get(F<int16_t>(3201)), c.cutsAfter);
    EXPECT_NEAR(Real(kMain, 45), c.maxStep, 1e-5);
    EXPECT_NEAR(Real(kSolids, 27), c.maxStep, 1e-5);
  }
}

TEST_F(ContourDialog, ThePopUpsOfCoolantAndWorkgroupTurnTheirChecksOnFirst) {
  struct Case {
    int16_t popUp, check;
    int32_t offset;
  };
  for (const Case c : {Case{64, 63, 9}, Case{66, 65, 418}}) {
    SCOPED_TRACE(c.popUp);
    OpenDialog(Contour());
    ASSERT_FALSE(On(kMain, c.check));
    EXPECT_FALSE(Enabled(kMain, c.popUp));
    // The click alone: headless, the pop-up's tracking chooses nothing.
    EventRecord e{};
    e.what = mouseDown;
    DialogObjectOf(kMain)->ItemHit(c.popUp, e);
    EXPECT_TRUE(On(kMain, c.check));
    EXPECT_TRUE(Enabled(kMain, c.popUp));
    const trOpInfo r = Now();
    EXPECT_NE(c.offset == 9 ? uint8_t(r.get(F<int32_t>(9))) : r.get(F<uint8_t>(418)), 0);
  }
}

TEST_F(ContourDialog, TurningCheck85OffClearsAndDisablesChecks91And92) {
  trOpInfo r = Contour();
  r.set(F<uint8_t>(3522), uint8_t(1));
  r.set(F<uint8_t>(3203), uint8_t(1));
  r.set(F<uint8_t>(3204), uint8_t(1));
  OpenDialog(r);
  ASSERT_TRUE(On(kMain, 91));
  ASSERT_TRUE(Enabled(kMain, 92));
  Hit(kMain, 85);
  EXPECT_FALSE(On(kMain, 91));
  EXPECT_FALSE(On(kMain, 92));
  EXPECT_FALSE(Enabled(kMain, 91));
  EXPECT_FALSE(Enabled(kMain, 92));
  const trOpInfo now = Now();
  EXPECT_EQ(now.get(F<uint8_t>(3522)), 0);
  EXPECT_EQ(now.get(F<uint8_t>(3203)), 0);
  EXPECT_EQ(now.get(F<uint8_t>(3204)), 0);
  // Back on, 91 is free again and 92 waits for it.
  Hit(kMain, 85);
  EXPECT_TRUE(Enabled(kMain, 91));
  EXPECT_FALSE(Enabled(kMain, 92));
}

TEST_F(ContourDialog, InvertedChecksAndTheEntryMethodAndChoicePopUpsStoreTheirFields) {
  OpenDialog(Contour());
  // Check 53 and 133 are on while their bytes are 0.
  ASSERT_TRUE(On(kMain, 53));
  Hit(kMain, 53);
  EXPECT_EQ(Now().get(F<uint8_t>(14)), 1);
  ASSERT_TRUE(On(kMain, 133));
  Hit(kMain, 133);
  EXPECT_EQ(Now().get(F<uint8_t>(3319)), 1);
  for (int16_t entry = 1; entry <= 4; ++entry) {
    TKSetPopUpValue(kMain, 93, entry, false);
    DialogObjectOf(kMain)->StoreItem(93);
    EXPECT_EQ(Now().get(F<int32_t>(3346)), entry - 1);
  }
  TKSetPopUpValue(kMain, 134, 2, false);
  DialogObjectOf(kMain)->StoreItem(134);
  EXPECT_EQ(Now().get(F<uint8_t>(3520)), 1);
}

TEST_F(ContourDialog, AStoredEntryMethodOutsideTheMenuIsResetToTheFirstAndStored) {
  trOpInfo r = Contour();
  r.set(F<int32_t>(3346), 7);
  r.set(F<double>(3161), 42.0);
  OpenDialog(r);
  EXPECT_EQ(TKGetPopUpValue(kMain, 93), 1);
  EXPECT_EQ(Now().get(F<int32_t>(3346)), 0);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3161)), 42.0);  // the rest as it was
}

TEST_F(ContourDialog, TheOptionButtonOpensTheContourPaletteAndShowsTheModesPicture) {
  OpenDialog(Contour());
  Hit(kMain, 115);
  EXPECT_EQ(gOpened, std::vector<int16_t>{kOptionPalette90});
  struct Case {
    int32_t mode;
    int16_t pict;
  };
  for (const Case c : {Case{0, 3651}, Case{1, 3650}, Case{2, 3652}}) {
    trOpInfo r = Now();
    r.set(F<int32_t>(3238), c.mode);
    SetProcessOpInfo(1, r);
    EXPECT_EQ(DialogObjectOf(kMain)->GetItemPictID(115, 0), c.pict) << c.mode;
    EXPECT_EQ(DialogObjectOf(kSolids)->GetItemPictID(94, 0), c.pict) << c.mode;
  }
  EXPECT_EQ(DialogObjectOf(kMain)->GetItemPictID(1, 0), 3301);
  EXPECT_EQ(DialogObjectOf(kMain)->GetItemPictID(76, 0), 3303);
  EXPECT_EQ(DialogObjectOf(kMain)->GetItemPictID(45, 0), -1);
}

TEST_F(ContourDialog, HelpIndicesOfTheMainAndSolidsTabs) {
  OpenDialog(Contour());
  CDlog* main = DialogObjectOf(kMain);
  CDlog* solids = DialogObjectOf(kSolids);
  EXPECT_EQ(main->GetHelpIndex(45, 0), 32045);
  EXPECT_EQ(main->GetHelpIndex(112, 0), -32012);
  TKSetRadioValue(kMain, 94, 1);
  EXPECT_EQ(main->GetHelpIndex(112, 0), -32013);
  EXPECT_EQ(solids->GetHelpIndex(91, 0), 32191);
  TKSetRadioValue(kSolids, 71, 1);
  EXPECT_EQ(solids->GetHelpIndex(91, 0), 32190);
  EXPECT_EQ(solids->GetHelpIndex(100, 0), -32100);
}

TEST_F(ContourDialog, TheOptionPalettesReachTheMainTabThroughTheirHooks) {
  trOpInfo r = Contour();
  r.set(F<uint8_t>(3816), uint8_t(1));
  OpenDialog(r);
  InstallContourOptionHooks();
  const OptionPaletteHooks& h = GetOptionPaletteHooks();
  ASSERT_NE(h.enableDepthStepItems, nullptr);
  h.enableDepthStepItems(false);
  for (int16_t i : {44, 45, 47, 48, 50, 51}) EXPECT_FALSE(Enabled(kMain, i)) << i;
  h.enableDepthStepItems(true);
  EXPECT_TRUE(Enabled(kMain, 45));
  h.enableTopItem(false);
  EXPECT_FALSE(Enabled(kMain, 103));
  // Check 122 is turned off (and stored) before it is disabled.
  ASSERT_TRUE(On(kMain, 122));
  h.enableMainCheck122(false);
  EXPECT_FALSE(On(kMain, 122));
  EXPECT_FALSE(Enabled(kMain, 122));
  EXPECT_EQ(Now().get(F<uint8_t>(3816)), 0);
  SetOptionPaletteHooks({});
}

TEST_F(ContourDialog, ATabNotOpenIsNotReachedByTheCalls) {
  MakeCurrent(Contour(), 1);
  // Nothing is open: every call is a no-op.
  EnableTopItem(false);
  EnableDepthStepItems(false);
  EnableMainCheck122(false);
  RefreshMainTabChecks();
  RefreshHeightsController();
  ApplyHeightsLinkSolids(true);
  EXPECT_EQ(ContourMainTab(), nullptr);
  EXPECT_EQ(ContourSolidsTab(), nullptr);
}

TEST_F(ContourDialog, SetUpGivesEachItemItsKindStateAndEnabling) {
  trOpInfo r = Contour();
  r.set(F<int32_t>(3555), 1);           // allowance mode 1: radio 18
  r.set(F<uint8_t>(3109), uint8_t(1));  // check 55 on
  r.set(F<int16_t>(3817), int16_t(2));  // items 119 and 120 in use
  r.set(F<int32_t>(9), 3);              // coolant on
  r.set(F<uint8_t>(3207), uint8_t(1));  // rapid in: checks 96 and 97
  OpenDialog(r);
  struct Case {
    int16_t item;
    int kind;
    int on;  // -1: not a value item
    bool enabled, shown;  // the toolkit hides a disabled edit item
  };
  const Case cases[] = {
      {45, kTKNumericEditText, -1, true, true},   {89, kTKNumericEditText, -1, true, true},
      {34, kTKNumericEditText, -1, true, false},  {41, kTKNumericEditText, -1, true, false},
      {38, kTKNumericEditText, -1, true, false},  {12, kTKRadio, 0, true, true},
      {18, kTKRadio, 1, true, true},              {22, kTKRadio, 0, true, true},
      {13, kTKNumericEditText, -1, false, false}, {16, kTKNumericEditText, -1, false, false},
      {19, kTKNumericEditText, -1, true, true},   {28, kTKRadio, 0, false, true},
      {55, kTKCheck, 1, true, true},              {57, kTKNumericEditText, -1, true, true},
      {63, kTKCheck, 1, true, true},              {64, kTKPopUp, -1, true, true},
      {65, kTKCheck, 0, true, true},              {66, kTKPopUp, -1, false, true},
      {96, kTKCheck, 1, true, true},
      {119, kTKStaticText, -1, true, true},       {120, kTKNumericEditText, -1, true, true},
      {23, kTKNumericEditText, -1, false, false}, {29, kTKNumericEditText, -1, false, false},
      {93, kTKPopUp, -1, true, true},             {134, kTKPopUp, -1, true, true},
      {115, kTKPictureCOCO, 0, true, true},       {1, kTKTextPictCOCO, 0, true, true},
      {94, kTKRadio, 0, true, true},              {95, kTKRadio, 1, true, true},
      {126, kTKBGPict, -1, true, true},           {80, kTKGeneric, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const DlogItemRec* rec = TKItemRec(kMain, c.item);
    ASSERT_NE(rec, nullptr);
    const int kind = rec->kind;  // a packed record: read the field by value
    EXPECT_EQ(kind, c.kind);
    if (c.on >= 0) EXPECT_EQ(On(kMain, c.item), c.on != 0);
    EXPECT_EQ(Enabled(kMain, c.item), c.enabled);
    EXPECT_EQ(TKIsItemVisible(kMain, c.item), c.shown);
  }
  EXPECT_TRUE(On(kMain, 97));  // the heights group decides whether it shows
  // The hidden Z items still show the record.
  EXPECT_NEAR(Real(kMain, 41), -1.0, 1e-9);
  EXPECT_EQ(TKGetPopUpValue(kMain, 93), 1);
}

TEST_F(ContourDialog, AWorkgroupNoLongerInThePartGivesWayToTheFirst) {
  ASSERT_TRUE(LoadWorkgroupTable());
  const int16_t count = GetWGListCount();
  ASSERT_GE(count, 1);
  trOpInfo r = Contour();
  r.set(F<uint8_t>(418), uint8_t(1));
  r.set(OpInfoMill::WorkgroupField(r), uint16_t(900));
  r.set(F<double>(3169), 7.5);
  OpenDialog(r);
  EXPECT_EQ(Now().get(OpInfoMill::WorkgroupField(r)), uint16_t(GetWGListEntry(1)));
  EXPECT_EQ(TKGetPopUpValue(kMain, 66), 1);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3169)), 7.5);
  // A chosen entry past the table's end takes the first workgroup too.
  TKSetPopUpValue(kMain, 66, int16_t(count + 3), false);
  DialogObjectOf(kMain)->StoreItem(66);
  EXPECT_EQ(Now().get(OpInfoMill::WorkgroupField(r)), uint16_t(GetWGListEntry(1)));
  TKSetPopUpValue(kMain, 66, count, false);
  DialogObjectOf(kMain)->StoreItem(66);
  EXPECT_EQ(Now().get(OpInfoMill::WorkgroupField(r)), uint16_t(GetWGListEntry(count)));
}

// ---- Solids tab ------------------------------------------------------------------------------

TEST_F(ContourDialog, TheCuspHeightAndTheStepTurnIntoEachOther) {
  struct Case {
    int16_t tool;
    int16_t item;
    double typed;
    double step, cusp;
  };
  const Case cases[] = {
      {1, 30, 0.001, 2 * std::sqrt((0.5 - 0.001) * 0.001), 0.001},  // ball mill: the corner alone
      {2, 30, 0.1, 0.1 * 1.41421356, 0.1},                          // flat end mill
      {2, 27, 0.1, 0.1, 0.1 * 0.70710678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    OpenDialog(Contour(), c.tool);
    Type(kSolids, c.item, c.typed);
    const trOpInfo r = Now();
    EXPECT_NEAR(r.get(F<double>(3185)), c.step, 1e-7);
    EXPECT_NEAR(r.get(F<double>(3436)), c.cusp, 1e-7);
    EXPECT_NEAR(Real(kMain, 45), c.step, 1e-5);
    EXPECT_NEAR(Real(kSolids, 27), c.step, 1e-5);
    EXPECT_EQ(r.get(F<int16_t>(3201)), int16_t(std::ceil(1.0 / c.step - 1e-9)));
  }
}

TEST_F(ContourDialog, ABadCuspKeepsTheStoredStepAndShowsTheErrorInBothStepItems) {
  struct Case {
    int16_t tool;
    double cusp;
    int16_t text;
  };
  // A cusp of 0, and one that asks the ball mill for a step wider than itself.
  for (const Case c : {Case{1, 0.0, 2}, Case{1, 0.3, 1}}) {
    SCOPED_TRACE(c.cusp);
    OpenDialog(Contour(), c.tool);
    Type(kSolids, 30, c.cusp);
    const trOpInfo r = Now();
    EXPECT_DOUBLE_EQ(r.get(F<double>(3185)), 0.25);
    EXPECT_EQ(r.get(F<int16_t>(3201)), 4);
    EXPECT_EQ(Text(kSolids, 27), ListText(138, c.text));
    EXPECT_EQ(Text(kMain, 45), ListText(138, c.text));
  }
}

TEST_F(ContourDialog, SolidsCommitsStoreTheirFields) {
  struct Case {
    int16_t item;
    bool radio;  // hit (a radio or check) rather than typed
    double value;
    int32_t offset;
    char type;  // d double, i int32, b byte
    double expected;
  };
  const Case cases[] = {{2, false, 0.02, 3444, 'd', 0.02}, {48, false, 0.3, 3496, 'd', 0.3},
                        {9, true, 0, 3342, 'i', 1},        {9, true, 0, 15, 'b', 1},
                        {29, true, 0, 3432, 'i', 1},       {64, true, 0, 3525, 'i', 1},
                        {67, true, 0, 458, 'i', 2},        {68, true, 0, 458, 'i', 1},
                        {41, true, 0, 3523, 'b', 1},       {58, true, 0, 3521, 'b', 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    OpenDialog(Contour());
    if (c.radio)
      Hit(kSolids, c.item);
    else
      Type(kSolids, c.item, c.value);
    const trOpInfo r = Now();
    const double got = c.type == 'd'   ? r.get(F<double>(c.offset))
                       : c.type == 'i' ? double(r.get(F<int32_t>(c.offset)))
                                       : double(r.get(F<uint8_t>(c.offset)));
    EXPECT_DOUBLE_EQ(got, c.expected);
  }
}

TEST_F(ContourDialog, OpeningTheSolidsTabTurnsTheOwnValuesOnWithoutThePartWidePreference) {
  trOpInfo r = Contour();
  ASSERT_EQ(r.get(F<uint8_t>(3524)), 0);
  OpenDialog(r);
  EXPECT_EQ(Now().get(F<uint8_t>(3524)), 1);
  EXPECT_EQ(DialogObjectOf(kSolids)->GetItemPictID(65, 0), 31701);
  trOpInfo d{};
  ASSERT_EQ(LoadProcessDefaults(d, 1), 0);
  EXPECT_EQ(d.get(F<uint8_t>(3524)), 1);
  // The part-wide tolerance radios work only while the own values are off.
  for (int16_t i : {62, 63, 64}) EXPECT_FALSE(Enabled(kSolids, i)) << i;
}

// The advanced tolerance palette's own-values switch (window 225, item 1) reaches the open
// solids tab through the option dialogs' tab refresh: the part-wide radios follow +3524.
TEST_F(ContourDialog, TheAdvancedToleranceSwitchReEnablesTheSolidsToleranceRadios) {
  ProcessOptionHooks h;
  h.workFromSolidsPref = [] { return true; };
  SetProcessOptionHooks(h);
  InstallProcessTabRefresh();
  trOpInfo r = Contour();
  r.set(F<uint8_t>(3524), uint8_t(1));
  OpenDialog(r);
  for (int16_t i : {62, 63, 64}) ASSERT_FALSE(Enabled(kSolids, i)) << i;
  ASSERT_TRUE(OpenAdvTol(1)) << "DLOG 171";
  EventRecord e{};
  for (const uint8_t own : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE("own values " + std::to_string(own));
    DialogObjectOf(kAdvTolWindow)->ItemHit(1, e);
    ASSERT_EQ(Now().get(F<uint8_t>(3524)), own);
    for (int16_t i : {62, 63, 64}) EXPECT_EQ(Enabled(kSolids, i), own == 0) << i;
  }
  CloseProcessOptionDialog(kAdvTolWindow);
  SetProcessOptionHooks(ProcessOptionHooks{});
}

// A CS chosen on the axis tab (pop-up 7) re-titles the texts of both tabs that name the CS
// axis: texts overwritten here come back as the tabs built them.
TEST_F(ContourDialog, TheAxisTabsCSPopUpReTitlesTheCSTextsOfBothTabs) {
  gRotary = true;
  InstallProcessTabRefresh();
  OpenDialog(Contour());
  CDlog* axisTab = nullptr;
  for (int16_t w : {136, 137, 369})
    if (auto* t = dynamic_cast<CAxisTab*>(DialogObjectOf(w))) axisTab = t;
  ASSERT_NE(axisTab, nullptr) << "the axis tab";
  struct Case {
    int16_t window, item;
  };
  const Case cases[] = {{kMain, 136}, {kSolids, 26}, {kSolids, 33}};
  std::vector<std::string> built;
  for (const Case& c : cases) {
    built.push_back(Text(c.window, c.item));
    ASSERT_FALSE(built.back().empty()) << c.window << " " << c.item;
    TKSetItemTitle(c.window, c.item, "stale");
  }
  EventRecord e{};
  axisTab->ItemHit(7, e);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Text(cases[i].window, cases[i].item), built[i]) << cases[i].window << " " << cases[i].item;
  SetProcessOptionHooks(ProcessOptionHooks{});
}

TEST_F(ContourDialog, TheSolidsGroupFollowsRadio68AndCheck61) {
  trOpInfo r = Contour();
  r.set(F<int32_t>(458), 2);
  OpenDialog(r);
  EXPECT_FALSE(Enabled(kSolids, 48));
  EXPECT_EQ(Text(kSolids, 69), ListText(150, 1));
  Hit(kSolids, 68);
  EXPECT_TRUE(Enabled(kSolids, 48));
  EXPECT_FALSE(Enabled(kSolids, 56));
  EXPECT_EQ(Text(kSolids, 69), ListText(150, 2));
  Hit(kSolids, 61);
  for (int16_t i = 56; i <= 59; ++i) EXPECT_TRUE(Enabled(kSolids, i)) << i;
}

TEST_F(ContourDialog, ZTopOnTheSolidsTabReachesTheMainTabAndBack) {
  OpenDialog(Contour());
  Type(kSolids, 17, 0.5);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(410)), 0.5);
  EXPECT_NEAR(Real(kMain, 34), 0.5, 1e-9);
  Type(kMain, 41, -3);
  EXPECT_NEAR(Real(kSolids, 24), -3, 1e-9);
}

// The link radio set from another tab (the mill feature tab's) reaches the link radios of both
// contour tabs, each way.
TEST_F(ContourDialog, TheLinkSetFromAnotherTabTurnsTheMainAndSolidsRadios) {
  OpenDialog(Contour());
  ASSERT_NE(ContourMainTab(), nullptr);
  ASSERT_NE(ContourSolidsTab(), nullptr);
  for (bool linked : {!On(kMain, 94), On(kMain, 94), !On(kMain, 94)}) {
    SCOPED_TRACE(linked);
    SetLinkedHeightsOnTabs(linked);
    EXPECT_EQ(On(kMain, 94), linked);
    EXPECT_EQ(On(kMain, 95), !linked);
    EXPECT_EQ(On(kSolids, 71), linked);
    EXPECT_EQ(On(kSolids, 72), !linked);
  }
}

// A height committed through the main tab's heights group shows in the contour feature tab
// (window 133) at once: CP1 (106 → 22), Z top (103 → 19), CP2 (124 → 46).
TEST_F(ContourDialog, AHeightCommittedOnTheMainTabShowsOnTheFeatureTab) {
  OpenDialog(Contour());
  ASSERT_NE(FeatTabOf(kContourFeatWindow), nullptr);
  ASSERT_NE(ContourMainTab(), nullptr);
  CHeightsGroup* group = ContourMainTab()->heights();
  ASSERT_NE(group, nullptr);
  struct Case {
    int16_t mainItem, featItem;
    double value;
  };
  for (const Case c : {Case{106, 22, 1.25}, Case{103, 19, 0.4}, Case{124, 46, 0.9}}) {
    SCOPED_TRACE(c.mainItem);
    SetItemReal(kMain, c.mainItem, c.value);
    ASSERT_TRUE(group->CommitItem(c.mainItem));
    EXPECT_NEAR(Real(kContourFeatWindow, c.featItem), c.value, 1e-9);
  }
}

// ---- The main tab as drawn -------------------------------------------------------------------

// On a machine with two work pieces the main tab's work-piece choice lists the work pieces the
// process tool's group reaches, in the group's order, with the current CS's one chosen.
TEST_F(ContourDialog, TheWorkPiecePopUpListsTheToolGroupsWorkPieces) {
  const MachineDefHooks savedMachine = GetMachineDefHooks();
  const OpServiceHooks savedServices = GetOpServiceHooks();
  InstallMachineTableServices();
  CMachDef d;
  CWPDef main(1), sub(3);
  main.set_user_name("Main");
  sub.set_user_name("Sub");
  d.add_component(main);
  d.add_component(sub);
  CTGDef tg(2);
  tg.add_access_wp(CAccessWP(3, ""));
  tg.add_access_wp(CAccessWP(1, ""));
  d.add_component(tg);
  SetCurrentMachineDef(d);
  OpServiceHooks services = savedServices;
  services.getToolTG = [](int32_t tool) { return tool == 1 ? 2 : 0; };
  SetOpServiceHooks(services);
  ASSERT_GT(GetWPCount(), 1);
  OpenDialog(Contour());
  ASSERT_TRUE(TKIsItemVisible(kMain, 86));
  std::vector<int32_t> listed;
  if (MenuHandle m = TKGetPopUpMenu(kMain, 86))
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      listed.push_back(WorkPieceNumberOfEntry(text));
    }
  EXPECT_EQ(listed, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(TKGetPopUpValue(kMain, 86), 2) << "the current CS lies on work piece 1";
  CloseAll();
  SetOpServiceHooks(savedServices);
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(savedMachine);
}

class ContourDialogPicture : public ContourDialog {
 protected:
  static inline int16_t images_ = -1;
  void SetUp() override {
    ContourDialog::SetUp();
    const std::string lang = KV_LANGUAGE_FILE;
    const std::string path = lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
    images_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(images_, 0) << path;
    ToolkitHooks t = GetToolkitHooks();
    t.imagesFile = [] { return images_; };
    SetToolkitHooks(t);
    gPicCache.Clear();
  }
  void TearDown() override {
    ContourDialog::TearDown();
    gPicCache.Clear();
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
  }
};

TEST_F(ContourDialogPicture, TheMainTabInOptionMode2WithLinkedHeightsMatchesItsGolden) {
  // No workgroup table, whatever an earlier test loaded: pop-up 66 names none.
  ReleaseWGTable();
  trOpInfo r = Contour();
  r.set(F<int32_t>(3238), 2);
  r.set(F<double>(3250), 0.125);
  r.set(F<uint8_t>(508), uint8_t(1));
  OpenDialog(r);
  ASSERT_TRUE(On(kMain, 94));
  // The button's label: the mode's number and its unit text.
  const DlogItemRec* button = TKItemRec(kMain, 115);
  ASSERT_NE(button, nullptr);
  const int kind = button->kind;  // a packed record: read the field by value
  ASSERT_EQ(kind, int(kTKTextPictCOCO));
  const std::string label = button->data.textPictCOCO.normalText;
  EXPECT_EQ(label.rfind("0.125", 0), 0u) << label;
  EXPECT_NE(label.find(ListText(143, 4)), std::string::npos) << label;
  WindowPtr w = GetWindowOfNumber(kMain);
  ShowWindow(w);
  DrawDialog(w);
  DialogObjectOf(kMain)->Refresh();
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 760, 600);
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "contour_main_tab_mode2_linked.png", {}), "");
}

// The option palette's switch (item 115) of a contour over one chain is its picture (mode 0:
// picture 3651) stretched over the item's rectangle; while two separate chains are selected,
// which the contour cuts one by one without options, the switch is disabled and drawn dimmed.
// The picture comes from the program's images file, the rectangle from its 'DITL' 121.
TEST_F(ContourDialogPicture, TheOptionSwitchIsItsPictureAndDimmedWhileSeveralChainsAreCut) {
  constexpr int16_t kSwitch = 115;
  // The picture at its own size, drawn alone from the images file onto white.
  DecodedPNG source;
  {
    PicHandle pic = GetPictFromResFiles(3651);
    ASSERT_NE(pic, nullptr);
    const Rect frame = (**pic).picFrame;
    const Rect r{0, 0, int16_t(frame.bottom - frame.top), int16_t(frame.right - frame.left)};
    CGrafPtr port = NewOffscreenPort(&r, 32);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(port));
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&r);
    DrawPicture(pic, &r);
    source = xtest::PortRGB(port, r.right, r.bottom);
    SetPort(saved);
    DisposeOffscreenPort(port);
  }
  Rect box{};
  {
    Handle h = Get1ResInFile(program_, FourCC("DITL"), kContourMainTabDialog, true);
    ASSERT_NE(h, nullptr);
    DitlRecord ditl;
    ASSERT_EQ(DecodeDitl(*h, size_t(GetHandleSize(h)), &ditl), 0);
    ASSERT_GE(int(ditl.items.size()), int(kSwitch));
    const RecRect r = ditl.items[size_t(kSwitch - 1)].rect;
    box = Rect{r.top, r.left, r.bottom, r.right};
  }
  const DecodedPNG plain = itemlook::Stretched(source, box.right - box.left, box.bottom - box.top);
  ASSERT_GT(itemlook::Differing(itemlook::Dimmed(plain), plain), 0) << "the picture has pixels the dimming changes";
  ASSERT_TRUE(LoadWorkgroupTable());
  // The chains are traced in the operation's coordinate system: the part's current one.
  const uint16_t savedOpCS = GetCurOpCS(), savedPathCS = GetCurPathCSSetting();
  SetCurOpCS(uint16_t(GetCurCS()));
  SetCurPathCS(GetCurOpCS());
  for (const bool chains : {false, true}) {
    SCOPED_TRACE(chains ? "two chains selected" : "nothing selected");
    GetGeoSelectList().Clear(false);
    if (chains)
      for (const double y : {0.0, 2.0}) {
        const GeoRef line = MakeGeoRef(geotest::NewTestLine(GetCurWG(), 0, y, 1, y), kGeoLine);
        SetGeoSelected(line, true, false);
        GetGeoSelectList().Add(line, false);
      }
    SetProcessListClassCache(-1);
    MakeCurrent(Contour(), 1);
    ASSERT_EQ(UseMultiChainContour(nullptr), chains);
    OpenDialog(Contour());
    const DlogItemRec* rec = TKItemRec(kMain, kSwitch);
    ASSERT_NE(rec, nullptr);
    const int kind = rec->kind;  // a packed record: read the field by value
    ASSERT_EQ(kind, int(kTKPictureCOCO));
    EXPECT_EQ(Enabled(kMain, kSwitch), !chains);
    WindowPtr w = GetWindowOfNumber(kMain);
    ShowWindow(w);
    DrawDialog(w);
    const DecodedPNG seen = itemlook::Block(xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), box.right, box.bottom),
                                            box.left, box.top, box.right - box.left, box.bottom - box.top);
    EXPECT_EQ(itemlook::Differing(seen, chains ? itemlook::Dimmed(plain) : plain), 0);
  }
  GetGeoSelectList().Clear(false);
  SetProcessListClassCache(-1);
  SetCurOpCS(savedOpCS);
  SetCurPathCS(savedPathCS);
}

}  // namespace

namespace {

using namespace contourtest;

bool gMarkersApply = false, gProfilerPicked = false;

// The side radios of the solids tab with the actions palette (window 2) made here, its item 4
// the process palette's switch, and the markers and the profiler answering as each case says.
class ContourSideRadios : public ContourTabsTest {
 protected:
  void SetUp() override {
    ContourTabsTest::SetUp();
    gMarkersApply = gProfilerPicked = false;
    UtilMarkerHooks m;
    m.markersApply = [] { return gMarkersApply; };
    SetUtilMarkerHooks(m);
    ProfilerQueryHooks p;
    p.anyProfilerPathSelected = [] { return gProfilerPicked; };
    SetProfilerQueryHooks(p);
  }
  void TearDown() override {
    CloseByNumber(kPalette);
    SetUtilMarkerHooks(UtilMarkerHooks{});
    SetProfilerQueryHooks(ProfilerQueryHooks{});
    ContourTabsTest::TearDown();
  }
  static void ShowPalette(bool itemOn) {
    if (!GetWindowOfNumber(kPalette)) {
      ASSERT_TRUE(NewDlogWindow(kActionsPalDialog, kPalette)) << "dialog 14000";
      for (int16_t i = 1; i <= kActionsPalItems; ++i) TKInitPictureCOCO(true, false, kPalette, i, 0, false);
    }
    TKSetItemValue(kPalette, 4, itemOn ? 1 : 0, false);
  }
  static constexpr int16_t kPalette = kActionsPalWindow;
};

TEST_F(ContourSideRadios, TheRadiosFollowTheMarkersAndTheProfilerOnlyWhileTheProcessPaletteIsShown) {
  struct Case {
    const char* what;
    bool palette, itemOn, inUse, markers, profiler;
    bool applies, enabled;
  };
  const Case cases[] = {
      {"shown, nothing else", true, true, true, false, false, true, true},
      {"shown, markers apply", true, true, true, true, false, true, false},
      {"shown, a profiler path picked", true, true, true, false, true, true, false},
      {"item 4 off", true, false, true, true, true, false, false},
      {"no actions palette", false, false, true, true, true, false, false},
      {"process not in use", true, true, false, true, true, false, false},
  };
  OpenDialog(Contour());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.palette) ShowPalette(c.itemOn);
    else CloseByNumber(kPalette);
    SetProcessStatus(1, c.inUse ? 2 : 1);
    gMarkersApply = c.markers;
    gProfilerPicked = c.profiler;
    // The radios start opposite to what the rule gives, so that a call that leaves them shows.
    for (int16_t i : {8, 9}) TKEnableItem(kSolids, i, !c.enabled);
    EXPECT_EQ(EnableSolidsSideRadios(), c.applies);
    for (int16_t i : {8, 9}) EXPECT_EQ(Enabled(kSolids, i), c.applies ? c.enabled : !c.enabled) << i;
  }
}

TEST_F(ContourSideRadios, TheTabsSetUpAppliesTheRuleWhenThePaletteIsShown) {
  gProfilerPicked = true;
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "palette item 4 on" : "palette item 4 off");
    ShowPalette(shown);
    OpenDialog(Contour());
    for (int16_t i : {8, 9}) EXPECT_EQ(Enabled(kSolids, i), !shown) << i;
  }
}

}  // namespace
