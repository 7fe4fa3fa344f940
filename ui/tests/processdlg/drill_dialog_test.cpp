// The drilling process dialog over the program's own dialogs 305, 306, 307, 320, 321 and 314: its
// construction on a 3-axis and a rotary machine, the cycle a new process starts on, the cycle
// rules for every cycle, the commits of the main tab's values (the peck relative to the tool's
// diameter), the change filter of the height items, the pictures by the rules' inputs, the help
// indices, the bore and pre-drill tabs' values and the main tab drawn as a golden picture.
#include "ui/processdlg/drill_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/tests/support/image_compare.h"
#include "document/defaults/process_sections.h"
#include "document/feat_heights.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/menus.h"
#include "ui/framework/machine_popups.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "tools/kinds/hole_tools.h"
#include "toolpaths/holes/hole_module.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/proc_tab_values.h"
#include "ui/dialogs/process_options.h"
#include "services/material_db_callbacks.h"
#include "tools/material/material_callbacks.h"
#include "geometry/select_list.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "toolpaths/holes/hole_levels.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

namespace D = OpInfoDrill;
namespace DD = OpInfoDrillDialog;

constexpr int16_t kWindows[] = {369, 136, 135, 134, 133, 132, 131};

void CloseByNumber(int16_t n) {
  if (CWind* object = WindowObjectOf(n)) {
    delete object;
    return;
  }
  if (WindowPtr w = GetWindowOfNumber(n)) {
    DisposeWindow(w);
    gWindowTable[n].window = nullptr;
  }
}

bool gRotary = false;

class DrillDialog : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    defaults_ = std::make_unique<ScratchResFile>("drill_dialog_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks tk = savedHooks_;
    tk.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(tk);
    gRotary = false;
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return gRotary; };
    SetMachineDefHooks(m);
    SetPartUnits(true);
    SetDrillDialogCycleHooks({});
  }
  void TearDown() override {
    for (int16_t w : kWindows) CloseByNumber(w);
    ClearWindowTable();
    SetToolkitHooks(savedHooks_);
    SetDrillDialogCycleHooks({});
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    defaults_.reset();
    SetPartUnits(true);
    ProcRulesTest::TearDown();
  }

  // A drilling record: Z top 0, bottom -0.5, CP1 1, CP2 0.5, own bottom, absolute heights.
  static trOpInfo Drilling(int32_t cycle) {
    trOpInfo info = Mill(0);
    info.set(D::kCycle, cycle);
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -0.5);
    info.set(DD::kCP1, 1.0);
    info.set(DD::kCP2, 0.5);
    info.set(DD::kNotLinkedFlag, uint8_t(1));
    info.set(DD::kHoleDepthSource, 6);
    info.set(D::kPeckDepth, 0.5);
    trFeatHeights h{};
    h.cp1Mode = h.cp2Mode = h.bottomMode = h.topMode = h.csMode = 1;
    PutFeatHeights(info, h);
    return info;
  }
  // Tool 1 of a mill kind (a pointed drill: kind 6 at 118 degrees) with radius 0.125.
  void Tool(int32_t kind, double radius = 0.125) {
    QVTools::QV_MillTool* t = MakeTool(1, kind, radius);
    ASSERT_NE(t, nullptr);
    if (auto* drill = dynamic_cast<QVTools::QV_Drill*>(t)) drill->SetTipAngle(118);
    SetToolStatus(1, 2);
  }
  CMDrill* Open(const trOpInfo& info, bool existing = true) {
    MakeCurrent(1, info, 1);
    auto* d = new CMDrill(existing);
    EXPECT_TRUE(d->HasWindow());
    return d;
  }
  static CMainDrillTab* Main() { return MainDrillTab(); }
  static bool On(int16_t item) { return TKIsItemEnabled(kMainDrillTabWindow, item); }
  static bool Shown(int16_t item, int16_t window = kMainDrillTabWindow) { return TKIsItemVisible(window, item); }
  static std::string Title(int16_t item) {
    char text[256] = {};
    TKGetItemText(kMainDrillTabWindow, item, text);
    return text;
  }
  static std::string Str(int16_t list, int16_t index) {
    char text[256] = {};
    getlocalresstr(text, list, index);
    return text;
  }
  static trOpInfo Stored() { return ProcessOpInfo(1); }
  static void Type(int16_t window, int16_t item, double v) {
    SetItemReal(window, item, v);
    DialogObjectOf(window)->StoreItem(item);
  }
  static void Hit(int16_t window, int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    DialogObjectOf(window)->ItemHit(item, e);
  }

  int16_t program_ = -1, language_ = -1;
  RefNums saved_{};
  std::unique_ptr<ScratchResFile> defaults_;
  ToolkitHooks savedHooks_{};
};

// ---- Construction --------------------------------------------------------------------------------

TEST_F(DrillDialog, BuildsItsTabsWithTheirDefaultItemsOnAThreeAxisAndARotaryMachine) {
  struct Case {
    bool rotary;
    int16_t tabs;
  };
  for (const Case c : {Case{false, 5}, Case{true, 6}}) {
    SCOPED_TRACE(c.rotary ? "rotary" : "3-axis");
    gRotary = c.rotary;
    Tool(6);
    CMDrill* d = Open(Drilling(0));
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->data.tabs.tabCount, c.tabs);
    for (int16_t w : {132, 133, 134, 135, 136}) EXPECT_NE(GetWindowOfNumber(w), nullptr) << w;
    EXPECT_EQ(GetWindowOfNumber(369) != nullptr, c.rotary);
    EXPECT_EQ(GetTABDefET(d, 1), 72);
    EXPECT_EQ(GetTABDefET(d, 2), 1);
    EXPECT_EQ(GetTABDefET(d, 3), 2);
    EXPECT_EQ(GetTABDefET(d, 4), 4);
    EXPECT_EQ(GetTABDefET(d, 5), GetFeatTabDefaultItem());
    if (c.rotary) {
      // The axis tab's own choice of its default item.
      CDlog* axis = DialogObjectOf(369);
      ASSERT_NE(axis, nullptr);
      EXPECT_EQ(GetTABDefET(d, 6), axis->GetDefaultItem() > 0 ? axis->GetDefaultItem() : 0);
    }
    // The CS pop-up and its label are the axis tab's on a rotary machine.
    EXPECT_EQ(Shown(45), !c.rotary);
    EXPECT_EQ(Shown(44), !c.rotary);
    // Every tab is enabled but the bore tab, which is the milled bores' only.
    const auto* flags = reinterpret_cast<const uint32_t*>(*bar->data.tabs.flags);
    for (int16_t tab = 1; tab <= c.tabs; ++tab) EXPECT_EQ((flags[tab - 1] & 1u) != 0, tab != 3) << tab;
    EXPECT_TRUE(DrillDialogOpen());
    CloseByNumber(kProcDlogWindow);
    EXPECT_FALSE(DrillDialogOpen());
    for (int16_t w : {132, 133, 134, 135, 369}) EXPECT_EQ(GetWindowOfNumber(w), nullptr) << w;
  }
}

TEST_F(DrillDialog, ANewProcessStartsOnTheCycleItsToolSuggests) {
  struct Case {
    int32_t kind;
    int32_t cycle;
    bool entryFeed;
  };
  // No machine drill cycle list here: a back bore starts on the rough mill bore.
  const Case cases[] = {{6, 0, true}, {10, 2, false}, {12, 1, true}, {9, 1, true}, {17, 3, false}, {16, 12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mill kind " + std::to_string(c.kind));
    Tool(c.kind);
    trOpInfo info = Drilling(5);
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = 2;
    h.bottomMode = 3;
    h.topMode = 2;
    h.csMode = 2;
    PutFeatHeights(info, h);
    Open(info, false);
    EXPECT_EQ(Stored().get(D::kCycle), c.cycle);
    EXPECT_EQ(On(29), c.entryFeed);
    GetFeatHeights(&h, Stored());
    const bool backBore = c.kind == 16;
    // A back bore takes absolute heights only, and its feature tab is off.
    EXPECT_EQ(h.cp1Mode == 1 && h.bottomMode == 1 && h.topMode == 1 && h.csMode == 1, backBore);
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    const auto* flags = reinterpret_cast<const uint32_t*>(*bar->data.tabs.flags);
    EXPECT_EQ((flags[4] & 1u) == 0, backBore);
    CloseByNumber(kProcDlogWindow);
  }
  // The back bore's cycle with and without the machine's cycle list.
  EXPECT_EQ(CycleForToolKind(16, true), 8);
  EXPECT_EQ(CycleForToolKind(16, false), 12);
}

// ---- The cycle rules -----------------------------------------------------------------------------

int32_t gFlagQueries = 0;

TEST_F(DrillDialog, EachCycleEnablesShowsAndLabelsItsOwnItems) {
  // The custom cycle's plug-in asks for a peck, a retract that is a pull-off and tapping.
  DrillDialogCycleHooks cdc;
  cdc.menuItemFlags = [](int32_t, int32_t) { return ++gFlagQueries, int32_t(0); };
  cdc.peck = [] { return int32_t(1); };
  cdc.retract = [] { return int32_t(1); };
  cdc.pulloff = [] { return int32_t(1); };
  cdc.tap = [] { return int32_t(1); };
  cdc.dwell = [] { return int32_t(0); };
  SetDrillDialogCycleHooks(cdc);
  struct Case {
    int32_t cycle;
    bool clearance, peck, retract, dwell, entry, bore;
    bool tapShown, rigidShown;
    int16_t label35, label37;
  };
  const Case cases[] = {
      {0, false, false, false, true, true, false, false, false, 3, 14},
      {1, false, false, false, true, true, false, false, false, 3, 14},
      {2, false, false, false, true, false, false, true, false, 3, 14},
      {3, false, false, false, true, false, false, false, true, 3, 14},
      {4, true, true, false, true, true, false, false, false, 3, 14},
      {5, false, true, true, true, true, false, false, false, 3, 14},
      {6, false, false, true, true, true, false, false, false, 3, 15},
      {7, false, false, false, true, true, false, false, false, 3, 14},
      {8, false, false, true, true, true, false, false, false, 3, 15},
      {9, false, false, false, true, true, false, false, false, 3, 14},
      {10, true, true, false, true, true, false, false, false, 1, 14},
      {11, false, false, false, true, true, false, false, false, 3, 14},
      {12, false, false, false, false, true, true, false, false, 3, 14},
      {13, false, false, false, false, true, true, false, false, 3, 14},
      {14, false, true, true, false, false, false, true, false, 3, 15},
      {15, false, false, false, false, true, true, false, false, 3, 14},
  };
  Tool(6);
  Open(Drilling(0));
  for (const Case& c : cases) {
    SCOPED_TRACE("cycle " + std::to_string(c.cycle));
    trOpInfo info = Stored();
    info.set(D::kCycle, c.cycle);
    SetProcessOpInfo(1, info);
    gFlagQueries = 0;
    Main()->ApplyCycleRules(c.cycle);
    EXPECT_EQ(On(19), c.clearance);
    EXPECT_EQ(On(21), c.peck);
    EXPECT_EQ(On(23), c.retract);
    EXPECT_EQ(On(25), c.dwell);
    EXPECT_EQ(On(29) && Shown(29), c.entry);
    EXPECT_EQ(On(55), c.bore);
    EXPECT_EQ(Shown(54), c.bore);
    EXPECT_EQ(Shown(38), !c.bore);
    EXPECT_EQ(Shown(31), c.tapShown);
    EXPECT_EQ(Shown(47), c.rigidShown);
    EXPECT_EQ(Shown(40), c.tapShown || c.rigidShown);
    EXPECT_EQ(On(18), !c.bore);
    EXPECT_EQ(Title(35), Str(kDrillLabelList, c.label35));
    EXPECT_EQ(Title(36), Str(kDrillLabelList, int16_t(c.label35 + 1)));
    EXPECT_EQ(Title(37), Str(kDrillLabelList, c.label37));
    // The bore tab is enabled for the milled bores only.
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    const auto* flags = reinterpret_cast<const uint32_t*>(*bar->data.tabs.flags);
    EXPECT_EQ((flags[2] & 1u) != 0, c.bore);
    EXPECT_EQ(gFlagQueries > 0, c.cycle == 14) << "only the custom cycle asks the plug-in";
    // Item 21 takes a length of any sign only for cycle 10.
    const int32_t check = TKItemRec(kMainDrillTabWindow, 21)->data.numeric.checkCode;
    if (c.cycle == 10) EXPECT_EQ(check, 5);
    if (c.cycle == 4 || c.cycle == 5) EXPECT_EQ(check, 3);
  }
  EXPECT_NE(Str(kDrillLabelList, 15), Str(kDrillLabelList, 14));
}

TEST_F(DrillDialog, ACycleRadioStoresItsCycleAndLeavingACustomCycleClearsItsData) {
  static std::vector<int32_t> entries;
  entries.clear();
  DrillDialogCycleHooks cdc;
  cdc.changeProcessData = [](int32_t, int32_t entry) { return entries.push_back(entry), int32_t(0); };
  SetDrillDialogCycleHooks(cdc);
  Tool(6);
  Open(Drilling(14));
  entries.clear();
  struct Case {
    int16_t radio;
    int32_t cycle;
  };
  const Case cases[] = {{5, 4}, {1, 0}, {6, 5}, {52, 12}, {53, 13}, {105, 15}, {2, 1}, {3, 2}, {4, 3}};
  for (const Case& c : cases) {
    Hit(kMainDrillTabWindow, c.radio);
    EXPECT_EQ(Stored().get(D::kCycle), c.cycle) << "radio " << c.radio;
    EXPECT_NE(TKGetItemValue(kMainDrillTabWindow, c.radio), 0);
  }
  // Only the first change left the custom cycle.
  EXPECT_EQ(entries, std::vector<int32_t>{0});
}

// ---- Commits -----------------------------------------------------------------------------------------

TEST_F(DrillDialog, EachValueItemStoresItsFieldAndTheDrillingDefaults) {
  struct Case {
    int16_t item;
    double typed;
    OpInfoField<double> field;
    double stored;
  };
  // Tool radius 0.125: the peck is kept as a share of the 0.25 diameter.
  const Case cases[] = {{19, 0.05, D::kPeckClear, 0.05},   {21, 0.1, D::kPeckDepth, 0.4},
                        {23, 0.02, D::kPeckRetract, 0.02}, {25, 1.5, D::kDwell, 1.5},
                        {27, 900, DD::kMaterialValue, 900}, {29, 7.5, D::kEntryFeed, 7.5},
                        {31, 80, D::kTapPercent, 80},       {55, 3.25, D::kSpecialFeed, 3.25},
                        {61, -0.3, DD::kHoleFeatureValue, -0.3}, {78, 0.2, OpInfoMill::kTopZ, 0.2},
                        {80, -0.75, OpInfoMill::kBottomZ, -0.75}, {64, 0.3, DD::kRetractHeight, 0.3}};
  Tool(6);
  Open(Drilling(4));
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    Type(kMainDrillTabWindow, c.item, c.typed);
    EXPECT_NEAR(Stored().get(c.field), c.stored, 1e-12);
    trOpInfo defaults = Mill(0);
    ASSERT_EQ(LoadProcessDefaults(defaults, 0), 0);
    EXPECT_NEAR(defaults.get(c.field), c.stored, 1e-12) << "the next drilling starts from it";
  }
  // The peck shows as the length typed.
  Main()->LoadItem(21);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 21), 0.1, 1e-12);
}

TEST_F(DrillDialog, AHeightCommittedOnTheMillFeatureTabShowsOnTheMainTab) {
  // The feature tab's item, the main tab's item showing the same field, the value typed.
  struct Case {
    int16_t featItem, mainItem;
    double typed;
  };
  Tool(6);
  Open(Drilling(4));
  CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow);
  ASSERT_NE(feat, nullptr);
  for (const Case c : {Case{62, 64, 0.875}, Case{19, 78, 0.25}, Case{22, 72, 1.5}}) {
    SetItemReal(kDrillFeatTabWindow, c.featItem, c.typed);
    feat->ItemChanged(c.featItem);
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, c.mainItem), c.typed, 1e-9) << c.featItem;
  }
}

TEST_F(DrillDialog, APeckForAToolWithoutARadiusIsStoredAndShownAsTyped) {
  Tool(6, 0.0);
  Open(Drilling(4));
  const trOpInfo before = Stored();
  Type(kMainDrillTabWindow, 21, 0.1);
  trOpInfo after = Stored();
  EXPECT_NEAR(after.get(D::kPeckDepth), 0.1, 1e-12);
  EXPECT_TRUE(std::isfinite(after.get(D::kPeckDepth)));
  after.set(D::kPeckDepth, before.get(D::kPeckDepth));
  EXPECT_EQ(std::memcmp(after.bytes, before.bytes, sizeof before.bytes), 0) << "nothing else changed";
  Main()->LoadItem(21);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 21), 0.1, 1e-12);
}

TEST_F(DrillDialog, ChecksCoolantAndRetractRadiosStoreTheirFields) {
  Tool(6);
  Open(Drilling(0));
  Hit(kMainDrillTabWindow, 18);
  EXPECT_EQ(Stored().get(D::kPositiveApproach), 1);
  Hit(kMainDrillTabWindow, 59);
  EXPECT_EQ(Stored().get(DD::kMainCheck59), 1);
  Hit(kMainDrillTabWindow, 68);
  EXPECT_EQ(Stored().get(DD::kMainCheck68), 1);
  Hit(kMainDrillTabWindow, 70);
  EXPECT_EQ(Stored().get(DD::kUseWorkgroup), 1);
  EXPECT_TRUE(On(71));
  // The coolant check off stores no coolant.
  trOpInfo info = Stored();
  info.set(OpInfoCommon::kCoolant, 1);
  SetProcessOpInfo(1, info);
  TKSetItemValue(kMainDrillTabWindow, 33, 1, false);
  Hit(kMainDrillTabWindow, 33);
  EXPECT_EQ(Stored().get(OpInfoCommon::kCoolant), 0);
  EXPECT_FALSE(On(34));
  struct Case {
    int16_t radio;
    int32_t mode;
    bool heightShown;
  };
  for (const Case& c : {Case{63, 2, true}, Case{15, 0, false}, Case{16, 1, false}, Case{106, 3, false}}) {
    Hit(kMainDrillTabWindow, c.radio);
    EXPECT_EQ(Stored().get(D::kRetractPlane), c.mode) << c.radio;
    EXPECT_EQ(Shown(64), c.heightShown) << c.radio;
    EXPECT_EQ(Shown(65), !c.heightShown) << c.radio;
  }
}

TEST_F(DrillDialog, TheCustomCycleButtonDoesNothingWithoutThePlugIn) {
  Tool(6);
  Open(Drilling(14));
  const trOpInfo before = Stored();
  Hit(kMainDrillTabWindow, 69);
  EXPECT_EQ(std::memcmp(Stored().bytes, before.bytes, sizeof before.bytes), 0);
}

// ---- The bottom's link ----------------------------------------------------------------------------------

TEST_F(DrillDialog, SwitchingTheBottomsLinkShowsTheOtherStatesValues) {
  Tool(6);
  trOpInfo info = Drilling(0);
  info.set(DD::kDrillLinkedBottom, -0.4);
  Open(info);
  ASSERT_NE(TKGetItemValue(kMainDrillTabWindow, 67), 0);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), -0.5, 1e-12) << "the own bottom";
  Hit(kMainDrillTabWindow, 66);
  trOpInfo r = Stored();
  EXPECT_EQ(r.get(DD::kNotLinkedFlag), 0);
  // Item 80 shows the own bottom over the linked one; 84 and 86 the linked bottom and depth.
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), -0.1, 1e-12);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 84), -0.4, 1e-12);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 86), -0.4, 1e-12);
  EXPECT_NEAR(r.get(DD::kDrillBottomBase), -0.1, 1e-12);
  trFeatHeights h{};
  GetFeatHeights(&h, r);
  EXPECT_NEAR(h.base, -0.1, 1e-12);
  EXPECT_NEAR(r.get(OpInfoMill::kBottomZ), -0.5, 1e-12) << "the bottom itself stays where it was";
  EXPECT_EQ(Main()->shownPicture(), 13050);
  // A new linked bottom moves the bottom with it, the base kept.
  Type(kMainDrillTabWindow, 84, -0.6);
  EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), -0.7, 1e-12);
  Hit(kMainDrillTabWindow, 67);
  EXPECT_EQ(Stored().get(DD::kNotLinkedFlag), 1);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), -0.7, 1e-12);
  EXPECT_EQ(Main()->shownPicture(), 13000);
  // Applied from outside while the dialog is closed, the link state changes nothing.
  CloseByNumber(kProcDlogWindow);
  const trOpInfo closed = Stored();
  SetDrillLinked(true);
  EXPECT_EQ(std::memcmp(Stored().bytes, closed.bytes, sizeof closed.bytes), 0);
}

// ---- The CS texts -----------------------------------------------------------------------------------------

// The link set from another tab (the mill feature tab's radios) reaches the main tab's radios
// and the record each way; with no drilling dialog open it changes nothing.
TEST_F(DrillDialog, TheLinkSetFromAnotherTabTurnsTheMainTabsRadios) {
  Tool(6);
  Open(Drilling(0));
  for (bool linked : {true, false, true}) {
    SCOPED_TRACE(linked);
    SetLinkedHeightsOnTabs(linked);
    EXPECT_EQ(TKGetItemValue(kMainDrillTabWindow, 66) != 0, linked);
    EXPECT_EQ(TKGetItemValue(kMainDrillTabWindow, 67) != 0, !linked);
    EXPECT_EQ(Stored().get(DD::kNotLinkedFlag), linked ? 0 : 1);
  }
  CloseByNumber(kProcDlogWindow);
  const trOpInfo closed = Stored();
  SetLinkedHeightsOnTabs(false);
  EXPECT_EQ(std::memcmp(Stored().bytes, closed.bytes, sizeof closed.bytes), 0);
}

TEST_F(DrillDialog, TheRetractAndPreDrillTitlesNameTheCSAxis) {
  Tool(6);
  Open(Drilling(0));
  const std::string axis = GetCSAxisWord(int16_t(GetCurOpCS()));
  EXPECT_EQ(axis, Str(0, 18)) << "a mill part names the CS's Z";
  EXPECT_FALSE(axis.empty());
  char text[256] = {};
  TKGetItemText(kMainDrillTabWindow, 63, text);
  EXPECT_EQ(std::string(text), Str(0, 41) + axis);
  TKGetItemText(kPreDrillTabWindow, 21, text);
  EXPECT_EQ(std::string(text), Str(0, 26) + " " + axis);
  TKGetItemText(kPreDrillTabWindow, 22, text);
  EXPECT_EQ(std::string(text), axis + " " + Str(kDrillLabelList, 3));
}

// ---- The machine's cycles and the custom cycle's own dialog ---------------------------------------------

struct DialogCall {
  int32_t process, context;
  std::string macro;
};
std::vector<DialogCall> gDialogCalls;
int32_t CycleFilesExist(const char*) { return 0; }
int32_t CycleDialog(int32_t process, int32_t context, const char* macro) {
  gDialogCalls.push_back({process, context, macro});
  return 0;
}

// Work piece pop-up 57: an entry naming a work piece the machine lacks changes nothing; a real
// one makes its CS current and the process tiles follow.
int gTileRefreshes = 0;

TEST_F(DrillDialog, TheWorkPiecePopUpTakesOnlyAWorkPieceTheMachineHas) {
  const MachineDefHooks seam = GetMachineDefHooks();
  InstallMachineTableServices();
  CMachDef d;
  CWPDef main(1), sub(3);
  main.set_user_name("Main");
  sub.set_user_name("Sub");
  d.add_component(main);
  d.add_component(sub);
  CTGDef tg(1);
  tg.add_access_wp(CAccessWP(1, ""));
  tg.add_access_wp(CAccessWP(3, ""));
  d.add_component(tg);
  SetCurrentMachineDef(d);
  ASSERT_GT(GetWPCount(), 1);
  gTileRefreshes = 0;
  MachinePopUpHooks popups = GetMachinePopUpHooks();
  popups.refreshProcessTiles = [] { ++gTileRefreshes; };
  SetMachinePopUpHooks(popups);
  Tool(6);
  Open(Drilling(0));
  ASSERT_TRUE(Shown(57));
  ASSERT_NE(FeatTabOf(kDrillFeatTabWindow), nullptr);
  MenuHandle menu = TKGetPopUpMenu(kMainDrillTabWindow, 57);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMItems(menu), 2);  // the group's two work pieces, nothing of the menu's own
  const int refreshesAtOpen = gTileRefreshes;
  TKSetPopUpEntryText(kMainDrillTabWindow, 57, 2, "9:Gone");
  PostMenuChoice(327, 2);
  Hit(kMainDrillTabWindow, 57);
  EXPECT_EQ(gTileRefreshes, refreshesAtOpen) << "a number naming no work piece changes nothing";
  PostMenuChoice(327, 1);
  Hit(kMainDrillTabWindow, 57);
  EXPECT_EQ(gTileRefreshes, refreshesAtOpen + 1);
  EXPECT_EQ(GetCSWorkpiece(int16_t(GetCurOpCS())), 1);
  CloseByNumber(kProcDlogWindow);
  popups.refreshProcessTiles = nullptr;
  SetMachinePopUpHooks(popups);
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(seam);
}

class DrillDialogMachineCycles : public DrillDialog {
 protected:
  void SetUp() override {
    DrillDialog::SetUp();
    gDialogCalls.clear();
    ASSERT_EQ(qv_AddNamedCallback("cbCustomDrillCycleFilesExist", reinterpret_cast<NamedCallbackProc>(&CycleFilesExist)), 0);
    CMachDef d;
    d.drill_cycles() = {Cycle(0, "G81", ""), Cycle(14, "Deep hole", "deep.hole.one"), Cycle(8, "Back bore", "")};
    SetCurrentMachineDef(d);
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbCustomDrillCycleFilesExist");
    qv_RemoveNamedCallback("cbCustomDrillCycleDialog");
    DrillDialog::TearDown();
    SetCurrentMachineDef(CMachDef{});
    LoadCustomDrillCycles();
  }
  static CDrillCycle Cycle(int32_t type, const char* name, const char* macro) {
    CDrillCycle c;
    c.type = type;
    std::strncpy(c.name, name, sizeof c.name - 1);
    std::strncpy(c.macro, macro, sizeof c.macro - 1);
    return c;
  }
};

TEST_F(DrillDialogMachineCycles, TheCycleMenuChoosesTheCycleAndTheCustomButtonCallsThePlugInsDialog) {
  // The process keeps the custom cycle's macro name with its data.
  DrillDialogCycleHooks cdc;
  cdc.processMacroName = [](int16_t, char* macro) {
    std::strcpy(macro, "deep.hole.one");
    return true;
  };
  cdc.useMacro = [] { return int32_t(1); };
  SetDrillDialogCycleHooks(cdc);
  Tool(6);
  Open(Drilling(14));
  EXPECT_TRUE(Shown(7));
  EXPECT_NE(TKGetItemValue(kMainDrillTabWindow, 7), 0) << "a custom cycle is a cycle of the menu";
  EXPECT_EQ(TKGetPopUpValue(kMainDrillTabWindow, 8), 2);
  // Without the plug-in's dialog the button does nothing.
  const trOpInfo before = Stored();
  Hit(kMainDrillTabWindow, 69);
  EXPECT_TRUE(gDialogCalls.empty());
  EXPECT_EQ(std::memcmp(Stored().bytes, before.bytes, sizeof before.bytes), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbCustomDrillCycleDialog", reinterpret_cast<NamedCallbackProc>(&CycleDialog)), 0);
  Hit(kMainDrillTabWindow, 69);
  ASSERT_EQ(gDialogCalls.size(), 1u);
  EXPECT_EQ(gDialogCalls[0].process, 1);
  EXPECT_EQ(gDialogCalls[0].context, 0);
  EXPECT_EQ(gDialogCalls[0].macro, "deep.hole.one");
  // The menu's back bore: radio 7 on, cycle 8, the retract a pull-off.
  TKSetPopUpValue(kMainDrillTabWindow, 8, 3, false);
  Hit(kMainDrillTabWindow, 7);
  EXPECT_EQ(Stored().get(D::kCycle), 8);
  EXPECT_NE(TKGetItemValue(kMainDrillTabWindow, 7), 0);
  EXPECT_EQ(Title(37), Str(kDrillLabelList, 15));
  // A plain cycle's entry has no dialog of its own.
  Hit(kMainDrillTabWindow, 69);
  EXPECT_EQ(gDialogCalls.size(), 1u);
}

TEST_F(DrillDialogMachineCycles, ANewBackBoreStartsOnTheMachinesBackBoreCycle) {
  Tool(16);
  Open(Drilling(0), false);
  EXPECT_EQ(Stored().get(D::kCycle), 8);
}

// ---- The change filter -------------------------------------------------------------------------------

TEST(DrillValueFilter, CommitsOnlyWhatDiffersFromTheRoundedStoredValue) {
  struct Case {
    double typed, stored;
    int16_t precision;
    double tolerance;
    bool differs;
  };
  const Case cases[] = {
      {-0.5, -0.5000004, 5, 5e-5, false},   // shows as -0.5 at 5 decimals
      {-0.50001, -0.5000004, 5, 5e-5, true},
      {1.23456, 1.234564, 5, 5e-5, false},
      {1.23456, 1.2345651, 5, 5e-5, true},  // rounds up to 1.23457
      {1.23456 + 4e-8, 1.23456, 5, 5e-5, false},
      {1.23456 + 6e-8, 1.23456, 5, 5e-5, true},
      {2.5, 2.5004, 3, 0.00127, false},     // metric: 3 decimals
      {2.5, 2.5006, 3, 0.00127, true},
      {2.5, 2.5004, -3, 0.00127, false},    // a negative precision counts as its size
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrillValueDiffers(c.typed, c.stored, c.precision, c.tolerance), c.differs)
        << c.typed << " against " << c.stored << " at " << c.precision;
}

TEST_F(DrillDialog, TypingTheValueItem80AlreadyShowsCommitsNothing) {
  Tool(6);
  trOpInfo info = Drilling(0);
  info.set(OpInfoMill::kBottomZ, -0.5000004);
  Open(info);
  XAccuracyScope tol(5e-5);
  Type(kMainDrillTabWindow, 80, -0.5);
  EXPECT_EQ(Stored().get(OpInfoMill::kBottomZ), -0.5000004);
  Type(kMainDrillTabWindow, 80, -0.50002);
  EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), -0.50002, 1e-12);
}

// ---- The rotation switch, the CS texts' change list and the bottom's geometry pick ----------------

void AxisLetterA(char* out256) { std::strcpy(out256, "A"); }
std::string SwitchText(int16_t item) {
  const DlogItemRec* r = TKItemRec(kMainDrillTabWindow, item);
  return r && r->kind == kTKTextPictCOCO ? std::string(r->data.textPictCOCO.normalText) : std::string("(none)");
}

TEST_F(DrillDialog, TheRotationSwitchNamesTheProcessRotationAndFollowsTheRotationDialog) {
  gRotary = true;  // the rotation reads off unless the machine allows it
  ProcessOptionHooks options = GetProcessOptionHooks();
  const ProcessOptionHooks savedOptions = options;
  options.rotaryAxisLabel = AxisLetterA;
  SetProcessOptionHooks(options);
  Tool(6);
  trOpInfo info = Drilling(0);
  RotaryPositioning r{};
  r.flag = 1;
  r.value1 = 30;
  OpInfoMill::SetRotary(info, r);
  Open(info);
  EXPECT_EQ(SwitchText(51), Str(25, 17) + "A 30.0");
  // The switch opens the rotation dialog; a new angle there retitles the switch.
  Hit(kMainDrillTabWindow, 51);
  ASSERT_NE(GetWindowOfNumber(kAxisRotateWindow), nullptr);
  SetItemReal(kAxisRotateWindow, 1, 42.25);
  Hit(kAxisRotateWindow, 1);
  EXPECT_EQ(SwitchText(51), Str(25, 17) + "A 42.2");
  EXPECT_EQ(OpInfoMill::GetRotary(Stored()).value1, 42.25);
  CloseByNumber(kProcDlogWindow);
  EXPECT_EQ(GetWindowOfNumber(kAxisRotateWindow), nullptr) << "the frame closes the rotation dialog";
  SetProcessOptionHooks(savedOptions);
}

TEST_F(DrillDialog, TheCSTextsFollowThePartDataChangesOnlyWhileTheTabIsOpen) {
  const MachineDefHooks seam = GetMachineDefHooks();
  InstallMachineTableServices();
  CMachDef d;
  CWPDef main(1);
  d.add_component(main);
  CTGDef tg(1);
  tg.add_access_wp(CAccessWP(1, ""));
  d.add_component(tg);
  SetCurrentMachineDef(d);
  const int32_t before = CountPluginCallbacks(PluginRegistry::kZurData, 0);
  Tool(6);
  Open(Drilling(0));
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 0), before + 1);
  const double shown = GetItemReal(kMainDrillTabWindow, 13);
  SetWPPartOffsetCoord(1, 2, shown + 1.25);
  EXPECT_EQ(GetItemReal(kMainDrillTabWindow, 13), shown) << "nothing refreshes before the change is told";
  CallZURDataCallbacks(0);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 13), shown + 1.25, 1e-9);
  CloseByNumber(kProcDlogWindow);
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 0), before) << "closing the tab takes its refresh off";
  CallZURDataCallbacks(0);  // with the tab gone, nothing is left to call
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(seam);
}

// The picked hole feature's fill, as the program's interrogation would give it.
int gHoleFills = 0;
void FillHoleBottom(int16_t window, int16_t item, const GeoRef& ref, bool, const TPt3d*) {
  ++gHoleFills;
  SetItemRealValue(window, item, -0.75 - ref.slot);
}

TEST_F(DrillDialog, APickOnTheBottomCommitsWhatAPointCircleOrHoleFeatureGives) {
  Tool(6);
  Open(Drilling(0));
  // The height items take what a pick gives them: Z values, the diameter at the top a diameter.
  struct Kind {
    int16_t item;
    int32_t interrogation;
  };
  for (const Kind k : {Kind{72, 14}, Kind{74, 8}, Kind{76, 13}, Kind{78, 14}, Kind{82, 14}, Kind{84, 14}, Kind{64, 14},
                       Kind{80, kDrillBottomInterrogation}, Kind{19, 0}}) {
    const DlogItemRec* rec = TKItemRec(kMainDrillTabWindow, k.item);
    ASSERT_NE(rec, nullptr) << k.item;
    const int32_t kind = rec->extraLong;  // the record is packed
    EXPECT_EQ(kind, k.interrogation) << k.item;
  }
  const DlogItemRec* bottom = TKItemRec(kMainDrillTabWindow, 80);
  void* valueHook = nullptr;
  std::memcpy(&valueHook, &bottom->extraPtr[2], sizeof valueHook);
  EXPECT_EQ(valueHook, reinterpret_cast<void*>(&OnDrillBottomPicked));
  gHoleFills = 0;
  const TPt3d click{10, 20, 0};
  struct Case {
    const char* name;
    GeoRef ref;
    bool pickPoint, hook;
    double bottom;  // the record's Z bottom after the pick
    int fills;
  };
  // Nothing is selected, so a point or circle gives the selection's empty Z of 0.
  const Case cases[] = {
      {"line", GeoRef{1, kGeoLine}, true, true, -0.5, 0},
      {"point without a pick point", GeoRef{1, kGeoPoint}, false, true, -0.5, 0},
      {"hole without the interrogation", GeoRef{2, kGeoHole}, true, false, -0.5, 0},
      {"hole", GeoRef{2, kGeoHole}, true, true, -2.75, 1},
      {"point", GeoRef{1, kGeoPoint}, true, true, 0.0, 0},
      {"circle", GeoRef{3, kGeoCircle}, true, true, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo r = Stored();
    r.set(OpInfoMill::kBottomZ, -0.5);
    SetProcessOpInfo(1, r);
    DialogObjectOf(kMainDrillTabWindow)->LoadItem(80);
    DrillDialogPickHooks hooks;
    if (c.hook) hooks.fillItemFromPick = FillHoleBottom;
    SetDrillDialogPickHooks(hooks);
    gHoleFills = 0;
    OnDrillBottomPicked(kMainDrillTabWindow, 80, c.ref, false, nullptr, c.pickPoint, c.pickPoint ? &click : nullptr,
                        -1, -1);
    EXPECT_EQ(gHoleFills, c.fills);
    EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), c.bottom, 1e-12);
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), c.bottom, 1e-12);
  }
  SetDrillDialogPickHooks({});
}

TEST_F(DrillDialog, TheDepthButtonFollowsThePointsAndCirclesSelected) {
  Tool(6);
  Open(Drilling(0));
  CSelectList& list = GetGeoSelectList();
  list.SetLive(0);
  struct Case {
    const char* name;
    std::vector<GeoRef> selected;
    bool enabled;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"a line", {GeoRef{1, kGeoLine}}, false},
      {"a point", {GeoRef{1, kGeoPoint}}, true},
      {"a circle", {GeoRef{2, kGeoCircle}}, true},
      {"a line and a circle", {GeoRef{1, kGeoLine}, GeoRef{2, kGeoCircle}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear(false);
    for (const GeoRef& ref : c.selected) ASSERT_TRUE(list.Add(ref, false));
    UpdateDepthFromGeometryButton();
    EXPECT_EQ(On(60), c.enabled);
  }
  list.Clear(false);
  list.SetLive(1);
}

// Button 60 and a pick on item 80 take the selected point's Z (-0.8): into the own bottom while
// radio 67 is on, else into the linked bottom, from which the bottom and the depth follow.
TEST_F(DrillDialog, TheDepthButtonAndABottomPickTakeTheSelectedPointsZ) {
  const int16_t wg = NewWorkgroup(nullptr);
  ASSERT_GT(wg, 0);
  ASSERT_TRUE(SetCurWG(wg));
  trPoint rec = PointRecordAt({1, 2, -0.8});
  const int32_t slot = CreatePoint(wg, rec, false, false);
  ASSERT_GT(slot, 0);
  CSelectList& list = GetGeoSelectList();
  list.SetLive(0);
  list.Clear(false);
  ASSERT_TRUE(list.Add(GeoRef{slot, kGeoPoint}, false));
  ASSERT_NEAR(SelectionBottomZ(1, nullptr), -0.8, 1e-12);
  Tool(6);
  // Own bottom.
  Open(Drilling(0));
  UpdateDepthFromGeometryButton();
  ASSERT_TRUE(On(60));
  Hit(kMainDrillTabWindow, 60);
  EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), -0.8, 1e-12);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 80), -0.8, 1e-12);
  CloseByNumber(kProcDlogWindow);
  // Linked: base 0.25 below the linked bottom, Z top 0.
  trOpInfo linked = Drilling(0);
  linked.set(DD::kNotLinkedFlag, uint8_t(0));
  linked.set(DD::kDrillBottomBase, -0.25);
  linked.set(DD::kDrillLinkedBottom, -0.3);
  linked.set(OpInfoMill::kBottomZ, -0.55);
  Open(linked);
  ASSERT_TRUE(TKGetItemValue(kMainDrillTabWindow, 66) != 0);
  Hit(kMainDrillTabWindow, 60);
  EXPECT_NEAR(Stored().get(DD::kDrillLinkedBottom), -0.8, 1e-12);
  EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), -1.05, 1e-12);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 84), -0.8, 1e-12);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 86), -0.8, 1e-12);
  CloseByNumber(kProcDlogWindow);
  // A pick of the point on item 80 of an own-bottom process.
  Open(Drilling(0));
  const TPt3d click{1, 2, 0};
  OnDrillBottomPicked(kMainDrillTabWindow, 80, GeoRef{slot, kGeoPoint}, false, nullptr, true, &click, -1, -1);
  EXPECT_NEAR(Stored().get(OpInfoMill::kBottomZ), -0.8, 1e-12);
  list.Clear(false);
  list.SetLive(1);
  ReleaseWGTable();
}

// A plug-in's material database: speed 1200, entry feed 8.5 and bore feed 4.25 for any process.
void InstallTestMaterialDB() {
  ClearMaterialDBCallbacks();
  ForgetCustomMaterialDBState();
  for (int32_t i = 0; i <= 3; ++i) {
    SetMaterialNumberCallback(i, [](int32_t, int32_t* count) {
      if (count) *count = 0;
      return int32_t(0);
    });
    SetMaterialStringCallback(i, [](int32_t, int32_t, char* buffer) {
      if (buffer) buffer[0] = 0;
      return int32_t(0);
    });
  }
  SetMaterialUICallback(0, [](int32_t, void*, int32_t) { return int32_t(1); });
  SetMaterialUICallback(1, [](int32_t, void* data, int32_t) {
    *static_cast<double*>(data) = 1200;
    return int32_t(0);
  });
  SetMaterialUICallback(2, [](int32_t, void* data, int32_t) {
    *static_cast<double*>(data) = 8.5;
    return int32_t(0);
  });
  SetMaterialUICallback(3, [](int32_t, void* data, int32_t) {
    *static_cast<double*>(data) = 4.25;
    return int32_t(0);
  });
  SetMaterialUICallback(4, [](int32_t, void*, int32_t) { return int32_t(0); });
}

// Buttons 49, 50 and 54 ask the material database for the speed, the entry feed and the bore
// feed; each value lands in its item and in the record.
TEST_F(DrillDialog, TheMaterialButtonsFillTheirItemsFromTheDatabase) {
  InstallTestMaterialDB();
  ASSERT_TRUE(CustomMaterialDBActive(true));
  Tool(6);
  struct Case {
    int32_t cycle;
    int16_t button, item;
    double value;
    double (*stored)();
  };
  const Case cases[] = {
      {0, 49, 27, 1200, [] { return Stored().get(DD::kMaterialValue); }},
      {0, 50, 29, 8.5, [] { return Stored().get(D::kEntryFeed); }},
      {12, 54, 55, 4.25, [] { return Stored().get(D::kSpecialFeed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open(Drilling(c.cycle));
    ASSERT_NE(GetItemReal(kMainDrillTabWindow, c.item), c.value);
    Hit(kMainDrillTabWindow, c.button);
    EXPECT_EQ(GetItemReal(kMainDrillTabWindow, c.item), c.value);
    EXPECT_EQ(c.stored(), c.value);
    CloseByNumber(kProcDlogWindow);
  }
  ClearMaterialDBCallbacks();
  ForgetCustomMaterialDBState();
}

// ---- Pictures and help -------------------------------------------------------------------------------

TEST_F(DrillDialog, TheHoleDiagramFollowsTheLinkAndTheFirstClearance) {
  struct Case {
    bool linked;
    int32_t cp1Mode;
    int16_t picture;
  };
  for (const Case c : {Case{false, 1, 13000}, Case{true, 1, 13050}, Case{true, 2, 13060}, Case{false, 2, 13010}}) {
    Tool(6);
    trOpInfo info = Drilling(5);
    info.set(DD::kNotLinkedFlag, uint8_t(c.linked ? 0 : 1));
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.linked = c.linked ? 1 : 0;
    h.cp1Mode = c.cp1Mode;
    PutFeatHeights(info, h);
    Open(info);
    EXPECT_EQ(Main()->shownPicture(), c.picture) << "linked " << c.linked << ", CP1 mode " << c.cp1Mode;
    EXPECT_EQ(Main()->GetItemPictID(17, 0), TKGetItemValue(kMainDrillTabWindow, 17) ? 3401 : 3301);
    CloseByNumber(kProcDlogWindow);
  }
}

TEST(DrillTabHelp, EachTabGivesItsOwnHelpIndices) {
  struct Case {
    int16_t window, item;
    bool readOnly;
    int32_t cycle;
    int32_t index;
  };
  const Case cases[] = {{132, 19, false, 0, 31419},   {132, 150, false, 0, -31450}, {132, 72, true, 0, 31473},
                        {132, 72, false, 0, 31472},   {132, 78, true, 0, 31490},    {132, 84, true, 0, 31493},
                        {134, 12, false, 15, 31614},  {134, 12, false, 12, 31612},  {134, 120, false, 15, -31620},
                        {134, 5, false, 15, 31605},   {135, 4, false, 0, 32804},    {135, 100, false, 0, -32800}};
  for (const Case& c : cases)
    EXPECT_EQ(DrillTabHelpIndex(c.window, c.item, c.readOnly, c.cycle), c.index) << c.window << "/" << c.item;
}

// ---- Bore and pre-drill tabs -------------------------------------------------------------------------

TEST_F(DrillDialog, TheBoreTabStoresItsValuesAndRefusesACountThatWouldWrap) {
  Tool(6);
  trOpInfo info = Drilling(12);
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoMill::kBottomZ, -1.0);
  info.set(D::kBoreSpringPasses, int16_t(2));
  Open(info);
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 3);
  // The step of 0.25 over a 1.0 deep hole: four passes.
  Type(kBoreTabWindow, 12, 0.25);
  EXPECT_NEAR(Stored().get(D::kBoreZStep), 0.25, 1e-12);
  EXPECT_EQ(Stored().get(D::kBoreZLevels), 4);
  EXPECT_NEAR(GetItemReal(kBoreTabWindow, 15), 0.25, 1e-12);
  EXPECT_NEAR(GetItemReal(kBoreTabWindow, 18), 4, 1e-12);
  // Item 51 is a length over the tool's 0.25 diameter.
  Type(kBoreTabWindow, 51, 0.05);
  EXPECT_NEAR(Stored().get(D::kBoreRadialStep), 0.2, 1e-12);
  struct Count {
    double typed;
    int16_t stored;
  };
  for (const Count c : {Count{12.7, 12}, Count{-3.9, -3}, Count{70000, -3}, Count{-40000, -3},
                        Count{std::numeric_limits<double>::infinity(), -3}, Count{32767, 32767}}) {
    Type(kBoreTabWindow, 60, c.typed);
    EXPECT_EQ(Stored().get(D::kBoreSpringPasses), c.stored) << c.typed;
    EXPECT_NEAR(GetItemReal(kBoreTabWindow, 60), double(c.stored), 1e-12) << "the item shows the stored count";
  }
}

TEST_F(DrillDialog, TheBoreTabsAllowanceChoicesFollowTheirRules) {
  Tool(6);
  trOpInfo info = Drilling(13);
  info.set(D::kAllowanceMode, 1);
  info.set(D::kAltAllowanceMode, 3);
  Open(info);
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 3);
  UpdateBoreTabItems();
  EXPECT_EQ(TKGetItemValue(kBoreTabWindow, 37), 0);
  EXPECT_FALSE(TKIsItemEnabled(kBoreTabWindow, 38));
  EXPECT_FALSE(TKIsItemEnabled(kBoreTabWindow, 28));
  // Item 26 while +3374 is already 1: nothing stored, the rules not run again.
  TKEnableItem(kBoreTabWindow, 28, true);
  Hit(kBoreTabWindow, 26);
  EXPECT_EQ(Stored().get(D::kAllowanceMode), 1);
  EXPECT_TRUE(TKIsItemEnabled(kBoreTabWindow, 28));
  // Item 25 switches to the pair of allowances.
  Hit(kBoreTabWindow, 25);
  EXPECT_EQ(Stored().get(D::kAllowanceMode), 2);
  EXPECT_TRUE(TKIsItemEnabled(kBoreTabWindow, 28));
  EXPECT_FALSE(TKIsItemEnabled(kBoreTabWindow, 34));
  // Check 37 on with radio 38 on stores 2; check 37 is on exactly for 1 and 2.
  TKSetItemValue(kBoreTabWindow, 38, 1, false);
  Hit(kBoreTabWindow, 37);
  EXPECT_EQ(Stored().get(D::kAltAllowanceMode), 2);
  for (int32_t alt : {1, 2, 3}) {
    trOpInfo r = Stored();
    r.set(D::kAltAllowanceMode, alt);
    SetProcessOpInfo(1, r);
    UpdateBoreTabItems();
    EXPECT_EQ(TKGetItemValue(kBoreTabWindow, 37) != 0, alt != 3) << alt;
    EXPECT_EQ(TKIsItemEnabled(kBoreTabWindow, 41), alt == 2) << alt;
    EXPECT_EQ(TKIsItemEnabled(kBoreTabWindow, 47), alt == 1) << alt;
  }
}

TEST_F(DrillDialog, ThePreDrillTabStoresItsChecksAndValues) {
  Tool(6);
  Open(Drilling(0));
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 4);
  Hit(kPreDrillTabWindow, 1);
  EXPECT_EQ(Stored().get(DD::kPreDrillOn), 1);
  EXPECT_TRUE(TKIsItemEnabled(kPreDrillTabWindow, 23));
  Hit(kPreDrillTabWindow, 2);
  EXPECT_EQ(Stored().get(DD::kPreDrillRows), 1);
  EXPECT_TRUE(TKIsItemEnabled(kPreDrillTabWindow, 18));
  struct Case {
    int16_t item;
    OpInfoField<double> field;
  };
  double v = 0.125;
  for (const Case c : {Case{4, DD::kPreDrillValue4}, Case{7, DD::kPreDrillValue7}, Case{11, DD::kPreDrillValue11},
                       Case{15, DD::kPreDrillRadius15}, Case{18, DD::kPreDrillRadius18}, Case{23, DD::kPreDrillValue23}}) {
    v += 0.25;
    Type(kPreDrillTabWindow, c.item, v);
    EXPECT_NEAR(Stored().get(c.field), v, 1e-12) << c.item;
  }
  // On another tab the pre-drill table does not apply.
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 2);
  Type(kPreDrillTabWindow, 4, 9.0);
  EXPECT_NE(Stored().get(DD::kPreDrillValue4), 9.0);
}

// ---- The thread pitch ----------------------------------------------------------------------------------

TEST(ThreadPitch, ThreadsPerInchAndThePitchTurnIntoEachOther) {
  EXPECT_NEAR(ThreadsPerInchToPitch(20), 0.05, 1e-15);
  EXPECT_EQ(ThreadsPerInchToPitch(0), 0.0);
  EXPECT_EQ(ThreadsPerInchToPitch(4e-5), 0.0);
  EXPECT_NEAR(PitchToThreadsPerInch(0.05), 20, 1e-12);
  EXPECT_EQ(PitchToThreadsPerInch(0), 0.0);
  EXPECT_EQ(PitchToThreadsPerInch(4e-5), 4e-5);
  int16_t n = 0;
  EXPECT_FALSE(TruncatesToInt16(std::nan(""), &n));
  EXPECT_FALSE(TruncatesToInt16(32768, &n));
  EXPECT_TRUE(TruncatesToInt16(-32768.9, &n));
  EXPECT_EQ(n, -32768);
}

// ---- The thread-milling main tab's values ---------------------------------------------------------------

// Window 131 with its tab bar and window 132 with the thread-milling tab's items, from dialogs of
// the test (the thread-milling dialog's own are not the program's yet).
class ThreadTabValues : public DrillDialog {
 protected:
  static constexpr int16_t kFrame = 9101, kTab = 9102;
  void SetUp() override {
    DrillDialog::SetUp();
    dialogs_ = std::make_unique<ScratchResFile>("thread_tab.rsc");
    DlogRecord frame;
    frame.bounds = {60, 60, 360, 560};
    frame.itemsID = kFrame;
    DitlRecord bar;
    bar.items.push_back({0, {4, 4, 40, 496}, userItem, ""});
    dialogs_->Add("DLOG", kFrame, EncodeDlog(frame));
    dialogs_->Add("DITL", kFrame, EncodeDitl(bar));
    DlogRecord tab = frame;
    tab.itemsID = kTab;
    DitlRecord items;
    for (int i = 1; i <= 60; ++i) items.items.push_back({0, {int16_t(4 + 8 * i), 10, int16_t(10 + 8 * i), 90}, editText, "0"});
    dialogs_->Add("DLOG", kTab, EncodeDlog(tab));
    dialogs_->Add("DITL", kTab, EncodeDitl(items));
    UseResFile(dialogs_->Ref());
    ASSERT_TRUE(NewDlogWindow(kFrame, kProcDlogWindow, true));
    ASSERT_TRUE(NewDlogWindow(kTab, kMainDrillTabWindow, true));
    TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 2, 1, kDrillTabTitles, 1, kProcTabBarStyle);
    const int16_t w = kMainDrillTabWindow;
    for (int16_t item : {3, 5, 7, 9, 15, 18, 21, 24, 29, 36, 39})
      TKInitNumericEditText(true, w, item, 0, 5, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    for (int16_t item : {2, 28, 34, 42, 43, 51, 59}) TKInitCheck(true, 0, w, item, 0);
    Tool(6);
    trOpInfo info = Mill(3);
    info.set(OpInfoThreadMill::kCP1, 1.0);
    MakeCurrent(1, info, 1);
  }
  void TearDown() override {
    DrillDialog::TearDown();
    dialogs_.reset();
  }
  static trOpInfo Section(int16_t n) {
    trOpInfo d = Mill(n == 0 ? 0 : 3);
    EXPECT_EQ(LoadProcessDefaults(d, n), 0);
    return d;
  }
  std::unique_ptr<ScratchResFile> dialogs_;
};

TEST_F(ThreadTabValues, PitchesConvertBetweenThreadsPerInchAndMillimetresInBothUnits) {
  struct Case {
    bool inches;
    int16_t item;
    double typed;
    double pitch;      // stored, in part units
    double tpi, mm;    // shown afterwards
  };
  const Case cases[] = {
      {false, 21, 20, 1.27, 20, 1.27},        // 20 threads per inch in a metric part
      {true, 21, 20, 0.05, 20, 1.27},
      {true, 24, 0, 0, 0, 0},                 // no pitch: no threads
      {false, 24, 2.54, 2.54, 10, 2.54},
      {true, 24, 1.27, 0.05, 20, 1.27},
      {true, 21, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inches ? "inch" : "metric") + " item " + std::to_string(c.item));
    SetPartUnits(c.inches);
    SetItemReal(kMainDrillTabWindow, c.item, c.typed);
    EXPECT_EQ(CommitProcTabItem(kMainDrillTabWindow, c.item), 1);
    EXPECT_NEAR(Stored().get(OpInfoThreadMill::kPitch), c.pitch, 1e-9);
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 21), c.tpi, 1e-9);
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 24), c.mm, 1e-9);
    // Shown again from the record, the same.
    SetItemReal(kMainDrillTabWindow, 21, -1);
    SetItemReal(kMainDrillTabWindow, 24, -1);
    LoadProcTabItem(21, int16_t(0x8000));
    LoadProcTabItem(24, int16_t(0x8000));
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 21), c.tpi, 1e-9);
    EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 24), c.mm, 1e-9);
  }
}

TEST_F(ThreadTabValues, ItemsStoreTheirFieldsAndTheDefaultsOfTheirKind) {
  struct Case {
    int16_t item;
    double value;  // typed, or the check's state
    bool check;
  };
  const Case cases[] = {{3, 2.5, false}, {5, 1.5, false}, {7, 0.7, false}, {9, 0.9, false}, {15, 1.25, false},
                        {18, 1.75, false}, {36, 1100, false}, {39, 12.5, false}, {42, 1, true}, {59, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    if (c.check) TKSetItemValue(kMainDrillTabWindow, c.item, int32_t(c.value), false);
    else SetItemReal(kMainDrillTabWindow, c.item, c.value);
    CommitProcTabItem(kMainDrillTabWindow, c.item);
  }
  const trOpInfo r = Stored();
  EXPECT_EQ(r.get(OpInfoThreadMill::kCP1), 2.5);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 29), 2.5, 1e-12) << "item 29 repeats the first clearance";
  EXPECT_EQ(r.get(OpInfoThreadMill::kCP2), 1.5);
  EXPECT_EQ(r.get(OpInfoThreadMill::kValue7), 0.7);
  EXPECT_EQ(r.get(OpInfoThreadMill::kValue9), 0.9);
  EXPECT_EQ(r.get(OpInfoThreadMill::kValue15), 1.25);
  EXPECT_EQ(r.get(OpInfoThreadMill::kValue18), 1.75);
  EXPECT_EQ(r.get(OpInfoThreadMill::kValue36), 1100);
  EXPECT_EQ(r.get(OpInfoThreadMill::kFeed), 12.5);
  EXPECT_EQ(r.get(OpInfoThreadMill::kCheck42), 1);
  EXPECT_EQ(r.get(OpInfoThreadMill::kUseWorkgroup), 1);
  // Section 3 holds the record; the drilling defaults take its heights (their flag is set, as
  // nothing was stored as a drilling).
  EXPECT_EQ(Section(3).get(OpInfoThreadMill::kValue18), 1.75);
  EXPECT_EQ(Section(0).get(DD::kCP1), 2.5);
  // Item 51 is stored without saving the defaults.
  TKSetItemValue(kMainDrillTabWindow, 51, 1, false);
  CommitProcTabItem(kMainDrillTabWindow, 51);
  EXPECT_EQ(Stored().get(OpInfoThreadMill::kCheck51), 1);
  EXPECT_EQ(Section(3).get(OpInfoThreadMill::kCheck51), 0);
  // The direction and the inside switch keep +15 equal to their difference.
  struct Dir {
    int32_t radio2, check43;
    uint8_t differs;
  };
  for (const Dir d : {Dir{1, 0, 0}, Dir{0, 0, 1}, Dir{0, 1, 0}, Dir{1, 1, 1}}) {
    TKSetItemValue(kMainDrillTabWindow, 2, d.radio2, false);
    TKSetItemValue(kMainDrillTabWindow, 43, d.check43, false);
    CommitProcTabItem(kMainDrillTabWindow, 2);
    CommitProcTabItem(kMainDrillTabWindow, 43);
    EXPECT_EQ(Stored().get(OpInfoThreadMill::kDirectionDiffers), d.differs) << d.radio2 << "/" << d.check43;
  }
}

TEST_F(ThreadTabValues, AThreadItemIsIgnoredWhileAnotherTabIsCurrent) {
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 2);
  const trOpInfo before = Stored();
  SetItemReal(kMainDrillTabWindow, 21, 20);
  SetItemReal(kMainDrillTabWindow, 3, 9);
  CommitProcTabItem(kMainDrillTabWindow, 21);
  CommitProcTabItem(kMainDrillTabWindow, 3);
  EXPECT_EQ(std::memcmp(Stored().bytes, before.bytes, sizeof before.bytes), 0);
  // Nothing is shown either.
  SetItemReal(kMainDrillTabWindow, 3, -7);
  LoadProcTabItem(3, int16_t(0x8000));
  EXPECT_EQ(GetItemReal(kMainDrillTabWindow, 3), -7);
}

// Window 132 here has no dialog object: its items reach the record only through the frame's
// handlers by window number, which the toolkit's item notices call.
TEST_F(ThreadTabValues, TheFramesWindowsReachTheTabTableByWindowNumber) {
  ClearWindowItemHandlers();
  SetItemReal(kMainDrillTabWindow, 3, 2.5);
  StoreItemByWindow(kMainDrillTabWindow, 3);
  EXPECT_EQ(Stored().get(OpInfoThreadMill::kCP1), 1.0) << "nothing is stored before the handlers are in";
  RegisterProcTabItemHandlers();
  for (int16_t w : {131, 132, 133, 134, 135, 136, 369, 371}) EXPECT_TRUE(HasWindowItemHandler(w)) << w;
  for (int16_t w : {130, 137, 368, 370, 372}) EXPECT_FALSE(HasWindowItemHandler(w)) << w;
  StoreItemByWindow(kMainDrillTabWindow, 3);
  EXPECT_EQ(Stored().get(OpInfoThreadMill::kCP1), 2.5);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 29), 2.5, 1e-12);
  // A set-up shows the record's value of the current tab's table: 20 threads per inch from a
  // pitch of 0.05 inch.
  trOpInfo r = Stored();
  r.set(OpInfoThreadMill::kPitch, 0.05);
  SetProcessOpInfo(1, r);
  SetItemReal(kMainDrillTabWindow, 21, -1);
  LoadItemByWindow(kMainDrillTabWindow, 21);
  EXPECT_NEAR(GetItemReal(kMainDrillTabWindow, 21), 20, 1e-9);
  // Another tab current: the thread table is not the current tab's, nothing is stored.
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 2);
  SetItemReal(kMainDrillTabWindow, 5, 7);
  StoreItemByWindow(kMainDrillTabWindow, 5);
  EXPECT_EQ(Stored().get(OpInfoThreadMill::kCP2), 0.0);
  ClearWindowItemHandlers();
}

// ---- The main tab as drawn -------------------------------------------------------------------------

class DrillDialogPicture : public DrillDialog {
 protected:
  static inline int16_t images_ = -1;
  void SetUp() override {
    DrillDialog::SetUp();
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
    DrillDialog::TearDown();
    gPicCache.Clear();
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
  }
};

TEST_F(DrillDialogPicture, ThePeckChipBreakerTabOfA118DegreeDrillMatchesItsGolden) {
  Tool(6);
  Open(Drilling(5));
  CMainDrillTab* tab = Main();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->shownPicture(), 13000);
  EXPECT_TRUE(On(19) == false && On(21) && On(23) && On(29));
  WindowPtr w = GetWindowOfNumber(kMainDrillTabWindow);
  ShowWindow(w);
  DrawDialog(w);
  tab->Refresh();
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 760, 600);
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "drill_main_tab_peck.png", {}), "");
}

// ---- The heights mirrored between the tabs ---------------------------------------------------------

// A mode committed on a tab other than the mill feature tab (here a feature tab over dialog 313
// in window 133, as a tab with the mode pop-ups) shows in the mill feature tab's item 10, 34 or
// 44, whose dependent items follow; with window 136 closed the commit still stores the mode.
TEST_F(DrillDialog, TheMillFeatureTabMirrorsTheModesCommittedOnAnotherTab) {
  struct Case {
    int16_t item, entry;
  };
  const Case cases[] = {{10, 2}, {34, 2}, {44, 2}};
  // The block is packed: its modes are read by value.
  auto mode = [](const trFeatHeights& h, int16_t item) {
    return item == 10 ? int32_t(h.cp1Mode) : item == 34 ? int32_t(h.csMode) : int32_t(h.cp2Mode);
  };
  for (bool featOpen : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.item) + (featOpen ? " with 136" : " without 136"));
      Tool(6);
      Open(Drilling(0));
      CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow);
      ASSERT_NE(feat, nullptr);
      const int16_t picture = feat->lastDiagramPict();
      EXPECT_TRUE(Shown(55, kDrillFeatTabWindow)) << "the CP2 label while CP2 is a value";
      if (!featOpen) CloseByNumber(kDrillFeatTabWindow);
      CloseByNumber(kHoleFeatureTabWindow);
      ASSERT_TRUE(OpenNewDialog(new CMillFeatTab(kHoleFeatureTabWindow, kMillFeatTabDialog)));
      TKSetPopUpValue(kHoleFeatureTabWindow, c.item, c.entry, false);
      DialogObjectOf(kHoleFeatureTabWindow)->StoreItem(c.item);
      trFeatHeights h{};
      GetFeatHeights(&h, Stored());
      EXPECT_EQ(mode(h, c.item), c.entry);
      if (!featOpen) {
        EXPECT_EQ(FeatTabOf(kDrillFeatTabWindow), nullptr);
        CloseByNumber(kProcDlogWindow);
        continue;
      }
      EXPECT_EQ(TKGetPopUpValue(kDrillFeatTabWindow, c.item), c.entry);
      for (const Case& o : cases)
        if (o.item != c.item) EXPECT_EQ(TKGetPopUpValue(kDrillFeatTabWindow, o.item), 1) << o.item;
      // What each mode changes on the tab: the incremental diagram, the CS attribute's pop-up,
      // the CP2 label hidden while there is no CP2.
      EXPECT_EQ(feat->lastDiagramPict(), c.item == 10 ? picture + 10 : picture);
      EXPECT_EQ(Shown(35, kDrillFeatTabWindow), c.item == 34);
      EXPECT_EQ(Shown(55, kDrillFeatTabWindow), c.item != 44);
      CloseByNumber(kProcDlogWindow);
    }
  }
}

// The back-bore tool resets the modes when the dialog opens: the mill feature tab shows the
// reset, not the modes the record had.
TEST_F(DrillDialog, TheBackBoreResetOfTheModesShowsOnTheMillFeatureTab) {
  Tool(16);
  trOpInfo info = Drilling(0);
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  h.cp1Mode = 2;
  h.csMode = 2;
  PutFeatHeights(info, h);
  Open(info);
  GetFeatHeights(&h, Stored());
  EXPECT_EQ(int32_t(h.cp1Mode), 1);
  EXPECT_EQ(int32_t(h.csMode), 1);
  EXPECT_EQ(TKGetPopUpValue(kDrillFeatTabWindow, 10), 1);
  EXPECT_EQ(TKGetPopUpValue(kDrillFeatTabWindow, 34), 1);
  EXPECT_FALSE(Shown(35, kDrillFeatTabWindow));
}

// A height committed through the main tab's heights group shows in the mill feature tab's item
// of the same value; the retract height and the tip values through the drilling forward.
TEST_F(DrillDialog, AHeightCommittedOnTheMainTabShowsOnTheMillFeatureTab) {
  struct Case {
    int16_t mainItem, featItem;
    double value;
  };
  const Case cases[] = {{72, 22, 1.75}, {82, 46, 0.8}, {78, 19, 0.2}};
  Tool(6);
  Open(Drilling(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainItem);
    SetItemReal(kMainDrillTabWindow, c.mainItem, c.value);
    ASSERT_TRUE(Main()->heights()->CommitItem(c.mainItem));
    EXPECT_NEAR(GetItemReal(kDrillFeatTabWindow, c.featItem), c.value, 1e-9);
  }
  // The drilling forward, and nothing for an item the tab does not have.
  trOpInfo r = Stored();
  r.set(DD::kRetractHeight, 0.35);
  SetProcessOpInfo(1, r);
  ForwardDrillFeatureValue(62);
  EXPECT_NEAR(GetItemReal(kDrillFeatTabWindow, 62), 0.35, 1e-9);
  ForwardDrillFeatureValue(400);
  // Without the tab nothing is forwarded and nothing breaks.
  CloseByNumber(kDrillFeatTabWindow);
  SetItemReal(kMainDrillTabWindow, 72, 2.0);
  EXPECT_TRUE(Main()->heights()->CommitItem(72));
  EXPECT_NEAR(Stored().get(DD::kCP1), 2.0, 1e-9);
  ForwardDrillFeatureValue(62);
  RefreshDrillFeatureTab();
  SyncFeatureCP1Mode();
}

// The main tab's reload of its depths ends with the mill feature tab redrawn from the record.
TEST_F(DrillDialog, TheMainTabsDepthReloadRefreshesTheMillFeatureTab) {
  Tool(6);
  Open(Drilling(0));
  CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow);
  ASSERT_NE(feat, nullptr);
  const int16_t picture = feat->lastDiagramPict();
  trOpInfo r = Stored();
  trFeatHeights h{};
  GetFeatHeights(&h, r);
  h.cp1Mode = 2;
  PutFeatHeights(r, h);
  SetProcessOpInfo(1, r);
  EXPECT_EQ(feat->lastDiagramPict(), picture);
  ReloadDrillDepthItems();
  EXPECT_EQ(feat->lastDiagramPict(), picture + 10);
}

#ifdef KV_TEST_BORE_FINDER
// The hole feature tab's link radios come with the hole recognition module: with it loaded the
// link set from another tab turns them and the tab stores the link itself; without it the tab
// has no radios and stores nothing.
TEST_F(DrillDialog, TheHoleFeatureTabTakesTheLinkOnlyWithTheHoleModule) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kv_drill_hole_tab_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  SetProgramFolder((folder.string() + "/").c_str());
  for (bool module : {false, true}) {
    SCOPED_TRACE(module ? "module" : "no module");
    ResetBoreFinderForTests();
    if (module) fs::copy_file(KV_TEST_BORE_FINDER, folder / "BoreFinder.so", fs::copy_options::overwrite_existing);
    else fs::remove(folder / "BoreFinder.so");
    ASSERT_EQ(LoadBoreFinder(), module);
    Tool(6);
    Open(Drilling(0));
    CHoleFeatureTab* hole = HoleFeatureTab();
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->hasLinkRadios(), module);
    // The note shows without the module, the radios with it.
    EXPECT_EQ(Shown(38, kHoleFeatureTabWindow), module);
    EXPECT_EQ(Shown(39, kHoleFeatureTabWindow), module);
    EXPECT_EQ(Shown(1, kHoleFeatureTabWindow), !module);
    DialogPtr d = TKDialogOf(kHoleFeatureTabWindow);
    ASSERT_NE(d, nullptr);
    for (bool linked : {true, false}) {
      SCOPED_TRACE(linked);
      SetLinkedHeightsOnTabs(linked);
      if (module) {
        EXPECT_EQ(TKGetItemValue(kHoleFeatureTabWindow, 38) != 0, linked);
        EXPECT_EQ(TKGetItemValue(kHoleFeatureTabWindow, 39) != 0, !linked);
      }
      // The hole tab alone, over a record whose block says otherwise.
      trOpInfo r = Stored();
      trFeatHeights h{};
      GetFeatHeights(&h, r);
      h.linked = linked ? 0 : 1;
      PutFeatHeights(r, h);
      SetProcessOpInfo(1, r);
      hole->ApplyLinkState(linked);
      GetFeatHeights(&h, Stored());
      EXPECT_EQ(h.linked != 0, module ? linked : !linked);
      if (module) EXPECT_EQ(Stored().get(DD::kNotLinkedFlag), linked ? 0 : 1);
    }
    CloseByNumber(kProcDlogWindow);
    for (int16_t w : kWindows) CloseByNumber(w);
  }
  ResetBoreFinderForTests();
  SetProgramFolder(nullptr);
  fs::remove_all(folder);
}

// With hole features selected the depth button follows the hole feature tab's depth source: it
// is enabled only while the tab does not give the depth (source 6).
TEST_F(DrillDialog, WithHoleFeaturesSelectedTheDepthButtonFollowsTheDepthSource) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kv_drill_depth_button_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  SetProgramFolder((folder.string() + "/").c_str());
  ResetBoreFinderForTests();
  fs::copy_file(KV_TEST_BORE_FINDER, folder / "BoreFinder.so", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(LoadBoreFinder());
  Tool(6);
  CSelectList& list = GetGeoSelectList();
  list.SetLive(0);
  list.Clear(false);
  ASSERT_TRUE(list.Add(GeoRef{1, kGeoHole}, false));
  ASSERT_TRUE(list.Add(GeoRef{2, kGeoPoint}, false));  // a point too: the holes decide
  for (const int32_t source : {6, 3, 0}) {
    SCOPED_TRACE(source);
    trOpInfo info = Drilling(0);
    info.set(DD::kHoleDepthSource, source);
    Open(info);
    UpdateDepthFromGeometryButton();
    EXPECT_EQ(On(60), source == 6);
    CloseByNumber(kProcDlogWindow);
    for (int16_t w : kWindows) CloseByNumber(w);
  }
  list.Clear(false);
  list.SetLive(1);
  ResetBoreFinderForTests();
  SetProgramFolder(nullptr);
  fs::remove_all(folder);
}
#endif

}  // namespace
