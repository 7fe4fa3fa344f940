// The surfacing process dialog made headless from the program's dialogs 116 to 118 over a
// surfacing process of a test part: the step-over and scallop conversions against the cusp
// geometry of the tool, the level count and the one-level rule, the method popup's mapping and
// the items each method shows, the defaults sections of the methods, the tab bar, help indexes
// and pictures.
#include "ui/processdlg/surface_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "ui/dialogs/process_options.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/process_tab_refresh.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

template <class T>
OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}

constexpr int16_t kWindows[] = {136, 135, 134, 133, 132, 131};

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

// Whether tab n of window 131's tab bar takes clicks (bit 0 of its flags).
bool TabOn(int16_t tab) {
  const DlogItemRec* r = TKItemRec(kProcDlogWindow, kProcTabBarItem);
  if (!r || !r->data.tabs.flags || !*r->data.tabs.flags || tab < 1 || tab > r->data.tabs.tabCount) return false;
  return (reinterpret_cast<const uint32_t*>(*r->data.tabs.flags)[tab - 1] & 1u) != 0;
}

// The cusp a tool of radius R and corner radius r leaves between passes s apart, from the
// geometry of two neighbouring corner circles: r - sqrt(r^2 - (s/2)^2) while the circles meet
// within the corner.
double CuspOfCorner(double r, double s) { return r - std::sqrt(r * r - s * s / 4); }

TEST(SurfaceRules, StepOverGivesTheScallopAndTheScallopGivesBackTheStepOver) {
  struct Case {
    double R, r, s;
    double scallop;
  };
  const Case cases[] = {
      {0.75, 0, 1, 0.7071067811865475},                 // a flat tool above 1 in diameter
      {0.25, 0.25, 0.1, CuspOfCorner(0.25, 0.1)},       // a ball
      {0.5, 0.125, 0.2, CuspOfCorner(0.125, 0.2)},      // a bull nose within its corner
      {1.0, 0.5, 0.01, CuspOfCorner(0.5, 0.01)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("R " + std::to_string(c.R) + " r " + std::to_string(c.r) + " s " + std::to_string(c.s));
    const SurfConversion h = ScallopFromStepOver(c.R, c.r, c.s);
    ASSERT_EQ(h.code, 0);
    EXPECT_NEAR(h.value, c.scallop, 1e-12);
    const SurfConversion back = StepOverFromScallop(c.R, c.r, h.value, 5);
    ASSERT_EQ(back.code, 0);
    EXPECT_NEAR(back.value, c.r < 1e-6 ? h.value * 1.414213562373095 : c.s, 1e-9);
  }
  EXPECT_NEAR(ScallopFromStepOver(0.25, 0.25, 0.1).value, 0.0050510257, 1e-10);
  EXPECT_NEAR(StepOverFromScallop(0.75, 0, 1, 5).value, 1.414213562373095, 1e-15);
}

TEST(SurfaceRules, ConversionsTheToolCannotDoGiveTheirCodes) {
  struct Case {
    bool fromStep;
    double R, r, v;
    int32_t code;
    int16_t text;
  };
  const Case cases[] = {
      {true, 0.25, 0.25, 0.5, -1, 1},        // the step-over equals the diameter
      {true, 0.25, 0, 0.4999995, -1, 1},     // within 1e-6 of it
      {true, 0.25, 0.1, 0, -3, 2},           // no step-over for a corner tool
      {true, 0.25, 0, 1e-7, -4, 2},          // a scallop too small to leave
      {false, 0.25, 0.25, 0, -4, 2},         // no scallop
      {false, 0.25, 0.25, 1e-6, -4, 2},
      {false, 0.25, 0.1, 0.3, -1, 1},        // beyond the corner, wider than the tool
      {false, 0.25, 0, 1e-6 * 2, -3, 2},     // a step below the shown precision
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fromStep ? "step-over " : "scallop ") + std::to_string(c.v));
    const SurfConversion got = c.fromStep ? ScallopFromStepOver(c.R, c.r, c.v) : StepOverFromScallop(c.R, c.r, c.v, 5);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(SurfConversionText(got.code), c.text);
  }
}

TEST(SurfaceRules, LevelCountAndMethodPopUpMapping) {
  EXPECT_EQ(SurfaceLevelCount(0, -5, 5), 1);
  EXPECT_EQ(SurfaceLevelCount(0, -5, 2), 3);
  EXPECT_EQ(SurfaceLevelCount(-5, 0, 2), 3);
  EXPECT_EQ(SurfaceLevelCount(0, -5, 4e-5), 1);
  EXPECT_EQ(SurfaceLevelCount(0, -6, 2), 3);
  struct Entry {
    int32_t method, pattern;
    int16_t entry;
  };
  const Entry entries[] = {{0, 0, 1}, {1, 0, 2}, {3, 0, 3}, {2, 0, 4}, {2, 2, 5}, {2, 1, 6}, {7, 0, 0}, {-1, 0, 0}};
  for (const Entry& e : entries) {
    EXPECT_EQ(SurfaceMethodEntry(e.method, e.pattern), e.entry) << e.method << "/" << e.pattern;
    if (e.entry == 0) continue;
    int32_t m = -9, p = -9;
    ASSERT_TRUE(SurfaceMethodOfEntry(e.entry, &m, &p));
    EXPECT_EQ(m, e.method);
    EXPECT_EQ(p, e.method == 2 ? e.pattern : -1) << "only the intersection entries set +3336";
  }
  int32_t m = 0, p = 0;
  EXPECT_FALSE(SurfaceMethodOfEntry(0, &m, &p));
  EXPECT_FALSE(SurfaceMethodOfEntry(7, &m, &p));
  EXPECT_EQ(SurfaceMethodSection(0), 18);
  EXPECT_EQ(SurfaceMethodSection(1), 19);
  EXPECT_EQ(SurfaceMethodSection(2), 21);
  EXPECT_EQ(SurfaceMethodSection(3), 20);
  EXPECT_EQ(SurfaceMethodSection(4), 0);
}

TEST(SurfaceRules, HelpIndexesAndPictures) {
  struct Help {
    bool options;
    int16_t item;
    bool radio;
    int32_t index;
  };
  const Help helps[] = {{false, 50, false, 32550}, {false, 120, false, 33016}, {false, 146, true, 32989},
                        {false, 146, false, 32990}, {true, 100, true, 32935},  {true, 100, false, 32936},
                        {true, 20, false, 32620}};
  for (const Help& h : helps)
    EXPECT_EQ(h.options ? SurfOptionsHelpIndex(h.item, h.radio) : SurfMainHelpIndex(h.item, h.radio), h.index)
        << (h.options ? "options " : "main ") << h.item;
  trOpInfo off{}, on{};
  on.set(F<uint8_t>(3175), uint8_t(1));
  on.set(F<uint8_t>(421), uint8_t(1));
  EXPECT_EQ(SurfMainPicture(122, off), 31700);
  EXPECT_EQ(SurfMainPicture(122, on), 31701);
  for (int16_t item : {49, 149, 150}) {
    EXPECT_EQ(SurfMainPicture(item, on), 31703) << item;
    EXPECT_EQ(SurfMainPicture(item, off), 31702) << item;
  }
  for (int16_t item : {31, 103, 104}) EXPECT_EQ(SurfOptionsPicture(item, on), 31703) << item;
  EXPECT_EQ(SurfMainPicture(4, off), 3301);
  EXPECT_EQ(SurfMainPicture(5, off), -1);
}

class SurfaceDialog : public procdlgtest::ProcRulesTest {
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
    defaults_ = std::make_unique<ScratchResFile>("surface_dialog_defaults.rsc");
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
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
  }
  void TearDown() override {
    for (int16_t w : kWindows) CloseByNumber(w);
    ClearWindowTable();
    SetToolkitHooks(savedHooks_);
    SetSurfaceDialogHooks({});
    SetProcessOptionHooks(ProcessOptionHooks{});
    SetDialogToolNumber(0);
    qvi_SetSilent(silent_);
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    defaults_.reset();
    ProcRulesTest::TearDown();
  }
  // A surfacing record: depth range 0 to -5 in one level of 5, a step-over of 0.1.
  // Method 2 with its limit radio 111 on (+3344 = 1), which its step-over and value items follow.
  static trOpInfo Surfacing(int32_t method, int32_t pattern = 0) {
    trOpInfo r = Mill(4);
    if (method == 2) r.set(F<int32_t>(3344), 1);
    r.set(F<int32_t>(425), method);
    r.set(F<int32_t>(3336), pattern);
    r.set(F<double>(410), 0.0);
    r.set(F<double>(402), -5.0);
    r.set(F<double>(3244), 5.0);
    r.set(F<double>(465), 0.1);
    r.set(F<uint8_t>(3175), uint8_t(1));
    return r;
  }
  // Tool 1: radius R, corner radius r, of a mill kind.
  void Tool(double R, double r, int32_t kind = 2) {
    ASSERT_NE(MakeTool(1, kind, R), nullptr);
    SetMTlCornerRad(1, r);
    SetToolStatus(1, 2);
    SetDialogToolNumber(1);  // as if opened from the tool list last
  }
  void Open(const trOpInfo& r) {
    for (int16_t w : kWindows) CloseByNumber(w);
    MakeCurrent(1, r, 1);
    OpenSurfaceProcessDialog(1, 3);
    ASSERT_NE(SurfaceMainTab(), nullptr) << "DLOG 117";
    ASSERT_NE(SurfaceOptionsTab(), nullptr) << "DLOG 118";
  }
  static trOpInfo Stored() { return ProcessOpInfo(1); }
  static trOpInfo Section(int16_t n) {
    trOpInfo d = Mill(4);
    EXPECT_EQ(LoadProcessDefaults(d, n), 0);
    return d;
  }
  static void Type(int16_t window, int16_t item, double v) {
    SetItemReal(window, item, v);
    DialogObjectOf(window)->StoreItem(item);
  }
  // A hit as the dialog dispatch makes it: the hit, then the store of the same item.
  static void Hit(int16_t window, int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    DialogObjectOf(window)->ItemHit(item, e);
    DialogObjectOf(window)->StoreItem(item);
  }
  static void ChooseMethod(int16_t entry) {
    TKSetPopUpValue(kSurfMainTabWindow, 95, entry, false);
    Hit(kSurfMainTabWindow, 95);
  }
  static std::string ItemText(int16_t window, int16_t item) {
    char text[256] = {};
    TKGetItemTextN(window, item, text, int32_t(sizeof text));
    return text;
  }
  static std::string Str(int16_t list, int16_t index) {
    char text[256] = {};
    getlocalresstr(text, list, index);
    return text;
  }
  static bool Shown(int16_t window, int16_t item) { return TKIsItemVisible(window, item); }

  int16_t program_ = -1, language_ = -1;
  RefNums saved_{};
  std::unique_ptr<ScratchResFile> defaults_;
  ToolkitHooks savedHooks_{};
  int silent_ = 0;
};

TEST_F(SurfaceDialog, OpensItsTabsByTheMachineAndEnablesTabFourByToolAndMethod) {
  // The process's tool is tool 1; the tool last opened from the tool list is tool 2 of
  // selectedKind (-1: tool 1 is the one last opened, 0: none was opened). Tab 4 follows the
  // tool last opened, whatever the process's own tool is.
  struct Case {
    bool rotary;
    int32_t toolKind, selectedKind, method;
    int16_t tabs;
    bool tab3, tab4;
  };
  const Case cases[] = {{false, 2, -1, 0, 4, true, true},  {true, 2, -1, 0, 5, true, true},
                        {false, 0, -1, 0, 4, true, false}, {false, 2, -1, 1, 4, false, false},
                        {false, 2, -1, 3, 4, true, false}, {false, 2, -1, 2, 4, false, false},
                        {false, 2, 0, 0, 4, true, false},  {false, 0, 2, 0, 4, true, true},
                        {false, 2, 1, 0, 4, true, false},  {false, 0, 2, 1, 4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rotary " + std::to_string(c.rotary) + " tool kind " + std::to_string(c.toolKind) +
                 " selected tool kind " + std::to_string(c.selectedKind) + " method " + std::to_string(c.method));
    gRotary = c.rotary;
    Tool(0.25, 0.25, c.toolKind);
    if (c.selectedKind == 0) SetDialogToolNumber(0);
    if (c.selectedKind > 0) {
      ASSERT_NE(MakeTool(2, c.selectedKind, 0.25), nullptr);
      SetToolStatus(2, 2);
      SetDialogToolNumber(2);
    }
    Open(Surfacing(c.method));
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->data.tabs.tabCount, c.tabs);
    for (int16_t w : {132, 133, 134, 135}) EXPECT_NE(GetWindowOfNumber(w), nullptr) << w;
    EXPECT_EQ(GetWindowOfNumber(136) != nullptr, c.rotary);
    EXPECT_EQ(TabOn(3), c.tab3);
    EXPECT_EQ(TabOn(4), c.tab4);
    EXPECT_EQ(TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem), 1);
    // One work piece: no work-piece popup.
    EXPECT_FALSE(Shown(kSurfMainTabWindow, 120));
    EXPECT_FALSE(Shown(kSurfMainTabWindow, 121));
  }
}

TEST_F(SurfaceDialog, TheMethodDecidesTheItemsOfBothTabs) {
  struct Case {
    int32_t method, pattern;
    int16_t entry;
    std::set<int16_t> mainShown, mainHidden, optShown, optHidden;
  };
  const Case cases[] = {
      {0, 0, 1, {22, 25, 26, 53, 68, 89, 118, 30, 35}, {24, 32, 50, 57, 113, 27, 28}, {2, 5, 8, 33, 80}, {71, 83, 3, 52, 13}},
      {1, 0, 2, {24, 30, 35, 50, 52, 129}, {22, 118, 32, 57, 113}, {}, {2, 13, 33, 71, 83}},
      {2, 1, 6, {31, 32, 55, 72, 113, 117}, {22, 24, 30, 35, 118, 50, 57}, {}, {2, 13, 71, 83}},
      {2, 2, 5, {32, 113}, {35, 118}, {}, {2, 71}},
      {3, 0, 3, {24, 30, 35, 118, 57, 60, 84, 151}, {22, 32, 50, 113}, {71, 77, 83}, {2, 13, 33}},
  };
  Tool(0.25, 0.25);
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + " +3336 " + std::to_string(c.pattern));
    Open(Surfacing(c.method, c.pattern));
    EXPECT_EQ(TKGetPopUpValue(kSurfMainTabWindow, 95), c.entry);
    for (int16_t i : c.mainShown) EXPECT_TRUE(Shown(kSurfMainTabWindow, i)) << "main " << i;
    for (int16_t i : c.mainHidden) EXPECT_FALSE(Shown(kSurfMainTabWindow, i)) << "main " << i;
    for (int16_t i : c.optShown) EXPECT_TRUE(Shown(kSurfOptionsTabWindow, i)) << "options " << i;
    for (int16_t i : c.optHidden) EXPECT_FALSE(Shown(kSurfOptionsTabWindow, i)) << "options " << i;
  }
  // A method the dialog does not know changes no visibility from the build and is kept.
  Open(Surfacing(7));
  EXPECT_TRUE(Shown(kSurfMainTabWindow, 22));
  EXPECT_TRUE(Shown(kSurfMainTabWindow, 24));
  EXPECT_EQ(Stored().get(F<int32_t>(425)), 7);
}

TEST_F(SurfaceDialog, MethodEntriesStoreTheMethodAndTheIntersectionPattern) {
  Tool(0.25, 0.25);
  struct Case {
    int16_t entry;
    int32_t method, pattern;
  };
  const Case cases[] = {{4, 2, 0}, {5, 2, 2}, {6, 2, 1}, {2, 1, -1}, {3, 3, -1}, {1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry));
    Open(Surfacing(c.entry == 1 ? 3 : 0, 1));
    ChooseMethod(c.entry);
    EXPECT_EQ(Stored().get(F<int32_t>(425)), c.method);
    if (c.pattern >= 0) EXPECT_EQ(Stored().get(F<int32_t>(3336)), c.pattern);
    EXPECT_EQ(Section(17).get(F<int32_t>(425)), c.method) << "the next surfacing starts on it";
  }
}

TEST_F(SurfaceDialog, SwitchingTheMethodAwayAndBackBringsBackWhatWasLastTyped) {
  Tool(0.25, 0.25);
  Open(Surfacing(0, 0));
  // Method 0: options radio 8 (+3336 = 2) and value 39 (+3364).
  Hit(kSurfOptionsTabWindow, 8);
  Type(kSurfOptionsTabWindow, 39, 0.375);
  ASSERT_EQ(Stored().get(F<int32_t>(3336)), 2);
  ASSERT_EQ(Stored().get(F<double>(3364)), 0.375);
  // Method 2 across (+3336 = 1) with its own value 113 (+3352).
  ChooseMethod(6);
  EXPECT_EQ(Stored().get(F<int32_t>(3336)), 1);
  Type(kSurfMainTabWindow, 113, 0.625);
  EXPECT_EQ(Stored().get(F<double>(3352)), 0.625);
  // Back to method 0: its section brings back what was typed for it.
  ChooseMethod(1);
  const trOpInfo r = Stored();
  EXPECT_EQ(r.get(F<int32_t>(425)), 0);
  EXPECT_EQ(r.get(F<int32_t>(3336)), 2);
  EXPECT_EQ(r.get(F<double>(3364)), 0.375);
  EXPECT_TRUE(TKGetItemValue(kSurfOptionsTabWindow, 8) != 0);
  EXPECT_NEAR(GetItemReal(kSurfOptionsTabWindow, 39), 0.375, 1e-9);
  // The method-2 values stay in their section.
  EXPECT_EQ(Section(21).get(F<double>(3352)), 0.625);
  EXPECT_EQ(Section(21).get(F<int32_t>(3336)), 1);
}

TEST_F(SurfaceDialog, TypedStepOverShowsItsScallopAndAScallopGivesItsStepOver) {
  Tool(0.25, 0.25);
  Open(Surfacing(0));
  Type(kSurfMainTabWindow, 118, 0.1);
  EXPECT_NEAR(Stored().get(F<double>(465)), 0.1, 1e-12);
  EXPECT_NEAR(Stored().get(F<double>(473)), CuspOfCorner(0.25, 0.1), 1e-12);
  EXPECT_NEAR(GetItemReal(kSurfMainTabWindow, 35), CuspOfCorner(0.25, 0.1), 1e-5);
  // A scallop typed gives the step-over in the visible step-over item.
  Hit(kSurfMainTabWindow, 26);
  Type(kSurfMainTabWindow, 35, CuspOfCorner(0.25, 0.2));
  EXPECT_NEAR(Stored().get(F<double>(465)), 0.2, 1e-9);
  EXPECT_NEAR(GetItemReal(kSurfMainTabWindow, 118), 0.2, 1e-5);
  EXPECT_EQ(Stored().get(F<int32_t>(461)), 1);
  // A step-over as wide as the tool is refused on item 35, and still stored.
  Type(kSurfMainTabWindow, 118, 0.5);
  EXPECT_EQ(ItemText(kSurfMainTabWindow, 35), Str(138, 1));
  EXPECT_NEAR(Stored().get(F<double>(465)), 0.5, 1e-12);
  EXPECT_EQ(Stored().get(F<double>(473)), 0.0);
  // The same in method 2, where item 32 shows the step-over.
  Open(Surfacing(2));
  Type(kSurfMainTabWindow, 35, 1e-7);
  EXPECT_EQ(ItemText(kSurfMainTabWindow, 32), Str(138, 2));
}

TEST_F(SurfaceDialog, WithOneLevelANewDepthLimitMakesTheStepTheWholeRange) {
  Tool(0.25, 0.25);
  struct Case {
    int16_t window, item;
  };
  for (const Case c : {Case{kSurfMainTabWindow, 40}, Case{kSurfOptionsTabWindow, 22}}) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    Open(Surfacing(0));
    Type(c.window, c.item, -2);
    EXPECT_EQ(Stored().get(F<double>(410)), -2.0);
    EXPECT_EQ(Stored().get(F<double>(3244)), 3.0);
    EXPECT_NEAR(GetItemReal(kSurfMainTabWindow, 53), 3.0, 1e-9);
    EXPECT_NEAR(GetItemReal(kSurfOptionsTabWindow, 33), 3.0, 1e-9);
  }
  // With more than one level the step stays.
  trOpInfo r = Surfacing(0);
  r.set(F<double>(3244), 1.0);
  Open(r);
  Type(kSurfMainTabWindow, 40, -2);
  EXPECT_EQ(Stored().get(F<double>(3244)), 1.0);
  // The step is stored as its absolute value and shown in the twin.
  Type(kSurfOptionsTabWindow, 33, -0.5);
  EXPECT_EQ(Stored().get(F<double>(3244)), 0.5);
  EXPECT_NEAR(GetItemReal(kSurfMainTabWindow, 53), 0.5, 1e-9);
  EXPECT_EQ(Section(18).get(F<double>(3244)), 0.0) << "the step is outside the lace section";
  EXPECT_EQ(Section(17).get(F<double>(3244)), 0.5);
}
int gPlungeOpened = 0;

TEST_F(SurfaceDialog, TheUserPlungeEntryLoadsItsDefaultsAndOpensItsWindow) {
  Tool(0.25, 0.25);
  gPlungeOpened = 0;
  SurfaceDialogHooks h;
  h.openUserPlungeWindow = [] { ++gPlungeOpened; };
  SetSurfaceDialogHooks(h);
  // The user-plunge entry's own values, as the last such entry left them in section 22.
  trOpInfo plunge = Surfacing(0);
  plunge.set(F<double>(3188), 0.375);
  ASSERT_EQ(SaveProcessDefaults(plunge, 22), 1);
  Open(Surfacing(0));
  ASSERT_EQ(Stored().get(F<double>(3188)), 0.0);
  TKSetPopUpValue(kSurfMainTabWindow, 68, 2, false);
  Hit(kSurfMainTabWindow, 68);
  EXPECT_EQ(Stored().get(F<int32_t>(492)), 1);
  EXPECT_EQ(Stored().get(F<double>(3188)), 0.375);
  EXPECT_EQ(gPlungeOpened, 1);
  // Chosen again it changes nothing but brings the window up; plunge closes nothing to open.
  Hit(kSurfMainTabWindow, 68);
  EXPECT_EQ(gPlungeOpened, 2);
  TKSetPopUpValue(kSurfMainTabWindow, 68, 1, false);
  Hit(kSurfMainTabWindow, 68);
  EXPECT_EQ(Stored().get(F<int32_t>(492)), 0);
  EXPECT_EQ(gPlungeOpened, 2);
}

TEST_F(SurfaceDialog, CoolantAndWorkgroupSwitchesEnableTheirPopUps) {
  Tool(0.25, 0.25);
  Open(Surfacing(0));
  EXPECT_FALSE(TKIsItemEnabled(kSurfMainTabWindow, 64));
  Hit(kSurfMainTabWindow, 63);
  EXPECT_TRUE(TKIsItemEnabled(kSurfMainTabWindow, 64));
  EXPECT_EQ(Stored().get(F<int32_t>(9)), 1);
  Hit(kSurfMainTabWindow, 63);
  EXPECT_EQ(Stored().get(F<int32_t>(9)), 0);
  EXPECT_FALSE(TKIsItemEnabled(kSurfMainTabWindow, 66));
  Hit(kSurfMainTabWindow, 65);
  EXPECT_TRUE(TKIsItemEnabled(kSurfMainTabWindow, 66));
  EXPECT_EQ(Stored().get(F<uint8_t>(418)), 1);
  // The flow method's lift check: 151 follows 60 off and radio 84 on, and is turned off with 60.
  Open(Surfacing(3));
  EXPECT_TRUE(TKIsItemEnabled(kSurfMainTabWindow, 151));
  Hit(kSurfMainTabWindow, 151);
  ASSERT_EQ(Stored().get(F<uint8_t>(3353)), 1);
  Hit(kSurfMainTabWindow, 60);
  EXPECT_FALSE(TKIsItemEnabled(kSurfMainTabWindow, 151));
  EXPECT_EQ(TKGetItemValue(kSurfMainTabWindow, 151), 0);
  EXPECT_EQ(Stored().get(F<uint8_t>(3353)), 0);
  EXPECT_EQ(Stored().get(F<uint8_t>(489)), 1);
}

TEST_F(SurfaceDialog, TheTabsGiveTheirHelpIndexesAndPicturesByTheirRadiosAndRecord) {
  Tool(0.25, 0.25);
  trOpInfo r = Surfacing(0);
  r.set(F<uint8_t>(570), uint8_t(1));  // radios 130 and 84 on
  r.set(F<uint8_t>(421), uint8_t(1));
  Open(r);
  SurfMainTab* main = SurfaceMainTab();
  SurfOptionsTab* opt = SurfaceOptionsTab();
  EXPECT_EQ(uint16_t(main->GetHelpIndex(146, 0)), 32989);
  EXPECT_EQ(uint16_t(main->GetHelpIndex(50, 0)), 32550);
  EXPECT_EQ(uint16_t(opt->GetHelpIndex(100, 0)), 32935);
  EXPECT_EQ(main->GetItemPictID(122, 0), 31701);
  EXPECT_EQ(main->GetItemPictID(149, 0), 31703);
  EXPECT_EQ(opt->GetItemPictID(103, 0), 31703);
}

// The advanced tolerance palette's own-tolerances switch reaches the open main tab through the
// option dialogs' tab refresh: items 123 to 125 follow +3175 at once, not at the next opening.
TEST_F(SurfaceDialog, TheAdvancedToleranceSwitchReachesItems123To125) {
  Tool(0.25, 0.25);
  ProcessOptionHooks h;
  h.workFromSolidsPref = [] { return true; };
  SetProcessOptionHooks(h);
  InstallProcessTabRefresh();
  Open(Surfacing(0));  // +3175 set
  for (int16_t i : {123, 124, 125}) ASSERT_FALSE(TKIsItemEnabled(kSurfMainTabWindow, i)) << i;
  ASSERT_TRUE(OpenAdvTol(4)) << "DLOG 171";
  EventRecord e{};
  for (const uint8_t own : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE("own tolerances " + std::to_string(own));
    DialogObjectOf(kAdvTolWindow)->ItemHit(1, e);
    ASSERT_EQ(Stored().get(F<uint8_t>(3175)), own);
    for (int16_t i : {123, 124, 125}) EXPECT_EQ(TKIsItemEnabled(kSurfMainTabWindow, i), own == 0) << i;
  }
  CloseProcessOptionDialog(kAdvTolWindow);
  SetProcessOptionHooks(ProcessOptionHooks{});
}

// A CS chosen on the axis tab (window 136, pop-up 7) rewrites the texts that name the CS on
// both tabs: texts overwritten here come back as the tabs built them.
TEST_F(SurfaceDialog, TheAxisTabsCSPopUpRewritesTheCSTextsOfBothTabs) {
  gRotary = true;
  Tool(0.25, 0.25);
  InstallProcessTabRefresh();
  Open(Surfacing(0));
  ASSERT_NE(DialogObjectOf(136), nullptr) << "the axis tab";
  struct Case {
    int16_t window, item;
  };
  const Case cases[] = {{kSurfMainTabWindow, 92}, {kSurfOptionsTabWindow, 2}, {kSurfOptionsTabWindow, 5},
                        {kSurfOptionsTabWindow, 6}, {kSurfOptionsTabWindow, 79}};
  std::vector<std::string> built;
  for (const Case& c : cases) {
    built.push_back(ItemText(c.window, c.item));
    ASSERT_FALSE(built.back().empty()) << c.window << " " << c.item;
    TKSetItemTitle(c.window, c.item, "stale");
  }
  EventRecord e{};
  DialogObjectOf(136)->ItemHit(7, e);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ItemText(cases[i].window, cases[i].item), built[i]) << cases[i].window << " " << cases[i].item;
  SetProcessOptionHooks(ProcessOptionHooks{});
}

TEST_F(SurfaceDialog, ALinkedZBottomShowsItsStoredValueAgainInsteadOfTheTypedOne) {
  Tool(0.25, 0.25);
  trOpInfo r = Surfacing(0);
  r.set(F<uint8_t>(570), uint8_t(1));  // radio 130 on, 131 off
  r.set(F<int32_t>(492), 1);           // an entry mode whose bytes are no length
  Open(r);
  const DlogItemRec* rec = TKItemRec(kSurfMainTabWindow, 146);
  ASSERT_NE(rec, nullptr);
  auto changed = reinterpret_cast<void (*)(int16_t, int16_t)>(rec->extraPtr[0]);
  ASSERT_NE(changed, nullptr);
  const double before = GetItemReal(kSurfMainTabWindow, 146);
  const trOpInfo stored = Stored();
  SetItemReal(kSurfMainTabWindow, 146, 7);
  changed(kSurfMainTabWindow, 146);
  EXPECT_NEAR(GetItemReal(kSurfMainTabWindow, 146), before, 1e-9);
  EXPECT_EQ(std::memcmp(Stored().bytes, stored.bytes, sizeof stored.bytes), 0) << "nothing typed is stored";
}

TEST_F(SurfaceDialog, TheLinkSetOnTheFeatureTabTurnsTheZLevelRadiosOfBothTabs) {
  Tool(0.25, 0.25);
  Open(Surfacing(0));
  ASSERT_NE(FeatTabOf(kMillFeatTabWindow), nullptr);
  struct Case {
    int16_t featRadio;
    bool linked;
  };
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    Hit(kMillFeatTabWindow, c.featRadio);
    EXPECT_EQ(TKGetItemValue(kSurfMainTabWindow, 130) != 0, c.linked) << c.featRadio;
    EXPECT_EQ(TKGetItemValue(kSurfMainTabWindow, 131) != 0, !c.linked) << c.featRadio;
    EXPECT_EQ(TKGetItemValue(kSurfOptionsTabWindow, 84) != 0, c.linked) << c.featRadio;
    EXPECT_EQ(TKGetItemValue(kSurfOptionsTabWindow, 85) != 0, !c.linked) << c.featRadio;
    EXPECT_EQ(Stored().get(F<uint8_t>(570)) != 0, c.linked) << c.featRadio;
  }
}

// ---- The main tab as drawn -----------------------------------------------------------------------

class SurfaceDialogPicture : public SurfaceDialog {
 protected:
  static inline int16_t images_ = -1;
  void SetUp() override {
    SurfaceDialog::SetUp();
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
    SurfaceDialog::TearDown();
    gPicCache.Clear();
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
  }
};

TEST_F(SurfaceDialogPicture, TheMainTabOfLaceAndOfIntersectionMatchItsGoldens) {
  struct Case {
    int32_t method;
    const char* golden;
  };
  for (const Case c : {Case{0, "surface_main_tab_lace.png"}, Case{2, "surface_main_tab_intersection.png"}}) {
    SCOPED_TRACE(c.golden);
    Tool(0.25, 0.25);
    Open(Surfacing(c.method));
    WindowPtr w = GetWindowOfNumber(kSurfMainTabWindow);
    ShowWindow(w);
    DrawDialog(w);
    SurfaceMainTab()->Refresh();
    const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 760, 720);
    EXPECT_EQ(kvimage::CompareWithGolden(shot, c.golden, {}), "");
  }
}

}  // namespace
