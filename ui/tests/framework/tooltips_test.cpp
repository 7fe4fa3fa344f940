// Tooltips: the hover timing over a dialog's items, the texts by window rule (tooltip file,
// item numbers, tiles, the CAD palette's modes, the synchronisation chart), the conditions that
// keep tips away, and the tooltip options dialog with its stored defaults.
#include "ui/framework/tooltips.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/tooltips.h"
#include "services/folders.h"
#include "services/user_abort.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_values.h"
#include "ui/framework/tooltips_dialog.h"
#include "ui/tests/support/help_tips_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using helptest::gBalloonOn;
using helptest::gNow;

constexpr int16_t kDlog = 900;
// Tip texts are looked up by window number times 100 plus item number, so item 1 of this window
// has text 4001.
constexpr int16_t kWin = 40;

std::string TipText() {
  // The text is a length-prefixed string: byte 0 holds the length and the characters start at byte
  // 1.
  TooltipRec tip{};
  if (!GetShownTooltip(&tip)) return "<none>";
  return std::string(reinterpret_cast<const char*>(tip.text + 1), tip.text[0]);
}

class TooltipTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    DitlRecord d;
    d.items.push_back(Button({10, 10, 30, 90}, "Run"));                                 // 1
    d.items.push_back({0, {40, 10, 56, 150}, uint8_t(ctrlItem + chkCtrl), "Rapid"});     // 2
    d.items.push_back({0, {70, 10, 86, 100}, statText, "Depth"});                       // 3
    d.items.push_back(Button({100, 10, 120, 90}, "Plain"));                             // 4
    d.items.push_back(Button({130, 10, 150, 90}, "Five"));                              // 5
    d.items.push_back(Button({10, 200, 30, 280}, "Next"));                              // 6
    d.items.push_back(Button({250, 10, 270, 90}, "Below"));                             // 7: outside the port
    // The dialog is 200 high and 300 wide, so item 7, whose top is at 250, lies wholly below its
    // lower edge.
    AddDialog(kDlog, Rect{100, 100, 300, 400}, d);
    // Items 4 and 5 get no text: a button without one must show no tip.
    AddStr(kWin * 100 + 1, "Runs the job");
    AddStr(kWin * 100 + 2, "Rapid moves");
    AddStr(kWin * 100 + 3, "Depth label");
    AddStr(kWin * 100 + 6, "Goes on");
    AddStr(kWin * 100 + 7, "Never seen");
    dialog_ = Open(kDlog, kWin);
    // The toolkit kind given to each item here matters later: buttons show tips, while the check
    // box and the static text do not unless item numbers are on. Item 5 is left without a kind.
    TKInitButton(true, kWin, 1, 0);
    TKInitCheck(true, 0, kWin, 2, 0);
    TKInitStaticText(true, kWin, 3, 0);
    TKInitButton(true, kWin, 4, 0);
    TKInitButton(true, kWin, 6, 0);
    TKInitButton(true, kWin, 7, 0);
  }
  // One idle pass as the shell runs it: a tip no longer wanted closes, then the hover logic.
  void Pass(Point local, uint32_t tick) {
    // Clock and mouse are set before the two calls, since both work from them. A test that skips
    // this helper has to place the mouse itself.
    gNow = tick;
    MouseAt(kWin, local);
    TooltipCheckClose();
    TooltipIdle(kWin);
  }
  CDlog* dialog_ = nullptr;
};

// Points are written vertical first: kOnRun is 20 down and 50 across, inside Run's rectangle of 10
// to 30 by 10 to 90. kOnRunElsewhere lies in the same rectangle, kNowhere in none.
const Point kOnRun{20, 50}, kOnNext{20, 240}, kOnRapid{48, 40}, kOnDepth{78, 40}, kOnPlain{110, 50},
    kNowhere{180, 250}, kOnRunElsewhere{25, 60};

struct HoverStep {
  Point where;
  uint32_t tick;
  const char* tip;  // the tip shown after the pass, "<none>" for none
};

// A pass at a new position only notes the move, and the delay runs from the first pass at rest.
// The mouse rests from tick 1, so with a delay of 6 the tip comes at tick 7, not at 6. A tip
// closed a moment ago lifts the delay for the next one, but not the need for a pass at rest.
TEST_F(TooltipTest, TheTipShowsAfterTheDelayAndTheNextOneAtOnce) {
  const HoverStep steps[] = {
      {kOnRun, 0, "<none>"},           // the mouse came here: it moved
      {kOnRun, 1, "<none>"},           // at rest from tick 1
      {kOnRun, 6, "<none>"},           // 5 ticks of the 6
      {kOnRun, 7, "Runs the job"},     // the delay has passed
      {kOnRunElsewhere, 8, "Runs the job"},  // within the item's rectangle the tip stays
      {kOnNext, 9, "<none>"},          // left the item: closed; the mouse moved
      {kOnNext, 10, "Goes on"},        // the last close is 1 tick old: no delay
      {kNowhere, 30, "<none>"},
      {kNowhere, 31, "<none>"},        // no item here
      {kOnRun, 50, "<none>"},
      {kOnRun, 51, "<none>"},          // the last close is 21 ticks old: the full delay again
      {kOnRun, 56, "<none>"},
      {kOnRun, 57, "Runs the job"},
  };
  for (const HoverStep& s : steps) {
    Pass(s.where, s.tick);
    EXPECT_EQ(TipText(), s.tip) << "tick " << s.tick;
  }
  // The toolbox shows the tip below the item's rectangle.
  ZMKXToolTipShown shown;
  ASSERT_TRUE(ZMKXGetShownToolTip(&shown));
  EXPECT_EQ(shown.text, "Runs the job");
  // This rectangle is in the window's own coordinates, whereas the toolbox reports global ones, so
  // the corner is converted before the two are compared.
  const Rect item = TKGetItemRect(dialog_->GetWindow(), 1);
  const Point itemTopLeft = Global(dialog_->GetWindow(), Point{item.top, item.left});
  EXPECT_EQ(shown.itemRect.top, itemTopLeft.v);
  EXPECT_EQ(shown.itemRect.left, itemTopLeft.h);
  // The tip's box hangs 2 units below the item and lines up with its left edge.
  EXPECT_EQ(shown.box.top, shown.itemRect.bottom + 2);
  EXPECT_EQ(shown.box.left, shown.itemRect.left);
  EXPECT_EQ(shown.delay, kDefaultTooltipDelay);
}

TEST_F(TooltipTest, WithNoDelayTheFirstPassAtRestShowsTheTip) {
  // Both passes carry tick 100, so no time goes by between them: a delay of 0 is met at once, one
  // of 6 is not. The second round proves that the tip depends on the delay and not on the count of
  // passes.
  for (int16_t delay : {int16_t(0), int16_t(6)}) {
    ResetTooltipState();
    SetTooltipDelay(delay);
    // Even without a delay the first pass shows nothing, because the mouse has just arrived.
    Pass(kOnRun, 100);
    EXPECT_EQ(TipText(), "<none>");
    Pass(kOnRun, 100);
    EXPECT_EQ(TipText(), delay == 0 ? "Runs the job" : "<none>") << "delay " << delay;
  }
}

TEST_F(TooltipTest, AKeyOverTheTipClosesItAndTheNextWaitsTheWholeDelay) {
  Pass(kOnRun, 0);
  Pass(kOnRun, 1);
  Pass(kOnRun, 7);
  ASSERT_EQ(TipText(), "Runs the job");
  EventRecord pending{};
  // Pending activation events are taken out first, so that they do not stand before the key posted
  // next.
  for (int i = 0; i < 4; ++i) GetNextEvent(activMask, &pending);  // the dialog's activation
  PostEvent(keyDown, 'a');
  ASSERT_TRUE(CheckUserAbort(1));
  // The key closes the tip although the mouse has not left the item.
  gNow = 20;
  TooltipCheckClose();
  EXPECT_EQ(TipText(), "<none>");
  FlushEvents(everyEvent, 0);  // the loop takes the key
  // The close counts as 10 ticks old: the next tip at rest waits for the delay.
  Pass(kOnNext, 21);
  // At rest from tick 22, only 2 ticks after the close at 20. After an ordinary close that would
  // be soon enough to show the tip at once, but here it waits until 28, the full 6 ticks later.
  Pass(kOnNext, 22);
  EXPECT_EQ(TipText(), "<none>");
  Pass(kOnNext, 28);
  EXPECT_EQ(TipText(), "Goes on");
}

struct TextCase {
  const char* what;
  Point where;
  bool showNumbers;
  // True when shift is held during the passes.
  bool modifier;
  const char* tip;
};

TEST_F(TooltipTest, ItemKindsAndItemNumbersDecideTheText) {
  const TextCase cases[] = {
      {"a button with its text", kOnRun, false, false, "Runs the job"},
      {"a check box is no tip kind", kOnRapid, false, false, "<none>"},
      {"static text is no tip kind", kOnDepth, false, false, "<none>"},
      {"a button without a text", kOnPlain, false, false, "<none>"},
      {"item numbers: the help index", kOnRapid, true, false, "4002"},
      {"item numbers: a static text too", kOnDepth, true, false, "4003"},
      {"item numbers with the modifier", kOnRapid, true, true, "dlog:900  item:2  type:Check"},
      {"item numbers with the modifier, a button", kOnPlain, true, true, "dlog:900  item:4  type:Button"},
  };
  for (const TextCase& c : cases) {
    // Each case starts from a fresh state, so neither the tip nor the last mouse position of the
    // case before can affect it.
    ResetTooltipState();
    SetTooltipDelay(0);
    SetShowItemNumbers(c.showNumbers);
    SetKeyModifiers(c.modifier ? shiftKey : 0);
    // The same point and tick twice: the first pass sees the mouse arrive, the second finds it at
    // rest and, with no delay, shows the tip.
    Pass(c.where, 5);
    Pass(c.where, 5);
    EXPECT_EQ(TipText(), c.tip) << c.what;
  }
}

TEST_F(TooltipTest, NoTipWhileBalloonsAScriptOrTheSwitchSaySo) {
  struct Case {
    const char* what;
    bool balloon, script, off;
    int16_t window;
  } const cases[] = {
      {"nothing in the way", false, false, false, kWin},
      {"balloon help on", true, false, false, kWin},
      {"a script plays", false, true, false, kWin},
      {"tooltips off", false, false, true, kWin},
      {"no window", false, false, false, kNoWindow},
  };
  for (const Case& c : cases) {
    ResetTooltipState();
    SetTooltipDelay(0);
    gBalloonOn = c.balloon;
    SetScriptRunning(c.script);
    SetTooltipsEnabled(!c.off);
    // The first pass sees the mouse arrive and the second would show the tip, so a single pass
    // would show none in any case and prove nothing.
    for (int pass = 0; pass < 2; ++pass) {
      MouseAt(kWin, kOnRun);
      TooltipIdle(c.window);
    }
    // The expected answer is worked out from the case's fields: a tip appears only with the real
    // window and none of the three obstacles. The first case guards against a set-up in which no
    // tip could ever appear.
    EXPECT_EQ(IsTooltipShown(), c.window == kWin && !c.balloon && !c.script && !c.off) << c.what;
  }
}

TEST_F(TooltipTest, TheQueryAnswersTheHelpNumberUnderTheMouse) {
  // The query is given no window, so the dialog is brought to the front before the mouse is placed
  // over it.
  SelectWindow(dialog_->GetWindow());
  MouseAt(kWin, kOnRapid);
  char buffer[256] = {};
  // The check box has a help number, 40 * 100 + 2, although it is not a kind that shows tips.
  // Asking for the number must not open a tip either.
  EXPECT_EQ(GetHelpIndexAtMouse(buffer), 4002);
  EXPECT_FALSE(IsTooltipShown());
  MouseAt(kWin, kNowhere);
  // Where no item lies under the mouse the answer is 0.
  EXPECT_EQ(GetHelpIndexAtMouse(buffer), 0);
  // The query is not held back by the switch that keeps tips away.
  SetTooltipsEnabled(false);
  MouseAt(kWin, kOnRun);
  EXPECT_EQ(GetHelpIndexAtMouse(buffer), 4001);
}

// Tile palettes, the CAD palette's modes and the synchronisation chart, by fakes of what lies
// above the tooltips.
int16_t gChartKind = -1;
// Gives three different answers: a tile number, 0 for a palette item past the last tile, and -1
// for an item that is no tile. Windows 3 and 5 are the two tile palettes here.
int16_t FakeTileOfItem(int16_t window, int16_t item) {
  if (window != 3 && window != 5) return -1;
  if (item == 1) return 12;  // operation 12's tile
  if (item == 2) return 0;   // beyond the tile count
  return -1;
}

class TooltipWindowRuleTest : public TooltipTest {
 protected:
  void SetUp() override {
    TooltipTest::SetUp();
    // The word put before an operation's number is read from index 21 of list 50, so the list
    // needs 22 entries even though the others stay empty.
    std::vector<std::string> labels(22);
    labels[21] = "Op";
    AddList(50, labels);
    // Starts from the hooks in place and replaces only those these tests need, so the others keep
    // working.
    TooltipHooks hooks = GetTooltipHooks();
    hooks.tileOfItem = FakeTileOfItem;
    hooks.cadPaletteMode = [] { return mode_; };
    // The fake chart is split at 100 across: to the left the hit test answers with gChartKind, to
    // the right syncChartItemAt answers with item 6. No point belongs to both.
    hooks.syncChartHitTest = [](Point p) { return p.h < 100 ? gChartKind : int16_t(-1); };
    hooks.syncChartCellOp = [](Point) { return int16_t(31); };
    hooks.syncChartItemAt = [](Point p) { return p.h >= 100 ? int16_t(6) : int16_t(0); };
    hooks.syncChartCellRect = [](int16_t) { return Rect{0, 0, 20, 60}; };
    hooks.syncChartItemRect = [](int16_t) { return Rect{0, 100, 20, 200}; };
    SetTooltipHooks(hooks);
  }
  std::string Tip(int16_t window, int16_t item) {
    // Tip asks for the text directly, without mouse or delay; a tip still open from before is
    // closed first.
    CloseTooltip();
    TooltipRec tip{};
    if (!BuildTooltip(&tip, window, item, Point{0, 0})) return "<none>";
    return std::string(reinterpret_cast<const char*>(tip.text + 1), tip.text[0]);
  }
  // Static so that the hook's lambda, which captures nothing, can read it. SetUp does not reset
  // it, so a test that depends on the mode sets it first.
  static inline int16_t mode_ = 0;
};

TEST_F(TooltipWindowRuleTest, OperationTilesNameTheirOperationAndTilesBeyondTheCountHaveNone) {
  Open(kDlog, 3);
  // Item 1 has a text of its own, which must lose to the operation's name: the check below expects
  // "Op 12", not this.
  AddStr(301, "Tile item one");
  AddStr(303, "Tile help");
  AddStr(302, "Beyond");
  EXPECT_EQ(Tip(3, 1), "Op 12");  // no operation 12 exists: the number alone
  // The item past the tile count is tested through the hover passes. Text 302 exists for it, so
  // the missing tip is due to the tile answer 0 and not to a missing text.
  SetTooltipDelay(0);
  MouseAt(3, kOnRapid);  // item 2: beyond the tile count
  TooltipIdle(3);
  TooltipIdle(3);
  EXPECT_FALSE(IsTooltipShown());
  // A tile of the process palette takes the help number 3.
  Open(kDlog, 5);
  AddStr(503, "Process tile");
  // The same item of window 5 is also tile 12, but there the tip is text 503 for any such tile, 5
  // * 100 + 3, and no operation is named.
  EXPECT_EQ(Tip(5, 1), "Process tile");
}

// The base is 1000 plus the item, and some modes add an offset: item 3 gives 1023 in mode 0 and
// 1033 in mode 1. In modes 4, 10 and 11 items from 10 to 18 fold back onto 1 to 9, so item 12 in
// mode 4 becomes 3 and gives 1053. Item 19, mode 5 and item 12 in mode 0 get no offset.
TEST_F(TooltipWindowRuleTest, TheCadPaletteNumbersItsItemsByMode) {
  DitlRecord d;
  for (int16_t i = 1; i <= 19; ++i) d.items.push_back(Button({int16_t(i * 10), 0, int16_t(i * 10 + 8), 20}, "b"));
  AddDialog(950, Rect{40, 40, 260, 100}, d);
  Open(950, 10);
  struct Case {
    int16_t mode, item, id;
  } const cases[] = {
      {0, 3, 1023},  {1, 3, 1033},  {2, 9, 1049},  {4, 3, 1053},  {4, 12, 1053}, {10, 18, 1069},
      {11, 10, 1071}, {4, 19, 1019}, {5, 3, 1003},  {0, 12, 1012},
  };
  // All texts are added before the first check, so a wrong number finds another case's text and
  // the failure names it. Number 1053 comes up twice with the same text.
  for (const Case& c : cases) AddStr(c.id, "id " + std::to_string(c.id));
  for (const Case& c : cases) {
    mode_ = c.mode;
    EXPECT_EQ(Tip(10, c.item), "id " + std::to_string(c.id)) << "mode " << c.mode << " item " << c.item;
  }
}

TEST_F(TooltipWindowRuleTest, TheChartGivesItsCellsOperationTipsAndItsItemsTheirTexts) {
  Open(kDlog, 201);
  // Window 201 times 100 plus item 6.
  AddStr(20106, "Chart button");
  SetTooltipDelay(0);
  struct Case {
    int16_t kind;
    Point where;
    const char* tip;
  } const cases[] = {
      {0, {10, 10}, "Op 31"},          // a cell: its operation
      {2, {10, 10}, "<none>"},         // a header
      {-1, {10, 150}, "Chart button"}, // the chart's own item 6
      {-1, {10, 10}, "<none>"},        // nothing
  };
  for (const Case& c : cases) {
    ResetTooltipState();
    SetTooltipDelay(0);
    // Kind 0 stands for a cell, 2 for a header and -1 for a miss. Only the cell leads on to its
    // operation, 31 from the fake; with -1 the chart's items are tried next.
    gChartKind = c.kind;
    MouseAt(201, c.where);
    TooltipIdle(201);
    TooltipIdle(201);
    EXPECT_EQ(TipText(), c.tip) << "kind " << c.kind;
  }
}

TEST_F(TooltipTest, OperationTileTextsTurnReturnsIntoBlanks) {
  std::vector<std::string> labels(22);
  // The return inside the label becomes a blank, and another blank goes before the operation
  // number, which gives "Step number 7".
  labels[21] = "Step\rnumber";
  AddList(50, labels);
  EXPECT_EQ(OpTileTooltipText(7), "Step number 7");
}

// The options dialog: its defaults, its items and what it stores.
class TooltipDialogTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    // Items are numbered from 1 in the order they are added, and that order has to match the
    // CTooltip constants used below: the delay field comes first, the tooltips check box third and
    // the item numbers check box sixth.
    DitlRecord d;
    d.items.push_back({0, {44, 150, 60, 200}, editText, "6"});
    d.items.push_back({0, {41, 147, 63, 203}, uint8_t(userItem + itemDisable), ""});
    d.items.push_back({0, {14, 12, 32, 260}, uint8_t(ctrlItem + chkCtrl), "Show tooltips"});
    d.items.push_back({0, {44, 12, 60, 140}, statText, "Delay"});
    d.items.push_back({0, {44, 210, 60, 260}, statText, "ticks"});
    d.items.push_back({0, {72, 12, 90, 260}, uint8_t(ctrlItem + chkCtrl), "Show item numbers"});
    AddDialog(kTooltipDialog, Rect{80, 80, 184, 360}, d);
  }
  bool Stored(int16_t* delay, int16_t* on) {
    // Reads the stored record straight from the file and not through the tooltip code, so saving
    // is checked apart from loading. The delay is the first 16-bit value and the on switch the
    // second; a missing or shorter record counts as not stored.
    Handle h = nullptr;
    if (GetResFromFile(file_, FourCC("EngV"), kTooltipPrefsWindow, true, &h) != noErr || !h) return false;
    if (GetHandleSize(h) < 4) return false;
    std::memcpy(delay, *h, 2);
    std::memcpy(on, *h + 2, 2);
    return true;
  }
};

TEST_F(TooltipDialogTest, TheDialogStartsFromTheBuiltInDefaultsAndStoresWhatWasSet) {
  ASSERT_TRUE(OpenTooltipDialog());
  CDlog* d = DialogObjectOf(kTooltipPrefsWindow);
  ASSERT_NE(d, nullptr);
  char text[64] = {};
  TKGetItemText(kTooltipPrefsWindow, CTooltip::kDelayItem, text);
  EXPECT_STREQ(text, "6");
  EXPECT_EQ(TKGetItemValue(kTooltipPrefsWindow, CTooltip::kOnItem), 1);
  EXPECT_EQ(TKGetItemValue(kTooltipPrefsWindow, CTooltip::kItemNumbersItem), 0);
  EXPECT_EQ(TKGetItemKind(kTooltipPrefsWindow, CTooltip::kDelayItem), kTKNumericEditText);

  EventRecord e{};
  // Setting the text does not count as typing by the user, so the hit is reported to the dialog by
  // hand before the delay is checked.
  TKSetItemText(kTooltipPrefsWindow, CTooltip::kDelayItem, "12");
  d->ItemHit(CTooltip::kDelayItem, e);
  EXPECT_EQ(GetTooltipDelay(), 12);
  // A hit flips the switch: it starts at 1, so one hit turns tips off and the check box has to
  // follow.
  d->ItemHit(CTooltip::kOnItem, e);
  EXPECT_FALSE(GetTooltipsEnabled());
  EXPECT_EQ(TKGetItemValue(kTooltipPrefsWindow, CTooltip::kOnItem), 0);
  d->ItemHit(CTooltip::kItemNumbersItem, e);
  EXPECT_TRUE(GetShowItemNumbers());
  EXPECT_EQ(TKGetItemValue(kTooltipPrefsWindow, CTooltip::kItemNumbersItem), 1);
  // Opening it again brings the open one forward.
  EXPECT_TRUE(OpenTooltipDialog());
  // The same object must come back. A second dialog would have its own items and could save over
  // the first one's values.
  EXPECT_EQ(DialogObjectOf(kTooltipPrefsWindow), d);

  delete d;  // closing saves
  int16_t delay = 0, on = 0;
  ASSERT_TRUE(Stored(&delay, &on));
  EXPECT_EQ(delay, 12);
  EXPECT_EQ(on, 0);

  // The next run starts from what was stored; the item numbers switch is not stored.
  ResetTooltipState();
  LoadTooltipPrefs();
  EXPECT_EQ(GetTooltipDelay(), 12);
  EXPECT_FALSE(GetTooltipsEnabled());
  EXPECT_FALSE(GetShowItemNumbers());
  ASSERT_TRUE(OpenTooltipDialog());
  TKGetItemText(kTooltipPrefsWindow, CTooltip::kDelayItem, text);
  EXPECT_STREQ(text, "12");
  EXPECT_EQ(TKGetItemValue(kTooltipPrefsWindow, CTooltip::kOnItem), 0);
}

TEST_F(TooltipDialogTest, LoadingWithoutStoredValuesGivesSixTicksAndTipsOnAndFindsTheItemNumbersFile) {
  // Both values are moved away from the defaults first, otherwise a load that did nothing would
  // pass.
  SetTooltipDelay(40);
  SetTooltipsEnabled(false);
  // The item numbers file is looked for in the program folder, so that is pointed at the test's
  // own directory, and back at nothing at the end.
  SetProgramFolder(dir_.c_str());
  LoadTooltipPrefs();
  EXPECT_EQ(GetTooltipDelay(), 6);
  EXPECT_TRUE(GetTooltipsEnabled());
  EXPECT_FALSE(HasItemNumbersFile());
  EXPECT_FALSE(ShowItemNumbersInTips());
  { std::ofstream(dir_ + "/" + kShowItemNumsFile) << "on\n"; }
  // The file is looked for during loading, so the load is repeated once the file exists. This time
  // item numbers appear in tips without the dialog's switch being touched.
  LoadTooltipPrefs();
  EXPECT_TRUE(HasItemNumbersFile());
  EXPECT_TRUE(ShowItemNumbersInTips());
  SetProgramFolder(nullptr);
}

}  // namespace
