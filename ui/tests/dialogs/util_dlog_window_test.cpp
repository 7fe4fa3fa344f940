// The utility operation dialog made headless from the program's files: the items each utility
// type shows, and what its clicks, edits and picks store in the record.
#include "ui/dialogs/util_dlog_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "geometry/georef.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"
#include "ui/tests/dialogs/util_memory_access.h"

namespace {

constexpr int16_t W = kUtilDlogWindow;

// The parameter numbers of the value names (their row titles are texts 12 + number of list 170).
const std::map<std::string, int> kParam = {
    {"SpindleSpeed", 0}, {"ZClearance", 1},  {"XPosition", 2},   {"ZInitialFacePos", 3}, {"ZGrip", 4},
    {"FeedDistance", 5}, {"Time", 6},        {"ZRetract", 7},    {"XDrop", 8},           {"ZDrop", 9},
    {"ZPosition", 10},   {"FeedRate", 11},   {"Orientation", 12}, {"PartShiftDistance", 13},
    {"TorqueVal", 14},   {"PullBack", 15},   {"PosTSX", 16},     {"PosTSZ", 17},         {"XClearance", 18},
    {"SteadyRestNum", 19}};

std::string Text(int16_t list, int16_t index) {
  char t[256] = {};
  getlocalresstr(t, list, index);
  return t;
}

std::string ItemText(int16_t item) {
  char t[256] = {};
  TKGetItemTextN(W, item, t, sizeof t);
  return t;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> v;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) v.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return v;
}

class UtilDlogWindow : public testing::Test {
 protected:
  void SetUp() override {
    InitDialogs(nullptr);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(program_);
    UtilDlogHooks h;
    h.inchPart = [] { return gInch; };
    h.fillWorkPieces = [](int16_t w, int16_t item, int32_t current) {
      for (const char* e : {"1:Main", "2:Sub"}) TKAppendPopUpItem(w, item, e);
      TKSetPopUpValue(w, item, int16_t(current == 2 ? 2 : 1), false);
    };
    h.numberOfEntry = [](const char* label) { return int32_t(label[0] - '0'); };
    h.workPieceChosen = [](int32_t wp) { gChosenWP = wp; };
    SetUtilDlogHooks(h);
    gInch = true;
    gChosenWP = 0;
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(W)) delete d;
    if (GetWindowOfNumber(W)) TKCloseDialog(W);
    SetUtilDlogHooks(UtilDlogHooks{});
    refnums = saved_;
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
  }
  UtilDlog* Open(int32_t action, int32_t device) {
    auto access = std::make_unique<MemoryAccess>(action, device);
    record_ = access.get();
    return OpenUtilDlog(std::move(access), 5);
  }
  bool Visible(int16_t i) { return TKIsItemVisible(W, i); }
  bool Enabled(int16_t i) { return TKIsItemEnabled(W, i); }
  // The titles of the shown parameter rows, top to bottom (a disabled value field is hidden by
  // the toolkit: its label stays).
  std::vector<std::string> RowTitles() {
    std::vector<std::string> v;
    for (int16_t r = 0; r < kUtilParamRows; ++r)
      if (Visible(int16_t(kUtilFirstRowItem + 3 * r + 2))) v.push_back(ItemText(int16_t(kUtilFirstRowItem + 3 * r + 2)));
    return v;
  }
  std::vector<std::string> Titles(const std::string& names) {
    std::vector<std::string> v;
    for (const std::string& n : Split(names)) v.push_back(Text(kUtilTextList, int16_t(12 + kParam.at(n))));
    return v;
  }
  void Hit(int16_t item) {
    EventRecord e{};
    DialogObjectOf(W)->ItemHit(item, e);
  }
  static inline bool gInch = true;
  static inline int32_t gChosenWP = 0;
  MemoryAccess* record_ = nullptr;
  int16_t program_ = 0, language_ = 0;
  RefNums saved_{};
};

// Every row of the layout table: the parameter rows in order (seven at most), the switch
// pop-ups, the state boxes by title and the "Forward" pair.
TEST_F(UtilDlogWindow, EveryUtilityTypeShowsItsRowsSwitchesStatesAndForward) {
  const std::string kUWP = "4";
  const struct {
    int32_t action, device;
    const char* rows;
    const char* switches;  // the shown pop-up items
    std::vector<int16_t> stateItems;
    bool forward;
  } cases[] = {
      {0, 2, "SpindleSpeed ZClearance XPosition FeedRate ZInitialFacePos Time", "4", {46}, true},
      {0, 3, "ZClearance XPosition FeedRate ZInitialFacePos ZGrip Time", "4", {}, false},
      {0, 0, "Time", "4", {}, false},
      {0, 1, "Time", "4", {}, false},
      {0, 4, "Time", "4", {}, false},
      {0, 5, "SpindleSpeed FeedRate ZInitialFacePos FeedDistance Time", "4", {46}, true},
      {0, 6, "SpindleSpeed ZClearance FeedRate ZInitialFacePos ZGrip Time", "4 6", {46}, true},
      {1, 1, "Time", "4", {62}, false},
      {1, 3, "ZClearance XPosition ZGrip ZRetract XDrop ZDrop Time", "4", {}, false},
      {1, 2, "XClearance ZClearance XPosition ZPosition FeedRate Time", "4", {}, false},
      {1, 5, "XClearance ZClearance XPosition ZPosition FeedRate Time", "4", {}, false},
      {1, 6, "XClearance ZClearance XPosition ZPosition FeedRate Time", "4", {}, false},
      {1, 0, "Time", "4", {}, false},
      {1, 4, "Time", "4", {}, false},
      // Seven parameters and "Time": the seven rows hold the first seven.
      {3, 0, "SpindleSpeed ZClearance FeedRate ZGrip Orientation TorqueVal PullBack", "4 6", {62, 63, 64, 46, 60, 61}, true},
      {4, 0, "SpindleSpeed FeedRate Time", "4 6", {44, 45, 46, 60, 61, 59}, true},
      {5, 0, "SpindleSpeed ZClearance ZPosition FeedRate Time", "4", {46}, true},
      {6, 0, "SpindleSpeed ZClearance FeedRate Time", "4", {46}, true},
      {7, 2, "SpindleSpeed ZClearance XPosition FeedRate ZInitialFacePos PartShiftDistance Time", "4", {46}, true},
      {7, 3, "ZClearance XPosition FeedRate ZInitialFacePos ZGrip PartShiftDistance Time", "4", {}, false},
      {7, 0, "PartShiftDistance Time", "4", {}, false},
      {7, 1, "PartShiftDistance Time", "4", {}, false},
      {7, 4, "PartShiftDistance Time", "4", {}, false},
      {7, 5, "SpindleSpeed FeedRate ZInitialFacePos PartShiftDistance Time", "4", {46}, true},
      {7, 6, "SpindleSpeed FeedRate PartShiftDistance Time", "4 6", {46}, true},
      {8, 0, "ZClearance XPosition ZPosition FeedRate Time", "4", {}, false},
      {9, 0, "ZClearance XPosition ZPosition FeedRate Time", "4", {62}, false},
      {10, 0, "Time", "", {}, false},
      {13, 0, "Time", "", {}, false},
      {11, 0, "Time", "4", {}, false},
      {12, 0, "SpindleSpeed XPosition ZPosition Time", "4", {62, 46}, true},
      {14, 0, "Time", "88", {}, false},
      {15, 0, "SpindleSpeed XClearance XPosition FeedRate SteadyRestNum Time", "4", {46}, true},
      {16, 0, "SpindleSpeed XClearance FeedRate SteadyRestNum Time", "4", {46}, true},
      {17, 0, "SpindleSpeed XPosition ZPosition SteadyRestNum Time", "4", {62, 46}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << "/" << c.device);
    ASSERT_NE(Open(c.action, c.device), nullptr);
    EXPECT_EQ(RowTitles(), Titles(c.rows));
    std::vector<int16_t> pops;
    for (int16_t i : {kUtilSwitch1Item, kUtilSwitch2Item, kUtilMachModeItem})
      if (Visible(i)) pops.push_back(i);
    std::vector<int16_t> want;
    for (const std::string& s : Split(c.switches)) want.push_back(int16_t(std::stoi(s)));
    EXPECT_EQ(pops, want);
    std::vector<int16_t> boxes;
    for (int16_t i : {44, 45, 46, 59, 60, 61, 62, 63, 64})
      if (Visible(i)) boxes.push_back(i);
    std::vector<int16_t> sorted = c.stateItems;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(boxes, sorted);
    EXPECT_EQ(Visible(kUtilForwardItem), c.forward);
    EXPECT_EQ(Visible(kUtilReverseItem), c.forward);
    EXPECT_EQ(Visible(kUtilToolGroupItem), c.action == 11);
  }
}

TEST_F(UtilDlogWindow, StateTitlesDeviceChoicesAndUnits) {
  ASSERT_NE(Open(3, 0), nullptr);
  // The states without a box of their own in list order.
  EXPECT_EQ(ItemText(62), Text(kUtilTextList, 40 + 0));  // CSynched
  EXPECT_EQ(ItemText(63), Text(kUtilTextList, 40 + 1));  // SubInUnload
  EXPECT_EQ(ItemText(64), Text(kUtilTextList, 40 + 3));  // TorqueSensing
  // Spindle speed in RPM; Orientation in degrees.
  EXPECT_EQ(ItemText(kUtilFirstUnitItem), Text(kUtilTextList, 37));
  EXPECT_EQ(ItemText(kUtilFirstUnitItem + 4), Text(kUtilTextList, 39));
  EXPECT_EQ(ItemText(kUtilFirstUnitItem + 1), "");
  // Unloading offers codes 0, 1, 7, 8, 6, 9, 10; device 4 (Robot) is code 6, the fifth button.
  ASSERT_NE(Open(1, 4), nullptr);
  for (int16_t i = 0; i < 7; ++i) EXPECT_TRUE(Visible(int16_t(kUtilFirstDeviceItem + i)));
  EXPECT_EQ(TKGetItemValue(W, kUtilFirstDeviceItem + 4), 1);
  EXPECT_EQ(TKGetItemValue(W, kUtilFirstDeviceItem), 0);
  // No devices for Tailstock In: the buttons and their title are hidden.
  ASSERT_NE(Open(5, 0), nullptr);
  for (int16_t i = kUtilFirstDeviceItem; i <= kUtilDeviceTitle; ++i) EXPECT_FALSE(Visible(i));
  // A metric part's feed rate.
  gInch = false;
  ASSERT_NE(Open(5, 0), nullptr);
  EXPECT_EQ(ItemText(kUtilFirstUnitItem + 3), Text(kUtilTextList, 36));
}

TEST_F(UtilDlogWindow, MovePartIsReplacedAndTheTypeStored) {
  ASSERT_NE(Open(2, 1), nullptr);
  EXPECT_EQ(record_->Action(), 0);
  EXPECT_EQ(record_->Device(), 0);
  ASSERT_FALSE(record_->types.empty());
  EXPECT_EQ(record_->types.back(), std::make_pair(0, 0));
  EXPECT_EQ(TKGetPopUpValue(W, kUtilActionItem), 1);
  // The action pop-up lists every registered action but Move Part, in the menu's order.
  MenuHandle m = TKGetPopUpMenu(W, kUtilActionItem);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(CountMItems(m), 17);
  char t[256] = {};
  getmenuitemtext(m, 3, t);
  EXPECT_EQ(std::string(t), Text(kUtilTextList, 46 + 7));  // Part Shift
}

TEST_F(UtilDlogWindow, ChoosingAnActionStoresItsFirstDeviceAndClearsTheTool) {
  ASSERT_NE(Open(0, 2), nullptr);
  // Entry 6 of the pop-up is Part Catcher In (0, 1, 7, 3, 4, 8, ...).
  PostMenuChoice(107, 6);
  Hit(kUtilActionItem);
  EXPECT_EQ(record_->Action(), 8);
  EXPECT_EQ(record_->Device(), 0);
  EXPECT_EQ(record_->toolCleared, 1);
  EXPECT_GE(record_->refreshed, 1);
  EXPECT_EQ(RowTitles(), Titles("ZClearance XPosition ZPosition FeedRate Time"));
  // Move Toolgroup moves the tool: it keeps it.
  PostMenuChoice(107, 14);
  Hit(kUtilActionItem);
  EXPECT_EQ(record_->Action(), 11);
  EXPECT_EQ(record_->toolCleared, 1);
}

TEST_F(UtilDlogWindow, StatesEnableTheirRowsAndForward) {
  ASSERT_NE(Open(0, 2), nullptr);
  // "SpindleOn" off: the speed row and "Forward" are disabled.
  EXPECT_FALSE(Enabled(kUtilFirstRowItem));
  EXPECT_FALSE(Enabled(kUtilForwardItem));
  EXPECT_TRUE(Enabled(kUtilFirstRowItem + 3));
  Hit(46);
  EXPECT_EQ(record_->ints["SpindleOn"], 1);
  EXPECT_EQ(TKGetItemValue(W, 46), 1);
  EXPECT_TRUE(Enabled(kUtilFirstRowItem));
  EXPECT_TRUE(Enabled(kUtilForwardItem));
  Hit(kUtilForwardItem);
  EXPECT_EQ(record_->ints["Forward"], 1);
  Hit(kUtilReverseItem);
  EXPECT_EQ(record_->ints["Forward"], 0);
  // "WithPart" enables the collet and the main spindle's load.
  ASSERT_NE(Open(4, 0), nullptr);
  EXPECT_FALSE(Enabled(45));
  EXPECT_FALSE(Enabled(59));
  Hit(44);
  EXPECT_TRUE(Enabled(45));
  EXPECT_TRUE(Enabled(59));
  // "CSynched" enables "Orientation" (row 5 of Subspindle On).
  ASSERT_NE(Open(3, 0), nullptr);
  EXPECT_FALSE(Enabled(kUtilFirstRowItem + 3 * 4));
  Hit(62);
  EXPECT_EQ(record_->ints["CSynched"], 1);
  EXPECT_TRUE(Enabled(kUtilFirstRowItem + 3 * 4));
}

TEST_F(UtilDlogWindow, EditsAndPicksFillTheirRows) {
  ASSERT_NE(Open(0, 3), nullptr);  // ZClearance XPosition FeedRate ZInitialFacePos ZGrip Time
  TKSetItemText(W, kUtilFirstRowItem + 3 * 2, "12.5");
  Hit(kUtilFirstRowItem + 3 * 2);
  EXPECT_DOUBLE_EQ(record_->reals["FeedRate"], 12.5);
  // A picked point: "XPosition" takes the second coordinate, "ZClearance" the first.
  ItemPick pick;
  pick.pointGiven = true;
  pick.x = 4.25, pick.y = 1.5;
  EXPECT_TRUE(DeliverItemPick(W, kUtilFirstRowItem + 3, pick));
  EXPECT_DOUBLE_EQ(record_->reals["XPosition"], 1.5);
  EXPECT_EQ(ItemText(kUtilFirstRowItem + 3), "1.50000");
  EXPECT_TRUE(DeliverItemPick(W, kUtilFirstRowItem, pick));
  EXPECT_DOUBLE_EQ(record_->reals["ZClearance"], 4.25);
  // The feed rate takes no pick.
  UtilDlog* d = CurrentUtilDlog();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->PickPointInto(kUtilFirstRowItem + 3 * 2, 9, 9));
  EXPECT_DOUBLE_EQ(record_->reals["FeedRate"], 12.5);
  // A line into "Orientation" (row 5 of Subspindle On): its direction angle, 3 decimals metric.
  gInch = false;
  ASSERT_NE(Open(3, 0), nullptr);
  d = CurrentUtilDlog();
  EXPECT_TRUE(d->PickLineInto(kUtilFirstRowItem + 3 * 4, 0, 0, 1, 1));
  EXPECT_NEAR(record_->reals["Orientation"], 45.0, 1e-9);
  EXPECT_EQ(ItemText(kUtilFirstRowItem + 3 * 4), "45.000");
  EXPECT_FALSE(d->PickLineInto(kUtilFirstRowItem, 0, 0, 1, 1));
}

TEST_F(UtilDlogWindow, MoveToolgroupItemsFollowNewPos) {
  ASSERT_NE(Open(11, 0), nullptr);
  record_->ints["ToolTip"] = 1;
  CurrentUtilDlog()->LayoutItems();
  // "NewPos" 0: the X and Z choices disabled, the values hidden, "ToolTip" stored as 0.
  EXPECT_FALSE(Enabled(kUtilXNewOn));
  EXPECT_FALSE(Enabled(kUtilZNewOn));
  EXPECT_FALSE(Visible(kUtilXValueItem));
  EXPECT_FALSE(Visible(kUtilZValueItem));
  EXPECT_EQ(record_->ints["ToolTip"], 0);
  Hit(kUtilNewPosOn);
  EXPECT_EQ(record_->ints["NewPos"], 1);
  EXPECT_TRUE(Enabled(kUtilXNewOn));
  EXPECT_FALSE(Visible(kUtilXValueItem));
  Hit(kUtilXNewOn);
  EXPECT_TRUE(Visible(kUtilXValueItem));
  EXPECT_TRUE(Visible(kUtilXValueMark));
  EXPECT_FALSE(Visible(kUtilZValueItem));
  EXPECT_TRUE(Enabled(kUtilCSOn));
  EXPECT_FALSE(Enabled(kUtilToolTipOn));
  Hit(kUtilZNewOn);
  EXPECT_TRUE(Visible(kUtilZValueItem));
  EXPECT_TRUE(Enabled(kUtilToolTipOn));
  // A picked point: "XValue" its second coordinate, "ZValue" its first.
  ItemPick pick;
  pick.pointGiven = true;
  pick.x = -2, pick.y = 3;
  EXPECT_TRUE(DeliverItemPick(W, kUtilZValueItem, pick));
  EXPECT_DOUBLE_EQ(record_->reals["XValue"], 3);
  EXPECT_DOUBLE_EQ(record_->reals["ZValue"], -2);
  TKSetItemText(W, kUtilXValueItem, "0.75");
  Hit(kUtilXValueItem);
  EXPECT_DOUBLE_EQ(record_->reals["XValue"], 0.75);
}

TEST_F(UtilDlogWindow, TheWorkPiecePopUpStoresItsChoice) {
  ASSERT_NE(Open(0, 6), nullptr);  // FromWorkPiece at 4, ToWorkPiece at 6
  EXPECT_EQ(ItemText(kUtilSwitch1Label), Text(kUtilTextList, 33));
  EXPECT_EQ(ItemText(kUtilSwitch2Label), Text(kUtilTextList, 34));
  PostMenuChoice(112, 2);
  Hit(kUtilSwitch2Item);
  EXPECT_EQ(record_->ints["ToWorkPiece"], 2);
  PostMenuChoice(109, 2);
  Hit(kUtilSwitch1Item);
  EXPECT_EQ(record_->ints["FromWorkPiece"], 2);
  EXPECT_EQ(gChosenWP, 2);
  // Laid out again after a track, the pop-ups keep their menus and track as before.
  CurrentUtilDlog()->LayoutItems();
  MenuHandle m = TKGetPopUpMenu(W, kUtilSwitch1Item);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(CountMItems(m), 2);
  PostMenuChoice(109, 1);
  Hit(kUtilSwitch1Item);
  EXPECT_EQ(record_->ints["FromWorkPiece"], 1);
}

// The operation mode (any window but 208) tracks its pop-ups through menus of its own, the
// process mode through its own; a choice posted for the other mode's menu changes nothing.
TEST_F(UtilDlogWindow, EachModeTracksItsPopUpsThroughItsOwnMenus) {
  constexpr int16_t kOpWindow = 236;
  const struct {
    int16_t window;
    int16_t action, flow, from, to;  // the menu ids of items 1, 2, 4 and 6
    int16_t otherAction;             // the other mode's action menu
  } cases[] = {{W, 107, 108, 109, 112, 110}, {kOpWindow, 110, 111, 112, 109, 107}};
  for (const auto& c : cases) {
    // FromWorkPiece at 4, ToWorkPiece at 6; an operation's record in the operation mode.
    auto access = std::make_unique<MemoryAccess>(0, 6, c.window == W);
    MemoryAccess* record = access.get();
    auto* d = new UtilDlog(c.window, std::move(access), 7);
    ASSERT_TRUE(d->Valid()) << c.window;
    ASSERT_TRUE(OpenNewDialog(d)) << c.window;
    EXPECT_EQ(d->ProcessMode(), c.window == W);
    const struct {
      int16_t item, menu;
    } popUps[] = {{kUtilActionItem, c.action}, {kUtilFlowItem, c.flow}, {kUtilSwitch1Item, c.from}, {kUtilSwitch2Item, c.to}};
    for (const auto& p : popUps) {
      MenuHandle m = TKGetPopUpMenu(c.window, p.item);
      ASSERT_NE(m, nullptr) << c.window << " " << p.item;
      EXPECT_EQ((**m).menuID, p.menu) << c.window << " " << p.item;
    }
    EventRecord e{};
    PostMenuChoice(c.to, 2);
    d->ItemHit(kUtilSwitch2Item, e);
    EXPECT_EQ(record->ints["ToWorkPiece"], 2) << c.window;
    PostMenuChoice(c.from, 2);
    d->ItemHit(kUtilSwitch1Item, e);
    EXPECT_EQ(record->ints["FromWorkPiece"], 2) << c.window;
    PostMenuChoice(c.otherAction, 6);
    d->ItemHit(kUtilActionItem, e);
    EXPECT_EQ(record->Action(), 0) << c.window;
    // Entry 6 is Part Catcher In; only a process loses its tool to it (an operation keeps it).
    PostMenuChoice(c.action, 6);
    d->ItemHit(kUtilActionItem, e);
    EXPECT_EQ(record->Action(), 8) << c.window;
    EXPECT_EQ(record->toolCleared, c.window == W ? 1 : 0) << c.window;
    // The operation's comment and texts show in the operation mode alone.
    for (int16_t i : {kUtilCommentItem, kUtilText1Item, kUtilText2Item})
      EXPECT_EQ(TKIsItemVisible(c.window, i), c.window != W) << c.window << " " << i;
    delete d;
    if (GetWindowOfNumber(c.window)) TKCloseDialog(c.window);
  }
}

TEST_F(UtilDlogWindow, ARecordWithoutUtilityDataIsAlertedAndNothingOpens) {
  class Invalid : public MemoryAccess {
   public:
    Invalid() : MemoryAccess(0, 0) {}
    bool Valid() const override { return false; }
  };
  OSKClearMessageBoxLog();
  EXPECT_EQ(OpenUtilDlog(std::make_unique<Invalid>(), 3), nullptr);
  EXPECT_EQ(GetWindowOfNumber(W), nullptr);
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(Text(911, 80), "");
  EXPECT_EQ(std::string(OSKMessageBoxLog().back().text), Text(911, 80));
}

Point Origin() {
  WindowPtr w = GetWindowOfNumber(W);
  Point origin{0, 0};
  if (!w) return origin;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  LocalToGlobal(&origin);
  SetPort(saved);
  return origin;
}

TEST_F(UtilDlogWindow, TheDraggedPlaceIsKeptForTheNextOpening) {
  ASSERT_NE(Open(5, 0), nullptr);
  const Point first = Origin();
  MoveWindow(GetWindowOfNumber(W), int16_t(first.h + 70), int16_t(first.v + 40), false);
  CurrentUtilDlog()->Drag(Point{int16_t(first.v + 45), int16_t(first.h + 75)});
  const Point dragged = Origin();
  ASSERT_FALSE(dragged.h == first.h && dragged.v == first.v);
  ASSERT_NE(Open(6, 0), nullptr);
  EXPECT_EQ(Origin().h, dragged.h);
  EXPECT_EQ(Origin().v, dragged.v);
}

// Picks of the geometry window's entities: a line into an "Orientation" row gives its direction
// angle in the current CS; a line into another row gives nothing.
class UtilDlogEntityPicks : public smalldlg::SmallDialogsTest {
 protected:
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(W)) delete d;
    if (GetWindowOfNumber(W)) TKCloseDialog(W);
    SmallDialogsTest::TearDown();
  }
};

TEST_F(UtilDlogEntityPicks, APickedLineFillsTheOrientationRow) {
  auto access = std::make_unique<MemoryAccess>(3, 0);  // row 5 is "Orientation"
  MemoryAccess* record = access.get();
  ASSERT_NE(OpenUtilDlog(std::move(access), 2), nullptr);
  const GeoRef line = Line(1, 1, 1, 4);  // straight up: 90 degrees
  ItemPick pick;
  pick.refType = kGeoLine;
  pick.refIndex = line.slot;
  EXPECT_TRUE(DeliverItemPick(W, kUtilFirstRowItem + 3 * 4, pick));
  EXPECT_NEAR(record->reals["Orientation"], 90.0, 1e-9);
  EXPECT_TRUE(DeliverItemPick(W, kUtilFirstRowItem, pick));  // "SpindleSpeed" takes no line
  EXPECT_EQ(record->reals.count("SpindleSpeed"), 0u);
  // A reference that names no line changes nothing.
  pick.refIndex = line.slot + 50;
  EXPECT_TRUE(DeliverItemPick(W, kUtilFirstRowItem + 3 * 4, pick));
  EXPECT_NEAR(record->reals["Orientation"], 90.0, 1e-9);
}

}  // namespace
