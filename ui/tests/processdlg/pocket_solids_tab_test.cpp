// The pocket solids page made headless from the program's dialog 126 over a pocket process with
// mill tools of the part's tool store: the depth step and cusp height turned into each other,
// the failures that keep the stored step, a process without a tool, the side mode shown, the
// flag bits and the other commits.
#include "ui/processdlg/pocket_solids_tab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"
#include "ui/processdlg/pocket_dialog.h"

namespace {

using namespace QVTools;

template <class T>
OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}

class PocketSolidsTab : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    tooltest::SetPart(true, true);  // an inch part: the tools are in the part's units
    ASSERT_EQ(CreateMarskTool(1, ToolType(0), "", nullptr), 0);  // radius 5, corner radius 5
    GetMillTool(1)->SetRad(5);
    GetMillTool(1)->SetCornerRad(5);
    ASSERT_EQ(CreateMarskTool(2, ToolType(0), "", nullptr), 0);  // radius 5, no corner radius
    GetMillTool(2)->SetRad(5);
    GetMillTool(2)->SetCornerRad(0);
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    SetCurrentGroupId(0);
    InitProcessList();
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kPocketSolidsPage)) delete d;
    ClearWindowTable();
    SetCurrentProcess(0);
    DisposeProcessList();
    SetCurrentGroupId(0);
    qvi_SetSilent(silent_);
    CloseResFile(program_);
    CloseResFile(language_);
    const int16_t doc = refnums.docRefNum, defaults = refnums.defaultRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.defaultRefNum = defaults;
    tooltest::EndToolEnv();
    QDShutdown();
  }
  // A pocket process on a tool (0: none) with a top at 0, a bottom at -6 and a step of 3.
  void Open(int16_t tool, int32_t sideMode = 1) {
    if (CDlog* d = DialogObjectOf(kPocketSolidsPage)) delete d;
    trOpInfo r{};
    r.setKind(2);
    r.set(F<double>(410), 0.0);
    r.set(F<double>(402), -6.0);
    r.set(F<double>(3185), 3.0);
    r.set(F<int16_t>(3201), int16_t(2));
    r.set(F<int32_t>(458), sideMode);
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, tool);
    SetProcessOpInfo(1, r);
    SetCurrentProcess(1);
    ASSERT_TRUE(OpenPockSolidTab(kPocketSolidsPage)) << "DLOG 126";
    tab_ = DialogObjectOf(kPocketSolidsPage);
  }
  static trOpInfo Now() {
    trOpInfo r{};
    GetProcessOpInfo(&r, 1);
    return r;
  }
  void Type(int16_t item, const char* text) {
    TKSetItemText(kPocketSolidsPage, item, text);
    tab_->StoreItem(item);
  }
  void Hit(int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    tab_->ItemHit(item, e);
    tab_->StoreItem(item);
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemTextN(kPocketSolidsPage, item, t, int32_t(sizeof t));
    return t;
  }
  static std::string ListText(int16_t index) {
    char t[256] = {};
    getlocalresstr(t, 138, index);
    return t;
  }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  CDlog* tab_ = nullptr;
};

TEST_F(PocketSolidsTab, TheDepthStepAndTheCuspHeightTurnIntoEachOther) {
  const double cusp = 5 - std::sqrt(24.0);
  Open(1);
  Type(28, "2");
  EXPECT_NEAR(Now().get(F<double>(3436)), cusp, 1e-12);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 2.0);
  EXPECT_EQ(Now().get(F<int16_t>(3201)), 3);
  // That height gives the step of 2 back.
  Open(1);
  char text[32];
  std::snprintf(text, sizeof text, "%.12f", cusp);
  Type(60, text);
  EXPECT_NEAR(Now().get(F<double>(3185)), 2.0, 1e-9);
  EXPECT_NEAR(GetItemReal(kPocketSolidsPage, 28), 2.0, 1e-3);
  // No corner radius: a step of 1 is a height of the square root of a half.
  Open(2);
  Type(28, "1");
  EXPECT_NEAR(Now().get(F<double>(3436)), std::sqrt(0.5), 1e-12);
}

TEST_F(PocketSolidsTab, AFailedConversionShowsWhyAndKeepsTheStoredStep) {
  ASSERT_FALSE(ListText(1).empty());
  ASSERT_FALSE(ListText(2).empty());
  // A step wider than the tool: item 60 tells so, the height stays as it was.
  Open(1);
  Type(28, "11");
  EXPECT_EQ(Text(60), ListText(1));
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3436)), 0.0);
  // A height whose step is wider than the tool (-1) and a height of 0 (-4): the step is kept.
  struct Case {
    const char* height;
    int16_t text;
  };
  for (const Case& c : {Case{"20", 1}, Case{"0", 2}}) {
    Open(1);
    Type(60, c.height);
    EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 3.0) << c.height;
    EXPECT_EQ(Now().get(F<int16_t>(3201)), 2) << c.height;
    EXPECT_EQ(Text(28), ListText(c.text)) << c.height;
  }
}

TEST_F(PocketSolidsTab, WithoutAToolNoConversionRuns) {
  Open(0);
  Type(60, "0.5");
  const trOpInfo r = Now();
  EXPECT_DOUBLE_EQ(r.get(F<double>(3185)), 3.0);
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketSolidsPage, 28), 3.0);
  Type(28, "2");
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 2.0);
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketSolidsPage, 60), 0.5) << "the typed height is left as it is";
}

TEST_F(PocketSolidsTab, SideModeThreeShowsTheSecondSideAndTheSideRadiosStoreTheirMode) {
  struct Case {
    int32_t mode;
    bool radio72;
  };
  for (const Case& c : {Case{3, true}, Case{1, true}, Case{2, false}}) {
    Open(1, c.mode);
    EXPECT_EQ(TKGetItemValue(kPocketSolidsPage, 72) != 0, c.radio72) << c.mode;
    EXPECT_EQ(TKGetItemValue(kPocketSolidsPage, 71) != 0, !c.radio72) << c.mode;
  }
  Open(1, 1);
  Hit(71);
  EXPECT_EQ(Now().get(F<int32_t>(458)), 2);
  // With the first side the second side's options are disabled.
  for (int16_t item : {48, 64, 65, 56}) EXPECT_FALSE(TKIsItemEnabled(kPocketSolidsPage, item)) << item;
  Hit(72);
  EXPECT_EQ(Now().get(F<int32_t>(458)), 1);
}

TEST_F(PocketSolidsTab, ChecksAndRadiosCommitTheirFields) {
  struct Case {
    int16_t item;
    int32_t offset;
    int width;
    int32_t expected;
  };
  const Case cases[] = {
      {56, 3521, 1, 0x01}, {59, 3521, 1, 0x08}, {64, 3521, 1, 0x10}, {65, 3521, 1, 0x20},
      {14, 3523, 1, 1},    {36, 3203, 1, 1},    {37, 3204, 1, 1},    {63, 3432, 4, 1},
      {68, 3525, 4, 1},
  };
  for (const Case& c : cases) {
    Open(1);
    Hit(c.item);
    const trOpInfo r = Now();
    EXPECT_EQ(c.width == 4 ? r.get(F<int32_t>(c.offset)) : r.get(F<uint8_t>(c.offset)), c.expected) << c.item;
  }
  // A second hit clears the bit again and leaves the others.
  Open(1);
  Hit(64);
  Hit(59);
  Hit(64);
  EXPECT_EQ(Now().get(F<uint8_t>(3521)), 0x08);
  // Values.
  Open(1);
  Type(52, "1.25");
  Type(48, "0.5");
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3460)), 1.25);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3496)), 0.5);
  EXPECT_EQ(tab_->GetHelpIndex(60, 0), 32460);
  EXPECT_EQ(tab_->GetHelpIndex(106, 0), -32406);
}

}  // namespace
