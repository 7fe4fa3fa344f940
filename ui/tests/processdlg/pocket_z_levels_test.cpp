// The two pocket pages made headless from the program's dialogs 125 and 126 over one pocket
// process, the solids page first as the tab set makes them: the Z-level group's link radios on
// either page and the other page following, the group's heights with the depth-step rule, the
// picked bottom that a linked process keeps, the cuts the main page counts again after a solids
// commit, the pictures of the link state, the wall switches of both pages, and the solids page's
// shadow-body settings and tolerance switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/processes/through_data.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/profiles/shadow_body.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/process_options.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/pocket_solids_tab.h"

namespace {

template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
constexpr auto kLinked = F<uint8_t>(508);
constexpr auto kBase = F<double>(492);
constexpr auto kLinkedBottom = F<double>(509);
constexpr auto kTopZ = F<double>(410);
constexpr auto kBottomZ = F<double>(402);
constexpr auto kDepthStep = F<double>(3185);
constexpr auto kNumCuts = F<int16_t>(3201);

std::vector<std::pair<int16_t, bool>> gOpened;

class PocketZLevels : public ::testing::Test {
 protected:
  void SetUp() override {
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
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    SetCurrentGroupId(0);
    InitProcessList();
    gOpened.clear();
    PocketDialogHooks h;
    h.openPageWindow = [](int16_t window, bool changed) { gOpened.emplace_back(window, changed); };
    SetPocketDialogHooks(h);
    through_ = GetThroughData();
  }
  void TearDown() override {
    for (int16_t w : {kPocketMainPage, kPocketSolidsPage, kAdvTolWindow})
      if (CDlog* d = DialogObjectOf(w)) delete d;
    GetThroughData() = through_;
    SetPocketDialogHooks({});
    ClearWindowTable();
    SetCurrentProcess(0);
    DisposeProcessList();
    SetCurrentGroupId(0);
    qvi_SetSilent(silent_);
    QDShutdown();
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
  }
  // An offset pocket from 0 down to -6 in one cut, unlinked, with a base of -1.
  static trOpInfo Record() {
    trOpInfo r{};
    r.setKind(2);
    r.set(F<int32_t>(3213), int32_t(1));
    r.set(kTopZ, 0.0);
    r.set(kBottomZ, -6.0);
    r.set(kDepthStep, 6.0);
    r.set(F<double>(3177), 6.0);
    r.set(kNumCuts, int16_t(1));
    r.set(kBase, -1.0);
    r.set(F<uint8_t>(3563), uint8_t(1));
    return r;
  }
  void Open(const trOpInfo& r) {
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, r);
    SetCurrentProcess(1);
    ASSERT_TRUE(OpenPockSolidTab(kPocketSolidsPage)) << "DLOG 126";
    ASSERT_TRUE(OpenPockMainTab(kPocketMainPage)) << "DLOG 125";
    main_ = dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage));
    solids_ = dynamic_cast<PockSolidTab*>(DialogObjectOf(kPocketSolidsPage));
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(solids_, nullptr);
  }
  static trOpInfo Now() {
    trOpInfo r{};
    GetProcessOpInfo(&r, 1);
    return r;
  }
  // A hit as the dialog dispatch makes it: the hit, then the commit of the same item.
  static void Hit(CDlog* page, int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    page->ItemHit(item, e);
    page->StoreItem(item);
  }
  static void Type(CDlog* page, int16_t item, const char* text) {
    TKSetItemText(page->GetWindowNumber(), item, text);
    page->StoreItem(item);
  }
  // The value a pick from the geometry puts into an item, and the item's own procedure after it.
  static void Pick(int16_t window, int16_t item, double value) {
    SetItemReal(window, item, value);
    const DlogItemRec* rec = TKItemRec(window, item);
    ASSERT_NE(rec, nullptr);
    auto proc = reinterpret_cast<TKItemProc>(rec->extraPtr[0]);
    ASSERT_NE(proc, nullptr) << "item " << item << " commits on a pick";
    proc(window, item);
  }
  static bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }
  static int16_t Picture(int16_t window, int16_t item) { return TKItemRec(window, item)->data.bgPict.pictId; }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  ThroughData through_{};
  PockMainTab* main_ = nullptr;
  PockSolidTab* solids_ = nullptr;
};

TEST_F(PocketZLevels, TheLinkRadioOfEitherPageLinksTheProcessAndTheOtherPageFollows) {
  Open(Record());
  EXPECT_TRUE(On(kPocketMainPage, 157));
  EXPECT_TRUE(On(kPocketSolidsPage, 89));
  Hit(main_, 156);
  trOpInfo now = Now();
  EXPECT_EQ(now.get(kLinked), 1);
  // Linking starts the shared bottom from the process's own: bottom minus base.
  EXPECT_DOUBLE_EQ(now.get(kLinkedBottom), -5.0);
  EXPECT_TRUE(On(kPocketSolidsPage, 88));
  EXPECT_FALSE(On(kPocketSolidsPage, 89));
  Hit(solids_, 89);
  now = Now();
  EXPECT_EQ(now.get(kLinked), 0);
  EXPECT_FALSE(On(kPocketMainPage, 156));
  EXPECT_TRUE(On(kPocketMainPage, 157));
}

TEST_F(PocketZLevels, TheGroupsTopKeepsTheDepthStepRule) {
  struct Case {
    int16_t cuts;
    double step;
    const char* top;
    double stepAfter;
    int16_t cutsAfter;
  };
  const Case cases[] = {
      {1, 6.0, "2", 8.0, 1},  // one cut: the step is the whole depth again
      {3, 2.0, "3", 2.0, 5},  // several: the cuts are counted for the new depth
  };
  for (const Case& c : cases) {
    trOpInfo r = Record();
    r.set(kNumCuts, c.cuts);
    r.set(kDepthStep, c.step);
    Open(r);
    Type(main_, 165, c.top);
    const trOpInfo now = Now();
    EXPECT_DOUBLE_EQ(now.get(kTopZ), std::stod(c.top)) << c.cuts;
    EXPECT_DOUBLE_EQ(now.get(kDepthStep), c.stepAfter) << c.cuts;
    EXPECT_EQ(now.get(kNumCuts), c.cutsAfter) << c.cuts;
    EXPECT_DOUBLE_EQ(GetItemReal(kPocketMainPage, 12), c.stepAfter) << c.cuts;
    EXPECT_DOUBLE_EQ(GetItemReal(kPocketSolidsPage, 28), c.stepAfter) << c.cuts;
    delete main_;
    delete solids_;
  }
}

TEST_F(PocketZLevels, APickedBottomOfALinkedProcessKeepsTheBase) {
  for (int16_t window : {kPocketMainPage, kPocketSolidsPage}) {
    const int16_t bottom = window == kPocketMainPage ? 174 : 106;
    trOpInfo r = Record();
    r.set(kLinked, uint8_t(1));
    r.set(kLinkedBottom, -5.0);
    Open(r);
    Pick(window, bottom, -9.0);
    EXPECT_DOUBLE_EQ(GetItemReal(window, bottom), -1.0) << window;
    EXPECT_DOUBLE_EQ(Now().get(kBottomZ), -6.0) << window;
    EXPECT_DOUBLE_EQ(Now().get(kBase), -1.0) << window;
    delete main_;
    delete solids_;
    // Unlinked, the pick is the process's bottom.
    Open(Record());
    Pick(window, bottom, -9.0);
    EXPECT_DOUBLE_EQ(Now().get(kBottomZ), -9.0) << window;
    delete main_;
    delete solids_;
  }
}

TEST_F(PocketZLevels, ASolidsCommitHasTheMainPageCountTheCutsAgain) {
  trOpInfo r = Record();
  r.set(kDepthStep, 2.0);
  r.set(kNumCuts, int16_t(7));  // not what the step gives
  Open(r);
  Type(solids_, 52, "0.5");
  const trOpInfo now = Now();
  EXPECT_DOUBLE_EQ(now.get(F<double>(3460)), 0.5);
  EXPECT_EQ(now.get(kNumCuts), 3);
  EXPECT_DOUBLE_EQ(now.get(F<double>(3177)), 2.0);
  EXPECT_FALSE(main_->RecomputeFlag());
}

TEST_F(PocketZLevels, ThePicturesShowTheLinkState) {
  Open(Record());
  EXPECT_EQ(Picture(kPocketMainPage, 182), 3800);
  EXPECT_EQ(Picture(kPocketSolidsPage, 113), 3800);
  EXPECT_FALSE(TKIsItemVisible(kPocketMainPage, 183));
  Hit(main_, 156);
  EXPECT_EQ(Picture(kPocketMainPage, 182), 3820);
  EXPECT_EQ(Picture(kPocketSolidsPage, 113), 3820);
}

TEST_F(PocketZLevels, TheWallSwitchesOfBothPagesFlipTogetherAndOpenTheWallsWindow) {
  Open(Record());
  Hit(main_, 177);
  EXPECT_TRUE(On(kPocketMainPage, 177));
  EXPECT_TRUE(On(kPocketSolidsPage, 109));
  ASSERT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(gOpened[0].first, 89);
  Hit(solids_, 109);
  EXPECT_FALSE(On(kPocketMainPage, 177));
  EXPECT_FALSE(On(kPocketSolidsPage, 109));
  EXPECT_EQ(gOpened.size(), 1u);
}

TEST_F(PocketZLevels, TheShadowBodyItemsEditThePartsThroughSettings) {
  ThroughData& t = GetThroughData();
  t.optionA = 1;
  t.optionB = 0;
  t.length1 = 0.05;
  Open(Record());
  EXPECT_TRUE(On(kPocketSolidsPage, 75));
  EXPECT_FALSE(On(kPocketSolidsPage, 76));
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketSolidsPage, 78), 0.05);
  const trOpInfo before = Now();
  Hit(solids_, 76);
  Hit(solids_, 75);
  Type(solids_, 78, "0.3");
  EXPECT_EQ(GetThroughData().optionB, 1);
  EXPECT_EQ(GetThroughData().optionA, 0);
  EXPECT_DOUBLE_EQ(GetThroughData().length1, 0.3);
  // The process record does not hold them.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Now().bytes), sizeof Now().bytes),
            std::string(reinterpret_cast<const char*>(before.bytes), sizeof before.bytes));
}

namespace {
// What the shadow body's build and drawing switch tell the program.
struct ShadowLog {
  int redraws = 0;                // the build's redraw of the display toolbar's item 1
  std::vector<bool> callbacks;    // the draw callbacks installed (true) or removed
};
ShadowLog gShadow;
}  // namespace

// Button 82 builds the shadow body from the page's filter items; the first build after the
// drawing was off (byte 3 of the settings 0) turns switch 83 on, a later one leaves it as it is.
TEST_F(PocketZLevels, TheBuildButtonBuildsTheShadowBodyAndTurnsItsDrawingOnWhenItWasOff) {
  gShadow = ShadowLog{};
  const ShadowBodyHooks savedHooks = GetShadowBodyHooks();
  ShadowBodyHooks h;
  h.redrawItem = [](int16_t window, int16_t item) {
    if (window == 121 && item == 1) ++gShadow.redraws;
  };
  h.setCallbacks = [](bool install) { gShadow.callbacks.push_back(install); };
  SetShadowBodyHooks(h);
  ThroughData& t = GetThroughData();
  SetThroughOptionD(t, 0);
  Open(Record());
  ASSERT_FALSE(On(kPocketSolidsPage, 83));
  const trOpInfo before = Now();
  struct Step {
    int16_t item;
    bool on83;
    uint8_t byte3;
    int builds;
  };
  const Step steps[] = {
      {82, true, 1, 1},   // built, the drawing turned on
      {82, true, 1, 2},   // built again, nothing else changes
      {83, false, 0, 2},  // the switch turns the drawing off and stores it
      {82, true, 1, 3},   // the next build turns it on again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "item " << step.item << ", build " << step.builds);
    Hit(solids_, step.item);
    EXPECT_EQ(On(kPocketSolidsPage, 83), step.on83);
    EXPECT_EQ(GetThroughOptionD(GetThroughData()), step.byte3);
    EXPECT_EQ(gShadow.redraws, step.builds);
  }
  // Each build installs the draw callbacks; switch 83 took them away in between.
  EXPECT_EQ(gShadow.callbacks, (std::vector<bool>{true, true, false, true}));
  // None of it is the process record's.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Now().bytes), sizeof Now().bytes),
            std::string(reinterpret_cast<const char*>(before.bytes), sizeof before.bytes));
  ClearShadowBody();
  SetShadowBodyHooks(savedHooks);
}

TEST_F(PocketZLevels, TheToleranceSwitchOpensAndClosesTheAdvancedToleranceDialog) {
  Open(Record());
  Hit(solids_, 69);
  EXPECT_TRUE(On(kPocketSolidsPage, 69));
  ASSERT_NE(DialogObjectOf(kAdvTolWindow), nullptr);
  // A side-mode change makes the open dialog again; the switch stays on.
  Hit(solids_, 71);
  EXPECT_TRUE(On(kPocketSolidsPage, 69));
  ASSERT_NE(DialogObjectOf(kAdvTolWindow), nullptr);
  Hit(solids_, 69);
  EXPECT_FALSE(On(kPocketSolidsPage, 69));
  EXPECT_EQ(DialogObjectOf(kAdvTolWindow), nullptr);
}

}  // namespace
